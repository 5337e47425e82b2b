// The script set-up: both sets of built-ins in the registry with their
// result types, the registry's rules as scripts meet them, and the level's
// script pass.
#include "gs_gplsetup.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "builtins_fixture.h"
#include "gplagent.h"
#include "gplbreakpoint.h"
#include "gs_builtins.h"

namespace {

// Every registered name with its result type; names not listed have none.
const std::vector<std::pair<const char*, GplTypeID>> kTyped = {
    {"RandomNumber", INTEGER}, {"DistanceBetweenAgents", INTEGER}, {"DistanceBetweenCoords", INTEGER},
    {"ListSize", INTEGER}, {"GetX", INTEGER}, {"GetY", INTEGER}, {"LastMusicTrack", INTEGER},
    {"PathCost", FLOAT}, {"Sqrt", FLOAT},
    {"AddLists", LIST}, {"Concatenate", LIST}, {"GetBuildingContents", LIST},
    {"RetrieveAgent", AGENTREF}, {"ListMember", AGENTREF}, {"CreateAgent", AGENTREF}, {"NullAgent", AGENTREF},
    {"AgentNumber", AGENTREF}, {"Parent", AGENTREF}, {"GetContainerAgent", AGENTREF},
    {"IsMoving", BOOLEAN}, {"IsAdjacent", BOOLEAN}, {"ValidFunction", BOOLEAN}, {"IsValidGamePiece", BOOLEAN},
    {"GetNearestHiddenCoord", BOOLEAN}, {"IsRunning", BOOLEAN}, {"HasAttribute", BOOLEAN},
    {"CheckEffector", BOOLEAN}, {"IsEnteringBuilding", BOOLEAN}, {"HasWayPoints", BOOLEAN}, {"PlaySound", BOOLEAN},
    {"RandomCoord", COORD}, {"LocationOf", COORD}, {"MakeCoord", COORD}, {"GetBoardExtents", COORD},
    {"GetNextWayPoint", COORD}, {"LookupFunction", FUNCTION},
    // the game's
    {"GetAttribute", INTEGER}, {"AdjustAttribute", INTEGER}, {"MagicalAdjustAttribute", INTEGER},
    {"GetPlayerData", INTEGER}, {"GetSpellAttribute", INTEGER}, {"GetVictoryConditionIndex", INTEGER},
    {"GetVictoryConditionModifier", INTEGER}, {"CountInventoryItem", INTEGER}, {"ListObjects", INTEGER},
    {"GetPlayerTeamNumber", INTEGER}, {"GetUnitPlayerNumber", INTEGER}, {"NewTeamNumber", INTEGER},
    {"NeutralTeamNumber", INTEGER}, {"MakeInventoryAttribute", INTEGER}, {"FillSpecialLairList", INTEGER},
    {"GetBestSpell", STRING}, {"ListPalaces", LIST}, {"ListTitles", LIST}, {"RemoveTitles", LIST},
    {"SpawnGraveyard", AGENTREF}, {"SpawnUnit", AGENTREF}, {"GetBuildingContainer", AGENTREF},
    {"GetParent", AGENTREF}, {"GetFlag", AGENTREF}, {"CreateSpellUnit", AGENTREF}, {"FindInventoryItem", AGENTREF},
    {"InsideBuilding", BOOLEAN}, {"IsHidden", BOOLEAN}, {"UnitsAreSamePlayer", BOOLEAN},
    {"UnitIsLocalPlayer", BOOLEAN}, {"IsMessageFlagPresent", BOOLEAN}, {"UnitIsOffmapLair", BOOLEAN},
    {"BuildingIsRecruiting", BOOLEAN}, {"IsSpellAvailable", BOOLEAN}, {"HasSpeedTrail", BOOLEAN},
    {"AgentHasInventoryItem", BOOLEAN},
};

// The untyped names of both sets.
const char* const kUntyped[] = {
    "Move", "StopMoving", "DebugOut", "RemoveListMember", "NewThread", "RunThread", "RunThreadOnce",
    "SetThreadInterval", "SuspendThread", "ResumeThread", "KillThread", "ClearList", "DeleteGamePiece",
    "DeleteAgent", "LogOn", "LogOff", "Halt", "PerformAction", "FadeIn", "FadeOut", "Breakpoint", "NullFunction",
    "NoDebugMessages", "CreateEffector", "DeleteEffector", "CreateMissile", "ShowMinimap", "PlayMusic",
    "SetMusicStoppedCallback", "SetEffectorDirection", "DeleteAllEffectors", "",
    // the game's
    "SpecifyIntent", "ClearEngineDeathFlags", "MessageFlag", "ChangeUnitType", "RevertUnitType",
    "TeleportToPoint", "TeleportToUnit", "SetParent", "ClearFlag", "EnchantWizTower", "CancelGuildMembership",
    "IncrementStatCounter", "RevealArea", "SetTreasuryValues", "ElvesVoice_SetOperative",
    "DwarvesVoice_SetOperative", "MiniMapAnimation", "SetAttribute", "UpgradeAgentAttributes", "AdjustPlayerData",
    "DisableUnitType", "EnableUnitType", "CastSpell", "LearnSpell", "ForgetSpell", "SetSpellUnitTimeout",
    "TurnOnSpeedTrail", "TurnOffSpeedTrail", "ClearDrawEffects", "SetDrawEffects", "DeclareVictory",
    "DeclareLoss", "CreateNewInventoryItem", "TransferInventoryItem", "DeleteInventoryItem",
    "SetPlayerTeamNumber", "SetUnitPlayerNumber", "CombatSignal", "LocalChatMessage", "Hide", "UnHide",
};

// A registry holding exactly the 145 names with their types.
void ExpectFullRegistry() {
  GplFunctionSet& set = *GetGplAI_Imp()->AccessProjectFunctionSet();
  // The set is counted by walking it, so an extra name fails here even though the lookups below
  // would not notice it. The empty name is an entry like the others.
  EXPECT_EQ(std::distance(set.begin(), set.end()), 145);
  // Checks the tables themselves, so that a line lost from them shows up as such and not as a
  // difference in the registry.
  EXPECT_EQ(kTyped.size() + std::size(kUntyped), 145u);
  for (const auto& [name, type] : kTyped) EXPECT_EQ(set.GetScriptReturnType(ZVString(name)), type) << name;
  for (const char* name : kUntyped) EXPECT_EQ(set.GetScriptReturnType(ZVString(name)), NULLTYPE) << name;
}

// Gives null for a name that is not registered, so a missing built-in fails the comparison in the
// test instead of crashing it.
GplNativeFunction NativeOf(const char* name) {
  GplScript* script = GetGplAI_Imp()->AccessProjectFunctionSet()->GetScript(ZVString(name));
  return script ? script->GetNativeFunction() : nullptr;
}

// Adds nothing to its base. Tests here call SetupGpl() themselves, while the world fixture further
// down registers the game's set through RegisterMore().
class GplSetupTest : public GplRunTest {};

TEST_F(GplSetupTest, RegistersBothSetsWithTheirTypesAndMarksLoading) {
  // The loading bit is cleared first, so finding it set afterwards proves that SetupGpl() did it.
  GplAI::classState &= ~GplAI::AI_LOADING;
  SetupGpl();
  EXPECT_TRUE(GplAI::GetState(GplAI::AI_LOADING));
  ExpectFullRegistry();
  // One built-in whatever the letter case; the aliases.
  EXPECT_EQ(Functions().GetScript(ZVString("move")), Functions().GetScript(ZVString("MOVE")));
  // Comparing the script pointers shows that the three spellings reach one and the same entry, not
  // three equal ones.
  EXPECT_EQ(Functions().GetScript(ZVString("move")), Functions().GetScript(ZVString("Move")));
  // The cast gives the function the pointer type NativeOf() returns, so that the two can be
  // compared.
  EXPECT_EQ(NativeOf("Move"), static_cast<GplNativeFunction>(&Move));
  // The empty name and "NullFunction" lead to the same native function.
  EXPECT_EQ(NativeOf(""), static_cast<GplNativeFunction>(&NullFunction));
  EXPECT_EQ(NativeOf("NullFunction"), static_cast<GplNativeFunction>(&NullFunction));
  EXPECT_EQ(NativeOf("Breakpoint"), static_cast<GplNativeFunction>(&Breakpoint));
  // These two script names differ from their C++ functions: Hide runs EnterBuilding and UnHide
  // runs ExitBuilding.
  EXPECT_EQ(NativeOf("Hide"), static_cast<GplNativeFunction>(&EnterBuilding));
  EXPECT_EQ(NativeOf("UnHide"), static_cast<GplNativeFunction>(&ExitBuilding));
  // A second set-up changes nothing.
  SetupGpl();
  // Still exactly 145 entries, so registering a name again adds no second one.
  ExpectFullRegistry();

  // Emptied with the script code, filled again by the next set-up.
  GetGplAI()->ClearBytecodes();
  // Clearing the script code takes the built-ins with it. Whoever clears it must run the set-up
  // again before a script can call them.
  EXPECT_EQ(Functions().GetScript(ZVString("Move")), nullptr);
  SetupGpl();
  ExpectFullRegistry();
  EXPECT_EQ(NativeOf("Move"), static_cast<GplNativeFunction>(&Move));
}

// The world of BuiltinsTest with the game's set as SetupGpl registers it,
// a counting built-in and a script that counts, and a compiled script
// named like a built-in.
class GplSetupWorldTest : public BuiltinsTest {
 protected:
  // The counter is static and keeps its value from one test to the next, so it is put back to 0
  // here, where each test's world is prepared.
  void RegisterMore() override {
    RegisterGSFunctions();
    Functions().RegisterFunction(ZVString("CountUp"), CountUp, NULLTYPE, nullptr, nullptr);
    sCount = 0;
  }
  // Counting calls the counter once in each run, so the count equals the number of runs. The
  // script named Move has the same body and is there only for its clash with the built-in.
  std::string Source() const override {
    return "script Counting\n"
           "  call $CountUp()\n"
           "end\n"
           "script Move\n"
           "  call $CountUp()\n"
           "end\n";
  }
  // Ignores its arguments and the machine that runs it; the count is its only effect.
  static void CountUp(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { ++sCount; }

  // The peasant's Think thread runs Counting every tick from now.
  void StartCounting() {
    GplAgent* agent = GetGplAI_Imp()->AccessAgentCatalog()->RetrieveAgent(peasant->GetAgentID());
    // A failed ASSERT leaves only this helper, not the test that called it. The test would then go
    // on and fail on its count.
    ASSERT_NE(agent, nullptr);
    // The agent's existing Think attribute is pointed at another script, so the agent's own thread
    // does the running and no new one is needed.
    GplFunction& f = agent->GetAttributePtr(ZVString("Think"))->asGplFunction();
    f.SetScriptName(ZVString("Counting"));
    f.AccessTimer().interval = 1;
    // With the last run set to the current tick and an interval of 1, the script is next due on
    // the following tick. That is why three ticks give exactly three runs.
    f.AccessTimer().lastRunTick = gGameSyncTick;
    f.AccessTimer().runMode = 2;
    agent->Wake();
  }

  // Static because a native function is a plain function pointer and has no fixture object to
  // count in; inline allows the definition to stand inside the class.
  static inline int32_t sCount = 0;
};

TEST_F(GplSetupWorldTest, AScriptNamedLikeABuiltinDoesNotReplaceIt) {
  // Had the compiled script taken over the name, the entry would no longer lead to the native
  // function.
  EXPECT_EQ(NativeOf("Move"), static_cast<GplNativeFunction>(&Move));
  EXPECT_EQ(std::distance(Functions().begin(), Functions().end()), 145 + 4);  // and the four scripts
}

TEST_F(GplSetupWorldTest, DoGplsRunsTheAgentsUntilHalt) {
  SetupGpl();  // installs the game's script pass over the fixture's
  // This must come after SetupGpl(), which sets the loading bit itself.
  GplAI::classState &= ~GplAI::AI_LOADING;  // as the load that follows it would
  StartCounting();
  Tick(3);
  // One run for each tick shows that the script pass is installed and reaches the agent. Without
  // this check, the unchanged count after Halt would prove nothing.
  EXPECT_EQ(sCount, 3);
  // Halt is called from outside the counting script, whose timer stays as it was. Its next run
  // would be due on the following tick, so a count still at 3 shows that the pass itself has
  // stopped.
  EXPECT_FALSE(CallBuiltin("Halt")->raised);
  Tick(3);
  EXPECT_EQ(sCount, 3);
  // The state bits belong to the class and not to this fixture, so the active bit is switched on
  // again lest the halt carry over into whatever runs next.
  GplAI::classState |= GplAI::AI_ACTIVE;
}

}  // namespace
