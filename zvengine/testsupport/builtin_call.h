#pragma once
// One call of a registered built-in with cells the call owns, for the
// built-in tests of the engine and the game alike: a result value of the
// name's registered type, cleared, then the arguments in order. The call
// owns every value and gives them back. Errors the built-in raises come
// back as the call's error text and line.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gplagentref.h"
#include "gplai_imp.h"
#include "gplexception.h"
#include "gplfile_fixture.h"
#include "gplfunctionset.h"
#include "gplparameters.h"
#include "gplscript.h"
#include "gpltypecache.h"

// Not copied: the cells point into the values.
struct BuiltinCall {
  BuiltinCall() = default;
  BuiltinCall(const BuiltinCall&) = delete;
  BuiltinCall& operator=(const BuiltinCall&) = delete;

  GTMArgumentVector values;  // result first, then the arguments
  GTMArgumentReference cells;
  bool raised = false;
  std::string error;  // the script error's message
  int32_t line = 0;   // and its line

  GplType* Result() { return *cells.std()[0]; }
};

// Calls the built-in of that name (which must be registered) with the
// given argument values, which the call takes. Script errors are caught
// into the call.
inline std::unique_ptr<BuiltinCall> CallRegisteredBuiltin(const char* name, const std::vector<GplType*>& arguments) {
  auto owned = std::make_unique<BuiltinCall>();
  BuiltinCall& call = *owned;
  GplFunctionSet& functions = *GetGplAI_Imp()->AccessProjectFunctionSet();
  GplScript* script = functions.GetScript(ZVString(name));
  const GplTypeID type = functions.GetScriptReturnType(ZVString(name));
  GplType* result = GetGplAI_Imp()->AccessGplTypeCache()->NewGplType(type == UNKNOWTYPE ? NULLTYPE : type);
  call.values.append(result);
  for (GplType* a : arguments) call.values.append(a);
  call.cells.Assign(call.values);
  if (script == nullptr) {
    ADD_FAILURE() << "no built-in " << name;
    return owned;
  }
  try {
    script->Run(call.cells);
  } catch (const GplException& e) {
    call.raised = true;
    call.error = Utf8(e.GetMessage());
    call.line = e.GetLine();
  }
  return owned;
}

inline std::unique_ptr<BuiltinCall> CallRegisteredBuiltin(const char* name,
                                                          std::initializer_list<GplType*> arguments) {
  return CallRegisteredBuiltin(name, std::vector<GplType*>(arguments));
}

// A fresh reference value to an agent identifier.
inline GplType* AgentRefValue(int32_t agentID) {
  GplType* v = GetGplAI_Imp()->AccessGplTypeCache()->NewGplType(AGENTREF);
  *v = GplAgentRef(agentID);
  return v;
}
