// Footprints in world units from a unit's image, and their path-cell bitmaps.

#include "footprintrectmanager.h"

#include "flagbitmap.h"
#include "gamedesc.h"
#include "ge_singleton.h"
#include "isocamera.h"
#include "zverror.h"
#include "zvimage.h"

// Turns the rectangles and point arrays stored with an image into footprints in world units, and a
// polygon into a bitmap of path cells. A unit id leads to its description, then to an image id and
// a loaded image, which is released before the call returns. The plain manager finds nothing in an
// image; the isometric one reads the requested set, falls back on others and converts through
// gpIsoCamera when there is a camera.
FootprintRectManager* gpFootprintRectManager = nullptr;

namespace {

// Image sets with fixed roles: the footprint set, the set that stands in
// for any set lacking footprint data, and the unit's display set.
constexpr uint32_t kFootprintSet = 8;
constexpr uint32_t kFallbackSet = 208;
constexpr uint32_t kDisplaySet = 64;

constexpr int64_t kCell = 16;  // world units per path cell

// Division truncates toward zero, so negatives are rounded by hand toward minus infinity: -1 gives
// -(16 / 16) = -1 and -17 gives -(32 / 16) = -2, while 15 gives 0.
int64_t CellFloor(int64_t v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
int64_t CellCeil(int64_t v) { return -CellFloor(-v); }

// A view-pixel depth in world units.
int32_t ToWorldDepth(int32_t d) {
  // With sy at 16, a depth of 20 becomes 40; callers must make sure there is a camera first.
  return IsoTruncate(static_cast<float>(d) * 32.0f / gpIsoCamera->projection.sy);
}

// The point array of that kind, or null when it is missing or has no points.
ZVImagePointArray* FindPoints(const ZVImage* image, uint32_t set, int32_t direction, int32_t kind) {
  ZVImagePointArray* points = nullptr;
  if (!image->GetPointArray(set, direction, kind, &points)) return nullptr;
  return points && points->GetCount() > 0 ? points : nullptr;
}

// An empty rectangle counts as missing, which lets the caller go on to its next choice.
bool FindRect(const ZVImage* image, uint32_t set, int32_t direction, ZVLRect* rect) {
  return image->GetRect(set, direction, ZVImageFrameList::RECT_0, rect) && !ZVRect_IsEmpty(*rect);
}

void CopyToWorld(const ZVImagePointArray& from, ZVImagePointArray* to) {
  *to = from;
  // Converts the caller's array, not the image's; without a camera the points stay in view pixels.
  if (gpIsoCamera) gpIsoCamera->ViewToWorld2D(to);
}

}  // namespace

// ---- the singleton

FootprintRectManager* FootprintRectManager::Instance() { return MadeOnFirstUse(gpFootprintRectManager); }
void FootprintRectManager::SetInstance(FootprintRectManager* manager) { Replace(gpFootprintRectManager, manager); }

// ---- rectangles

bool FootprintRectManager::RectFromIMAG(ZVImage*, ZVLRect* rect, uint32_t, int32_t) {
  *rect = ZVLRect{};
  return false;
}

bool FootprintRectManager::RectFromUnitID(uint32_t unitID, ZVLRect* rect, uint32_t set, int32_t direction) {
  // Any link may be missing: the list before its Init, the id, the engine part or its unit side.
  // The rectangle is then left untouched.
  GameDescData* desc = gpUnitTypeList ? gpUnitTypeList->Find(unitID) : nullptr;
  GameDescEngine* part = desc ? desc->GetEnginePart() : nullptr;
  CommonUnitDesc_Engine* unit = part ? part->AsUnitPart() : nullptr;
  if (unit == nullptr) return false;
  return RectFromIMAGID(unit->mImageID, rect, set, direction);
}

bool FootprintRectManager::RectFromIMAGID(uint32_t imageID, ZVLRect* rect, uint32_t set, int32_t direction) {
  ZVImage* image = ZVImage::Load(imageID);
  if (image == nullptr) return false;
  // The answer tells only that the image loaded; whether a rectangle was found is not passed on.
  RectFromIMAG(image, rect, set, direction);
  image->Release(true);
  return true;
}

// ---- point arrays

bool FootprintRectManager::PointArrayFromIMAGID(uint32_t imageID, ZVImagePointArray* result, uint32_t set,
                                                int32_t direction, ZVImageFrameList::RECTS kind) {
  ZVImage* image = ZVImage::Load(imageID);
  if (image == nullptr) return false;
  const bool found = PointArrayFromIMAG(image, result, set, direction, kind);
  image->Release(true);
  return found;
}

bool FootprintRectManager::PointArrayFromIMAG(ZVImage*, ZVImagePointArray*, uint32_t, int32_t,
                                              ZVImageFrameList::RECTS) {
  return false;
}

int32_t FootprintRectManager::PointArrayFromIMAGID(uint32_t imageID, ZVImagePointArray** result, uint32_t set,
                                                   ZVImageFrameList::RECTS kind) {
  ZVImage* image = ZVImage::Load(imageID);
  if (image == nullptr) return 0;
  const int32_t count = PointArrayFromIMAG(image, result, set, kind);
  image->Release(true);
  return count;
}

int32_t FootprintRectManager::PointArrayFromIMAG(ZVImage*, ZVImagePointArray**, uint32_t,
                                                 ZVImageFrameList::RECTS) {
  return 0;
}

// ---- bitmap

void FootprintRectManager::BitmapFromPointArray(ZVImagePointArray& polygon, FlagBitmap*& bitmap) {
  // The old bitmap is deleted first, so the pointer must be null or own one made with new; it
  // stays null when the bounds are too large.
  delete bitmap;
  bitmap = nullptr;
  ZVLRect bounds;
  polygon.GetBounds(&bounds);
  // Rounding outward takes in cells that are only partly covered: bounds from 10 to 40 give cells
  // 0 up to, but not including, 3.
  const int64_t left = CellFloor(bounds.left), top = CellFloor(bounds.top);
  const int64_t right = CellCeil(bounds.right), bottom = CellCeil(bounds.bottom);
  // The bounds come from image data: without a limit a damaged polygon
  // would size an allocation and a scan of billions of cells.
  if (right - left > kMaxBitmapCells || bottom - top > kMaxBitmapCells) {
    WriteErrLog("FootprintRectManager::BitmapFromPointArray, bounds (%d, %d, %d, %d) too large, no bitmap\r\n",
                static_cast<int>(bounds.left), static_cast<int>(bounds.top), static_cast<int>(bounds.right),
                static_cast<int>(bounds.bottom));
    return;
  }
  bitmap = new FlagBitmap(static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top));
  bitmap->Clear();
  bitmap->originX = static_cast<int32_t>(left);
  bitmap->originY = static_cast<int32_t>(top);
  if (bitmap->bits == nullptr) return;
  // The cells lie within the bounds' cells, so every corner fits 32 bits.
  for (int64_t y = top; y < bottom; ++y) {
    // The far corner is the cell's last unit, so cell 2 runs from 32 to 47 and shares no corner
    // with cell 3.
    const int32_t y0 = static_cast<int32_t>(y * kCell), y1 = static_cast<int32_t>(y * kCell + kCell - 1);
    // One bit per cell, lowest bit first: the cell 10 to the right of left is bit 2 of byte 1.
    uint8_t* row = bitmap->bits + (y - top) * bitmap->rowBytes;
    for (int64_t x = left; x < right; ++x) {
      const int32_t x0 = static_cast<int32_t>(x * kCell), x1 = static_cast<int32_t>(x * kCell + kCell - 1);
      if (polygon.PtInPoly({x0, y0}) || polygon.PtInPoly({x1, y0}) || polygon.PtInPoly({x0, y1}) ||
          polygon.PtInPoly({x1, y1}))
        row[(x - left) / 8] |= static_cast<uint8_t>(1u << ((x - left) % 8));
    }
  }
}

// ---- the isometric manager

bool IsoFootprintRectManager::RectFromIMAG(ZVImage* image, ZVLRect* rect, uint32_t set, int32_t direction) {
  if (image == nullptr) debugfail(__LINE__, "footprintrectmanager");
  bool found = FindRect(image, set, direction, rect) || FindRect(image, kFallbackSet, direction, rect);
  // Without a stored rectangle an enclosing rectangle serves instead, taken from the first of
  // these sets that has one.
  for (uint32_t drawn : {kFootprintSet, kFallbackSet, kDisplaySet}) {
    if (found) break;
    found = image->Get2DEnclosingRect(drawn, 0, 0, rect);
  }
  if (gpIsoCamera) {
    // Only depths are scaled; left and right carry over unchanged.
    rect->top = ToWorldDepth(rect->top);
    rect->bottom = ToWorldDepth(rect->bottom);
  }
  return found;
}

bool IsoFootprintRectManager::PointArrayFromIMAG(ZVImage* image, ZVImagePointArray* result, uint32_t set,
                                                 int32_t direction, ZVImageFrameList::RECTS kind) {
  if (image == nullptr) debugfail(__LINE__, "footprintrectmanager");
  const ZVImagePointArray* points = FindPoints(image, set, direction, kind);
  if (points == nullptr) points = FindPoints(image, kFallbackSet, direction, kind);
  if (points == nullptr) return false;
  CopyToWorld(*points, result);
  return true;
}

int32_t IsoFootprintRectManager::PointArrayFromIMAG(ZVImage* image, ZVImagePointArray** result, uint32_t set,
                                                    ZVImageFrameList::RECTS kind) {
  if (image == nullptr) debugfail(__LINE__, "footprintrectmanager");
  // The caller owns the array and must pass null or an earlier new[] result, which is freed even
  // if nothing is found.
  delete[] *result;
  *result = nullptr;
  int32_t count = image->GetSubSetCount(set);
  if (count <= 0) {
    set = kFallbackSet;
    count = image->GetSubSetCount(set);
  }
  if (count <= 0) return 0;
  // The count is the set's own: the image holds that many directions.
  *result = new ZVImagePointArray[static_cast<size_t>(count)];
  // A direction without points keeps its default array, so the index still equals the direction.
  for (int32_t d = 0; d < count; ++d)
    if (const ZVImagePointArray* points = FindPoints(image, set, d, kind)) CopyToWorld(*points, &(*result)[d]);
  return count;
}
