#pragma once
// GEPlayerColors: the player colours units are drawn in. Each of ten
// colour slots (0 to 7 the players, 8 highlight, 9 dead) keeps a colour and
// a work palette in the screen's pixel format whose unit range (palette
// entries start to end, inclusive, 0 to 0 by default) ramps from a dark
// shade of the colour up to the colour; a unit sprite's palette takes the
// range of its player's slot before the sprite is drawn (CopyUnitRange).
// Whether that happens at all is the static flag _usePlayerColors (on by
// default).
//
// Ownership: one process-wide instance, made on first use (Instance) and
// deleted by SetInstance(nullptr); it owns its work palettes (one
// reference each). Game thread only.

#include <cstdint>

class ZVPalette;

class GEPlayerColors {
 public:
  static constexpr int32_t kSlots = 10;

  static GEPlayerColors* Instance();
  // Deletes the current instance (if another) and installs this one.
  static void SetInstance(GEPlayerColors* colours);

  static bool _usePlayerColors;
  static bool UsePlayerColors() { return _usePlayerColors; }
  static void UsePlayerColors(bool on) { _usePlayerColors = on; }

  GEPlayerColors() = default;
  ~GEPlayerColors();
  GEPlayerColors(const GEPlayerColors&) = delete;
  GEPlayerColors& operator=(const GEPlayerColors&) = delete;

  int32_t GetUnitRangeStart() const { return mUnitStart; }
  int32_t GetUnitRangeEnd() const { return mUnitEnd; }
  // Clamped to 0..255; they take effect at the next SetColor.
  void SetUnitRangeStart(int32_t index);
  void SetUnitRangeEnd(int32_t index);

  // The slot's colour (0x80RRGGBB) and its work palette in pixel format
  // `format` (2: 1-5-5-5, 3: 5-6-5). A slot outside 0..9 is ignored.
  void SetColor(int32_t slot, uint32_t colour, int32_t format);
  // 0x80000000 for a slot without a colour.
  uint32_t GetColor(int32_t slot) const;
  // The colour as a work pixel; 0 for a slot without a colour.
  uint32_t GetWorkColor(int32_t slot) const;
  // The slot's unit range of work pixels into the same entries of a
  // collapsed palette; nothing for a slot without a colour or an RGB
  // palette.
  void CopyUnitRange(int32_t slot, ZVPalette* palette) const;
  ZVPalette* GetWorkPalette(int32_t slot) const;

 private:
  ZVPalette* mWork[kSlots] = {};
  uint32_t mColor[kSlots] = {};
  uint32_t mWorkColor[kSlots] = {};
  int32_t mUnitStart = 0;
  int32_t mUnitEnd = 0;
};
