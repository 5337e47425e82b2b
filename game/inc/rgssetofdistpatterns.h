#pragma once
// The distribution patterns of a constant set (region, terrain, surface and
// landscape patterns) or of a mission template, keyed by each pattern's
// identifier. A value; its owner holds it. Game logic thread only.
//
// What sets it apart from its siblings (see rgskeyedset.h for the shared
// design): GetPattern of an absent key stores a default pattern (identifier
// "NONE") under it; the stream writer leaves out every entry under "NONE"
// and the reader drops an entry whose key or pattern identifier is "NONE",
// while the library form keeps them; the log ends after the patterns.

#include <cstdint>
#include <iosfwd>

#include "rgsdistpattern.h"
#include "rgskeyedset.h"

class ZVLibHeader;
class ZVLibOutputHelper;
struct RGSDistPatternSetTraits;

class RGSSetOfDistPatterns {
 public:
  RGSSetOfDistPatterns();
  RGSSetOfDistPatterns(const RGSSetOfDistPatterns&) = default;
  RGSSetOfDistPatterns& operator=(const RGSSetOfDistPatterns&) = default;
  virtual ~RGSSetOfDistPatterns();

  // ---- queries
  int32_t GetSize() const { return mSet.Size(); }
  int32_t Contains(uint32_t key) const { return mSet.Contains(key) ? 1 : 0; }
  // The index must lie in [0, GetSize()) (std::out_of_range otherwise).
  RGSDistributionPattern& GetPatternByIndex(int32_t index) { return mSet.AtIndex(index); }
  // 1 and a copy, or 0 and nothing copied for an index outside the set.
  int32_t GetPatternByIndexConst(int32_t index, RGSDistributionPattern& out) const {
    return mSet.CopyAtIndex(index, out) ? 1 : 0;
  }
  uint32_t MakeID(const ZVString& name) const { return mSet.MakeID(name); }

  // ---- changes
  // Stores a copy under the pattern's own identifier; always 1.
  int32_t AddPattern(const RGSDistributionPattern& pattern);
  RGSDistributionPattern& GetPattern(uint32_t key) { return mSet.GetOrAdd(key); }
  void RemovePattern(uint32_t key) { mSet.Remove(key); }

  // ---- library form: the owner has added the type with room for
  // GetSize() entries. Serialize answers 1 when the stream has no error;
  // Unserialize 0 when an entry's data could not be read.
  int32_t Serialize(uint32_t type, ZVLibOutputHelper& helper) const;
  int32_t Unserialize(uint32_t type, ZVLibHeader* library);

  virtual void LogIt();

  friend obstream& operator<<(obstream& out, const RGSSetOfDistPatterns& set);
  friend ibstream& operator>>(ibstream& in, RGSSetOfDistPatterns& set);

 private:
  RGSKeyedSet<RGSDistributionPattern, RGSDistPatternSetTraits> mSet;
};

// The stream form; errors are the stream's. The standard-stream forms lay
// a binary stream over the given one and mark it failed on an error.
obstream& operator<<(obstream& out, const RGSSetOfDistPatterns& set);
ibstream& operator>>(ibstream& in, RGSSetOfDistPatterns& set);
std::ostream& operator<<(std::ostream& out, const RGSSetOfDistPatterns& set);
std::istream& operator>>(std::istream& in, RGSSetOfDistPatterns& set);
