#include "rgssetoflayoutpatterns.h"

#include "rgskeyedset_impl.h"

struct RGSLayoutPatternSetTraits {
  static uint32_t KeyOf(const RGSLayoutPattern& p) { return p.GetID(); }
  static bool Writes(uint32_t) { return true; }
  // A pattern renamed in place through GetPattern goes out under its new
  // identifier, and so comes back under it.
  static uint32_t WrittenID(uint32_t, const RGSLayoutPattern& p) { return p.GetID(); }
  static bool Keeps(uint32_t, const RGSLayoutPattern&) { return true; }
  static constexpr bool kLettersOnly = true;
  static constexpr const char* kLogEnd = "\n\n";
  // The fields of the oldest form: ID, name (at least its NUL), terrain
  // override, type, region, resolution, node count, lair count.
  static constexpr int32_t kMinStored = 4 + 1 + 4 * 6;
  static constexpr const char* kWhat = "Layout pattern set";
};

template class RGSKeyedSet<RGSLayoutPattern, RGSLayoutPatternSetTraits>;

RGSSetOfLayoutPatterns::RGSSetOfLayoutPatterns() = default;

RGSSetOfLayoutPatterns::~RGSSetOfLayoutPatterns() = default;

int32_t RGSSetOfLayoutPatterns::AddPattern(const RGSLayoutPattern& pattern) {
  mSet.Add(pattern);
  return 1;
}

int32_t RGSSetOfLayoutPatterns::Serialize(uint32_t type, ZVLibOutputHelper& helper) const {
  return mSet.Serialize(type, helper) ? 1 : 0;
}

int32_t RGSSetOfLayoutPatterns::Unserialize(uint32_t type, ZVLibHeader* library) {
  return mSet.Unserialize(type, library) ? 1 : 0;
}

void RGSSetOfLayoutPatterns::LogIt() { mSet.LogIt(); }

obstream& operator<<(obstream& out, const RGSSetOfLayoutPatterns& set) {
  set.mSet.Write(out);
  return out;
}

ibstream& operator>>(ibstream& in, RGSSetOfLayoutPatterns& set) {
  set.mSet.Read(in);
  return in;
}

std::ostream& operator<<(std::ostream& os, const RGSSetOfLayoutPatterns& set) { return RGSWriteStandard(os, set); }

std::istream& operator>>(std::istream& is, RGSSetOfLayoutPatterns& set) { return RGSReadStandard(is, set); }

int32_t RGSSetOfLayoutPatterns::GetPatternConst(uint32_t key, RGSLayoutPattern& out) const {
  auto it = mSet.Entries().find(key);
  if (it == mSet.Entries().end()) return 0;
  out = it->second;
  return 1;
}

RGSLayoutPattern& RGSSetOfLayoutPatterns::GetPattern(uint32_t key) {
  // One fallback for every layout set, made on first use and kept for the
  // program's life; callers that test presence use Contains.
  static RGSLayoutPattern fallback;
  fallback.SetName("NoNameFound");
  RGSLayoutPattern* found = mSet.Find(key);
  return found ? *found : fallback;
}
