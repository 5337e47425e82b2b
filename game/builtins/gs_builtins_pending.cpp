// Stand-ins for the game built-ins not yet built: each raises a line -1
// script error naming itself, so scripts calling one stop cleanly. A
// built-in's line goes when its real definition lands.
#include "gs_builtins.h"
#include "projectfunctions.h"

#define GS_PENDING_BUILTIN(name)                                     \
  void name(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { \
    GE_RaiseLine1("%s() is not available", #name);                  \
  }

GS_PENDING_BUILTIN(SpawnGraveyard)
GS_PENDING_BUILTIN(SpawnUnit)
GS_PENDING_BUILTIN(ClearEngineDeathFlags)
GS_PENDING_BUILTIN(MessageFlag)
GS_PENDING_BUILTIN(IsMessageFlagPresent)
GS_PENDING_BUILTIN(ChangeUnitType)
GS_PENDING_BUILTIN(RevertUnitType)
GS_PENDING_BUILTIN(TeleportToPoint)
GS_PENDING_BUILTIN(TeleportToUnit)
GS_PENDING_BUILTIN(IncrementStatCounter)
GS_PENDING_BUILTIN(RevealArea)
GS_PENDING_BUILTIN(MiniMapAnimation)
GS_PENDING_BUILTIN(DisableUnitType)
GS_PENDING_BUILTIN(EnableUnitType)
GS_PENDING_BUILTIN(GetBestSpell)
GS_PENDING_BUILTIN(IsSpellAvailable)
GS_PENDING_BUILTIN(CastSpell)
GS_PENDING_BUILTIN(LearnSpell)
GS_PENDING_BUILTIN(ForgetSpell)
GS_PENDING_BUILTIN(GetSpellAttribute)
GS_PENDING_BUILTIN(CreateSpellUnit)
GS_PENDING_BUILTIN(SetSpellUnitTimeout)
GS_PENDING_BUILTIN(TurnOnSpeedTrail)
GS_PENDING_BUILTIN(TurnOffSpeedTrail)
GS_PENDING_BUILTIN(HasSpeedTrail)
GS_PENDING_BUILTIN(ClearDrawEffects)
GS_PENDING_BUILTIN(SetDrawEffects)
GS_PENDING_BUILTIN(GetVictoryConditionIndex)
GS_PENDING_BUILTIN(GetVictoryConditionModifier)
GS_PENDING_BUILTIN(DeclareVictory)
GS_PENDING_BUILTIN(DeclareLoss)
GS_PENDING_BUILTIN(ListObjects)
GS_PENDING_BUILTIN(SetPlayerTeamNumber)
GS_PENDING_BUILTIN(GetPlayerTeamNumber)
GS_PENDING_BUILTIN(SetUnitPlayerNumber)
GS_PENDING_BUILTIN(GetUnitPlayerNumber)
GS_PENDING_BUILTIN(NewTeamNumber)
GS_PENDING_BUILTIN(NeutralTeamNumber)
GS_PENDING_BUILTIN(CombatSignal)
GS_PENDING_BUILTIN(ListTitles)
GS_PENDING_BUILTIN(RemoveTitles)
GS_PENDING_BUILTIN(FillSpecialLairList)
