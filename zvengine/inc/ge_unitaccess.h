#pragma once
// GE_UnitAccess: the engine's answer to what the core library asks of
// units and levels (the motion tracker finds its target units through it).
// The engine's global data installs it; tests may install it themselves.
// Stateless; the game's logic thread only.

#include "zvunitaccess.h"

class GE_UnitAccess : public ZVUnitAccess {
 public:
  GE_Level* GetLevel(const GenUnit* unit) const override;
  uint32_t GetUniqueID(const GenUnit* unit) const override;
  netVec3 GetPos(const GenUnit* unit) const override;
  GenUnit* FindUnitID(GE_Level* level, uint32_t id) const override;
};
