// Offscreen surfaces and the active offport's drawing state.
#include "zvoffport.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dclip.h"
#include "zvblitter.h"
#include "zvcolor.h"
#include "zverror.h"
#include "zvmempool.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvraster.h"
#include "zvsprite.h"

// Manages offscreen pixel surfaces: allocates or adopts their memory, clips and blits between
// them, changes their pixels and converts colours for them. One offport at a time is active;
// Activate locks it and copies its base, row size and dimensions into the globals here, and Close
// unlocks it. Blit trims the rectangles and hands them to BlitLow, which checks them again, picks
// a routine by the two pixel formats and runs it with both surfaces locked. The palette is held by
// reference count through AttachPalette.
ZVOffport* gpActiveOffport = nullptr;
// These copies are taken at Activate. Close and the destructor reset just gpActiveOffport, so the
// others keep old values and mean something only while an offport is active.
uint8_t* gpOffportBase = nullptr;
uint8_t* _dbase = nullptr;
int32_t gOffportRowBytes = 0;
int32_t _dincr = 0;
int32_t gOffportWidth = 0;
int32_t gOffportHeight = 0;
int32_t _dbytesper = 0;
uint8_t* _dpoint = nullptr;
int32_t _dx = 0;
int32_t _dy = 0;

namespace {

// What Init and AdoptPixels give both keys. SetColorKey with a null key stores a default
// ZVColorKey instead, which is not this value.
constexpr ZVColorKey kUnsetKey{0xFFFFFFFFu, 0};

// Copying through memcpy avoids a cast to uint16_t*, so the address needs no alignment.
uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Applies f to every 16-bit pixel of the offport's rows.
template <class F>
void Map16(uint8_t* base, int32_t width, int32_t height, int32_t rowBytes, F f) {
  for (int32_t y = 0; y < height; ++y) {
    // Rows are found by rowBytes, not by width, so the padding at the end of a row is left alone.
    // The cast keeps the product from wrapping at 32 bits.
    uint8_t* p = base + static_cast<int64_t>(y) * rowBytes;
    for (int32_t x = 0; x < width; ++x, p += 2) Store16(p, f(Load16(p)));
  }
}

// Empty and inverted rectangles count as outside, so a caller that passes this test has at least
// one pixel to work on.
bool Inside(const ZVLRect& r, int32_t width, int32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
         r.bottom <= height;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

ZVOffport::ZVOffport() = default;

// A constructor can't return the result of Init; after a failure the size is set but mBase is
// null.
ZVOffport::ZVOffport(int32_t width, int32_t height, int32_t format) { ZVOffport::Init(width, height, format); }

// The format follows from the sprite's bytes per pixel, and the sprite is drawn only when Init got
// its pixels.
ZVOffport::ZVOffport(ZVPixSprite* sprite, int32_t) {
  if (!sprite) return;
  const int32_t format =
      ZVOffportManager::GetPixFormatFromDepth(DepthFromBytesPer(sprite->BytesPerPixel()));
  if (ZVOffport::Init(sprite->GetWidth(), sprite->GetHeight(), format)) CopyTile(sprite);
}

// An offport that belongs to a library entry or is still referenced must go through Release, which
// brings the count down before it deletes.
ZVOffport::~ZVOffport() {
  if (mLibEntry) fatal("Deleting a offport that was allocated from the ZVLib, use Release()");
  if (mLinkRefCount > 0) fatal("Deleting a offport that still has a positive referece count, use Release()");
  // Nothing may draw through a deleted offport.
  if (gpActiveOffport == this) gpActiveOffport = nullptr;
  FreePixels();
  // Gives back the reference that AttachPalette took on the palette.
  AttachPalette(nullptr);
}

// With a count of 2 this only drops to 1; from 1 or less the offport goes. One from a library is
// handed back to its entry instead of being deleted here, since the entry owns it.
void ZVOffport::Release() {
  if (--mLinkRefCount > 0) return;
  if (mLibEntry) {
    mLinkRefCount = 0;
    mLibEntry->Release();
  } else {
    delete this;
  }
}

// Makes no range check: the caller must keep x and y inside the surface and must have pixels. The
// products are 64-bit so that a large surface can't wrap them.
uint8_t* ZVOffport::GetSurfacePtr(int32_t x, int32_t y) const {
  return mBase + static_cast<int64_t>(y) * mRowBytes + static_cast<int64_t>(x) * BytesPerPixel();
}

void ZVOffport::FreePixels() {
  // Adopted pixels belong to someone else, so they are merely forgotten.
  if (mOwnsPixels) DeallocMPPtr(mBase);
  mBase = nullptr;
  mOwnsPixels = false;
}

void ZVOffport::_ClearDataMembers() {
  mWidth = mHeight = mDepth = mRowBytes = 0;
  mDX = mDY = mXOrigin = mYOrigin = 0;
  mLockCount = mFormat = mType = 0;
  mFlags = 0;
  mClip = ZVLRect{};
  mBounds = ZVLRect{};
  mPalette = nullptr;
  mKey1 = mKey2 = kUnsetKey;
}

// Replaces any earlier surface. The description is filled in before the size is checked, so after
// a false result the offport has its width and height but no pixels and a row size of 0.
bool ZVOffport::Init(int32_t width, int32_t height, int32_t format) {
  FreePixels();
  mDepth = ZVOffportManager::GetDepthFromPixFormat(format);
  mType = kZVOffportMemory;
  mFormat = format;
  mWidth = width;
  mHeight = height;
  mFlags = 0;
  mLockCount = mDX = mDY = mXOrigin = mYOrigin = 0;
  AttachPalette(nullptr);
  mBounds = ZVLRect{0, 0, width, height};
  mKey1 = mKey2 = kUnsetKey;
  // Reads mWidth and mHeight, so it has to come after they are set.
  SetClipRect(nullptr);
  mRowBytes = 0;
  if (mDepth == 0 || width <= 0 || height <= 0) return false;
  // Rounds the row up to a multiple of 4 bytes: 5 pixels of 2 bytes are 10 bytes and take 12.
  const int64_t rowBytes = (static_cast<int64_t>(width) * BytesPerPixel() + 3) & ~int64_t{3};
  const int64_t bytes = rowBytes * height;
  // Both figures must fit 32 bits, since mRowBytes is an int32_t. The test comes before the
  // narrowing cast below.
  if (rowBytes > INT32_MAX || bytes > INT32_MAX) return false;
  mRowBytes = static_cast<int32_t>(rowBytes);
  mBase = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(bytes)));
  mOwnsPixels = mBase != nullptr;
  return mBase != nullptr;
}

// Uses memory the caller provides and keeps owning; FreePixels has cleared mOwnsPixels, so it
// won't be freed here. The values are taken unchecked, and base must outlive its use by the
// offport. The palette stays as it was.
void ZVOffport::AdoptPixels(int32_t type, int32_t width, int32_t height, int32_t format, int32_t depth,
                            int32_t rowBytes, uint8_t* base) {
  FreePixels();
  mType = type;
  mWidth = width;
  mHeight = height;
  mFormat = format;
  mDepth = depth;
  mRowBytes = rowBytes;
  mBase = base;
  mFlags = 0;
  mLockCount = mDX = mDY = mXOrigin = mYOrigin = 0;
  mKey1 = mKey2 = kUnsetKey;
  mBounds = ZVLRect{0, 0, width, height};
  SetClipRect(nullptr);
}

void ZVOffport::SetClipRect(const ZVLRect* r) {
  if (!r) {
    // Null stands for all of the pixels, whatever mBounds says.
    mClip = ZVLRect{0, 0, mWidth, mHeight};
    return;
  }
  mClip = *r;
  mClip.left = std::max(mClip.left, 0);
  mClip.top = std::max(mClip.top, 0);
  // Also kept to the pixels: after CopyTile the bounds may name a larger
  // sprite than the offport holds.
  mClip.right = std::min({mClip.right, mBounds.right, mWidth});
  mClip.bottom = std::min({mClip.bottom, mBounds.bottom, mHeight});
}

void ZVOffport::SetClipRect(const ZVLRect* r, ZVLRect* old) {
  // The old clip is saved before r is read, so r and old must not be the same rectangle.
  if (old) *old = mClip;
  SetClipRect(r);
}

// Only counts; the memory doesn't move. Each call needs an Unlock, which returns 0 when there is
// nothing left to undo.
int32_t ZVOffport::Lock() {
  ++mLockCount;
  return 1;
}

int32_t ZVOffport::Unlock() {
  if (mLockCount <= 0) return 0;
  --mLockCount;
  return 1;
}

// Closes the offport that was active, so there is at most one. The lock taken here is held until
// Close.
int32_t ZVOffport::Activate() {
  CloseActiveOffport();
  if (!Lock()) return 0;
  gpOffportBase = _dbase = mBase;
  gOffportRowBytes = _dincr = mRowBytes;
  gOffportWidth = mWidth;
  gOffportHeight = mHeight;
  _dbytesper = BytesPerPixel();
  gpActiveOffport = this;
  return 1;
}

int32_t ZVOffport::Close() {
  const int32_t result = Unlock();
  // Cleared just when this offport is the active one, so closing another doesn't disturb it.
  if (gpActiveOffport == this) gpActiveOffport = nullptr;
  return result;
}

// ---- blits ------------------------------------------------------------------------------

void ZVOffport::Blit(ZVOffport* dest, const ZVLRect* srcRect, const ZVLRect* destRect, const ZVLRect* srcClip,
                     const ZVLRect* destClip, int32_t mode) {
  if (!dest) return;
  // Wide arithmetic: rectangles come from callers and may lie anywhere.
  int64_t s[4], d[4];
  const ZVLRect& S = srcRect ? *srcRect : GLDClipRect;
  const ZVLRect& D = destRect ? *destRect : GLDClipRect;
  s[0] = S.left, s[1] = S.top, s[2] = S.right, s[3] = S.bottom;
  d[0] = D.left, d[1] = D.top, d[2] = D.right, d[3] = D.bottom;
  auto clipTo = [](int64_t* r, const ZVLRect& c) {
    r[0] = std::max<int64_t>(r[0], c.left);
    r[1] = std::max<int64_t>(r[1], c.top);
    r[2] = std::min<int64_t>(r[2], c.right);
    r[3] = std::min<int64_t>(r[3], c.bottom);
    return r[0] < r[2] && r[1] < r[3];
  };

  // The untrimmed corner is kept, so that what is cut off at the left and top of the destination
  // can be cut from the source too. A source of 0 to 50 sent to -10 to 40 becomes 10 to 50 sent to
  // 0 to 40.
  const int64_t dLeft = d[0], dTop = d[1];
  d[0] = std::max<int64_t>(d[0], 0);
  d[1] = std::max<int64_t>(d[1], 0);
  d[2] = std::min<int64_t>(d[2], dest->mWidth);
  d[3] = std::min<int64_t>(d[3], dest->mHeight);
  // The destination's own mClip isn't used here; a caller who wants it applied has to pass it as
  // destClip.
  if (destClip && !clipTo(d, *destClip)) return;

  s[0] += d[0] - dLeft;
  s[1] += d[1] - dTop;
  // The same in the other direction: what the source loses at its left and top from here on moves
  // the destination.
  const int64_t sLeft = s[0], sTop = s[1];
  s[0] = std::max<int64_t>(s[0], 0);
  s[1] = std::max<int64_t>(s[1], 0);
  s[2] = std::min<int64_t>(s[2], mWidth);
  s[3] = std::min<int64_t>(s[3], mHeight);
  if (srcClip && !clipTo(s, *srcClip)) return;
  d[0] += s[0] - sLeft;
  d[1] += s[1] - sTop;

  s[0] += mDX, s[2] += mDX, s[1] += mDY, s[3] += mDY;
  d[0] += dest->mDX, d[2] += dest->mDX, d[1] += dest->mDY, d[3] += dest->mDY;
  // Nothing is scaled. The smaller size wins, which also settles the right and bottom edges that
  // the steps above trimmed on one side only.
  const int64_t w = std::min(s[2] - s[0], d[2] - d[0]);
  const int64_t h = std::min(s[3] - s[1], d[3] - d[1]);
  if (w <= 0 || h <= 0) return;
  const ZVLRect from{static_cast<int32_t>(s[0]), static_cast<int32_t>(s[1]), static_cast<int32_t>(s[0] + w),
                     static_cast<int32_t>(s[1] + h)};
  const ZVLRect to{static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]), static_cast<int32_t>(d[0] + w),
                   static_cast<int32_t>(d[1] + h)};
  BlitLow(dest, &from, &to, mode);
}

void ZVOffport::BlitLow(ZVOffport* dest, const ZVLRect* srcRect, const ZVLRect* destRect, int32_t mode) {
  if (!dest || !srcRect || !destRect) return;
  const int32_t w = std::min(srcRect->right - srcRect->left, destRect->right - destRect->left);
  const int32_t h = std::min(srcRect->bottom - srcRect->top, destRect->bottom - destRect->top);
  if (w <= 0 || h <= 0 || !mBase || !dest->mBase) return;
  // Both areas must lie on their pixels (Blit guarantees it; a direct
  // caller may not).
  const ZVLRect from{srcRect->left, srcRect->top, srcRect->left + w, srcRect->top + h};
  const ZVLRect to{destRect->left - dest->mDX, destRect->top - dest->mDY, destRect->left - dest->mDX + w,
                   destRect->top - dest->mDY + h};
  if (!Inside(from, mWidth, mHeight) || !Inside(to, dest->mWidth, dest->mHeight)) return;
  // mode holds two things: its low 16 bits choose the effect, and the bits under kZVBlitTableMask
  // choose between the transparent and the solid table.
  const int32_t column = mode & 0xFFFF;
  // The row of the table depends on both formats; a pair without a routine draws nothing.
  const int32_t index = ZVBlitter_GetBlitIndex(mFormat, dest->mFormat);
  if (index == kZVNoBlitter || column >= kZVBlitEffects) return;
  const ZVBlitTable& table =
      (mode & kZVBlitTableMask) == kZVBlitTransparent ? zvBlitTblTransparent_Scale1 : zvBlitTblSolid_Scale1;
  const ZVBlitEntry& entry = table[index][column];
  if (entry.Empty()) return;

  if (!dest->Lock()) return;
  uint8_t* d = dest->GetSurfacePtr(to.left, to.top);
  if (!Lock()) {
    // The destination is already locked at this point, so it must be given back before leaving.
    dest->Unlock();
    return;
  }
  const uint8_t* s = GetSurfacePtr(from.left, from.top);
  if (ZVBlitter_IsPaletteRow(index)) {
    // Without a palette of its own nothing is copied: the scratch palette
    // would hold the colours of some earlier blit.
    ZVPalette* scratch = mPalette ? ZVBlitter_GetScratchPalette() : nullptr;
    if (scratch && entry.rows816) {
      // The copy is collapsed to the destination's format so that the routine can look up each
      // source byte as a finished pixel. Working on the scratch palette leaves mPalette unchanged.
      scratch->Copy(mPalette);
      scratch->CollapseToPixFormat(dest->mFormat);
      entry.rows816(s, h, w, mRowBytes - w, scratch->GetColorArray(), d, dest->mRowBytes);
    }
  } else if (entry.rows) {
    // The routine takes the row length in bytes and the gap to the next source row. With 10 pixels
    // of 2 bytes and a row size of 24, these are 20 and 4.
    const int32_t bw = w * BytesPerPixel();
    entry.rows(s, h, bw, mRowBytes - bw, d, dest->mRowBytes);
  }
  Unlock();
  dest->Unlock();
}

// ---- fills and pixel changes ------------------------------------------------------------

void ZVOffport::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  ZVLRect r{left, top, right, bottom};
  if (!mBase || !ZVRect_Clip(&r, &mClip)) return;
  // The top bit marks an RGB colour, which is converted for this offport. Without that bit the
  // value is used as a pixel as it stands.
  if (colour & 0x80000000u) colour = RGBToPixel(this, colour);
  DRectOffport(r.left, r.top, r.right, r.bottom, colour, this);
}

void ZVOffport::ConvertPixFormat(int32_t format) {
  // Only formats 2 and 3 change into each other; other requests do nothing. Both tests can't
  // succeed in one call, since the first needs format 2 and the second format 3.
  if (format == 2 && mFormat == 3) ConvertPixFormat16_2_to_1();
  if (format == 3 && mFormat == 2) ConvertPixFormat16_1_to_2();
}

// Goes from format 2 to 3. Red and green move up one bit to make room for a sixth green bit, which
// is left 0, and the top bit is dropped: 0x7FFF becomes 0xFFDF.
void ZVOffport::ConvertPixFormat16_1_to_2() {
  if (!Lock()) return;
  if (mBase && mDepth == 16)
    Map16(mBase, mWidth, mHeight, mRowBytes,
          [](uint16_t p) { return static_cast<uint16_t>(((p & 0x7FE0) << 1) | (p & 0x001F)); });
  mFormat = 3;
  Unlock();
}

// Goes from format 3 to 2 and loses the lowest green bit: 0xFFDF and 0xFFFF both become 0x7FFF. A
// picture that came from format 2 gets its 15 colour bits back.
void ZVOffport::ConvertPixFormat16_2_to_1() {
  if (!Lock()) return;
  if (mBase && mDepth == 16)
    Map16(mBase, mWidth, mHeight, mRowBytes,
          [](uint16_t p) { return static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x001F)); });
  mFormat = 2;
  Unlock();
}

void ZVOffport::SetAlphaChannel(int32_t alpha) {
  alpha = std::clamp(alpha, 0, 255);
  uint32_t bits;
  // The alpha is cut to the bits the format has. An alpha of 200 gives 0x8000 in format 2, 0xC000
  // in format 7 and 0xC8000000 in format 5. Formats without a case return before the lock is
  // taken.
  switch (mFormat) {
    case 2:
      bits = static_cast<uint32_t>(alpha / 128) << 15;
      break;
    case 7:
      bits = static_cast<uint32_t>(alpha / 16) << 12;
      break;
    case 5:
      bits = static_cast<uint32_t>(alpha) << 24;
      break;
    default:
      return;
  }
  if (!Lock()) return;
  if (mBase) {
    for (int32_t y = 0; y < mHeight; ++y) {
      uint8_t* p = mBase + static_cast<int64_t>(y) * mRowBytes;
      if (mFormat == 5) {
        for (int32_t x = 0; x < mWidth; ++x, p += 4) {
          uint32_t v;
          std::memcpy(&v, p, 4);
          v |= bits;
          std::memcpy(p, &v, 4);
        }
      } else {
        for (int32_t x = 0; x < mWidth; ++x, p += 2) Store16(p, static_cast<uint16_t>(Load16(p) | bits));
      }
    }
  }
  Unlock();
}

// Spreads rows that lie packed at n bytes each out to the full row size, in place. Row 0 is
// already where it belongs.
void ZVOffport::ShiftDataRowbytes(int32_t n) {
  if (!Lock()) return;
  if (mBase && n >= 0 && n < mRowBytes && mHeight >= 2) {
    // Must run from the last row up, or a row would be written over before it has moved. With a
    // row size of 12 and n = 10, row 2 goes from 20 to 24, then row 1 from 10 to 12; these
    // overlap, hence memmove.
    for (int32_t row = mHeight - 1; row >= 1; --row)
      std::memmove(mBase + static_cast<int64_t>(row) * mRowBytes, mBase + static_cast<int64_t>(row) * n,
                   static_cast<size_t>(n));
  }
  Unlock();
}

// Copies the pixels and the palette into a new offport, or returns null when none can be had. The
// clip, the colour keys and the origin are not carried over.
ZVOffport* ZVOffport::Duplicate() {
  ZVOffport* copy = ZVOffportManager::Instance()->AllocateOffport(
      mWidth, mHeight, mFormat, static_cast<ZVOffportManager::TYPES>(mType));
  if (!copy) return nullptr;
  Lock();
  copy->Lock();
  if (mBase && copy->mBase) {
    // The two surfaces may differ in row size, so each row is copied by the smaller one.
    const size_t bytes = static_cast<size_t>(std::min(mRowBytes, copy->mRowBytes));
    for (int32_t y = 0; y < mHeight && y < copy->mHeight; ++y)
      std::memcpy(copy->mBase + static_cast<int64_t>(y) * copy->mRowBytes,
                  mBase + static_cast<int64_t>(y) * mRowBytes, bytes);
  }
  copy->Unlock();
  Unlock();
  if (mPalette) {
    if (ZVPalette* p = new (std::nothrow) ZVPalette(mPalette)) copy->SetPalette(p);
  }
  return copy;
}

// Draws through the global drawing state, so this offport is pushed as the active one and both
// clips are saved first. All of it is put back in reverse order.
void ZVOffport::CopyTile(ZVPixSprite* sprite) {
  if (!sprite) return;
  ZVOffportManager::Push(this);
  PushDClip();
  const ZVLRect whole{0, 0, mWidth, mHeight};
  SetDClip(&whole);
  ZVLRect saved;
  SetClipRect(&whole, &saved);
  // Sprites of other kinds are drawn over a surface cleared to 0, so that pixels they leave out
  // don't show old contents.
  if (sprite->GetKind() != ZVPixSprite::kSolid) DRect(0, 0, mWidth, mHeight, 0);
  sprite->Draw(sprite->GetHotSpotX(), sprite->GetHotSpotY(), 0, 1);
  mBounds.right = sprite->GetWidth();
  mBounds.bottom = sprite->GetHeight();
  mXOrigin = sprite->GetHotSpotX();
  mYOrigin = sprite->GetHotSpotY();
  // mBounds has changed by now, so the saved clip is cut to the sprite's size as it is put back.
  SetClipRect(&saved);
  PopDClip();
  ZVOffportManager::Pop();
  // Only 8-bit pixels need a palette to have colours. The offport gets a copy, so later changes to
  // it don't reach the sprite's own.
  if (mDepth == 8) {
    const ZVPalette* p = sprite->GetPalette(0);
    if (p && p->GetFormat() == ZVPalette::kFormatRGB) {
      if (ZVPalette* copy = new (std::nothrow) ZVPalette(p)) SetPalette(copy);
    }
  }
}

void ZVOffport::SharePalette(ZVOffport* other) {
  // Passes on the palette pointer itself, even a null one, where Duplicate and CopyTile make a new
  // palette first.
  if (other) other->SetPalette(mPalette);
}

// Slots are numbered 1 and 2. Here and in SetColorKey 0 means success and 1 a bad argument, the
// reverse of Lock and Activate.
int32_t ZVOffport::GetColorKey(int32_t slot, ZVColorKey* out) const {
  if ((slot != 1 && slot != 2) || !out) return 1;
  *out = slot == 1 ? mKey1 : mKey2;
  return 0;
}

int32_t ZVOffport::SetColorKey(int32_t slot, const ZVColorKey* key) {
  if (slot != 1 && slot != 2) return 1;
  (slot == 1 ? mKey1 : mKey2) = key ? *key : ZVColorKey{};
  return 0;
}

// The new palette gains its reference before the old one is released. Attaching the palette
// already held changes no count.
void ZVOffport::AttachPalette(ZVPalette* palette) {
  if (palette == mPalette) return;
  if (palette) palette->AddRef(1);
  ZVPalette* old = mPalette;
  mPalette = palette;
  ZVPalette_Release(old);
}

// ---- colours ----------------------------------------------------------------------------

uint32_t RGBToPixel(const ZVOffport* offport, uint32_t colour) {
  if (!offport) return 0;
  // At 8 bits the colour is matched against the palette, and without one the answer is 0. At 16
  // bits only formats 2 and 3 are converted and others give 0.
  switch (offport->GetDepth()) {
    case 8: {
      const ZVPalette* p = offport->GetPalette();
      return p ? FindColorMatch(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                static_cast<uint8_t>(colour), p)
               : 0;
    }
    case 16: {
      const int32_t f = offport->GetPixFormat();
      return f == 2 || f == 3 ? RGBToPixel(f, colour) : 0;
    }
    case 24:
    case 32:
      // Removes the top byte, and with it the bit FillRect uses to mark RGB: 0x80FF0000 becomes
      // 0x00FF0000.
      return colour & 0xFFFFFF;
    default:
      return 0;
  }
}
