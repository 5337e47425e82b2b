#pragma once
// A unit access for tests: a table of made-up units, each with its unique
// identifier, level and 16.16 position. Units and levels are made-up
// addresses that are only compared, never followed. Install it with
// ZVUnitAccess::SetInstance (which then owns it); remove a unit from the
// table to have it vanish from its level.

#include <cstdint>
#include <map>

#include "math3d.h"
#include "zvunitaccess.h"

class FakeUnitAccess : public ZVUnitAccess {
 public:
  struct Unit {
    uint32_t id = 0;
    GE_Level* level = nullptr;
    netVec3 pos;
  };

  // The addresses of made-up unit n and level n.
  static GenUnit* UnitAt(int n) { return reinterpret_cast<GenUnit*>(static_cast<uintptr_t>(0x1000 + 16 * n)); }
  static GE_Level* LevelAt(int n) {
    return reinterpret_cast<GE_Level*>(static_cast<uintptr_t>(0x100000 + 16 * n));
  }

  // Adds (or replaces) unit n with its identifier, level and position.
  GenUnit* Add(int n, uint32_t id, GE_Level* level, const gmVector3& pos) {
    units[UnitAt(n)] = Unit{id, level, netVec3(pos)};
    return UnitAt(n);
  }

  GE_Level* GetLevel(const GenUnit* unit) const override {
    const auto it = units.find(unit);
    return it == units.end() ? nullptr : it->second.level;
  }
  uint32_t GetUniqueID(const GenUnit* unit) const override {
    const auto it = units.find(unit);
    return it == units.end() ? 0 : it->second.id;
  }
  netVec3 GetPos(const GenUnit* unit) const override {
    const auto it = units.find(unit);
    return it == units.end() ? netVec3() : it->second.pos;
  }
  GenUnit* FindUnitID(GE_Level* level, uint32_t id) const override {
    if (!level || id == 0) return nullptr;
    for (const auto& [unit, u] : units)
      if (u.level == level && u.id == id) return const_cast<GenUnit*>(unit);
    return nullptr;
  }

  std::map<const GenUnit*, Unit> units;
};
