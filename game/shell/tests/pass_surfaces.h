#pragma once
// The interface pass's surfaces for tests: the caller's 16-bit play
// surface and a primary surface of the same size, installed as the play
// size; Close puts the earlier ones back.

#include <cstdint>
#include <memory>

#include "ge_playdata.h"
#include "zvapp.h"
#include "zvoffport.h"

class PassSurfaces {
 public:
  void Open(ZVOffport* play, int32_t w, int32_t h) {
    savedWidth = gPlayWidth, savedHeight = gPlayHeight, savedPrimary = gpPrimaryOffport;
    primary = std::make_unique<ZVOffport>(w, h, 3);
    gPlayOffport = play, gPlayWidth = w, gPlayHeight = h;
    gpPrimaryOffport = primary.get();
  }
  void Close() {
    gPlayOffport = nullptr, gPlayWidth = savedWidth, gPlayHeight = savedHeight;
    gpPrimaryOffport = savedPrimary;
    primary.reset();
  }

 private:
  std::unique_ptr<ZVOffport> primary;
  ZVOffport* savedPrimary = nullptr;
  int32_t savedWidth = 0, savedHeight = 0;
};
