#include "gs_cursor.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "gameviewcontroller.h"
#include "gs_cursormodes.h"
#include "ge_playdata.h"
#include "zvapp.h"
#include "zvclock.h"
#include "zvcursor.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvoffport.h"

int32_t gScrollSpeedCurrent = 32;  // the engine's low speed until the preferences say otherwise
int32_t gSpecialWindowScrolling = 0;

namespace {

constexpr uint32_t kSele = ZVMakeID("Sele");
constexpr uint32_t kCostFont = ZVMakeID("SM09");
constexpr uint32_t kArrowSet = 1000;
constexpr int32_t kArrowImage = 2;
constexpr int32_t kMiddleButtonOnly = 4;
// The edge band inside the screen, and how far outside it still scrolls.
constexpr int64_t kEdgeBand = 8;
constexpr int64_t kEdgeReach = 16;

// Where the pointer was at the previous scroll query; a middle drag moves
// the view by the difference.
int32_t sPrevX = 0;
int32_t sPrevY = 0;
// When the main views' scroll was asked last (none yet: the first ask
// scrolls nothing), and each axis's part of a pixel not yet scrolled.
uint32_t sPrevScrollTick = 0;
bool sHavePrevScrollTick = false;
int64_t sCarryX = 0;
int64_t sCarryY = 0;

int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// One axis of the edge rule: -speed near the low edge, +speed near the
// high one, 0 elsewhere. Wide arithmetic: any rectangle and pointer are
// safe.
int32_t EdgeStep(int64_t pos, int64_t low, int64_t high, bool unbounded) {
  if (pos < low + kEdgeBand && (unbounded || pos >= low - kEdgeReach)) return -gScrollSpeedCurrent;
  if (pos > high - kEdgeBand && (unbounded || pos < high + kEdgeReach)) return gScrollSpeedCurrent;
  return 0;
}

void EdgeScroll(const ZVLRect& rect, int32_t x, int32_t y, int32_t& dx, int32_t& dy) {
  sPrevX = x;
  sPrevY = y;
  const bool unbounded = gSpecialWindowScrolling != 0 && !KShift();
  dx = EdgeStep(x, rect.left, rect.right, unbounded);
  dy = EdgeStep(y, rect.top, rect.bottom, unbounded);
}

// Pixels one axis scrolls for a step of `step` pixels (its sign the
// direction, 0 off the edge) over `elapsedMs`. The part below a pixel is
// kept in `carry` for the next ask, so that short passes add up to the
// same distance as long ones; off the edge or on a turn it is dropped.
int32_t EdgeScrollDistance(int32_t step, uint32_t elapsedMs, int64_t& carry) {
  if (step == 0) {
    carry = 0;
    return 0;
  }
  if ((carry < 0) != (step < 0)) carry = 0;  // a turn
  const int64_t total = int64_t{step} * std::min(elapsedMs, kGSEdgeScrollLongestGapMs) + carry;
  const int64_t pixels = total / kGSEdgeScrollStepMs;  // toward zero: the carry keeps the step's sign
  carry = total - pixels * kGSEdgeScrollStepMs;
  return Saturate(pixels);
}

struct TemplateRow {
  uint32_t id;
  int32_t art;
  bool showCost;
  GE_CursorStateProc state;
  GE_CursorActionProc action;
  GE_CursorCleanupProc cleanup;
  GE_CursorSetupProc setup;
};

}  // namespace

// ---- templates

GS_CursorTemplate::GS_CursorTemplate(uint32_t id, int32_t art, bool showCost, GE_CursorStateProc state,
                                     GE_CursorActionProc action, GE_CursorCleanupProc cleanup,
                                     GE_CursorSetupProc setup)
    : GE_CursorTemplate(id, art, 0, showCost, state, action, cleanup, setup) {}

void AddGSCursorTemplates() {
  GE_Cursor* cursor = GE_Cursor::Instance();
  auto add = [cursor](const TemplateRow& row) {
    cursor->AddTemplate(
        new GS_CursorTemplate(row.id, row.art, row.showCost, row.state, row.action, row.cleanup, row.setup));
  };
  static const TemplateRow kLeading[] = {
      {ZVMakeID("Sele"), 0, false, GetSelectionCursorState, SelectionCursorAction, nullptr, nullptr},
      {ZVMakeID("Mini"), 0, false, nullptr, MapCursorAction, nullptr, nullptr},
      {ZVMakeID("Dial"), 2, false, nullptr, nullptr, nullptr, nullptr},
      {ZVMakeID("Drag"), 7, true, GetDragDropCursorState, DragDropCursorAction, ConstructionCursor_Cleanup, nullptr},
      {ZVMakeID("Move"), 7, true, GetMoveCampCursorState, MoveRangersCampCursorAction, nullptr, nullptr},
  };
  for (const TemplateRow& row : kLeading) add(row);
  // The spell modes carry their number as art; spell 15 is cast without
  // aiming and has no mode. The wizard spells 10 to 14 show the casting
  // ranges on the mini-map while aimed.
  for (int32_t n = 10; n <= 31; ++n) {
    if (n == 15) continue;
    const bool wizard = n <= 14;
    add({ZVMakeID('S', 'p', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)), n, true,
         GetSpellCursorState, SpellCursorAction, wizard ? WizSpellCursorCleanup : nullptr,
         wizard ? WizSpellCursorStartup : nullptr});
  }
  add({ZVMakeID("Fl00"), 5, true, AttackRFlagGetCursorState, AttackRFlagCursorAction, nullptr, nullptr});
  add({ZVMakeID("Fl01"), 6, true, ExploreRFlagGetCursorState, ExploreRFlagCursorAction, nullptr, nullptr});
}

// ---- the cursor

GS_Cursor* GS_Cursor::Instance() {
  // Whatever game cursor is installed is the one (tests install their own).
  if (auto* cursor = dynamic_cast<GS_Cursor*>(GE_Cursor::InstanceIfAny())) return cursor;
  auto* cursor = new GS_Cursor;
  GE_Cursor::Instance(cursor);
  // Deleting an earlier engine cursor took the library cursor with it.
  ZVCursor::Instance();
  AddGSCursorTemplates();
  cursor->SetToTemplate(kSele, false);
  return cursor;
}

GS_Cursor::GS_Cursor() = default;

GS_Cursor::~GS_Cursor() = default;

void GS_Cursor::SetArrow() { SetImageSet(kArrowSet, kArrowImage); }

void GS_Cursor::SetArt(int32_t art, int32_t state) {
  GE_Cursor::SetArt(art, state);
  if (mCost != 0 && mShowCost) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", mCost);
    if (gpZVCursor) gpZVCursor->SetFont(kCostFont);
    SetText(text, 0, 20);
  } else {
    SetText(nullptr, 0, 0);
  }
}

void GS_Cursor::SetToTemplate(uint32_t id, bool force) {
  if (id == 0) return;
  if (id == mTemplateID && !force) {
    DoStateCheck(false);
    return;
  }
  // As the engine cursor: an id nobody registered changes nothing.
  if (!HasTemplateEntry(id) || !GetTemplate(id)) {
    WriteErrLog("GS_Cursor::SetToTemplate: no cursor template %08X\r\n", static_cast<unsigned>(id));
    return;
  }
  // The caller may have priced the new mode before switching: the price is
  // kept aside while the old mode is left and comes back on the new art.
  const int32_t cost = mCost;
  mCost = 0;
  if (mCleanup) mCleanup(*this);
  mpOverUnit = nullptr;
  GE_CursorTemplate* tmpl = GetTemplate(id);
  if (!tmpl || tmpl->id == kGECursorNoTemplate) debugfail(__LINE__, "gs_cursor.cpp");
  mTemplateID = tmpl->id;
  mCursorState = 0;
  mTrackingState = 0;
  SetArt(tmpl->art, 0);
  SetShowText(tmpl->switchValue);
  mState = tmpl->state;
  mAction = tmpl->action;
  mCleanup = tmpl->cleanup;
  mSetup = tmpl->setup;
  mpGameView = nullptr;
  if (mSetup) mSetup(*this);
  DoStateCheck(force);
  SetCost(cost);
}

bool GS_Cursor::Poll(GSGameView* view) {
  if (view) mpGameView = view;
  DoStateCheck(false);
  return DoAction(false);
}

void GS_Cursor::SetCost(int32_t cost) {
  if (cost == mCost) return;
  mCost = cost;
  SetArt(GetArtOffset(), GetCursorState());
}

void GS_Cursor::SetShowText(bool show) {
  if (show == mShowCost) return;
  mShowCost = show;
  SetArt(GetArtOffset(), GetCursorState());
}

bool GS_Cursor::IsSpellCursor(uint32_t id) { return (id & 0xFFFF) == (ZVMakeID("Sp  ") & 0xFFFF); }

void GS_Cursor::ForcedCancelCurrent(GE_Level* level) {
  CancelConstructDrag(level);
  if (gGameviewControllerInstance) {
    if (GSGameView* view = gGameviewControllerInstance->GetActive()) view->SetCursorType(kSele);
  }
  SetCost(0);
}

void GS_Cursor::ClearCleanup() {
  SetCost(0);
  mCleanup = nullptr;
}

void GS_Cursor::GetGameViewScrollAmount(int32_t& dx, int32_t& dy) {
  dx = dy = 0;
  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  const uint32_t now = ZVMilliTick();
  const uint32_t elapsed = sHavePrevScrollTick ? now - sPrevScrollTick : 0;
  sPrevScrollTick = now;
  sHavePrevScrollTick = true;
  if (MSDown() == kMiddleButtonOnly) {
    // The view follows the dragging hand.
    dx = Saturate(int64_t{sPrevX} - x);
    dy = Saturate(int64_t{sPrevY} - y);
    sPrevX = x;
    sPrevY = y;
    sCarryX = sCarryY = 0;
    return;
  }
  ZVLRect screen{0, 0, gPlayWidth, gPlayHeight};
  if (gpPrimaryOffport) screen = ZVLRect{0, 0, gpPrimaryOffport->GetWidth(), gpPrimaryOffport->GetHeight()};
  int32_t stepX = 0, stepY = 0;
  EdgeScroll(screen, x, y, stepX, stepY);
  dx = EdgeScrollDistance(stepX, elapsed, sCarryX);
  dy = EdgeScrollDistance(stepY, elapsed, sCarryY);
}

void GS_Cursor::GetRectScrollAmount(const ZVLRect& rect, int32_t& dx, int32_t& dy) {
  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  EdgeScroll(rect, x, y, dx, dy);
}
