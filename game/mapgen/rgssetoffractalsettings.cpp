/*
 * Holds fractal settings keyed by ID, on the same keyed-set template as the distribution patterns
 * but with its own rules for "NONE". The class forwards library, binary stream and log calls to
 * the set, and turns its bool answers into 1 or 0.
 */
#include "rgssetoffractalsettings.h"

#include "rgskeyedset_impl.h"

struct RGSFractalSetTraits {
  static uint32_t KeyOf(const RGSFractalSettings& s) { return s.GetID(); }
  // Nothing is held back on writing, not even a "NONE" entry. Since Keeps refuses that key, such
  // an entry is lost over a write and a read.
  static bool Writes(uint32_t) { return true; }
  // The key decides, not the ID inside the settings, so changing that ID in place does not change
  // what the entry is written under.
  static uint32_t WrittenID(uint32_t key, const RGSFractalSettings&) { return key; }
  // An entry under "NONE" is read in full (the next one follows it) and
  // then dropped.
  static bool Keeps(uint32_t key, const RGSFractalSettings&) { return key != kRGSNoneID; }
  static constexpr bool kLettersOnly = true;
  static constexpr const char* kLogEnd = "\n\n";
  // ID, name (at least its NUL), exponent, scale, offset.
  static constexpr int32_t kMinStored = 4 + 1 + 4 + 4 + 4;
  static constexpr const char* kWhat = "Fractal settings set";
};

template class RGSKeyedSet<RGSFractalSettings, RGSFractalSetTraits>;

RGSSetOfFractalSettings::RGSSetOfFractalSettings() = default;

RGSSetOfFractalSettings::~RGSSetOfFractalSettings() = default;

// Answers 1 whatever the set did with the settings.
int32_t RGSSetOfFractalSettings::AddFractalSettings(const RGSFractalSettings& settings) {
  mSet.Add(settings);
  return 1;
}

int32_t RGSSetOfFractalSettings::Serialize(uint32_t type, ZVLibOutputHelper& helper) const {
  return mSet.Serialize(type, helper) ? 1 : 0;
}

int32_t RGSSetOfFractalSettings::Unserialize(uint32_t type, ZVLibHeader* library) {
  return mSet.Unserialize(type, library) ? 1 : 0;
}

void RGSSetOfFractalSettings::LogIt() { mSet.LogIt(); }

obstream& operator<<(obstream& out, const RGSSetOfFractalSettings& set) {
  set.mSet.Write(out);
  return out;
}

ibstream& operator>>(ibstream& in, RGSSetOfFractalSettings& set) {
  set.mSet.Read(in);
  return in;
}

std::ostream& operator<<(std::ostream& os, const RGSSetOfFractalSettings& set) { return RGSWriteStandard(os, set); }

std::istream& operator>>(std::istream& is, RGSSetOfFractalSettings& set) { return RGSReadStandard(is, set); }
