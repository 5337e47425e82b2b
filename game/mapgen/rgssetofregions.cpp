/*
 * Holds regions keyed by their region type, again through the keyed-set template and a traits
 * struct. Library and binary stream calls forward to the set, while standard streams use the
 * shared helpers.
 */
#include "rgssetofregions.h"

#include "rgskeyedset_impl.h"

struct RGSRegionSetTraits {
  static uint32_t KeyOf(const RGSRegion& r) { return r.GetRegionType(); }
  static bool Writes(uint32_t) { return true; }
  // Written under the key it is held by, so a region whose type was changed in place still goes
  // out under the old one.
  static uint32_t WrittenID(uint32_t key, const RGSRegion&) { return key; }
  // A region under "NONE" survives reading, unlike in the distribution and fractal sets, which
  // drop that key.
  static bool Keeps(uint32_t, const RGSRegion&) { return true; }
  static constexpr bool kLettersOnly = false;
  static constexpr const char* kLogEnd = "\n\n";
  // Type, name (at least its NUL), three pattern IDs, two values.
  static constexpr int32_t kMinStored = 4 + 1 + 4 * 5;
  static constexpr const char* kWhat = "Region set";
};

template class RGSKeyedSet<RGSRegion, RGSRegionSetTraits>;

RGSSetOfRegions::RGSSetOfRegions() = default;

RGSSetOfRegions::~RGSSetOfRegions() = default;

// Answers 1 in every case, so it cannot serve as a test for a duplicate type.
int32_t RGSSetOfRegions::AddRegion(const RGSRegion& region) {
  mSet.Add(region);
  return 1;
}

int32_t RGSSetOfRegions::Serialize(uint32_t type, ZVLibOutputHelper& helper) const {
  return mSet.Serialize(type, helper) ? 1 : 0;
}

int32_t RGSSetOfRegions::Unserialize(uint32_t type, ZVLibHeader* library) {
  return mSet.Unserialize(type, library) ? 1 : 0;
}

void RGSSetOfRegions::LogIt() { mSet.LogIt(); }

obstream& operator<<(obstream& out, const RGSSetOfRegions& set) {
  set.mSet.Write(out);
  return out;
}

ibstream& operator>>(ibstream& in, RGSSetOfRegions& set) {
  set.mSet.Read(in);
  return in;
}

std::ostream& operator<<(std::ostream& os, const RGSSetOfRegions& set) { return RGSWriteStandard(os, set); }

std::istream& operator>>(std::istream& is, RGSSetOfRegions& set) { return RGSReadStandard(is, set); }
