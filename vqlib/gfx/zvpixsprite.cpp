// Pixel sprites: fields, the pixel block, palettes, conversions between the
// 16-bit layouts, byte order, copies and the stream form, and the check
// every pixel block from outside passes before anything walks it.
#include "zvsprite.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "bstream.h"
#include "zvcolor.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvlibtranslator.h"
#include "zvmempool.h"
#include "zvpalette.h"
#include "zvpalettearray.h"
#include "zvspritemanager.h"

namespace {

// Keeps a sprite's pixels in one pool block, held by plain pointer or by handle, and loads,
// rewrites, copies and streams that block. Solid blocks are rows at a fixed stride; packed blocks
// open with a table of 32-bit row offsets, each leading to runs made of an end column, a count
// word and the pixels. Stream data is checked while still little-endian, then adopted and swapped
// to host order. The in-place conversions do no bounds tests of their own and rely on that check.
// They lock the block before fetching its address and unlock it when done.
constexpr bool kHostIsLittle = std::endian::native == std::endian::little;

// Copies the bytes because the address may be odd: in a packed 8-bit block a run of three pixels
// leaves the next run header on an odd byte.
uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The shift works on a promoted int, and the cast drops what rises above bit 15: 0x1234 becomes
// 0x123412 and then 0x3412.
uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>(v << 8 | v >> 8); }

// Calls f(pixels, count) for each stretch of 16-bit pixels of a block whose
// structure has been checked: every solid row, or every packed run.
template <class F>
void ForEachStretch(uint8_t* data, int32_t kind, int32_t width, int32_t height, int32_t rowBytes, F f) {
  if (kind != ZVPixSprite::kPacked) {
    for (int32_t y = 0; y < height; ++y) f(data + static_cast<int64_t>(y) * rowBytes, width);
    return;
  }
  for (int32_t y = 0; y < height; ++y) {
    // The offset counts from the start of the block, and the entry for row 3 sits at byte 12.
    uint8_t* p = data + Load32(data + 4 * static_cast<int64_t>(y));
    for (;;) {
      // The low 15 bits are the pixel count and the top bit marks the row's last run, so 0x8003 is
      // a final run of three pixels. The step below assumes two bytes per pixel, which is why
      // callers turn 8-bit sprites away first.
      const uint16_t word = Load16(p + 2);
      const int32_t count = word & 0x7FFF;
      f(p + 4, count);
      p += 4 + 2 * count;
      if (word & 0x8000) break;
    }
  }
}

template <class F>
void MapPixels(uint8_t* data, int32_t kind, int32_t width, int32_t height, int32_t rowBytes, F f) {
  ForEachStretch(data, kind, width, height, rowBytes, [&f](uint8_t* p, int32_t n) {
    // Works in groups of four and leaves the rest to the loop below: seven pixels make one group
    // and three singles.
    for (; n >= 4; n -= 4, p += 8) {
      const uint16_t a = f(Load16(p)), b = f(Load16(p + 2)), c = f(Load16(p + 4)), d = f(Load16(p + 6));
      Store16(p, a);
      Store16(p + 2, b);
      Store16(p + 4, c);
      Store16(p + 6, d);
    }
    for (; n > 0; --n, p += 2) Store16(p, f(Load16(p)));
  });
}

// Swaps the words of a block between little-endian and host order (only
// ever needed on a big-endian host), never leaving the block. dataIsLittle:
// the block is little-endian now, so run words are read swapped.
void SwapBlock(uint8_t* data, size_t size, int32_t kind, int32_t bytesPerPixel, int32_t width, int32_t height,
               int32_t rowBytes, bool dataIsLittle) {
  if (!data) return;
  // Words need swapping before their values can be used only when the block's present order
  // differs from the host's. The bytes are swapped in either case.
  const bool readSwapped = dataIsLittle != kHostIsLittle;
  if (kind != ZVPixSprite::kPacked) {
    // Solid rows of 8-bit indices have no byte order.
    if (bytesPerPixel != 2) return;
    for (int32_t y = 0; y < height; ++y) {
      const int64_t start = static_cast<int64_t>(y) * rowBytes;
      // The second condition stops a row at the end of the block, so a block shorter than its
      // fields claim is swapped only as far as it reaches.
      for (int64_t x = 0; x < width && start + 2 * x + 2 <= static_cast<int64_t>(size); ++x)
        Store16(data + start + 2 * x, Swap16(Load16(data + start + 2 * x)));
    }
    return;
  }
  for (int32_t y = 0; y < height && 4 * static_cast<uint64_t>(y) + 4 <= size; ++y) {
    uint8_t* slot = data + 4 * static_cast<int64_t>(y);
    const uint32_t raw = Load32(slot);
    const uint32_t swapped = __builtin_bswap32(raw);
    std::memcpy(slot, &swapped, 4);
    // The slot already holds the swapped word, so the offset comes from the saved values,
    // whichever of them is in host order.
    const uint32_t offset = readSwapped ? swapped : raw;
    for (uint64_t p = offset; p + 4 <= size;) {
      // Both header words are loaded before either is stored back, because the count and the
      // last-run bit are still needed in host order.
      const uint16_t end = Load16(data + p), word = Load16(data + p + 2);
      const uint16_t count16 = readSwapped ? Swap16(word) : word;
      Store16(data + p, Swap16(end));
      Store16(data + p + 2, Swap16(word));
      const uint64_t count = count16 & 0x7FFF;
      p += 4;
      // Only two-byte pixels are swapped; a run of 8-bit indices is just stepped over.
      if (bytesPerPixel == 2)
        for (uint64_t i = 0; i < count && p + 2 * i + 2 <= size; ++i)
          Store16(data + p + 2 * i, Swap16(Load16(data + p + 2 * i)));
      p += count * static_cast<uint64_t>(bytesPerPixel);
      if (count16 & 0x8000) break;
    }
  }
}

void* AllocBlock(size_t size, bool handle) {
  // The pool refuses 0 bytes; an empty block still needs an address.
  const size_t n = size ? size : 1;
  if (handle) return AllocMPHandle(n);
  return AllocMPPtr(n);
}

void FreeBlock(void* block, bool handle) {
  if (!block) return;
  if (handle) {
    DeallocMPHandle(static_cast<char**>(block));
  } else {
    DeallocMPPtr(block);
  }
}

uint8_t* BlockAddress(void* block, bool handle) {
  if (!block) return nullptr;
  // A handle points to a cell that holds the block's address, so it takes one more dereference
  // than a plain pointer.
  return handle ? reinterpret_cast<uint8_t*>(*static_cast<char**>(block)) : static_cast<uint8_t*>(block);
}

}  // namespace

// ---- the header and the check of outside data ---------------------------------------

void ZVTileHeader::Read(const uint8_t b[kZVTileHeaderSize]) {
  // The cast to int16_t keeps the sign, so a stored 0xFFFF reads back as -1. Offsets are spelled
  // out byte by byte, which keeps the stream form independent of struct padding and host order.
  fields.kind = static_cast<int16_t>(ZVGetLE16(b));
  fields.height = static_cast<int16_t>(ZVGetLE16(b + 2));
  fields.width = static_cast<int16_t>(ZVGetLE16(b + 4));
  fields.rowBytes = static_cast<int16_t>(ZVGetLE16(b + 6));
  fields.flags = static_cast<int16_t>(ZVGetLE16(b + 8));
  fields.hotSpotX = static_cast<int16_t>(ZVGetLE16(b + 10));
  fields.hotSpotY = static_cast<int16_t>(ZVGetLE16(b + 12));
  fields.reservedWord = static_cast<int16_t>(ZVGetLE16(b + 14));
  fields.reservedLong = ZVGetLE32(b + 16);
  paletteCount = static_cast<int16_t>(ZVGetLE16(b + 20));
  paletteRef = ZVGetLE32(b + 22);
}

void ZVTileHeader::Write(uint8_t b[kZVTileHeaderSize]) const {
  // These offsets have to match Read exactly, since the two together define the stored header.
  ZVPutLE16(b, static_cast<uint16_t>(fields.kind));
  ZVPutLE16(b + 2, static_cast<uint16_t>(fields.height));
  ZVPutLE16(b + 4, static_cast<uint16_t>(fields.width));
  ZVPutLE16(b + 6, static_cast<uint16_t>(fields.rowBytes));
  ZVPutLE16(b + 8, static_cast<uint16_t>(fields.flags));
  ZVPutLE16(b + 10, static_cast<uint16_t>(fields.hotSpotX));
  ZVPutLE16(b + 12, static_cast<uint16_t>(fields.hotSpotY));
  ZVPutLE16(b + 14, static_cast<uint16_t>(fields.reservedWord));
  ZVPutLE32(b + 16, fields.reservedLong);
  ZVPutLE16(b + 20, static_cast<uint16_t>(paletteCount));
  ZVPutLE32(b + 22, paletteRef);
}

int64_t ZVTile_MinimumBlockSize(int32_t kind, int32_t width, int32_t height, int32_t rowBytes,
                                int32_t bytesPerPixel) {
  // Pixels are 8-bit indices or 16-bit values; the blitters know no other
  // width, and a wider pixel drawn as 16 bits writes past the surface's rows.
  if (bytesPerPixel != 1 && bytesPerPixel != 2) return -1;
  // A negative height counts as no rows. The 64-bit type keeps the products below from
  // overflowing.
  const int64_t rows = std::max(height, 0);
  // A packed block needs at least its offset table, 40 bytes for ten rows. The runs behind it are
  // left to the block check.
  if (kind == ZVPixSprite::kPacked) return 4 * rows;
  // The stride may exceed the pixels but not fall short of them: a 16-bit row of width 5 needs 10
  // bytes, so a stride of 12 passes, and four such rows need 48 bytes.
  if (rowBytes < 0 || static_cast<int64_t>(rowBytes) < static_cast<int64_t>(width) * bytesPerPixel) return -1;
  return rows * rowBytes;
}

bool ZVTile_CheckPixelBlock(const uint8_t* block, size_t size, int32_t kind, int32_t width, int32_t height,
                            int32_t rowBytes, int32_t bytesPerPixel, bool littleEndian) {
  const int64_t need = ZVTile_MinimumBlockSize(kind, width, height, rowBytes, bytesPerPixel);
  if (need < 0 || static_cast<uint64_t>(need) > size) return false;
  // A solid block has no inner structure, so its size settles the matter. A packed block without
  // rows has nothing to walk.
  if (kind != ZVPixSprite::kPacked || height <= 0) return true;
  if (!block) return false;
  const bool swap = littleEndian != kHostIsLittle;
  auto read16 = [&](uint64_t at) { return swap ? Swap16(Load16(block + at)) : Load16(block + at); };
  auto read32 = [&](uint64_t at) { return swap ? __builtin_bswap32(Load32(block + at)) : Load32(block + at); };

  // Rows are walked in the order of their offsets, each only up to where
  // the next one starts: rows may not share bytes (the in-place conversions
  // and the mirroring rewrite a row's bytes), and no byte is walked twice.
  const uint64_t table = 4 * static_cast<uint64_t>(height);
  std::vector<uint32_t> starts(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) starts[static_cast<size_t>(y)] = read32(4 * static_cast<uint64_t>(y));
  std::sort(starts.begin(), starts.end());
  for (size_t i = 0; i < starts.size(); ++i) {
    // A row may run up to the next higher offset, and the last one up to the end of the block. The
    // rows themselves may be stored in any order.
    const uint64_t limit = i + 1 < starts.size() ? starts[i + 1] : size;
    // An offset inside the table is refused, and so are two equal offsets. With two rows the table
    // takes 8 bytes; offsets 8 and 8 give the first row a limit of 8, which leaves it no bytes.
    if (starts[i] < table || limit > size || starts[i] >= limit) return false;
    uint64_t p = starts[i];
    for (;;) {
      // The position is 64 bits wide, so adding to a large 32-bit offset cannot wrap past this
      // test. A row that lacks a last-run bit ends here too, once no header fits before the limit.
      if (p + 4 > limit) return false;
      const uint32_t end = read16(p);
      const uint32_t word = read16(p + 2);
      const uint32_t count = word & 0x7FFF;
      // A run ends just before column end, so end 10 with count 4 covers columns 6 to 9. An end
      // beyond the width would pass the right edge, and a count above end would start left of
      // column 0.
      if (static_cast<int64_t>(end) > width || count > end) return false;
      p += 4 + static_cast<uint64_t>(count) * static_cast<uint64_t>(bytesPerPixel);
      if (p > limit) return false;
      if (word & 0x8000) break;
    }
  }
  return true;
}

// ---- construction -----------------------------------------------------------------------

void ZVPixSprite::InitFields(int32_t kind) {
  // The handle flag decides how the block is allocated, addressed and freed, so it has to be
  // settled before a block is attached.
  mKind = kind;
  mFlags = ZVSpriteManager::UsePixelDataHandles() ? uint32_t{kFlagHandle} : 0u;
}

ZVPixSprite::ZVPixSprite(const TileHdr_Saved& h) {
  InitFields(h.kind);
  mHeight = h.height;
  mWidth = h.width;
  mRowBytes = h.rowBytes;
  // Going through uint16_t keeps a saved value with its top bit set from spreading ones into the
  // upper half of the flags. The handle flag from InitFields is kept.
  mFlags |= static_cast<uint16_t>(h.flags);
  mHotSpotX = h.hotSpotX;
  mHotSpotY = h.hotSpotY;
  mReservedWord = h.reservedWord;
  mReservedLong = h.reservedLong;
}

ZVPixSprite::ZVPixSprite(int32_t kind) { InitFields(kind); }

ZVPixSprite::ZVPixSprite(ibstream& in, int32_t size) { Unserialize(in, size); }

ZVPixSprite::~ZVPixSprite() {
  // A sprite that still has its library entry is given up through Release, which hands the call to
  // the entry, so arriving here with one is reported.
  if (mLibEntry) debugfail(__LINE__, "zvsprite");
  DeallocUsePalette();
  AttachPaletteArray(nullptr);
  FreeData();
}

// Without a library entry the sprite deletes itself, so it must come from new, and the caller may
// not touch it afterwards.
void ZVPixSprite::Release() {
  if (mLibEntry) {
    mLibEntry->Release();
  } else {
    delete this;
  }
}

// ---- pixels -----------------------------------------------------------------------------

int32_t ZVPixSprite::GetPixFormat() const {
  if (BytesPerPixel() == 1) return 1;
  // Every two-byte layout other than 565 reports 2 here. Code that must tell 4444 or HSV from 1555
  // reads the layout bits, as the conversions do.
  return (mFlags & kFlagLayoutMask) == kLayout565 ? 3 : 2;
}

void ZVPixSprite::FreeData() {
  // The block goes back by the route the handle flag names, so that flag must not change while a
  // block is attached.
  FreeBlock(mData, IsPixelDataHandle());
  mData = nullptr;
  mDataSize = 0;
}

// The sprite takes ownership of the block, which must be of the kind the handle flag states. The
// old block is freed first, so the one already held must not be passed in. Null just empties the
// sprite, with size 0.
void ZVPixSprite::SetDataPtr(void* block, int32_t size) {
  FreeData();
  mData = block;
  mDataSize = block ? std::max(size, 0) : 0;
}

// Pixels of a library sprite load on first use: the entry's translator is sent a load message, and
// mData is looked at again afterwards. The result is null if there is still no block.
uint8_t* ZVPixSprite::_LoadData() {
  if (!mData && mLibEntry) {
    ZVLibDataEntry* e = mLibEntry;
    ZVLibTranslator* t = e->GetTranslator();
    ZVLibTypeEntry* type = e->GetTypeEntry();
    if (t && type)
      t->Dispatch(e->GetLibrary(), type->GetTypeID(), e->ID(), e, ZVLIB_MSG_LOAD, e->GetDataKind(), 1);
  }
  return BlockAddress(mData, IsPixelDataHandle());
}

uint8_t* ZVPixSprite::GetDataPtr() { return mData ? BlockAddress(mData, IsPixelDataHandle()) : _LoadData(); }

int32_t ZVPixSprite::Lock() {
  if (IsPixelDataHandle()) {
    // Loads first, so that the lock lands on the block the caller is about to address. Each Lock
    // is paired with an Unlock once the address is no longer used.
    if (!mData) _LoadData();
    if (mData) LockMPHandle(static_cast<char**>(mData), true);
  }
  return 1;
}

int32_t ZVPixSprite::Unlock() {
  if (IsPixelDataHandle() && mData) LockMPHandle(static_cast<char**>(mData), false);
  return 1;
}

// ---- palettes ---------------------------------------------------------------------------

void ZVPixSprite::CreatePalettes(int32_t count) {
  // The old array goes first, so a count of zero or less, or a failed allocation, leaves the
  // sprite without palettes.
  AttachPaletteArray(nullptr);
  if (count <= 0) return;
  ZVPaletteArray* array = new (std::nothrow) ZVPaletteArray(count);
  if (array) AttachPaletteArray(array);
}

ZVPalette* ZVPixSprite::GetPalette(int32_t index) const { return mPalettes ? mPalettes->GetIndexed(index) : nullptr; }

int32_t ZVPixSprite::GetPaletteCount() const { return mPalettes ? mPalettes->GetCount() : 0; }

// The caller owns the new palette. Null means either no such palette or no memory.
ZVPalette* ZVPixSprite::CopyPalette(int32_t index) const {
  const ZVPalette* p = GetPalette(index);
  return p ? new (std::nothrow) ZVPalette(p) : nullptr;
}

void ZVPixSprite::AttachPaletteArray(ZVPaletteArray* array) {
  // The new array is referenced before the old one is released, so attaching the array already
  // held cannot drop its last reference.
  if (array) array->Reference();
  ZVPaletteArray* old = std::exchange(mPalettes, array);
  if (old) old->Release();
}

void ZVPixSprite::CreateDarkendPalettes(int32_t level, int32_t count) {
  // A count of 0 stands for the manager's maximum.
  if (mPalettes) mPalettes->MakeDarkenedArray(level, count ? count : ZVSpriteManager::GetMaxDarkendPalettes());
}

// Takes over the caller's palette without adding a reference, and releases it later unless
// DetachUsePalette hands it back first.
void ZVPixSprite::SetUsePalette(ZVPalette* palette) {
  DeallocUsePalette();
  mUsePalette = palette;
}

void ZVPixSprite::DeallocUsePalette() {
  ZVPalette_Release(std::exchange(mUsePalette, nullptr));
}

ZVPalette* ZVPixSprite::DetachUsePalette() { return std::exchange(mUsePalette, nullptr); }

// ---- conversions ------------------------------------------------------------------------

void ZVPixSprite::ConvertPixelFormat(int32_t pixFormat) {
  if (BytesPerPixel() != 2) return;
  const uint32_t from = mFlags & kFlagLayoutMask;
  // HSV is a one-way step: no branch below converts out of it.
  if (from == kLayoutHSV) return;
  uint32_t to = from;
  // Stays null when the sprite already has the layout asked for, and the call then ends without
  // loading or touching pixels.
  uint16_t (*convert)(uint16_t) = nullptr;
  switch (pixFormat) {
    case 2:
      to = kLayout1555;
      // Shifting right by one moves red and the upper five green bits into place and drops the
      // lowest green bit. The alpha bit comes out clear: 0xFFFF becomes 0x7FFF.
      if (from == kLayout565) convert = [](uint16_t v) { return static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x1F)); };
      if (from == kLayout4444)
        convert = [](uint16_t v) {
          return static_cast<uint16_t>(((v << 3) & 0x7C00) | ((v << 2) & 0x3E0) | ((v << 1) & 0x1E));
        };
      break;
    case 3:
      to = kLayout565;
      // Red and green move up one bit, the new lowest green bit is zero, and the cast cuts off the
      // old alpha bit: 0x7FFF becomes 0xFFDF.
      if (from == kLayout1555) convert = [](uint16_t v) { return static_cast<uint16_t>(((v >> 5) << 6) | (v & 0x1F)); };
      if (from == kLayout4444)
        convert = [](uint16_t v) {
          return static_cast<uint16_t>(((v << 4) & 0xF800) | ((v << 3) & 0x7E0) | ((v << 1) & 0x1E));
        };
      break;
    case 7:
      to = kLayout4444;
      if (from == kLayout1555)
        convert = [](uint16_t v) {
          // Keeps the top four of each five colour bits and leaves the alpha nibble zero, so
          // 0x7FFF becomes 0x0FFF. ApplyAlpha can fill that nibble afterwards.
          return static_cast<uint16_t>(((v >> 3) & 0xF00) | ((v >> 2) & 0xF0) | ((v >> 1) & 0xF));
        };
      if (from == kLayout565)
        convert = [](uint16_t v) {
          // Green gives up its two lowest bits, red and blue one each, and the alpha nibble is
          // again zero.
          return static_cast<uint16_t>(((v >> 4) & 0xF00) | ((v >> 3) & 0xF0) | ((v >> 1) & 0xF));
        };
      break;
    case 6:
      to = kLayoutHSV;
      // The whole 16-bit pixel is the index, so the table needs an entry for each of the 65536
      // values.
      convert = [](uint16_t v) { return gRGB_HSVTable16[v]; };
      break;
    default:
      return;
  }
  if (!convert) return;
  Lock();
  if (uint8_t* data = GetDataPtr()) {
    MapPixels(data, mKind, mWidth, mHeight, mRowBytes, convert);
    // The layout bits change only once the pixels have been rewritten. If no data can be loaded,
    // the sprite keeps its old layout.
    mFlags = (mFlags & ~kFlagLayoutMask) | to;
  }
  Unlock();
}

// Gives every stored pixel the same alpha, cut to the bits the layout has. In 1555 alpha 0x80 sets
// the top bit and 0x7F clears it; in 4444 alpha 0xC8 gives the nibble 0xC. Other layouts are left
// unchanged.
void ZVPixSprite::ApplyAlpha(uint8_t alpha) {
  if (BytesPerPixel() != 2) return;
  const uint32_t layout = mFlags & kFlagLayoutMask;
  uint16_t keep, bits;
  if (layout == kLayout1555) {
    keep = 0x7FFF;
    bits = static_cast<uint16_t>((alpha & 0x80) << 8);
  } else if (layout == kLayout4444) {
    keep = 0x0FFF;
    bits = static_cast<uint16_t>((alpha & 0xF0) << 8);
  } else {
    return;
  }
  Lock();
  if (uint8_t* data = GetDataPtr())
    MapPixels(data, mKind, mWidth, mHeight, mRowBytes,
              [keep, bits](uint16_t v) { return static_cast<uint16_t>((v & keep) | bits); });
  Unlock();
}

// Turns a freshly loaded little-endian block into host order. Nothing records that this was done,
// so on a big-endian host a second call would swap the words back.
void ZVPixSprite::XData() {
  if constexpr (kHostIsLittle) return;
  Lock();
  if (uint8_t* data = GetDataPtr())
    SwapBlock(data, static_cast<size_t>(mDataSize), mKind, BytesPerPixel(), mWidth, mHeight, mRowBytes, true);
  Unlock();
}

// ---- copies and the stream form --------------------------------------------------------

ZVPixSprite* ZVPixSprite::Copy() const {
  ZVPixSprite* copy = new (std::nothrow) ZVPixSprite(mKind);
  if (!copy) return nullptr;
  copy->mHeight = mHeight;
  copy->mWidth = mWidth;
  copy->mRowBytes = mRowBytes;
  // Replaces the handle flag the constructor chose, so the copy's block is allocated and later
  // freed in the same form as the source's.
  copy->mFlags = mFlags;
  copy->mHotSpotX = mHotSpotX;
  copy->mHotSpotY = mHotSpotY;
  copy->mReservedWord = mReservedWord;
  copy->mReservedLong = mReservedLong;
  if (mPalettes) {
    // Shared palettes mean one array with a further reference, so a change shows in both sprites;
    // otherwise the copy gets its own array. If that allocation fails the copy is still returned,
    // without palettes, whereas a failed pixel block gives null.
    if (ZVSpriteManager::UseSharedPalettes()) {
      copy->AttachPaletteArray(mPalettes);
    } else if (ZVPaletteArray* palettes = new (std::nothrow) ZVPaletteArray(*mPalettes)) {
      copy->AttachPaletteArray(palettes);
    }
  }
  // Pixels not loaded yet are not fetched here, so the copy of such a sprite has no block.
  if (mData) {
    const bool handle = IsPixelDataHandle();
    void* block = AllocBlock(static_cast<size_t>(mDataSize), handle);
    if (!block) {
      delete copy;
      return nullptr;
    }
    if (mDataSize > 0) std::memcpy(BlockAddress(block, handle), BlockAddress(mData, handle), mDataSize);
    copy->mData = block;
    copy->mDataSize = mDataSize;
  }
  return copy;
}

int32_t ZVPixSprite::GetSerializedSize() const {
  // Serialize writes at most the first palette.
  return kZVTileHeaderSize + GetDataSize() + (GetPaletteCount() > 0 ? kZVTilePaletteRecordSize : 0);
}

int32_t ZVPixSprite::GetTotalDataSize() const {
  // Summed in 64 bits and capped at INT32_MAX, so a large sprite cannot turn into a negative size.
  int64_t total = GetDataSize() + static_cast<int64_t>(sizeof(ZVPixSprite));
  if (mPalettes)
    total += static_cast<int64_t>(sizeof(ZVPaletteArray)) + static_cast<int64_t>(sizeof(ZVPalette)) * GetPaletteCount();
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

bool ZVPixSprite::Serialize(obstream& out, bool usesSPLT, uint32_t spltID) {
  ZVTileHeader h;
  h.fields.kind = static_cast<int16_t>(mKind);
  h.fields.height = static_cast<int16_t>(mHeight);
  h.fields.width = static_cast<int16_t>(mWidth);
  h.fields.rowBytes = static_cast<int16_t>(mRowBytes);
  h.fields.flags = static_cast<int16_t>(mFlags & 0xFFFF);
  h.fields.hotSpotX = static_cast<int16_t>(mHotSpotX);
  h.fields.hotSpotY = static_cast<int16_t>(mHotSpotY);
  h.fields.reservedWord = static_cast<int16_t>(mReservedWord);
  h.fields.reservedLong = mReservedLong;
  // Fetching the address may load the pixels, so the block size is read only after that. Without
  // data the size is 0 and no pixel bytes are written.
  Lock();
  uint8_t* data = GetDataPtr();
  const int32_t blockSize = data ? mDataSize : 0;
  // With a shared palette the header carries its ID and no palette record follows. Otherwise the
  // reference is the record's offset from the start of the header: for a 1000-byte block, the
  // header size plus 1000.
  if (usesSPLT) {
    h.fields.flags = static_cast<int16_t>(h.fields.flags | kFlagSharedPalette);
    h.paletteRef = spltID;
  } else if (GetPaletteCount() > 0) {
    h.paletteCount = 1;
    h.paletteRef = static_cast<uint32_t>(kZVTileHeaderSize + blockSize);
  }
  uint8_t bytes[kZVTileHeaderSize];
  h.Write(bytes);
  out.Write(bytes, kZVTileHeaderSize);
  if (out.GetError() == 0 && data) {
    if constexpr (kHostIsLittle) {
      out.Write(data, blockSize);
    } else {
      // The swap is done on a duplicate, because the sprite's own block has to stay in host order
      // for drawing.
      std::vector<uint8_t> little(data, data + blockSize);
      SwapBlock(little.data(), little.size(), mKind, BytesPerPixel(), mWidth, mHeight, mRowBytes, false);
      out.Write(little.data(), blockSize);
    }
  }
  Unlock();
  if (h.paletteCount == 1) {
    ZVPalette_Tile_Saved_Ver1 saved;
    GetPalette(0)->CopyTo(&saved);
    out.Write(saved.bytes, static_cast<int32_t>(saved.kSize));
  }
  return out.GetError() == 0;
}

// Reads in the order Serialize writes: header, pixel block, palette records. On false the fields
// may already hold the new header's values, so the sprite should not be drawn.
bool ZVPixSprite::Unserialize_Ver1(ibstream& in, int32_t size) {
  uint8_t bytes[kZVTileHeaderSize];
  if (in.Read(bytes, kZVTileHeaderSize) != 0) return false;
  ZVTileHeader h;
  h.Read(bytes);
  mKind = h.fields.kind;
  mHeight = h.fields.height;
  mWidth = h.fields.width;
  mRowBytes = h.fields.rowBytes;
  mFlags = static_cast<uint16_t>(h.fields.flags);
  mHotSpotX = h.fields.hotSpotX;
  mHotSpotY = h.fields.hotSpotY;
  mReservedWord = h.fields.reservedWord;
  mReservedLong = h.fields.reservedLong;
  AttachPaletteArray(nullptr);
  FreeData();
  if (ZVSpriteManager::UsePixelDataHandles()) mFlags |= kFlagHandle;

  // The block's length is not stored; it is what remains of size after the header and the palette
  // records. A negative palette count would make it too large, so the test below refuses that as
  // well.
  const int64_t blockSize = static_cast<int64_t>(size) - kZVTileHeaderSize -
                            static_cast<int64_t>(kZVTilePaletteRecordSize) * h.paletteCount;
  if (h.paletteCount < 0 || blockSize < 0) return false;
  const bool handle = IsPixelDataHandle();
  void* block = AllocBlock(static_cast<size_t>(blockSize), handle);
  if (!block) return false;
  // The lock spans both the read and the check, since they use the same raw address. It is dropped
  // before the block is freed or adopted.
  if (handle) LockMPHandle(static_cast<char**>(block), true);
  uint8_t* address = BlockAddress(block, handle);
  const bool read = in.Read(address, static_cast<int32_t>(blockSize)) == 0;
  // The check sees the bytes as stored, hence the little-endian argument, and comes before the
  // swap and before the sprite owns the block. A refused block is freed here and never reaches the
  // conversions.
  const bool sound = read && ZVTile_CheckPixelBlock(address, static_cast<size_t>(blockSize), mKind, mWidth,
                                                    mHeight, mRowBytes, BytesPerPixel(), true);
  if (handle) LockMPHandle(static_cast<char**>(block), false);
  if (!sound) {
    FreeBlock(block, handle);
    return false;
  }
  SetDataPtr(block, static_cast<int32_t>(blockSize));
  // Works on the sprite's own block, so it has to follow SetDataPtr.
  XData();
  if (h.paletteCount > 0) {
    CreatePalettes(h.paletteCount);
    for (int32_t i = 0; i < h.paletteCount; ++i) {
      ZVPalette_Tile_Saved_Ver1 saved;
      // A short stream ends the loop; palettes already read stay, and the stream's error makes the
      // function return false.
      if (in.Read(saved.bytes, static_cast<int32_t>(saved.kSize)) != 0) break;
      if (ZVPalette* p = GetPalette(i)) p->Copy(&saved);
    }
  } else if (mFlags & kFlagSharedPalette) {
    // Here the reference is a palette ID, the one Serialize was given as spltID, not an offset.
    AttachPaletteArray(ZVSpriteManager::GetPaletteArray(nullptr, h.paletteRef));
  }
  return in.GetError() == 0;
}
