#pragma once
// The game built-ins on a game level: both sets registered as SetupGpl
// registers them (before the scripts are built, so scripts may call them),
// the level as the server and client level with players 0 to 7, player 0 local.
// Units of kScripted get script agents; Ref gives a reference to a unit's
// agent, Call calls a built-in with argument values (builtin_call.h).

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "builtin_call.h"
#include "ge_globaldata.h"
#include "gs_builtins.h"
#include "gs_player.h"
#include "gslevel_fixture.h"
#include "projectfunctions.h"

class GSBuiltinsTest : public GSLevelTest {
 protected:
  // Script source of the test's own procedures.
  virtual std::string Scripts() const { return ""; }
  std::string LevelSource() const override {
    RegisterEngineFunctions();
    RegisterGSFunctions();
    return std::string(kLevelSource) + Scripts();
  }
  void SetUp() override {
    GSLevelTest::SetUp();
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetServerLevel(level.get());
    gpRuntimeData->SetClientLevel(level.get());
    for (int32_t p = 0; p < 8; ++p) players[p] = static_cast<GS_Player*>(level->CreatePlayer(p));
    GameController::Instance()->SetLocalPlayer(0);
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    gpRuntimeData->SetServerLevel(nullptr);
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSLevelTest::TearDown();
    GameController::DeleteInstance();
  }

 public:
  // A unit with a script agent.
  GSUnit* Scripted(int32_t kind, int32_t player, ZVPoint at) {
    GSUnit* unit = Alloc(kind, kScripted, player, at);
    EXPECT_NE(unit, nullptr);
    if (unit != nullptr) {
      EXPECT_GT(unit->GetAgentID(), 0);
    }
    return unit;
  }
  static GplType* Ref(const GenUnit* unit) {
    return AgentRefValue(unit != nullptr ? unit->GetAgentID() : GplAgentRef::kNullAgentID);
  }
  // A live agent without a unit.
  static GplType* UnitlessRef() { return AgentRefValue(Agent("Nothing").GetID()); }
  static std::unique_ptr<BuiltinCall> Call(const char* name, std::initializer_list<GplType*> arguments = {}) {
    return CallRegisteredBuiltin(name, arguments);
  }

  GS_Player* players[8] = {};
};
