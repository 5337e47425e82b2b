// Stand-ins for the game built-ins not yet built: each raises a line -1
// script error naming itself, so scripts calling one stop cleanly. A
// built-in's line goes when its real definition lands.
#include "gs_builtins.h"
#include "projectfunctions.h"

#define GS_PENDING_BUILTIN(name)                                     \
  void name(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { \
    GE_RaiseLine1("%s() is not available", #name);                  \
  }

GS_PENDING_BUILTIN(SpecifyIntent)
GS_PENDING_BUILTIN(GetBuildingContainer)
GS_PENDING_BUILTIN(InsideBuilding)
GS_PENDING_BUILTIN(IsHidden)
GS_PENDING_BUILTIN(UnitsAreSamePlayer)
GS_PENDING_BUILTIN(UnitIsLocalPlayer)
GS_PENDING_BUILTIN(UnitIsOffmapLair)
GS_PENDING_BUILTIN(SetParent)
GS_PENDING_BUILTIN(GetParent)
GS_PENDING_BUILTIN(GetFlag)
GS_PENDING_BUILTIN(ClearFlag)
GS_PENDING_BUILTIN(EnchantWizTower)
GS_PENDING_BUILTIN(CancelGuildMembership)
GS_PENDING_BUILTIN(BuildingIsRecruiting)
GS_PENDING_BUILTIN(SetTreasuryValues)
GS_PENDING_BUILTIN(ElvesVoice_SetOperative)
GS_PENDING_BUILTIN(DwarvesVoice_SetOperative)
GS_PENDING_BUILTIN(SetAttribute)
GS_PENDING_BUILTIN(GetAttribute)
GS_PENDING_BUILTIN(AdjustAttribute)
GS_PENDING_BUILTIN(MagicalAdjustAttribute)
GS_PENDING_BUILTIN(UpgradeAgentAttributes)
GS_PENDING_BUILTIN(GetPlayerData)
GS_PENDING_BUILTIN(AdjustPlayerData)
GS_PENDING_BUILTIN(DisableUnitType)
GS_PENDING_BUILTIN(EnableUnitType)
GS_PENDING_BUILTIN(CreateNewInventoryItem)
GS_PENDING_BUILTIN(TransferInventoryItem)
GS_PENDING_BUILTIN(DeleteInventoryItem)
GS_PENDING_BUILTIN(AgentHasInventoryItem)
GS_PENDING_BUILTIN(FindInventoryItem)
GS_PENDING_BUILTIN(CountInventoryItem)
GS_PENDING_BUILTIN(ListPalaces)
GS_PENDING_BUILTIN(MakeInventoryAttribute)
GS_PENDING_BUILTIN(LocalChatMessage)
GS_PENDING_BUILTIN(EnterBuilding)
GS_PENDING_BUILTIN(ExitBuilding)
