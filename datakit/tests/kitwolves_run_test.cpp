// The wolves of the kit quest keep to their den: a forked child plays the
// quest under the dummy drivers, unpaced, and notes where each wolf stands
// against the den at the start and near the quest's end. A player looking
// for them (and the kit tour) finds them where the den is.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ge_unit.h"
#include "gamecontroller.h"
#include "kit_child.h"

namespace kitwolves {
namespace {

constexpr uint32_t kSeed = 20261217;
constexpr int32_t kFirstFrame = 40;
// Near the quest's end (frame 1,500): some 65 s of game time, 16 steps of
// a wolf.
constexpr int32_t kLastFrame = 1350;
// A guard's steps end 1.5 to 3.5 cells from the den; a path around what
// stands there may leave it a little farther.
constexpr double kNearCells = 5.0;

double CellsApart(GenUnit* a, GenUnit* b) {
  const ZVPoint p = a->GetPos2D(), q = b->GetPos2D();
  return std::hypot(static_cast<double>(p.x - q.x), static_cast<double>(p.y - q.y)) / 32.0;
}

std::map<uint32_t, ZVPoint> sStart;

// "N wolves" at the start (where each stands is kept); later, of the wolves
// still living (the heroes explore and may kill some), whether every one
// is near the den (within kNearCells) and whether they walked.
std::string Wolves(bool later) {
  const std::vector<GenUnit*> dens = kitchild::AllOfType("BBL1");
  const std::vector<GenUnit*> wolves = kitchild::AllOfType("BVw1");
  if (dens.size() != 1) return std::to_string(dens.size()) + " dens";
  if (!later) {
    for (GenUnit* w : wolves) sStart[w->GetID()] = w->GetPos2D();
    return std::to_string(wolves.size()) + " wolves";
  }
  int32_t living = 0, near = 0, walked = 0;
  for (GenUnit* w : wolves) {
    if (sStart.count(w->GetID()) == 0) continue;  // a cub of the den, not one of the first
    ++living;
    near += CellsApart(w, dens[0]) <= kNearCells;
    const ZVPoint at = w->GetPos2D(), was = sStart[w->GetID()];
    walked += at.x != was.x || at.y != was.y;
  }
  return std::string("some living: ") + (living > 0 ? "yes" : "no") +
         "; all of them near the den: " + (near == living ? "yes" : "no") +
         "; all of them moved: " + (walked == living ? "yes" : "no");
}

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING) return;
  static int32_t last = 0;
  if (frame == last) return;
  last = frame;
  if (frame == kFirstFrame) kitchild::Note("start: " + Wolves(false));
  if (frame == kLastFrame) {
    kitchild::Note("later: " + Wolves(true));
    _exit(0);
  }
}

[[noreturn]] void PlayWolves(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kSeed, FrameEnd);
}

class KitWolvesRunTest : public kitchild::KitChildTest {};

// The wolves roam about their den, never off from it: a player who finds
// the den finds its wolves.
TEST_F(KitWolvesRunTest, TheWolvesKeepToTheirDen) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("wolves", PlayWolves, run));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
  EXPECT_EQ(run.notes,
            "start: 2 wolves\n"
            "later: some living: yes; all of them near the den: yes; all of them moved: yes\n")
      << run.log;
}

}  // namespace
}  // namespace kitwolves
