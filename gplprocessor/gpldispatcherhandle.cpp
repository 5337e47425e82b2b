/*
 * Lets host code call a script, or read a script constant, by name. The name is looked up once,
 * when the handle is made. For a call the host queues arguments, runs the script and then asks for
 * the return value, which travels in the first argument cell. For a constant the expression is
 * evaluated anew at each request. Script errors are caught and logged here and do not reach the
 * host.
 */
#include "gpldispatcherhandle.h"

#include "gplagentref.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplexception.h"
#include "gplfunctionset.h"
#include "gplhost.h"
#include "gplinterpreterutility.h"
#include "gpllist.h"
#include "gplscript.h"
#include "gplvalueops.h"

namespace {

GplScript* FindScript(const ZVString& name) {
  const GplFunctionSet* functions = GetGplAI_Imp()->AccessProjectFunctionSet();
  return functions ? functions->GetScript(name) : nullptr;
}

}  // namespace

GplDispatcherHandle::GplDispatcherHandle(const ZVString& name) : mScript(FindScript(name)) {
  // The first cell is reserved for the answer and must be queued before any argument; Run and
  // GetReturnValue use cell 0 without checking that it exists.
  mParameters.QueueArgument_i(0);
}

GplDispatcherHandle::GplDispatcherHandle() : mScript(nullptr) { mParameters.QueueArgument_i(0); }

GplDispatcherHandle::GplDispatcherHandle(const GplDispatcherHandle& other)
    : mScript(other.mScript),
      mParameters(const_cast<GplParameters&>(other.mParameters).AccessArgumentCells(), false) {}

ZVString GplDispatcherHandle::GetName() const { return mScript ? mScript->GetName() : ZVString(); }

// Passes the units as one list argument of agent references. A null unit becomes a reference to 0
// rather than being left out, so each position in the list matches the one in the input.
void GplDispatcherHandle::QueueArgument_lu(const RWTValOrderedVector<GenUnit*>& units) {
  GplTypeCache& cache = GplValueCache();
  GplList& list = cache.NewGplType(LIST)->asGplList();
  const GplHost& host = *GplHost::Instance();
  for (const GenUnit* unit : units.std()) {
    GplType* reference = cache.NewGplType(AGENTREF);
    *reference = GplAgentRef(unit ? host.GetAgentID(unit) : 0);
    list.asLIST().append(reference);
  }
  mParameters.QueueArgument_l(&list);
}

void GplDispatcherHandle::ClearArguments() {
  mParameters.AccessArgumentValues().Clear();
  // Clearing also removes the answer cell, so it has to be queued again before new arguments.
  mParameters.QueueArgument_i(0);
}

void GplDispatcherHandle::Run() {
  if (mScript == nullptr) return;
  // The frame count is put back after a normal end and after a script error alike, so the frames
  // of this call do not add to the count of whatever was running around it.
  const int32_t frames = g_accumulatedFramesOfExecution;
  try {
    mScript->Run(mParameters);
  } catch (const GplException&) {
    // The error reported itself; the caller gets the answer of a script
    // that returned nothing.
    GplAI::LoggedOutput("\nGpl: the host call of $%s stopped after an error", GplUtf8(mScript->GetName()).c_str());
    GplType** cell = mParameters.AccessArgumentCells().std()[0];
    // An integer cell is reset in place; any other value is swapped for a new integer, so
    // GetReturnValue finds the type it expects.
    if (*cell != nullptr && (*cell)->isA() == INTEGER) {
      (*cell)->asINT() = 0;
    } else {
      GplValueCache().DeleteGplType(*cell);
      *cell = GplValueCache().NewGplType(INTEGER);
    }
  }
  g_accumulatedFramesOfExecution = frames;
}

int32_t GplDispatcherHandle::GetReturnValue() const {
  GplType* result = *const_cast<GplParameters&>(mParameters).AccessArgumentCells().std()[0];
  if (result != nullptr && result->isA() == INTEGER) return result->asINT();
  GplAI::LoggedOutput("\nGpl: the host call of $%s returned no integer", GplUtf8(GetName()).c_str());
  return 0;
}

// The name is kept beside the script because the log lines need it when no script was found.
GplExpressionHandle::GplExpressionHandle(const ZVString& name) : mScript(FindScript(name)), mName(name) {}

int32_t GplExpressionHandle::GetIntegerResult() const {
  // An undefined constant reads as 0: a missing tuning constant must not end
  // the game.
  const std::string name = GplUtf8(mName);
  if (mScript == nullptr) {
    GplAI::LoggedOutput("\nGpl: the constant %s is not defined; 0 is used", name.c_str());
    return 0;
  }
  if (!mScript->IsExpression()) {
    GplAI::LoggedOutput("\nGpl: %s is no constant; 0 is used", name.c_str());
    return 0;
  }
  GplType* value = nullptr;
  int32_t result = 0;
  try {
    mScript->EvaluateExpression(&value);
    if (value != nullptr && value->isA() == INTEGER) {
      result = value->asINT();
    } else {
      GplAI::LoggedOutput("\nGpl: the constant %s gives no integer; 0 is used", name.c_str());
    }
  } catch (const GplException&) {
    GplAI::LoggedOutput("\nGpl: the constant %s stopped after an error; 0 is used", name.c_str());
  }
  // The number was copied into result before this, as the value itself is given up here.
  GplValueCache().DeleteGplType(value);
  return result;
}
