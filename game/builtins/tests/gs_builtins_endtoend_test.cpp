// End to end: a compiled script loaded after SetupGpl moves a unit, fades it
// and starts a thread of its agent; the level's ticks (DoGpls among them)
// carry the three out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins_fixture.h"
#include "ge_orders.h"
#include "gedraweffect.h"
#include "gs_builtins.h"
#include "gs_gplsetup.h"
#include "order_path.h"

namespace {

const uint32_t kRunner = ZVMakeID("BRUN");

class BuiltinsEndToEndTest : public BuiltinsTest {
 protected:
  void RegisterMore() override {
    // The game's set follows the engine's, as SetupGpl registers them.
    RegisterGSFunctions();
    Functions().RegisterFunction(ZVString("Note"), Note, NULLTYPE, nullptr, nullptr);
    sNotes.clear();
  }
  std::string Source() const override {
    return "dataset Runner : Mobile\n"
           "  Think = \"Ping\"\n"
           "end\n"
           "script Go(u: agentref)\n"
           "  c = call $MakeCoord(400, 400)\n"
           "  call $Move(u, c, \"loop\", 40)\n"
           "  call $FadeOut(u, 5)\n"
           "  t = opApostrophe_s u, \"Think\"\n"
           "  call $NewThread(t, 10, u, 7)\n"
           "end\n"
           "script Ping(u: agentref, n: integer)\n"
           "  call $Note(u, n)\n"
           "end\n";
  }
  // Each call: the tick, the agent and the number it was given.
  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sNotes.push_back(std::to_string(gGameSyncTick) + ":" + std::to_string(GE_ArgAgent(cells, 1, "Note").GetID()) +
                     "," + std::to_string(GE_ArgInt(cells, 2, "Note")));
  }
  static inline std::vector<std::string> sNotes;
};

TEST_F(BuiltinsEndToEndTest, AScriptMovesFadesAndStartsAThread) {
  SetupGpl();  // the registry is full: nothing changes but the script pass
  GplAI::classState &= ~GplAI::AI_LOADING;  // as the load that follows it would
  DescBuilder::Unit(kRunner, "Runner");
  TestUnit* u = world.Alloc(kRunner, GEUNIT_KIND_VEHICLE, 0, {48, 48}, 0, 0);
  ASSERT_NE(u, nullptr);
  const int32_t agent = u->GetAgentID();
  ASSERT_GT(agent, 0);

  auto parameters = Args();
  parameters->QueueArgument_u(u);
  Script("Go").Run(*parameters);
  ASSERT_EQ(Log().find("GplError"), std::string::npos) << Log();

  // The move: a looping follow-path order to the point, 40 world units of
  // buffer as 2 path cells.
  auto* path = static_cast<OrderFollowPath*>(u->FindOrderType(1, kOrderFollowPath));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->GetCount(), 1);
  EXPECT_EQ(path->GetWayPt(0).x, 400);
  EXPECT_EQ(path->GetWayPt(0).y, 400);
  EXPECT_NE(path->_info & OrderFollowPath::kLoop, 0u);
  EXPECT_EQ(path->_minDistance, 2);

  std::vector<uint32_t> fadeSteps;
  uint32_t level = 0;
  for (int32_t i = 0; i < 40; ++i) {
    Tick(1);
    GEDrawEffect effect(0xFFu);
    u->GetDrawEffectOverride(&effect);
    if (effect.GetLevel() != level) fadeSteps.push_back(gGameSyncTick), level = effect.GetLevel();
  }
  // The fade rose a level every 5 ticks, 8 of its 10 in 40 ticks.
  EXPECT_EQ(level, 8u);
  ASSERT_EQ(fadeSteps.size(), 8u);
  for (size_t i = 1; i < fadeSteps.size(); ++i) EXPECT_EQ(fadeSteps[i] - fadeSteps[i - 1], 5u);
  // The thread ran every 10 ticks with the arguments bound at its start.
  const std::string a = std::to_string(agent);
  EXPECT_EQ(sNotes, (std::vector<std::string>{"10:" + a + ",7", "20:" + a + ",7", "30:" + a + ",7",
                                              "40:" + a + ",7"}));
}

}  // namespace
