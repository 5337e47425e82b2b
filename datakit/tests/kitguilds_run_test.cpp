// The guilds, the wizards' tower and the heroes of a running kit quest,
// used as a player uses them: a forked child runs the whole program under
// the dummy drivers, starts the quest from the menus, presses each unit in
// the main view with the mouse (the view brought to it first, as a player
// scrolls there) and then the panels' buttons, and notes what each press
// opened and what the panel shows; the parent compares the notes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_playdata.h"
#include "ge_unit.h"
#include "gs_gameview.h"
#include "gsruntimedata.h"
#include "isogenunit.h"
#include "kit_child.h"
#include "obj_list.h"
#include "sdl_events.h"
#include "zvdialog.h"
#include "zvdialoglist.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvttipmanager.h"

namespace kitguilds {
namespace {

using namespace std::chrono_literals;
using kitchild::FindView;
using kitchild::OpenPanels;
using kitchild::Step;
using kitchild::Text;

constexpr uint32_t kGuildsSeed = 20261217;
// Frame ends a step may wait for what it asked for; a recruit takes the
// command's round trip and the guild's delay.
constexpr int32_t kPatience = 40;
constexpr int32_t kRecruitPatience = 400;

void Click(int32_t x, int32_t y) {
  // Two presses at one place within the toolkit's 300 ms make a double
  // press (on land: an exploration flag); the unpaced game runs frames far
  // faster than that, so a press where the last one was waits it out.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point lastAt{};
  static int32_t lastX = -100, lastY = -100;
  if (std::abs(x - lastX) < 16 && std::abs(y - lastY) < 16) std::this_thread::sleep_until(lastAt + 400ms);
  lastAt = Clock::now(), lastX = x, lastY = y;
  SDL_WarpMouse(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  kitchild::Click(x, y);
}

// A press on the unit where the main view shows it; false while it is off
// the view (the view is then brought to it) and for a few frames after,
// until the view has been drawn there: a press finds the units where the
// view last drew them.
bool PressUnit(const char* type) {
  static int32_t sinceCentred = 0;
  GenUnit* unit = kitchild::OfType(type, 0);
  ZVLRect on{};
  if (unit == nullptr) return false;
  if (!kitchild::OnScreen(unit, &on)) {
    if (gGameviewControllerInstance != nullptr)
      gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
    sinceCentred = 1;
    return false;
  }
  if (sinceCentred != 0 && ++sinceCentred < 4) return false;
  sinceCentred = 0;
  const LongPoint at = kitchild::Middle(on);
  Click(at.x, at.y);
  return true;
}

bool Press(const char* dialog, int32_t item) {
  LongPoint at{0, 0};
  if (!kitchild::ItemMiddle(FindView(dialog), item, &at)) return false;
  Click(at.x, at.y);
  return true;
}

bool Shown(DialogView& view, int32_t item) {
  ZVDialogItem* found = view.FindID(item);
  return found != nullptr && found->IsVisible() > 0;
}

// The item's text, or "-" while it is hidden.
std::string Seen(DialogView& view, int32_t item) { return Shown(view, item) ? Text(view, item) : "-"; }

int32_t Lines(DialogView& view, int32_t item) {
  auto* list = dynamic_cast<ZVDialogListboxItem*>(view.FindID(item));
  return list != nullptr ? list->GetSubItemCount() : -1;
}

// The pointer rests on the item, without a press.
bool RestOn(const char* dialog, int32_t item) {
  LongPoint at{0, 0};
  if (!kitchild::ItemMiddle(FindView(dialog), item, &at)) return false;
  kitchild::PointAt(at.x, at.y);
  return true;
}

int32_t Treasury() {
  GE_Level* level = gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr;
  GE_Player* player = level != nullptr ? level->GetPlayer(0) : nullptr;
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : -1;
}

// What a guild panel shows: its name, level, members, recruit offer (on
// the war guild's own button for its warrior) and price, upgrade and its
// price.
std::string GuildPanel(const char* dialog, int32_t recruit = 8008) {
  DialogView* view = FindView(dialog);
  if (view == nullptr) return "";
  return std::string(dialog) + " " + Text(*view, 8005) + ", level " + Seen(*view, 7720) + ", " + Seen(*view, recruit) +
         " " + Seen(*view, 8017) + ", " + Seen(*view, 8007) + " " + Seen(*view, 8015) + "; open: " + OpenPanels();
}

// What a hero panel shows: the hero's name and kind, and the panel's own items.
std::string HeroPanel(const char* dialog, std::vector<int32_t> items) {
  DialogView* view = FindView(dialog);
  if (view == nullptr) return "";
  std::string seen = std::string(dialog) + " " + Text(*view, 8005);
  for (int32_t item : items) seen += " " + std::to_string(item) + "=" + Seen(*view, item);
  return seen + "; open: " + OpenPanels();
}

int32_t sTreasury = 0;

std::vector<Step> Steps() {
  return {
      {"warrior", [] { return PressUnit("AVw1"); },
       [] { return HeroPanel("KQ20", {7002, 8010, 8030, 4002, 4004, 4006, 8002}); }},
      {"ranger", [] { return PressUnit("AVr1"); }, [] { return HeroPanel("KQ20", {7002, 8010}); }},
      {"wizard", [] { return PressUnit("AVz1"); }, [] { return HeroPanel("KQ20", {7002, 8010}); }},
      // The wizard's statistics, one marked as primary at most (the
      // wizard's, intelligence, has no mark), then its items and spells.
      {"attributes", [] { return Press("KQ20", 4006); },
       [] {
         return HeroPanel("KQ21", {5002, 5003, 5007, 5011, 4015, 26, 27, 28, 29, 30});
       }},
      {"items", [] { return Press("KQ21", 4002); }, [] { return HeroPanel("KQ22", {9000, 9002, 9003, 9004}); }},
      {"spells", [] { return Press("KQ22", 4004); },
       [] {
         DialogView* view = FindView("KQ78");
         if (view == nullptr) return std::string();
         return HeroPanel("KQ78", {}) + ", " + std::to_string(Lines(*view, 8730)) + " spells";
       }},
      {"back to the hero", [] { return Press("KQ78", 8004); }, [] { return HeroPanel("KQ20", {7002}); }},
      // The warrior's primary statistic, strength, is marked.
      {"warrior again", [] { return PressUnit("AVw1"); }, [] { return HeroPanel("KQ20", {}); }},
      {"warrior's attributes", [] { return Press("KQ20", 4006); },
       [] { return HeroPanel("KQ21", {5002, 26, 27, 28, 29, 30}); }},
      {"warriors' guild", [] { return PressUnit("ABg1"); }, [] { return GuildPanel("KQ52", 5001); }},
      {"rangers' guild", [] { return PressUnit("ABZ1"); }, [] { return GuildPanel("KQ47"); }},
      {"wizards' tower", [] { return PressUnit("ABM1"); },
       [] {
         DialogView* view = FindView("KQ54");
         if (view == nullptr) return std::string();
         // A wizards' guild of level 2 stands: the enchantment is offered.
         return "KQ54 " + Text(*view, 8005) + ", enchant " + Seen(*view, 5001) + " " + Seen(*view, 5772) +
                ", spells " + Seen(*view, 8009) + "; open: " + OpenPanels();
       }},
      {"wizards' guild", [] { return PressUnit("ABY2"); }, [] { return GuildPanel("KQ53"); }},
      // The recruit button's tooltip: the offer, the guild's room and the
      // price, in the message bar.
      {"resting on recruit", [] { return RestOn("KQ53", 8008); }, kitchild::TooltipInMessageBar},
      // A recruit: the wizard's price leaves the treasury and the new
      // wizard becomes the guild's member.
      {"recruit",
       [] {
         sTreasury = Treasury();
         return Press("KQ53", 8008);
       },
       [] {
         DialogView* view = FindView("KQ53");
         if (view == nullptr || Text(*view, 8019) != "1") return std::string();
         return "members " + Text(*view, 8019) + ", treasury " + std::to_string(sTreasury) + " -> " +
                std::to_string(Treasury()) + ", list button " + (Shown(*view, 8004) ? Text(*view, 8004) : "-");
       },
       kRecruitPatience},
      {"members", [] { return Press("KQ53", 8004); },
       [] {
         DialogView* view = FindView("KQ18");
         if (view == nullptr) return std::string();
         return "KQ18 " + Text(*view, 8005) + ", " + std::to_string(Lines(*view, 5000)) + " listed; open: " + OpenPanels();
       }},
      {"visitors", [] { return Press("KQ18", 8021); },
       [] {
         DialogView* view = FindView("KQ18");
         return view != nullptr && Lines(*view, 5000) == 0 ? "KQ18 0 listed" : "";
       }},
      {"back to the guild", [] { return Press("KQ18", 8013); }, [] { return GuildPanel("KQ53"); }},
      {"member list", [] { return Press("KQ53", 8018); },
       [] {
         DialogView* view = FindView("KQd1");
         if (view == nullptr) return std::string();
         return "KQd1 " + Text(*view, 8005) + ", " + std::to_string(Lines(*view, 5000)) + " listed; open: " + OpenPanels();
       }},
      {"back again", [] { return Press("KQd1", 8013); }, [] { return GuildPanel("KQ53"); }},
  };
}

[[noreturn]] void PlayGuilds(const std::string& home, const std::string& notes) {
  kitchild::PlaySteps(home, notes, kGuildsSeed, Steps(),
                      {.patience = kPatience, .pressPatience = kPatience, .oncePerFrame = true});
}

class KitGuildsRunTest : public kitchild::KitChildTest {};

// Each hero standing by the palace opens its hero panel with its kind and
// hit points; the tabs lead to its statistics (the primary one marked),
// items and spells and back. Each guild opens its own panel offering its
// hero at its price and its upgrade; the wizards' tower offers its
// enchantment beside the level-2 wizards' guild. Resting on the wizards'
// guild's recruit button shows, in the message bar, the offer, the place
// the recruit would take and the price. A recruit in the wizards' guild
// takes the wizard's price and adds a member, whom both member lists
// show (and the visitors' list not); each list leads back to the guild.
TEST_F(KitGuildsRunTest, HeroesAndGuildsOpenTheirPanelsAndAGuildRecruits) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("guilds", PlayGuilds, run));
  // The child leaves the game at its last step, without the shut-down.
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "Gpl", "debug_chk", "Couldn't load", "CreateDialogView:",
                                     "No panel for unit"});
  EXPECT_EQ(run.notes,
            "warrior: KQ20 Warrior 1 7002=Warrior 8010=HP 120/120 8030=Explores the land. 4002=Items 4004=Spells 4006=Stats 8002=Dismiss; "
            "open: KQ92 KQ20\n"
            "ranger: KQ20 Ranger 1 7002=Ranger 8010=HP 80/80; open: KQ92 KQ20\n"
            "wizard: KQ20 Wizard 1 7002=Wizard 8010=HP 60/60; open: KQ92 KQ20\n"
            "attributes: KQ21 Wizard 1 5002=10 5003=50 5007=10 5011=45 4015=XP 0/100 26=- 27=- 28=- 29=- 30=-; "
            "open: KQ92 KQ21\n"
            "items: KQ22 Wizard 1 9000=0 9002=0 9003=Staff (10) 9004=Robes (2); open: KQ92 KQ22\n"
            "spells: KQ78 Wizard 1; open: KQ92 KQ78, 0 spells\n"
            "back to the hero: KQ20 Wizard 1 7002=Wizard; open: KQ92 KQ20\n"
            "warrior again: KQ20 Warrior 1; open: KQ92 KQ20\n"
            "warrior's attributes: KQ21 Warrior 1 5002=40 26=- 27=- 28= 29=- 30=-; open: KQ92 KQ21\n"
            "warriors' guild: KQ52 WARRIORS' GUILD, level 1, Recruit Warrior 350, Upgrade to level 2 1000; "
            "open: KQ92 KQ52\n"
            "rangers' guild: KQ47 RANGERS' GUILD, level 1, Recruit Ranger 300, Upgrade to level 2 900; open: KQ92 KQ47\n"
            "wizards' tower: KQ54 WIZARDS' TOWER, enchant Enchant 500, spells Spells; open: KQ92 KQ54\n"
            "wizards' guild: KQ53 WIZARDS' GUILD, level 2, Recruit Wizard 500, Upgrade to level 3 2000; "
            "open: KQ92 KQ53\n"
            "resting on recruit: \"Recruit a hero/Member 1 of 6/Recruit cost: 500 gold\" in the message bar\n"
            "recruit: members 1, treasury 1500 -> 1000, list button Members and visitors\n"
            "members: KQ18 WIZARDS' GUILD, 1 listed; open: KQ92 KQ18\n"
            "visitors: KQ18 0 listed\n"
            "back to the guild: KQ53 WIZARDS' GUILD, level 2, Recruit Wizard 500, Upgrade to level 3 2000; "
            "open: KQ92 KQ53\n"
            "member list: KQd1 WIZARDS' GUILD, 1 listed; open: KQ92 KQd1\n"
            "back again: KQ53 WIZARDS' GUILD, level 2, Recruit Wizard 500, Upgrade to level 3 2000; open: KQ92 KQ53\n")
      << run.log;
}

}  // namespace
}  // namespace kitguilds
