// The wolves of the kit quest keep to their den: a forked child plays the
// quest under the dummy drivers, unpaced, and notes where each wolf stands
// against the den at the start and near the quest's end. A player looking
// for them (and the kit tour) finds them where the den is.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

std::vector<ZVPoint> sStart;

// "N wolves" at the start (where each stands is kept); later "N wolves, M
// near the den, K moved": near is within kNearCells.
std::string Wolves(bool later) {
  const std::vector<GenUnit*> dens = kitchild::AllOfType("BBL1");
  const std::vector<GenUnit*> wolves = kitchild::AllOfType("BVw1");
  if (dens.size() != 1) return std::to_string(dens.size()) + " dens";
  int32_t near = 0, walked = 0;
  for (size_t i = 0; i < wolves.size(); ++i) {
    near += CellsApart(wolves[i], dens[0]) <= kNearCells;
    if (!later) {
      sStart.push_back(wolves[i]->GetPos2D());
    } else if (i < sStart.size()) {
      walked += wolves[i]->GetPos2D().x != sStart[i].x || wolves[i]->GetPos2D().y != sStart[i].y;
    }
  }
  if (!later) return std::to_string(wolves.size()) + " wolves";
  return std::to_string(wolves.size()) + " wolves, " + std::to_string(near) + " near the den, " +
         std::to_string(walked) + " moved";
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
            "later: 2 wolves, 2 near the den, 2 moved\n")
      << run.log;
}

}  // namespace
}  // namespace kitwolves
