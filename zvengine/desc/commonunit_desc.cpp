// The engine part every unit-like description shares: footprints computed
// from the image, the indent array, copies and the stored fields the
// records have in common.

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "bstream.h"
#include "flagbitmap.h"
#include "footprintrectmanager.h"
#include "gamedesc.h"
#include "zverror.h"

namespace {

constexpr uint32_t kFootprintImageSet = 8;

// World units to path cells (16 units), rounding down and up.
int32_t CellDown(int32_t v) {
  const int64_t w = v;
  return static_cast<int32_t>(w >= 0 ? w / 16 : -((-w + 15) / 16));
}
int32_t CellUp(int32_t v) {
  const int64_t w = v;
  return static_cast<int32_t>(w >= 0 ? (w + 15) / 16 : -(-w / 16));
}

}  // namespace

// ---------------------------------------------------------------- indent array

FootprintIndentArray::FootprintIndentArray(const FlagBitmap& bitmap) { Make(bitmap); }

FootprintIndentArray::FootprintIndentArray(int32_t width, int32_t height, int32_t originX, int32_t originY)
    : mWidth(width), mHeight(height), mOriginX(originX), mOriginY(originY) {
  if (width > 0 && height > 0) mEntries = std::make_unique<int16_t[]>(size_t{2} * width * height);
}

// Asking the bitmap cell by cell costs up to a quarter of the bitmap per
// cell far from every set cell: minutes for a large, nearly empty footprint.
// The same answers come in a few passes instead. The chessboard distance of
// every cell to its nearest set cell (two sweeps over the eight neighbours,
// which is exact for that distance) names the ring the bitmap's search would
// stop at; tables of the next set cell to the right in each row and below in
// each column then find the first set cell of that ring in the search's own
// order (top row, sides row by row with left first, bottom row).
void FootprintIndentArray::Make(const FlagBitmap& bitmap) {
  mEntries.reset();
  mWidth = bitmap.width;
  mHeight = bitmap.height;
  mOriginX = bitmap.originX;
  mOriginY = bitmap.originY;
  if (mWidth <= 0 || mHeight <= 0) return;
  const int32_t w = mWidth, h = mHeight;
  const size_t cells = static_cast<size_t>(w) * h;
  mEntries = std::make_unique<int16_t[]>(2 * cells);  // zeroed: no set cell near
  if (!bitmap.bits) return;
  auto at = [w](int32_t x, int32_t y) { return static_cast<size_t>(y) * w + x; };
  auto isOn = [&](int32_t x, int32_t y) {
    return (bitmap.bits[static_cast<size_t>(y) * bitmap.rowBytes + x / 8] >> (x % 8)) & 1;
  };

  std::vector<int32_t> nextRight(cells), nextDown(cells), dist(cells);
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = w - 1; x >= 0; --x) {
      const bool on = isOn(x, y);
      nextRight[at(x, y)] = on ? x : (x + 1 < w ? nextRight[at(x + 1, y)] : w);
      nextDown[at(x, y)] = on ? y : (y + 1 < h ? nextDown[at(x, y + 1)] : h);
    }
  }
  const int32_t far = std::numeric_limits<int32_t>::max() - 1;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int32_t d = nextRight[at(x, y)] == x ? 0 : far;
      if (x > 0) d = std::min(d, dist[at(x - 1, y)] + 1);
      if (y > 0) {
        for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx)
          d = std::min(d, dist[at(nx, y - 1)] + 1);
      }
      dist[at(x, y)] = d;
    }
  }
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = w - 1; x >= 0; --x) {
      int32_t d = dist[at(x, y)];
      if (x + 1 < w) d = std::min(d, dist[at(x + 1, y)] + 1);
      if (y + 1 < h) {
        for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx)
          d = std::min(d, dist[at(nx, y + 1)] + 1);
      }
      dist[at(x, y)] = d;
    }
  }

  // The first set cell of ring r around (x, y), false when it holds none.
  auto firstOnRing = [&](int32_t x, int32_t y, int32_t r, int32_t* fx, int32_t* fy) {
    const int32_t x0 = std::max(x - r, 0), x1 = std::min(x + r, w - 1);
    auto inRow = [&](int32_t row) {
      if (row < 0 || row >= h || nextRight[at(x0, row)] > x1) return false;
      *fx = nextRight[at(x0, row)];
      *fy = row;
      return true;
    };
    if (inRow(y - r)) return true;
    const int32_t y0 = std::max(y - r + 1, 0), y1 = std::min(y + r - 1, h - 1);
    if (y0 <= y1) {
      const int32_t left = x - r >= 0 ? nextDown[at(x - r, y0)] : h;
      const int32_t right = x + r < w ? nextDown[at(x + r, y0)] : h;
      if (std::min(left, right) <= y1) {
        *fx = left <= right ? x - r : x + r;
        *fy = std::min(left, right);
        return true;
      }
    }
    return inRow(y + r);
  };

  const int32_t reach = std::max(w, h) / 2;
  int16_t* e = mEntries.get();
  for (int32_t i = 0; i < h; ++i) {
    for (int32_t j = 0; j < w; ++j, e += 2) {
      const int32_t r = dist[at(j, i)];
      int32_t nx = j, ny = i;
      if (r == 0 || r > reach || !firstOnRing(j, i, r, &nx, &ny)) continue;
      e[0] = static_cast<int16_t>(nx - j);
      e[1] = static_cast<int16_t>(ny - i);
    }
  }
}

void FootprintIndentArray::FindNearestEdge(int32_t x, int32_t y, int32_t* dx, int32_t* dy) const {
  ZV_CHECK(mEntries);
  x = std::max(std::min(x, mWidth - 1), 0);
  y = std::max(std::min(y, mHeight - 1), 0);
  const int16_t* e = mEntries.get() + 2 * (static_cast<size_t>(y) * mWidth + x);
  *dx = e[0];
  *dy = e[1];
}

// ---------------------------------------------------------------- footprints

CommonUnitDesc_Engine::~CommonUnitDesc_Engine() {
  delete mpFootprintBitmap;
  delete[] mpDestinationPolys;
}

ZVLRect CommonUnitDesc_Engine::GetFootprintRect() {
  if (!FootprintRectValid()) RecalcFootprintRect();
  return mFootprintRect;
}

ZVLRect CommonUnitDesc_Engine::GetFootprintPathGridRect() {
  if (!FootprintRectValid()) RecalcFootprintRect();
  return mFootprintPathGridRect;
}

const ZVImagePointArray& CommonUnitDesc_Engine::GetFootprintPoly() {
  if (!FootprintPolyValid()) RecalcFootprintPoly();
  return mFootprintPoly;
}

const FlagBitmap* CommonUnitDesc_Engine::GetFootprintPolyBitmap() {
  if (!FootprintPolyBitmapValid()) RecalcFootprintPolyBitmap();
  return mpFootprintBitmap;
}

const FootprintIndentArray* CommonUnitDesc_Engine::GetFootprintIndentArray() {
  if (!FootprintIndentArrayValid()) RecalcFootprintPolyBitmap();
  return mpIndentArray.get();
}

int32_t CommonUnitDesc_Engine::GetDestinationPolyCount() {
  if (!DestinationPolyValid()) RecalcDestinationPoly();
  return mDestinationPolyCount;
}

const ZVImagePointArray& CommonUnitDesc_Engine::GetDestinationPoly(int32_t index) {
  if (!DestinationPolyValid()) RecalcDestinationPoly();
  if (!IsDirectionless()) return mpDestinationPolys[0];
  if (index < 0 || index >= mDestinationPolyCount) debugfail(215, "commonunit_desc");
  return mpDestinationPolys[index];
}

// The image stays the one source: with no point set the polygon is empty.
void CommonUnitDesc_Engine::RecalcFootprintPoly() {
  mFootprintPoly = ZVImagePointArray();
  FootprintRectManager::Instance()->PointArrayFromIMAGID(mImageID, &mFootprintPoly, kFootprintImageSet, 0,
                                                         ZVImageFrameList::RECT_0);
  mValid |= kFootprintPolyValid;
}

void CommonUnitDesc_Engine::RecalcFootprintRect() {
  if (!FootprintPolyValid()) RecalcFootprintPoly();
  // A missing image leaves the rectangle as it was.
  if (mFootprintPoly.GetCount() > 0)
    mFootprintPoly.GetBounds(&mFootprintRect);
  else
    FootprintRectManager::Instance()->RectFromIMAGID(mImageID, &mFootprintRect, kFootprintImageSet, 0);
  mFootprintPathGridRect = ZVLRect{CellDown(mFootprintRect.left), CellDown(mFootprintRect.top),
                                   CellUp(mFootprintRect.right), CellUp(mFootprintRect.bottom)};
  mValid |= kFootprintRectValid;
}

void CommonUnitDesc_Engine::RecalcFootprintPolyBitmap() {
  if (!FootprintPolyValid()) RecalcFootprintPoly();
  if (mFootprintPoly.GetCount() > 0) {
    FootprintRectManager::Instance()->BitmapFromPointArray(mFootprintPoly, mpFootprintBitmap);
  } else {
    delete mpFootprintBitmap;
    mpFootprintBitmap = nullptr;
  }
  // The indents follow the bitmap they are made from.
  if (mpFootprintBitmap && mpIndentArray)
    mpIndentArray->Make(*mpFootprintBitmap);
  else if (mpFootprintBitmap)
    mpIndentArray = std::make_unique<FootprintIndentArray>(*mpFootprintBitmap);
  else
    mpIndentArray.reset();
  mValid |= kFootprintPolyBitmapValid | kFootprintIndentArrayValid;
}

void CommonUnitDesc_Engine::RecalcDestinationPoly() {
  FootprintRectManager* manager = FootprintRectManager::Instance();
  delete[] mpDestinationPolys;
  mpDestinationPolys = nullptr;
  if (!IsDirectionless()) {
    mpDestinationPolys = new ZVImagePointArray[1];
    mDestinationPolyCount = 1;
    manager->PointArrayFromIMAGID(mImageID, mpDestinationPolys, kFootprintImageSet, 0, ZVImageFrameList::RECT_1);
  } else {
    mDestinationPolyCount =
        manager->PointArrayFromIMAGID(mImageID, &mpDestinationPolys, kFootprintImageSet, ZVImageFrameList::RECT_1);
  }
  mValid |= kDestinationPolyValid;
}

void CommonUnitDesc_Engine::SetFootprint(const ZVLRect& world, const ZVLRect& pathCells) {
  mFootprintRect = world;
  mFootprintPathGridRect = pathCells;
  mValid |= kFootprintRectValid;
}

// ---------------------------------------------------------------- stored fields

void CommonUnitDesc_Engine::CopyCommonTo(CommonUnitDesc_Engine* to) const {
  to->mShadowType = mShadowType;
  to->mShadowOptions = mShadowOptions;
  to->mTerrainModifyTypeID = mTerrainModifyTypeID;
  to->mImageID = mImageID;
  to->mSoundOverrides = mSoundOverrides;
  to->mDefaultSoundID = mDefaultSoundID;
  to->mEngineFlags = mEngineFlags;
  std::copy(std::begin(mValues), std::end(mValues), to->mValues);
  to->mCleanup = mCleanup;
}

int32_t CommonUnitDesc_ReadTail(ibstream& in, CommonUnitDesc_Engine* part, bool overrides, bool defaultSound,
                                bool shadows) {
  if (overrides) {
    if (int32_t e = part->mSoundOverrides.Read(in)) return e;
  }
  if (defaultSound) in.ReadZVID(&part->mDefaultSoundID);
  if (shadows) {
    uint32_t type = 0, options = 0;
    in.ReadDWORD(&type);
    in.ReadDWORD(&options);
    if (in.GetError() == 0) {
      part->ShadowType(type);
      part->ShadowOptions(options);
    }
  }
  return in.GetError();
}

int32_t CommonUnitDesc_WriteTail(obstream& out, const CommonUnitDesc_Engine* part) {
  if (int32_t e = part->mSoundOverrides.Write(out)) return e;
  out.WriteZVID(part->mDefaultSoundID);
  out.WriteDWORD(part->mShadowType);
  out.WriteDWORD(part->mShadowOptions);
  return out.GetError();
}

