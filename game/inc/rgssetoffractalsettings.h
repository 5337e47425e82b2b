#pragma once
// The fractal height settings of a constant set, keyed by each setting's
// identifier. A value; its owner holds it. Game logic thread only.
//
// What sets it apart from its siblings (see rgskeyedset.h for the shared
// design): GetFractalSettings of an absent key stores default settings
// under it; the stream writer writes every entry and the reader reads an
// entry under the key "NONE" in full and drops it; the log ends with a
// blank line.

#include <cstdint>
#include <iosfwd>

#include "rgsfractalsettings.h"
#include "rgskeyedset.h"

class ZVLibHeader;
class ZVLibOutputHelper;
struct RGSFractalSetTraits;

class RGSSetOfFractalSettings {
 public:
  RGSSetOfFractalSettings();
  RGSSetOfFractalSettings(const RGSSetOfFractalSettings&) = default;
  RGSSetOfFractalSettings& operator=(const RGSSetOfFractalSettings&) = default;
  virtual ~RGSSetOfFractalSettings();

  // ---- queries
  int32_t GetSize() const { return mSet.Size(); }
  // The index must lie in [0, GetSize()) (std::out_of_range otherwise).
  RGSFractalSettings& GetFractalSettingsByIndex(int32_t index) { return mSet.AtIndex(index); }
  uint32_t MakeID(const ZVString& name) const { return mSet.MakeID(name); }

  // ---- changes
  // Stores a copy under the settings' own identifier; always 1.
  int32_t AddFractalSettings(const RGSFractalSettings& settings);
  RGSFractalSettings& GetFractalSettings(uint32_t key) { return mSet.GetOrAdd(key); }
  void RemoveFractalSettings(uint32_t key) { mSet.Remove(key); }

  // ---- library form (see RGSSetOfDistPatterns)
  int32_t Serialize(uint32_t type, ZVLibOutputHelper& helper) const;
  int32_t Unserialize(uint32_t type, ZVLibHeader* library);

  virtual void LogIt();

  friend obstream& operator<<(obstream& out, const RGSSetOfFractalSettings& set);
  friend ibstream& operator>>(ibstream& in, RGSSetOfFractalSettings& set);

 private:
  RGSKeyedSet<RGSFractalSettings, RGSFractalSetTraits> mSet;
};

obstream& operator<<(obstream& out, const RGSSetOfFractalSettings& set);
ibstream& operator>>(ibstream& in, RGSSetOfFractalSettings& set);
std::ostream& operator<<(std::ostream& out, const RGSSetOfFractalSettings& set);
std::istream& operator>>(std::istream& in, RGSSetOfFractalSettings& set);
