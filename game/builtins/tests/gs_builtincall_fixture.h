#pragma once
// The game built-ins level with units whose types are named after the data
// set "Nothing", so they get agents, and the level also as the server's, whose
// units the quest item inventory keeps.

#include <vector>

#include "gs_builtins_fixture.h"

class GSBuiltinCallTest : public GSBuiltinsTest {
 protected:
  void SetUp() override {
    GSBuiltinsTest::SetUp();
    gpRuntimeData->SetServerLevel(level.get());
    for (uint32_t id : {kHero, kGuild, kTower, kPalace, kRewardFlag}) AddTestUnitDesc(id, "Nothing");
  }
  void TearDown() override {
    gpRuntimeData->SetServerLevel(nullptr);
    GSBuiltinsTest::TearDown();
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
  static GplType* RefID(int32_t agentID) { return AgentRefValue(agentID); }
  static std::unique_ptr<BuiltinCall> Call(const char* name, const std::vector<GplType*>& arguments = {}) {
    return CallRegisteredBuiltin(name, arguments);
  }
  // The agent identifier a reference result holds.
  static int32_t AgentOf(BuiltinCall& call) { return call.Result()->asGplAgentRef().GetID(); }
};
