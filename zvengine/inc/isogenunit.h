#pragma once
// IsoGenUnit: the engine unit of the isometric world. It owns an isometric
// unit image and supplies what GenUnit leaves open: redrawing in the
// views, the unit's rectangles in view space (everything it draws, and the
// selection rectangle relative to its view position), its image hot spots
// and Copy. It also spreads incoming missiles over a building's front.
//
// Display sets with a fixed meaning: 8 the standing image (first choice
// for the selection rectangle), 64 the second choice, 208 the entry and
// exit hot spots, 400 the missile hot spots (hot spot 5 the base point, 0
// to 2 the points asked for as 1 to 3).
//
// Units: positions in map units (16.16, a cell is 1.0), 2D positions in
// world units (32 a cell), view coordinates in pixels of the camera's
// projection (gpIsoCamera). Game thread only.

#include <cstdint>

#include "ge_unit.h"
#include "isounitimg.h"
#include "zvrect.h"

class IsoGenUnit : public GenUnit {
 public:
  // Display sets of the image with a fixed meaning.
  static constexpr uint32_t kSetStanding = 8;
  static constexpr uint32_t kSetDefault = 64;
  static constexpr uint32_t kSetEntryExit = 208;
  static constexpr uint32_t kSetMissile = 400;

  // Makes the unit's own IsoUnitIMG (any image the base made goes).
  IsoGenUnit(GE_Level* level, int32_t kind);
  ~IsoGenUnit() override;

  // A unit of the same kind without a level, given this unit's data.
  GenUnit* Copy() override;
  // InvalidateUnit on every view of the run-time data (none without it).
  void Invalidate() override;
  void RecalcRects(bool recalc) override;
  netVec3 IMG_Zscale_Hotspot(int32_t set, int32_t rectKind, int32_t corner) override;
  bool IMG_GetHotSpots(int32_t partID, IMGHotSpots* spots, uint32_t set) override;
  bool IMG_GetHotSpot(int32_t which, ZVPoint* point) override;
  bool IMG_GetHotSpot(int32_t which, netVec3* position) override;
  netVec3 GetIncomingMissileOffset(GameDescData* missile) override;
  bool GetIncomingMissileTarget(GameDescData* missile, netVec3* target) override;

  // Recomputes the selection rectangle from the image; false when the
  // image does not load or the last lookup found nothing.
  bool RecalcSelectionRect();
  // Recomputed first when empty; relative to the view position.
  const ZVLRect& GetSelectionRect();
  const ZVLRect& GetEnclosingRect() const { return mEnclosingRect; }
  void GetViewPos(int32_t* x, int32_t* y) const {
    *x = mViewX;
    *y = mViewY;
  }
  void SetViewPos(int32_t x, int32_t y) {
    mViewX = x;
    mViewY = y;
  }
  // Drawing (isogenunit_draw.cpp). DrawIMAG draws the whole unit (part
  // index -1) or one part into the active surface at the view's scale;
  // DrawOverlay the selection brackets of a selected unit.
  void DrawIMAG(GameView* view, int32_t partIndex) override;
  void DrawOverlay(GameView* view, int32_t how) override;
  // A selected unit's selection rectangle at its view position; false (an
  // all-zero rectangle) otherwise or when it is empty.
  bool GetOverlayEnclosingRect(ZVLRect* rect) override;

  IsoUnitIMG* GetIsoIMG() const { return static_cast<IsoUnitIMG*>(mpUnitIMG); }

 protected:
  ZVLRect mEnclosingRect;  // everything the unit draws, view coordinates
  ZVLRect mSelectionRect;  // relative to the view position; empty: not computed
  int32_t mViewX = 0;
  int32_t mViewY = 0;
};

// The unit state colours as pixels of the surface active at their first
// use (selection brackets green): 0x00E200, 0xFCF43F, 0xFF2121, 0xFFFFFF.
enum : int32_t { kStateGreen = 0, kStateYellow = 1, kStateRed = 2, kStateWhite = 3, kStateColorCount = 4 };
extern uint32_t sgStateColors[kStateColorCount];

// The views' pick test: whether view point (x, y) lies on an opaque pixel
// of one of the unit's drawn image parts (layer 0 parts, placed from the
// unit's stored view position). False for a unit that is not isometric or
// whose image does not load.
bool Unit_PtInVisiblePixel(GenUnit* unit, int32_t x, int32_t y);
