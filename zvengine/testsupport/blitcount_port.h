#pragma once
// A memory offport that counts the blits made from it, for tests that check
// what an update copies to the screen.

#include <cstdint>

#include "zvoffport.h"
#include "zvrect.h"

class BlitCountingPort : public ZVOffport {
 public:
  BlitCountingPort(int32_t width, int32_t height, int32_t format) : ZVOffport(width, height, format) {}
  void Blit(ZVOffport* dest, const ZVLRect* srcRect, const ZVLRect* destRect, const ZVLRect* srcClip,
            const ZVLRect* destClip, int32_t mode) override {
    ++blits;
    ZVOffport::Blit(dest, srcRect, destRect, srcClip, destClip, mode);
  }
  int32_t blits = 0;
};
