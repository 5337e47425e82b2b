// Offports over SDL surfaces, and the screen procedures the application
// object uses for its screen offport.
#include "zvlinuxoffport.h"

#include <algorithm>
#include <cstdio>

#include "zvapp.h"
#include "zvlinuxglobals.h"
#include "zvoffportmanager.h"
#include "zvsprite.h"

// Draws offports through SDL surfaces. An offport either allocates a surface in Init and owns it,
// or borrows one through LinkSurface; both hand the pixels, pitch and size to the base class with
// AdoptPixels, so the two views must change together. Drawing happens under a ZVVideoLock, through
// SDL or the base class, and then reports the touched area to the replaceable sUpdate procedure.
// The screen's offport is created and relinked through the function table kScreenLink.
SDL_mutex* video_mutex = nullptr;

namespace {

struct SurfaceFormat {
  int32_t code;
  int32_t depth;
  Uint32 red, green, blue, alpha;
};

// Codes are searched for, not used as indexes: there is no 6. Within one depth the red, green and
// blue masks must differ between rows, because ZVLinuxOffport_FormatOfSurface matches on those and
// ignores alpha.
constexpr SurfaceFormat kFormats[] = {
    {1, 8, 0, 0, 0, 0},
    {2, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {3, 16, 0xF800, 0x07E0, 0x001F, 0},
    {4, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {5, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000},
    {7, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};

const SurfaceFormat* FindFormat(int32_t code) {
  for (const SurfaceFormat& f : kFormats)
    if (f.code == code) return &f;
  return nullptr;
}

// Only the screen surface has anything to update; SDL_UpdateRect of any
// other surface (or before the video subsystem runs) is not safe to call.
void DefaultUpdate(SDL_Surface* surface, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (surface && surface == SDL_GetVideoSurface()) SDL_UpdateRect(surface, x, y, static_cast<Uint32>(w), static_cast<Uint32>(h));
}

// Never null: ZVLinuxOffport_SetUpdateProc turns null into DefaultUpdate, so callers invoke it
// unchecked.
ZVLinuxUpdateProc sUpdate = DefaultUpdate;

// Empty areas are dropped because a blit clipped away entirely leaves a zero-sized rectangle, and
// SDL_UpdateRect takes all zeros to mean the whole screen.
void Update(SDL_Surface* surface, const SDL_Rect& r) {
  if (surface && r.w > 0 && r.h > 0) sUpdate(surface, r.x, r.y, r.w, r.h);
}

void MakeMutex() {
  if (!video_mutex) video_mutex = SDL_CreateMutex();
}

// A rectangle as SDL's position and size, when it fits SDL's 16-bit fields.
bool ToSDL(int64_t left, int64_t top, int64_t width, int64_t height, SDL_Rect* out) {
  // Refuses instead of truncating: a width of 70000 would become 4464 in 16 bits. On refusal *out
  // is left untouched.
  if (left < INT16_MIN || left > INT16_MAX || top < INT16_MIN || top > INT16_MAX || width < 0 || width > UINT16_MAX ||
      height < 0 || height > UINT16_MAX)
    return false;
  out->x = static_cast<Sint16>(left);
  out->y = static_cast<Sint16>(top);
  out->w = static_cast<Uint16>(width);
  out->h = static_cast<Uint16>(height);
  return true;
}

// SDL 1.2 keeps a surface's pitch in 16 bits: a row longer than 65535
// bytes wraps it, and such a surface is not usable.
bool Usable(const SDL_Surface* s, int32_t depth) {
  // Bits round up to whole bytes, so depth 16 gives 2. A width of 40000 then needs 80000 bytes,
  // but a wrapped pitch would read 14464, and the surface is rejected.
  return s && s->pixels && s->w > 0 && s->h > 0 &&
         static_cast<int64_t>(s->pitch) >= static_cast<int64_t>(s->w) * ((depth + 7) / 8);
}

ZVLinuxOffport* AsLinux(ZVOffport* o) { return dynamic_cast<ZVLinuxOffport*>(o); }

// ---- the screen procedures

ZVOffport* ScreenCreate(int32_t, int32_t, SDL_Surface* surface) {
  // The requested size is ignored; LinkSurface takes it from the surface. The new object is not
  // kept here, so the caller receives the only pointer.
  MakeMutex();
  ZVLinuxOffport* o = new ZVLinuxOffport();
  o->LinkSurface(surface);
  return o;
}

// Swaps the surface under an existing offport, so pointers to the offport stay good when the
// screen surface changes.
void ScreenRelink(ZVOffport* o, SDL_Surface* surface) {
  if (ZVLinuxOffport* l = AsLinux(o)) l->LinkSurface(surface);
}

SDL_Surface* ScreenSurfaceOf(ZVOffport* o) {
  ZVLinuxOffport* l = AsLinux(o);
  return l ? l->GetSurface() : nullptr;
}

int32_t ScreenKind(ZVOffport* o) { return o ? o->GetType() : 0; }

void ScreenSetPos(ZVOffport* o, int32_t x, int32_t y) {
  if (o) o->SetDXDY(x, y);
}

// Filled by position, so the order must follow the members of ZVLinuxScreenLink.
const ZVLinuxScreenLink kScreenLink = {ScreenCreate, ScreenRelink, ScreenSurfaceOf, ScreenKind, ScreenSetPos};

}  // namespace

const ZVLinuxScreenLink* ZVLinuxOffport_ScreenLink() { return &kScreenLink; }

void ZVLinuxOffport_SetUpdateProc(ZVLinuxUpdateProc proc) { sUpdate = proc ? proc : DefaultUpdate; }

void ZVLinuxOffport_Update(SDL_Surface* surface, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (surface && w > 0 && h > 0) sUpdate(surface, x, y, w, h);
}

int32_t ZVLinuxOffport_FormatOfSurface(const SDL_Surface* surface) {
  if (!surface || !surface->format) return 0;
  const SDL_PixelFormat* f = surface->format;
  // 8-bit pixels are palette indexes, so there are no masks to compare.
  if (f->BitsPerPixel == 8) return 1;
  for (const SurfaceFormat& k : kFormats) {
    // Alpha does not tell layouts apart: SDL leaves it out of screen surfaces.
    if (k.depth == f->BitsPerPixel && k.red == f->Rmask && k.green == f->Gmask && k.blue == f->Bmask) return k.code;
  }
  return 0;
}

// ---- construction ---------------------------------------------------------------------

ZVLinuxOffport::ZVLinuxOffport(int32_t width, int32_t height, int32_t format) {
  ZVLinuxOffport::Init(width, height, format);
  MakeMutex();
}

// Format 0 means choose from the sprite: 16 bits if any kFlagBytesMask flag is set, otherwise 8.
// The tile is copied only when Init succeeded.
ZVLinuxOffport::ZVLinuxOffport(ZVPixSprite* sprite, int32_t format) {
  if (!sprite) return;
  if (format == 0)
    format = ZVOffportManager::GetPixFormatFromDepth((sprite->GetFlags() & ZVPixSprite::kFlagBytesMask) ? 16 : 8);
  if (ZVLinuxOffport::Init(sprite->GetWidth(), sprite->GetHeight(), format)) CopyTile(sprite);
}

ZVLinuxOffport::~ZVLinuxOffport() {
  // Cleared before the surface goes, so the base destructor, which runs next, does not see it.
  mBase = nullptr;
  FreeSurface();
}

void ZVLinuxOffport::FreeSurface() {
  // A linked surface belongs to someone else and is only forgotten. Clearing both members makes a
  // repeated call harmless.
  if (mSurface && mOwnsSurface) SDL_FreeSurface(mSurface);
  mSurface = nullptr;
  mOwnsSurface = false;
}

void ZVLinuxOffport::_ClearDataMembers() {
  ZVOffport::_ClearDataMembers();
  FreeSurface();
  mBase = nullptr;
}

// The old surface is dropped before anything is checked, so a failed Init leaves no earlier
// picture behind, only the requested size with null pixels.
bool ZVLinuxOffport::Init(int32_t width, int32_t height, int32_t format) {
  FreeSurface();
  AttachPalette(nullptr);
  const SurfaceFormat* f = FindFormat(format);
  if (!f) {
    ZV_LINUX_PREFIX("Init");
    std::printf("***FAILED*** unrecognized format type 0x%08x\n", static_cast<unsigned>(format));
    // Passes the previous mFormat, so the unrecognized code is not stored.
    AdoptPixels(kZVOffportPlatform, width, height, mFormat, 0, 0, nullptr);
    return false;
  }
  const Uint32 flags = ZVOffportManager::GetAllocationOptions() == ZVOffportManager::ALLOC_VIDEO ? SDL_HWSURFACE
                                                                                                : SDL_SWSURFACE;
  // A zero or negative size skips SDL and joins the failure path below through the null surface.
  SDL_Surface* s = width > 0 && height > 0
                       ? SDL_CreateRGBSurface(flags, width, height, f->depth, f->red, f->green, f->blue, f->alpha)
                       : nullptr;
  if (!Usable(s, f->depth)) {
    // Nothing may draw into a surface SDL did not make whole.
    ZV_LINUX_PREFIX("Init");
    std::printf("warning! Surface allocated was NULL!\n");
    if (s) SDL_FreeSurface(s);
    AdoptPixels(kZVOffportPlatform, width, height, format, f->depth, 0, nullptr);
    return false;
  }
  mSurface = s;
  mOwnsSurface = true;
  // The pitch comes from SDL, which may pad rows, so it can exceed width times bytes per pixel.
  AdoptPixels(kZVOffportPlatform, width, height, format, f->depth, s->pitch, static_cast<uint8_t*>(s->pixels));
  SDL_SetClipRect(s, nullptr);
  SetClipRect(nullptr);
  return true;
}

void ZVLinuxOffport::LinkSurface(SDL_Surface* surface) {
  FreeSurface();
  mSurface = surface;
  const int32_t format = ZVLinuxOffport_FormatOfSurface(surface);
  // The surface stays linked even when rejected, but the offport gets size 0 by 0 and null pixels;
  // a non-null mSurface alone does not mean it can be drawn on.
  if (format == 0 || !Usable(surface, ZVOffportManager::GetDepthFromPixFormat(format))) {
    AdoptPixels(kZVOffportPlatform, 0, 0, format, 0, 0, nullptr);
    return;
  }
  AdoptPixels(kZVOffportPlatform, surface->w, surface->h, format, ZVOffportManager::GetDepthFromPixFormat(format),
              surface->pitch, static_cast<uint8_t*>(surface->pixels));
}

// ---- drawing ----------------------------------------------------------------------------

void ZVLinuxOffport::BlitLow(ZVOffport* dest, const ZVLRect* srcRect, const ZVLRect* destRect, int32_t mode) {
  if (!dest || !srcRect || !destRect) return;
  ZVLinuxOffport* target = AsLinux(dest);
  SDL_Surface* targetSurface = target ? target->mSurface : nullptr;
  // SDL handles only plain copies (mode 0) between two offports that both have surfaces;
  // everything else goes to the base class.
  if (dest->GetType() == kZVOffportPlatform && mode == 0 && mSurface && targetSurface) {
    // Nothing is scaled: a source 100 wide and a destination 60 wide copy 60 columns. The 64-bit
    // subtraction keeps extreme coordinates from overflowing.
    const int64_t w = std::min<int64_t>(int64_t{srcRect->right} - srcRect->left, int64_t{destRect->right} - destRect->left);
    const int64_t h = std::min<int64_t>(int64_t{srcRect->bottom} - srcRect->top, int64_t{destRect->bottom} - destRect->top);
    SDL_Rect from, to;
    if (w <= 0 || h <= 0 || !ToSDL(srcRect->left, srcRect->top, w, h, &from) ||
        !ToSDL(destRect->left, destRect->top, w, h, &to))
      return;
    // Held to the end of the block, so the update procedure also runs under it.
    ZVVideoLock lock;
    if (SDL_BlitSurface(mSurface, &from, targetSurface, &to) < 0) {
      ZV_LINUX_PREFIX("BlitLow");
      std::printf("***FAILED*** SDL_BlitSurface did not succeed! (%s)\n", SDL_GetError());
    }
    Update(targetSurface, to);  // as SDL clipped it
    return;
  }
  ZVVideoLock lock;
  ZVOffport::BlitLow(dest, srcRect, destRect, mode);
  SDL_Rect area;
  // Subtracting DX and DY gives surface coordinates: left 130 with DX 100 reports column 30.
  if (targetSurface &&
      ToSDL(int64_t{destRect->left} - dest->GetDX(), int64_t{destRect->top} - dest->GetDY(),
            std::min<int64_t>(int64_t{srcRect->right} - srcRect->left, int64_t{destRect->right} - destRect->left),
            std::min<int64_t>(int64_t{srcRect->bottom} - srcRect->top, int64_t{destRect->bottom} - destRect->top),
            &area))
    Update(targetSurface, area);
}

void ZVLinuxOffport::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  if (!mSurface || !mBase) return;
  // Cut to the surface first so SDL's 16-bit rectangle holds it; SDL clips
  // to its own clip rectangle after that.
  const int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
  // On a surface 40 wide, left -10 and right 50 become 0 and 40.
  const int64_t r = std::min<int64_t>(right, mWidth), b = std::min<int64_t>(bottom, mHeight);
  SDL_Rect area;
  if (l >= r || t >= b || !ToSDL(l, t, r - l, b - t, &area)) return;
  // The top bit marks an RGB colour that needs converting; without it the value is already a
  // pixel, such as 0x7C00.
  if (colour & 0x80000000u) colour = RGBToPixel(this, colour);
  ZVVideoLock lock;
  SDL_FillRect(mSurface, &area, colour);
  Update(mSurface, area);
}

// Decided by identity: an offport allocated with SDL_HWSURFACE still answers false unless it is
// the primary one.
bool ZVLinuxOffport::IsInVidMem() { return this == gpPrimaryOffport; }

// Palette requests change nothing here, so callers cannot rely on the offport having taken the
// palette.
void ZVLinuxOffport::SetPalette(ZVPalette*) { ZV_LINUX_STUB("SetPalette"); }

void ZVLinuxOffport::SharePalette(ZVOffport*) { ZV_LINUX_STUB("SharePalette"); }

void ZVLinuxOffport::RefreshPalette() { ZV_LINUX_STUB("RefreshPalette"); }
