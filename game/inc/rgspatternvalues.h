#pragma once
// A low and high bound, and the generator constants' per-pattern ranges
// (distribution range, clump range) that the surface chart reads. Values.
// Game logic thread only.
//
// Stored forms (no header; little-endian LONGs): RGSRange is low, high.
// RGSPatternValues is written as "RGC3": distribution low, high, clump low,
// high. Under any other class-wide versionID ("RGC1", "RGC2") the reader
// takes the same four values and then reads and drops two more.

#include <cstdint>

class ibstream;
class obstream;

class RGSRange {
 public:
  RGSRange() : mLow(0), mHigh(100) {}
  RGSRange(int32_t low, int32_t high) : mLow(low), mHigh(high) {}
  RGSRange(const RGSRange&) = default;
  RGSRange& operator=(const RGSRange&) = default;

  int32_t GetLow() const { return mLow; }
  int32_t GetHigh() const { return mHigh; }
  void SetLow(int32_t low) { mLow = low; }
  void SetHigh(int32_t high) { mHigh = high; }

  friend obstream& operator<<(obstream& out, const RGSRange& range);
  friend ibstream& operator>>(ibstream& in, RGSRange& range);

 private:
  int32_t mLow;
  int32_t mHigh;
};

obstream& operator<<(obstream& out, const RGSRange& range);
ibstream& operator>>(ibstream& in, RGSRange& range);

class RGSPatternValues {
 public:
  // Process-wide read version of the stored form; "RGC3" at start-up. The
  // constant-set reader sets it from its own version.
  static uint32_t versionID;
  static const uint32_t kStartVersionID;
  static void ResetVersionID();

  RGSPatternValues();  // distribution 0..100, clump 0..20
  // The two further values are ignored.
  RGSPatternValues(RGSRange distribution, RGSRange clump, int32_t, int32_t);
  RGSPatternValues(const RGSPatternValues&) = default;
  RGSPatternValues& operator=(const RGSPatternValues&) = default;

  void SetDistRange(int32_t low, int32_t high) { mDistRange = RGSRange(low, high); }
  RGSRange GetDistRange() const { return mDistRange; }
  void SetClumpRange(int32_t low, int32_t high) { mClumpRange = RGSRange(low, high); }
  RGSRange GetClumpRange() const { return mClumpRange; }

  friend obstream& operator<<(obstream& out, const RGSPatternValues& values);
  friend ibstream& operator>>(ibstream& in, RGSPatternValues& values);

 private:
  RGSRange mDistRange;
  RGSRange mClumpRange;
};

obstream& operator<<(obstream& out, const RGSPatternValues& values);
ibstream& operator>>(ibstream& in, RGSPatternValues& values);
