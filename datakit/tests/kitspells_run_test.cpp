// The spells on the kit: a forked child plays the quest under the dummy
// drivers, unpaced, clears the map of mobile units and sets its own
// scenes by the level-2 wizards' guild, then casts as a player does:
//   Farseeing, sent as the spell cursor sends it (the player-spell
//   command), leaves its eye over the spot, uncovers it and costs its
//   price;
//   Lightning Bolt aimed from the fastbook's button with the spell cursor
//   and a press on a monster: refused out of the wizards' reach and with
//   too little gold (each with the game's word in the message box, nothing
//   spent), cast within reach (the bolt over the monster, its hit points
//   down by the bolt's, the treasury by the price);
//   a wizard fights with bolts until its guild has researched Fire Blast,
//   then learns it and casts it on the monster by itself.
//   the guild's other spells: Invisibility and Anti-Magic Shield mark the
//   wizard until their time is up; brought to the third level, the guild grants Lightning Storm,
//   which strikes the monster, and Super Charge, which charges the palace.
// The kit has no temple, so the game refuses the healings; their script
// runs as the game runs it on a granted cast: a wounded warrior healed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "gpldispatcherhandle.h"
#include "gs_commands.h"
#include "gs_interfaceservices.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "kit_child.h"
#include "map_support.h"
#include "vehicles.h"
#include "zvdialoginfo.h"
#include "zvdialoglist.h"
#include "zvfourcc.h"

namespace kitspells {
namespace {

using namespace std::chrono_literals;
using kitchild::Step;

constexpr uint32_t kSeed = 20261217;
constexpr int32_t kCell = 32;
// Frame ends a step waits for what it asked for; a refusal is seen as
// nothing having happened after kQuiet frame ends.
constexpr int32_t kPatience = 200;
constexpr int32_t kQuiet = 30;
// The pane's time in frame ends held to 20 ms each.
constexpr int32_t kRefusalPatience = 400;
// Invisibility and the shield last 30 s of game time: 600 frame ends.
constexpr int32_t kSpellTimePatience = 700;
// The kit's prices (scripts/spells.gpla) and what the spells do
// (scripts/magic.gpla), as a player reads them in the panels.
constexpr int32_t kFarseeingCost = 200;
constexpr int32_t kHealingCost = 150;
constexpr int32_t kBoltCost = 400;
constexpr int32_t kInvisibilityCost = 250;
constexpr int32_t kAntiMagicCost = 350;
constexpr int32_t kStormCost = 800;
constexpr int32_t kSuperChargeCost = 1000;
constexpr int32_t kFireBlastDamage = 22;
// A monster with room for a bolt's blow without dying of it.
constexpr int32_t kMonsterHP = 100;

uint32_t Id(const char* t) { return ZVMakeID(t[0], t[1], t[2], t[3]); }

GenUnit* Find(uint32_t id) { return id != 0 && kitchild::Level() ? kitchild::Level()->FindUnitID(id) : nullptr; }

int32_t HP(uint32_t id) {
  GenUnit* u = Find(id);
  return u != nullptr ? u->GetAttribDef(ATTRIB_HP, 0) : -1;
}

uint32_t Make(const char* type, ZVPoint at, int32_t player, int32_t hp = 0) {
  VehicleRec* unit = CreateVehicle(kitchild::Level(), Id(type), 8, at, player, 4, 8, ZVAttribList(), 0);
  if (unit == nullptr) return 0;
  if (hp > 0) {
    unit->AlterAttribute(ATTRIB_MaxHP, hp);
    unit->AlterAttribute(ATTRIB_HP, hp);
  }
  return unit->GetID();
}

struct Scene {
  uint32_t guild = 0, near = 0, far = 0, warrior = 0, wizard = 0, foe = 0;
  ZVPoint eyeAt{};
};
Scene sScene;

// The treasury and a unit's hit points when a step pressed.
int32_t sTreasury = 0;
int32_t sHP = 0;
int32_t sQuiet = 0;
bool sMeteor = false;  // a meteor was seen in the air

std::string Spent() { return "treasury -" + std::to_string(sTreasury - kitchild::Treasury()); }

bool Revealed(ZVPoint at) {
  Map* map = kitchild::Level() != nullptr ? kitchild::Level()->GetMap() : nullptr;
  const LongPoint cell{at.x / kCell, at.y / kCell};
  return map != nullptr && map->IsCellRevealed(&cell, 1u);
}

// The message box's pane (the game's message box "KQ75", item 1), or null.
ZVDialogInfoBoxItem* Pane() {
  DialogView* box = kitchild::FindView("KQ75");
  return box != nullptr ? dynamic_cast<ZVDialogInfoBoxItem*>(box->FindID(1)) : nullptr;
}

// Whether the pane shows the in-game string: its characters are typed out
// in time, so this is asked once the pane's queue is empty.
bool Told(int32_t string) {
  ZVDialogInfoBoxItem* pane = Pane();
  const ZVString said = GameController::Instance()->GetInGameString(string);
  if (pane == nullptr || said.data() == nullptr) return false;
  std::string shown;
  for (int32_t row = 0; row < pane->GetRows(); ++row) {
    for (int32_t column = 0; column < pane->GetColumns(); ++column) {
      const ZVInfoBoxCell* cell = pane->GetCell(column, row);
      shown += cell != nullptr && cell->ch != 0 ? static_cast<char>(cell->ch & 0xFF) : ' ';
    }
    shown += '\n';
  }
  // The pane wraps and pads with blanks: compared word by word.
  std::string words, want;
  auto squeeze = [](const std::string& text, std::string& out) {
    for (char c : text)
      if (c != ' ' && c != '\n') out += c;
  };
  squeeze(shown, words);
  squeeze(said.data(), want);
  return words.find(want) != std::string::npos;
}

// The scenes around the wizards' guild: a monster three cells off (within
// the wizards' reach), one where no wizard building reaches, a wounded
// warrior for the healing; the wizard's scene comes later.
bool SetScene() {
  for (GenUnit* u : kitchild::Units(GS_LIST_VEHICLES)) u->MarkForRemoval();
  GenUnit* guild = kitchild::OfType("ABY2", 0);
  if (guild == nullptr) return false;
  sScene.guild = guild->GetID();
  const ZVPoint g = guild->GetPos2D();
  sScene.near = Make("BVm1", {g.x + 3 * kCell, g.y + 2 * kCell}, 7, kMonsterHP);
  const ZVPoint size = kitchild::Level()->GetMap()->GetWorld2DSize();
  for (int32_t cells : {20, 26, 32})
    for (ZVPoint d : {ZVPoint{1, 0}, ZVPoint{-1, 0}, ZVPoint{0, 1}, ZVPoint{0, -1}, ZVPoint{1, 1}, ZVPoint{-1, -1}}) {
      const ZVPoint at{g.x + d.x * cells * kCell, g.y + d.y * cells * kCell};
      if (sScene.far != 0 || at.x < 2 * kCell || at.y < 2 * kCell || at.x > size.x - 2 * kCell ||
          at.y > size.y - 2 * kCell || IsSpellWithinBounds(at, 0))
        continue;
      sScene.far = Make("BVm1", at, 7, kMonsterHP);
    }
  sScene.warrior = Make("AVw1", {g.x - 4 * kCell, g.y + 3 * kCell}, 0);
  if (GenUnit* w = Find(sScene.warrior)) w->AlterAttribute(ATTRIB_HP, 50);
  sScene.eyeAt = {g.x - 8 * kCell, g.y - 6 * kCell};
  return true;
}

// A press on the unit where the main view shows it, as kitguilds' does:
// false while it is off the view (the view is brought to it) and for a
// few frames after, until the view has been drawn there.
bool PressUnit(uint32_t id) {
  static int32_t sinceCentred = 0;
  GenUnit* unit = Find(id);
  ZVLRect on{};
  if (unit == nullptr) return false;
  if (!kitchild::OnScreen(unit, &on)) {
    gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
    sinceCentred = 1;
    return false;
  }
  if (sinceCentred != 0 && ++sinceCentred < 4) return false;
  sinceCentred = 0;
  const LongPoint at = kitchild::Middle(on);
  // The toolkit takes two presses at one place within 300 ms for a
  // double press.
  std::this_thread::sleep_for(350ms);
  SDL_WarpMouse(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y));
  kitchild::Click(at.x, at.y);
  return true;
}

// A press that the spell's rules refuse: after kQuiet frame ends, the
// target's hit points, the treasury and the message box's answer.
std::function<std::string()> Refused(uint32_t* target, int32_t string) {
  return [target, string] {
    // Some frame ends and a second for the pane to type what it was told.
    using Clock = std::chrono::steady_clock;
    static Clock::time_point since{};
    if (sQuiet++ == 0) since = Clock::now();
    ZVDialogInfoBoxItem* pane = Pane();
    if (sQuiet < kQuiet || Clock::now() - since < 1500ms || (pane != nullptr && !pane->IsQueueEmpty())) {
      // The quest ends at frame 1,500: the frames are held back meanwhile.
      std::this_thread::sleep_for(20ms);
      return std::string();
    }
    sQuiet = 0;
    return "hit points " + std::to_string(sHP) + " -> " + std::to_string(HP(*target)) + ", " + Spent() +
           (Told(string) ? ", told string " + std::to_string(string) : ", no word");
  };
}

// A spell that took: once the target's hit points changed, by how much and
// what it cost.
std::function<std::string()> Took(uint32_t* target) {
  return [target] {
    if (HP(*target) == sHP) return std::string();
    return "hit points " + std::to_string(sHP) + " -> " + std::to_string(HP(*target)) + ", " + Spent();
  };
}

// A spell that marks its target: once the mark is set, what it cost.
std::function<std::string()> Marked(uint32_t* target, uint32_t mark) {
  return [target, mark] {
    GenUnit* u = Find(*target);
    if (u == nullptr || u->GetAttribDef(mark, 0) == 0) return std::string();
    const bool kept = kitchild::OfType(mark == ATTRIB_HasEffectInvisibility ? "WVi1" : "WVs1") != nullptr;
    return "marked, " + std::string(kept ? "kept, " : "no keeper, ") + Spent();
  };
}

std::function<bool()> Cast(const char* spell, uint32_t* target, int32_t cost) {
  return [spell, target, cost] {
    GenUnit* u = Find(*target);
    if (u == nullptr) return false;
    sTreasury = kitchild::Treasury();
    sHP = HP(*target);
    const ZVPoint at = u->GetPos2D();
    SendPlayerSpell(static_cast<int32_t>(Id(spell)), 0, at.x, at.y, *target, cost);
    return true;
  };
}

// The temple's healing script on the unit, as the game runs it when the
// spell takes.
bool Heal(uint32_t id) {
  GenUnit* u = Find(id);
  if (u == nullptr) return false;
  sTreasury = kitchild::Treasury();
  sHP = HP(id);
  GplDispatcherHandle script{ZVString("Agrela_Heal_Effect")};
  script.QueueArgument_u(u);
  script.Run();
  return true;
}

std::function<bool()> Aim(uint32_t* target) {
  return [target] {
    if (!PressUnit(*target)) return false;
    sTreasury = kitchild::Treasury();
    sHP = HP(*target);
    return true;
  };
}

std::string Knows(uint32_t id) {
  auto* wizard = dynamic_cast<VehicleRec*>(Find(id));
  if (wizard == nullptr) return "gone";
  std::string known;
  for (const KnownSpellType& s : wizard->GetKnownSpells()) known += " " + kitchild::IdText(s.spellType);
  return known.empty() ? "no spell" : "knows" + known;
}

std::vector<Step> Steps() {
  return {
      {"scene", SetScene,
       [] { return Find(sScene.near) && Find(sScene.far) && Find(sScene.warrior) ? "made" : ""; }},
      {"farseeing",
       [] {
         sTreasury = kitchild::Treasury();
         SendPlayerSpell(static_cast<int32_t>(Id("Sp10")), 0, sScene.eyeAt.x, sScene.eyeAt.y, 0, kFarseeingCost);
         return true;
       },
       [] {
         GenUnit* eye = kitchild::OfType("WVA1");
         if (eye == nullptr) return std::string();
         return std::string("an eye over the spot, ") + (Revealed(sScene.eyeAt) ? "revealed" : "hidden") + ", " +
                Spent();
       }},
      // The kit has no temple to grant the healings, so the game refuses
      // their command; their scripts are run here as the game runs them
      // on a granted cast, with the target alone.
      {"healing", [] { return Heal(sScene.warrior); },
       [] {
         const std::string took = Took(&sScene.warrior)();
         if (took.empty()) return took;
         GenUnit* healed = Find(sScene.warrior);
         const bool glitters = healed != nullptr && healed->HasEffector(Id("FVh1"));
         // Off the stage: the warrior would go for the monsters.
         if (healed != nullptr) healed->MarkForRemoval();
         return took + (glitters ? ", glittering" : ", no glitter");
       }},
      kitchild::OpenChat("the chat line"),
      kitchild::OpenEyes([] { return Find(sScene.far); }),
      // The fastbook's Lightning Bolt button arms the spell cursor in
      // both regular views.
      {"fastbook", [] { return kitchild::Press("KQ92", 4419); },
       [] {
         const std::string types = kitchild::CursorTypes();
         return types == "Sp12 Sp12" ? "aiming " + types : "";
       }},
      {"out of reach", Aim(&sScene.far), Refused(&sScene.far, 40), kRefusalPatience},
      {"within reach", Aim(&sScene.near), [] {
         const std::string took = Took(&sScene.near)();
         if (took.empty()) return took;
         GenUnit* struck = Find(sScene.near);
         return took + (struck != nullptr && struck->HasEffector(Id("FVl1")) ? ", struck by lightning" : ", no lightning");
       }},
      {"too little gold",
       [] {
         GE_Player* player = kitchild::Level()->GetPlayer(0);
         const int32_t gold = player->Balance(ATTRIB_TotalGold);
         if (gold >= kBoltCost) player->Spend(ATTRIB_TotalGold, gold - (kBoltCost - 1));
         return Aim(&sScene.near)();
       },
       Refused(&sScene.near, 34), kRefusalPatience},
      // The wizard's scene, away from the others: without the research it
      // shoots bolts; once its guild has researched Fire Blast it learns
      // the spell and casts it on the monster.
      {"wizard",
       [] {
         const ZVPoint g = Find(sScene.guild)->GetPos2D();
         sScene.wizard = Make("AVz1", {g.x + 2 * kCell, g.y - 12 * kCell}, 0, 1000);
         const ZVPoint w = Find(sScene.wizard) != nullptr ? Find(sScene.wizard)->GetPos2D() : g;
         sScene.foe = Make("BVm1", {w.x + 4 * kCell, w.y}, 7, 1000);
         return sScene.wizard != 0 && sScene.foe != 0;
       },
       [] { return kitchild::OfType("FVb1") != nullptr ? "shoots bolts, " + Knows(sScene.wizard) : ""; }},
      {"researched",
       [] {
         Find(sScene.guild)->AlterAttribute(ATTRIB_ResearchWizardFireBlast, 1);
         return true;
       },
       [] { return kitchild::OfType("FVc1") != nullptr ? "a fire blast flies, " + Knows(sScene.wizard) : ""; }},
      {"blast", [] { return true; },
       [] {
         GenUnit* foe = Find(sScene.foe);
         return foe != nullptr && foe->HasEffector(Id("FVx1"))
                    ? std::string("the monster burns, ") +
                          (HP(sScene.foe) <= 1000 - kFireBlastDamage ? "hurt by the blast" : "unhurt")
                    : "";
       }},
      // Meteor Storm once researched, for a wizard of its level: it
      // outranks Fire Blast; the meteor leaves its burst where it struck.
      {"meteor storm",
       [] {
         Find(sScene.guild)->AlterAttribute(ATTRIB_ResearchWizardMeteorStorm, 1);
         Find(sScene.wizard)->AlterAttribute(ATTRIB_ExperienceLevel, 2);
         return true;
       },
       [] {
         if (kitchild::OfType("FVm1") != nullptr) sMeteor = true;
         return sMeteor && kitchild::OfType("FVy1") != nullptr
                    ? "a meteor flew, its burst stands, " + Knows(sScene.wizard)
                    : "";
       }},
      // The wizard's spells panel lists what it learnt.
      {"back to selecting", [] {
         PushSDLButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 240, 300);
         PushSDLButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 240, 300);
         return true;
       },
       [] { return kitchild::CursorTypes() == "Sele Sele" ? "Sele Sele" : ""; }},
      {"the wizard", [] { return PressUnit(sScene.wizard); }, kitchild::WhenOpen("KQ20")},
      {"its spells", [] { return kitchild::Press("KQ20", 4004); },
       [] {
         DialogView* view = kitchild::FindView("KQ78");
         auto* list = view != nullptr ? dynamic_cast<ZVDialogListboxItem*>(view->FindID(8730)) : nullptr;
         return list != nullptr ? std::to_string(list->GetSubItemCount()) + " spells listed" : "";
       }},
      // The guild's other spells on the wizard, with gold again.
      {"invisibility",
       [] {
         kitchild::Level()->GetPlayer(0)->Earn(ATTRIB_TotalGold, 3000);
         return Cast("Sp11", &sScene.wizard, kInvisibilityCost)();
       },
       Marked(&sScene.wizard, ATTRIB_HasEffectInvisibility)},
      {"anti-magic shield", Cast("Sp13", &sScene.wizard, kAntiMagicCost),
       Marked(&sScene.wizard, ATTRIB_HasEffectAntiMagic)},
      // The guild brought to its third level (as its upgrade does) grants
      // the storm and Super Charge.
      {"lightning storm",
       [] {
         auto* guild = dynamic_cast<GSUnit*>(Find(sScene.guild));
         if (guild == nullptr) return false;
         guild->ChangeType(Id("ABY3"), false);
         sTreasury = kitchild::Treasury();
         sHP = HP(sScene.foe);
         const ZVPoint at = Find(sScene.foe)->GetPos2D();
         SendPlayerSpell(static_cast<int32_t>(Id("Sp14")), 0, at.x, at.y, 0, kStormCost);
         return true;
       },
       [] {
         return kitchild::OfType("WVE1") != nullptr && HP(sScene.foe) < sHP
                    ? "the storm strikes the monster, " + Spent()
                    : "";
       }},
      {"super charge",
       [] {
         sTreasury = kitchild::Treasury();
         SendPlayerSpell(static_cast<int32_t>(Id("Sp15")), 0, 0, 0, 0, kSuperChargeCost);
         return true;
       },
       [] {
         GenUnit* palace = kitchild::OfType("ABJ1", 0);
         return palace != nullptr && palace->GetAttribDef(ATTRIB_SuperChargeActive, 0) != 0
                    ? "the palace is charged, " + Spent()
                    : "";
       }},
      // Invisibility and the shield end by themselves, their keepers gone.
      {"their time up", [] { return true; },
       [] {
         GenUnit* w = Find(sScene.wizard);
         return w != nullptr && w->GetAttribDef(ATTRIB_HasEffectInvisibility, 0) == 0 &&
                        w->GetAttribDef(ATTRIB_HasEffectAntiMagic, 0) == 0 && kitchild::OfType("WVi1") == nullptr &&
                        kitchild::OfType("WVs1") == nullptr
                    ? "neither invisible nor shielded"
                    : "";
       },
       kSpellTimePatience},
      // A unit that dies invisible leaves its keeper to end the spell.
      {"invisible again",
       [] {
         kitchild::Level()->GetPlayer(0)->Earn(ATTRIB_TotalGold, 3000);
         return Cast("Sp11", &sScene.wizard, kInvisibilityCost)();
       },
       Marked(&sScene.wizard, ATTRIB_HasEffectInvisibility)},
      {"dead before its time",
       [] {
         GenUnit* w = Find(sScene.wizard);
         if (w == nullptr) return false;
         w->AlterAttribute(ATTRIB_HP, 0);
         return true;
       },
       [] { return kitchild::OfType("WVi1") == nullptr ? "the keeper gone" : ""; }, kSpellTimePatience},
  };
}

[[noreturn]] void PlaySpells(const std::string& home, const std::string& notes) {
  kitchild::PlaySteps(home, notes, kSeed, Steps(),
                      {.patience = kPatience, .pressPatience = kPatience, .oncePerFrame = true});
}

class KitSpellsRunTest : public kitchild::KitChildTest {};

// Each spell's effect, price and refusal, as the notes tell them.
TEST_F(KitSpellsRunTest, PalaceSpellsTakeTheirPriceAndWizardsCastWhatTheyLearnt) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("spells", PlaySpells, run, std::chrono::seconds(200)));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
  EXPECT_EQ(run.notes,
            "scene: made\n"
            "farseeing: an eye over the spot, revealed, treasury -200\n"
            "healing: hit points 50 -> 110, treasury -0, glittering\n"
            "chat: the chat line\n"
            "open eyes: a monster in sight\n"
            "fastbook: aiming Sp12 Sp12\n"
            "out of reach: hit points 100 -> 100, treasury -0, told string 40\n"
            "within reach: hit points 100 -> 70, treasury -400, struck by lightning\n"
            "too little gold: hit points 70 -> 70, treasury -0, told string 34\n"
            "wizard: shoots bolts, no spell\n"
            "researched: a fire blast flies, knows WRa1\n"
            "blast: the monster burns, hurt by the blast\n"
            "meteor storm: a meteor flew, its burst stands, knows WRa1 WRb1\n"
            "back to selecting: Sele Sele\n"
            "the wizard: open: KQ92 KQ20\n"
            "its spells: 2 spells listed\n"
            "invisibility: marked, kept, treasury -250\n"
            "anti-magic shield: marked, kept, treasury -350\n"
            "lightning storm: the storm strikes the monster, treasury -800\n"
            "super charge: the palace is charged, treasury -1000\n"
            "their time up: neither invisible nor shielded\n"
            "invisible again: marked, kept, treasury -250\n"
            "dead before its time: the keeper gone\n")
      << run.log;
}

}  // namespace
}  // namespace kitspells
