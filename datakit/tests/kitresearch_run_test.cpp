// Research and the goods it unlocks in a running kit quest: a forked child
// runs the whole program under the dummy drivers, opens the research
// buildings' panels and their research panels and presses their buttons
// with the mouse through SDL's own event queue; it gives heroes gold and
// wounds as the game would and notes what they buy and what it does. The
// parent compares the notes.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dialogview.h"
#include "equipmentmanager.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gpldispatcherhandle.h"
#include "gs_commands.h"
#include "gs_player.h"
#include "gs_unitkinds.h"
#include "gsruntimedata.h"
#include "kit_child.h"
#include "obj_list.h"
#include "researchcontroller.h"
#include "sdl_events.h"
#include "zvdialogitem.h"
#include "zvfourcc.h"

namespace kitresearch {
namespace {

using kitchild::FindView;
using kitchild::Step;

constexpr uint32_t kSeed = 20261217;
// Frame ends (50 ms of game time each) a row may wait: a building going
// up takes some 12 s, a research 8 s, a hero's walk to a shop some more.
constexpr int32_t kPatience = 900;
// What a potion gives back (scripts/heroes.gpla).
constexpr int32_t kPotionHeal = 40;

// ---- the units: the server's, which the game acts on, and the client's,
// whose panels the player sees.

using kitchild::Server;

GenUnit* Find(GE_Level* level, uint32_t list, const char* family) {
  ObjListList* lists = level != nullptr ? level->ObjLists() : nullptr;
  ObjList* objects = lists != nullptr ? lists->FindID_Deref(list) : nullptr;
  if (objects == nullptr) return nullptr;
  // The family is the type's first three characters; its level does not
  // matter.
  const uint32_t want = ZVMakeID(family[0], family[1], family[2], '\0');
  for (ObjList::iterator it = objects->Begin(); it != objects->End(); ++it)
    if (auto* unit = static_cast<GenUnit*>((*it).object); unit != nullptr && (unit->GetDescID() & 0xFFFFFFu) == want)
      return unit;
  return nullptr;
}
GenUnit* ServerHero(const char* family) { return Find(Server(), GS_LIST_VEHICLES, family); }
GenUnit* Building(const char* family) { return Find(kitchild::Level(), GS_LIST_BUILDINGS, family); }

std::string Attr(GenUnit* unit, uint32_t attribute) { return std::to_string(unit->GetAttribDef(attribute, 0)); }

// An item as the player sees it: "-" hidden, "(text)" disabled, else its
// text.
std::string Item(const char* dialog, int32_t item) {
  DialogView* view = FindView(dialog);
  ZVDialogItem* it = view != nullptr ? view->FindID(item) : nullptr;
  if (it == nullptr) return "<none>";
  if (it->IsVisible() <= 0) return "-";
  const std::string text = kitchild::Text(*view, item);
  return it->IsDisabled() ? "(" + text + ")" : text;
}

// A picture item: its image, the part (the kind of equipment) and the
// frame (its grade).
std::string Picture(const char* dialog, int32_t item) {
  DialogView* view = FindView(dialog);
  ZVDialogItem* it = view != nullptr ? view->FindID(item) : nullptr;
  if (it == nullptr || it->IsVisible() <= 0) return "-";
  return "(" + kitchild::IdText(it->Image().GetID()) + " " + std::to_string(it->Image().GetPart()) + " frame " +
         std::to_string(it->Image().GetFrame()) + ")";
}

// A research panel's rows: each button with its price, or the done mark
// (a disabled label without text).
std::string Rows(const char* dialog, std::vector<int32_t> items) {
  std::string all;
  for (int32_t item : items)
    all += (all.empty() ? "" : ", ") + Item(dialog, item) + " " + Item(dialog, item + 1000);
  return all;
}

// ---- the blacksmith, placed at the start: it goes up by itself.

bool PlaceBlacksmith() {
  GenUnit* palace = GameController::Instance()->GetPalace(0);
  if (palace == nullptr) return false;
  const ZVPoint at{palace->GetPos2D().x - 4 * 32, palace->GetPos2D().y};
  SendCreateBuilding(kitchild::Level(), static_cast<int32_t>(ZVMakeID("ABC1")), 80, at, 0, 1, 8, ZVAttribList());
  return true;
}

std::string BlacksmithStands() {
  GenUnit* smith = Building("ABC");
  if (smith == nullptr || smith->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0 ||
      smith->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) == 0)
    return "";
  return kitchild::IdText(smith->GetDescID()) + " stands";
}

// ---- one research, as a row of the table below: the building's panel,
// its research panel, the press, the price and the time.

struct Research {
  const char* name;
  const char* family;
  const char* panel;     // the building's own panel
  const char* research;  // its research panel
  int32_t item;
  std::vector<int32_t> rows;  // the research panel's rows, noted
  uint32_t done;              // the completion attribute
};

// A step's name, kept for the whole run.
const char* Named(const std::string& name) {
  static std::deque<std::string> names;
  names.push_back(name);
  return names.back().c_str();
}

// A press made a few frame ends after the step before answered: a panel
// just opened is pressed once it has been drawn where it stands.
std::function<bool()> Settled(std::function<bool()> press) {
  return [press, waited = 0]() mutable { return ++waited > 4 && press(); };
}

int32_t sTreasury = 0;
int32_t sEarned = 0;
uint32_t sPressedAt = 0;

// The local player's gold earned so far: the tax collector's may come in
// between a press and the command's turn.
int32_t Earned() {
  auto* player = dynamic_cast<GS_Player*>(kitchild::Level()->GetPlayer(0));
  return player != nullptr ? player->GetStats().goldEarned : 0;
}

std::vector<Step> ResearchSteps(const Research& r) {
  const std::string name = r.name;
  return {
      {Named(name + ": the building's panel"),
       [r] {
         // Selected, as a press on it in the view selects it.
         GenUnit* building = Building(r.family);
         if (building == nullptr) return false;
         GameController::Instance()->UnitSelected(building, true);
         return true;
       },
       [r] {
         if (FindView(r.panel) == nullptr) return std::string();
         return "open, research " + Item(r.panel, 8851) + ", open: " + kitchild::OpenPanels();
       }},
      {Named(name + ": its research panel"), Settled([r] { return kitchild::Press(r.panel, 8851); }),
       [r] {
         if (FindView(r.research) == nullptr) return std::string();
         return std::string(r.research) + " \"" + Item(r.research, 8005) + "\": " + Rows(r.research, r.rows);
       }},
      // The press pays at once, the panel goes back to the building's own,
      // and the research runs its time.
      {Named(name + ": pressed"),
       Settled([r] {
         sTreasury = kitchild::Treasury();
         sEarned = Earned();
         sPressedAt = gGameSyncTick;
         return kitchild::Press(r.research, r.item);
       }),
       [r] {
         GenUnit* building = Building(r.family);
         if (building == nullptr || building->GetAttribDef(ATTRIB_CurrentResearchItem, 0) != r.item)
           return std::string();
         const RESEARCH_ENTRY* entry = ResearchController::GetResearchEntry(static_cast<uint32_t>(r.item));
         const int32_t price = FigureResearchCost(entry->cost, building);
         const int32_t paid = sTreasury + (Earned() - sEarned) - kitchild::Treasury();
         const std::string told = paid == price ? " (its price)" : " (price " + std::to_string(price) + ")";
         return "paid " + std::to_string(paid) + told + ", runs " + Attr(building, ATTRIB_ButtonDelayTime) +
                " ticks, open: " + kitchild::OpenPanels();
       }},
      {Named(name + ": done"), [] { return true; },
       [r] {
         GenUnit* building = Building(r.family);
         if (building == nullptr || building->GetAttribDef(r.done, 0) == 0) return std::string();
         const RESEARCH_ENTRY* entry = ResearchController::GetResearchEntry(static_cast<uint32_t>(r.item));
         const uint32_t took = gGameSyncTick - sPressedAt;
         const bool idle = building->GetAttribDef(ATTRIB_CurrentResearchItem, 0) == 0;
         return (took >= static_cast<uint32_t>(entry->time) ? "after its time" : "too soon: " + std::to_string(took)) +
                ", nothing under research: " + (idle ? "yes" : "no");
       },
       kPatience},
      // The building's panel is open again since the press: its research
      // button opens the research panel with the done mark.
      {Named(name + ": research panel again"), Settled([r] { return kitchild::Press(r.panel, 8851); }),
       [r] { return FindView(r.research) != nullptr ? Rows(r.research, r.rows) : std::string(); }},
  };
}

// ---- the heroes: what they buy and what it does.

// One blow of the striker on the foe, by the fight's own script: the hit
// points the foe takes (it has its own back after).
int32_t Blow(GenUnit* striker, GenUnit* foe) {
  if (striker == nullptr || foe == nullptr) return -1;
  const int32_t hp = foe->GetAttribDef(ATTRIB_HP, 0);
  const int32_t lots = 10000;
  foe->AlterAttribute(ATTRIB_HP, lots);
  GplDispatcherHandle blow(ZVString("FightBlow"));
  blow.QueueArgument_u(striker);
  blow.QueueArgument_u(foe);
  blow.Run();
  const int32_t lost = lots - foe->GetAttribDef(ATTRIB_HP, 0);
  foe->AlterAttribute(ATTRIB_HP, hp);
  return lost;
}
// The warrior's blow on the ranger (whose armour stays as it is; the
// monsters may be dead by then, the wizard's spells researched); the blow
// it takes from the ranger (a monster's is the least blow already).
int32_t Dealt() { return Blow(ServerHero("AVw"), ServerHero("AVr")); }
int32_t Taken() { return Blow(ServerHero("AVr"), ServerHero("AVw")); }

std::string WeaponName(GenUnit* hero) {
  ZVString name;
  EquipmentManager::Instance()->GetWeaponName(name, hero);
  return name.data() != nullptr ? name.data() : "";
}

int32_t sBlowBefore = 0;
int32_t sBlowTakenBefore = 0;

std::vector<Step> Steps() {
  std::vector<Step> steps = {
      {"blacksmith", PlaceBlacksmith, BlacksmithStands, kPatience},
  };
  const Research rows[] = {
      // Weapons of level 2 at the level-1 blacksmith; the level-3 and -4
      // rows wait for the building's levels and the rows below them.
      {"weapons 2", "ABC", "KQ02", "KQ99", 5000, {5000, 5001, 5002, 5003, 5004, 5005}, ATTRIB_ResearchWeaponLevel_2},
      // Healing potions at the marketplace; rings and the powerful item
      // wait for its levels.
      {"potions", "ABH", "KQ31", "KQa3", 5041, {5040, 5041, 5042, 5043}, ATTRIB_ResearchHealingPotions},
      // A spell at the level-2 wizards' guild: both levels' rows offered.
      {"fire blast", "ABY", "KQ53", "KQa2", 5030, {5030, 5031, 5032, 5033, 5034, 5035}, ATTRIB_ResearchWizardFireBlast},
  };
  for (const Research& r : rows) {
    std::vector<Step> more = ResearchSteps(r);
    steps.insert(steps.end(), more.begin(), more.end());
  }
  // A row offered from level 2 on (tempered steel, plate armour) waits for
  // every row of level 1 as well as for the level: with the cheat word
  // that lifts the research bar from the upgrade, the blacksmith goes up
  // to level 2 with the stronger mail unresearched.
  const std::vector<Step> prerequisites = {
      kitchild::OpenChat("the chat line"),
      {"master builder",
       [] {
         kitchild::Type("master builder");
         PushSDLKey(SDLK_RETURN, '\r');
         return true;
       },
       [] { return FindView("KQ65") == nullptr ? std::string("the chat line closed") : std::string(); }},
      {"the blacksmith's upgrade",
       [] {
         GenUnit* smith = Building("ABC");
         if (smith == nullptr) return false;
         GameController::Instance()->UnitSelected(smith, true);
         return true;
       },
       [] { return FindView("KQ02") != nullptr ? "upgrade " + Item("KQ02", 8007) : std::string(); }},
      {"upgraded", Settled([] { return kitchild::Press("KQ02", 8007); }),
       [] {
         GenUnit* smith = Building("ABC");
         if (smith == nullptr || smith->GetDescID() != ZVMakeID("ABC2") ||
             smith->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) == 0 || FindView("KQ02") == nullptr)
           return std::string();
         return "ABC2 stands, research " + Item("KQ02", 8851);
       },
       kPatience},
  };
  steps.insert(steps.end(), prerequisites.begin(), prerequisites.end());
  // Its research panel at level 2 offers the stronger mail, not yet the
  // rows of level 2; once the mail is researched too, they come.
  const std::vector<Step> armour = ResearchSteps(
      {"armour 2", "ABC", "KQ02", "KQ99", 5001, {5000, 5001, 5002, 5003, 5004, 5005}, ATTRIB_ResearchArmorLevel_2});
  steps.insert(steps.end(), armour.begin(), armour.end());
  const std::vector<Step> heroes = {
      // The warrior, given gold, buys the weapon grade the blacksmith
      // researched: the price into the smith's gold, the grade on the
      // warrior, its name on its panels and a blow one harder.
      {"the warrior's gold",
       [] {
         GenUnit* warrior = ServerHero("AVw");
         if (warrior == nullptr) return false;
         sBlowBefore = Dealt();
         sBlowTakenBefore = Taken();
         warrior->AlterAttribute(ATTRIB_Gold, 200);
         return true;
       },
       [] {
         return "blow " + std::to_string(sBlowBefore) + ", the ranger's on it " + std::to_string(sBlowTakenBefore) +
                ", weapon " +
                WeaponName(ServerHero("AVw"));
       }},
      {"the warrior buys",
       [] { return true; },
       [] {
         GenUnit* warrior = ServerHero("AVw");
         if (warrior == nullptr || warrior->GetAttribDef(ATTRIB_Weapon_Struct_Bonus, 0) == 0) return std::string();
         // Researched goods come first, the marketplace's potions before
         // the weapon.
         return "grade " + Attr(warrior, ATTRIB_Weapon_Struct_Bonus) + ", potions " +
                Attr(warrior, ATTRIB_NumHealingPotions) + ", purse " + Attr(warrior, ATTRIB_Gold) + ", weapon " +
                WeaponName(warrior) + ", blow " + std::to_string(sBlowBefore) + " -> " + std::to_string(Dealt());
       },
       kPatience},
      {"the warrior's armour", [] { return true; },
       [] {
         GenUnit* warrior = ServerHero("AVw");
         if (warrior == nullptr || warrior->GetAttribDef(ATTRIB_Armor_Struct_Bonus, 0) == 0) return std::string();
         ZVString name;
         EquipmentManager::Instance()->GetArmorName(name, warrior);
         return "grade " + Attr(warrior, ATTRIB_Armor_Struct_Bonus) + ", purse " + Attr(warrior, ATTRIB_Gold) +
                ", armour " + (name.data() != nullptr ? name.data() : "") + ", the ranger's blow on it " +
                std::to_string(sBlowTakenBefore) + " -> " + std::to_string(Taken());
       },
       kPatience},
      // Its items panel, from its own panel's Items tab.
      {"the warrior's panel",
       [] {
         GenUnit* warrior = kitchild::OfType("AVw1", 0);
         if (warrior == nullptr) return false;
         GameController::Instance()->UnitSelected(warrior, true);
         return true;
       },
       kitchild::WhenOpen("KQ20")},
      {"the warrior's items", Settled([] { return kitchild::Press("KQ20", 4002); }),
       [] {
         if (FindView("KQ22") == nullptr) return std::string();
         return "KQ22 weapon " + Item("KQ22", 9003) + " " + Picture("KQ22", 7004) + ", armour " + Item("KQ22", 9004) +
                " " + Picture("KQ22", 7005);
       }},
      // The ranger, given gold, buys potions up to what it carries; hurt,
      // it drinks one.
      {"the ranger's gold",
       [] {
         GenUnit* ranger = ServerHero("AVr");
         if (ranger == nullptr) return false;
         ranger->AlterAttribute(ATTRIB_Gold, 100);
         return true;
       },
       [] { return std::string("given 100"); }},
      {"the ranger buys",
       [] { return true; },
       [] {
         GenUnit* ranger = ServerHero("AVr");
         if (ranger == nullptr || ranger->GetAttribDef(ATTRIB_NumHealingPotions, 0) < 2) return std::string();
         return "potions " + Attr(ranger, ATTRIB_NumHealingPotions) + ", purse " + Attr(ranger, ATTRIB_Gold);
       },
       kPatience},
      {"the ranger hurt",
       [] {
         GenUnit* ranger = ServerHero("AVr");
         if (ranger == nullptr) return false;
         ranger->AlterAttribute(ATTRIB_HP, 10);
         return true;
       },
       [] {
         GenUnit* ranger = ServerHero("AVr");
         if (ranger == nullptr || ranger->GetAttribDef(ATTRIB_NumHealingPotions, 0) != 1) return std::string();
         // The level's own healing may have added a point since.
         const int32_t hp = ranger->GetAttribDef(ATTRIB_HP, 0);
         const bool healed = hp >= 10 + kPotionHeal && hp <= 12 + kPotionHeal;
         return std::string("drank: hit points 10 -> ") + (healed ? "50" : std::to_string(hp)) +
                " of " + Attr(ranger, ATTRIB_MaxHP) + ", potions left " + Attr(ranger, ATTRIB_NumHealingPotions);
       },
       kPatience},
  };
  steps.insert(steps.end(), heroes.begin(), heroes.end());
  return steps;
}

[[noreturn]] void Play(const std::string& home, const std::string& notes) {
  kitchild::PlaySteps(home, notes, kSeed, Steps(),
                      {.patience = 40, .pressPatience = 40, .oncePerFrame = true, .state = [] {
                         std::string state = "open: " + kitchild::OpenPanels() + ", treasury " +
                                             std::to_string(kitchild::Treasury());
                         for (const char* family : {"AVw", "AVr"})
                           if (GenUnit* hero = ServerHero(family))
                             state += std::string("; ") + family + " gold " + Attr(hero, ATTRIB_Gold) + " says " +
                                      Attr(hero, ATTRIB_AIIntentionString) + " hp " + Attr(hero, ATTRIB_HP);
                         return state;
                       }});
}

class KitResearchRunTest : public kitchild::KitChildTest {};

// The blacksmith researches weapons of level 2: its panel opens its
// research panel, which offers the level-1 rows with their prices and not
// the rows whose level or prerequisites are missing; the press takes the
// price the game figures, the research runs its time and then carries its
// done mark. The marketplace researches healing potions, the level-2
// wizards' guild a spell, the same way. Upgraded with a level-1 row
// unresearched, the blacksmith still offers no level-2 row until that row
// is done. A warrior with gold then buys potions and the weapon and armour
// grades: their names on the panels change, its blow grows by the grade
// and a blow on it shrinks; a ranger with gold buys two potions and, hurt,
// drinks one.
TEST_F(KitResearchRunTest, ResearchTakesItsPriceAndTimeAndHeroesBuyWhatItUnlocks) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("research", Play, run, std::chrono::seconds(240)));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk", "has no research entry"});
  EXPECT_EQ(run.notes,
            "blacksmith: ABC1 stands\n"
            "weapons 2: the building's panel: open, research Research, open: KQ92 KQ02\n"
            "weapons 2: its research panel: KQ99 \"BLACKSMITH\": Sharper blades 150, Stronger mail 150, - -, - -, - -, "
            "- -\n"
            "weapons 2: pressed: paid 150 (its price), runs 8000 ticks, open: KQ92 KQ02\n"
            "weapons 2: done: after its time, nothing under research: yes\n"
            "weapons 2: research panel again: (Sharper blades) (), Stronger mail 150, - -, - -, - -, - -\n"
            "potions: the building's panel: open, research Research, open: KQ92 KQ31\n"
            "potions: its research panel: KQa3 \"MARKETPLACE\": Market day 100, Healing potions 150, - -, - -\n"
            "potions: pressed: paid 150 (its price), runs 8000 ticks, open: KQ92 KQ31\n"
            "potions: done: after its time, nothing under research: yes\n"
            "potions: research panel again: Market day 100, (Healing potions) (), - -, - -\n"
            "fire blast: the building's panel: open, research Research, open: KQ92 KQ53\n"
            "fire blast: its research panel: KQa2 \"WIZARDS' GUILD\": Fire blast 200, Magic ward 200, Mind training "
            "200, Meteor storm 400, Energy blast 400, Fire shield 400\n"
            "fire blast: pressed: paid 200 (its price), runs 10000 ticks, open: KQ92 KQ53\n"
            "fire blast: done: after its time, nothing under research: yes\n"
            "fire blast: research panel again: (Fire blast) (), Magic ward 200, Mind training 200, Meteor storm 400, "
            "Energy blast 400, Fire shield 400\n"
            "chat: the chat line\n"
            "master builder: the chat line closed\n"
            "the blacksmith's upgrade: upgrade Upgrade to level 2\n"
            "upgraded: ABC2 stands, research Research\n"
            "armour 2: the building's panel: open, research Research, open: KQ92 KQ02\n"
            "armour 2: its research panel: KQ99 \"BLACKSMITH\": (Sharper blades) (), Stronger mail 150, - -, - -, - -, "
            "- -\n"
            "armour 2: pressed: paid 150 (its price), runs 8000 ticks, open: KQ92 KQ02\n"
            "armour 2: done: after its time, nothing under research: yes\n"
            "armour 2: research panel again: (Sharper blades) (), (Stronger mail) (), Tempered steel 300, Plate armour "
            "300, - -, - -\n"
            "the warrior's gold: blow 19, the ranger's on it 7, weapon Sword (12)\n"
            "the warrior buys: grade 1, potions 2, purse 70, weapon Keen sword (13), blow 19 -> 20\n"
            "the warrior's armour: grade 1, purse 20, armour Heavy mail (9), the ranger's blow on it 7 -> 6\n"
            "the warrior's panel: open: KQ92 KQ20\n"
            "the warrior's items: KQ22 weapon Keen sword (13) (EQIP 1006 frame 1), armour Heavy mail (9) (EQIP 1002 "
            "frame 1)\n"
            "the ranger's gold: given 100\n"
            "the ranger buys: potions 2, purse 20\n"
            "the ranger hurt: drank: hit points 10 -> 50 of 80, potions left 1\n")
      << run.log;
}

}  // namespace
}  // namespace kitresearch
