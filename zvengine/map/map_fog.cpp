// The terrain map's fog of war: per-player visibility bits on the vertices,
// the changed-vertex list the views redraw from, and the shares of a disc a
// player has seen.

#include <algorithm>

#include "map_support.h"

namespace {

constexpr int32_t kPlayers = 8;

}  // namespace

// The vertices of the disc of a radius in cells around a cell's centre: a
// bounding box of vertex columns and rows clipped to the map (right and
// bottom exclusive), and the distance test. A vertex (x, y) is in the disc
// when (x - m - 1/2)^2 + (y - n - 1/2)^2 <= r^2; with both sides times four
// every term is a whole number, and in 128 bits no radius or cell can
// overflow it.
struct Map::DiscBounds {
  __extension__ typedef __int128 Wide;
  int64_t left, top, right, bottom;
  int64_t m, n;
  Wide radius2x4;

  bool Contains(int64_t x, int64_t y) const {
    const Wide dx = 2 * static_cast<Wide>(x - m) - 1;
    const Wide dy = 2 * static_cast<Wide>(y - n) - 1;
    return dx * dx + dy * dy <= radius2x4;
  }
};

Map::DiscBounds Map::Disc(const LongPoint* cell, int32_t radius) const {
  const int64_t m = cell->x;
  const int64_t n = cell->y;
  const int64_t r = radius;
  DiscBounds d;
  d.left = std::max<int64_t>(m - r + 1, 0);
  d.right = std::min<int64_t>(m + r + 1, mVertsX);
  d.top = std::max<int64_t>(n - r + 1, 0);
  d.bottom = std::min<int64_t>(n + r + 1, mVertsY);
  d.m = m;
  d.n = n;
  d.radius2x4 = 4 * static_cast<DiscBounds::Wide>(r) * r;
  return d;
}

// ---------------------------------------------------------------- single vertices

void Map::SetVisibilityFlags(int32_t x, int32_t y, uint32_t mask) {
  MapVertexData* v = Vertex(x, y);
  const uint32_t word = v->visibility | mask;
  if (word == v->visibility) return;
  v->visibility = word;
  QueueVertex(x, y, v);
  mFlags |= kVisibilityDirty;
}

void Map::ClearVisibilityFlags(int32_t x, int32_t y, uint32_t mask) {
  MapVertexData* v = Vertex(x, y);
  const uint32_t word = v->visibility & (~mask | kChangedMark);
  if (word == v->visibility) return;
  v->visibility = word;
  QueueVertex(x, y, v);
  mFlags |= kVisibilityDirty;
}

void Map::ClearVisibilityChanged() {
  for (uint32_t entry : mChangedVertices)
    Vertex(static_cast<int32_t>(entry >> 16), static_cast<int32_t>(entry & 0xFFFFu))->visibility &= ~kChangedMark;
  mChangedVertices.clear();
  mChangedVertices.reserve(100);
}

bool Map::IsVertexRevealed(const LongPoint* v, int32_t player) const {
  if (player < 0 || player > 31) return false;
  return (Vertex(v)->visibility & (1u << player)) != 0;
}

// ---------------------------------------------------------------- cells and rectangles

void Map::SetCellVisibility(const LongPoint* cell, uint32_t mask, bool set) {
  const int32_t x = cell->x;
  const int32_t y = cell->y;
  const LongPoint corners[4] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
  for (const LongPoint& c : corners) {
    if (set)
      SetVisibilityFlags(c.x, c.y, mask);
    else
      ClearVisibilityFlags(c.x, c.y, mask);
  }
}

bool Map::IsCellRevealed(const LongPoint* cell, uint32_t mask) const {
  MapVertexData* corners[4];
  GetCellVertexPointers(cell, corners);
  for (const MapVertexData* v : corners)
    if ((v->visibility & mask) != 0) return true;
  return false;
}

void Map::RevealRectCells(const ZVLRect* cells, uint32_t mask, bool set) {
  ZVLRect r;
  GetCellArea(cells, &r);
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      const LongPoint c{x, y};
      SetCellVisibility(&c, mask, set);
    }
}

void Map::ShareRevealRect(const ZVLRect* vertices, uint32_t a, uint32_t b, bool set) {
  ZVLRect r{0, 0, mVertsX, mVertsY};
  if (vertices != nullptr) {
    r.left = std::max(vertices->left, 0);
    r.top = std::max(vertices->top, 0);
    r.right = std::min(vertices->right, mVertsX);
    r.bottom = std::min(vertices->bottom, mVertsY);
  }
  bool matched = false;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      MapVertexData* v = Vertex(x, y);
      if ((v->visibility & a) == 0) continue;
      if (set)
        v->visibility |= b;
      else
        v->visibility &= ~b | kChangedMark;
      QueueVertex(x, y, v);
      matched = true;
    }
  if (matched) mFlags |= kVisibilityDirty;
}

// ---------------------------------------------------------------- discs

void Map::RevealCells(const LongPoint* cell, uint32_t mask, int32_t radius) {
  if (radius <= 0) return;
  const DiscBounds d = Disc(cell, radius);
  if (d.left >= d.right) return;
  for (int64_t y = d.top; y < d.bottom; ++y) {
    // Units reveal every tick: a row at a time, skipping what the players
    // already have before any distance is computed.
    MapVertexData* row = Vertex(static_cast<int32_t>(d.left), static_cast<int32_t>(y)) - d.left;
    for (int64_t x = d.left; x < d.right; ++x) {
      MapVertexData* v = row + x;
      if ((v->visibility & mask) == mask || !d.Contains(x, y)) continue;
      v->visibility |= mask;
      QueueVertex(static_cast<int32_t>(x), static_cast<int32_t>(y), v);
      mFlags |= kVisibilityDirty;
    }
  }
}

int32_t Map::GetCellVisibilityPercentage(const LongPoint* cell, uint32_t mask, int32_t radius) const {
  if (radius <= 0) return 0;
  const DiscBounds d = Disc(cell, radius);
  int64_t total = 0;
  int64_t seen = 0;
  for (int64_t y = d.top; y < d.bottom; ++y)
    for (int64_t x = d.left; x < d.right; ++x) {
      if (!d.Contains(x, y)) continue;
      ++total;
      if ((Vertex(static_cast<int32_t>(x), static_cast<int32_t>(y))->visibility & mask) != 0) ++seen;
    }
  return total == 0 ? 0 : static_cast<int32_t>(seen * 100 / total);
}

namespace {

// Stores the new values of the mask's players; true when any differed.
bool StorePercentages(uint32_t mask, const int32_t* values, int32_t* percent) {
  bool changed = false;
  for (int32_t p = 0; p < kPlayers; ++p) {
    if ((mask & (1u << p)) == 0 || percent[p] == values[p]) continue;
    percent[p] = values[p];
    changed = true;
  }
  return changed;
}

}  // namespace

bool Map::GetCellVisibilityPercentageArray(const LongPoint* cell, uint32_t mask, int32_t radius,
                                           int32_t* percent) const {
  int32_t values[kPlayers] = {};
  if (radius == 1) {
    if (CellInMap(*cell)) {
      MapVertexData* corners[4];
      GetCellVertexPointers(cell, corners);
      for (const MapVertexData* v : corners)
        for (int32_t p = 0; p < kPlayers; ++p)
          if ((mask & v->visibility & (1u << p)) != 0) values[p] += 25;
    }
  } else if (radius > 1) {
    const DiscBounds d = Disc(cell, radius);
    int64_t total = 0;
    int64_t seen[kPlayers] = {};
    for (int64_t y = d.top; y < d.bottom; ++y)
      for (int64_t x = d.left; x < d.right; ++x) {
        if (!d.Contains(x, y)) continue;
        ++total;
        const uint32_t word = Vertex(static_cast<int32_t>(x), static_cast<int32_t>(y))->visibility;
        for (int32_t p = 0; p < kPlayers; ++p)
          if ((word & (1u << p)) != 0) ++seen[p];
      }
    if (total != 0)
      for (int32_t p = 0; p < kPlayers; ++p)
        if ((mask & (1u << p)) != 0) values[p] = static_cast<int32_t>(seen[p] * 100 / total);
  }
  return StorePercentages(mask, values, percent);
}

bool Map::GetCellVisibilityPercentageArray_FivePoint(const ZVLRect* cells, uint32_t mask, int32_t* percent) const {
  // In 64 bits: the rectangle's corners may lie anywhere.
  const int64_t l = cells->left, t = cells->top, r = cells->right, b = cells->bottom;
  const int64_t samples[5][2] = {{l, t}, {r - 1, t}, {r - 1, b}, {l, b}, {l + (r - l) / 2, t + (b - t) / 2}};
  int32_t values[kPlayers] = {};
  for (const auto& s : samples) {
    if (s[0] < 0 || s[0] >= mCellsX || s[1] < 0 || s[1] >= mCellsY) continue;
    const LongPoint cell{static_cast<int32_t>(s[0]), static_cast<int32_t>(s[1])};
    MapVertexData* corners[4];
    GetCellVertexPointers(&cell, corners);
    for (int32_t p = 0; p < kPlayers; ++p) {
      int32_t share = 0;
      for (const MapVertexData* v : corners)
        if ((v->visibility & (1u << p)) != 0) share += 25;
      if ((mask & (1u << p)) != 0) values[p] = std::max(values[p], share);
    }
  }
  return StorePercentages(mask, values, percent);
}

// ---------------------------------------------------------------- search

bool Map::GetNearestUnrevealedCell(LongPoint* out, const LongPoint* from, int32_t player, int32_t direction,
                                   bool) const {
  if (player < 0 || player >= kPlayers) return false;
  const uint32_t bit = 1u << player;
  const int64_t fx = from->x;
  const int64_t fy = from->y;
  const int64_t w = mCellsX;
  const int64_t h = mCellsY;
  // Rings before the first one that reaches the map are empty: start there.
  int64_t grow = std::max({int64_t{0}, fx - w, -fx - 1, fy - h, -fy - 1});
  const int32_t side = direction / 8;

  for (;; ++grow) {
    // Unclipped ring bounds, then clipped to the vertex grid.
    const int64_t ul = fx - grow, ut = fy - grow, ur = fx + 1 + grow, ub = fy + 1 + grow;
    if (grow > 0 && ul < 0 && ut < 0 && ur > w && ub > h) return false;
    const int64_t l = std::max<int64_t>(ul, 0), t = std::max<int64_t>(ut, 0);
    const int64_t r = std::min(ur, w), b = std::min(ub, h);

    int64_t hitX = 0, hitY = 0;
    auto unseen = [&](int64_t x, int64_t y) {
      if ((Vertex(static_cast<int32_t>(x), static_cast<int32_t>(y))->visibility & bit) != 0) return false;
      hitX = x;
      hitY = y;
      return true;
    };
    // Clockwise around the border, each vertex once: every edge from its
    // starting corner up to (not including) the next corner. A ring clipped
    // to one row or column is walked straight.
    auto edge = [&](int32_t e) {
      switch (e & 3) {
        case 0:  // top, left to right
          for (int64_t x = l; x < r; ++x)
            if (unseen(x, t)) return true;
          return false;
        case 1:  // right, downwards
          for (int64_t y = t; y < b; ++y)
            if (unseen(r, y)) return true;
          return false;
        case 2:  // bottom, right to left
          for (int64_t x = r; x > l; --x)
            if (unseen(x, b)) return true;
          return false;
        default:  // left, upwards
          for (int64_t y = b; y > t; --y)
            if (unseen(l, y)) return true;
          return false;
      }
    };
    bool found = false;
    if (l == r || t == b) {
      for (int64_t y = t; y <= b && !found; ++y)
        for (int64_t x = l; x <= r && !found; ++x) found = unseen(x, y);
    } else {
      const int32_t first = side >= 0 && side <= 2 ? side : 3;
      for (int32_t e = 0; e < 4 && !found; ++e) found = edge(first + e);
    }
    if (found) {
      out->x = static_cast<int32_t>(hitX > fx ? hitX - 1 : hitX);
      out->y = static_cast<int32_t>(hitY > fy ? hitY - 1 : hitY);
      return true;
    }
  }
}
