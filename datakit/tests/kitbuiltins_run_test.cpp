// Which of the game's built-ins the kit's scripts call: each quest of the
// kit played headless by a scripted player (recruits, research, the
// kingdom's spells, an attack flag on a lair, an exploration flag; or
// nothing at all), the calls counted by the script runtime. A
// built-in no quest calls must be one the kit leaves out on purpose, each
// with its reason below; one on that list that is called after all means
// the list is stale.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gplai_imp.h"
#include "gplfunctionset.h"
#include "gs_commands.h"
#include "gs_gplsetup.h"
#include "kit_child.h"
#include "questdata.h"
#include "zvfourcc.h"

namespace kitbuiltins {
namespace {

constexpr uint32_t kSeed = 20261218;
// The research button of the wizards' first spell.
constexpr int32_t kResearchFireBlast = 5030;
// The game is left at this frame unless it ended before (two minutes of
// play: the spells' ends and a burial come well before).
constexpr int32_t kLastFrame = 2400;

// The built-ins no kit content calls, and why.
const std::set<std::string> kLeftOut = {
    // No quest of the kit changes teams or hands units to other players.
    "SetPlayerTeamNumber", "GetPlayerTeamNumber", "SetUnitPlayerNumber", "GetUnitPlayerNumber", "NewTeamNumber",
    "NeutralTeamNumber", "UnitsAreSamePlayer",
    // The kit has no elves' or dwarves' voices to switch.
    "ElvesVoice_SetOperative", "DwarvesVoice_SetOperative",
    // No quest of the kit has off-map lairs or lairs with special unit lists.
    "UnitIsOffmapLair", "FillSpecialLairList",
    // No unit of the kit changes its type, is teleported, carries a title or
    // has a type that quests switch off and on.
    "ChangeUnitType", "RevertUnitType", "UpgradeAgentAttributes", "TeleportToPoint", "TeleportToUnit", "ListTitles",
    "RemoveTitles", "DisableUnitType", "EnableUnitType",
    // Every quest of the kit has one goal, its lairs' fall, which the
    // palace's quest watch knows without asking.
    "GetVictoryConditionIndex", "GetVictoryConditionModifier", "ListPalaces",
    // Units go in and out of buildings by the engine's own orders; the
    // guilds' members are the panels' and commands' business, and so is the
    // wizards' tower's enchantment.
    "GetBuildingContainer", "IsHidden", "Hide", "UnHide", "CancelGuildMembership", "EnchantWizTower",
    "BuildingIsRecruiting",
    // No script of the kit speaks to the local player alone, animates the
    // mini-map, counts a statistic, tunes the low-treasury warning, brings a
    // dead unit back, or looks for a message flag before it puts one up.
    "LocalChatMessage", "UnitIsLocalPlayer", "MiniMapAnimation", "IncrementStatCounter", "SetTreasuryValues",
    "ClearEngineDeathFlags", "IsMessageFlagPresent",
    // The kit has no temple: no resurrection-like or speed spells, no magic
    // resistance against the kit's own spells.
    "MagicalAdjustAttribute", "TurnOnSpeedTrail", "TurnOffSpeedTrail", "HasSpeedTrail",
    // A wizard's best ready spell is all its fight asks; nothing takes a
    // learned spell back or reads a spell's numbers.
    "IsSpellAvailable", "ForgetSpell", "GetSpellAttribute",
    // Heroes buy, carry and drink; nothing hands an item on, takes one away
    // or counts them by kind.
    "TransferInventoryItem", "DeleteInventoryItem", "FindInventoryItem", "CountInventoryItem",
    "MakeInventoryAttribute",
};

using kitchild::Server;
using kitchild::ServerOfType;
using kitchild::ServerUnits;

// The built-ins of the game called so far, space-separated.
std::string BuiltinsCalled() {
  const GplFunctionSet* functions = GetGplAI_Imp()->AccessProjectFunctionSet();
  std::string called;
  for (const char* name : GS_GameFunctionNames()) {
    const GplScript* script = functions != nullptr ? functions->GetScript(ZVString(name)) : nullptr;
    if (script != nullptr && script->GetRunCount() > 0) called += std::string(called.empty() ? "" : " ") + name;
  }
  return called;
}

// ---- the scripted player, through the lock-step queue as the panels send
// its commands: a warrior from each warriors' guild, an attack flag on the
// nearest lair of another player, an exploration flag beside the palace.

// What the scripted player does.
enum class Plays { kNothing, kRecruits, kEverything };
Plays sPlays = Plays::kNothing;

int32_t sRecruits = 0;
bool sAttackFlag = false;
bool sExploreFlag = false;

GenUnit* NearestLair(GenUnit* palace) {
  GenUnit* best = nullptr;
  int64_t bestDistance = INT64_MAX;
  for (GenUnit* unit : ServerUnits(GS_LIST_BUILDINGS)) {
    if (unit->GetPlayer() == palace->GetPlayer() || unit->GetAttribDef(ATTRIB_HP, 0) <= 0) continue;
    const std::string type = kitchild::IdText(unit->GetDescID());
    // The kit's lairs: the cave, the wolves' den and the monsters' lairs.
    if (type[0] != 'B' || type[1] != 'B') continue;
    const int64_t dx = unit->GetPos2D().x - palace->GetPos2D().x, dy = unit->GetPos2D().y - palace->GetPos2D().y;
    if (dx * dx + dy * dy < bestDistance) bestDistance = dx * dx + dy * dy, best = unit;
  }
  return best;
}

void PlayerFrame(int32_t frame) {
  const std::vector<GenUnit*> palaces = ServerOfType(GS_LIST_BUILDINGS, "ABJ1");
  GenUnit* palace = palaces.empty() ? nullptr : palaces[0];
  if (palace == nullptr || frame < 20) return;
  const std::vector<GenUnit*> guilds = ServerOfType(GS_LIST_BUILDINGS, "ABg1");
  if (sRecruits < 2 && !guilds.empty() && frame % 40 == 0) {
    ZVPoint exit{0, 0};
    guilds[0]->GetUnitExitPoint(&exit);
    SendCreateVehicle(Server(), static_cast<int32_t>(ZVMakeID("AVw1")), 8, exit, guilds[0]->GetPlayer(), 3, 0,
                      ZVAttribList(), guilds[0]->GetID());
    ++sRecruits;
  }
  if (sPlays != Plays::kEverything) return;
  // A hero falls (the test's own blow, as no fight of these games kills
  // one in time) and is buried.
  if (frame == 300)
    if (GenUnit* hero = kitchild::OfType("AVz1", 0)) hero->AlterAttribute(ATTRIB_HP, 0);
  if (!sExploreFlag && frame >= 60) {
    sExploreFlag = true;
    const ZVPoint at{palace->GetPos2D().x + 12 * 32, palace->GetPos2D().y};
    SendCreateRewardFlag(Server(), static_cast<int32_t>(ZVMakeID("ARX1")), 0, at, 0, 0, 0, 100);
  }
  // The wizards' guild researches the wizards' first spell; the kingdom
  // casts the guild's spells within its reach: an eye beside it, and
  // invisibility and a shield on the own hero or servant nearest to it.
  const std::vector<GenUnit*> wizards = ServerOfType(GS_LIST_BUILDINGS, "ABY2");
  GenUnit* guild = wizards.empty() ? nullptr : wizards[0];
  if (frame == 80 && guild != nullptr) SendUpgradeBuilding(guild->GetLevel(), guild, kResearchFireBlast);
  if (frame == 160 && guild != nullptr)
    SendPlayerSpell(static_cast<int32_t>(ZVMakeID("Sp10")), 0, guild->GetPos2D().x + 3 * 32, guild->GetPos2D().y, 0,
                    200);
  if ((frame == 200 || frame == 240) && guild != nullptr) {
    GenUnit* nearest = nullptr;
    int64_t best = INT64_MAX;
    for (GenUnit* unit : ServerUnits(GS_LIST_VEHICLES)) {
      // Heroes and servants: the kingdom's mobile units ("AV..").
      if (unit->GetPlayer() != 0 || kitchild::IdText(unit->GetDescID()).rfind("AV", 0) != 0) continue;
      const int64_t dx = unit->GetPos2D().x - guild->GetPos2D().x, dy = unit->GetPos2D().y - guild->GetPos2D().y;
      if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = unit;
    }
    const bool invisible = frame == 200;
    if (nearest != nullptr)
      SendPlayerSpell(static_cast<int32_t>(ZVMakeID(invisible ? "Sp11" : "Sp13")), 0, nearest->GetPos2D().x,
                      nearest->GetPos2D().y, nearest->GetID(), invisible ? 250 : 350);
  }
  GenUnit* lair = NearestLair(palace);
  if (!sAttackFlag && frame >= 120) {
    if (lair != nullptr) {
      sAttackFlag = true;
      SendCreateRewardFlag(Server(), static_cast<int32_t>(ZVMakeID("ARA2")), 0, lair->GetPos2D(), 0, 0,
                           lair->GetID(), 200);
    }
  }
}

[[noreturn]] void PlayCounting(const std::string& home, const std::string& notes, const char* tree, uint32_t quest,
                              Plays plays) {
  sPlays = plays;
  kitchild::PrepareChild(home, tree);
  kitchild::Notes().open(notes);
  kitchild::StartOneQuest(kSeed, quest);
  kitchild::RunUnpaced(kitchild::Notes(), [](int32_t frame) {
    static int32_t last = 0;
    const int32_t state = GameController::Instance()->GetGameState();
    const bool over = state == GameController::STATE_GAME_OVER;
    if (frame >= kLastFrame || over) {
      kitchild::Note("quest " + kitchild::IdText(GetQuestData()->GetCurrentQuest()) + ", frame " +
                     std::to_string(frame) + (over ? ", game over" : ""));
      kitchild::Note("called: " + BuiltinsCalled());
      _exit(0);
    }
    if (frame == last || state != GameController::STATE_PLAYING) return;
    last = frame;
    if (sPlays != Plays::kNothing) PlayerFrame(frame);
  });
}

std::set<std::string> CalledIn(const std::string& notes) {
  std::set<std::string> names;
  const size_t at = notes.find("called: ");
  if (at == std::string::npos) return names;
  std::istringstream in(notes.substr(at + 8, notes.find('\n', at) - at - 8));
  for (std::string name; in >> name;) names.insert(name);
  return names;
}

class KitBuiltinsRunTest : public kitchild::KitChildTest {};

TEST_F(KitBuiltinsRunTest, EveryBuiltinIsCalledByAQuestOrLeftOutForAReason) {
  struct Quest {
    const char* name;
    const char* tree;
    const char* quest;  // as the quest list names it; "" for the start menu's own
    Plays plays;
  };
  // The short quest lost by a player who does nothing, and by one whose
  // warriors stay home: they die defending the palace and are buried.
  const Quest quests[] = {{"kit", KIT_TREE, "", Plays::kEverything},
                          {"fens", KIT_TREE, "FENS", Plays::kEverything},
                          {"hills", KIT_TREE, "HILL", Plays::kEverything},
                          {"short", SHORT_TREE, "", Plays::kEverything},
                          {"short-idle", SHORT_TREE, "", Plays::kNothing},
                          {"short-home", SHORT_TREE, "", Plays::kRecruits}};
  std::set<std::string> called;
  for (const Quest& quest : quests) {
    Run game;
    const char* tree = quest.tree;
    const Plays plays = quest.plays;
    const uint32_t id = quest.quest[0] != 0 ? ZVMakeID(quest.quest[0], quest.quest[1], quest.quest[2], quest.quest[3]) : 0;
    ASSERT_NO_FATAL_FAILURE(RunChild(
        quest.name,
        [tree, id, plays](const std::string& home, const std::string& notes) {
          PlayCounting(home, notes, tree, id, plays);
        },
        game, std::chrono::seconds(300)));
    kitchild::ExpectNotInLog(game.log, {"GplError", "Gpl:", "debug_chk"});
    if (quest.quest[0] != 0) {
      EXPECT_EQ(game.notes.rfind(std::string("quest ") + quest.quest, 0), 0u) << quest.name << ": " << game.notes;
    }
    const std::set<std::string> own = CalledIn(game.notes);
    EXPECT_FALSE(own.empty()) << quest.name << ": " << game.notes;
    called.insert(own.begin(), own.end());
  }
  for (const char* name : GS_GameFunctionNames()) {
    if (called.count(name) != 0)
      EXPECT_EQ(kLeftOut.count(name), 0u) << name << " is called now: take it off the list of those left out";
    else
      EXPECT_EQ(kLeftOut.count(name), 1u) << name << " was never called by the kit's quests";
  }
}

}  // namespace
}  // namespace kitbuiltins
