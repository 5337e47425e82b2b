// Sprite pixel lookup and horizontal mirroring.
#include <cstring>
#include <vector>

#include "zvblitters.h"
#include "zvmempool.h"
#include "zvsprite.h"

namespace {

// Reads single pixels out of sprites and flips sprites left to right within their own memory.
// Solid and transparent sprites have rows of fixed length; packed ones start with a table of
// 32-bit row offsets, each leading to a chain of runs. A run is a 16-bit end column, a 16-bit word
// with the pixel count in its low 15 bits and a last-run mark in the top bit, then the pixels. A
// flip also toggles the mirrored flag and moves the hot spot.
uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  // Copied bytewise because a run with an odd count of 8-bit pixels leaves the next header at an
  // odd address.
  std::memcpy(&v, p, 2);
  return v;
}

void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Locks the sprite for the scope and finds its pixels.
class Pixels {
 public:
  explicit Pixels(ZVPixSprite* s) : mSprite(s) {
    // The lock comes before the pointer is fetched, and the destructor releases it on every early
    // return.
    mSprite->Lock();
    mData = mSprite->GetDataPtr();
  }
  ~Pixels() { mSprite->Unlock(); }
  uint8_t* get() const { return mData; }

 private:
  ZVPixSprite* mSprite;
  uint8_t* mData;
};

// One rebuilt row of a packed sprite; grows to the longest row seen.
std::vector<uint8_t>& Scratch() {
  static std::vector<uint8_t> row;
  return row;
}

}  // namespace

bool GetTilePixelValue(ZVPixSprite* s, int32_t x, int32_t y, int32_t* out) {
  if (!s || x < 0 || y < 0 || x >= s->GetWidth() || y >= s->GetHeight()) return false;
  return s->GetKind() == ZVPixSprite::kPacked ? GetPRLETilePixelValue(s, x, y, out)
                                              : GetSolidTilePixelValue(s, x, y, out);
}

bool GetPRLETilePixelValue(ZVPixSprite* s, int32_t x, int32_t y, int32_t* out) {
  if (!s || x < 0 || y < 0 || x >= s->GetWidth() || y >= s->GetHeight()) return false;
  Pixels pixels(s);
  const uint8_t* data = pixels.get();
  if (!data) return false;
  const int32_t bpp = s->BytesPerPixel();
  const uint8_t* p = data + Load32(data + 4 * static_cast<int64_t>(y));
  for (;;) {
    const int32_t end = Load16(p);
    const uint16_t word = Load16(p + 2);
    const int32_t count = word & 0x7FFF;
    // Columns between runs hold no pixel. A run with end 10 and count 4 covers 6 to 9, so x = 5
    // fails here and x = 7 reads its pixel 1.
    if (x < end - count) return false;
    if (x < end) {
      const uint8_t* px = p + 4 + (x - (end - count)) * bpp;
      if (out) *out = bpp > 1 ? Load16(px) : *px;
      return true;
    }
    if (word & 0x8000) return false;
    p += 4 + count * bpp;
  }
}

bool GetSolidTilePixelValue(ZVPixSprite* s, int32_t x, int32_t y, int32_t* out) {
  if (!s || x < 0 || y < 0 || x >= s->GetWidth() || y >= s->GetHeight()) return false;
  Pixels pixels(s);
  const uint8_t* data = pixels.get();
  if (!data) return false;
  const int32_t bpp = s->BytesPerPixel();
  const uint8_t* px = data + static_cast<int64_t>(y) * s->GetRowBytes() + static_cast<int64_t>(x) * bpp;
  if (out) *out = bpp > 1 ? Load16(px) : *px;
  return true;
}

void MirrorTile(ZVPixSprite* s) {
  if (!s || s->BytesPerPixel() > 1) return;
  Pixels pixels(s);
  uint8_t* data = pixels.get();
  if (!data) return;
  s->mHotSpotX = s->mWidth - s->mHotSpotX;
  s->mFlags ^= ZVPixSprite::kFlagMirrored;
  for (int32_t y = 0; y < s->mHeight; ++y) ByteMirror(data + static_cast<int64_t>(y) * s->mRowBytes, s->mWidth);
}

void ZVPixSprite::HFlip(bool mirrored) {
  // Asking for the state the sprite already has changes nothing, so repeated calls do not flip it
  // back.
  if (IsMirrored() == mirrored) return;
  if (mKind == kSolid || mKind == kTransparent) {
    MirrorTile(this);
  } else if (mKind == kPacked) {
    _HFlip_PRLE();
  }
}

void ZVPixSprite::_HFlip_PRLE() {
  Pixels pixels(this);
  uint8_t* data = pixels.get();
  if (!data) return;
  const int32_t bpp = BytesPerPixel();
  std::vector<uint8_t>& scratch = Scratch();
  for (int32_t y = 0; y < mHeight; ++y) {
    uint8_t* row = data + Load32(data + 4 * static_cast<int64_t>(y));
    // The row's length, so the scratch area fits it.
    size_t length = 0;
    for (const uint8_t* p = row;;) {
      const uint16_t word = Load16(p + 2);
      const size_t runBytes = 4 + static_cast<size_t>(word & 0x7FFF) * bpp;
      length += runBytes;
      p += runBytes;
      if (word & 0x8000) break;
    }
    if (scratch.size() < length) scratch.resize(length);
    // Runs in order, written from the scratch area's end toward its start.
    size_t at = length;
    bool first = true;
    for (const uint8_t* p = row;;) {
      const int32_t end = Load16(p);
      const uint16_t word = Load16(p + 2);
      const int32_t count = word & 0x7FFF;
      const size_t runBytes = 4 + static_cast<size_t>(count) * bpp;
      // Filling backwards reverses the run order. In a sprite 20 wide, a run with end 10 and count
      // 4 covers 6 to 9; mirrored it covers 10 to 13, so its new end is 20 + 4 - 10 = 14.
      at -= runBytes;
      uint8_t* q = scratch.data() + at;
      // The old first run is the new last one.
      Store16(q, static_cast<uint16_t>(mWidth + count - end));
      Store16(q + 2, static_cast<uint16_t>(count | (first ? 0x8000 : 0)));
      // Whole pixels change places, so the two bytes of a 16-bit pixel keep their order.
      for (int32_t i = 0; i < count; ++i)
        std::memcpy(q + 4 + static_cast<size_t>(count - 1 - i) * bpp, p + 4 + static_cast<size_t>(i) * bpp,
                    static_cast<size_t>(bpp));
      first = false;
      p += runBytes;
      if (word & 0x8000) break;
    }
    // The rebuilt row is exactly as long as the old one, so the row offset table stays valid.
    std::memcpy(row, scratch.data(), length);
  }
  mFlags ^= kFlagMirrored;
  mHotSpotX = mWidth - mHotSpotX;
}
