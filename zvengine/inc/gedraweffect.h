#pragma once
// GEDrawEffect: how a unit is drawn, in one 32-bit word:
//   bits 0-7   effect kind (0xFF: none, the value of a unit without an
//              override; the engine itself makes 8, translucency 0-9)
//   bits 8-23  effect level
//   bits 24-31 palette number: the key of a remap palette in the shared
//              cache below; a number the cache does not hold means none
// Stored form: the word as four bytes little-endian, written and read as a
// four-character identifier (kind, level low, level high, palette).
//
// The palette cache: at most 8 entries of (number, palette), shared by the
// whole process. The game registers its remap palettes (numbers 1 to 3)
// while it loads its static data and releases them at shut-down
// (ReleaseStatic). Each entry holds one reference of its palette; the
// entry count only grows, entries are free while their palette is null.
// Game thread only.

#include <cstdint>

class ibstream;
class obstream;
class ZVPalette;

struct GEDrawEffect {
  static constexpr int32_t kMaxPalettes = 8;

  GEDrawEffect() = default;
  explicit GEDrawEffect(uint32_t v) : value(v) {}
  explicit GEDrawEffect(ibstream& in) { Unserialize(in); }

  uint32_t GetKind() const { return value & 0xFFu; }
  uint32_t GetLevel() const { return (value >> 8) & 0xFFFFu; }
  uint32_t GetPalette() const { return value >> 24; }
  void SetKind(uint32_t kind) { value = (value & ~0xFFu) | (kind & 0xFFu); }
  void SetLevel(uint32_t level) { value = (value & ~0x00FFFF00u) | ((level & 0xFFFFu) << 8); }
  void SetPalette(uint32_t palette) { value = (value & 0x00FFFFFFu) | (palette << 24); }

  // ---- stored form; true when the stream has no error
  bool Serialize(obstream& out) const;
  bool Unserialize(ibstream& in);

  // ---- the palette cache
  // The palette of the first entry with this effect's palette number; null
  // when none.
  ZVPalette* FindPalettePtr() const;
  // Stores the palette (one reference added) in the first free entry;
  // false when the cache is full or the palette is null.
  static bool AddPalette(ZVPalette* palette, int32_t number);
  // Every entry of that number lets go of its palette and becomes free.
  static void RemovePalette(int32_t number);
  // Every entry lets go of its palette (shut-down).
  static void ReleaseStatic();

  uint32_t value = 0x000000FF;
};
