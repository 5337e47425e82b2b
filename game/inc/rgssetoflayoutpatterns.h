#pragma once
// The layout patterns of a mission template (its unit patterns and its
// force patterns), keyed by each pattern's identifier. A value; its owner
// holds it. Game logic thread only.
//
// What sets it apart from its siblings (see rgskeyedset.h for the shared
// design): GetPattern never adds: an absent key gives one fallback pattern
// shared by every layout set, renamed "NoNameFound" on every call; both
// stored forms write each pattern under its own identifier, not its key, so
// a pattern whose identifier was changed in place comes back under the new
// one; the readers drop nothing; the log ends with a blank line.

#include <cstdint>
#include <iosfwd>

#include "rgskeyedset.h"
#include "rgslayoutpattern.h"

class ZVLibHeader;
class ZVLibOutputHelper;
struct RGSLayoutPatternSetTraits;

class RGSSetOfLayoutPatterns {
 public:
  RGSSetOfLayoutPatterns();
  RGSSetOfLayoutPatterns(const RGSSetOfLayoutPatterns&) = default;
  RGSSetOfLayoutPatterns& operator=(const RGSSetOfLayoutPatterns&) = default;
  virtual ~RGSSetOfLayoutPatterns();

  // ---- queries
  int32_t GetSize() const { return mSet.Size(); }
  int32_t Contains(uint32_t key) const { return mSet.Contains(key) ? 1 : 0; }
  // The index must lie in [0, GetSize()) (std::out_of_range otherwise).
  RGSLayoutPattern& GetPatternByIndex(int32_t index) { return mSet.AtIndex(index); }
  // 1 and a copy, or 0 and nothing copied for an index outside the set.
  int32_t GetPatternByIndexConst(int32_t index, RGSLayoutPattern& out) const {
    return mSet.CopyAtIndex(index, out) ? 1 : 0;
  }
  // 1 and a copy, or 0 and nothing copied for an absent key.
  int32_t GetPatternConst(uint32_t key, RGSLayoutPattern& out) const;
  uint32_t MakeID(const ZVString& name) const { return mSet.MakeID(name); }

  // ---- changes
  // Stores a copy under the pattern's own identifier; always 1.
  int32_t AddPattern(const RGSLayoutPattern& pattern);
  // The pattern under the key, or the shared fallback (see above).
  RGSLayoutPattern& GetPattern(uint32_t key);
  void RemovePattern(uint32_t key) { mSet.Remove(key); }

  // ---- library form (see RGSSetOfDistPatterns)
  int32_t Serialize(uint32_t type, ZVLibOutputHelper& helper) const;
  int32_t Unserialize(uint32_t type, ZVLibHeader* library);

  virtual void LogIt();

  friend obstream& operator<<(obstream& out, const RGSSetOfLayoutPatterns& set);
  friend ibstream& operator>>(ibstream& in, RGSSetOfLayoutPatterns& set);

 private:
  RGSKeyedSet<RGSLayoutPattern, RGSLayoutPatternSetTraits> mSet;
};

obstream& operator<<(obstream& out, const RGSSetOfLayoutPatterns& set);
ibstream& operator>>(ibstream& in, RGSSetOfLayoutPatterns& set);
std::ostream& operator<<(std::ostream& out, const RGSSetOfLayoutPatterns& set);
std::istream& operator>>(std::istream& in, RGSSetOfLayoutPatterns& set);
