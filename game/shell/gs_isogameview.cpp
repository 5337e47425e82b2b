#include "gs_isogameview.h"

#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_gameview.h"
#include "gs_messagefeed.h"
#include "gs_unit.h"
#include "urectlist.h"
#include "zvfourcc.h"
#include "zvsndmanager.h"

float gfSoundViewRadius = 1.5f;

namespace {

constexpr int32_t kItemTrackedName = 4467;
constexpr int32_t kItemMessageFlag = 4466;
constexpr int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));
// The listener views the main view moves: the categories of the sounds
// heard where the player looks.
constexpr uint32_t kListenerCategories[] = {2, 6};

}  // namespace

float GSMainViewSoundRadius(int32_t width, float scale) {
  const float base = gfSoundViewRadius + (scale == 0.5f ? 1.0f : 0.0f);
  return static_cast<float>(width) / 32.0f * base;
}

GSIsoGameView::GSIsoGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug)
    : IsoGameView(id, rect, options, level, debug) {}

GSIsoGameView::~GSIsoGameView() { GSGameView::DeleteParentGSGameView(this); }

ZVLRect GSIsoGameView::Get2DWorldRect() { return GameView::Get2DWorldRect(); }

void GSIsoGameView::SetTrack(uint32_t unitID) {
  if (auto* wrapper = static_cast<GSGameView*>(GetOwner())) wrapper->SetTrackedUnit(unitID);

  GenUnit* unit = unitID != 0 && unitID != kGSTrackNone && mpLevel != nullptr ? mpLevel->FindUnitID(unitID) : nullptr;
  if (gMainFrameDialogView != nullptr) {
    if (unit == nullptr) {
      gMainFrameDialogView->SetItemText(kItemTrackedName, static_cast<const ZVString*>(nullptr));
    } else {
      const ZVString name = GS_Unit_GetName(unit, 0);
      gMainFrameDialogView->SetItemText(kItemTrackedName, &name);
    }
  }
  if (unit != nullptr && unit->GetType() == kMessageFlagKind && gMainFrameDialogView != nullptr) {
    // A followed message flag makes the frame's indicator blink again.
    DialogController* frame = GameController::Instance()->GetDialogController(gMainFrameDialogView);
    DialogView* view = frame != nullptr ? frame->GetView() : nullptr;
    if (DialogItem* indicator = view != nullptr ? view->FindID(kItemMessageFlag) : nullptr) {
      indicator->Image().SetFrame(0);
      indicator->SetAnimation(4, false, 100);
    }
  }
  IsoGameView::SetTrack(unitID);
}

void GSIsoGameView::UpdateTrack() {
  if (mTrackID == 0 || mpLevel == nullptr) return;
  GenUnit* unit = mpLevel->FindUnitID(mTrackID);
  if (unit == nullptr) {
    mTrackID = 0;
    return;
  }
  // A unit inside a building is kept in sight through the building; one
  // hidden without a parent gives nothing to look at.
  if (!unit->IsVisible()) {
    unit = unit->GetParentID_Deref();
    if (unit == nullptr) return;
  }
  GameController* game = GameController::Instance();
  if (unit->GetVisibilityPercentage(game->GetLocalPlayerNum()) == 0) {
    // Out of the player's sight: dropped from the selection, still followed.
    game->UnitDeselected(unit);
    unit->Select(false, true);
    return;
  }
  if (!unit->IsVisible()) return;

  gmVector3 target;
  ZVPoint exit;
  if (unit->IsBuilding(false) && unit->GetUnitExitPoint(&exit)) {
    target = static_cast<gmVector3>(GE_WorldPointToMap(mpLevel, exit));
  } else {
    target = static_cast<gmVector3>(unit->GetPos());
  }
  IsoGameView::ViewPos(target, 1);
}

void GSIsoGameView::ForceViewPos(int32_t x, int32_t y) {
  GameView::ForceViewPos(x, y);
  if (mID != 0 || mpLevel == nullptr || gpZVSndManager == nullptr) return;
  // The sounds of the main view are heard from its centre.
  int32_t cx = WrapInt32(int64_t{mViewX} + ViewWidth() / 2);
  int32_t cy = WrapInt32(int64_t{mViewY} + ViewHeight() / 2);
  ViewToWorld2D(&cx, &cy);
  const gmVector3 position = static_cast<gmVector3>(GE_WorldPointToMap(mpLevel, ZVPoint{cx, cy}));
  const float radius = GSMainViewSoundRadius(ViewWidth(), GetViewScale());
  for (uint32_t category : kListenerCategories) {
    if (ZVSndView* listener = gpZVSndManager->Viewer(category)) listener->SetRadius(radius);
    gpZVSndManager->SetViewerPosition(category, &position);
  }
}

void GSIsoGameView::ScrollNotify() {
  DialogView* display = gMessageDisplayController != nullptr ? gMessageDisplayController->GetView() : nullptr;
  if (display == nullptr) return;
  // The message text is drawn over the landscape: it must be drawn again
  // where the landscape moved under it.
  ZVLRect text{};
  display->GetItemGlobalRect(1, &text);
  mpUpdateRects->Add_Global(&text, gDrawPage);
}
