/*
 * Makes an offscreen port the active drawing target for as long as a canvas lives, then puts back
 * the port and clip saved at construction. Canvases that overlap must therefore end in reverse
 * order.
 */
#include "kitcanvas.h"

#include <cstring>

#include "dclip.h"
#include "zvcolor.h"
#include "zvoffportmanager.h"

KitMemoryOffports::KitMemoryOffports()
    : mSaved(ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY)) {}

KitMemoryOffports::~KitMemoryOffports() {
  ZVOffportManager::SetAllocationType(static_cast<ZVOffportManager::TYPES>(mSaved));
}

KitCanvas::KitCanvas(int32_t width, int32_t height, int32_t depth, uint32_t fill)
    : mPrevious(gpActiveOffport), mPreviousClip(GLDClipRect) {
  // Any other depth leaves the port uninitialised and the active port and clip unchanged, so no
  // pixel may be accessed then.
  if (depth != 8 && depth != 16) return;
  if (!mOffport.Init(width, height, depth == 8 ? kFormat8 : kFormat565)) return;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) SetPixel(x, y, fill);
  const ZVLRect all{0, 0, width, height};
  SetDClip(&all);
  ActivateOffport(&mOffport);
}

KitCanvas::~KitCanvas() {
  // Closed only if still active, so another port activated meanwhile is not closed by mistake.
  if (gpActiveOffport == &mOffport) CloseActiveOffport();
  if (mPrevious) ActivateOffport(mPrevious);
  SetDClip(&mPreviousClip);
}

uint32_t KitCanvas::Pixel(int32_t x, int32_t y) const {
  const uint8_t* p = mOffport.GetSurfacePtr(x, y);
  if (mOffport.GetDepth() == 8) return *p;
  uint16_t v;
  // Copying bytes avoids relying on the pointer's alignment for a 16-bit read.
  std::memcpy(&v, p, 2);
  return v;
}

void KitCanvas::SetPixel(int32_t x, int32_t y, uint32_t value) {
  uint8_t* p = mOffport.GetSurfacePtr(x, y);
  if (mOffport.GetDepth() == 8) {
    *p = static_cast<uint8_t>(value);
  } else {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(p, &v, 2);
  }
}

uint16_t KitCanvas::Pixel565(uint32_t rgb) { return static_cast<uint16_t>(RGBToPixel(kFormat565, rgb)); }
