// The engine part every unit-like description shares: footprints computed
// from the image, the indent array, copies and the stored fields the
// records have in common.

#include <algorithm>
#include <cstdlib>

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

void FootprintIndentArray::Make(const FlagBitmap& bitmap) {
  mEntries.reset();
  mWidth = bitmap.width;
  mHeight = bitmap.height;
  mOriginX = bitmap.originX;
  mOriginY = bitmap.originY;
  if (mWidth <= 0 || mHeight <= 0) return;
  mEntries = std::make_unique<int16_t[]>(size_t{2} * mWidth * mHeight);
  // The indents reach half the larger side: a cell farther from every set
  // cell has none (the bitmap's own search goes on to the far corner).
  const int32_t reach = std::max(mWidth, mHeight) / 2;
  int16_t* e = mEntries.get();
  for (int32_t i = 0; i < mHeight; ++i) {
    for (int32_t j = 0; j < mWidth; ++j) {
      int32_t nx = j, ny = i;
      if (!bitmap.FindNearestON(j, i, &nx, &ny) || std::max(std::abs(nx - j), std::abs(ny - i)) > reach) nx = j, ny = i;
      *e++ = static_cast<int16_t>(nx - j);
      *e++ = static_cast<int16_t>(ny - i);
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

