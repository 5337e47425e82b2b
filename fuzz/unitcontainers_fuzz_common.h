#pragma once
// Shared by fuzz_unitcontainers and its seed writer: a level that knows a
// few units by fixed identifiers, and the plainest unit class that can
// stand on it. The units never join the level's lists, so they are found
// through the level's own lookup here.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "bareunit.h"
#include "ge_level.h"
#include "ge_unit.h"

namespace unitcontainers_fuzz {

class PlainUnit : public BareUnit {
 public:
  PlainUnit(GE_Level* level, uint32_t id, uint32_t descID) : BareUnit(level, GEUNIT_KIND_VEHICLE) {
    Object().mUniqueID = id;
    Object().mDescID = descID;
  }

};

// Units 0x7, 0x101, 0x205, 0x206 and the local 0x80000000; the first two
// of description "TREE", the others "ROCK".
class FewUnitsLevel : public GE_Level {
 public:
  static constexpr uint32_t kIDs[] = {0x7, 0x101, 0x205, 0x206, 0x80000000u};

  FewUnitsLevel() {
    int n = 0;
    for (uint32_t id : kIDs) mUnits.push_back(new PlainUnit(this, id, n++ < 2 ? 0x54524545u : 0x524F434Bu));
  }
  ~FewUnitsLevel() override {
    // Their containers go as memory only: no side effects at the end.
    for (PlainUnit* u : mUnits) {
      u->_ForceRemovedFlag();
      delete u;
    }
  }

  GenUnit* FindUnitID(uint32_t id) override {
    for (PlainUnit* u : mUnits) {
      if (id != 0 && u->GetID() == id) return u;
    }
    return nullptr;
  }
  GenUnit* Unit(uint32_t id) { return FindUnitID(id); }

 private:
  std::vector<PlainUnit*> mUnits;
};

}  // namespace unitcontainers_fuzz
