// The script set-up: both sets of built-ins, and the tick's script pass.
#include "gs_gplsetup.h"

#include <vector>

#include "gamesynctick.h"
#include "ge_level.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplcatalog.h"
#include "gplfunctionset.h"
#include "gs_builtins.h"
#include "projectfunctions.h"

namespace {

// Binds the names scripts call to the game's native functions and hooks the script pass into the
// level's tick. One constant table feeds both the registration with the script engine and the list
// of names, so the two cannot drift apart. SetupGpl is the entry point: it marks the script system
// as loading, registers the engine's functions and then the game's, and last installs GS_DoGpls.
// From then on the level's tick calls GS_DoGpls, which hands the current game tick to the agent
// catalog's callbacks.
struct GS_GameEntry {
  // The name scripts use, which need not match the C++ function: "Hide" runs EnterBuilding and
  // "UnHide" runs ExitBuilding. Renaming an entry breaks the scripts that call it.
  const char* name;
  // Must have the common built-in signature of argument cells, tape machine and tape store, even
  // where the last two go unused.
  GplNativeFunction function;
  // The result type declared at registration, with NULLTYPE for calls that give none. It has to
  // agree with how the function writes its result: ListPalaces appends straight to a list and so
  // needs LIST. A function may still replace the type during a call, as GetPlayerData does for
  // "palace".
  GplTypeID result;
};

// Registration order is kept as the engine set's is.
constexpr GS_GameEntry kGameFunctions[] = {
    {"SpawnGraveyard", SpawnGraveyard, AGENTREF},
    {"SpawnUnit", SpawnUnit, AGENTREF},
    {"SpecifyIntent", SpecifyIntent, NULLTYPE},
    {"GetBuildingContainer", GetBuildingContainer, AGENTREF},
    {"InsideBuilding", InsideBuilding, BOOLEAN},
    {"IsHidden", IsHidden, BOOLEAN},
    {"UnitsAreSamePlayer", UnitsAreSamePlayer, BOOLEAN},
    {"UnitIsLocalPlayer", UnitIsLocalPlayer, BOOLEAN},
    {"ClearEngineDeathFlags", ClearEngineDeathFlags, NULLTYPE},
    {"MessageFlag", MessageFlag, NULLTYPE},
    {"IsMessageFlagPresent", IsMessageFlagPresent, BOOLEAN},
    {"ChangeUnitType", ChangeUnitType, NULLTYPE},
    {"RevertUnitType", RevertUnitType, NULLTYPE},
    {"TeleportToPoint", TeleportToPoint, NULLTYPE},
    {"TeleportToUnit", TeleportToUnit, NULLTYPE},
    {"UnitIsOffmapLair", UnitIsOffmapLair, BOOLEAN},
    {"SetParent", SetParent, NULLTYPE},
    {"GetParent", GetParent, AGENTREF},
    {"GetFlag", GetFlag, AGENTREF},
    {"ClearFlag", ClearFlag, NULLTYPE},
    {"EnchantWizTower", EnchantWizTower, NULLTYPE},
    {"CancelGuildMembership", CancelGuildMembership, NULLTYPE},
    {"BuildingIsRecruiting", BuildingIsRecruiting, BOOLEAN},
    {"IncrementStatCounter", IncrementStatCounter, NULLTYPE},
    {"RevealArea", RevealArea, NULLTYPE},
    {"SetTreasuryValues", SetTreasuryValues, NULLTYPE},
    {"ElvesVoice_SetOperative", ElvesVoice_SetOperative, NULLTYPE},
    {"DwarvesVoice_SetOperative", DwarvesVoice_SetOperative, NULLTYPE},
    {"MiniMapAnimation", MiniMapAnimation, NULLTYPE},
    {"SetAttribute", SetAttribute, NULLTYPE},
    {"GetAttribute", GetAttribute, INTEGER},
    {"AdjustAttribute", AdjustAttribute, INTEGER},
    {"MagicalAdjustAttribute", MagicalAdjustAttribute, INTEGER},
    {"UpgradeAgentAttributes", UpgradeAgentAttributes, NULLTYPE},
    {"GetPlayerData", GetPlayerData, INTEGER},
    {"AdjustPlayerData", AdjustPlayerData, NULLTYPE},
    {"DisableUnitType", DisableUnitType, NULLTYPE},
    {"EnableUnitType", EnableUnitType, NULLTYPE},
    {"GetBestSpell", GetBestSpell, STRING},
    {"IsSpellAvailable", IsSpellAvailable, BOOLEAN},
    {"CastSpell", CastSpell, NULLTYPE},
    {"LearnSpell", LearnSpell, NULLTYPE},
    {"ForgetSpell", ForgetSpell, NULLTYPE},
    {"GetSpellAttribute", GetSpellAttribute, INTEGER},
    {"CreateSpellUnit", CreateSpellUnit, AGENTREF},
    {"SetSpellUnitTimeout", SetSpellUnitTimeout, NULLTYPE},
    {"TurnOnSpeedTrail", TurnOnSpeedTrail, NULLTYPE},
    {"TurnOffSpeedTrail", TurnOffSpeedTrail, NULLTYPE},
    {"HasSpeedTrail", HasSpeedTrail, BOOLEAN},
    {"ClearDrawEffects", ClearDrawEffects, NULLTYPE},
    {"SetDrawEffects", SetDrawEffects, NULLTYPE},
    {"GetVictoryConditionIndex", GetVictoryConditionIndex, INTEGER},
    {"GetVictoryConditionModifier", GetVictoryConditionModifier, INTEGER},
    {"DeclareVictory", DeclareVictory, NULLTYPE},
    {"DeclareLoss", DeclareLoss, NULLTYPE},
    {"CreateNewInventoryItem", CreateNewInventoryItem, NULLTYPE},
    {"TransferInventoryItem", TransferInventoryItem, NULLTYPE},
    {"DeleteInventoryItem", DeleteInventoryItem, NULLTYPE},
    {"AgentHasInventoryItem", AgentHasInventoryItem, BOOLEAN},
    {"FindInventoryItem", FindInventoryItem, AGENTREF},
    {"CountInventoryItem", CountInventoryItem, INTEGER},
    {"ListObjects", ListObjects, INTEGER},
    {"ListPalaces", ListPalaces, LIST},
    {"SetPlayerTeamNumber", SetPlayerTeamNumber, NULLTYPE},
    {"GetPlayerTeamNumber", GetPlayerTeamNumber, INTEGER},
    {"SetUnitPlayerNumber", SetUnitPlayerNumber, NULLTYPE},
    {"GetUnitPlayerNumber", GetUnitPlayerNumber, INTEGER},
    {"NewTeamNumber", NewTeamNumber, INTEGER},
    {"NeutralTeamNumber", NeutralTeamNumber, INTEGER},
    {"MakeInventoryAttribute", MakeInventoryAttribute, INTEGER},
    {"CombatSignal", CombatSignal, NULLTYPE},
    {"LocalChatMessage", LocalChatMessage, NULLTYPE},
    {"ListTitles", ListTitles, LIST},
    {"RemoveTitles", RemoveTitles, LIST},
    {"FillSpecialLairList", FillSpecialLairList, INTEGER},
    {"Hide", EnterBuilding, NULLTYPE},
    {"UnHide", ExitBuilding, NULLTYPE},
};
// Stops the build when an entry is added or dropped without changing this number, so the table
// cannot grow or shrink by accident. It does not notice entries that are swapped or renamed.
static_assert(sizeof(kGameFunctions) / sizeof(kGameFunctions[0]) == 77);

}  // namespace

// Walks the table from top to bottom, so its order is the registration order. The script system
// must already exist, since its function set is used without a null check.
void RegisterGSFunctions() {
  GplFunctionSet* set = GetGplAI_Imp()->AccessProjectFunctionSet();
  for (const GS_GameEntry& entry : kGameFunctions)
    set->RegisterFunction(ZVString(entry.name), entry.function, entry.result, nullptr, nullptr);
}

// The vector is a fresh copy, but its pointers refer to the table's string literals, which live as
// long as the program. Callers must not free them. The order is that of registration.
std::vector<const char*> GS_GameFunctionNames() {
  std::vector<const char*> names;
  for (const GS_GameEntry& entry : kGameFunctions) names.push_back(entry.name);
  return names;
}

// Takes no arguments, as the hook calls it with none, so the tick is read from the global on each
// pass rather than fixed at set-up.
void GS_DoGpls() { GetGplAI_Imp()->AccessAgentCatalog()->DoCallbacks(gGameSyncTick); }

void SetupGpl() {
  // Set before any function is registered, and by OR so that other state bits survive. The bit is
  // still set when this function returns.
  GplAI::classState |= GplAI::AI_LOADING;
  // The engine's built-ins go in before the game's, and the hook is installed only after both, so
  // a script pass run through it finds the full set of functions.
  RegisterEngineFunctions();
  RegisterGSFunctions();
  // The level's tick runs the scripts through this from now on.
  GE_SetDoGplsProc(GS_DoGpls);
}
