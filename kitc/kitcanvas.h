#pragma once
// KitCanvas: a memory offport kitc draws a shape on, headless. For its
// lifetime it is the active offport (the target of the raster primitives,
// zvraster.h) with the draw clip over all of it; the offport and draw clip
// that were in force before come back when it goes. Pixels start as the
// given value. Depth 8 holds palette indexes, depth 16 5-6-5 pixels (the
// layout the kit's 16-bit sprites carry), both in host order.
//
// One canvas at a time (the active offport and draw clip are process-wide);
// drawing thread only.

#include <cstdint>

#include "zvoffport.h"
#include "zvrect.h"

// While one lives, the offport manager makes plain memory offports (the
// pictures the BMP reader builds, textures): kitc has no screen. The type
// in force before comes back when it goes.
class KitMemoryOffports {
 public:
  KitMemoryOffports();
  ~KitMemoryOffports();
  KitMemoryOffports(const KitMemoryOffports&) = delete;
  KitMemoryOffports& operator=(const KitMemoryOffports&) = delete;

 private:
  int32_t mSaved;
};

class KitCanvas {
 public:
  // Pixel format codes of the two depths (zvpixformat.h).
  static constexpr int32_t kFormat8 = 1;
  static constexpr int32_t kFormat565 = 3;

  KitCanvas(int32_t width, int32_t height, int32_t depth, uint32_t fill);
  ~KitCanvas();
  KitCanvas(const KitCanvas&) = delete;
  KitCanvas& operator=(const KitCanvas&) = delete;

  // False when the pixels could not be had (or the depth is neither 8 nor
  // 16); nothing is drawn then.
  bool IsValid() const { return mOffport.GetBasePtr() != nullptr; }
  int32_t GetWidth() const { return mOffport.GetWidth(); }
  int32_t GetHeight() const { return mOffport.GetHeight(); }
  int32_t GetDepth() const { return mOffport.GetDepth(); }
  ZVOffport& Offport() { return mOffport; }

  // The pixel value at (x, y), inside the canvas.
  uint32_t Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, uint32_t value);
  // The value an 0xRRGGBB colour has on a 16-bit canvas.
  static uint16_t Pixel565(uint32_t rgb);

 private:
  ZVOffport mOffport;
  ZVOffport* mPrevious = nullptr;
  ZVLRect mPreviousClip;
};
