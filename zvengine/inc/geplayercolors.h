#pragma once
// GEPlayerColors: the player colours units are drawn in. Each of ten
// colour slots (0 to 7 the players, 8 white, 9 grey) keeps a full palette
// holding the slot's colour ramps and a work palette, a copy of it in the
// screen's pixel format:
// - the large range (entries start to end, inclusive) ramps from black up
//   to the colour at its middle and on towards white; the middle entry is
//   the slot's colour (GetColor, GetWorkColor);
// - the unit range ramps from a dark shade of the colour towards it; a unit
//   sprite's palette takes that range of its player's slot before the
//   sprite is drawn (CopyUnitRange). Whether that happens at all is the
//   static flag _usePlayerColors (on by default).
// Load builds every slot from the "PLYR" palette resource (entry n + 1 is
// slot n's colour), and "PLY1" to "PLY8" replace slots 0 to 7 whole.
// Ranges are palette entries, clamped to 0..255.
//
// Ownership: one process-wide instance, gpPlayerColors, made on first use
// (Instance) and deleted by SetInstance(nullptr) or Delete. It holds one
// reference to each of its twenty palettes, made by Load; until then the
// slots have none and every operation on them does nothing. Game thread
// only.

#include <cstdint>

class ZVPalette;

class GEPlayerColors;
extern GEPlayerColors* gpPlayerColors;

// Final: the destructor is not virtual.
class GEPlayerColors final {
 public:
  static constexpr int32_t kSlots = 10;

  static GEPlayerColors* Instance();
  // Deletes the current instance (if another) and installs this one.
  static void SetInstance(GEPlayerColors* colours);
  static void Delete() { SetInstance(nullptr); }

  static bool _usePlayerColors;
  static bool UsePlayerColors() { return _usePlayerColors; }
  static void UsePlayerColors(bool on) { _usePlayerColors = on; }

  GEPlayerColors() = default;
  ~GEPlayerColors();
  GEPlayerColors(const GEPlayerColors&) = delete;
  GEPlayerColors& operator=(const GEPlayerColors&) = delete;

  // ---- building the slots (false for a slot outside 0..9 or without
  // palettes)
  // A non-zero pixel format (2: 1-5-5-5, 3: 5-6-5) replaces the stored
  // one; the work palette becomes a copy of the full palette in the stored
  // format (any other format: an unconverted copy).
  virtual bool SetWorkFormat(int32_t slot, int32_t format);
  // The palette whole as the slot's full palette.
  virtual bool SetPalette(int32_t slot, const ZVPalette* palette);
  // The "PALT" resource with that identifier; false when there is none.
  virtual bool SetPalette(int32_t slot, uint32_t paletteID);
  // The slot's unit range of work pixels into the same entries, and its
  // large range of them from entry first on, of a collapsed palette;
  // nothing for a slot outside 0..9, one without a collapsed work palette,
  // or an RGB target. Entries past 255 are not written.
  virtual void CopyUnitRange(int32_t slot, ZVPalette* palette) const;
  virtual void CopyFullRange(int32_t slot, ZVPalette* palette, int32_t first) const;
  // Builds the slot's ramps from one colour (0x80RRGGBB) into its full
  // palette, then rebuilds its work palette.
  virtual void SetColor(int32_t slot, uint32_t colour);
  // The full palette's entry at the large range middle as 0x80RRGGBB;
  // 0x80000000 for a slot without palettes.
  virtual uint32_t GetColor(int32_t slot) const;
  // The work palette's pixel at the large range middle; 0 for a slot
  // without a collapsed work palette.
  virtual uint32_t GetWorkColor(int32_t slot) const;
  // Builds all ten slots from the palette resources; 0 stands for "PLYR".
  virtual bool Load(uint32_t paletteID);

  // ---- queries
  ZVPalette* GetWorkPalette(int32_t slot) const;
  ZVPalette* GetFullPalette(int32_t slot) const;

  // ---- ranges (clamped to 0..255; they take effect at the next
  // SetColor). Load recomputes the counts and the middle, and makes the
  // large range 1 to 2 x unit count + 1 when its start equals its end.
  int32_t GetLargeRangeStart() const { return mLargeStart; }
  int32_t GetLargeRangeEnd() const { return mLargeEnd; }
  int32_t GetLargeRangeMiddle() const { return mLargeMiddle; }
  void SetLargeRangeStart(int32_t index);
  void SetLargeRangeEnd(int32_t index);
  int32_t GetUnitRangeStart() const { return mUnitStart; }
  int32_t GetUnitRangeEnd() const { return mUnitEnd; }
  void SetUnitRangeStart(int32_t index);
  void SetUnitRangeEnd(int32_t index);

 private:
  // The counts and the middle follow the ends, so the entries GetColor
  // reads and the copies write are those SetColor builds.
  void UpdateLargeRange();
  void UpdateUnitRange() { mUnitCount = mUnitEnd - mUnitStart + 1; }

  ZVPalette* mWork[kSlots] = {};
  ZVPalette* mFull[kSlots] = {};
  int32_t mWorkFormat = 0;
  int32_t mLargeStart = 0, mLargeEnd = 0, mLargeCount = 1;
  int32_t mUnitStart = 0, mUnitEnd = 0, mUnitCount = 1;
  int32_t mLargeMiddle = 0;
};
