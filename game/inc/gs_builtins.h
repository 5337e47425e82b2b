/*
 * Declares the native side of the game's script interface: one registration call and a flat set of
 * free functions that share a single signature. RegisterGSFunctions puts the functions into the
 * runtime's registry under their script names, and a script call that names one of them finds it
 * there. Since every function returns void, a script's arguments and whatever a function answers
 * have to pass through the three parameters. A new built-in therefore needs both a declaration in
 * this form and an entry in the registration.
 */
#pragma once
// The game's script built-ins (77 names). Each has the built-in form
// (GplNativeFunction) and reads its cells through the engine's reading
// layer (projectfunctions.h). "Hide" and "UnHide" are bound to
// EnterBuilding and ExitBuilding.
//
// The game's logic thread only.

#include "gplscript.h"

// Enters the 77 game names, in order, into the runtime's registry.
void RegisterGSFunctions();

// The three parameters are the same in all the declarations from here on, because each function
// has to fit GplNativeFunction; one with another return type or an extra parameter would no longer
// have that form. The signature says nothing about how many cells a script must pass or of what
// kind, so the compiler cannot catch a mismatch between a script call and the function that reads
// it. The cells come as a non-const reference, so a caller must supply an existing object and has
// to expect that it may be changed.
void SpawnGraveyard(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SpawnUnit(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SpecifyIntent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetBuildingContainer(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
// Phrased as a question, like several others below, but it returns void: C++ code cannot put the
// call in a condition and has to look for the outcome in what was passed in.
void InsideBuilding(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void IsHidden(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void UnitsAreSamePlayer(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void UnitIsLocalPlayer(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ClearEngineDeathFlags(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void MessageFlag(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void IsMessageFlagPresent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ChangeUnitType(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void RevertUnitType(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
// The point and the unit variants need names of their own. With identical parameter lists they
// could not be overloads: a second TeleportTo with these three parameters would merely declare the
// first one again. The same holds for every family of variants here, such as the attribute
// functions.
void TeleportToPoint(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void TeleportToUnit(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void UnitIsOffmapLair(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetParent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetParent(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetFlag(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ClearFlag(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void EnchantWizTower(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CancelGuildMembership(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void BuildingIsRecruiting(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void IncrementStatCounter(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void RevealArea(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetTreasuryValues(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ElvesVoice_SetOperative(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DwarvesVoice_SetOperative(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void MiniMapAnimation(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetAttribute(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetAttribute(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void AdjustAttribute(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void MagicalAdjustAttribute(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void UpgradeAgentAttributes(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetPlayerData(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void AdjustPlayerData(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DisableUnitType(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void EnableUnitType(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetBestSpell(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void IsSpellAvailable(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CastSpell(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void LearnSpell(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ForgetSpell(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetSpellAttribute(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CreateSpellUnit(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetSpellUnitTimeout(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void TurnOnSpeedTrail(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void TurnOffSpeedTrail(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void HasSpeedTrail(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ClearDrawEffects(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetDrawEffects(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetVictoryConditionIndex(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetVictoryConditionModifier(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DeclareVictory(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DeclareLoss(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CreateNewInventoryItem(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void TransferInventoryItem(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void DeleteInventoryItem(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void AgentHasInventoryItem(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void FindInventoryItem(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CountInventoryItem(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ListObjects(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ListPalaces(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetPlayerTeamNumber(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetPlayerTeamNumber(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void SetUnitPlayerNumber(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void GetUnitPlayerNumber(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void NewTeamNumber(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void NeutralTeamNumber(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void MakeInventoryAttribute(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void CombatSignal(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void LocalChatMessage(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ListTitles(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void RemoveTitles(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void FillSpecialLairList(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
// This function and the next complete the count: 75 declarations stand above them, and these two
// carry the script names "Hide" and "UnHide", which makes 77. Script callers are found by
// searching for those names, not for the C++ ones. Renaming the C++ function leaves scripts
// unaffected as long as the registered name stays the same, while changing the registered name
// breaks the scripts that use it.
void EnterBuilding(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
void ExitBuilding(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
