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

struct ZVTestTileFields {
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
inline ZVPixSprite* ZVTestMakeSprite(const ZVTestTileFields& fields) {
  TileHdr_Saved h;
  h.kind = fields.kind;
  h.width = fields.width;
  h.height = fields.height;
  h.rowBytes = fields.rowBytes;
  h.flags = fields.flags;
  h.hotSpotX = fields.hotSpotX;
  h.hotSpotY = fields.hotSpotY;
  h.reservedLong = fields.defaultKind;
  ZVPixSprite* s = new ZVPixSprite(h);
  const size_t n = fields.block.empty() ? 1 : fields.block.size();
  if (s->IsPixelDataHandle()) {
    char** handle = AllocMPHandle(n);
    if (!fields.block.empty()) std::memcpy(*handle, fields.block.data(), fields.block.size());
    s->SetDataPtr(handle, static_cast<int32_t>(fields.block.size()));
  } else {
    void* block = AllocMPPtr(n);
    if (!fields.block.empty()) std::memcpy(block, fields.block.data(), fields.block.size());
    s->SetDataPtr(block, static_cast<int32_t>(fields.block.size()));
  }
  s->CreatePalettes(fields.palettes);
  for (int32_t i = 0; i < fields.palettes; ++i) ZVTestFillPalette(s->GetPalette(i), 10 * (i + 1));
  return s;
}

// The resource bytes of a sprite (with usesSPLT: naming that "SPLT").
inline std::string ZVTestTileBytes(ZVPixSprite& sprite, bool usesSPLT = false, uint32_t spltID = 0) {
  std::ostringstream bytes;
  obstream out(bytes);
  sprite.Serialize(out, usesSPLT, spltID);
  return bytes.str();
}

inline std::string ZVTestTileBytes(const ZVTestTileFields& fields, bool usesSPLT = false, uint32_t spltID = 0) {
  ZVPixSprite* s = ZVTestMakeSprite(fields);
  std::string bytes = ZVTestTileBytes(*s, usesSPLT, spltID);
  delete s;
  return bytes;
}

// A solid 16-bit (5-6-5) sprite of one colour, hot spot at (0, 0).
inline ZVTestTileFields ZVTestSolid565(int16_t width, int16_t height, uint16_t colour) {
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kSolid;
  s.width = width, s.height = height, s.rowBytes = static_cast<int16_t>(2 * width);
  s.flags = 1 | 4;  // two bytes per pixel, 5-6-5
  for (int32_t i = 0; i < width * height; ++i) {
    s.block.push_back(static_cast<uint8_t>(colour & 0xFF));
    s.block.push_back(static_cast<uint8_t>(colour >> 8));
  }
  return s;
}

// A "SPLT" resource: one palette record.
inline std::string ZVTestPaletteRecord(int32_t seed, int32_t count = 256) {
  ZVPalette p(count);
  ZVTestFillPalette(&p, seed);
  ZVPalette_Tile_Saved_Ver1 saved;
  p.CopyTo(&saved);
  return std::string(reinterpret_cast<const char*>(saved.bytes), saved.kSize);
}
