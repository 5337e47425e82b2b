#pragma once
// FootprintRectManager: turns the rectangles and point arrays a unit's image
// carries per set and direction (drawn in view pixels) into footprints in
// world units (32 per cell), and rasterises a footprint polygon into a
// bitmap of path-grid cells (16 world units). Unit descriptions compute
// their footprints through it on first use and keep them.
//
// The plain manager knows no view: it finds no rectangles and no point
// arrays. IsoFootprintRectManager reads them from the image and converts
// depths (y) from view pixels to world units through the isometric camera
// (y × 32 / sy, in float, truncated); without a camera they stay as drawn.
// When the asked set lacks what is wanted, set 208 stands in; rectangles
// fall back further to the drawn extent of sets 8, 208 and 64.
//
// Ownership: one manager, gpFootprintRectManager, made plain on first use
// of Instance(); SetInstance installs another (deleting the old one) and
// Delete drops it. Point arrays handed out are copies the caller owns; an
// array of point arrays comes from new[] and goes with delete[]; a bitmap
// handed out belongs to the caller. Images loaded by identifier are given
// back before the call returns. Game thread only.

#include <cstdint>

#include "zvimageset.h"
#include "zvrect.h"

class FlagBitmap;
class ZVImage;

class FootprintRectManager {
 public:
  // Footprint polygons larger than this many path cells a side give no
  // bitmap: no unit covers 16,384 world units, so such bounds are damaged
  // image data, not a footprint.
  static constexpr int32_t kMaxBitmapCells = 1024;

  FootprintRectManager() = default;
  virtual ~FootprintRectManager() = default;
  FootprintRectManager(const FootprintRectManager&) = delete;
  FootprintRectManager& operator=(const FootprintRectManager&) = delete;

  // ---- the singleton
  static FootprintRectManager* Instance();
  // Deletes the current manager and installs this one (null: none).
  static void SetInstance(FootprintRectManager* manager);
  static void Delete() { SetInstance(nullptr); }

  // ---- rectangles (world units, right and bottom exclusive)
  // Plain: an all-zero rectangle, false.
  virtual bool RectFromIMAG(ZVImage* image, ZVLRect* rect, uint32_t set, int32_t direction);
  // The rectangle of the image of a unit description of gpUnitTypeList;
  // false when the list lacks the description or its image does not load.
  virtual bool RectFromUnitID(uint32_t unitID, ZVLRect* rect, uint32_t set, int32_t direction);
  // True whenever the image loads, whatever RectFromIMAG found.
  virtual bool RectFromIMAGID(uint32_t imageID, ZVLRect* rect, uint32_t set, int32_t direction);

  // ---- point arrays
  // One array, copied into result; false (result untouched) when the image
  // does not load or has no such array. Plain: false.
  virtual bool PointArrayFromIMAGID(uint32_t imageID, ZVImagePointArray* result, uint32_t set, int32_t direction,
                                    ZVImageFrameList::RECTS kind);
  virtual bool PointArrayFromIMAG(ZVImage* image, ZVImagePointArray* result, uint32_t set, int32_t direction,
                                  ZVImageFrameList::RECTS kind);
  // One array per direction of the set into *result (new[]; the array
  // already there is deleted), answering their number; 0 when the image
  // does not load (result untouched) or neither the set nor set 208 has
  // directions (result null). Plain: 0, result untouched.
  virtual int32_t PointArrayFromIMAGID(uint32_t imageID, ZVImagePointArray** result, uint32_t set,
                                       ZVImageFrameList::RECTS kind);
  virtual int32_t PointArrayFromIMAG(ZVImage* image, ZVImagePointArray** result, uint32_t set,
                                     ZVImageFrameList::RECTS kind);

  // ---- bitmap
  // Replaces bitmap (deleting the old one) with the polygon's bounds in
  // path cells, left and top rounded down, right and bottom up, origin the
  // left-top cell; a cell is set when one of its corners (16x, 16y),
  // (16x + 15, 16y), (16x, 16y + 15), (16x + 15, 16y + 15) lies inside the
  // polygon (even-odd). A polygon of fewer than 3 points sets no cell;
  // bounds beyond kMaxBitmapCells leave bitmap null (logged).
  virtual void BitmapFromPointArray(ZVImagePointArray& polygon, FlagBitmap*& bitmap);
};

// The isometric manager the engine installs with its isometric view; a null
// image is a fatal check ("footprintrectmanager").
class IsoFootprintRectManager : public FootprintRectManager {
 public:
  // The first non-empty of: rectangle 0 of the set in that direction, of
  // set 208 in that direction; the drawn extent of direction 0, frame 0 of
  // set 8, 208, 64. True when one was found.
  bool RectFromIMAG(ZVImage* image, ZVLRect* rect, uint32_t set, int32_t direction) override;
  bool PointArrayFromIMAG(ZVImage* image, ZVImagePointArray* result, uint32_t set, int32_t direction,
                          ZVImageFrameList::RECTS kind) override;
  int32_t PointArrayFromIMAG(ZVImage* image, ZVImagePointArray** result, uint32_t set,
                             ZVImageFrameList::RECTS kind) override;
};

extern FootprintRectManager* gpFootprintRectManager;
