#pragma once
// The interface pass's surfaces for tests: the caller's 16-bit play
// surface and a primary surface of the same size, installed as the play
// size; Close puts the earlier ones back.

#include <cstdint>
#include <memory>

#include "ge_playdata.h"
#include "zvapp.h"
#include "zvblitter.h"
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

// A 16-bit screen of its own: the blitters of that format and a play
// surface this object owns, installed as above.
class PassScreen : public PassSurfaces {
 public:
  void OpenScreen(int32_t w, int32_t h) {
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    mPlay = std::make_unique<ZVOffport>(w, h, 3);
    Open(mPlay.get(), w, h);
  }

 private:
  std::unique_ptr<ZVOffport> mPlay;
};
