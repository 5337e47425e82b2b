#pragma once
// ObjDrawList: the level's list of unit parts in drawing order. Unit
// images report here whenever a part is built, moves or is released; the
// depth-sorted list of the isometric world derives from it.
//
// Ownership: the level owns its list (GE_Level::SetDrawList). Game thread
// only.

#include <cstdint>

class GenUnit;
class IsoObjYEntry;
class UnitIMGPartEntry;

class ObjDrawList {
 public:
  ObjDrawList() = default;
  ObjDrawList(const ObjDrawList&) = delete;
  ObjDrawList& operator=(const ObjDrawList&) = delete;

  // ---- the virtual interface, in slot order
  virtual ~ObjDrawList() = default;
  virtual void Clear() = 0;
  // Takes the part out of the list (nothing when it is not listed).
  virtual void Remove(UnitIMGPartEntry* part) = 0;
  virtual void Add(GenUnit* unit) = 0;
  virtual void AddPart(GenUnit* unit, int32_t partIndex) = 0;
  // Lists the part, or moves it to where it now belongs.
  virtual void UpdatePart(GenUnit* unit, int32_t partIndex) = 0;
  // UpdatePart for every part of the unit.
  virtual void Update(GenUnit* unit) = 0;
  virtual void Validate() = 0;

  uint32_t mState = 1;
};
