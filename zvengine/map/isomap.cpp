#include "isomap.h"

#include <algorithm>

#include "gm/gmVec2.h"
#include "math3d.h"
#include "zverror.h"

namespace {

float HeightF(zvFixed h) { return static_cast<float>(h); }

// The integer part of a float quotient taken through 16.16, as every
// machine must compute it alike.
int32_t FixedFloor(float f) { return Fixed2Int(IEEE854_Float2Fixed(f)); }

// The view point P of a vertex.
gmVector2 ViewPoint(int32_t x, int32_t y, zvFixed height, const IsoProjection* p) {
  return gmVector2(static_cast<float>(x) * p->sx, static_cast<float>(y) * p->sy - HeightF(height) * p->sz);
}

// A point on an edge counts as inside: the ground is whole, so a press on
// the line between two triangles must find one of them. A triangle whose
// corners lie on one line (steep terrain seen edge on) holds no point.
bool InOrOnTriangle(const gmVector2& p, const gmVector2& a, const gmVector2& b, const gmVector2& e) {
  const float c0 = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
  const float c1 = (e[0] - b[0]) * (p[1] - b[1]) - (e[1] - b[1]) * (p[0] - b[0]);
  const float c2 = (a[0] - e[0]) * (p[1] - e[1]) - (a[1] - e[1]) * (p[0] - e[0]);
  if (c0 == 0.0f && c1 == 0.0f && c2 == 0.0f) return false;
  return (c0 >= 0.0f && c1 >= 0.0f && c2 >= 0.0f) || (c0 <= 0.0f && c1 <= 0.0f && c2 <= 0.0f);
}

[[noreturn]] void NoCamera(int line) { debugfail(line, "isomap_smooth"); }

}  // namespace

IsoMap::IsoMap(int32_t width, int32_t height, const ZVExID* textureSet) : Map(width, height, textureSet) {}

IsoMap::IsoMap(const Map* other) : Map(other) {}

IsoMap::~IsoMap() = default;

// ---------------------------------------------------------------- heights

void IsoMap::SmoothMap(const LongPoint& start, ZVLRect* grow, bool propagateAll) {
  if (!gpIsoCamera) NoCamera(__LINE__);
  SmoothMap(start, gpIsoCamera->maxSlopeTangent, grow, propagateAll);
}

void IsoMap::AdjustVertexHeight(const LongPoint& vertex, int32_t pixels, const IsoProjection* projection) {
  zvFixed h;
  h = HeightF(GetVertexHeight(vertex)) - static_cast<float>(pixels) / projection->sz;
  SetVertexHeight(vertex, h);
}

zvFixed IsoMap::LimitHeight(const ZVLRect* rows, zvFixed height) {
  if (!gpIsoCamera) NoCamera(__LINE__);
  const zvFixed step = gpIsoCamera->maxSlopeTangent;
  height = LimitHeight(rows->top, height, step);
  // In 64 bits: the rectangle may come from anywhere.
  const int64_t fromBottom = static_cast<int64_t>(CellYCount()) + 1 - rows->bottom;
  return LimitHeight(static_cast<int32_t>(std::clamp<int64_t>(fromBottom, INT32_MIN, INT32_MAX)), height, step);
}

zvFixed IsoMap::LimitHeight(int32_t rows, zvFixed height, zvFixed step) {
  const int64_t reach = static_cast<int64_t>(rows) - 1;
  if (Fixed2Int(FixedDiv(height.v, step.v)) < reach) return height;
  return zvFixed::FromRaw(static_cast<int32_t>(step.v * reach));
}

// ---------------------------------------------------------------- geometry

void IsoMap::ApproximateBoundsRect(ZVLRect* cells, const ZVLRect* view, const IsoProjection* projection) const {
  cells->left = std::max(FixedFloor(static_cast<float>(view->left) / projection->sx), 0);
  cells->top = std::max(FixedFloor(static_cast<float>(view->top) / projection->sy), 0);
  cells->right = std::min(FixedFloor(static_cast<float>(view->right) / projection->sx), CellXCount() - 1);
  cells->bottom = std::min(FixedFloor(static_cast<float>(view->bottom) / projection->sy), CellYCount() - 1);
}

void IsoMap::FixBoundsRect(ZVLRect* cells, const ZVLRect* view, const IsoProjection* projection) const {
  const int32_t h = CellYCount();
  const auto rowBits = [&](int32_t row) {
    return RowSegmentVisibility(view, row, cells->left, cells->right + 1, projection);
  };
  // Up while raised terrain of the row may reach into the rectangle, then
  // down past rows that lie wholly above it.
  int32_t i = cells->top;
  while (i >= 0 && (rowBits(i) & 6)) --i;
  while (i + 1 < h && !(rowBits(i + 2) & 6)) ++i;
  cells->top = std::max(i, 0);
  // Down while the row still has a vertex above or inside the rectangle.
  int32_t j = cells->bottom;
  while (j < h && (rowBits(j) & 3)) ++j;
  cells->bottom = std::min(j, h - 1);
}

uint32_t IsoMap::RowSegmentVisibility(const ZVLRect* view, int32_t y, int32_t first, int32_t last,
                                      const IsoProjection* projection) const {
  if (y < 0 || y >= CellYCount()) return 0;
  uint32_t bits = 0;
  const int32_t end = std::min(last, CellXCount() - 1);
  for (int32_t x = std::max(first, 0); x <= end; ++x) {
    const int32_t sy = IsoTruncate(ViewPoint(x, y, Vertex(x, y)->height, projection)[1]);
    if (sy < view->top) {
      bits |= 1;
    } else if (sy > view->bottom) {
      bits |= 4;
    } else {
      bits |= 2;
    }
  }
  return bits;
}

bool IsoMap::PointInCell(int32_t* triangle, const LongPoint* point, const LongPoint* cell,
                         const IsoProjection* projection) const {
  const auto corner = [&](int32_t x, int32_t y) { return ViewPoint(x, y, Vertex(x, y)->height, projection); };
  const int32_t x = cell->x, y = cell->y;
  const gmVector2 tl = corner(x, y), tr = corner(x + 1, y), br = corner(x + 1, y + 1), bl = corner(x, y + 1);
  const gmVector2 p(static_cast<float>(point->x), static_cast<float>(point->y));
  // The diagonal alternates like a chessboard, as the heights' triangles do.
  const bool even = ((x + y) & 1) == 0;
  const gmVector2& upperThird = even ? br : bl;
  if (InOrOnTriangle(p, tl, tr, upperThird)) {
    *triangle = 1;
    return true;
  }
  const bool lower = even ? InOrOnTriangle(p, tl, bl, br) : InOrOnTriangle(p, tr, bl, br);
  if (lower) {
    *triangle = 0;
    return true;
  }
  return false;
}

bool IsoMap::SelectTriangle(LongPoint* cell, int32_t* triangle, const LongPoint* point,
                            const IsoProjection* projection) const {
  if (point->x < 0 || point->y < 0) return false;
  const ZVLRect view{point->x, point->y, point->x, point->y};
  ZVLRect cells;
  ApproximateBoundsRect(&cells, &view, projection);
  FixBoundsRect(&cells, &view, projection);
  for (int32_t x = cells.left; x <= cells.right; ++x) {
    for (int32_t y = cells.top; y <= cells.bottom; ++y) {
      const LongPoint c{x, y};
      if (PointInCell(triangle, point, &c, projection)) {
        *cell = c;
        return true;
      }
    }
  }
  return false;
}

int32_t IsoMap::SelectVertex(LongPoint* vertex, const LongPoint* point, int32_t mode,
                             const IsoProjection* projection) const {
  LongPoint cell;
  int32_t triangle;
  if (!SelectTriangle(&cell, &triangle, point, projection)) return 0;
  // Corners 1 to 4: top-left, top-right, bottom-left, bottom-right.
  double distance[5];
  for (int32_t corner = 1; corner <= 4; ++corner) {
    const int32_t x = cell.x + ((corner - 1) & 1), y = cell.y + ((corner - 1) >> 1);
    const gmVector2 q = ViewPoint(x, y, Vertex(x, y)->height, projection);
    // Squared, in double: the order of the distances without rounding ties.
    const double dx = static_cast<double>(q[0]) - point->x;
    const double dy = static_cast<double>(q[1]) - point->y;
    distance[corner] = dx * dx + dy * dy;
  }
  int32_t best;
  if (mode == 0) {
    best = distance[2] < distance[1] ? 2 : 1;
    if (distance[3] < distance[best]) best = 3;
    if (distance[4] < distance[best]) best = 4;
  } else if (mode == 1) {
    best = distance[4] < distance[3] ? 4 : 3;
  } else {
    best = distance[2] < distance[1] ? 2 : 1;
  }
  *vertex = LongPoint{cell.x + ((best - 1) & 1), cell.y + ((best - 1) >> 1)};
  return best;
}

ZVLRect IsoMap::GetViewBounds(const IsoProjection* projection) const {
  return ZVLRect{0, 0, IsoTruncate(static_cast<float>(CellXCount() - 2) * projection->sx),
                 IsoTruncate(static_cast<float>(CellYCount() - 2) * projection->sy)};
}

void IsoMap::FixMap(int32_t gap, const IsoProjection* projection) {
  const auto viewY = [&](int32_t x, int32_t y) { return ViewPoint(x, y, Vertex(x, y)->height, projection)[1]; };
  // Top to bottom, so a lowered vertex is the reference for the next row.
  for (int32_t i = 0; i < CellYCount(); ++i) {
    for (int32_t x = 0; x < CellXCount(); ++x) {
      const int64_t d = static_cast<int64_t>(gap) + IsoTruncate(viewY(x, i) - viewY(x, i + 1) + 1.0f);
      if (d <= 0) continue;
      LongPoint below{x, i + 1};
      zvFixed h;
      h = HeightF(GetVertexHeight(below)) - static_cast<float>(d) / projection->sz;
      SetVertexHeight(below, h);
    }
  }
}
