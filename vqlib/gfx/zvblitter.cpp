// The blitter set-up's shared state.
#include "zvblitter.h"

#include "zvmempool.h"

uint32_t* glScratch = nullptr;

uint32_t* ZVBlitter_GetScratch() {
  if (!glScratch) glScratch = static_cast<uint32_t*>(AllocMPPtr(sizeof(uint32_t) * kZVScratchWords));
  return glScratch;
}

void ZVBlitter_FreeScratch() {
  DeallocMPPtr(glScratch);
  glScratch = nullptr;
}
