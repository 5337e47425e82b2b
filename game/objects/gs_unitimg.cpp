// What the game draws for its units beyond the engine's sprites: the
// underlay under a selected, highlighted, placed or flagged unit, the
// hit-point bar and the name label over it, and the footprint bitmap of a
// building being placed.

#include "gs_unitimg.h"

#include <algorithm>
#include <climits>

#include "flagbitmap.h"
#include "footprintrectmanager.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gameview.h"
#include "ge_classcast.h"
#include "ge_level.h"
#include "gedraweffect.h"
#include "geplayercolors.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_shellservices.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "isocamera.h"
#include "isogameview.h"
#include "map_support.h"
#include "zvdraweffect.h"
#include "zvimage.h"
#include "zvraster.h"

namespace {

constexpr int32_t kReward_Flag_Kind = 4;
constexpr int32_t kBarWidthBuilding = 60;
constexpr int32_t kBarWidthUnit = 30;
constexpr uint32_t kFrameColour = 0x80000000u;
constexpr uint32_t kLabelColour = 0x80FFFFFFu;

// Results beyond 32 bits stick at the limit instead of wrapping round to the other side of the
// map.
int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

ZVLRect Moved(const ZVLRect& r, int64_t dx, int64_t dy) {
  return ZVLRect{Sat(r.left + dx), Sat(r.top + dy), Sat(r.right + dx), Sat(r.bottom + dy)};
}

ZVLRect Scaled(const ZVLRect& r, float s) {
  // The cast cuts towards zero: at scale 0.5 both 3 and -3 lose their fraction and become 1 and
  // -1.
  auto f = [s](int32_t v) { return Sat(static_cast<int64_t>(static_cast<double>(v) * s)); };
  return ZVLRect{f(r.left), f(r.top), f(r.right), f(r.bottom)};
}

// Views other than the isometric one count as unscaled.
float ViewScale(GameView* view) {
  if (view->GetType() != GameView::TYPE_ISO) return 1.0f;
  auto* iso = GE_ClassCast<IsoGameView>(view);
  return iso ? iso->GetViewScale() : 1.0f;
}

// View to screen: minus the scroll position, plus the view's screen origin.
ZVLRect ToScreen(GameView* view, const ZVLRect& r) {
  const LongPoint scroll = view->ViewPos();
  const ZVLRect& area = view->ViewArea();
  // With the view at screen x 100 and scrolled by 30, a view x of 50 lands at 120.
  return Moved(r, static_cast<int64_t>(area.left) - scroll.x, static_cast<int64_t>(area.top) - scroll.y);
}

bool IsHighlighted(GenUnit* unit) { return GameController::Instance()->mHighlightedUnit == unit; }

// The rectangle an underlay fits: the given one, or the selection
// rectangle of a selected or highlighted unit; false for none.
bool UnderlayFitRect(GSUnit* unit, const ZVLRect* rect, ZVLRect* fit) {
  // A given rectangle wins over the selection test, which lets the construction ghost have an
  // underlay without being selected.
  if (rect) {
    *fit = *rect;
    return true;
  }
  if (!unit->IsSelected() && !IsHighlighted(unit)) return false;
  *fit = unit->GetSelectionRect();
  return true;
}

uint32_t UnderlayKey(GSUnit* unit) {
  // The order matters: a reward flag keeps its own underlay even while selected, and the ghost
  // shows whether building is blocked.
  if (unit->GetType() == kReward_Flag_Kind) return GS_UNDERLAY_REWARD_FLAG;
  // The ghost's identifier is local-only: other units skip the cast.
  if (unit->IsLocalOnly() && dynamic_cast<ConstructionDummyRec*>(unit)) return GetConstructUnitUnderlayType();
  if (unit->IsSelected()) return GS_UNDERLAY_SELECTED;
  // Reached by a unit that is highlighted but not selected, or one that was given a rectangle.
  return GameController::Instance()->mHighlightKind ? GS_UNDERLAY_BLOCKED : GS_UNDERLAY_FREE;
}

// Where the underlay sits in view coordinates: a flying unit's point on the
// ground below it, any other unit's view position.
void UnderlayOrigin(GSUnit* unit, int32_t* x, int32_t* y) {
  if (unit->Object().mMovementType == 4 && gpIsoCamera) {
    netVec3 ground = unit->GetPos();
    GE_Level* level = unit->GetLevel();
    Map* map = level ? level->GetMap() : nullptr;
    // Without a map the ground is taken to be at height 0.
    ground.z = map ? map->GetWorldHeightInterpolated(ground.x, ground.y) : zvFixed::FromRaw(0);
    const ZVPoint p = IsoProjectToView(gpIsoCamera->projection, ground);
    *x = p.x;
    *y = p.y;
    return;
  }
  unit->GetViewPos(x, y);
}

// Gives the middle point in left and top; right and bottom stay 0 and mean nothing. The widths are
// taken in 64 bits, since right minus left can exceed 32. A span from 10 to 21 has its middle at
// 15.
ZVLRect Centre(const ZVLRect& r) {
  const int64_t cx = r.left + (static_cast<int64_t>(r.right) - r.left) / 2;
  const int64_t cy = r.top + (static_cast<int64_t>(r.bottom) - r.top) / 2;
  return ZVLRect{Sat(cx), Sat(cy), 0, 0};
}

}  // namespace

// ---- seams and lookups

uint32_t GetConstructUnitUnderlayType() { return GetConstructUnitBlocked() ? GS_UNDERLAY_BLOCKED : GS_UNDERLAY_FREE; }

// The cast is unchecked, so what is held under an underlay key must be a ZVImage.
ZVImage* GS_Level_GetUnderlay(GE_Level* level, uint32_t key) {
  return level ? static_cast<ZVImage*>(level->HeldData().Find(key)) : nullptr;
}

// Takes the first frame at least as wide as asked, or the last readable one when none is. Frames
// of 20, 40 and 80 give index 1 for width 30 and index 2 for width 100, so the frames should run
// from narrow to wide. The caller must set index to -1 beforehand, because the final return uses
// it to tell whether any frame was read.
bool GS_Underlay_FitFrame(ZVImage* image, int32_t width, int32_t* index, ZVLRect* frame) {
  const int32_t frames = image ? image->GetSubSetCount(kUnderlaySet) : 0;
  for (int32_t i = 0; i < frames; ++i) {
    ZVLRect r{};
    // A frame without a readable rectangle is passed over and does not replace the last good one.
    if (!image->GetRect(kUnderlaySet, i, 0, &r)) continue;
    *index = i;
    *frame = r;
    if (static_cast<int64_t>(r.right) - r.left >= width) return true;
  }
  return frames > 0 && *index >= 0;
}

// ---- underlays

namespace {

// The unit's underlay image with the frame that fits its rectangle (also
// given back); null when it has none.
ZVImage* UnderlayFrame(GSUnit* unit, const ZVLRect* rect, ZVLRect* fit, int32_t* index, ZVLRect* frame) {
  if (!UnderlayFitRect(unit, rect, fit)) return nullptr;
  ZVImage* image = GS_Level_GetUnderlay(unit->GetLevel(), UnderlayKey(unit));
  const int32_t width = Sat(static_cast<int64_t>(fit->right) - fit->left);
  return image && GS_Underlay_FitFrame(image, width, index, frame) ? image : nullptr;
}

}  // namespace

// Works in unscaled view units: the frame is shifted by the centre of the fitted rectangle and by
// the unit's origin. The output is emptied first, so it is also valid when false is returned.
bool GS_Unit_GetUnderlayEnclosingRect(GSUnit* unit, ZVLRect* out, ZVLRect* rect) {
  *out = ZVLRect{};
  ZVLRect fit{}, frame{};
  int32_t index = -1;
  if (!UnderlayFrame(unit, rect, &fit, &index, &frame)) return false;
  int32_t ox = 0, oy = 0;
  UnderlayOrigin(unit, &ox, &oy);
  const ZVLRect c = Centre(fit);
  *out = Moved(frame, static_cast<int64_t>(c.left) + ox, static_cast<int64_t>(c.top) + oy);
  return !ZVRect_IsEmpty(*out);
}

void GS_Unit_DrawUnderlay(GSUnit* unit, GameView* view, int32_t pass, ZVLRect* rect, GEDrawEffect* effect) {
  // Pass -2 is for underlays alone and -3, in DrawOverlay, for overlays; -1 draws both.
  if (!view || (pass != -1 && pass != -2) || !unit->IsVisible() || !unit->GetLevel()) return;
  ZVLRect fit{}, frame{};
  int32_t index = -1;
  ZVImage* image = UnderlayFrame(unit, rect, &fit, &index, &frame);
  if (!image) return;
  const float s = ViewScale(view);
  ZVDrawEffect fx;
  if (effect) {
    fx.kind = static_cast<int32_t>(effect->GetKind());
    fx.parameter = static_cast<int32_t>(effect->GetLevel());
    fx.palette = effect->FindPalettePtr();
  }
  // Half size is the one scale passed on to the image drawing; other scales change just the
  // position.
  if (s == 0.5f) fx.scale = 1;
  int32_t ox = 0, oy = 0;
  UnderlayOrigin(unit, &ox, &oy);
  // Origin and centre are scaled before they are added, and the scroll position comes off last
  // because ToScreen does not scale it.
  const ZVLRect origin = Scaled(ZVLRect{ox, oy, 0, 0}, s);
  const ZVLRect c = Centre(Scaled(fit, s));
  const ZVLRect at = ToScreen(view, Moved(origin, c.left, c.top));
  // The frame's index chooses the picture; its rectangle is not needed for drawing.
  image->Draw(kUnderlaySet, index, 0, at.left, at.top, &fx, false);
}

bool VehicleRec::GetUnderlayEnclosingRect(ZVLRect* rect) {
  return GS_Unit_GetUnderlayEnclosingRect(this, rect, nullptr);
}
void VehicleRec::DrawUnderlay(GameView* view, int32_t pass) {
  GS_Unit_DrawUnderlay(this, view, pass, nullptr, nullptr);
}
bool BuildingRec::GetUnderlayEnclosingRect(ZVLRect* rect) {
  return GS_Unit_GetUnderlayEnclosingRect(this, rect, nullptr);
}
void BuildingRec::DrawUnderlay(GameView* view, int32_t pass) {
  GS_Unit_DrawUnderlay(this, view, pass, nullptr, nullptr);
}

// ---- the hit-point bar

namespace {

// The bar test for a unit known to be a game unit (the draw pass asks it
// for every unit in every frame).
bool ShowsHPBar(GSUnit* unit) {
  // These cheap tests come before the descriptor lookups. Units with a negative player number have
  // no bar.
  if (!(MainFrame_GetDisplayFlags() & MAINFRAME_SHOW_HPBARS) || unit->GetPlayer() < 0) return false;
  if (unit->GetAttribDef(ATTRIB_HP, 0) <= 0) return false;
  // The building descriptor is asked first, and each kind of descriptor has its own flag bit for
  // the bar.
  if (BuildingDesc* b = unit->GetGSBuildingDesc()) return (b->flags & 8) != 0;
  if (VehicleDesc* v = unit->GetGSVehicleDesc()) return (v->flags & 4) != 0;
  return false;
}

}  // namespace

bool HasHPBar(GenUnit* unit) {
  auto* gs = GE_ClassCast<GSUnit>(unit);
  return gs && ShowsHPBar(gs);
}

void GSUnit::GetHPBar(ZVLRect* bar, ZVLRect* frame) {
  const int32_t w = IsBuilding(false) ? kBarWidthBuilding : kBarWidthUnit;
  // The bar is kept relative to the unit, so movement needs no new calculation. A change of hit
  // points, maximum or footprint shows up once GSUNIT_HPBAR_VALID has been cleared.
  if (!(gsFlags & GSUNIT_HPBAR_VALID)) {
    gsFlags |= GSUNIT_HPBAR_VALID;
    const int64_t hp = std::max(GetAttribDef(ATTRIB_HP, 0), 0);
    // On a width of 60, 25 of 100 hit points fill 15, and 150 of 100 fill 60.
    const int64_t max = GetAttribDef(ATTRIB_MaxHP, 2);
    // Scripts may set a maximum of 0 or less, and hit points above it.
    const int64_t fill = max <= 0 ? w : std::min<int64_t>(hp * w / max, w);
    const ZVLRect foot = GetFootprintRect();
    // Centred on the footprint by the full width, not the filled part, so the left end stays put
    // as hit points fall. A footprint from 0 to 100 and width 60 start the bar at 20.
    const int64_t left = (static_cast<int64_t>(foot.left) + foot.right) / 2 - w / 2;
    hpBarRect = ZVLRect{Sat(left), Sat(static_cast<int64_t>(foot.bottom) - 3), Sat(left + fill), foot.bottom};
  }
  *bar = Moved(hpBarRect, mViewX, mViewY);
  *frame = ZVLRect{Sat(static_cast<int64_t>(bar->left) - 1), Sat(static_cast<int64_t>(bar->top) - 1),
                   Sat(static_cast<int64_t>(bar->left) + w + 3), Sat(static_cast<int64_t>(bar->bottom) + 3)};
}

// ---- the overlay

bool GSUnit::GetOverlayEnclosingRect(ZVLRect* rect) {
  *rect = ZVLRect{};
  // DrawOverlay makes the same test, so the inherited overlay is measured just when it may be
  // drawn.
  if (!GS_Level_GetUnderlay(GetLevel(), GS_UNDERLAY_SELECTED)) IsoGenUnit::GetOverlayEnclosingRect(rect);
  if (ShowsHPBar(this)) {
    ZVLRect bar{}, frame{};
    GetHPBar(&bar, &frame);
    ZVRect_Add(&frame, rect);
  }
  if ((MainFrame_GetDisplayFlags() & MAINFRAME_SHOW_NAMES) || GetType() == kReward_Flag_Kind) {
    // The box must be brought up to date before its rectangle is read.
    UpdateNameTextBox();
    const ZVLRect label = Moved(nameTextBox.GetRect(), mViewX, mViewY);
    if (!ZVRect_IsEmpty(label)) ZVRect_Add(&label, rect);
  }
  return !ZVRect_IsEmpty(*rect);
}

void GSUnit::DrawOverlay(GameView* view, int32_t pass) {
  if (!view || (pass != -1 && pass != -3) || !IsVisible()) return;
  const float s = ViewScale(view);
  if (ShowsHPBar(this)) {
    ZVLRect bar{}, frame{};
    GetHPBar(&bar, &frame);
    // GetHPBar answers in unscaled view units, so scaling has to happen before the move to the
    // screen.
    if (s != 1.0f) {
      bar = Scaled(bar, s);
      frame = Scaled(frame, s);
    }
    bar = ToScreen(view, bar);
    frame = ToScreen(view, frame);
    // At full scale this leaves a border one pixel wide around the bar; the last two columns and
    // rows of the frame are left to the two effect strips below.
    DRect(frame.left, frame.top, frame.right - 2, frame.bottom - 2, kFrameColour);
    DEffectRect(frame.left + 2, frame.bottom - 2, frame.right, frame.bottom, 3, 0, 1);
    DEffectRect(frame.right - 2, frame.top + 1, frame.right, frame.bottom - 2, 3, 0, 1);
    DRect(bar.left, bar.top, bar.right, bar.bottom, GEPlayerColors::Instance()->GetColor(GetPlayer()));
  }
  // At other scales the bar is all that is drawn; the inherited overlay and the name are left out.
  if (s != 1.0f) return;
  if (!GS_Level_GetUnderlay(GetLevel(), GS_UNDERLAY_SELECTED)) IsoGenUnit::DrawOverlay(view, pass);
  if ((MainFrame_GetDisplayFlags() & MAINFRAME_SHOW_NAMES) || GetType() == kReward_Flag_Kind) {
    UpdateNameTextBox();
    // Moved to the screen for the drawing only: the box keeps view units.
    const ZVLRect kept = nameTextBox.GetRect();
    nameTextBox.SetRect(ToScreen(view, Moved(kept, mViewX, mViewY)));
    nameTextBox.SetForeColor(kLabelColour);
    nameTextBox.Draw(0, 0);
    // Without this the view position would be added again on the next draw and the label would
    // wander off.
    nameTextBox.SetRect(kept);
  }
}

// ---- the footprint bitmap

const FlagBitmap* GSUnit::GetFootprintPolyBitmap(int32_t size) {
  // Size 0 asks for the descriptor's own bitmap and leaves the cached one alone.
  if (size == 0) {
    CommonUnitDesc_Engine* desc = GetEngineDescPtr();
    return desc ? desc->GetFootprintPolyBitmap() : nullptr;
  }
  // One size is cached at a time. A calculation that gave no bitmap is tried again on the next
  // call.
  if (size != footprintBitmapSize || !footprintBitmap) {
    footprintBitmapSize = size;
    RecalcFootprintPolyBitmap();
  }
  return footprintBitmap;
}

void GSUnit::RecalcFootprintPolyBitmap() {
  // A borrowed bitmap belongs to the descriptor and must not be deleted here.
  if (!footprintBitmapBorrowed) delete footprintBitmap;
  footprintBitmap = nullptr;
  footprintBitmapBorrowed = false;
  ZVImage* image = GS_Level_GetUnderlay(GetLevel(), GetConstructUnitUnderlayType());
  if (!image) {
    CommonUnitDesc_Engine* desc = GetEngineDescPtr();
    // Without an underlay image the descriptor's bitmap is used whatever the size; the flag set
    // below protects it from the delete above.
    footprintBitmap = desc ? const_cast<FlagBitmap*>(desc->GetFootprintPolyBitmap()) : nullptr;
    footprintBitmapBorrowed = true;
    return;
  }
  ZVLRect rect{};
  GetUnderlayGridRect(&rect, footprintBitmapSize);
  int32_t index = -1;
  ZVLRect frame{};
  // From here on a failure leaves the bitmap null, which GetFootprintPolyBitmap hands to its
  // caller.
  if (!GS_Underlay_FitFrame(image, Sat(static_cast<int64_t>(rect.right) - rect.left), &index, &frame)) return;
  ZVImagePointArray poly;
  if (!FootprintRectManager::Instance()->PointArrayFromIMAG(image, &poly, kUnderlaySet, index,
                                                            ZVImageFrameList::RECT_0))
    return;
  // The mean of the left and right offsets centres the frame on the grid rectangle: for 0 to 100
  // and a frame from -30 to 30 it is (30 + 70) / 2 = 50.
  const int64_t dx =
      ((static_cast<int64_t>(rect.left) - frame.left) + (static_cast<int64_t>(rect.right) - frame.right)) / 2;
  const int64_t dy =
      ((static_cast<int64_t>(rect.top) - frame.top) + (static_cast<int64_t>(rect.bottom) - frame.bottom)) / 2;
  ZVImagePointArray moved;
  for (int32_t i = 0; i < poly.GetCount(); ++i) {
    const ZVImagePoint* p = poly.Get(i);
    moved.Append(ZVImagePoint{Sat(p->x + dx), Sat(p->y + dy)});
  }
  // This bitmap is the unit's own, as the borrowed flag is still false, and is deleted at the next
  // recalculation.
  FootprintRectManager::Instance()->BitmapFromPointArray(moved, footprintBitmap);
}
