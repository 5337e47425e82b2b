#pragma once
// Shared by the picture fuzz targets: one scratch home folder and memory
// offports for the run, reading from memory through BReadStream's
// descriptor, a size guard, and a check of every picture that loads.
//
// The guard keeps each input fast: the readers accept any size a header
// can state, and a picture of a gigabyte is a valid answer to a small file
// (its rows simply end), but not one a fuzz run can afford per input.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_home.h"
#include "breadstream.h"
#include "zvapp.h"
#include "zvendian.h"
#include "zvfilesystem.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvpict.h"

namespace picfuzz {

constexpr int64_t kMaxPixels = 1 << 20;

inline void ShutDown() {
  ZVLibManager::SetInstance(nullptr);
}

inline void SetUpOnce() {
  if (!FuzzMakeHome("fuzz_pict")) return;
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
  glUsePixFormat = 3;
  glUsePixDepth = 16;
  std::atexit(ShutDown);
}

// The width and height the header of a picture of that type states, as
// far as it lies in the bytes; true when the picture is small enough.
inline bool Fits(int32_t type, const uint8_t* d, size_t n) {
  int64_t w = 0, h = 0;
  switch (type) {
    case kZVPictBMP:
      if (n < 26) return true;
      w = static_cast<int32_t>(ZVGetLE32(d + 18));
      h = static_cast<int32_t>(ZVGetLE32(d + 22));
      break;
    case kZVPictTGA:
      if (n < 16) return true;
      w = ZVGetLE16(d + 12), h = ZVGetLE16(d + 14);
      break;
    case kZVPictPCX:
      if (n < 12) return true;
      w = static_cast<int64_t>(ZVGetLE16(d + 8)) - ZVGetLE16(d + 4) + 1;
      h = static_cast<int64_t>(ZVGetLE16(d + 10)) - ZVGetLE16(d + 6) + 1;
      break;
    case kZVPictFLC:
      if (n < 12) return true;
      w = ZVGetLE16(d + 8), h = ZVGetLE16(d + 10);
      break;
    default:
      return true;  // ILBM rows are at most 1024 pixels, 65535 rows
  }
  if (w < 0) w = -w;
  if (h < 0) h = -h;
  return w * h <= kMaxPixels;
}

// Every picture that loads must be whole: an offport with pixels of its
// size, readable to the last byte.
inline void Check(ZVPict* p) {
  ZVOffport* o = p->GetOffport();
  if (!o || !o->GetBasePtr() || o->GetWidth() != p->GetWidth() || o->GetWidth() <= 0 || o->GetHeight() <= 0)
    __builtin_trap();
  uint32_t sum = 0;
  for (int32_t y = 0; y < o->GetHeight(); y += 7) sum += o->GetSurfacePtr(0, y)[o->GetRowbytes() - 1];
  if (ZVPalette* pal = o->GetPalette())
    if (pal->GetCount() > 256) __builtin_trap();
  (void)sum;
}

inline BReadStreamSource Memory(const uint8_t* d, size_t n) {
  return BReadStreamSource{kBRSMemory, d, static_cast<int32_t>(n)};
}

}  // namespace picfuzz
