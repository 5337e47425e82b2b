// Cell textures from variations and vertex heights, and the whole-map
// texture operations. Random draws come from GLRnd in a fixed order: the map
// generator relies on the same map coming out on every machine.

#include <cmath>
#include <cstdio>

#include "glrandom.h"
#include "map_support.h"

namespace {

uint8_t Byte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

// The set byte of an image set number (5000 to 5255 give 0 to 255).
uint8_t SetByteOf(uint32_t setNumber) { return Byte(static_cast<int32_t>(setNumber + 120u)); }

}  // namespace

void Map::SetCellTextureToVariation(int32_t x, int32_t y, int32_t variation) {
  if (!CellInMap({x, y})) return;
  MapCellTexture& t = Cell(x, y)->texture;
  if (variation >= 0) {
    t.variation = Byte(variation);
    return;
  }
  int32_t type = 0;
  if (variation == -2 && GLRnd().RandomN(6) == 5) type = 1;
  const int32_t count = mTextureTable.GetVariationTypeCount(t.textureSet, t.part, type);
  const int32_t n = GLRnd().RandomN(count);
  t.variation = Byte(mTextureTable.GetVariationTypeIndexed(t.textureSet, t.part, type, n));
}

void Map::SetCellTextureByHeight(int32_t x, int32_t y, int32_t setByte, int32_t variation) {
  if (!CellInMap({x, y})) return;
  // A corner is high above 1.0 cell units.
  auto high = [this](int32_t vx, int32_t vy) { return Vertex(vx, vy)->height.v > 0x10000 ? 1 : 0; };
  const int32_t topLeft = high(x, y), topRight = high(x + 1, y);
  const int32_t bottomLeft = high(x, y + 1), bottomRight = high(x + 1, y + 1);
  // The two triangle splits of the chessboard see different corners.
  int32_t part = (x + y) % 2 == 0 ? HeightTransitionIndex(1, 2, topRight, topLeft, bottomRight)
                                  : HeightTransitionIndex(0, 1, topLeft, topRight, bottomLeft);
  int32_t set = setByte & 0xFF;
  MapTextureTable::Normalize(&set, &part);
  MapCellTexture& t = Cell(x, y)->texture;
  t.textureSet = Byte(set);
  t.part = Byte(part);
  t.variation = part != 0 ? Byte(variation) : 0;
}

bool Map::GetCellTextureTypesInUse(int32_t x, int32_t y, int32_t* a, int32_t* b) const {
  if (!CellInMap({x, y})) return false;
  const uint8_t set = Cell(x, y)->texture.textureSet;
  *a = MapTextureTable::GetAType(set);
  *b = MapTextureTable::GetBType(set);
  return true;
}

int32_t Map::HeightTransitionIndex(int32_t a, int32_t kind, int32_t b1, int32_t b2, int32_t b3) {
  switch (b3 * 4 + b2 * 2 + b1) {
    case 0:
      return 0;
    case 1:
      return a != 0 ? 1 : 2;
    case 2:
      return kind == 1 || kind == 3 ? 3 : 6;
    case 3:
      return kind == 1 || kind == 2 ? 4 : 5;
    case 4:
      return kind == 1 || kind == 2 ? 5 : 4;
    case 5:
      return kind == 1 || kind == 3 ? 6 : 3;
    case 6:
      return a != 0 ? 7 : 8;
    case 7:
      return 17;
    default:
      std::fputs("ERROR: HeightTransition bug.\n", stderr);
      return -1;
  }
}

// ---- whole map -----------------------------------------------------------------

void Map::SetAllTexturesToSetID(uint32_t setNumber) {
  const uint8_t set = SetByteOf(setNumber);
  for (int32_t i = 0; i < TotalCells(); ++i) mCells[i].texture.textureSet = set;
}

void Map::SetAllTexturesToPart(int32_t part) {
  for (int32_t i = 0; i < TotalCells(); ++i) mCells[i].texture.part = Byte(part);
}

void Map::SetAllTexturesToVariation(int32_t variation) {
  for (int32_t y = 0; y < mCellsY; ++y)
    for (int32_t x = 0; x < mCellsX; ++x) SetCellTextureToVariation(x, y, variation);
}

void Map::SetAllTexturesByHeight(uint32_t setNumber, int32_t variation) {
  const uint8_t set = SetByteOf(setNumber);
  for (int32_t y = 0; y < mCellsY; ++y)
    for (int32_t x = 0; x < mCellsX; ++x) SetCellTextureByHeight(x, y, set, variation);
}

// Lays the part 0 frames out as a square of q x q cells (q the whole square
// root of the frame count) so a texture set can be checked by eye.
int32_t Map::SetAllTexturesToOrderedSolid(uint32_t setNumber) {
  const uint8_t set = SetByteOf(setNumber);
  const int32_t n = mTextureTable.GetVariationCount(set, 0);
  if (n <= 0) return 0;
  const int32_t q = static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
  for (int32_t y = 0; y < mCellsY; ++y)
    for (int32_t x = 0; x < mCellsX; ++x) {
      MapCellTexture& t = Cell(x, y)->texture;
      t.variation = Byte(static_cast<int32_t>((int64_t{q} * y) % n + x % q));
      t.subIndex = 0;
      t.textureSet = set;
      t.part = 0;
    }
  return n;
}
