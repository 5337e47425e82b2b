#pragma once
// The regions of a mission template, keyed by each region's type. A value;
// its owner holds it. Game logic thread only.
//
// What sets it apart from its siblings (see rgskeyedset.h for the shared
// design): GetRegion of an absent key stores a default region under it;
// MakeID takes a name's first four characters as they are (a character
// above 255 becomes "x"), where the others turn non-letters into "x"; the
// stored forms write and read every entry; the log ends with a blank line.

#include <cstdint>
#include <iosfwd>

#include "rgskeyedset.h"
#include "rgsregion.h"

class ZVLibHeader;
class ZVLibOutputHelper;
struct RGSRegionSetTraits;

class RGSSetOfRegions {
 public:
  RGSSetOfRegions();
  RGSSetOfRegions(const RGSSetOfRegions&) = default;
  RGSSetOfRegions& operator=(const RGSSetOfRegions&) = default;
  virtual ~RGSSetOfRegions();

  // ---- queries
  int32_t GetSize() const { return mSet.Size(); }
  int32_t Contains(uint32_t key) const { return mSet.Contains(key) ? 1 : 0; }
  // The index must lie in [0, GetSize()) (std::out_of_range otherwise).
  RGSRegion& GetRegionByIndex(int32_t index) { return mSet.AtIndex(index); }
  uint32_t MakeID(const ZVString& name) const { return mSet.MakeID(name); }

  // ---- changes
  // Stores a copy under the region's type; always 1.
  int32_t AddRegion(const RGSRegion& region);
  RGSRegion& GetRegion(uint32_t key) { return mSet.GetOrAdd(key); }
  void RemoveRegion(uint32_t key) { mSet.Remove(key); }

  // ---- library form (see RGSSetOfDistPatterns)
  int32_t Serialize(uint32_t type, ZVLibOutputHelper& helper) const;
  int32_t Unserialize(uint32_t type, ZVLibHeader* library);

  virtual void LogIt();

  friend obstream& operator<<(obstream& out, const RGSSetOfRegions& set);
  friend ibstream& operator>>(ibstream& in, RGSSetOfRegions& set);

 private:
  RGSKeyedSet<RGSRegion, RGSRegionSetTraits> mSet;
};

obstream& operator<<(obstream& out, const RGSSetOfRegions& set);
ibstream& operator>>(ibstream& in, RGSSetOfRegions& set);
std::ostream& operator<<(std::ostream& out, const RGSSetOfRegions& set);
std::istream& operator>>(std::istream& in, RGSSetOfRegions& set);
