// The whole course of play as the program runs it: the main loop from the
// setup menus, whose quest menu generates a level from the quest's template
// and hands it over; 100 frames on the real clock with the real interface
// pass and game message manager; then the player quits from the main frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mainloop_fixture.h"

namespace {

using GC = GameController;

constexpr uint32_t kFrameTickNotice = 0x09435358u;
constexpr uint32_t kMainFrame = ZVMakeID("KQMK");
constexpr int32_t kFramesToPlay = 100;

// The main frame's controller as the test's player: it notes every frame
// notice and asks to quit once the frames are played.
class QuittingFrame : public MainFrameController {
 public:
  QuittingFrame(DialogView* view, GenUnit* unit, uint32_t extra, std::vector<uint32_t>* ticks)
      : MainFrameController(view, unit, extra), mTicks(ticks) {}
  void ObjectChanged(uint32_t, int32_t, uint32_t code, uint32_t value) override {
    if (code != kFrameTickNotice) return;
    mTicks->push_back(value);
    if (static_cast<int32_t>(mTicks->size()) == kFramesToPlay) GC::Instance()->SetGameState(GC::STATE_QUIT);
  }

 private:
  std::vector<uint32_t>* mTicks;
};

TEST_F(MainLoopTest, FromTheMenusThroughAGeneratedLevelToQuitting) {
  std::vector<std::string> menus;
  // The quest menu: the quest list read, the level generated and handed
  // over; the main menu would come next.
  SetStartupMenusStandIn([&](uint32_t& menu) {
    char text[5] = {};
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(menu >> (8 * i));
    menus.push_back(text);
    StartTheQuest();
    menu = ZVMakeID("KQ29");
  });
  std::vector<uint32_t> ticks;
  InterfaceFactory::Instance()->SetDialogControllerMaker(
      [&ticks](uint32_t id, DialogView* view, GenUnit* unit, uint32_t extra) -> DialogController* {
        if (id == kMainFrame) return new QuittingFrame(view, unit, extra, &ticks);
        return new DialogController(view, unit, extra);
      });

  GC* gc = GC::Instance();
  gc->SetGameState(GC::STATE_SETUP_MENUS);
  gc->MainLoop();

  EXPECT_EQ(gc->GetGameState(), GC::STATE_QUIT);
  EXPECT_EQ(menus, std::vector<std::string>{"KQ29"});
  ASSERT_EQ(ticks.size(), static_cast<size_t>(kFramesToPlay));
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], 50u * (i + 1));
  EXPECT_EQ(gGameSyncTick, 50u * kFramesToPlay);
  EXPECT_EQ(gc->GetFrameCounter(), kFramesToPlay);
  // The shut-down closed every dialog and took the level with the run-time
  // data.
  EXPECT_EQ(gc->GetDialogCount(), 0);
  EXPECT_EQ(DialogViewManager::Instance()->GetViewCount(), 0);
  EXPECT_EQ(gpRuntimeData, nullptr);
}

}  // namespace
