#pragma once
// ZVOffport: the pixel surface everything draws into (the play area,
// dialogs, cursor bits, pictures, textures, the screen). It owns a block of
// pixels of one format (zvpixformat.h), a clip rectangle, an optional
// palette and two colour-key slots, and offers locking, activation as the
// target of the raster primitives (zvraster.h), clipped rectangle blits to
// another offport through the blit tables (zvblitter.h), fills, conversion
// between the two 16-bit layouts, an alpha fill, duplication and rendering
// of a sprite into itself. The screen is the subclass ZVLinuxOffport
// (zvlinuxoffport.h), whose pixels live in an SDL surface.
//
// Rows are 4-byte aligned: rowbytes = width × bytes per pixel rounded up to
// a multiple of 4; bytes per pixel = (depth + 7) / 8. Pixels are in host
// byte order. New pixels are not cleared.
//
// Ownership: offports are made by ZVOffportManager (or the constructors)
// with reference count 0; holders call Reference and give back with
// Release, whose last call deletes the offport or, for a texture made from
// a "TILE" resource, hands it back to its library entry. Deleting an
// offport that belongs to an entry, or one still referenced, is a fatal
// stop. The offport owns its pixel memory and one reference on its palette.
//
// Active offport: Activate (or ZVOffportManager::Push) makes an offport the
// target of the raster primitives and fills the process-wide drawing state
// below; the active offport is locked once more than when it was inactive.
// Drawing thread only; nothing here takes a lock (the platform subclass
// takes the video mutex around its own blits and fills).

#include <cstdint>

#include "zvlib.h"
#include "zvrect.h"

class ZVOffport;
class ZVPalette;
class ZVPixSprite;

// One colour-key slot: (low, high). Stored and answered only.
struct ZVColorKey {
  uint32_t low = 0;
  uint32_t high = 0;
};

// Offport kinds (the type field).
enum : int32_t { kZVOffportMemory = 1, kZVOffportMemoryType4 = 4, kZVOffportPlatform = 9 };

// Blit modes of Blit and BlitLow: the low 16 bits are the effect column;
// kZVBlitTransparent in bits 16-17 takes the transparent table.
constexpr int32_t kZVBlitTransparent = 0x10000;
constexpr int32_t kZVBlitTableMask = 0x30000;

// The abstract surface interface. The link and reference count come from
// ZVLibLink.
class ZVOffportIMP : public ZVLibLink {
 public:
  ZVOffportIMP() = default;
  ~ZVOffportIMP() override = default;

  void Reference() { ++mLinkRefCount; }
  int32_t GetRefCount() const { return mLinkRefCount; }

  virtual void Release() = 0;
  virtual int32_t GetWidth() const = 0;
  virtual void GetWidth(int32_t* out) const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual void GetHeight(int32_t* out) const = 0;
  virtual void GetDimensions(int32_t* width, int32_t* height) const = 0;
  virtual void GetBoundsRect(ZVLRect* out) const = 0;
  virtual uint8_t* GetSurfacePtr() const = 0;
  virtual uint8_t* GetSurfacePtr(int32_t x, int32_t y) const = 0;
  virtual int32_t GetSurfaceCount() const = 0;
  virtual int32_t SetActiveSurfaceIndex(int32_t index) = 0;
  virtual int32_t GetActiveSurfaceIndex() const = 0;
  virtual int32_t RotateActiveSurfaceIndex(bool forward) = 0;
  virtual void* GetDeviceTexture() const = 0;
};

class ZVOffport : public ZVOffportIMP {
 public:
  // ---- construction
  // Empty: no pixels, format 0.
  ZVOffport();
  // Init (width, height, format); check GetBasePtr for the pixels.
  ZVOffport(int32_t width, int32_t height, int32_t format);
  // An offport of the sprite's size in the manager's format for the
  // sprite's depth, with the sprite rendered in (CopyTile); a null sprite
  // leaves it empty. The format argument is not consulted.
  ZVOffport(ZVPixSprite* sprite, int32_t format);
  ~ZVOffport() override;
  ZVOffport(const ZVOffport&) = delete;
  ZVOffport& operator=(const ZVOffport&) = delete;

  // ---- ZVOffportIMP
  // Drops one reference; at 0 or below a texture goes back to its entry,
  // any other offport is deleted.
  void Release() override;
  int32_t GetWidth() const override { return mWidth; }
  void GetWidth(int32_t* out) const override { *out = mWidth; }
  int32_t GetHeight() const override { return mHeight; }
  void GetHeight(int32_t* out) const override { *out = mHeight; }
  void GetDimensions(int32_t* width, int32_t* height) const override {
    *width = mWidth;
    *height = mHeight;
  }
  void GetBoundsRect(ZVLRect* out) const override { *out = mBounds; }
  uint8_t* GetSurfacePtr() const override { return mBase; }
  // No range check: callers address pixels they have clipped.
  uint8_t* GetSurfacePtr(int32_t x, int32_t y) const override;
  int32_t GetSurfaceCount() const override { return 1; }
  int32_t SetActiveSurfaceIndex(int32_t) override { return 0; }
  int32_t GetActiveSurfaceIndex() const override { return 0; }
  int32_t RotateActiveSurfaceIndex(bool) override { return 0; }
  void* GetDeviceTexture() const override { return nullptr; }

  // ---- state
  // Every field empty (the palette pointer cleared without a release, the
  // keys 0xFFFFFFFF, 0); the pixel memory is not freed.
  virtual void _ClearDataMembers();
  // depth from the format; type 1; clip and bounds (0, 0, width, height);
  // pixels from the memory pool. True when the offport has pixels (a depth
  // of 0, no rows or columns, or refused memory leave none).
  virtual bool Init(int32_t width, int32_t height, int32_t format);
  // Null: the whole offport. Otherwise r raised to 0 and lowered to the
  // bounds rectangle (and to the offport's own size).
  virtual void SetClipRect(const ZVLRect* r);
  // Stores the current clip in `old`, then SetClipRect (r).
  void SetClipRect(const ZVLRect* r, ZVLRect* old);
  // Lock always succeeds; Unlock fails below one.
  virtual int32_t Lock();
  virtual int32_t Unlock();
  // Closes the active offport, locks this one and makes it active.
  virtual int32_t Activate();
  // Unlock; no offport is active afterwards when this one was.
  virtual int32_t Close();

  // ---- drawing
  // Copies srcRect of this offport to destRect of dest (null rectangles:
  // the draw clip), both clipped to their offports and to the optional clip
  // rectangles, the parts cut off one side moving the other. mode: see
  // kZVBlitTransparent.
  virtual void Blit(ZVOffport* dest, const ZVLRect* srcRect, const ZVLRect* destRect, const ZVLRect* srcClip,
                    const ZVLRect* destClip, int32_t mode);
  // The copy through the blit tables, rectangles already clipped (a
  // rectangle outside either offport copies nothing). An 8-bit source
  // drawn into 16 bits takes its own palette, converted in the scratch
  // palette; without one nothing is copied.
  virtual void BlitLow(ZVOffport* dest, const ZVLRect* srcRect, const ZVLRect* destRect, int32_t mode);
  // [left, right) × [top, bottom) ∩ clip, filled with the colour (RGB with
  // bit 31 set, converted by RGBToPixel; else a pixel value). Needs no lock
  // and no activation.
  virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
  // 2 on a 5-6-5 offport: ConvertPixFormat16_2_to_1; 3 on a 1-5-5-5
  // offport: ConvertPixFormat16_1_to_2; anything else nothing.
  virtual void ConvertPixFormat(int32_t format);
  virtual bool IsInVidMem() { return false; }
  // Spreads rows written `packedRowBytes` apart out to the row bytes.
  virtual void ShiftDataRowbytes(int32_t packedRowBytes);
  // A new offport (same size, format and type) with the same pixels and a
  // copy of the palette; null when it cannot be had.
  virtual ZVOffport* Duplicate();
  // Renders the sprite with its top-left corner at (0, 0) (kinds other than
  // solid on a cleared offport); bounds become the sprite's size, the origin
  // its hot spot; an 8-bit offport takes a copy of the sprite's RGB palette
  // 0.
  virtual void CopyTile(ZVPixSprite* sprite);
  virtual void SetPalette(ZVPalette* palette) { AttachPalette(palette); }
  virtual void SharePalette(ZVOffport* other);
  virtual void RefreshPalette() {}
  // ORs alpha (clamped to 0..255) into every pixel: bit 15 from alpha / 128
  // (format 2), bits 12-15 from alpha / 16 (7), bits 24-31 (5).
  virtual void SetAlphaChannel(int32_t alpha);
  // Slots 1 and 2: 0; any other slot (or no output) 1.
  virtual int32_t GetColorKey(int32_t slot, ZVColorKey* out) const;
  virtual int32_t SetColorKey(int32_t slot, const ZVColorKey* key);
  // In place: 1-5-5-5 to 5-6-5 (the new low green bit 0, alpha dropped)
  // and back (the low green bit dropped, bit 15 0).
  virtual void ConvertPixFormat16_1_to_2();
  virtual void ConvertPixFormat16_2_to_1();
  // Takes a reference on p (if any) and drops one on the old palette.
  virtual void AttachPalette(ZVPalette* palette);

  // ---- fields
  int32_t GetRowbytes() const { return mRowBytes; }
  int32_t GetType() const { return mType; }
  // The manager marks offports of allocation type 4 so.
  void SetType(int32_t type) { mType = type; }
  uint32_t GetFlags() const { return mFlags; }
  void SetFlags(uint32_t bits) { mFlags |= bits; }
  void ClearFlags(uint32_t bits) { mFlags &= ~bits; }
  void ClearFlags() { mFlags = 0; }
  bool TestFlags(uint32_t bits) const { return (mFlags & bits) != 0; }
  int32_t BytesPerPixel() const { return (mDepth + 7) / 8; }
  int32_t GetDepth() const { return mDepth; }
  int32_t GetLockCount() const { return mLockCount; }
  int32_t GetPixFormat() const { return mFormat; }
  int32_t GetDX() const { return mDX; }
  void SetDX(int32_t v) { mDX = v; }
  int32_t GetDY() const { return mDY; }
  void SetDY(int32_t v) { mDY = v; }
  void GetDXDY(int32_t* dx, int32_t* dy) const {
    *dx = mDX;
    *dy = mDY;
  }
  void SetDXDY(int32_t dx, int32_t dy) {
    mDX = dx;
    mDY = dy;
  }
  int32_t GetXOrigin() const { return mXOrigin; }
  void SetXOrigin(int32_t v) { mXOrigin = v; }
  int32_t GetYOrigin() const { return mYOrigin; }
  void SetYOrigin(int32_t v) { mYOrigin = v; }
  void GetXYOrigin(int32_t* x, int32_t* y) const {
    *x = mXOrigin;
    *y = mYOrigin;
  }
  void SetXYOrigin(int32_t x, int32_t y) {
    mXOrigin = x;
    mYOrigin = y;
  }
  void GetClipRect(ZVLRect* out) const { *out = mClip; }
  ZVLRect GetClipRect() const { return mClip; }
  uint8_t* GetBasePtr() const { return mBase; }
  ZVPalette* GetPalette() const { return mPalette; }
  ZVLRect* _ClipRectPtr() { return &mClip; }
  ZVLRect* _BoundsRectPtr() { return &mBounds; }

 protected:
  // Points the offport at pixels it does not own (the platform surface):
  // type, size, depth, row bytes and base; flags, lock count, offsets and
  // keys cleared, bounds and clip the whole offport.
  void AdoptPixels(int32_t type, int32_t width, int32_t height, int32_t format, int32_t depth, int32_t rowBytes,
                   uint8_t* base);
  // Frees pixel memory this class allocated (none for adopted pixels).
  void FreePixels();

  uint8_t* mBase = nullptr;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mDepth = 0;
  int32_t mRowBytes = 0;
  int32_t mDX = 0;
  int32_t mDY = 0;
  int32_t mXOrigin = 0;
  int32_t mYOrigin = 0;
  int32_t mLockCount = 0;
  int32_t mFormat = 0;
  uint32_t mFlags = 0;
  int32_t mType = 0;
  ZVLRect mClip;
  ZVLRect mBounds;
  ZVPalette* mPalette = nullptr;
  ZVColorKey mKey2{0xFFFFFFFFu, 0};
  ZVColorKey mKey1{0xFFFFFFFFu, 0};
  bool mOwnsPixels = false;
};

// ---- the active offport's drawing state (filled by Activate, read by the
// raster primitives; zvraster.h)
extern ZVOffport* gpActiveOffport;
extern uint8_t* gpOffportBase;
extern uint8_t* _dbase;
extern int32_t gOffportRowBytes;
extern int32_t _dincr;
extern int32_t gOffportWidth;
extern int32_t gOffportHeight;
extern int32_t _dbytesper;
extern uint8_t* _dpoint;  // set by BSetPoint
extern int32_t _dx, _dy;

// An RGB colour (bit 31 may be set) as a pixel of the offport, by its bits
// per pixel: 8 the nearest colour of its palette (0 without one), 16 the
// 1-5-5-5 or 5-6-5 value by its format (0 for other formats), 24 and 32 the
// low 24 bits, anything else (or no offport) 0.
uint32_t RGBToPixel(const ZVOffport* offport, uint32_t colour);
