// The heroes of a running kit quest act by themselves: a forked child plays
// the quest under the dummy drivers, unpaced, and sets up one situation at
// a time the way a player (or the game) would make it: a recruit pressed
// in a guild's panel, gold in a hero's purse, a hero's wounds, an attack
// flag on a monster in a hero's sight. Each row notes what the hero did;
// the parent compares the notes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gplagent.h"
#include "gplai_imp.h"
#include "gplcatalog.h"
#include "gplfunction_type.h"
#include "gs_unitkinds.h"
#include "gsruntimedata.h"
#include "kit_child.h"
#include "obj_container.h"
#include "obj_list.h"
#include "sdl_events.h"
#include "zvdialoglist.h"
#include "zvfourcc.h"

namespace kitheroes {
namespace {

using kitchild::Step;

constexpr uint32_t kSeed = 20261217;
constexpr int32_t kMonsters = 7;
// Frame ends a row may wait: a recruit's 8 s, a walk across a few screens
// or a stay at home are some hundred frames of 50 ms.
constexpr int32_t kPatience = 900;
// The script texts a hero's intention names (text/aitx.str).
constexpr int32_t kSaysExplores = 7;
constexpr int32_t kSaysGoesHome = 10;
// What the warriors' guild's recruit costs and takes (desc/avw1.txt).
constexpr int32_t kWarriorCost = 350;
constexpr uint32_t kWarriorRecruitTicks = 8000;
// The marketplace's item and its price (scripts/heroes.gpla).
constexpr uint32_t kSalve = ZVMakeID('I', 'N', 'V', 0);
constexpr int32_t kSalvePrice = 60;

// The units the game acts on, the server's.
GE_Level* Server() { return gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr; }

std::vector<GenUnit*> ServerUnits(uint32_t list, const char* type) {
  std::vector<GenUnit*> found;
  ObjListList* lists = Server() != nullptr ? Server()->ObjLists() : nullptr;
  ObjList* objects = lists != nullptr ? lists->FindID_Deref(list) : nullptr;
  if (objects == nullptr) return found;
  for (ObjList::iterator it = objects->Begin(); it != objects->End(); ++it)
    if (auto* unit = static_cast<GenUnit*>((*it).object); unit != nullptr && unit->GetDescID() == ZVMakeID(type[0], type[1], type[2], type[3]))
      found.push_back(unit);
  return found;
}
GenUnit* Hero(const char* type) {
  const std::vector<GenUnit*> found = ServerUnits(GS_LIST_VEHICLES, type);
  return found.empty() ? nullptr : found.front();
}
GenUnit* Building(const char* type) {
  const std::vector<GenUnit*> found = ServerUnits(GS_LIST_BUILDINGS, type);
  return found.empty() ? nullptr : found.front();
}

int32_t Treasury() {
  GE_Player* player = Server() != nullptr ? Server()->GetPlayer(0) : nullptr;
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : -1;
}

double Cells(GenUnit* a, GenUnit* b) {
  const ZVPoint p = a->GetPos2D(), q = b->GetPos2D();
  return std::hypot(static_cast<double>(p.x - q.x), static_cast<double>(p.y - q.y)) / 32.0;
}

std::string Type(GenUnit* unit) { return unit != nullptr ? kitchild::IdText(unit->GetDescID()) : "none"; }

// ---- recruit: the warriors' guild's button, pressed in its panel.

int32_t sTreasuryBefore = 0;
uint32_t sPressedAt = 0;
size_t sWarriors = 0;

// A press on the guild where the main view shows it, as a player opens its
// panel; false while it is off the view (the view is then brought to it)
// and for a few frames after, until the view has been drawn there.
bool OpenGuild() {
  static int32_t sinceCentred = 0;
  GenUnit* guild = kitchild::OfType("ABg1", 0);
  ZVLRect on{};
  if (guild == nullptr) return false;
  if (!kitchild::OnScreen(guild, &on)) {
    if (gGameviewControllerInstance != nullptr)
      gGameviewControllerInstance->Center(guild, GameviewController::GAMEVIEW_MAIN);
    sinceCentred = 1;
    return false;
  }
  if (sinceCentred != 0 && ++sinceCentred < 4) return false;
  const LongPoint at = kitchild::Middle(on);
  kitchild::Click(at.x, at.y);
  return true;
}

bool PressRecruit() {
  // The panel is pressed once it has been drawn where it stands.
  static int32_t waited = 0;
  if (++waited < 5) return false;
  sTreasuryBefore = Treasury();
  sWarriors = ServerUnits(GS_LIST_VEHICLES, "AVw1").size();
  sPressedAt = gGameSyncTick;
  return kitchild::Press("KQ52", 5001);  // the war guild's own recruit button
}

// Once the warrior is out: how much it cost, whether it came after its
// time, and that the guild counts it.
std::string Recruited() {
  if (ServerUnits(GS_LIST_VEHICLES, "AVw1").size() <= sWarriors) return "";
  const uint32_t waited = gGameSyncTick - sPressedAt;
  auto* guild = dynamic_cast<BuildingRec*>(Building("ABg1"));
  return std::string("a warrior") + (waited >= kWarriorRecruitTicks ? ", after its time" : ", too soon: " + std::to_string(waited)) +
         ", guild members " + std::to_string(guild != nullptr ? guild->GetNumMembers(0) : -1);
}

// ---- shopping: the ranger given gold.

int32_t sMarketGold = 0;

bool GiveGold() {
  GenUnit* ranger = Hero("AVr1");
  GenUnit* market = Building("ABH1");
  if (ranger == nullptr || market == nullptr) return false;
  sMarketGold = market->GetAttribDef(ATTRIB_Gold, 0);
  ranger->AlterAttribute(ATTRIB_Gold, 100);
  return true;
}

std::string Bought() {
  GenUnit* ranger = Hero("AVr1");
  GenUnit* market = Building("ABH1");
  int32_t value = 0;
  if (ranger == nullptr || market == nullptr || !ranger->Attributes().Find(kSalve, &value)) return "";
  // The marketplace also earns its tax rate meanwhile.
  const int32_t gain = market->GetAttribDef(ATTRIB_Gold, 0) - sMarketGold;
  return "the ranger holds an item, purse 100 -> " + std::to_string(ranger->GetAttribDef(ATTRIB_Gold, 0)) +
         ", the marketplace got its price: " + (gain >= 60 ? "yes" : "no (+" + std::to_string(gain) + ")");
}

// The hero items panel of the ranger lists what it bought.
bool OpenItems() {
  GenUnit* ranger = kitchild::OfType("AVr1", 0);
  return ranger != nullptr &&
         GameController::Instance()->CreateDialogView(ZVMakeID("KQ22"), ranger, DialogViewManager::CREATE_VIEW_TYPE(0),
                                                      0) != nullptr;
}

std::string ItemsPanel() {
  DialogView* view = kitchild::FindView("KQ22");
  auto* list = view != nullptr ? dynamic_cast<ZVDialogListboxItem*>(view->FindID(9005)) : nullptr;
  ZVDialogListSubItem* first = list != nullptr ? list->FindSubItemByIndex(0) : nullptr;
  const ZVString* text = first != nullptr ? first->GetText() : nullptr;
  if (text == nullptr || text->data() == nullptr) return "";
  return "KQ22 purse " + kitchild::Text(*view, 9000) + ", items: " + text->data();
}

// ---- levels: the ranger given the experience of some kills.

bool GainExperience() {
  GenUnit* ranger = Hero("AVr1");
  if (ranger == nullptr) return false;
  ranger->AlterAttribute(ATTRIB_Experience, 260);
  return true;
}

std::string Levelled() {
  GenUnit* ranger = Hero("AVr1");
  if (ranger == nullptr || ranger->GetAttribDef(ATTRIB_ExperienceLevel, 0) < 3) return "";
  return "the ranger at level " + std::to_string(ranger->GetAttribDef(ATTRIB_ExperienceLevel, 0)) + ", next at " +
         std::to_string(ranger->GetAttribDef(ATTRIB_LevelXP, 0)) + ", most hit points " +
         std::to_string(ranger->GetAttribDef(ATTRIB_MaxHP, 0));
}

bool OpenForRanger(const char* dialog) {
  GenUnit* ranger = kitchild::OfType("AVr1", 0);
  return ranger != nullptr &&
         GameController::Instance()->CreateDialogView(ZVMakeID(dialog[0], dialog[1], dialog[2], dialog[3]), ranger,
                                                      DialogViewManager::CREATE_VIEW_TYPE(0), 0) != nullptr;
}

std::string HeroPanel() {
  DialogView* view = kitchild::FindView("KQ20");
  return view != nullptr ? "KQ20 level " + kitchild::Text(*view, 7003) : std::string();
}

std::string AttributePanel() {
  DialogView* view = kitchild::FindView("KQ21");
  return view != nullptr ? "KQ21 " + kitchild::Text(*view, 4015) : std::string();
}

// ---- an exploration flag: put down some cells from the warrior; the
// first hero to reach it takes its reward.

constexpr int32_t kExploreReward = 50;
int32_t sPursesBefore = 0;

int32_t HeroPurses() {
  int32_t gold = 0;
  for (const char* type : {"AVw1", "AVr1", "AVz1"})
    for (GenUnit* hero : ServerUnits(GS_LIST_VEHICLES, type)) gold += hero->GetAttribDef(ATTRIB_Gold, 0);
  return gold;
}

bool PlaceExploreFlag() {
  GenUnit* warrior = Hero("AVw1");
  if (warrior == nullptr) return false;
  sPursesBefore = HeroPurses();
  const ZVPoint at = warrior->GetPos2D();
  SendCreateRewardFlag(Server(), static_cast<int32_t>(ZVMakeID("ARX1")), 0, ZVPoint{at.x, at.y + 6 * 32}, 0, 0, 0,
                       kExploreReward);
  return true;
}

std::string Claimed() {
  if (!ServerUnits(GS_LIST_REWARDFLAGS, "ARX1").empty()) return "";
  return "the flag is down, the heroes' purses +" + std::to_string(HeroPurses() - sPursesBefore);
}

// ---- healing: the wizard wounded to a quarter of its hit points.

bool Wound() {
  GenUnit* wizard = Hero("AVz1");
  if (wizard == nullptr) return false;
  wizard->AlterAttribute(ATTRIB_HP, wizard->GetAttribDef(ATTRIB_MaxHP, 0) / 4);
  return true;
}

std::string WentHome() {
  GenUnit* wizard = Hero("AVz1");
  GenUnit* home = wizard != nullptr ? wizard->GetParentID_Deref() : nullptr;
  if (home == nullptr) return "";
  const int32_t hp = wizard->GetAttribDef(ATTRIB_HP, 0), most = wizard->GetAttribDef(ATTRIB_MaxHP, 0);
  return "the wizard went into " + Type(home) + (hp * 3 < most ? " hurt" : " whole");
}

std::string CameOutWhole() {
  GenUnit* wizard = Hero("AVz1");
  if (wizard == nullptr || wizard->GetParentID_Deref() != nullptr) return "";
  return "out with " + std::to_string(wizard->GetAttribDef(ATTRIB_HP, 0)) + "/" +
         std::to_string(wizard->GetAttribDef(ATTRIB_MaxHP, 0));
}

// ---- an attack flag: a monster brought near the warrior, the player's
// flag on it.

constexpr uint32_t kChildren = 100;  // a unit's child container
// The monster by its identifier: the warrior may kill it, and a dead
// monster leaves play.
uint32_t sMonsterID = 0;
GenUnit* Monster() { return sMonsterID != 0 ? kitchild::Level()->FindUnitID(sMonsterID) : nullptr; }
double sApartAtFlag = 0;

bool FlagMonster() {
  GenUnit* warrior = Hero("AVw1");
  const std::vector<GenUnit*> monsters = ServerUnits(GS_LIST_VEHICLES, "BVm1");
  if (warrior == nullptr || monsters.empty()) return false;
  GenUnit* monster = monsters.front();
  sMonsterID = monster->GetID();
  const ZVPoint at = warrior->GetPos2D();
  // Its walk back to where it was is forgotten; it wanders from here.
  monster->Halt(0, 0);
  monster->SetPos(ZVPoint{at.x + 8 * 32, at.y});
  // It stays there: its march and its own fight (which would bring it to
  // the warrior, whatever the flag) are stopped; the warrior must come.
  if (GplAgent* agent = GetGplAI_Imp()->AccessAgentCatalog()->RetrieveAgent(monster->GetAgentID()))
    for (const char* thread : {"March", "Fight"})
      if (GplType* t = agent->GetAttributePtr(ZVString(thread))) t->asGplFunction().AccessTimer().runMode = 0;
  sApartAtFlag = Cells(warrior, monster);
  SendCreateRewardFlag(Server(), static_cast<int32_t>(ZVMakeID("ARA2")), 0, monster->GetPos2D(), 0, 0,
                       monster->GetID(), 100);
  return true;
}

// The flag's panel counts its seekers: its children.
std::string Seeking(GenUnit* hero) {
  const std::vector<GenUnit*> flags = ServerUnits(GS_LIST_REWARDFLAGS, "ARA2");
  UnitContainer* seekers = flags.size() == 1 ? flags.front()->UnitContainers().FindListPtr(kChildren) : nullptr;
  return seekers != nullptr && seekers->Exists(hero) ? "one of the flag's seekers" : "not among the flag's seekers";
}

// Beside it, the warrior fights it (the fight's thread has it then, so
// the hero's own intention may still be the one it had).
std::string WentForTheMonster() {
  GenUnit* warrior = Hero("AVw1");
  GenUnit* monster = Monster();
  if (warrior == nullptr || monster == nullptr || Cells(warrior, monster) > 2.0) return "";
  return std::string("the warrior goes for the monster and stands by it, ") + Seeking(warrior);
}

ZVPoint sWarriorStart{0, 0};

std::vector<Step> Steps() {
  return {
      {"explore",
       [] {
         GenUnit* warrior = Hero("AVw1");
         if (warrior != nullptr) sWarriorStart = warrior->GetPos2D();
         return warrior != nullptr;
       },
       [] {
         GenUnit* warrior = Hero("AVw1");
         if (warrior == nullptr || warrior->GetAttribDef(ATTRIB_AIIntentionString, 0) != kSaysExplores) return std::string();
         const ZVPoint at = warrior->GetPos2D();
         const double walked = std::hypot(double(at.x - sWarriorStart.x), double(at.y - sWarriorStart.y)) / 32.0;
         return walked >= 3 ? std::string("the warrior explores, 3 cells off already") : std::string();
       }},
      {"explore flag", PlaceExploreFlag,
       [] {
         return ServerUnits(GS_LIST_REWARDFLAGS, "ARX1").size() == 1 ? "placed, treasury " + std::to_string(Treasury())
                                                                     : std::string();
       }},
      {"claimed", [] { return true; }, Claimed},
      {"warriors' guild", OpenGuild, kitchild::WhenOpen("KQ52")},
      // The rows overlap in game time (the quest ends at 75 s): each is
      // set going, then each is waited for.
      {"recruit", PressRecruit,
       [] {
         return Treasury() == sTreasuryBefore - kWarriorCost && ServerUnits(GS_LIST_VEHICLES, "AVw1").size() == sWarriors
                    ? "paid " + std::to_string(kWarriorCost) + ", no warrior yet"
                    : std::string();
       }},
      {"gold", GiveGold, [] { return std::string("the ranger has 100 gold"); }},
      {"hurt", Wound, WentHome},
      {"shopping", [] { return true; }, Bought},
      {"items panel", OpenItems, ItemsPanel},
      {"experience", GainExperience, Levelled},
      {"hero panel", [] { return OpenForRanger("KQ20"); }, HeroPanel},
      {"attributes", [] { return OpenForRanger("KQ21"); }, AttributePanel},
      {"recruited", [] { return true; }, Recruited},
      {"healed", [] { return true; }, CameOutWhole},
      // The cheat that advances the selected hero five levels, typed on
      // the chat line, goes through the same levels.
      {"select the wizard",
       [] {
         GenUnit* wizard = kitchild::OfType("AVz1", 0);
         if (wizard == nullptr) return false;
         GameController::Instance()->UnitSelected(wizard, true);
         return true;
       },
       [] { return std::string("selected"); }},
      kitchild::OpenChat("the chat line"),
      {"hero boost",
       [] {
         kitchild::Type("hero boost");
         PushSDLKey(SDLK_RETURN, '\r');
         return true;
       },
       [] {
         GenUnit* wizard = Hero("AVz1");
         if (wizard == nullptr || wizard->GetAttribDef(ATTRIB_ExperienceLevel, 0) < 6) return std::string();
         return "the wizard at level " + std::to_string(wizard->GetAttribDef(ATTRIB_ExperienceLevel, 0)) +
                ", next at " + std::to_string(wizard->GetAttribDef(ATTRIB_LevelXP, 0));
       }},
      {"attack flag", FlagMonster, WentForTheMonster},
      // Wounded by it, the warrior leaves the flag for home.
      {"seeker hurt",
       [] {
         GenUnit* warrior = Hero("AVw1");
         if (warrior == nullptr) return false;
         warrior->AlterAttribute(ATTRIB_HP, 10);
         return true;
       },
       [] {
         GenUnit* warrior = Hero("AVw1");
         if (warrior == nullptr || warrior->GetAttribDef(ATTRIB_AIIntentionString, 0) != kSaysGoesHome) return std::string();
         return "the warrior goes home, " + Seeking(warrior);
       }},
  };
}

[[noreturn]] void PlayHeroes(const std::string& home, const std::string& notes) {
  kitchild::PlaySteps(home, notes, kSeed, Steps(),
                      {.patience = kPatience, .pressPatience = 40, .oncePerFrame = true,
                       .state = [] {
                         std::string state;
                         for (const char* type : {"AVw1", "AVr1", "AVz1"})
                           if (GenUnit* hero = Hero(type))
                             state += Type(hero) + " says " +
                                      std::to_string(hero->GetAttribDef(ATTRIB_AIIntentionString, 0)) + " hp " +
                                      std::to_string(hero->GetAttribDef(ATTRIB_HP, 0)) + " gold " +
                                      std::to_string(hero->GetAttribDef(ATTRIB_Gold, 0)) + "; ";
                         GenUnit* guild = Building("ABg1");
                         for (GenUnit* f : ServerUnits(GS_LIST_REWARDFLAGS, "ARA2"))
                           state += "flag at " + std::to_string(f->GetPos2D().x) + "," + std::to_string(f->GetPos2D().y) +
                                    " target " + std::to_string(f->GetAttribDef(ATTRIB_TargetID, 0)) + " agent " +
                                    std::to_string(f->GetAttribDef(ATTRIB_AgentID, 0)) + " reward " +
                                    std::to_string(f->GetAttribDef(ATTRIB_RewardCost, 0)) + "; ";
                         if (GenUnit* m = Monster()) state += "monster agent " + std::to_string(m->GetAttribDef(ATTRIB_AgentID, 0)) + " at " + std::to_string(m->GetPos2D().x) + "," + std::to_string(m->GetPos2D().y) + "; ";
                         if (GenUnit* w = Hero("AVw1")) state += "warrior at " + std::to_string(w->GetPos2D().x) + "," + std::to_string(w->GetPos2D().y) + "; ";
                         return state + "treasury " + std::to_string(Treasury()) + ", tick " +
                                std::to_string(gGameSyncTick) + ", guild delay " +
                                std::to_string(guild != nullptr ? guild->GetAttribDef(ATTRIB_ButtonDelayTime, 0) : -1) +
                                "; open: " + kitchild::OpenPanels();
                       }});
}

class KitHeroesRunTest : public kitchild::KitChildTest {};

// One game, one behaviour a row: heroes explore of themselves; the first
// hero to reach an exploration flag takes its reward and the flag comes
// down; a guild's recruit is paid at the press and comes out after its
// time; a hero with gold buys the marketplace's item (the price into the
// shop's gold) and its items panel lists it; a wounded hero goes home,
// heals inside and comes out whole; a hero whose experience passes two
// thresholds gains two levels, which its panels show, and the cheat that
// advances a hero five levels goes through them too; a hero goes for a
// monster that carries the player's attack flag, among the flag's seekers,
// and leaves them when it goes home hurt.
TEST_F(KitHeroesRunTest, HeroesRecruitExploreShopHealAndAnswerFlags) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("heroes", PlayHeroes, run, std::chrono::seconds(240)));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
  EXPECT_EQ(run.notes,
            "explore: the warrior explores, 3 cells off already\n"
            "explore flag: placed, treasury 1450\n"
            "claimed: the flag is down, the heroes' purses +50\n"
            "warriors' guild: open: KQ92 KQ52\n"
            "recruit: paid 350, no warrior yet\n"
            "gold: the ranger has 100 gold\n"
            "hurt: the wizard went into ABJ1 hurt\n"
            "shopping: the ranger holds an item, purse 100 -> 40, the marketplace got its price: yes\n"
            "items panel: KQ22 purse 40, items: Healing salve\n"
            "experience: the ranger at level 3, next at 450, most hit points 100\n"
            "hero panel: KQ20 level 3\n"
            "attributes: KQ21 XP 260/450\n"
            "recruited: a warrior, after its time, guild members 1\n"
            "healed: out with 60/60\n"
            "select the wizard: selected\n"
            "chat: the chat line\n"
            "hero boost: the wizard at level 6, next at 1400\n"
            "attack flag: the warrior goes for the monster and stands by it, one of the flag's seekers\n"
            "seeker hurt: the warrior goes home, not among the flag's seekers\n")
      << run.log;
}

}  // namespace
}  // namespace kitheroes
