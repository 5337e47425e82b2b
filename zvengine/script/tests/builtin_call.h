#pragma once
// The built-ins fixture with what the movement and board tests add: more
// units of "Peasant", a call's outcome as one text, the script generator's
// state.

#include <string>

#include "builtins_fixture.h"

class BuiltinCallTest : public BuiltinsTest {
 public:
  TestUnit* Peasant(ZVPoint at) {
    TestUnit* u = world.Alloc(kBuiltinPeasant, GEUNIT_KIND_VEHICLE, 0, at, 0, 0);
    EXPECT_TRUE(u != nullptr && u->GetAgentID() > 0);
    return u;
  }
  // "" when the call raised nothing, else the message, and " @-1" for the
  // line -1 form.
  static std::string Outcome(const BuiltinCall& call) {
    if (!call.raised) return "";
    return call.line == -1 ? call.error + " @-1" : call.error;
  }
  static std::string Run(const char* name, std::initializer_list<GplType*> arguments = {}) {
    return Outcome(*CallBuiltin(name, arguments));
  }
  static GplType* Arg(const BuiltinCall& call, size_t index) { return *call.cells.std()[index]; }
  static uint32_t RandomState() { return Engine().GetRandomSeed(); }
};
