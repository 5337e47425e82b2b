#pragma once
// "TILE" sprites for tests, seeds and benchmarks: a sprite made in memory
// from its fields and pixel block, and its resource bytes as
// ZVPixSprite::Serialize writes them (the form ZVLibBuilder puts in a
// library). Palettes get distinct colours so a test can tell them apart.

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "zvmempool.h"
#include "zvpalette.h"
#include "zvsprite.h"

struct ZVTestTileSpec {
  int16_t kind = ZVPixSprite::kSolid;
  int16_t width = 0;
  int16_t height = 0;
  int16_t rowBytes = 0;
  int16_t flags = 0;
  int16_t hotSpotX = 0;
  int16_t hotSpotY = 0;
  uint32_t defaultKind = 0;  // the header's word at offset 16
  std::vector<uint8_t> block;  // the pixel block in host order
  int32_t palettes = 0;        // own palettes, colour i = (i, seed, 255 - i)
};

// Palette `seed` of a test sprite: entry i is (i, seed, 255 - i).
inline void ZVTestFillPalette(ZVPalette* p, int32_t seed) {
  for (int32_t i = 0; i < 256; ++i)
    p->SetRGB(i, static_cast<uint8_t>(i), static_cast<uint8_t>(seed), static_cast<uint8_t>(255 - i));
}

// A new unlinked sprite; the caller deletes it.
inline ZVPixSprite* ZVTestMakeSprite(const ZVTestTileSpec& spec) {
  TileHdr_Saved h;
  h.kind = spec.kind;
  h.width = spec.width;
  h.height = spec.height;
  h.rowBytes = spec.rowBytes;
  h.flags = spec.flags;
  h.hotSpotX = spec.hotSpotX;
  h.hotSpotY = spec.hotSpotY;
  h.reservedLong = spec.defaultKind;
  ZVPixSprite* s = new ZVPixSprite(h);
  const size_t n = spec.block.empty() ? 1 : spec.block.size();
  if (s->IsPixelDataHandle()) {
    char** handle = AllocMPHandle(n);
    if (!spec.block.empty()) std::memcpy(*handle, spec.block.data(), spec.block.size());
    s->SetDataPtr(handle, static_cast<int32_t>(spec.block.size()));
  } else {
    void* block = AllocMPPtr(n);
    if (!spec.block.empty()) std::memcpy(block, spec.block.data(), spec.block.size());
    s->SetDataPtr(block, static_cast<int32_t>(spec.block.size()));
  }
  s->CreatePalettes(spec.palettes);
  for (int32_t i = 0; i < spec.palettes; ++i) ZVTestFillPalette(s->GetPalette(i), 10 * (i + 1));
  return s;
}

// The resource bytes of a sprite (with usesSPLT: naming that "SPLT").
inline std::string ZVTestTileBytes(ZVPixSprite& sprite, bool usesSPLT = false, uint32_t spltID = 0) {
  std::ostringstream bytes;
  obstream out(bytes);
  sprite.Serialize(out, usesSPLT, spltID);
  return bytes.str();
}

inline std::string ZVTestTileBytes(const ZVTestTileSpec& spec, bool usesSPLT = false, uint32_t spltID = 0) {
  ZVPixSprite* s = ZVTestMakeSprite(spec);
  std::string bytes = ZVTestTileBytes(*s, usesSPLT, spltID);
  delete s;
  return bytes;
}

// A "SPLT" resource: one palette record.
inline std::string ZVTestPaletteRecord(int32_t seed, int32_t count = 256) {
  ZVPalette p(count);
  ZVTestFillPalette(&p, seed);
  ZVPalette_Tile_Saved_Ver1 saved;
  p.CopyTo(&saved);
  return std::string(reinterpret_cast<const char*>(saved.bytes), saved.kSize);
}
