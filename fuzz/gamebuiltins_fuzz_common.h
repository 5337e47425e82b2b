#pragma once
// Shared by fuzz_gamebuiltins and its seed writer: the world the game's
// built-ins are called in and the names they are called by. The level is
// the game commands' (gscommands_fuzz_common.h: players 0 and 1 with gold,
// a building and a hero each, a reward flag), with the script engine of
// the engine built-ins' target and data sets that give those units agents
// whose script attributes the game reads ("type", "subtype", "title").
// Input: the form of enginebuiltins_fuzz_common.h, the built-in byte
// indexing the game set's names, sorted, mod 77.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "enginebuiltins_fuzz_common.h"
#include "actiondesc.h"
#include "game_misc_globals.h"
#include "gs_descparts.h"
#include "gs_builtins.h"
#include "gs_seamlog.h"
#include "gscommands_fuzz_common.h"

namespace gamebuiltinsfuzz {

constexpr int32_t kGameCount = 77;
inline constexpr uint32_t kAlert = ZVMakeID("AFa1");
inline constexpr uint32_t kSpell = ZVMakeID("Sp00");

// A spell the heroes may learn and cast: "Zap", rank 2.
inline void AddSpell() {
  if (gpActionTypeList == nullptr) GE_ActionDescManager_Init();
  if (gpActionTypeList->Find(kSpell) != nullptr) return;
  GameDescData* desc = gpActionTypeList->AllocData(1);
  desc->SetShortName("Zap");
  auto* numbers = new Game_ActionDesc;
  numbers->spellRank = 2;
  numbers->characterLevel = 1;
  numbers->timeoutDuration = 10;
  numbers->effectorDuration = 7;
  desc->SetGamePart(numbers);
  gpActionTypeList->Add(kSpell, desc, true);
}

// Keywords and names the game built-ins read, and a few near misses.
inline const char* const kTexts[] = {
    "GOLD",      "gold ",    "palace",       "override",        "INV",          "MAXHPX",           "gutter",
    "RewardFlag", "Hero",    "Building",     "Flag",            "Alert",        "RED",              "SPELL_RANK",
    "title",     "subtype",  "",             "Sir",             "Zap",          "character_level",  "maxhp",
    "clear",     "green",    "gray",         "timeout_duration", "effector_duration", "NOTHING",   "ATTRIB_TotalGold",
};
constexpr int32_t kTextCount = sizeof(kTexts) / sizeof(kTexts[0]);

inline std::string Source() {
  return builtinsfuzz::Source() +
         "prototype GameKind\n"
         "  attr type string\n"
         "  attr subtype string\n"
         "  attr title string\n"
         "  attr original_type string\n"
         "end\n"
         "dataset Hero : GameKind\n"
         "  type = \"Hero\"\n"
         "  subtype = \"hero\"\n"
         "  title = \"Sir\"\n"
         "end\n"
         "dataset Building : GameKind\n"
         "  type = \"building\"\n"
         "end\n"
         "dataset Flag : GameKind\n"
         "  type = \"RewardFlag\"\n"
         "end\n";
}

// The game set's names in the registry's order: every built-in that the
// engine set does not hold.
inline std::vector<ZVString> GameNames(const std::vector<ZVString>& engineNames) {
  std::vector<ZVString> names;
  for (const ZVString& name : builtinsfuzz::EngineNames())
    if (std::find(engineNames.begin(), engineNames.end(), name) == engineNames.end()) names.push_back(name);
  return names;
}

// One world per input.
struct World {
  World() {
    builtinsfuzz::ResetScriptState();
    static const bool named = [] {
      GS_RegisterAttributeNames();
      return true;
    }();
    (void)named;
    RegisterEngineFunctions();
    const std::vector<ZVString> engineNames = builtinsfuzz::EngineNames();
    RegisterGSFunctions();
    names = GameNames(engineNames);
    static const std::vector<uint8_t> record = GplAssemble(Source(), "gamebuiltins.gpla");
    if (!GplLoadAssembled(record, "gamebuiltins.gpl")) std::abort();
    GE_GplHost_Install();
    world = GSFuzzMakeWorld();
    if (gpUnitTypeList->Find(kAlert) == nullptr) AddTestUnitDesc(kAlert, "Alert");
    AddSpell();
    GE_GplHost::SetServerLevel(world.level.get());
    for (uint32_t id : {world.building[0], world.hero[0], world.building[1], world.hero[1], world.flag}) {
      GenUnit* unit = world.level->FindUnitID(id);
      agents.push_back(unit ? unit->GetAgentID() : -1);
    }
    // An agent whose unit is gone and one that never had a unit.
    GenUnit* doomed = world.level->AllocUnit(GS_LIST_VEHICLES, kGSFuzzHero, 0, 64, ZVPoint{96, 96}, 0, 0);
    if (doomed == nullptr) std::abort();
    const int32_t gone = doomed->GetAgentID();
    world.level->AddToRemoveList(doomed);
    world.level->DeallocRemoveList();
    agents.push_back(gone);
    GplAgent* free = GetGplAI_Imp()->MakeAgent(ZVString("Hero"), ZVString(""));
    agents.push_back(free ? free->GetID() : -1);
    agents.push_back(-1);
  }
  ~World() {
    GSFuzzDropWorld(world);
    GE_GplHost::SetServerLevel(nullptr);
    GplAI::DeleteInstance();
    DeleteGplAI_Imp();
    GplHost::SetInstance(nullptr);
    GS_ClearSeamCallLog();
    gGameSyncTick = 0;
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  GSFuzzWorld world;
  std::vector<ZVString> names;
  // Agent references pick from these: building 0, hero 0, building 1,
  // hero 1, the flag, a gone unit's, one without unit, the null one.
  std::vector<int32_t> agents;
};

}  // namespace gamebuiltinsfuzz
