/*
 * Holds distribution patterns keyed by ID, leaving the work to a shared keyed-set template that
 * the traits struct fits to this record. Library entries pass through Serialize and Unserialize,
 * binary streams through the bstream operators to the set's Write and Read, and standard streams
 * through shared helpers.
 */
#include "rgssetofdistpatterns.h"

#include "rgskeyedset_impl.h"

struct RGSDistPatternSetTraits {
  static uint32_t KeyOf(const RGSDistributionPattern& p) { return p.GetID(); }
  // "NONE" is where GetPattern parks a lookup of nothing: never stored.
  static bool Writes(uint32_t key) { return key != kRGSNoneID; }
  // An entry goes out under its key in the set, even where the pattern's own ID has since come to
  // differ.
  static uint32_t WrittenID(uint32_t key, const RGSDistributionPattern&) { return key; }
  // Stricter than Writes, which sees the key alone: a pattern whose own ID is "NONE" is refused
  // here even under a usable key.
  static bool Keeps(uint32_t key, const RGSDistributionPattern& p) {
    return key != kRGSNoneID && p.GetID() != kRGSNoneID;
  }
  static constexpr bool kLettersOnly = true;
  static constexpr const char* kLogEnd = "";
  // ID, name (at least its NUL), two flags, node count.
  static constexpr int32_t kMinStored = 4 + 1 + 4 + 4 + 4;
  static constexpr const char* kWhat = "Distribution pattern set";
};

// Must stay below the complete traits and the implementation header, since instantiating the
// members needs both.
template class RGSKeyedSet<RGSDistributionPattern, RGSDistPatternSetTraits>;

RGSSetOfDistPatterns::RGSSetOfDistPatterns() = default;

RGSSetOfDistPatterns::~RGSSetOfDistPatterns() = default;

// The 1 is fixed and tells nothing about whether the ID was already present.
int32_t RGSSetOfDistPatterns::AddPattern(const RGSDistributionPattern& pattern) {
  mSet.Add(pattern);
  return 1;
}

int32_t RGSSetOfDistPatterns::Serialize(uint32_t type, ZVLibOutputHelper& helper) const {
  return mSet.Serialize(type, helper) ? 1 : 0;
}

int32_t RGSSetOfDistPatterns::Unserialize(uint32_t type, ZVLibHeader* library) {
  return mSet.Unserialize(type, library) ? 1 : 0;
}

void RGSSetOfDistPatterns::LogIt() { mSet.LogIt(); }

obstream& operator<<(obstream& out, const RGSSetOfDistPatterns& set) {
  set.mSet.Write(out);
  return out;
}

ibstream& operator>>(ibstream& in, RGSSetOfDistPatterns& set) {
  set.mSet.Read(in);
  return in;
}

std::ostream& operator<<(std::ostream& os, const RGSSetOfDistPatterns& set) { return RGSWriteStandard(os, set); }

std::istream& operator>>(std::istream& is, RGSSetOfDistPatterns& set) { return RGSReadStandard(is, set); }
