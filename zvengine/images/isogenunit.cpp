// The isometric unit: its image, rectangles in view space, hot spots and
// where incoming missiles strike.

#include "isogenunit.h"

#include "gamedesc.h"
#include "gameview.h"
#include "ge_globaldata.h"
#include "gplai_imp.h"
#include "isocamera.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvimage.h"

namespace {

// Asks for the unit's own 2D position instead of an image hot spot.
constexpr int32_t kHotSpotOrigin = static_cast<int32_t>(ZVMakeID("OG00"));
// Hot spot 5 of the missile set (the bottom-right corner of rectangle 2)
// is the base the other missile hot spots are measured from.
constexpr int32_t kMissileBaseHotSpot = 5;

int32_t ToFixed(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }

// whole / 32 as a 16.16 value: world units or view pixels to cells.
int32_t PerCell(int32_t whole) { return FixedDiv(ToFixed(whole), ToFixed(32)); }

// whole × 32 / factor in 16.16, rounded down to an integer.
int32_t ScaleFixed(int32_t whole, zvFixed factor) {
  return Fixed2Int(FixedDiv(FixedMul(ToFixed(whole), ToFixed(32)), factor.v));
}

// Positions and rectangles come from level files and images: sums wrap as
// 32-bit words rather than overflow.
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Every unit in view space is measured through the engine's one camera.
const IsoProjection& Projection() {
  if (gpIsoCamera == nullptr) debugfail(__LINE__, "isogenunit");
  return gpIsoCamera->projection;
}

// View pixels of height to world units along y: v × 32 / sy, truncated.
int32_t ViewToWorldY(int64_t v) {
  return IsoTruncate(static_cast<float>(v) * 32.0f / Projection().sy);
}

}  // namespace

IsoGenUnit::IsoGenUnit(GE_Level* level, int32_t kind) : GenUnit(level, kind) {
  delete mpUnitIMG;
  mpUnitIMG = new IsoUnitIMG(this);
}

IsoGenUnit::~IsoGenUnit() {
  delete mpUnitIMG;
  mpUnitIMG = nullptr;
}

GenUnit* IsoGenUnit::Copy() {
  auto* copy = new IsoGenUnit(nullptr, GetType());
  CopyDataTo(copy);
  return copy;
}

// Every view redraws where the unit is, on the current page.
void IsoGenUnit::Invalidate() {
  if (GameViewMasterList* views = GE_RuntimeGameViews()) views->InvalidateUnit(this);
}

// ---- rectangles

namespace {

bool SelectionEmpty(const ZVLRect& r) { return !(r.left < r.right); }

}  // namespace

void IsoGenUnit::RecalcRects(bool recalc) {
  ZVLRect r;
  GetIsoIMG()->CalculateEnclosingRect(&r, recalc);
  if (SelectionEmpty(mSelectionRect)) RecalcSelectionRect();
  ZVLRect extra;
  if (GetUnderlayEnclosingRect(&extra)) ZVRect_Add(&extra, &r);
  if (GetOverlayEnclosingRect(&extra)) ZVRect_Add(&extra, &r);
  mEnclosingRect = r;
  if (SelectionEmpty(mSelectionRect)) {
    // Measured from the parts alone: the image has no selection rectangle.
    mSelectionRect = {Sub(r.left, mViewX), Sub(r.top, mViewY), Sub(r.right, mViewX), Sub(r.bottom, mViewY)};
  }
}

bool IsoGenUnit::RecalcSelectionRect() {
  mSelectionRect = ZVLRect{};
  if (!mpUnitIMG->LoadIMAG()) return false;
  ZVImage* image = mpUnitIMG->GetBaseIMAG();
  if (image == nullptr) return false;
  struct Choice {
    uint32_t set;
    int32_t kind;
  };
  static constexpr Choice kChoices[] = {{kSetStanding, 0}, {kSetEntryExit, 1}, {kSetDefault, 2}};
  ZVLRect r;
  bool found = false;
  for (const Choice& c : kChoices) {
    r = ZVLRect{};
    found = image->GetRect(c.set, 0, c.kind, &r) != 0;
    if (found && !ZVRect_IsEmpty(r)) break;
  }
  if (ZVRect_IsEmpty(r)) {
    found = image->Get2DEnclosingRect(kSetStanding, 0, 0, &r);
    if (!found) found = image->Get2DEnclosingRect(kSetDefault, 0, 0, &r);
  }
  mSelectionRect = r;
  return found;
}

const ZVLRect& IsoGenUnit::GetSelectionRect() {
  if (SelectionEmpty(mSelectionRect)) RecalcSelectionRect();
  return mSelectionRect;
}

// ---- hot spots

netVec3 IsoGenUnit::IMG_Zscale_Hotspot(int32_t set, int32_t rectKind, int32_t corner) {
  netVec3 q = GetPos();
  ZVImage* image = mpUnitIMG->GetBaseIMAG();
  UnitIMGPartEntry* part = mpUnitIMG->PartEntry(0, 0);
  const ZVImageSet* s = image ? image->FindSet(static_cast<uint32_t>(set)) : nullptr;
  // The kind comes from scripts and descriptions: only 0 to 2 exist.
  if (s == nullptr || part == nullptr || rectKind < 0 || rectKind >= ZVImageFrameList::kRectCount) return q;
  ZVLRect r;
  if (!s->GetRect(part->GetDisplayDir(), rectKind, &r)) return q;
  const int32_t px = corner == 1 ? r.left : r.right;
  const int32_t py = corner == 1 ? r.top : r.bottom;
  const int32_t h = ScaleFixed(py, Projection().fixedZ);
  q.z.v = Sub(q.z.v, PerCell(h));
  q.x.v = Add(q.x.v, PerCell(px));
  return q;
}

bool IsoGenUnit::IMG_GetHotSpots(int32_t partID, IMGHotSpots* spots, uint32_t set) {
  const ZVPoint p = GetPos2D();
  ZVImage* image = mpUnitIMG->GetBaseIMAG();
  const int32_t count = image ? mpUnitIMG->GetPartCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    UnitIMGPartEntry* part = mpUnitIMG->PartEntryIndexed(i);
    const ZVImageSet* s = image->FindSet(set != 0 ? set : part->GetSet());
    ZVLRect r;
    if (s == nullptr || s->GetUserValue() != static_cast<uint32_t>(partID) ||
        !s->GetRect(part->GetDisplayDir(), 2, &r))
      continue;
    spots->x1 = Add(p.x, r.left);
    spots->y1 = Add(p.y, ViewToWorldY(r.top));
    spots->x2 = Add(p.x, r.right);
    spots->y2 = Add(p.y, ViewToWorldY(r.bottom));
    return true;
  }
  spots->x1 = spots->x2 = p.x;
  spots->y1 = spots->y2 = p.y;
  return false;
}

namespace {

// The missile set and the hot spot numbered `which` (1 to 3) in it, with
// its base (the y of hot spot 5, 0 when the set has none). False without
// the set or for another number; *found tells whether the hot spot exists.
bool MissileHotSpot(ZVImage* image, int32_t which, int32_t* x, int32_t* y, int32_t* base, bool* found) {
  const ZVImageSet* s = image ? image->FindSet(IsoGenUnit::kSetMissile) : nullptr;
  if (s == nullptr || which < 1 || which > 3) return false;
  *base = 0;
  s->GetHotSpotIndexed(0, kMissileBaseHotSpot, nullptr, base);
  *found = s->GetHotSpotIndexed(0, which - 1, x, y) != 0;
  return true;
}

}  // namespace

bool IsoGenUnit::IMG_GetHotSpot(int32_t which, ZVPoint* point) {
  if (which == kHotSpotOrigin) {
    *point = GetPos2D();
    return true;
  }
  int32_t x = point->x, y = point->y, base = 0;
  bool found = false;
  if (!MissileHotSpot(mpUnitIMG->GetBaseIMAG(), which, &x, &y, &base, &found)) return false;
  // Without the hot spot the caller's point stands in for it.
  const ZVPoint p = GetPos2D();
  point->x = Add(x, p.x);
  point->y = Add(ViewToWorldY(int64_t{base} - y), p.y);
  return true;
}

// A missing hot spot answers false and leaves the position: the caller
// then falls back on a rectangle of the image.
bool IsoGenUnit::IMG_GetHotSpot(int32_t which, netVec3* position) {
  if (which == kHotSpotOrigin) {
    *position = GetPos();
    return true;
  }
  int32_t hx = 0, hy = 0, base = 0;
  bool found = false;
  if (!MissileHotSpot(mpUnitIMG->GetBaseIMAG(), which, &hx, &hy, &base, &found) || !found) return false;
  const netVec3 q = GetPos();
  const int32_t t = ViewToWorldY(base);
  const int32_t u = ScaleFixed(Sub(base, hy), Projection().fixedZ);
  position->x.v = Add(q.x.v, PerCell(hx));
  position->y.v = Add(q.y.v, PerCell(t));
  position->z.v = Add(q.z.v, PerCell(u));
  return true;
}

// ---- missiles

netVec3 IsoGenUnit::GetIncomingMissileOffset(GameDescData* missile) {
  GameDescEngine* engine = missile ? missile->GetEnginePart() : nullptr;
  CommonUnitDesc_Engine* missileDesc = engine ? engine->AsUnitPart() : nullptr;
  // The hot spot (or rectangle) the base aims at.
  netVec3 offset = GenUnit::GetIncomingMissileOffset(missile);
  if (!IsBuilding(false) ||
      (missileDesc && (missileDesc->mEngineFlags & CommonUnitDesc_Engine::kNoRandomTargetingOnDestination) != 0))
    return offset;
  // Spread over the middle half of the footprint, never into the ground
  // below the hot spot. The footprint comes from a description file: its
  // sizes are taken in 64 bits.
  const ZVLRect f = GetFootprintRect();
  const int64_t w = int64_t{f.right} - f.left;
  const int64_t d = int64_t{f.bottom} - f.top;
  GplAI::Implementation* ai = GetGplAI_Imp();
  const int32_t rx = static_cast<int32_t>(ai->RandomNumber(static_cast<int32_t>(w / 2)) - w / 4);
  const int32_t ry = static_cast<int32_t>(ai->RandomNumber(static_cast<int32_t>(d / 2)) - d / 4);
  int32_t v = ScaleFixed(ry, Projection().fixedZ);
  if (v < 0) v = 0;
  offset.x.v = Add(offset.x.v, PerCell(rx));
  offset.z.v = Add(offset.z.v, PerCell(v));
  return offset;
}

bool IsoGenUnit::GetIncomingMissileTarget(GameDescData* missile, netVec3* target) {
  *target = GetPos() + GetIncomingMissileOffset(missile);
  return true;
}
