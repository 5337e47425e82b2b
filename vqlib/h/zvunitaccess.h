#pragma once
// ZVUnitAccess: what the core library asks of the engine's units and levels.
// The core library never includes or links the engine; the engine installs
// its own access at start-up (SetInstance) and tests install a fake. Until
// one is installed, the access without an engine answers: no unit has a
// level or an identifier, no unit is found, every position is (0, 0, 0).
//
// Asked here (by the motion tracker): a unit's level, a unit by its unique
// identifier on a level, a unit's unique identifier and its position. Units
// and levels are the engine's GenUnit and GE_Level objects; the core library
// only passes their addresses back to the access.
//
// Ownership: the installed access belongs to this singleton; SetInstance
// deletes the access it replaces. The game's logic thread only.

#include <cstdint>

#include "math3d.h"

class GenUnit;   // the engine's unit
class GE_Level;  // the engine's level

class ZVUnitAccess {
 public:
  ZVUnitAccess() = default;
  virtual ~ZVUnitAccess() = default;
  ZVUnitAccess(const ZVUnitAccess&) = delete;
  ZVUnitAccess& operator=(const ZVUnitAccess&) = delete;

  // The unit is not null in any of these.
  virtual GE_Level* GetLevel(const GenUnit* unit) const = 0;
  virtual uint32_t GetUniqueID(const GenUnit* unit) const = 0;
  // The position in cell units, 16.16.
  virtual netVec3 GetPos(const GenUnit* unit) const = 0;
  // The level's unit with that identifier; null for identifier 0, an
  // unknown identifier or a null level.
  virtual GenUnit* FindUnitID(GE_Level* level, uint32_t id) const = 0;

  // The installed access, or the access without an engine.
  static ZVUnitAccess* Instance();
  // Deletes the installed access and installs the given one (nullptr: back
  // to the access without an engine).
  static void SetInstance(ZVUnitAccess* access);
};
