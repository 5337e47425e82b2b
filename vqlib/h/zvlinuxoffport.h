#pragma once
// ZVLinuxOffport: an offport whose pixels live in an SDL surface. The screen
// offport (gpPrimaryOffport, made by the application object's
// CreateOSWindow over SDL's screen surface) is one; the offport manager
// makes one for every offport of allocation type 9. Drawing into it uses
// the portable offport code on the surface's pixels; a plain copy into
// another surface offport goes through SDL; every blit or fill into a
// surface offport updates that area on the screen at once.
//
// One SDL mutex (video_mutex), made by the first such offport constructed
// with a size and format and never destroyed, is held around every blit or
// fill into a surface offport and by the movie player while it writes a
// frame, so the two never overlap. It is never held while another lock is
// taken.
//
// Surfaces by format code:
//   1   8-bit             2  16-bit 0x7C00 0x03E0 0x001F alpha 0x8000
//   3   16-bit 0xF800 0x07E0 0x001F
//   4   24-bit 0xFF0000 0x00FF00 0x0000FF
//   5   32-bit 0xFF0000 0x00FF00 0x0000FF alpha 0xFF000000
//   7   16-bit 0x0F00 0x00F0 0x000F alpha 0xF000
// Any other code prints "***FAILED*** unrecognized format type 0x%08x" and
// makes no surface.
//
// Ownership: an offport frees the surface it made; the screen offport only
// links SDL's screen surface, which SDL owns. Drawing thread only, apart
// from the mutex.

#include <SDL.h>

#include <cstdint>

#include "zvoffport.h"

struct ZVLinuxScreenLink;

extern SDL_mutex* video_mutex;

// Holds video_mutex, when it exists, for its lifetime.
class ZVVideoLock {
 public:
  ZVVideoLock() {
    if (video_mutex) SDL_mutexP(video_mutex);
  }
  ~ZVVideoLock() {
    if (video_mutex) SDL_mutexV(video_mutex);
  }
  ZVVideoLock(const ZVVideoLock&) = delete;
  ZVVideoLock& operator=(const ZVVideoLock&) = delete;
};

class ZVLinuxOffport : public ZVOffport {
 public:
  // Empty, no surface.
  ZVLinuxOffport() = default;
  // A surface of that size and format (Init); makes video_mutex when it
  // does not exist yet.
  ZVLinuxOffport(int32_t width, int32_t height, int32_t format);
  // A surface of the sprite's size (format 0: the manager's format for its
  // depth) with the sprite rendered in; a null sprite leaves it empty.
  ZVLinuxOffport(ZVPixSprite* sprite, int32_t format);
  ~ZVLinuxOffport() override;

  // The surface's link cleared and freed when this offport made it.
  void _ClearDataMembers() override;
  // Makes the surface (a hardware surface when the manager's allocation
  // options are 2) and points the offport at it: type 9, row bytes from the
  // pitch. False, without pixels, for an unknown format or when SDL cannot
  // make the surface.
  bool Init(int32_t width, int32_t height, int32_t format) override;
  // The pixels are always addressable: 1, nothing counted.
  int32_t Lock() override { return 1; }
  int32_t Unlock() override { return 1; }
  // Into another surface offport with mode 0: SDL's blit; otherwise the
  // software blitters. Either way under video_mutex, and the destination
  // rectangle is updated on the screen when the destination has a surface.
  void BlitLow(ZVOffport* dest, const ZVLRect* srcRect, const ZVLRect* destRect, int32_t mode) override;
  // SDL's fill (clipped to the surface) under video_mutex, and an update of
  // the filled area. An RGB colour (bit 31) is converted first.
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) override;
  // True for the screen offport.
  bool IsInVidMem() override;
  // Print their "STUB: " line and do nothing.
  void SetPalette(ZVPalette* palette) override;
  void SharePalette(ZVOffport* other) override;
  void RefreshPalette() override;

  SDL_Surface* GetSurface() const { return mSurface; }
  // Points the offport at a surface it does not own (SDL's screen surface),
  // taking its size, pitch, pixels and format; a surface of a layout not in
  // the table leaves the offport without pixels.
  void LinkSurface(SDL_Surface* surface);

 private:
  void FreeSurface();

  SDL_Surface* mSurface = nullptr;
  bool mOwnsSurface = false;
};

// The format code of a surface's layout (the table above), or 0.
int32_t ZVLinuxOffport_FormatOfSurface(const SDL_Surface* surface);

// The screen procedures over ZVLinuxOffport that the application object
// uses unless another set is installed (ZVLinuxApp_SetScreenLink).
const ZVLinuxScreenLink* ZVLinuxOffport_ScreenLink();

// Where updated areas go: SDL_UpdateRect of the surface by default. Tests
// install a recorder; null restores the default.
using ZVLinuxUpdateProc = void (*)(SDL_Surface* surface, int32_t x, int32_t y, int32_t w, int32_t h);
void ZVLinuxOffport_SetUpdateProc(ZVLinuxUpdateProc proc);
// Updates an area of a surface through the installed procedure (nothing
// for an empty area).
void ZVLinuxOffport_Update(SDL_Surface* surface, int32_t x, int32_t y, int32_t w, int32_t h);
