// Writes seeds for fuzz_tile: the sprite forms of the resource tests (solid
// 8-bit, solid 1-5-5-5 with padded rows, packed 8-bit with an empty last
// run, packed 5-6-5, one naming an "SPLT"), written by ZVPixSprite::
// Serialize alone (form 0), beside their "SPLT" (form 2) and together in
// libraries made by ZVLibBuilder (form 1).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "prle_writer.h"
#include "tile_writer.h"
#include "zvlib.h"

namespace {

std::vector<ZVTestTileFields> FieldSets() {
  std::vector<ZVTestTileFields> fieldSets;
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kSolid;
  s.width = 4, s.height = 3, s.rowBytes = 4, s.hotSpotX = 1, s.hotSpotY = 2, s.flags = 0x0300, s.defaultKind = 5;
  for (uint8_t i = 0; i < 12; ++i) s.block.push_back(i);
  s.palettes = 1;
  fieldSets.push_back(s);

  s = ZVTestTileFields();
  s.kind = ZVPixSprite::kTransparent;
  s.width = 3, s.height = 2, s.rowBytes = 8, s.flags = 1;
  const uint16_t px[8] = {0x7C00, 0x03E0, 0x001F, 0, 0x0101, 0x1234, 0x7FFF, 0};
  s.block.resize(16);
  std::memcpy(s.block.data(), px, 16);
  fieldSets.push_back(s);

  s = ZVTestTileFields();
  s.kind = ZVPixSprite::kPacked;
  s.width = 10, s.height = 2, s.defaultKind = 8, s.flags = 0x0C00;
  s.block = ZVTestPackRuns({{{4, {1, 2, 3}}, {10, {}}}, {{9, {250, 8}}}}, 1);
  s.palettes = 1;
  fieldSets.push_back(s);

  s = ZVTestTileFields();
  s.kind = ZVPixSprite::kPacked;
  s.width = 6, s.height = 1, s.flags = 1 | 4;
  s.block = ZVTestPackRuns({{{5, {0x1234, 0x5678, 0x9ABC}}}}, 2);
  fieldSets.push_back(s);
  return fieldSets;
}

void Write(const std::string& path, char form, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << form << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  const std::vector<ZVTestTileFields> fieldSets = FieldSets();
  ZVLibBuilder all;
  for (size_t i = 0; i < fieldSets.size(); ++i) {
    const std::string bytes = ZVTestTileBytes(fieldSets[i]);
    Write(folder + "/tile" + std::to_string(i), '\0', bytes);
    all.AddEntry(ZVMakeID("TILE"), static_cast<uint32_t>(i + 1), "tile", bytes);
  }
  // A packed sprite naming "SPLT" 2, beside that palette.
  const std::string named = ZVTestTileBytes(fieldSets[2], true, 2);
  Write(folder + "/splt", '\2', ZVTestPaletteRecord(200) + named);
  all.AddEntry(ZVMakeID("TILE"), 9, "named", named);
  all.AddEntry(ZVMakeID("SPLT"), 2, "pal", ZVTestPaletteRecord(100));
  Write(folder + "/library", '\1', all.ToBytes());
  return 0;
}
