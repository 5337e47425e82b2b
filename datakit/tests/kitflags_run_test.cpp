// The flags' panels, the event message and the kingdom's lists in a running
// kit quest, used as a player uses them: a forked child runs the whole
// program under the dummy drivers, starts the quest by keys, and at the
// ends of its frames presses buttons and units with the mouse through SDL's
// own event queue. It notes what each press opened; the parent compares the
// notes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogview.h"
#include "dialogviewmanager.h"
#include "game_level.h"
#include "gamedesc.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_gameview.h"
#include "gs_startup.h"
#include "gs_unit.h"
#include "gsruntimedata.h"
#include "isogameview.h"
#include "kit_child.h"
#include "obj_list.h"
#include "rewardcontrollers.h"
#include "sdl_events.h"
#include "smallpanelcontrollers.h"
#include "unitlistcontrollers.h"
#include "unitlistpanels.h"
#include "zvdialog.h"
#include "zvdialogitem.h"
#include "zvdialoglist.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace kitflags {
namespace {

using kitchild::Click;
using kitchild::ClickUnit;
using kitchild::FindView;
using kitchild::IdText;
using kitchild::Level;
using kitchild::MainView;
using kitchild::OpenPanels;
using kitchild::Press;
using kitchild::ScreenPoint;
using kitchild::Step;
using kitchild::Text;
using kitchild::Units;

constexpr uint32_t kSeed = 20261217;
constexpr int kStepPatience = 60;  // frame ends a step may wait
// The first message comes 15 s (300 frames) into the quest.
constexpr int kMessagePatience = 400;
constexpr int32_t kMonsters = 7;   // the monsters' player
constexpr int32_t kCell = 32;      // world units of a map cell

template <class Controller>
bool Is(DialogView* view) {
  return view != nullptr && dynamic_cast<Controller*>(GameController::Instance()->GetDialogController(view)) != nullptr;
}

std::vector<GenUnit*> MessageFlags() { return Units(ZVMakeID("MSGF")); }

// A monster proper: the monsters' player also owns the wild's sign posts.
GenUnit* Monster() { return kitchild::OfType("BVm1", kMonsters); }

GenUnit* Flag(int32_t player) { return kitchild::FirstOf(GS_LIST_REWARDFLAGS, player); }

std::string ItemState(DialogView& view, int32_t item) {
  ZVDialogItem* found = view.FindID(item);
  if (found == nullptr) return "missing";
  if (found->IsVisible() <= 0) return "hidden";
  return found->IsDisabled() ? "disabled" : "enabled";
}

std::string Lines(DialogView& view) {
  auto* list = dynamic_cast<ZVDialogListboxItem*>(view.FindID(5000));
  if (list == nullptr) return "<no list>";
  std::string lines;
  for (int32_t i = 0; i < list->GetSubItemCount(); ++i) {
    const ZVDialogListSubItem* row = list->FindSubItemByIndex(i);
    const ZVString* text = row != nullptr ? row->GetText() : nullptr;
    lines += (lines.empty() ? "" : ", ") + std::string(text != nullptr && text->data() != nullptr ? text->data() : "");
  }
  return lines.empty() ? "no lines" : lines;
}

// The panel of a placed reward flag as the player reads it.
std::string FlagPanel(const char* id) {
  DialogView* view = FindView(id);
  if (view == nullptr || !Is<Reward2Controller>(view)) return "";
  return std::string(id) + " \"" + Text(*view, 8014) + "\" on \"" + Text(*view, 8888) + "\", reward " +
         Text(*view, 5004) + " (raise " + ItemState(*view, 5003) + "), trying " + Text(*view, 8019) + " (" +
         ItemState(*view, 8019) + "), seekers " + ItemState(*view, 8995) + ", take down " +
         ItemState(*view, 5000) + "; open: " + OpenPanels();
}

std::string UnitList(const char* id) {
  DialogView* view = FindView(id);
  if (view == nullptr) return "";
  const char* sort = view->SendItemMessage(5005, DLGMSG_GET_CHECK, 0, 0) != 0   ? "name"
                     : view->SendItemMessage(5006, DLGMSG_GET_CHECK, 0, 0) != 0 ? "level"
                     : view->SendItemMessage(5007, DLGMSG_GET_CHECK, 0, 0) != 0 ? "type"
                                                                                 : "none";
  return std::string(id) + " " + Lines(*view) + "; by " + sort + "; open: " + OpenPanels();
}

std::vector<Step> Steps() {
  return {
      // The quest's first event message stands near the palace some
      // seconds in.
      {"message",
       [] {
         // The pointer rests in the middle of the main view, away from the
         // edges that scroll it.
         kitchild::PointAt(240, 240);
         return true;
       },
       [] {
         // Taken once the view has drawn it for a few frames, so that a
         // press finds it.
         static int32_t seen = 0;
         std::vector<GenUnit*> flags = MessageFlags();
         int32_t x = 0, y = 0;
         if (flags.empty() || !ScreenPoint(flags.front(), x, y)) return std::string();
         if (seen == 0) seen = GameController::Instance()->GetFrameCounter();
         if (GameController::Instance()->GetFrameCounter() < seen + 5) return std::string();
         GenUnit* flag = flags.front();
         GenUnit* palace = GameController::Instance()->GetPalace(0);
         const ZVPoint a = flag->GetPos2D(), b = palace != nullptr ? palace->GetPos2D() : a;
         const int32_t cells = (std::abs(a.x - b.x) + std::abs(a.y - b.y)) / kCell;
         return IdText(flag->GetDescID()) + " of player " + std::to_string(flag->GetPlayer()) + ", text " +
                std::to_string(flag->GetAttribDef(ATTRIB_Message_Text, 0)) +
                (cells <= 8 ? ", near the palace" : ", " + std::to_string(cells) + " cells from the palace");
       },
       kMessagePatience},
      {"to the message",
       [] {
         if (MessageFlags().empty() || MainView() == nullptr) return false;
         MainView()->ViewPos(MessageFlags().front()->GetPos(), 1);
         return true;
       },
       [] { return std::string("the main view on it"); }},
      {"select message", [] { return !MessageFlags().empty() && ClickUnit(MessageFlags().front()); },
       [] {
         DialogView* view = FindView("KQ77");
         if (view == nullptr) return std::string();
         return std::string(Is<EventMessageController>(view) ? "EventMessageController" : "other") + " \"" +
                Text(*view, 5000) + "\", follow " + std::to_string(view->SendItemMessage(5005, DLGMSG_GET_CHECK, 0, 0)) +
                "; open: " + OpenPanels();
       }},
      {"dismiss", [] { return Press("KQ77", 5503); },
       [] {
         return MessageFlags().empty() && FindView("KQ77") == nullptr ? "no message flag; open: " + OpenPanels()
                                                                       : std::string();
       }},
      {"palace", [] { return Press(gMainFrameDialogView, 2009); },
       kitchild::WhenOpen("KQ39")},
      {"henchmen", [] { return Press("KQ39", 9); },
       [] {
         return Is<HenchmenListController>(FindView("KQc2")) ? UnitList("KQc2") : std::string();
       }},
      {"buildings", [] { return Press("KQc2", 5012); },
       [] {
         return Is<KingdomBuildingsController>(FindView("KQc1")) ? UnitList("KQc1") : std::string();
       }},
      {"back to the henchmen", [] { return Press("KQc1", 5011); }, [] { return UnitList("KQc2"); }},
      {"back", [] { return Press("KQc2", 8013); },
       kitchild::WhenOpen("KQ39")},
      // The monsters stand in the dark at the start: the cheat word shows
      // the whole map.
      kitchild::OpenChat("KQ65 open"),
      kitchild::OpenEyes(Monster),
      {"palace again", [] { return Press(gMainFrameDialogView, 2009); },
       kitchild::WhenOpen("KQ39")},
      {"rewards", [] { return Press("KQ39", 5001); },
       kitchild::WhenOpen("KQ41")},
      {"attack flag", [] { return Press("KQ41", 5002); },
       [] { return kitchild::CursorTypes() == "Fl00 Fl00" ? "views " + kitchild::CursorTypes() : ""; }},
      {"to the monster",
       [] {
         if (Monster() == nullptr || MainView() == nullptr) return false;
         MainView()->ViewPos(Monster()->GetPos(), 1);
         return true;
       },
       [] { return std::string("the main view on it"); }},
      {"monster", [] { return Monster() != nullptr && ClickUnit(Monster()); },
       [] { return Flag(0) != nullptr ? "placed; views " + kitchild::CursorTypes() : std::string(); }},
      // A press on the placed flag opens its own panel.
      {"select the flag", [] { return ClickUnit(Flag(0)); }, [] { return FlagPanel("KQ46"); }},
      {"raise", [] { return Press("KQ46", 5003); },
       [] {
         GenUnit* flag = Flag(0);
         DialogView* view = FindView("KQ46");
         if (flag == nullptr || view == nullptr || Text(*view, 5004) == "100") return std::string();
         return "flag offers " + std::to_string(flag->GetAttribDef(ATTRIB_RewardCost, 0)) + ", panel " +
                Text(*view, 5004);
       }},
      // With gold on it, taking the flag down asks first.
      {"take down", [] { return Press("KQ46", 5000); },
       [] {
         DialogView* view = FindView("KQ62");
         if (!Is<KillConfirmController>(view)) return std::string();
         return "\"" + Text(*view, 5000) + "\"; open: " + OpenPanels();
       }},
      {"no", [] { return Press("KQ62", 5001); },
       [] {
         return FindView("KQ46") != nullptr && Flag(0) != nullptr ? "the flag stays; open: " + OpenPanels()
                                                                  : std::string();
       }},
      {"take down again", [] { return Press("KQ46", 5000); },
       kitchild::WhenOpen("KQ62")},
      {"yes", [] { return Press("KQ62", 5501); },
       [] { return Flag(0) == nullptr ? "no flag; open: " + OpenPanels() : std::string(); }},
      {"palace for the explore flag", [] { return Press(gMainFrameDialogView, 2009); },
       kitchild::WhenOpen("KQ39")},
      {"rewards again", [] { return Press("KQ39", 5001); },
       kitchild::WhenOpen("KQ41")},
      {"explore flag", [] { return Press("KQ41", 5003); },
       [] { return kitchild::CursorTypes() == "Fl01 Fl01" ? "views " + kitchild::CursorTypes() : ""; }},
      {"explore",
       [] {
         IsoGameView* view = MainView();
         if (view == nullptr) return false;
         Click(view->ViewArea().left + 60, view->ViewArea().top + 300);
         return true;
       },
       [] { return Flag(0) != nullptr ? "placed; views " + kitchild::CursorTypes() : std::string(); }},
      {"select the explore flag", [] { return ClickUnit(Flag(0)); }, [] { return FlagPanel("KQ80"); }},
      // Nobody tries for the flag yet: the seekers' button does nothing.
      {"seekers", [] { return Press("KQ80", 8995); },
       [] {
         static int frames = 0;
         return ++frames > 5 ? "open: " + OpenPanels() : std::string();
       }},
      // Another player's flag (the monsters' here) shows without the
      // owner's buttons.
      {"other's flag",
       [] {
         GenUnit* palace = GameController::Instance()->GetPalace(0);
         GameDescData* type = gpUnitTypeList != nullptr ? gpUnitTypeList->FindName("Flag_Explore") : nullptr;
         if (palace == nullptr || type == nullptr || MainView() == nullptr) return false;
         ZVPoint at = palace->GetPos2D();
         at.x += 3 * kCell;
         // Carried out as another player's command arrives: this player may
         // not send one for them.
         CreateRewardFlag(Level(), static_cast<int32_t>(type->GetID()), 0, at, kMonsters, 0, 0, 50);
         MainView()->ViewPos(palace->GetPos(), 1);
         return true;
       },
       [] { return Flag(kMonsters) != nullptr ? std::string("placed") : std::string(); }},
      {"select other's flag", [] { return ClickUnit(Flag(kMonsters)); }, [] { return FlagPanel("KQb6"); }},
      // An attack flag of the second kind shows another's panel of its own.
      {"other's attack flag",
       [] {
         GenUnit* flag = Flag(kMonsters);
         if (flag == nullptr) return false;
         flag->Attributes().Insert(ATTRIB_OriginalType, static_cast<int32_t>(ZVMakeID("ARA4")));
         GameController::Instance()->UnitSelected(flag, false);
         return true;
       },
       [] { return FlagPanel("KQd0"); }},
      // The seekers' lists, as a flag with seekers opens them.
      {"seekers lists",
       [] {
         GameController::Instance()->CreateDialogView(ZVMakeID("KQ86"), Flag(kMonsters),
                                                      DialogViewManager::CREATE_VIEW_NORMAL, 0);
         GameController::Instance()->CreateDialogView(ZVMakeID("KQ87"), Flag(kMonsters),
                                                      DialogViewManager::CREATE_VIEW_NORMAL, 0);
         return true;
       },
       [] {
         DialogView* general = FindView("KQ86");
         DialogView* attack = FindView("KQ87");
         if (!Is<RewardFlagMemberController>(general) || !Is<RewardFlagMemberController>(attack)) return std::string();
         return "\"" + Text(*general, 1088) + "\" " + UnitList("KQ86") + "; \"" + Text(*attack, 1088) + "\"";
       }},
  };
}

[[noreturn]] void PlayFlags(const std::string& home, const std::string& notes) {
  kitchild::PlaySteps(home, notes, kSeed, Steps(), {.patience = kStepPatience});
}

class KitFlagsRunTest : public kitchild::KitChildTest {};

// The quest's first event message stands near the palace and opens its
// panel, whose dismissal takes it away; the palace's henchmen list shows
// the henchmen by name and leads to the buildings list and back; a placed
// attack flag opens the attack flag's panel, whose raise adds a step and
// whose take-down asks first; an exploration flag opens its own panel;
// another player's flags open theirs without the owner's buttons; the
// seekers' lists load over a flag. The log holds no fault and no panel
// that failed to load.
TEST_F(KitFlagsRunTest, FlagsMessagesAndKingdomListsOpenTheirPanels) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("flags", PlayFlags, run));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "Unable to", "CreateDialogView:",
                                     "No panel for unit", "Reward flag"});
  EXPECT_EQ(run.notes,
            "message: ARE1 of player -1, text 3, near the palace\n"
            "to the message: the main view on it\n"
            "select message: EventMessageController \"A lair stirs in the wilderness.\", follow 1; open: KQ92 KQ77\n"
            "dismiss: no message flag; open: KQ92\n"
            "palace: open: KQ92 KQ39\n"
            "henchmen: KQc2 Guard, Peasant, Peasant, Tax collector; by name; open: KQ92 KQc2\n"
            "buildings: KQc1 Graveyard, Guardhouse, Lookout, Marketplace, Palace, Rangers' Guild, Warriors' Guild, "
            "Wizards' Guild, Wizards' Tower; by name; open: KQ92 KQc1\n"
            "back to the henchmen: KQc2 Guard, Peasant, Peasant, Tax collector; by name; open: KQ92 KQc2\n"
            "back: open: KQ92 KQ39\n"
            "chat: KQ65 open\n"
            "open eyes: a monster in sight\n"
            "palace again: open: KQ92 KQ39\n"
            "rewards: open: KQ92 KQ41\n"
            "attack flag: views Fl00 Fl00\n"
            "to the monster: the main view on it\n"
            "monster: placed; views Sele Sele\n"
            "select the flag: KQ46 \"Flag of \" on \"Monster\", reward 100 (raise enabled), trying 0 (disabled), seekers disabled, take down enabled; open: KQ92 KQ46\n"
            "raise: flag offers 110, panel 110\n"
            "take down: \"Are you sure you want to take down this flag?\"; open: KQ92 KQ62\n"
            "no: the flag stays; open: KQ92 KQ46\n"
            "take down again: open: KQ92 KQ62\n"
            "yes: no flag; open: KQ92\n"
            "palace for the explore flag: open: KQ92 KQ39\n"
            "rewards again: open: KQ92 KQ41\n"
            "explore flag: views Fl01 Fl01\n"
            "explore: placed; views Sele Sele\n"
            "select the explore flag: KQ80 \"Flag of \" on \"\", reward 100 (raise enabled), trying 0 (disabled), seekers disabled, take down enabled; open: KQ92 KQ80\n"
            "seekers: open: KQ92 KQ80\n"
            "other's flag: placed\n"
            "select other's flag: KQb6 \"Flag of Monsters\" on \"\", reward 0 (raise missing), trying 0 (disabled), seekers disabled, take down missing; open: KQ92 KQb6\n"
            "other's attack flag: KQd0 \"Flag of Monsters\" on \"\", reward 0 (raise missing), trying 0 (disabled), seekers disabled, take down missing; open: KQ92 KQd0\n"
            "seekers lists: \"Heroes attempting: 0\" KQ86 no lines; by name; open: KQ92 KQd0 KQ86 KQ87; \"Heroes attempting: 0\"\n")
      << run.log;
}

}  // namespace
}  // namespace kitflags
