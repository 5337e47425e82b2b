#pragma once
// Tests of the script built-ins: the real script runtime with the engine
// set registered (RegisterEngineFunctions, as SetupGpl does first; the
// game's tests may register more through RegisterMore), kBuiltinsSource and
// the test's own Source() assembled with gplasm and built, and the unit
// world of unit_fixture.h (a 640 by 640 level, the engine's script host)
// with two units that have agents:
//   peasant  description kBuiltinPeasant ("Peasant"), player 0, at (48, 48)
//   knight   description kBuiltinKnight ("Knight"), player 1, at (304, 304)
// The level's script pass runs the agents' threads (Tick), as the game's
// DoGpls does.
//
// CallBuiltin calls one built-in through the registry with given cells
// (builtin_call.h).

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "builtin_call.h"
#include "builtins_world.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "gplagentref.h"
#include "gplcatalog.h"
#include "gplexception.h"
#include "gplparameters.h"
#include "projectfunctions.h"
#include "unit_fixture.h"

class BuiltinsTest : public GplRunTest {
 protected:
  void SetUp() override {
    GplRunTest::SetUp();
    gGameSyncTick = 0;
    g_CurrentGplInstructionsPerFrame = 1000;
    RegisterEngineFunctions();
    RegisterMore();
    Prepare(std::string(kBuiltinsSource) + Source());
    GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
    host = nullptr;  // the engine's host replaces the fake
    world.Open();
    mPreviousGpls = GE_SetDoGplsProc(RunAgents);
    DescBuilder::Unit(kBuiltinPeasant, "Peasant");
    DescBuilder::Unit(kBuiltinKnight, "Knight");
    peasant = world.Alloc(kBuiltinPeasant, GEUNIT_KIND_VEHICLE, 0, {48, 48}, 0, 0);
    knight = world.Alloc(kBuiltinKnight, GEUNIT_KIND_VEHICLE, 0, {304, 304}, 1, 0);
    ASSERT_NE(peasant, nullptr);
    ASSERT_NE(knight, nullptr);
    ASSERT_GT(peasant->GetAgentID(), 0);
    ASSERT_GT(knight->GetAgentID(), 0);
  }
  void TearDown() override {
    GE_SetDoGplsProc(mPreviousGpls);
    world.Close();
    gGameSyncTick = 0;
    g_CurrentGplInstructionsPerFrame = 1000;
    GplRunTest::TearDown();
  }

  // More script text for the test (appended to kBuiltinsSource).
  virtual std::string Source() const { return std::string(); }
  // More built-ins, registered after the engine's and before the build.
  virtual void RegisterMore() {}

 public:
  // The scheduler over all agents at the current tick (the game's DoGpls).
  static void RunAgents() { GetGplAI_Imp()->AccessAgentCatalog()->DoCallbacks(gGameSyncTick); }
  // Advances the game tick by step, count times, running the level's tick
  // (orders, clean-up, scripts, state) after each step.
  void Tick(int32_t count = 1, uint32_t step = 1) {
    for (int32_t i = 0; i < count; ++i) {
      gGameSyncTick += step;
      level->Process();
    }
  }

  // A fresh reference to the unit's agent (the null reference for null);
  // to an agent identifier.
  static GplType* Ref(const GenUnit* unit) { return RefID(unit ? unit->GetAgentID() : GplAgentRef::kNullAgentID); }
  static GplType* RefID(int32_t agentID) { return AgentRefValue(agentID); }
  // A reference to an agent that existed and is gone: a unit's whose unit
  // was deleted (its agent goes with it).
  GplType* GoneRef() {
    TestUnit* doomed = world.Alloc(kBuiltinPeasant, GEUNIT_KIND_VEHICLE, 0, {80, 80}, 0, 0);
    const int32_t id = doomed->GetAgentID();
    GetGplAI()->DeleteAgent(id);
    GetGplAI_Imp()->AccessAgentCatalog()->PurgeDeletedAgents();
    return RefID(id);
  }
  // An agent without a unit (from the data set), alive.
  static GplType* UnitlessRef() {
    GplAgent* agent = Engine().MakeAgent(ZVString("Peasant"), ZVString(""));
    return RefID(agent ? agent->GetID() : GplAgentRef::kNullAgentID);
  }

  // Calls the built-in of that name (builtin_call.h).
  static std::unique_ptr<BuiltinCall> CallBuiltin(const char* name, std::initializer_list<GplType*> arguments = {}) {
    return CallRegisteredBuiltin(name, arguments);
  }

  TestUnit* peasant = nullptr;
  TestUnit* knight = nullptr;

 private:
  GE_DoGplsProc mPreviousGpls = nullptr;

 protected:
  UnitWorld world;
  std::unique_ptr<TestLevel>& level = world.level;
};
