// The terrain map's coordinates, heights, normals, light and smoothing.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <emmintrin.h>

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

// CalculateIntensities works on rows of structure-of-arrays buffers, four
// cells or vertices to an SSE register (every x86-64 machine has SSE2).
// Per cell column c (stored at index c + 1, so that column -1 exists): the
// first and second normal (x, y, z) and their sum, of the cell row above the
// vertex row and of the row below it, and the float heights of two vertex
// rows. Zero
// normals stand in for cells outside the map, so the sums need no branches.
// Groups of four may run up to three columns past the last one needed; the
// arrays have room for that and start zeroed, so the extra lanes only ever
// see finite numbers, and they are never stored.
namespace {

// Per cell row: the first normal's x, y, z, the second's, then their sum.
constexpr int kRowArrays = 9;

enum LightArray {
  kAboveFirst,
  kBelowFirst = kAboveFirst + kRowArrays,
  kHeightA = kBelowFirst + kRowArrays,
  kHeightB,
  kLightArrayCount
};

inline __m128 Select(__m128 mask, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Lanes whose column (from c) has c + row odd: the pattern of a group of four
// depends only on where the first group starts.
inline __m128 OddLanes(int32_t c, int32_t row) {
  return _mm_castsi128_ps(((c + row) & 1) != 0 ? _mm_set_epi32(0, -1, 0, -1) : _mm_set_epi32(-1, 0, -1, 0));
}

// The two unit normals of the cells c0 to c1 of a cell row, from the heights
// of the vertex rows above (top) and below (bottom) it. Each is the cross
// product GMNormalFrom3Pts takes for the corner points, with the coordinate
// differences (0 or +-1) folded in: (x, y, 1) / |(x, y, 1)|. The components
// round the same as there, so the normals are the same to the bit.
//   even cell: N(P00, P10, P11) = (-d, d - e, 1), N(P00, P11, P01) = (f - e, -f, 1)
//   odd cell:  N(P10, P01, P00) = (k, k - g, 1),  N(P10, P11, P01) = (g - m, -m, 1)
// with d = h10 - h00, e = h11 - h00, f = h01 - h00, g = h01 - h10, k = h00 - h10
// and m = h11 - h10. Both parities share one form once the corners they
// subtract from are swapped into place lane by lane.
void CellRowNormals(float* const* out, const float* top, const float* bottom, int32_t c0, int32_t c1,
                    int32_t row) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 odd = OddLanes(c0, row);
  for (int32_t c = c0; c <= c1; c += 4) {
    const __m128 h00 = _mm_loadu_ps(top + c);
    const __m128 h10 = _mm_loadu_ps(top + c + 1);
    const __m128 h01 = _mm_loadu_ps(bottom + c);
    const __m128 h11 = _mm_loadu_ps(bottom + c + 1);
    // Even lanes keep (base, other, across, under) = (h00, h10, h11, h01),
    // odd lanes take (h10, h00, h01, h11).
    const __m128 swapTop = _mm_and_ps(_mm_xor_ps(h00, h10), odd);
    const __m128 swapBottom = _mm_and_ps(_mm_xor_ps(h01, h11), odd);
    const __m128 base = _mm_xor_ps(h00, swapTop);
    const __m128 other = _mm_xor_ps(h10, swapTop);
    const __m128 across = _mm_xor_ps(h11, swapBottom);
    const __m128 under = _mm_xor_ps(h01, swapBottom);
    const __m128 x1 = _mm_sub_ps(h00, h10);  // -d and k alike: h00 - h10 = -(h10 - h00) exactly
    const __m128 y1 = _mm_sub_ps(_mm_sub_ps(other, base), _mm_sub_ps(across, base));
    const __m128 x2 = _mm_sub_ps(_mm_sub_ps(h01, base), _mm_sub_ps(h11, base));
    const __m128 y2 = _mm_sub_ps(base, under);
    const __m128 r1 =
        _mm_div_ps(one, _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x1, x1), _mm_mul_ps(y1, y1)), one)));
    const __m128 r2 =
        _mm_div_ps(one, _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x2, x2), _mm_mul_ps(y2, y2)), one)));
    const __m128 n1x = _mm_mul_ps(x1, r1), n1y = _mm_mul_ps(y1, r1);
    const __m128 n2x = _mm_mul_ps(x2, r2), n2y = _mm_mul_ps(y2, r2);
    _mm_storeu_ps(out[0] + c, n1x);
    _mm_storeu_ps(out[1] + c, n1y);
    _mm_storeu_ps(out[2] + c, r1);
    _mm_storeu_ps(out[3] + c, n2x);
    _mm_storeu_ps(out[4] + c, n2y);
    _mm_storeu_ps(out[5] + c, r2);
    _mm_storeu_ps(out[6] + c, _mm_add_ps(n1x, n2x));
    _mm_storeu_ps(out[7] + c, _mm_add_ps(n1y, n2y));
    _mm_storeu_ps(out[8] + c, _mm_add_ps(r1, r2));
  }
  // The group may have run past c1; the column after it must read as no cell.
  for (int i = 0; i < kRowArrays; ++i) out[i][c1 + 1] = 0.0f;
}

// (last[3], next[0], next[1], next[2]): the columns one to the left.
inline __m128 ShiftInLast(__m128 last, __m128 next) {
  const __m128 t = _mm_shuffle_ps(last, next, _MM_SHUFFLE(0, 0, 3, 3));
  return _mm_shuffle_ps(t, next, _MM_SHUFFLE(2, 1, 2, 0));
}

// The normal and light of a vertex are written with one 16-byte store: the
// light byte and the padding after it fill the fourth lane.
static_assert(offsetof(MapVertexData, light) == offsetof(MapVertexData, normal) + 12);
static_assert(sizeof(MapVertexData) == offsetof(MapVertexData, normal) + 16);
inline void StoreNormalAndLight(MapVertexData* v, __m128 normalAndLight) {
  _mm_storeu_ps(reinterpret_cast<float*>(reinterpret_cast<char*>(v) + offsetof(MapVertexData, normal)),
                normalAndLight);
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

  // Columns -1 to W + 6: room for groups of four past the last column.
  const size_t stride = (static_cast<size_t>(mCellsX) + 8 + 3) & ~static_cast<size_t>(3);
  if (mLightBuffers == nullptr) {
    const size_t bytes = stride * kLightArrayCount * sizeof(float);
    mLightBuffers = static_cast<float*>(AllocMPPtr(bytes));
    if (mLightBuffers == nullptr) debugfail(__LINE__, "map_cell_vertex");
    std::memset(mLightBuffers, 0, bytes);
  }
  float* a[kLightArrayCount];
  for (int i = 0; i < kLightArrayCount; ++i) a[i] = mLightBuffers + static_cast<size_t>(i) * stride + 1;

  const int32_t c0 = std::max(r.left - 1, 0);
  const int32_t c1 = std::min(mCellsX - 1, r.right);
  float* above[kRowArrays];
  float* below[kRowArrays];
  for (int i = 0; i < kRowArrays; ++i) {
    above[i] = a[kAboveFirst + i];
    below[i] = a[kBelowFirst + i];
    // Cells outside the map.
    above[i][c0 - 1] = below[i][c0 - 1] = 0.0f;
    above[i][c1 + 1] = below[i][c1 + 1] = 0.0f;
  }
  float* top = a[kHeightA];
  float* bottom = a[kHeightB];
  auto loadHeights = [&](float* h, int32_t vy) {
    const MapVertexData* v = Vertex(0, vy);
    const __m128 scale = _mm_set1_ps(1.0f / 65536.0f);  // exact: the same as dividing
    int32_t c = c0;
    for (; c + 3 <= c1 + 1; c += 4)
      _mm_storeu_ps(h + c, _mm_mul_ps(_mm_cvtepi32_ps(_mm_set_epi32(v[c + 3].height.v, v[c + 2].height.v,
                                                                    v[c + 1].height.v, v[c].height.v)),
                                      scale));
    for (; c <= c1 + 1; ++c) h[c] = static_cast<float>(v[c].height.v) / 65536.0f;
  };
  auto clearRow = [&](float* const* row) {
    for (int i = 0; i < kRowArrays; ++i) std::fill(row[i] + c0, row[i] + c1 + 1, 0.0f);
  };

  // The cell row above the first vertex row.
  loadHeights(bottom, r.top);
  if (r.top > 0) {
    loadHeights(top, r.top - 1);
    CellRowNormals(below, top, bottom, c0, c1, r.top - 1);
  } else {
    clearRow(below);
  }

  const __m128 lx = _mm_set1_ps(light->scaledVector.x);
  const __m128 ly = _mm_set1_ps(light->scaledVector.y);
  const __m128 lz = _mm_set1_ps(light->scaledVector.z);
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 top255 = _mm_set1_ps(255.0f);
  const __m128 by256 = _mm_set1_ps(256.0f);
  const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
  const __m128i lastColumn = _mm_set1_epi32(mCellsX);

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
    // Per column c: F(c), both triangles of both its cells, and G(c), the
    // second triangle of the cell above and the first of the cell below (the
    // two an odd vertex touches); each cell's pair is added first, then above
    // and below. An even vertex v gets F(v - 1) + F(v), an odd one
    // G(v - 1) + G(v). The counts are 1, 2, 4 or 8, so multiplying by their
    // reciprocals divides exactly.
    const float rows = static_cast<float>((vy > 0) + (vy < mCellsY));
    const __m128 odd = OddLanes(r.left, vy);
    const __m128 recip = Select(odd, _mm_set1_ps(0.5f / rows), _mm_set1_ps(0.25f / rows));
    // Per lane, "mine" is the sum the lane's own vertex takes from its
    // column (F for even vertices, G for odd ones) and "right" the one the
    // vertex to its right takes from it; the right sums of the column left
    // of each group wait in the last lane of lastRight.
    __m128 lastRight[3];
    for (int i = 0; i < 3; ++i) {
      const int32_t c = r.left - 1;
      // Column r.left - 1 is left of an odd vertex: G; of an even one: F.
      const float right = ((r.left + vy) & 1) != 0 ? above[i + 3][c] + below[i][c] : above[i + 6][c] + below[i + 6][c];
      lastRight[i] = _mm_set_ps(right, 0.0f, 0.0f, 0.0f);
    }
    MapVertexData* v = Vertex(0, vy);
    // One component of four vertex normals (before the division), written
    // out three times so that the compiler keeps everything in registers.
    auto sums = [&](int i, int32_t vx) {
      const __m128 f = _mm_add_ps(_mm_loadu_ps(above[i + 6] + vx), _mm_loadu_ps(below[i + 6] + vx));
      const __m128 g = _mm_add_ps(_mm_loadu_ps(above[i + 3] + vx), _mm_loadu_ps(below[i] + vx));
      const __m128 swap = _mm_and_ps(_mm_xor_ps(f, g), odd);
      const __m128 mine = _mm_xor_ps(f, swap);
      const __m128 right = _mm_xor_ps(g, swap);
      const __m128 n = _mm_add_ps(ShiftInLast(lastRight[i], right), mine);
      lastRight[i] = right;
      return n;
    };
    for (int32_t vx = r.left; vx <= r.right; vx += 4) {
      const __m128 n[3] = {sums(0, vx), sums(1, vx), sums(2, vx)};
      // The first and last vertex columns have cells on one side only.
      __m128 k = recip;
      if (vx == 0 || vx + 3 >= mCellsX) {
        const __m128i column = _mm_add_epi32(_mm_set1_epi32(vx), lanes);
        const __m128 edge = _mm_castsi128_ps(
            _mm_or_si128(_mm_cmpeq_epi32(column, _mm_setzero_si128()), _mm_cmpeq_epi32(column, lastColumn)));
        k = _mm_add_ps(recip, _mm_and_ps(edge, recip));
      }
      __m128 nx = _mm_mul_ps(n[0], k);
      __m128 ny = _mm_mul_ps(n[1], k);
      __m128 nz = _mm_mul_ps(n[2], k);
      __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(lx, nx), _mm_mul_ps(ly, ny)), _mm_mul_ps(lz, nz));
      d = _mm_min_ps(_mm_max_ps(d, zero), one);
      // 255 for 1.0 exactly, else d * 256 truncated.
      __m128 lightLane = _mm_castsi128_ps(_mm_cvttps_epi32(_mm_min_ps(_mm_mul_ps(d, by256), top255)));
      _MM_TRANSPOSE4_PS(nx, ny, nz, lightLane);
      MapVertexData* out = v + vx;
      if (vx + 3 <= r.right) {
        StoreNormalAndLight(out, nx);
        StoreNormalAndLight(out + 1, ny);
        StoreNormalAndLight(out + 2, nz);
        StoreNormalAndLight(out + 3, lightLane);
      } else {
        const __m128 rest[3] = {nx, ny, nz};
        for (int32_t i = 0; vx + i <= r.right; ++i) StoreNormalAndLight(out + i, rest[i]);
      }
    }
  }
}
