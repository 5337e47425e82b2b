// The main frame's animated signs in a running kit quest: the treasury's
// coin turns once when the gold changes, and the message flag's sign
// flashes, with the followed unit's name beside the mini view, when the
// mini view follows the quest's first event message. A forked child runs
// the whole program under the dummy drivers and notes what the signs show;
// the parent compares the notes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_unit.h"
#include "gs_gameview.h"
#include "gs_player.h"
#include "kit_child.h"
#include "playerresourcemessage.h"
#include "zvdialogitem.h"
#include "zvimage.h"

namespace kitsigns {
namespace {

constexpr uint32_t kSeed = 20261217;
constexpr int32_t kFirstFrame = 40;
// Main frame items.
constexpr int32_t kCoin = 4464;
constexpr int32_t kHourglass = 4465;
constexpr int32_t kMessageSign = 4466;
constexpr int32_t kFollowedName = 4467;
constexpr int32_t kSpend = 1;  // a player resource message that takes gold
// Unpaced frames take some microseconds, and the signs step every 100 ms of
// the real clock: while one is watched each frame lasts a few ms more, so
// that it runs its course well within the quest's 1,500 frames. A step
// gives up after this many frames.
constexpr int32_t kPatience = 1000;
constexpr useconds_t kWatchedFrame = 3000;

using kitchild::Note;

ZVDialogItem* Item(int32_t id) { return gMainFrameDialogView != nullptr ? gMainFrameDialogView->FindID(id) : nullptr; }
int32_t Frame(int32_t id) { return Item(id) != nullptr ? Item(id)->Image().GetFrame() : -1; }

// What a sign item shows: its frames and whether it is on the screen.
std::string Sign(int32_t id) {
  ZVDialogItem* item = Item(id);
  ZVImage* image = item != nullptr ? item->Image().GetImageSet() : nullptr;
  if (image == nullptr) return "no image";
  return std::to_string(image->GetSubSetFrameCount(1, 0)) + " frames, " +
         (item->IsVisible() > 0 ? "shown" : "hidden") + " at frame " + std::to_string(item->Image().GetFrame());
}

GenUnit* MessageFlag() {
  const std::vector<GenUnit*> flags = kitchild::Units(ZVMakeID("MSGF"));
  return flags.empty() ? nullptr : flags.front();
}
// The local player's gold (the spending goes to the local player, not to
// player 0 as kitchild::Treasury reads it).
int32_t Gold() {
  GS_Player* player = GameController::Instance()->GetLocalPlayer();
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : 0;
}

// Follows a sign from the frame it was started at: the frames it showed
// between the first and the last, and where it came to rest.
struct Watch {
  int32_t waited = 0;
  bool between = false;
  // True once the sign rests on its last frame (or patience ran out).
  bool Step(int32_t id, int32_t last) {
    usleep(kWatchedFrame);
    const int32_t frame = Frame(id);
    between = between || (frame > 0 && frame < last);
    return frame == last || ++waited >= kPatience;
  }
  std::string Text(int32_t id) const {
    return std::string(between ? "ran through its frames" : "jumped") + ", now at frame " + std::to_string(Frame(id));
  }
};

int32_t sStep = 0;
int32_t sGoldBefore = 0;
Watch sWatch;

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING || frame < kFirstFrame) return;
  if (gMainFrameDialogView == nullptr) {
    Note("no main frame");
    _exit(0);
  }
  switch (sStep) {
    case 0:
      Note("coin: " + Sign(kCoin));
      Note("message sign: " + Sign(kMessageSign));
      Note(std::string("hourglass: ") + (Item(kHourglass) != nullptr && Item(kHourglass)->Image().GetImageSet() != nullptr
                                              ? std::to_string(Item(kHourglass)->Image().GetImageSet()->GetSubSetFrameCount(1, 0)) + " frames"
                                              : "no image"));
      sGoldBefore = Gold();
      SendPlayerResourceMessage(GameController::Instance()->GetLocalPlayerNum(), ATTRIB_TotalGold, 50, kSpend);
      ++sStep;
      break;
    case 1:
      // The coin turns once the spending takes effect, on its lock-step frame.
      if (Gold() == sGoldBefore && ++sWatch.waited < kPatience) return;
      Note("50 gold spent: the treasury " + std::to_string(sGoldBefore - Gold()) + " less");
      sWatch = Watch();
      ++sStep;
      break;
    case 2:
      if (!sWatch.Step(kCoin, 7)) return;
      Note("coin: " + sWatch.Text(kCoin));
      sWatch = Watch();
      ++sStep;
      break;
    case 3: {
      // The quest's first event message stands some seconds in.
      GenUnit* flag = MessageFlag();
      if (flag == nullptr && ++sWatch.waited < kPatience) return;
      GSGameView* mini = kitchild::GSView(GameviewController::GAMEVIEW_MINI);
      if (flag == nullptr || mini == nullptr || mini->GetGameView() == nullptr) {
        Note("no message flag or no mini view");
        _exit(0);
      }
      mini->GetGameView()->SetTrack(flag->GetID());
      Note("the mini view follows the message: its name \"" + kitchild::Text(*gMainFrameDialogView, kFollowedName) +
           "\"");
      sWatch = Watch();
      ++sStep;
      break;
    }
    default:
      if (!sWatch.Step(kMessageSign, 8)) return;
      Note("message sign: " + sWatch.Text(kMessageSign));
      _exit(0);
  }
}

[[noreturn]] void PlaySigns(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kSeed, FrameEnd);
}

class KitSignsRunTest : public kitchild::KitChildTest {};

// The coin rests on its face and the message sign on its frame 8 at the
// start; spending gold turns the coin through its frames to its last, and
// the mini view following a message flag names it and flashes the sign
// through its frames back to rest.
TEST_F(KitSignsRunTest, TheCoinTurnsWhenTheGoldChangesAndTheSignFlashesForAFollowedMessage) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("signs", PlaySigns, run));
  EXPECT_EQ(run.notes,
            "coin: 8 frames, shown at frame 0\n"
            "message sign: 9 frames, shown at frame 8\n"
            "hourglass: 8 frames\n"
            "50 gold spent: the treasury 50 less\n"
            "coin: ran through its frames, now at frame 7\n"
            "the mini view follows the message: its name \"Message\"\n"
            "message sign: ran through its frames, now at frame 8\n")
      << run.log;
}

}  // namespace
}  // namespace kitsigns
