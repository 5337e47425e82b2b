#pragma once
// The game's commands as the interface, the cursor modes and the scripts
// use them. A sender builds the command and hands it to the game's message
// manager: it tests nothing (gold, rights, the target's state); the
// executor decides on the frame the command is due, on every machine
// alike. Executors are also called directly by the script built-ins,
// without a message. Game thread only.

#include <cstdint>

#include "zvattriblist.h"
#include "zvpoint.h"

class GE_Level;
class GenUnit;
class ZVString;

// The one log line of a command a decoder refuses (the sender's rights, or
// what a message may not ask for).
void GS_LogRefusedCommand(const char* command, int32_t player, const char* why);

// ---- buildings (1001, 1002, 1005)
void SendCreateBuilding(GE_Level* level, int32_t unitType, int32_t imageSet, ZVPoint pos, int32_t player,
                        int32_t flags, int32_t constructBuffer, ZVAttribList attribs);
void SendDestroyBuilding(GE_Level* level, GenUnit* building, int32_t argument);
void SendUpgradeBuilding(GE_Level* level, GenUnit* building, int32_t researchItem);
// The new building, or null when refused or no place was found.
GenUnit* CreateBuilding(GE_Level* level, int32_t unitType, int32_t imageSet, ZVPoint pos, int32_t player,
                        uint32_t placeholderID, int32_t flags, int32_t constructBuffer, ZVAttribList attribs);
void DestroyBuilding(GE_Level* level, GenUnit* building);
void UpgradeBuilding(GE_Level* level, GenUnit* building);
// The sender's placeholder goes when its command is due, whatever becomes
// of the command: on the machine of the player named, and only a unit that
// is a placeholder.
void DropLocalPlaceholder(GE_Level* level, uint32_t placeholderID, int32_t player);
// The price of one more building of the type for the player.
void FigureCost(int32_t player, int32_t unitType, int32_t* result, int freeCount, bool noRepeatCharge);

// ---- recruits (1003, 1004); the recruit price is FigureCost of
// gs_figurecost.h
void SendCreateVehicle(GE_Level* level, int32_t unitType, int32_t imageSet, ZVPoint pos, int32_t player,
                       int32_t flags, int32_t buffer, ZVAttribList attribs, uint32_t parentID);
void SendDestroyVehicle(GE_Level* level, GenUnit* unit, int32_t argument);

// ---- reward and event flags (1006, 1007, 1013)
void SendCreateRewardFlag(GE_Level* level, int32_t flagType, int32_t imageSet, ZVPoint pos, int32_t player,
                          int32_t flags, uint32_t targetID, int32_t reward);
void SendDestroyRewardFlag(GE_Level* level, GenUnit* flag, int32_t argument);
void SendDestroyEventFlag(GE_Level* level, GenUnit* flag, int32_t argument);
void CreateRewardFlag(GE_Level* level, int32_t flagType, int32_t imageSet, ZVPoint pos, int32_t player,
                      int32_t flags, uint32_t targetID, int32_t reward);
// Nonzero when the target carries an attack flag of the player.
int32_t AttackFlagPresent(GE_Level* level, int32_t player, uint32_t targetID);

// ---- cheats (1008)
void SendCheatCode(int32_t code, int32_t argument);
void DoCheatCode(int32_t code, int32_t argument);

// ---- player spells (1009)
void SendPlayerSpell(int32_t spell, int32_t player, int32_t x, int32_t y, uint32_t targetID, int32_t cost);
void DoPlayerCastSpell(uint32_t spell, uint32_t placeholderID, int32_t player, int32_t x, int32_t y,
                       uint32_t targetID, int32_t cost);
// The spell unit a spell makes against the target, or 0.
uint32_t GetSpellUnitType(uint32_t spell, GenUnit* target);

// ---- guild actions (1010)
void SendGuildAction(int32_t code, int32_t unitID, ZVPoint pos);
void DoGuildAction(int32_t code, uint32_t unitID, ZVPoint pos);

// ---- unit names (1012)
void SendSetUnitName(uint32_t unitID, const ZVString& name);
void DoSetUnitName(uint32_t unitID, const ZVString& name);
