#pragma once
// ZVPixSprite: a rectangle of 8-bit palette indexes or 16-bit colour pixels,
// stored as solid rows or as packed runs of visible pixels, with a hot spot,
// its own palettes (or a shared "SPLT" palette array), darkened variants of
// them and an optional override palette. It is the decoded form of a "TILE"
// resource (the translator is in zvspritemanager.h), the source of every
// sprite draw (Draw, below) and of texture offports.
//
// Pixel block layouts:
//   solid (kinds 1 and 2, and any kind but 3): height rows, row y at byte
//     y × row bytes, width pixels of 1 or 2 bytes each. Kind 2 draws
//     through the transparent blitters (index 255, value 0x0101 skipped).
//   packed runs (kind 3): the layout of zvblitters.h: a table of height
//     32-bit offsets from the block's start to each row's first run, then
//     runs of a 16-bit end column, a 16-bit count (bit 15 on the row's last
//     run) and count pixels. A run covers end - count .. end - 1.
//
// "TILE" resource (little-endian):
//   0  2  kind            8  2  flags (bits below; bit 16 never stored)
//   2  2  height         10  2  hot spot x (signed)
//   4  2  width          12  2  hot spot y (signed)
//   6  2  row bytes      14  2  reserved word (carried, never interpreted)
//  16  4  reserved long: the sprite's default draw-effect kind (written back
//         as read)
//  20  2  palette count n (signed)
//  22  4  palette reference: the "SPLT" ID when flag bit 5 is set (n is 0),
//         else the offset of the first palette record (26 + block size)
//         when n > 0, else 0
//  26     the pixel block: size - 26 - 1032 × n bytes
//  then   n palette records of 1032 bytes (ZVPalette_Tile_Saved_Ver1)
// The stream form (Serialize) is the same bytes.
//
// Flags: bits 0-1 bytes per pixel minus one; bits 2-3 the 16-bit layout
// (0 1-5-5-5, 4 5-6-5, 8 4-4-4-4, 12 the HSV form of gRGB_HSVTable16);
// bit 4 mirrored; bit 5 the palette is the shared "SPLT" array; bits 8-12
// the default effect parameter; bit 16 the pixel block is a memory handle.
//
// Resource data is checked once, when it is read (ZVTile_CheckPixelBlock),
// so the blitters, conversions, mirroring and lookups walk it unchecked.
//
// Ownership: the sprite owns its pixel block, one reference on its palette
// array and one on its override palette. A sprite made by the translator
// belongs to its library entry (the ZVLibLink base): clients give it back
// with Release, never delete it; deleting a linked sprite is a fatal stop
// ("zvsprite"). Drawing thread only.

#include <cstddef>
#include <cstdint>

#include "zvdraweffect.h"
#include "zvlib.h"
#include "zvrect.h"

class ibstream;
class obstream;
class ZVOffport;
class ZVPalette;
class ZVPaletteArray;

constexpr int32_t kZVTileHeaderSize = 26;
constexpr int32_t kZVTilePaletteRecordSize = 1032;

// The first 20 header bytes as the sprite constructor takes them.
struct TileHdr_Saved {
  int16_t kind = 0;
  int16_t height = 0;
  int16_t width = 0;
  int16_t rowBytes = 0;
  int16_t flags = 0;
  int16_t hotSpotX = 0;
  int16_t hotSpotY = 0;
  int16_t reservedWord = 0;
  uint32_t reservedLong = 0;
};

// The whole 26-byte header, read from and written to little-endian bytes.
struct ZVTileHeader {
  TileHdr_Saved fields;
  int16_t paletteCount = 0;
  uint32_t paletteRef = 0;

  void Read(const uint8_t bytes[kZVTileHeaderSize]);
  void Write(uint8_t bytes[kZVTileHeaderSize]) const;
};

// The least pixel block a sprite's geometry needs (solid: row bytes ×
// height; packed: the row offset table), or -1 when the geometry itself is
// unusable (bytes per pixel other than 1 or 2, negative row bytes, or
// solid rows shorter than width × bytes per pixel).
int64_t ZVTile_MinimumBlockSize(int32_t kind, int32_t width, int32_t height, int32_t rowBytes,
                                int32_t bytesPerPixel);
// True when a pixel block of `size` bytes can be walked safely: the size
// above for solid kinds; for packed runs every row offset, run header and
// run inside the block, no run past the width or longer than its end, every
// row ending with a last run, and no two rows sharing bytes (conversions
// and mirroring rewrite rows in place). littleEndian: the block's words are
// little-endian (as read from a library) rather than in host order.
bool ZVTile_CheckPixelBlock(const uint8_t* block, size_t size, int32_t kind, int32_t width, int32_t height,
                            int32_t rowBytes, int32_t bytesPerPixel, bool littleEndian);

class ZVSprite : public ZVLibLink {};

class ZVPixSprite : public ZVSprite {
 public:
  enum : int32_t { kSolid = 1, kTransparent = 2, kPacked = 3 };
  enum : uint32_t {
    kFlagBytesMask = 0x3,
    kFlagLayoutMask = 0xC,
    kFlagMirrored = 0x10,
    kFlagSharedPalette = 0x20,
    kFlagEffectShift = 8,
    kFlagEffectMask = 0x1F00,
    kFlagHandle = 0x10000,
  };
  enum : uint32_t { kLayout1555 = 0, kLayout565 = 4, kLayout4444 = 8, kLayoutHSV = 12 };

  // ---- construction
  // Fields from the header; no pixels, palettes or link; flag bit 16 from
  // ZVSpriteManager::UsePixelDataHandles().
  explicit ZVPixSprite(const TileHdr_Saved& header);
  // An empty sprite of a kind: sizes, flags, hot spot and reserved fields 0.
  explicit ZVPixSprite(int32_t kind);
  // The stream form of `size` bytes (Unserialize).
  ZVPixSprite(ibstream& in, int32_t size);
  ~ZVPixSprite() override;

  // A linked sprite goes back to its entry (the cache decides), any other
  // is deleted.
  void Release();

  // ---- fields
  int32_t GetKind() const { return mKind; }
  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  int32_t GetRowBytes() const { return mRowBytes; }
  uint32_t GetFlags() const { return mFlags; }
  int32_t GetHotSpotX() const { return mHotSpotX; }
  int32_t GetHotSpotY() const { return mHotSpotY; }
  void SetHotSpot(int32_t x, int32_t y) {
    mHotSpotX = x;
    mHotSpotY = y;
  }
  int32_t GetReservedWord() const { return mReservedWord; }
  uint32_t GetReservedLong() const { return mReservedLong; }
  // The default draw-effect kind (the header's word at offset 16) and the
  // default effect parameter (flag bits 8-12).
  int32_t GetDefaultEffectKind() const { return static_cast<int32_t>(mReservedLong); }
  int32_t GetDefaultEffectValue() const { return static_cast<int32_t>((mFlags & kFlagEffectMask) >> kFlagEffectShift); }
  bool IsMirrored() const { return (mFlags & kFlagMirrored) != 0; }

  // ---- pixels
  bool IsPixelDataLoaded() const { return mData != nullptr; }
  bool IsPixelDataHandle() const { return (mFlags & kFlagHandle) != 0; }
  int32_t BytesPerPixel() const { return static_cast<int32_t>(mFlags & kFlagBytesMask) + 1; }
  int32_t PixDepth() const { return (mFlags & kFlagBytesMask) ? 16 : 8; }
  // 1 for 8-bit sprites; 3 for 5-6-5, 2 for every other 16-bit layout.
  int32_t GetPixFormat() const;
  // The pixel block's size in bytes (0 without one).
  int32_t GetDataSize() const { return mData ? mDataSize : 0; }
  // The pixels, fetched through the entry's translator when absent; null
  // when they cannot be had.
  uint8_t* GetDataPtr();
  uint8_t* _LoadData();
  // With handle mode: lock (loading the pixels first) or unlock the handle;
  // without: nothing. Both answer 1.
  int32_t Lock();
  int32_t Unlock();
  // Frees the current block (handle or pointer, by flag bit 16) and takes
  // over `block` of `size` bytes (a pool pointer, or a pool handle in
  // handle mode; null for none).
  void SetDataPtr(void* block, int32_t size);

  // ---- palettes
  // Releases the palette array; count > 0 makes a new one (one reference).
  void CreatePalettes(int32_t count);
  ZVPalette* GetPalette(int32_t index) const;
  int32_t GetPaletteCount() const;
  ZVPaletteArray* GetPaletteArray() const { return mPalettes; }
  // A new palette copied from GetPalette(index), owned by the caller.
  ZVPalette* CopyPalette(int32_t index) const;
  // References the new array (if any), releases the old one.
  void AttachPaletteArray(ZVPaletteArray* array);
  // MakeDarkenedArray on the array (count 0: the manager's maximum).
  void CreateDarkendPalettes(int32_t level, int32_t count);
  // Takes over one reference the caller holds (adds none) after dropping
  // the current override palette.
  void SetUsePalette(ZVPalette* palette);
  ZVPalette* GetUsePalette() const { return mUsePalette; }
  // Drops one reference of the override palette (deleting it at 0 or
  // below) and clears the field.
  void DeallocUsePalette();
  // Answers the override palette and clears the field, its count untouched.
  ZVPalette* DetachUsePalette();

  // ---- conversions (16-bit sprites; in place, once per target)
  // Pixel-format code 2, 3, 7 or 6 (the HSV form, solid rows only); an HSV
  // sprite is never converted again.
  void ConvertPixelFormat(int32_t pixFormat);
  // Alpha 0-255 into every pixel of a 1-5-5-5 or 4-4-4-4 sprite.
  void ApplyAlpha(uint8_t alpha);
  // Little-endian resource order to host order (nothing on a little-endian
  // host); walks only inside the block.
  void XData();

  // ---- copies and the stream form
  // A new unlinked sprite with the fields, pixels and palettes (shared with
  // ZVSpriteManager::UseSharedPalettes()); null when memory is refused.
  ZVPixSprite* Copy() const;
  // Writes the resource form: with usesSPLT flag bit 5, palette count 0 and
  // spltID; otherwise the first palette only (count 1) when there is one.
  bool Serialize(obstream& out, bool usesSPLT, uint32_t spltID);
  // Reads the form written by Serialize; false (and no pixels) when the
  // stream fails, memory is refused or the block fails its check.
  bool Unserialize(ibstream& in, int32_t size) { return Unserialize_Ver1(in, size); }
  bool Unserialize_Ver1(ibstream& in, int32_t size);
  // The bytes Serialize writes.
  int32_t GetSerializedSize() const;
  // Pixel block plus the in-memory sizes of the sprite and its palettes.
  int32_t GetTotalDataSize() const;

  // ---- drawing (zvspritedraw.cpp)
  // Draws with the hot spot at (x, y) into dest, inside dest's clip
  // rectangle and `clip` (when given), with the effect built from `effect`
  // and the sprite's defaults. scratchFlag 0 converts the drawing palette
  // of an 8-bit sprite in place; otherwise a copy is converted in the
  // scratch palette. An 8-bit sprite drawn into 16 bits without any
  // palette draws nothing (logged as a warning).
  void Draw(ZVOffport* dest, int32_t x, int32_t y, const ZVLRect* clip, const ZVDrawEffect* effect,
            int32_t scratchFlag);
  // Onto the active offport within the draw clip, effect kind given (-1
  // or 255: the sprite's own).
  void Draw(int32_t x, int32_t y, int32_t effectKind, int32_t scratchFlag);

  // ---- mirroring (zvspritelookup.cpp)
  // Brings the pixels into the wanted state (mirrored or not): kinds 1 and
  // 2 through MirrorTile, kind 3 through _HFlip_PRLE.
  void HFlip(bool mirrored);
  void _HFlip_PRLE();

 private:
  friend void MirrorTile(ZVPixSprite* sprite);

  void InitFields(int32_t kind);
  void FreeData();

  int32_t mKind = 0;
  int32_t mHeight = 0;
  int32_t mWidth = 0;
  uint32_t mFlags = 0;
  int32_t mHotSpotX = 0;
  int32_t mHotSpotY = 0;
  int32_t mReservedWord = 0;
  void* mData = nullptr;  // pool pointer, or pool handle with flag bit 16
  int32_t mDataSize = 0;
  ZVPaletteArray* mPalettes = nullptr;
  int32_t mRowBytes = 0;
  uint32_t mReservedLong = 0;
  ZVPalette* mUsePalette = nullptr;
};

// ---- pixel lookup and mirroring (zvspritelookup.cpp)
// The stored value of pixel (x, y): false outside the sprite, on columns no
// packed run covers, and when the pixels cannot be had. Solid sprites
// answer their transparent values (255, 0x0101) like any other.
bool GetTilePixelValue(ZVPixSprite* sprite, int32_t x, int32_t y, int32_t* out);
bool GetPRLETilePixelValue(ZVPixSprite* sprite, int32_t x, int32_t y, int32_t* out);
bool GetSolidTilePixelValue(ZVPixSprite* sprite, int32_t x, int32_t y, int32_t* out);
// Mirrors an 8-bit solid or transparent sprite: rows reversed, hot spot x
// becomes width - hot spot x, the mirrored bit toggles. Sprites of more
// than one byte per pixel are left as they are.
void MirrorTile(ZVPixSprite* sprite);
