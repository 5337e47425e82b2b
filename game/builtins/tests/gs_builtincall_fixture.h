#pragma once
// The game level of the level tests with both sets of built-ins registered,
// so a test calls a game built-in by name on real game units. Units of the
// types below are named after the data set "Nothing" and get agents.

#include <memory>
#include <vector>

#include "builtin_call.h"
#include "ge_globaldata.h"
#include "gplagentref.h"
#include "gs_builtins.h"
#include "gslevel_fixture.h"
#include "projectfunctions.h"

class GSBuiltinCallTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    RegisterEngineFunctions();
    RegisterGSFunctions();
    for (uint32_t id : {kHero, kGuild, kTower, kPalace, kRewardFlag}) AddTestUnitDesc(id, "Nothing");
    // The level serves as both the server's and the client's, with two
    // players.
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetServerLevel(level.get());
    gpRuntimeData->SetClientLevel(level.get());
    for (int32_t p : {0, 1}) level->CreatePlayer(p);
    GameController::Instance()->SetLocalPlayer(0);
  }
  void TearDown() override {
    gpRuntimeData->SetServerLevel(nullptr);
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSLevelTest::TearDown();
  }

 public:
  static constexpr uint32_t kHero = ZVMakeID("AVh1");
  static constexpr uint32_t kGuild = ZVMakeID("ABg1");
  static constexpr uint32_t kTower = ZVMakeID("ABM1");
  static constexpr uint32_t kPalace = ZVMakeID("ABJ1");
  static constexpr uint32_t kRewardFlag = ZVMakeID("AVr1");

  // A unit with an agent.
  GSUnit* Agented(int32_t kind, uint32_t type, int32_t player = 0, ZVPoint at = {96, 96}) {
    GSUnit* unit = Alloc(kind, type, player, at);
    EXPECT_NE(unit, nullptr);
    EXPECT_GT(unit ? unit->GetAgentID() : 0, 0);
    return unit;
  }
  static GplType* RefID(int32_t agentID) {
    GplType* v = Cache().NewGplType(AGENTREF);
    *v = GplAgentRef(agentID);
    return v;
  }
  static GplType* Ref(const GenUnit* unit) { return RefID(unit ? unit->GetAgentID() : GplAgentRef::kNullAgentID); }
  // An agent that lives without a unit.
  static GplType* UnitlessRef() { return RefID(Agent("Nothing").GetID()); }
  static std::unique_ptr<BuiltinCall> Call(const char* name, const std::vector<GplType*>& arguments = {}) {
    return CallRegisteredBuiltin(name, arguments);
  }
  // The agent identifier a reference result holds.
  static int32_t AgentOf(BuiltinCall& call) { return call.Result()->asGplAgentRef().GetID(); }
};
