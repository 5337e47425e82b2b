#pragma once
// Making mobile units (heroes, henchmen, monsters) as the game's commands,
// the recruit orders and the script built-ins do: CreateVehicle pays,
// allocates, sets up and reports a unit at once; DelayedCreateVehicle pays
// now and starts a guild's recruit timer, whose end calls CreateVehicle.
// The units belong to their level. Game logic thread only.

#include <cstdint>

#include "zvattriblist.h"
#include "zvpoint.h"

class GE_Level;
class VehicleDesc;
class VehicleRec;

// Creation flags.
enum : int32_t {
  VEHICLE_GENERATE_ATTRIBUTES = 0x1,  // runs "Generate_Character_Attributes"; clears the units under it
  VEHICLE_FREE_NAMED = 0x2,           // free, and takes the guild's pending name
  VEHICLE_FREE = 0x4,                 // free
};

// The unit factory's class for kind 1.
VehicleRec* NewVehicleObject(GE_Level* level);

// The new unit, or null when the type is unknown (not a mobile type), the
// owner cannot pay (string 31 in its feed), the guild is full, the level
// made no unit or no free place was found. Player 7 never pays; flags 2
// and 4 make it free. A guild (a building's identifier) takes the unit as
// a member; given attributes overwrite the start attributes.
VehicleRec* CreateVehicle(GE_Level* level, uint32_t type, uint32_t imageArg, ZVPoint position, int32_t player,
                          int32_t flags, int32_t size, const ZVAttribList& attributes, uint32_t guild);

// The guild named by guild pays the type's cost now and records what to
// recruit (type, flags, pending name, start tick and delay); its recruit
// order makes the unit later. Nothing happens, and nothing is spent, for a
// missing guild or owner, an unknown type, a recruit already running, a
// full guild or too little gold (string 31 in the feed).
void DelayedCreateVehicle(GE_Level* level, uint32_t type, uint32_t imageArg, ZVPoint position, int32_t player,
                          int32_t flags, int32_t size, const ZVAttribList& attributes, uint32_t guild);

// The ticks a guild waits before its recruit appears: the description's
// extraValue, the one run value no other rule reads (10000, ten seconds of
// game ticks, for records that predate it).
int32_t VehicleRecruitDelay(const VehicleDesc& desc);
