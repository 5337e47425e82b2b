#pragma once
// The library the image fuzz targets read their input from: one "IMAG"
// resource (ID 1) beside four small "TILE" sprites (IDs 0 to 3, each 3 x 2
// with its hot spot at (ID, 1)) that its frames may name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tile_writer.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvsprite.h"

inline std::string FuzzTileBytes(uint32_t id) {
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kSolid;
  s.width = 3, s.height = 2, s.rowBytes = 6;
  s.flags = 1 | 4;
  s.hotSpotX = static_cast<int16_t>(id), s.hotSpotY = 1;
  s.block.assign(12, static_cast<uint8_t>(0x21 * (id + 1)));
  return ZVTestTileBytes(s);
}

// Writes the library to `file` (in the current folder) and opens it; null
// when either fails. The caller removes it from the library manager.
inline ZVLibHeader* FuzzImageLibrary(const char* file, const uint8_t* data, size_t size) {
  ZVLibBuilder b;
  for (uint32_t id = 0; id < 4; ++id) b.AddEntry(ZVMakeID("TILE"), id, "tile", FuzzTileBytes(id));
  b.AddEntry(ZVMakeID("IMAG"), 1, "fuzz", data, size);
  if (b.WriteFile(file) != 0) return nullptr;
  return ZVLibManager::Instance()->AddLibrary(file);
}
