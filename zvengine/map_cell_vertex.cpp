// The terrain map's coordinates, heights, normals, light and smoothing.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "map_support.h"
#include "zv3dview.h"
#include "zvmempool.h"

// ---------------------------------------------------------------- coordinates

void Map::World2DToMapRect(ZVLRect* r) {
  r->left = World2DToMapScale(r->left);
  r->top = World2DToMapScale(r->top);
  r->right = World2DToMapScale(r->right);
  r->bottom = World2DToMapScale(r->bottom);
}

void Map::MapToWorld2DRect(ZVLRect* r) {
  r->left = MapToWorld2DScale(r->left);
  r->top = MapToWorld2DScale(r->top);
  r->right = MapToWorld2DScale(r->right);
  r->bottom = MapToWorld2DScale(r->bottom);
}

netVec3 Map::World2DToWorld(const ZVPoint& p) const {
  netVec3 w;
  w.x = World2DToWorld_Static(p.x);
  w.y = World2DToWorld_Static(p.y);
  if (PointInMap(p)) w.z = GetWorldHeightInterpolated(w.x, w.y);
  return w;
}

LongPoint Map::WorldToMap(const gmVector3* p) {
  return {Fixed2Int(IEEE854_Float2Fixed((*p)[0])), Fixed2Int(IEEE854_Float2Fixed((*p)[1]))};
}

void Map::MapToWorld(netVec3* out, int32_t x, int32_t y) const {
  if (!VertexInMap({x, y})) debugfail(__LINE__, "map_support");
  out->x = x;
  out->y = y;
  out->z = Vertex(x, y)->height;
}

void Map::MapToWorld(gmVector3* out, int32_t x, int32_t y) const {
  out->assign(static_cast<float>(x), static_cast<float>(y),
              static_cast<float>(Vertex(x, y)->height.v) / 65536.0f);
}

void Map::ClipVertexRectToMap(ZVLRect* r) const {
  r->left = std::max(r->left, 0);
  r->top = std::max(r->top, 0);
  r->right = std::min(r->right, mCellsX);
  r->bottom = std::min(r->bottom, mCellsY);
}

void Map::ClipToWorld2D(ZVPoint* p) const {
  p->x = std::clamp(p->x, 0, mWorld2DWidth - 1);
  p->y = std::clamp(p->y, 0, mWorld2DHeight - 1);
}

void Map::ClipToWorld2D(ZVLRect* r) const {
  r->left = std::clamp(r->left, 0, mWorld2DWidth - 1);
  r->right = std::clamp(r->right, 0, mWorld2DWidth);
  r->top = std::clamp(r->top, 0, mWorld2DHeight - 1);
  r->bottom = std::clamp(r->bottom, 0, mWorld2DHeight);
}

void Map::GetCellVertexPointers(const LongPoint* cell, MapVertexData* corners[4]) const {
  MapVertexData* topLeft = Vertex(cell);
  corners[0] = topLeft;
  corners[1] = topLeft + 1;
  corners[2] = topLeft + mVertsX;
  corners[3] = topLeft + mVertsX + 1;
}

void Map::GetCellArea(const ZVLRect* cells, ZVLRect* out) const {
  if (cells == nullptr) {
    *out = {0, 0, mCellsX, mCellsY};
    return;
  }
  out->left = std::max(cells->left, 0);
  out->top = std::max(cells->top, 0);
  out->right = std::min(cells->right, mCellsX);
  out->bottom = std::min(cells->bottom, mCellsY);
}

// ---------------------------------------------------------------- heights

void Map::SetAllHeight(int32_t h) {
  zvFixed height;
  height = h;
  const size_t n = static_cast<size_t>(TotalVertices());
  for (size_t i = 0; i < n; ++i) mVertices[i].height = height;
}

zvFixed Map::GetWorldHeightInterpolated(zvFixed x, zvFixed y) const {
  const int32_t ix = Fixed2Int(x.v);
  const int32_t iy = Fixed2Int(y.v);
  // Every cell of the map has its height, the last column and row included.
  if (ix < 0 || iy < 0 || ix >= mCellsX || iy >= mCellsY) return zvFixed::FromRaw(0);
  const zvFixed one = zvFixed::FromRaw(0x10000);
  const zvFixed fx = zvFixed::FromRaw(x.v - (ix << 16));
  const zvFixed fy = zvFixed::FromRaw(y.v - (iy << 16));
  const MapVertexData* v = Vertex(ix, iy);
  const zvFixed h00 = v[0].height;
  const zvFixed h10 = v[1].height;
  const zvFixed h01 = v[mVertsX].height;
  const zvFixed h11 = v[mVertsX + 1].height;
  if (((ix + iy) & 1) == 0) {
    if (fy < fx) return h10 + (one - fx) * (h00 - h10) + fy * (h11 - h10);
    return h01 + fx * (h11 - h01) + (one - fy) * (h00 - h01);
  }
  if (fx + fy < one) return h00 + fx * (h10 - h00) + fy * (h01 - h00);
  return h11 + (one - fx) * (h01 - h11) + (one - fy) * (h10 - h11);
}

void Map::ResetSmoothMap(const ZVLRect* vertices) {
  ZVLRect r = *vertices;
  ClipVertexRectToMap(&r);
  for (int32_t y = r.top; y <= r.bottom; ++y)
    for (int32_t x = r.left; x <= r.right; ++x) Vertex(x, y)->visibility &= ~kSmoothMark;
}

void Map::SmoothMap(const LongPoint& start, zvFixed maxDiff, ZVLRect* grow, bool propagateAll) {
  mSmoothQueue.clear();
  mSmoothQueue.push_back(start);
  Vertex(start)->visibility |= kSmoothMark;
  ZVLRect bounds{start.x, start.y, start.x, start.y};
  for (size_t head = 0; head < mSmoothQueue.size(); ++head) {
    const LongPoint p = mSmoothQueue[head];
    const zvFixed h = Vertex(p)->height;
    const zvFixed high = h + maxDiff;
    const zvFixed low = h - maxDiff;
    for (int32_t x = p.x - 1; x <= p.x + 1; ++x) {
      if (x < 0 || x > mCellsX) continue;
      for (int32_t y = p.y - 1; y <= p.y + 1; ++y) {
        if (y < 0 || y > mCellsY) continue;
        MapVertexData* n = Vertex(x, y);
        bool changed = true;
        if (n->height > high)
          n->height = high;
        else if (n->height < low)
          n->height = low;
        else
          changed = false;
        if ((n->visibility & kSmoothMark) == 0 && (propagateAll || changed)) {
          bounds.left = std::min(bounds.left, x);
          bounds.top = std::min(bounds.top, y);
          bounds.right = std::max(bounds.right, x);
          bounds.bottom = std::max(bounds.bottom, y);
          mSmoothQueue.push_back({x, y});
          n->visibility |= kSmoothMark;
        }
      }
    }
  }
  ResetSmoothMap(&bounds);
  ZVRect_Add(&bounds, grow);
}

// ---------------------------------------------------------------- light

void Map::CalculateCellNormals(gmVector3* first, gmVector3* second, const LongPoint* cell) const {
  const float x = static_cast<float>(cell->x);
  const float y = static_cast<float>(cell->y);
  const MapVertexData* v = Vertex(cell);
  const gmVector3 p00(x, y, static_cast<float>(v[0].height.v) / 65536.0f);
  const gmVector3 p10(x + 1.0f, y, static_cast<float>(v[1].height.v) / 65536.0f);
  const gmVector3 p01(x, y + 1.0f, static_cast<float>(v[mVertsX].height.v) / 65536.0f);
  const gmVector3 p11(x + 1.0f, y + 1.0f, static_cast<float>(v[mVertsX + 1].height.v) / 65536.0f);
  if (((cell->x + cell->y) & 1) == 0) {
    GMNormalFrom3Pts(first, &p00, &p10, &p11);
    GMNormalFrom3Pts(second, &p00, &p11, &p01);
  } else {
    GMNormalFrom3Pts(first, &p10, &p01, &p00);
    GMNormalFrom3Pts(second, &p10, &p11, &p01);
  }
}

void Map::GetNormalInterpolated(gmVector3* out, float x, float y) const {
  // Units standing off the map ask too: they get the upright normal, and the
  // far edge uses the last cell.
  if (!(x >= 0.0f && y >= 0.0f && x <= static_cast<float>(mCellsX) && y <= static_cast<float>(mCellsY))) {
    out->assign(0.0f, 0.0f, 1.0f);
    return;
  }
  const int32_t ix = std::min(static_cast<int32_t>(x), mCellsX - 1);
  const int32_t iy = std::min(static_cast<int32_t>(y), mCellsY - 1);
  const float fx = x - static_cast<float>(ix);
  const float fy = y - static_cast<float>(iy);
  const MapVertexData* v = Vertex(ix, iy);
  const gmVector3& n00 = v[0].normal;
  const gmVector3& n10 = v[1].normal;
  const gmVector3& n01 = v[mVertsX].normal;
  const gmVector3& n11 = v[mVertsX + 1].normal;
  gmVector3 n;
  if (((ix + iy) & 1) == 0) {
    if (fy < fx)
      n = n10 + (1.0f - fx) * (n00 - n10) + fy * (n11 - n10);
    else
      n = n01 + fx * (n11 - n01) + (1.0f - fy) * (n00 - n01);
  } else if (fx + fy < 1.0f) {
    n = n00 + fx * (n10 - n00) + fy * (n01 - n00);
  } else {
    n = n11 + (1.0f - fx) * (n01 - n11) + (1.0f - fy) * (n10 - n11);
  }
  *out = n.normalize();
}

// CalculateIntensities works on rows of structure-of-arrays buffers so that
// the compiler can keep four cells in one register. Per cell column c
// (index c + 1, so that column -1 and column W exist and stay zero):
//   first and second normal of the cell row above the vertex row and of the
//   row below it (x, y, z each), the float heights of two vertex rows, and
//   the column sums F and G below. Zero normals stand in for cells outside
//   the map, so the edges need no branches.
namespace {

enum LightArray {
  kAboveFirst,  // x, y, z follow
  kAboveSecond = kAboveFirst + 3,
  kBelowFirst = kAboveSecond + 3,
  kBelowSecond = kBelowFirst + 3,
  kSumF = kBelowSecond + 3,  // all four triangles of the column's two cells
  kSumG = kSumF + 3,         // the column's triangles on the odd diagonal
  kHeightA = kSumG + 3,
  kHeightB,
  kLightArrayCount
};

// The two normals (x, y, 1) / |(x, y, 1)| of one cell row's cells from
// c0 to c1 (inclusive), the cell row between vertex rows top and bottom.
// Written as the cross products GMNormalFrom3Pts takes for the corner
// points with the x and y coordinate differences (0 or +-1) folded in, so
// every component rounds the same as there: the sums below rely on it.
void CellRowNormals(float* const* out, const float* top, const float* bottom, int32_t c0, int32_t c1,
                    int32_t row) {
  float* ax = out[0];
  float* ay = out[1];
  float* az = out[2];
  float* bx = out[3];
  float* by = out[4];
  float* bz = out[5];
  for (int32_t c = c0; c <= c1; ++c) {
    const float h00 = top[c];
    const float h10 = top[c + 1];
    const float h01 = bottom[c];
    const float h11 = bottom[c + 1];
    // Even cell: N(P00, P10, P11) and N(P00, P11, P01); odd cell:
    // N(P10, P01, P00) and N(P10, P11, P01).
    const float d = h10 - h00, e = h11 - h00, f = h01 - h00;
    const float g = h01 - h10, k = h00 - h10, m = h11 - h10;
    const bool odd = ((c + row) & 1) != 0;
    const float x1 = odd ? k : -d;
    const float y1 = odd ? k - g : d - e;
    const float x2 = odd ? g - m : f - e;
    const float y2 = odd ? -m : -f;
    const float r1 = 1.0f / std::sqrt(x1 * x1 + y1 * y1 + 1.0f);
    const float r2 = 1.0f / std::sqrt(x2 * x2 + y2 * y2 + 1.0f);
    ax[c] = x1 * r1;
    ay[c] = y1 * r1;
    az[c] = r1;
    bx[c] = x2 * r2;
    by[c] = y2 * r2;
    bz[c] = r2;
  }
}

}  // namespace

void Map::FreeLightBuffers() {
  DeallocMPPtr(mLightBuffers);
  mLightBuffers = nullptr;
}

void Map::CalculateIntensities(const GLLight* light, const ZVLRect* vertices) {
  ZVLRect r = vertices != nullptr ? *vertices : ZVLRect{0, 0, mCellsX, mCellsY};
  ClipVertexRectToMap(&r);
  if (r.left > r.right || r.top > r.bottom) return;

  // Columns -1 to W, padded to four floats so that rows stay aligned.
  const size_t stride = (static_cast<size_t>(mCellsX) + 2 + 3) & ~static_cast<size_t>(3);
  if (mLightBuffers == nullptr) {
    mLightBuffers = static_cast<float*>(AllocMPPtr(stride * kLightArrayCount * sizeof(float)));
    if (mLightBuffers == nullptr) debugfail(__LINE__, "map_cell_vertex");
  }
  float* a[kLightArrayCount];
  for (int i = 0; i < kLightArrayCount; ++i) a[i] = mLightBuffers + static_cast<size_t>(i) * stride + 1;

  const int32_t c0 = std::max(r.left - 1, 0);
  const int32_t c1 = std::min(mCellsX - 1, r.right);
  // Cells outside the map stay zero: clear the rows' edge columns once.
  for (int i = kAboveFirst; i < kSumF; ++i) {
    a[i][c0 - 1] = 0.0f;
    a[i][c1 + 1] = 0.0f;
  }

  float* top = a[kHeightA];
  float* bottom = a[kHeightB];
  auto loadHeights = [&](float* h, int32_t vy) {
    const MapVertexData* v = Vertex(0, vy);
    for (int32_t c = c0; c <= c1 + 1; ++c) h[c] = static_cast<float>(v[c].height.v) / 65536.0f;
  };
  float* above[6] = {a[kAboveFirst], a[kAboveFirst + 1], a[kAboveFirst + 2],
                     a[kAboveSecond], a[kAboveSecond + 1], a[kAboveSecond + 2]};
  float* below[6] = {a[kBelowFirst], a[kBelowFirst + 1], a[kBelowFirst + 2],
                     a[kBelowSecond], a[kBelowSecond + 1], a[kBelowSecond + 2]};
  auto clearRow = [&](float* const* row) {
    for (int i = 0; i < 6; ++i) std::fill(row[i] + c0, row[i] + c1 + 1, 0.0f);
  };

  // The cell row above the first vertex row.
  loadHeights(bottom, r.top);
  if (r.top > 0) {
    loadHeights(top, r.top - 1);
    CellRowNormals(below, top, bottom, c0, c1, r.top - 1);
  } else {
    clearRow(below);
  }

  const float lx = light->scaledVector.x;
  const float ly = light->scaledVector.y;
  const float lz = light->scaledVector.z;
  float* fx = a[kSumF];
  float* fy = a[kSumF + 1];
  float* fz = a[kSumF + 2];
  float* gx = a[kSumG];
  float* gy = a[kSumG + 1];
  float* gz = a[kSumG + 2];
  // 1 / count of the triangles at a vertex: 1, 2, 4 or 8, so these are exact.
  static constexpr float kRecip[9] = {0.0f, 1.0f, 0.5f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.125f};

  for (int32_t vy = r.top; vy <= r.bottom; ++vy) {
    // The row below the previous vertex row is the row above this one.
    std::swap(above, below);
    std::swap(top, bottom);
    if (vy < mCellsY) {
      loadHeights(bottom, vy + 1);
      CellRowNormals(below, top, bottom, c0, c1, vy);
    } else {
      clearRow(below);
    }
    // F: both triangles of both cells of the column; G: the second triangle
    // of the cell above and the first of the cell below, the two an odd
    // vertex touches. Each cell's pair is added first, then above and below.
    for (int32_t c = c0 - 1; c <= c1 + 1; ++c) {
      fx[c] = (above[0][c] + above[3][c]) + (below[0][c] + below[3][c]);
      fy[c] = (above[1][c] + above[4][c]) + (below[1][c] + below[4][c]);
      fz[c] = (above[2][c] + above[5][c]) + (below[2][c] + below[5][c]);
      gx[c] = above[3][c] + below[0][c];
      gy[c] = above[4][c] + below[1][c];
      gz[c] = above[5][c] + below[2][c];
    }
    const int32_t rows = (vy > 0) + (vy < mCellsY);
    MapVertexData* v = Vertex(0, vy);
    for (int32_t vx = r.left; vx <= r.right; ++vx) {
      // An even vertex touches every triangle of its four cells, an odd one
      // two of each; the left and right columns are added last.
      const bool even = ((vx + vy) & 1) == 0;
      const float* sx = even ? fx : gx;
      const float* sy = even ? fy : gy;
      const float* sz = even ? fz : gz;
      const int32_t count = (even ? 2 : 1) * rows * ((vx > 0) + (vx < mCellsX));
      const float k = kRecip[count];
      const float nx = (sx[vx - 1] + sx[vx]) * k;
      const float ny = (sy[vx - 1] + sy[vx]) * k;
      const float nz = (sz[vx - 1] + sz[vx]) * k;
      const float d = std::min(std::max(lx * nx + ly * ny + lz * nz, 0.0f), 1.0f);
      MapVertexData& out = v[vx];
      out.normal.assign(nx, ny, nz);
      out.light = d == 1.0f ? 255 : static_cast<uint8_t>(static_cast<int32_t>(d * 256.0f));
    }
  }
}
