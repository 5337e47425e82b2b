// The kit's generated quests played as a player reaches them: a forked child
// runs the whole program under the dummy drivers, and from the main menu
// takes "New quest", the start menu's "Other quests", chooses the quest in
// the quest list and starts it on a fixed game seed. It notes the level
// the generator made (its size, the palace, the lairs and their hit points
// from the quest's lair settings), then brings every lair down; the
// palace's quest watch must then declare the victory, and the victory
// dialog shows the quest's name and end text. Its "End quest" leads back to
// the main menu, which the child leaves.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dialogcontroller.h"
#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_gameservices.h"
#include "gs_interfaceservices.h"
#include "gsnetworkdata.h"
#include "kit_child.h"
#include "questdata.h"
#include "sdl_events.h"
#include "zvdialogdefs.h"
#include "zvfourcc.h"

namespace kitgenerated {
namespace {

constexpr uint32_t kGameSeed = 20261218;
// The level is looked at once the quest runs; the lairs fall some frames
// later; the quest watch looks every 1,000 ticks (20 frames of 50).
constexpr int32_t kLookFrame = 20;
constexpr int32_t kFallFrame = 60;
constexpr int32_t kWatchFrames = 1000 / 50;
constexpr int32_t kPalaceButton = 2009;  // the main frame's

using kitchild::Level;
using kitchild::Note;
using kitchild::Text;

uint32_t sQuest = 0;
DialogView* sEndDialog = nullptr;

std::string TypeText(uint32_t t) {
  return {static_cast<char>(t), static_cast<char>(t >> 8), static_cast<char>(t >> 16), static_cast<char>(t >> 24)};
}

// Player 7's buildings that stand.
std::vector<GenUnit*> Lairs() {
  std::vector<GenUnit*> lairs;
  for (GenUnit* unit : kitchild::Units(GS_LIST_BUILDINGS))
    if (unit->GetPlayer() == 7 && unit->GetAttribDef(ATTRIB_HP, 0) > 0) lairs.push_back(unit);
  return lairs;
}

// The level as the generator made it, a line.
void NoteLevel() {
  std::string palaces = "no palace";
  for (GenUnit* unit : kitchild::Units(GS_LIST_BUILDINGS))
    if (unit->GetPlayer() == 0 && unit->GetDescID() == ZVMakeID("ABJ1")) palaces = "a palace";
  std::map<std::string, int32_t> lairs;  // type -> hit points
  for (GenUnit* lair : Lairs()) lairs[TypeText(lair->GetDescID())] = lair->GetAttribDef(ATTRIB_MaxHP, 0);
  std::string line = "quest " + TypeText(GetQuestData()->GetCurrentQuest()) + ", " +
                     std::to_string(Level()->GetMap()->CellXCount()) + " cells, " + palaces + ", lairs";
  for (const auto& [type, hp] : lairs) line += " " + type + ":" + std::to_string(hp);
  Note(line);
}

// The menus taken to the quest and its start, and the way back out once
// the quest has ended.
void ReachQuest(const std::string& home, const std::string& notes, uint32_t quest) {
  sQuest = quest;
  kitchild::PrepareChild(home, KIT_TREE);
  kitchild::Notes().open(notes);
  DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
    static int menus = 0;
    if (view.GetDialogID() == ZVMakeID("KQ29") && m.item == 3 && m.message == DLGMSG_SET_TEXT_STRING) {
      // The first showing starts a new quest, the next leaves.
      const bool first = ++menus == 1;
      PushSDLKey(first ? SDLK_n : SDLK_ESCAPE, first ? 'n' : 27);
    }
    const uint32_t id = view.GetDialogID();
    if ((id == ZVMakeID("KQ60") || id == ZVMakeID("KQ61")) && sEndDialog != &view) sEndDialog = &view;
  });
  SimpleMenu::SetRunHook([](SimpleMenu& menu) {
    const uint32_t id = menu.GetDialogID();
    if (id == ZVMakeID("KQ44")) {
      const uint32_t shown = GetQuestData()->GetCurrentQuest();
      Note("start menu: " + TypeText(shown) + ", " + Text(menu, 8885));
      if (shown != sQuest) {
        PushSDLKey(SDLK_o, 'o');  // "Other quests"
      } else {
        GSNetworkData::Instance()->SetRandomSeed(kGameSeed);
        PushSDLKey(SDLK_RETURN, '\r');
      }
    } else if (id == ZVMakeID("KQd8")) {
      const int32_t count = menu.SendItemMessage(9100, DLGMSG_GET_SUBITEM_COUNT, 0, 0);
      std::string listed;
      for (int32_t i = 0; i < count; ++i) {
        uint32_t quest = 0;
        menu.SendItemMessage(9100, DLGMSG_GET_SUBITEM_USERDATA, i, reinterpret_cast<uintptr_t>(&quest));
        listed += " " + TypeText(quest);
        if (quest == sQuest) menu.SendItemMessage(9100, DLGMSG_SELECT_SUBITEM, i, 0);
      }
      Note("quest list:" + listed);
      PushSDLKey(SDLK_RETURN, '\r');  // "Choose"
    } else if (id == ZVMakeID("KQ04")) {
      PushSDLKey(SDLK_l, 'l');
    } else if (id == ZVMakeID("KQ11")) {
      Note("message: " + Text(menu, 8005) + " / " + Text(menu, 5000));
      PushSDLKey(SDLK_RETURN, '\r');
    }
    return menu.GetItem();
  });
}

[[noreturn]] void PlayGenerated(const std::string& home, const std::string& notes, uint32_t quest) {
  ReachQuest(home, notes, quest);
  const int status = kitchild::RunGame([](int32_t frame) {
    static int32_t last = 0;
    static bool over = false;
    const int32_t state = GameController::Instance()->GetGameState();
    if (state == GameController::STATE_GAME_OVER && !over) {
      over = true;
      Note(std::string("game over ") + (frame - kFallFrame <= kWatchFrames + 2 ? "within" : "later than") +
           " a quest watch of the lairs' fall");
    }
    if (state == GameController::STATE_PAUSED && sEndDialog != nullptr) {
      Note(Text(*sEndDialog, 8005) + ": " +
           Text(*sEndDialog, sEndDialog->GetDialogID() == ZVMakeID("KQ60") ? 3 : 4055));
      sEndDialog = nullptr;
      PushSDLKey(SDLK_e, 'e');  // "End quest"
    }
    if (frame == last || Level() == nullptr) return;
    last = frame;
    if (frame == kLookFrame) NoteLevel();
    if (frame == kFallFrame) {
      // As the heroes would bring them down.
      for (GenUnit* lair : Lairs()) lair->AlterAttribute(ATTRIB_HP, 0);
      Note("the lairs fell");
    }
  });
  kitchild::Notes() << "the game ended: " << status << std::endl;
  _exit(status);
}

class KitGeneratedRunTest : public kitchild::KitChildTest {};

// Each generated quest, chosen from the list, is made, played and won by
// bringing its lairs down.
TEST_F(KitGeneratedRunTest, AGeneratedQuestIsChosenMadeAndWonByItsLairsFalling) {
  const struct {
    const char* quest;
    const char* name;
    const char* level;
    const char* end;
  } cases[] = {
      {"FENS", "The Closing Fens", "quest FENS, 64 cells, a palace, lairs BBL1:1000 BBy1:1200",
       "The valley is clear. The fens draw back and the hill folk and the wolves are only a story now."},
      {"HILL", "The Barrow Hills", "quest HILL, 128 cells, a palace, lairs BBL1:1500 BBs1:2400 BBy1:1800",
       "The barrow hills are still at last. Your heroes come down from them with the gold of the lairs."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quest);
    Run run;
    const uint32_t quest = ZVMakeID(c.quest[0], c.quest[1], c.quest[2], c.quest[3]);
    ASSERT_NO_FATAL_FAILURE(
        RunChild(c.quest, [&](const std::string& home, const std::string& notes) { PlayGenerated(home, notes, quest); },
                 run));
    kitchild::ExpectCleanLog(run.log);
    EXPECT_EQ(run.notes, std::string("start menu: VAMP, The Vampire of the Fens\n"
                                     "quest list: HILL FENS VAMP\n"
                                     "start menu: ") +
                             c.quest + ", " + c.name + "\n" + c.level +
                             "\n"
                             "the lairs fell\n"
                             "game over within a quest watch of the lairs' fall\n"
                             "message: Victory! / You have won the quest!\n" +
                             c.name + ": " + c.end + "\nthe game ended: 0\n");
  }
}

// Minutes into a game the image cache lets every image no one holds go
// (the periodic collector, here run at once with no age limit); the
// main frame's Palace button then selects the palace, which fits the
// level's selection underlay to it. The child's notes stop short when the
// level kept an image the cache had freed.
[[noreturn]] void SweepThenPalace(const std::string& home, const std::string& notes) {
  ReachQuest(home, notes, ZVMakeID("HILL"));
  static kitchild::StepTable table;
  table.Start({{"sweep",
                [] {
                  gGameZVLibGarbageCollectionLRULimit = 0;
                  GS_ZVLibGarbageCollector();
                  return true;
                },
                [] { return std::string("the image cache swept"); }},
               {"palace", [] { return kitchild::Press(gMainFrameDialogView, kPalaceButton); },
                [] {
                  GenUnit* palace = GameController::Instance()->GetPalace(0);
                  if (palace == nullptr || !palace->IsSelected()) return std::string();
                  ZVLRect under{};
                  return std::string(palace->GetUnderlayEnclosingRect(&under) ? "selected, its underlay fitted"
                                                                              : "selected, no underlay");
                }}},
              {});
  kitchild::RunUnpaced(kitchild::Notes(), [](int32_t frame) { table.FrameEnd(frame); });
}

TEST_F(KitGeneratedRunTest, PalaceButtonSelectsThePalaceAfterTheImageCacheSwept) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("sweep", [](const std::string& home, const std::string& notes) {
    SweepThenPalace(home, notes);
  }, run));
  EXPECT_EQ(run.notes, "start menu: VAMP, The Vampire of the Fens\n"
                       "quest list: HILL FENS VAMP\n"
                       "start menu: HILL, The Barrow Hills\n"
                       "sweep: the image cache swept\n"
                       "palace: selected, its underlay fitted\n");
}

}  // namespace
}  // namespace kitgenerated
