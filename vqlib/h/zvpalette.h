#pragma once
// ZVPalette: the colour table of 8-bit sprites, images, fonts and dialogs,
// up to 256 colours. It starts as 8-bit RGB entries with a flags byte
// (bit 0: excluded from colour matching) and is collapsed in place, one way,
// into 16-bit pixel values of a surface's format, so a blitter translates an
// 8-bit pixel with one lookup (GetColorArray). It also matches colours,
// remaps onto another palette (through that palette's inverse colour map
// when it has one) and keeps per-level transparency tables for the
// per-colour translucent blit.
//
// Palettes are also "PALT" resources: the stored record below, decoded by
// ZVLibPALTTranslator.
//
// Ownership: a palette counts its users (AddRef); the last user deletes it
// (at 0 or below), and destroying a palette whose count is above 0 is a
// fatal stop. A palette loaded from a library starts at 0: the resource
// cache holds one implicit use and deletes it on disposal unless a user has
// raised the count (that user then deletes it). Clients of library palettes
// normally hold the library entry instead (a referenced GetDataHandle, given
// back with DisposeDataHandle). The palette owns its transparency tables and
// inverse map. Drawing thread only.

#include <cstddef>
#include <cstdint>

class ZVLibHeader;
class ZVLibDataEntry;
class ZVPalette;

// The 1032-byte stored palette record of "PALT" and "TILE"/"SPLT" resources:
//   0  2     reserved (written 0, ignored)
//   2  2     colour count, little-endian
//   4  4     reserved (written 0, ignored)
//   8  1024  256 entries of red, green, blue, flags (bit 0 remap exclude)
// Entries at and beyond the count are stored but not read.
struct ZVPalette_Tile_Saved_Ver1 {
  static constexpr size_t kSize = 1032;
  uint8_t bytes[kSize] = {};
};

// For each colour of a palette, the blitters' 16-bit percentage table that
// a per-colour translucent blit uses for it, and its alpha byte. Built for
// one translucency level (-10 to +10); level 1000 marks it stale.
struct ZVTransparencyIndexTable {
  static constexpr int32_t kStale = 1000;
  ZVTransparencyIndexTable(int32_t level, const ZVPalette* palette) { Build(level, palette); }
  // Dark colours take more of the destination: k = floor((256 - max(r, g,
  // b)) · 10 / 256) + level, clamped to 0..10; table k, alpha 230 - 23·k.
  // Needs the percentage tables (InitTransparencyPercentages).
  void Build(int32_t level, const ZVPalette* palette);

  int32_t level = kStale;
  const uint32_t* tables[256] = {};  // one level of pt16PercentTableBase each
  uint8_t alpha[256] = {};
};

class ZVPalette {
 public:
  static constexpr int32_t kMaxColors = 256;
  // Entry formats (low 4 bits of the format word).
  enum : uint32_t { kFormatRGB = 0, kFormat1555 = 1, kFormat565 = 2, kFormat4444 = 3, kFormatMask = 0xF };
  enum : uint8_t { kRemapExclude = 0x1 };
  // Translucency levels of the transparency tables.
  static constexpr int32_t kMinLevel = -10, kMaxLevel = 10;

  // 256 (or count, 0 to 256) colours, RGB, flags clear, grey ramp (entry i
  // = (i, i, i)); with noClear the entries are left for the caller to fill.
  ZVPalette();
  explicit ZVPalette(int32_t count);
  ZVPalette(int32_t count, bool noClear);
  explicit ZVPalette(const ZVPalette_Tile_Saved_Ver1* saved);
  explicit ZVPalette(const ZVPalette* other);
  ~ZVPalette();
  ZVPalette(const ZVPalette&) = delete;
  ZVPalette& operator=(const ZVPalette&) = delete;

  // ---- users
  int32_t GetRefCount() const { return mRefCount; }
  // Adds n (may be negative); the new count. The owner deletes at 0 or below.
  int32_t AddRef(int32_t n = 1) { return mRefCount += n; }

  // ---- copying
  // Count, entry format and entries; transparency tables go stale; an
  // inverse map is built when the source has one, else dropped.
  void Copy(const ZVPalette* other);
  // RGB from the stored record (at most 256 colours).
  void Copy(const ZVPalette_Tile_Saved_Ver1* saved);
  // Entry format, count, the extra word and the entries to another palette
  // (its tables and map stay as they are).
  void CopyTo(ZVPalette* other) const;
  // The stored record: zero reserved words, the count and its entries.
  void CopyTo(ZVPalette_Tile_Saved_Ver1* saved) const;
  // RGB palette: red, green, blue of every source colour (the range is not
  // used, flags stay); 16-bit palette: values first to last below the
  // source's count. Transparency tables go stale.
  void CopyColors(const ZVPalette* source, int32_t first, int32_t last);
  // Grey ramp over the count's entries.
  void ClearTo(int32_t value);

  // ---- queries
  uint32_t GetFormat() const { return mFormat & kFormatMask; }
  uint32_t GetFormatWord() const { return mFormat; }
  // Marks the entry format without converting anything, for code that
  // rewrites every entry itself (other bits of the word stay).
  void SetFormat(uint32_t layout) {
    mFormat = (mFormat & ~kFormatMask) | (layout & kFormatMask);
    Touch();
  }
  int32_t GetCount() const { return mCount; }
  // Sets the count (clamped to 0..256); the entries stay.
  void SetCount(int32_t count);
  uint32_t GetExtra() const { return mExtra; }
  void SetExtra(uint32_t v) { mExtra = v; }
  // Entry i as red, green, blue, flags (RGB palettes); null outside 0..255.
  uint8_t* GetEntry(int32_t i);
  const uint8_t* GetEntry(int32_t i) const;
  void SetRGB(int32_t i, uint8_t red, uint8_t green, uint8_t blue);
  // The 16-bit values of a collapsed palette, value i at position i (the
  // blitters' colour array); 256 of them are always readable.
  const uint16_t* GetColorArray() const { return mColors; }
  // 0x80000000 | R << 16 | G << 8 | B, expanding 1-5-5-5 and 5-6-5 values;
  // a 4-4-4-4 palette answers i itself; 0x80000000 outside 0..255.
  uint32_t IndexToRGB(int32_t i) const;
  // The 16-bit value at i; for an RGB palette ((green & 3) << 8) | blue.
  uint16_t GetColor(int32_t i) const;
  // A collapsed palette's 16-bit value at i; an RGB palette and i outside
  // 0..255 are left alone.
  void SetColor(int32_t i, uint16_t value);
  // An RGB palette's entry i as a 1-5-5-5 (layout 1) or 5-6-5 (2) value; 0
  // for other layouts or a collapsed palette.
  uint16_t CollapseZVColor(int32_t layout, int32_t i) const;
  const uint8_t* GetInvMap() const { return mInvMap; }
  // A new value whenever the entries, count, format, exclude flags or
  // inverse map may have changed: every change through the palette's own
  // members, and every writable entry handed out. No two palettes ever
  // show the same value, so a cache keyed on it cannot take a new palette
  // at a freed one's address for the old one.
  uint64_t GetChangeStamp() const { return mStamp; }

  // ---- matching
  // Sets or clears the exclude bit (RGB palettes only; indexes outside the
  // count are ignored).
  void SetRemapExclude(int32_t i, bool on);
  void SetRemapExclude(int32_t first, int32_t last, bool on);
  // The nearest entry from the last down, the highest index among equals,
  // excluded ones skipped, an exact match ends the search; 0 when none.
  // Collapsed palettes compare the components on their own scale (5 bits,
  // 6 for 5-6-5 green, 4 for 4-4-4-4), which callers supply.
  uint8_t FindColorMatch(uint8_t red, uint8_t green, uint8_t blue) const;
  // A new RGB palette of 256 colours whose entry i (below this count) is
  // the target's colour nearest to this palette's entry i, flags 0. The
  // caller owns it (one use counted).
  ZVPalette* CreateRemapped(const ZVPalette* target) const;
  // The same into destination (RGB, this palette's count).
  void Remap(const ZVPalette* target, ZVPalette* destination) const;
  // Builds the 4096-cell inverse map ((R >> 4) · 256 + (G >> 4) · 16 +
  // (B >> 4)) over the first 247 colours (or the count when smaller), so
  // the shadow indexes 247-255 are never chosen; nothing changes when memory
  // cannot be had.
  void MakeInvMap();

  // ---- collapsing (one way: RGB palettes only, others are left alone)
  // Layout 1 (1-5-5-5), 2 (5-6-5) or 3 (4-4-4-4).
  void Collapse(int32_t layout);
  // By pixel-format code: 2, 3 or 7.
  void CollapseToPixFormat(int32_t pixFormat);
  // 1-5-5-5: bit 15 from bit 7 of value; 4-4-4-4: the top 4 bits from
  // value's. The array form takes byte i for entry i (null does nothing).
  void ApplyAlpha(uint8_t value);
  void ApplyAlpha(const uint8_t* values);

  // ---- transparency tables
  // The table of a level, built on first use and rebuilt when stale. Levels
  // beyond ±10 give the table of ±10 (which their formula yields anyway).
  // Null when the blitters' percentage tables cannot be had.
  const ZVTransparencyIndexTable* GetTransparencyIndexTable(int32_t level);
  void InvalidateTransparencyArray();

 private:
  void Init(int32_t count, bool clear);
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(mColors); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(mColors); }
  void FreeTables();
  static uint64_t NewStamp();
  void Touch() { mStamp = NewStamp(); }

  uint64_t mStamp = NewStamp();
  int32_t mRefCount = 0;
  uint32_t mFormat = kFormatRGB;
  uint32_t mExtra = 0;
  ZVTransparencyIndexTable** mTransparency = nullptr;  // 21 slots, level + 10
  uint8_t* mInvMap = nullptr;                          // 4096 bytes
  int32_t mCount = 0;
  // 256 entries of 4 bytes while RGB; 16-bit values from the start once
  // collapsed. Bytes are reached through a byte pointer, which may alias.
  uint16_t mColors[kMaxColors * 2] = {};
};

// Drops one reference; the last one deletes the palette. Null is ignored.
inline void ZVPalette_Release(ZVPalette* palette) {
  if (palette && palette->AddRef(-1) <= 0) delete palette;
}

// ---- "PALT" resources
// The translator procedure: message 3 reads the 1032-byte record (entries
// shorter than that are refused) into a palette held with data kind 1;
// message 2 asks the cache whether to keep it, else frees it.
int32_t ZVLibPALTTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry, int32_t message,
                            int32_t param, uint32_t extra);
// The "PALT" resource with that ID from any open library (no reference is
// added; the library argument is not used), or null.
ZVPalette* ZVPaletteManager_Load(ZVLibHeader* library, uint32_t id);
