// Terrain painting: full tiles with consistent transitions to the
// neighbours, textures spanning several cells, areas and random variation.
//
// Every random draw comes from GLRnd in a fixed order (cells, then their
// neighbours depth first, in the order the steps below are taken): the map
// generator paints with it and its maps must come out alike everywhere.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "flagbitmap.h"
#include "glrandom.h"
#include "map_support.h"

namespace {

// A random ordinary (type 0) frame of the subset; the draw happens even
// when there is no choice, so the sequence does not depend on the image.
int32_t RandomOrdinaryFrame(const MapTextureTable& table, int32_t setByte, int32_t part) {
  const int32_t n = GLRnd().RandomN(table.GetVariationTypeCount(setByte, part, 0));
  return table.GetVariationTypeIndexed(setByte, part, 0, n);
}

void AddCell(ZVLRect* dirty, int32_t x, int32_t y) {
  if (!dirty) return;
  const ZVLRect cell{x, y, x + 1, y + 1};
  ZVRect_Add(&cell, dirty);
}

bool SameTexture(const MapCellTexture& a, const MapCellTexture& b) {
  return a.variation == b.variation && a.textureSet == b.textureSet && a.part == b.part && a.subIndex == b.subIndex;
}

// Half-cell to cell, rounding down so that half-cells left of or above the
// map stay outside it.
int64_t HalfToCell(int64_t v) { return v >= 0 ? v / 2 : (v - 1) / 2; }

}  // namespace

// ---------------------------------------------------------------- painting one cell

void Map::SetCellTexture(int32_t x, int32_t y, int32_t type, int32_t variation, int32_t typeMask, ZVLRect* dirty) {
  PropagateCellTexture(x, y, type, 0, variation, 0, typeMask, dirty);
}

void Map::ForceCellTexture(int32_t x, int32_t y, int32_t type, int32_t variation, int32_t typeMask,
                           ZVLRect* dirty) {
  SetCellTextureEx(x, y, type, 0, variation, 0, typeMask, dirty);
}

// Painting hands changes on from cell to cell, and a terrain without
// transitions can pass one across the whole map: as calls, that chain would
// go as deep as the map has cells. The steps wait on a stack of their own
// instead, taken in the order the calls would make them: a painted cell's
// own multi-cell texture first, then its neighbours (read once that texture
// is done), each step with everything it hands on before the next.
struct Map::PaintStep {
  bool merge;  // hand on to the neighbours, or paint the cell
  int32_t x, y, type, part, variation, subIndex, typeMask;
};

void Map::PropagateCellTexture(int32_t x, int32_t y, int32_t type, int32_t part, int32_t variation, int32_t subIndex,
                               int32_t typeMask, ZVLRect* dirty) {
  std::vector<PaintStep> steps{{false, x, y, type, part, variation, subIndex, typeMask}};
  RunPaintSteps(&steps, dirty);
}

void Map::RunPaintSteps(std::vector<PaintStep>* steps, ZVLRect* dirty) {
  std::vector<PaintStep> next;
  while (!steps->empty()) {
    const PaintStep step = steps->back();
    steps->pop_back();
    next.clear();
    if (step.merge) {
      NeighborSteps(step.x, step.y, step.type, step.typeMask, &next);
    } else if (PaintCell(step.x, step.y, step.type, step.part, step.variation, step.subIndex, step.typeMask, &next,
                         dirty)) {
      steps->push_back({true, step.x, step.y, step.type, 0, 0, 0, step.typeMask});
    }
    steps->insert(steps->end(), next.rbegin(), next.rend());
  }
}

bool Map::GetCellSubPart(int32_t x, int32_t y, int32_t type, int32_t* setByte, int32_t part, int32_t* side) const {
  if (!CellInMap({x, y})) return false;
  const MapCellTexture& cell = Cell(x, y)->texture;
  const int32_t s = cell.textureSet;
  const int32_t a = MapTextureTable::GetAType(s);
  const int32_t b = MapTextureTable::GetBType(s);
  // The painted type is already in the set: its coverage grows.
  if (a == type) {
    *setByte = s;
    *side = 0;
    return true;
  }
  if (b == type) {
    *setByte = s;
    *side = 1;
    return true;
  }
  const MapTextureTable& table = mTextureTable;
  int32_t other = b;
  if (!table.HaveMix(type, b)) {
    // A third type that mixes with both keeps a transition on both sides.
    other = -1;
    for (int32_t u = 0; u < MapTextureTable::kTypeCount && other < 0; ++u)
      if (table.HaveMix(b, u) && table.HaveMix(type, u)) other = u;
    // A transition part still needs some partner; a full tile does not.
    if (other < 0 && part != 0)
      for (int32_t u = 0; u < MapTextureTable::kTypeCount && other < 0; ++u)
        if (u != type && table.HaveMix(type, u)) other = u;
    if (other < 0) other = type;
  }
  if (type < other) {
    *setByte = type * 16 + other;
    *side = 0;
  } else {
    *setByte = other * 16 + type;
    *side = 1;
  }
  return cell.part == 0;
}

bool Map::SetCellTextureEx(int32_t x, int32_t y, int32_t type, int32_t part, int32_t variation, int32_t subIndex,
                           int32_t typeMask, ZVLRect* dirty) {
  std::vector<PaintStep> steps;
  const bool changed = PaintCell(x, y, type, part, variation, subIndex, typeMask, &steps, dirty);
  std::reverse(steps.begin(), steps.end());
  RunPaintSteps(&steps, dirty);
  return changed;
}

bool Map::PaintCell(int32_t x, int32_t y, int32_t type, int32_t part, int32_t variation, int32_t subIndex,
                    int32_t typeMask, std::vector<PaintStep>* cells, ZVLRect* dirty) {
  if (!CellInMap({x, y})) return false;
  // Set bytes hold types 0 to 15; -1 keeps the cell's set and part.
  if (type < -1 || type >= MapTextureTable::kTypeCount) return false;
  MapCellTexture& cell = Cell(x, y)->texture;
  const MapCellTexture before = cell;
  const MapTextureTable& table = mTextureTable;

  int32_t setByte = cell.textureSet;
  int32_t newPart = cell.part;
  if (type >= 0) {
    int32_t side = 0;
    const bool merge = GetCellSubPart(x, y, type, &setByte, part, &side);
    uint32_t cover = MapTextureTable::PartMask(part);
    if (merge) {
      const uint32_t had = MapTextureTable::PartMask(cell.part);
      if (setByte == cell.textureSet)
        cover |= side == 0 ? had : (15u - had) & 15u;
      else
        cover |= (15u - had) & 15u;
    }
    newPart = MapTextureTable::PartForMask(cover & 15u, side);
    if (newPart < 0) return false;
  }
  MapTextureTable::Normalize(&setByte, &newPart);

  int32_t v = variation;
  int32_t k = subIndex;
  if (newPart != 0) {
    // A transition: its frame is drawn once it is stored.
    v = 0;
    k = 0;
  } else if (v == -3) {
    int32_t allowed = typeMask;
    if (setByte == cell.textureSet && GetCellTextureVariationMax(x, y, 0, &allowed) > 1) {
      const uint32_t types =
          static_cast<uint32_t>(allowed) & table.GetVariationTypeAvailableBitMask(setByte, newPart);
      int32_t total = 0;
      for (int32_t t = 0; t < 32; ++t)
        if (types >> t & 1u) total += table.GetVariationTypeCount(setByte, newPart, t);
      int32_t n = GLRnd().RandomN(total);
      v = -1;
      for (int32_t t = 0; t < 32 && v < 0; ++t) {
        if (!(types >> t & 1u)) continue;
        const int32_t count = table.GetVariationTypeCount(setByte, newPart, t);
        if (n < count)
          v = table.GetVariationTypeIndexed(setByte, newPart, t, n);
        else
          n -= count;
      }
    } else {
      v = RandomOrdinaryFrame(table, setByte, newPart);
    }
    EraseTexture(x, y, dirty);
    k = 0;
  } else if (v == -1) {
    v = RandomOrdinaryFrame(table, setByte, newPart);
    k = 0;
  }
  if (v < 0 || v >= table.GetVariationCount(setByte, newPart)) {
    v = 0;
    k = 0;
  }

  int32_t width = 1;
  int32_t height = 1;
  if (k == 0) {
    table.GetVariationDim(setByte, newPart, v, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
  }

  const bool changed = cell.part != newPart || cell.textureSet != setByte;
  cell.textureSet = static_cast<uint8_t>(setByte);
  cell.subIndex = static_cast<uint8_t>(k);
  cell.part = static_cast<uint8_t>(newPart);
  cell.variation = static_cast<uint8_t>(v);
  if (newPart != 0 && newPart != 17)
    cell.variation = static_cast<uint8_t>(GLRnd().RandomN(GetCellTextureVariationMax(x, y, 0, nullptr)));
  // Only cells whose bytes changed need drawing again.
  if (!SameTexture(before, cell)) AddCell(dirty, x, y);

  if (width > 1 || height > 1) {
    // Cells past the map's edge would do nothing; the loop stops there.
    const int32_t rows = std::min<int64_t>(height, static_cast<int64_t>(mCellsY) - y);
    const int32_t columns = std::min<int64_t>(width, static_cast<int64_t>(mCellsX) - x);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < columns; ++j)
        if (i != 0 || j != 0) cells->push_back({false, x + j, y + i, type, newPart, v, j + i * width, 0});
  }
  return changed;
}

// ---------------------------------------------------------------- the neighbours

void Map::MergeCellNeighbors(int32_t x, int32_t y, int32_t type, int32_t typeMask, ZVLRect* dirty) {
  std::vector<PaintStep> steps{{true, x, y, type, 0, 0, 0, typeMask}};
  RunPaintSteps(&steps, dirty);
}

void Map::NeighborSteps(int32_t x, int32_t y, int32_t type, int32_t typeMask, std::vector<PaintStep>* steps) const {
  if (!CellInMap({x, y})) return;
  const MapCellTexture cell = Cell(x, y)->texture;
  const MapTextureTable& table = mTextureTable;
  const int32_t m = cell.subIndex;
  const int32_t part = cell.part;
  const int32_t setByte = cell.textureSet;
  const int32_t v = cell.variation;
  auto paint = [&](int32_t cx, int32_t cy, int32_t t, int32_t p, int32_t variation, int32_t subIndex) {
    steps->push_back({false, cx, cy, t, p, variation, subIndex, typeMask});
  };
  auto to = [&](int32_t dx, int32_t dy, int32_t t, int32_t p) { paint(x + dx, y + dy, t, p, -1, 0); };

  if (part == 0) {
    const int32_t special = table.GetVariationType(setByte, part, v);
    int32_t w = 0;
    int32_t h = 0;
    table.GetVariationDim(setByte, part, v, &w, &h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int32_t q = m % w;
    const int32_t r = m / w;
    // A special variation hands its neighbours full tiles of its type,
    // an ordinary one the matching half or corner.
    auto edge = [&](int32_t transition) { return special != 0 ? 0 : transition; };
    if (r > 0)
      paint(x, y - 1, type, 0, v, m - w);
    else
      to(0, -1, type, edge(4));
    if (q > 0)
      paint(x - 1, y, type, 0, v, m - 1);
    else
      to(-1, 0, type, edge(6));
    if (q + 1 < w)
      paint(x + 1, y, type, 0, v, m + 1);
    else
      to(1, 0, type, edge(3));
    if (r + 1 < h)
      paint(x, y + 1, type, 0, v, m + w);
    else
      to(0, 1, type, edge(5));
    if (r == 0 && q == 0) to(-1, -1, type, edge(11));
    if (r == 0 && q + 1 == w) to(1, -1, type, edge(12));
    if (r + 1 == h && q + 1 == w) to(1, 1, type, edge(9));
    if (r + 1 == h && q == 0) to(-1, 1, type, edge(10));
    return;
  }

  const int32_t a = MapTextureTable::GetAType(setByte);
  const int32_t b = MapTextureTable::GetBType(setByte);
  switch (part) {
    case 3: to(-1, 0, a, 6); to(1, 0, b, 3); break;
    case 4: to(0, -1, b, 4); to(0, 1, a, 5); break;
    case 5: to(0, -1, a, 4); to(0, 1, b, 5); break;
    case 6: to(-1, 0, b, 6); to(1, 0, a, 3); break;
    case 9: to(1, 0, b, 3); to(0, 1, b, 5); to(1, 1, b, 9); break;
    case 10: to(-1, 0, b, 6); to(0, 1, b, 5); to(-1, 1, b, 10); break;
    case 11: to(-1, 0, b, 6); to(0, -1, b, 4); to(-1, -1, b, 11); break;
    case 12: to(1, 0, b, 3); to(0, -1, b, 4); to(1, -1, b, 12); break;
    case 13: to(1, 0, a, 3); to(0, 1, a, 5); to(1, 1, a, 9); break;
    case 14: to(-1, 0, a, 6); to(0, 1, a, 5); to(-1, 1, a, 10); break;
    case 15: to(-1, 0, a, 6); to(0, -1, a, 4); to(-1, -1, a, 11); break;
    case 16: to(1, 0, a, 3); to(0, -1, a, 4); to(1, -1, a, 12); break;
    default: break;  // the diagonals fit any neighbour
  }
}

// ---------------------------------------------------------------- multi-cell textures

void Map::EraseTexture(int32_t x, int32_t y, ZVLRect* dirty) {
  if (!CellInMap({x, y})) return;
  const MapTextureTable& table = mTextureTable;
  const MapCellTexture here = Cell(x, y)->texture;
  auto same = [&](int32_t cx, int32_t cy, int32_t sub) {
    const MapCellTexture& c = Cell(cx, cy)->texture;
    return c.textureSet == here.textureSet && c.part == here.part && c.variation == here.variation &&
           c.subIndex == sub;
  };
  // The walks stop at the map's edge: a texture at the border is only the
  // part of it inside the map.
  int32_t x0 = x;
  int32_t k0 = here.subIndex;
  while (x0 > 0 && same(x0 - 1, y, k0 - 1)) {
    --x0;
    --k0;
  }
  int32_t width = 1;
  while (x0 + width < mCellsX && same(x0 + width, y, k0 + width)) ++width;
  const int32_t y0 = std::max(y - k0 / width, 0);
  int32_t height = y - y0;
  while (y0 + height < mCellsY && same(x0, y0 + height, width * height)) ++height;
  // Whatever the sub-indices say, the cell itself is dissolved.
  height = std::max(height, y - y0 + 1);

  const ZVLRect area{x0, y0, x0 + width, y0 + height};
  if (dirty) ZVRect_Add(&area, dirty);
  for (int32_t cy = y0; cy < y0 + height; ++cy)
    for (int32_t cx = x0; cx < x0 + width; ++cx) {
      MapCellTexture& c = Cell(cx, cy)->texture;
      c.subIndex = 0;
      c.variation = static_cast<uint8_t>(RandomOrdinaryFrame(table, here.textureSet, here.part));
    }
}

int32_t Map::GetCellTextureVariationMax(int32_t x, int32_t y, int32_t direction, int32_t* typeMask) const {
  if (!CellInMap({x, y})) return 0;
  const MapTextureTable& table = mTextureTable;
  const MapCellTexture& cell = Cell(x, y)->texture;
  if (cell.part == 0 || cell.part == 17) {
    // Beside a transition only plain tiles fit: the north and east
    // neighbours, or the south and west ones.
    const LongPoint first = direction == 1 ? LongPoint{x, y - 1} : LongPoint{x, y + 1};
    const LongPoint second = direction == 1 ? LongPoint{x + 1, y} : LongPoint{x - 1, y};
    bool beside = false;
    for (const LongPoint& n : {first, second})
      if (!beside && CellInMap(n) && Cell(n)->texture.part != cell.part) beside = true;
    if (beside) {
      if (!typeMask) return 1;
      *typeMask = 1;
    }
  }
  return table.GetVariationCount(cell.textureSet, cell.part);
}

// ---------------------------------------------------------------- areas

void Map::SetAreaToTexture(int32_t px, int32_t py, const FlagBitmap* area, int32_t type, ZVLRect* dirty) {
  if (dirty) *dirty = ZVLRect{};
  if (!area || !area->bits) return;
  for (int32_t i = 0; i < area->height; ++i) {
    const uint8_t* row = area->bits + static_cast<size_t>(i) * static_cast<size_t>(area->rowBytes);
    for (int32_t j = 0; j < area->width; ++j) {
      if (!(row[j / 8] >> (j % 8) & 1)) continue;
      const int64_t cx = HalfToCell(static_cast<int64_t>(px) + area->originX + j);
      const int64_t cy = HalfToCell(static_cast<int64_t>(py) + area->originY + i);
      if (cx < 0 || cy < 0 || cx >= mCellsX || cy >= mCellsY) continue;
      SetCellTexture(static_cast<int32_t>(cx), static_cast<int32_t>(cy), type, -3, -1, dirty);
    }
  }
}

void Map::SetAreaToTexture(const ZVLRect* halfCells, int32_t type, ZVLRect* dirty) {
  if (dirty) *dirty = ZVLRect{};
  if (!halfCells) return;
  // Half-cells outside the map would paint nothing (and draw nothing), so
  // the walk is clipped to the map.
  const int64_t top = std::max<int64_t>(halfCells->top, 0);
  const int64_t left = std::max<int64_t>(halfCells->left, 0);
  const int64_t bottom = std::min<int64_t>(halfCells->bottom, 2 * static_cast<int64_t>(mCellsY) - 1);
  const int64_t right = std::min<int64_t>(halfCells->right, 2 * static_cast<int64_t>(mCellsX) - 1);
  for (int64_t i = top; i <= bottom; ++i)
    for (int64_t j = left; j <= right; ++j)
      SetCellTexture(static_cast<int32_t>(j / 2), static_cast<int32_t>(i / 2), type, -3, -1, dirty);
}

void Map::RandomizeMap(int32_t typeMask) {
  for (int32_t y = 0; y < mCellsY; ++y)
    for (int32_t x = 0; x < mCellsX; ++x) {
      const MapCellTexture& cell = Cell(x, y)->texture;
      if (cell.part != 0) continue;
      if (GLRnd().RandomN(10) < 2)
        SetCellTexture(x, y, MapTextureTable::GetAType(cell.textureSet), -3, typeMask, nullptr);
    }
}
