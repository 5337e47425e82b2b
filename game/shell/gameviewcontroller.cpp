/*
 * Builds the main view, the mini view and the mini-map from the main frame's items and attaches
 * them to the view list of the current runtime data. Later calls for lookup, centring, tracking,
 * scrolling, cursor modes and polling find their view through that list. The list holds engine
 * views, and each one's owner is its GSGameView wrapper, so the methods convert between the two.
 * Once the runtime data is replaced, lookups give null and the calls on views do nothing. The main
 * frame must exist before the controller is made.
 */
#include "gameviewcontroller.h"

#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_datapaths.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_cursor.h"
#include "gs_isogameview.h"
#include "gs_miscgamedata.h"
#include "gs_overheadgameview.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvrenderdevice.h"
#include "zvsndmanager.h"
#include "zvttipmanager.h"

bool gfZoomMessageFlags = false;
GameviewController* gGameviewControllerInstance = nullptr;

namespace {

constexpr int32_t kItemMiniMap = 2001;
constexpr int32_t kItemMiniView = 2002;
constexpr int32_t kItemMainView = 2003;
constexpr uint32_t kSelectMode = ZVMakeID("Sele");
constexpr uint32_t kMiniMapMode = ZVMakeID("Mini");
constexpr uint32_t kPlaceMode = ZVMakeID("Drag");
constexpr uint32_t kCampMoveMode = ZVMakeID("Move");
constexpr uint32_t kMainFrameColor = 0x80FFFFFF;
constexpr uint32_t kMiniViewFrameColor = 0x80CCCCCC;

// The cast is unchecked: it relies on each view in the list having a GSGameView as its owner. Null
// passes through, which lets First, Next and FindID report the end or a miss without a test of
// their own.
GSGameView* WrapperOf(GameView* view) { return view != nullptr ? static_cast<GSGameView*>(view->GetOwner()) : nullptr; }

// The main frame's rectangle for a view; a frame without the item gets no
// view (logged), since its place on the screen is unknown.
bool ViewRect(int32_t item, ZVLRect* rect) {
  if (gMainFrameDialogView->GetItemGlobalRect(item, rect)) return true;
  WriteErrLog("GameviewController: the main frame has no item %d; its game view is not made\r\n", item);
  return false;
}

}  // namespace

// The views live in the runtime data's list: once that runtime data is no
// longer the current one, its views are gone with it and none are left.
GameViewMasterList* GameviewController::Views() const {
  // The stored pointer is only compared here, and the list is fetched through the global, so
  // runtime data that has been replaced is not followed.
  return mpRuntimeData != nullptr && mpRuntimeData == gpRuntimeData ? gpRuntimeData->GetGameViewList() : nullptr;
}

GameView* GameviewController::FindEngineView(GAMEVIEW_CHOICE which) const {
  GameViewMasterList* views = Views();
  return views != nullptr ? views->FindID(static_cast<uint32_t>(which)) : nullptr;
}

GameviewController::GameviewController(GE_RuntimeData* runtimeData)
    : mpRuntimeData(runtimeData), mpViewList(runtimeData != nullptr ? runtimeData->GetGameViewList() : nullptr) {
  GS_Cursor::Instance();  // made on first use
  ZV_CHECK(gMainFrameDialogView != nullptr);
  // Covers null runtime data as well as runtime data that is not the current one; the lines below
  // use both pointers without a test.
  ZV_CHECK(Views() != nullptr);
  // The placement ghost is in no unit list, so it is drawn through this hook.
  mpViewList->SetUserDrawFctn(&DrawConstructUnit);

  GE_Level* level = runtimeData->GetServerLevel();
  // One bit per player: player 3 gives 8. The mask with 31 keeps the shift within the word.
  const uint32_t playerMask = 1u << (GameController::Instance()->GetLocalPlayerNum() & 31);
  // No render device at all counts like base type 0, and both give 5.
  const int32_t isoFlags = gpRenderDevice != nullptr && gpRenderDevice->GetBaseDeviceType() != 0 ? 0 : 5;
  const GSMiscSerializedGameData* saved = gpGSMiscSerializedGameData;
  ZVLRect rect;

  // Stays null when the frame lacks the item; the mini-map then skips the link to it.
  GSGameView* mainView = nullptr;
  if (ViewRect(kItemMainView, &rect)) {
    mainView = new GSGameView(GameView::TYPE_ISO, 0, &rect, isoFlags, level, true);
    auto* iso = static_cast<IsoGameView*>(mainView->GetGameView());
    iso->SetPlayerLandscapeShow(playerMask);
    if (saved != nullptr) {
      if (saved->view0HalfScale != 0) iso->SetViewScale(0.5f);
      iso->ViewPos(saved->view0Position.x, saved->view0Position.y, 0);
    }
    // Must follow the restored scale, because the radius is worked out from the scale the view has
    // at this moment.
    SetMainGameViewSoundRadius(iso);
    Attach(mainView);
    mainView->SetCursorType(kSelectMode);
  }

  GSGameView* miniView = nullptr;
  if (ViewRect(kItemMiniView, &rect)) {
    miniView = new GSGameView(GameView::TYPE_ISO, 1, &rect, isoFlags, level, false);
    auto* iso = static_cast<IsoGameView*>(miniView->GetGameView());
    iso->SetPlayerLandscapeShow(playerMask);
    // Half scale is fixed for this view, while the main view takes it only from saved data.
    iso->SetViewScale(0.5f);
    if (saved != nullptr) {
      iso->ViewPos(saved->view1Position.x, saved->view1Position.y, 0);
      // The block keeps the words in the order the wrapper hands them out.
      miniView->UnserializeTracking(saved->trackID, saved->trackType, saved->trackOffset, saved->tracking != 0,
                                    saved->trackValues[0], saved->trackValues[1], saved->trackValues[2],
                                    saved->trackIDs[0], saved->trackIDs[1], saved->trackIDs[2], saved->trackIDs[3]);
    }
    miniView->SetCursorType(kSelectMode);
    Attach(miniView);
  }

  if (ViewRect(kItemMiniMap, &rect)) {
    // Made last, since its links below need the other two views to exist already.
    auto* miniMap = new GSGameView(GameView::TYPE_OVERHEAD, 2, &rect, 1, level, false);
    miniMap->SetCursorType(kMiniMapMode);
    auto* overhead = static_cast<OverheadGameView*>(miniMap->GetGameView());
    overhead->SetViewToFit();
    overhead->SetPlayerLandscapeShow(playerMask);
    Attach(miniMap);
    if (mainView != nullptr) overhead->LinkTo(mainView->GetGameView(), kMainFrameColor);
    if (miniView != nullptr) overhead->LinkTo(miniView->GetGameView(), kMiniViewFrameColor);
  }
}

GameviewController::~GameviewController() {
  // When the runtime data has changed, the views went with it, and freeing them here would be a
  // second time.
  if (GameViewMasterList* views = Views()) views->DeallocAll();
}

void GameviewController::Attach(GSGameView* view) {
  GameViewMasterList* views = Views();
  if (view != nullptr && views != nullptr) views->Attach(view->GetGameView());
}

GSGameView* GameviewController::GetActive() {
  GameViewMasterList* views = Views();
  return views != nullptr ? WrapperOf(views->GetActiveGameView()) : nullptr;
}

GSGameView* GameviewController::First() {
  GameViewMasterList* views = Views();
  return views != nullptr ? WrapperOf(views->First()) : nullptr;
}

GSGameView* GameviewController::Next(GSGameView* view) {
  GameViewMasterList* views = Views();
  if (view == nullptr || views == nullptr) return nullptr;
  // Steps the list from the wrapper's engine view, so the wrapper passed in must still be alive.
  return WrapperOf(views->Next(view->GetGameView()));
}

GSGameView* GameviewController::FindID(uint32_t viewID) {
  GameViewMasterList* views = Views();
  return views != nullptr ? WrapperOf(views->FindID(viewID)) : nullptr;
}

void GameviewController::Center(ZVPoint point, GAMEVIEW_CHOICE which) {
  ZV_CHECK(which <= GAMEVIEW_MINI);
  GameView* view = FindEngineView(which);
  // A missing view or level is passed over quietly, but a choice above GAMEVIEW_MINI fails the
  // check.
  if (view == nullptr || view->Level() == nullptr) return;
  const netVec3 position = GE_WorldPointToMap(view->Level(), point);
  view->ViewPos(position, 1);
}

void GameviewController::Center(GenUnit* unit, GAMEVIEW_CHOICE which) {
  ZV_CHECK(which <= GAMEVIEW_MINI);
  GameView* view = FindEngineView(which);
  if (view == nullptr || unit == nullptr) return;
  // A unit inside a building is shown through its building.
  if (!unit->IsVisible()) unit = unit->GetParentID_Deref();
  // Only one parent is tried: if it is missing or hidden too, the view stays where it is.
  if (unit == nullptr || !unit->IsVisible()) return;
  view->ViewPos(static_cast<gmVector3>(unit->GetPos()), 1);
}

void GameviewController::SetTrack(GenUnit* unit, GAMEVIEW_CHOICE which) {
  ZV_CHECK(which <= GAMEVIEW_MINI);
  ZV_CHECK(unit != nullptr);
  GameView* view = FindEngineView(which);
  // The view is given the unit's ID, not the pointer.
  if (view != nullptr) view->SetTrack(unit->GetID());
}

void GameviewController::SetScrollAmount(int32_t dx, int32_t dy, GAMEVIEW_CHOICE which) {
  if (GSGameView* view = FindID(static_cast<uint32_t>(which))) view->Scroll(dx, dy);
}

int32_t GameviewController::Poll() {
  bool held = false;
  // By index: a view's mode may change the list while it runs.
  for (int32_t i = 0; Views() != nullptr && i < Views()->Count(); ++i) {
    GSGameView* view = WrapperOf(Views()->ViewAt(i));
    if (view == nullptr) continue;
    held = view->Poll();
    // The first view that holds the input ends the pass, so views later in the list are not polled
    // this time.
    if (held) break;
  }
  // Tooltips are polled on each pass, even when a view held the input.
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Poll();
  return held ? 1 : 0;
}

void GameviewController::SetRegularViewsCursorType(uint32_t cursorType, int32_t cost) {
  // Any other mode ends a placement; the placement modes themselves keep
  // the ghost they are entered for.
  GE_Level* level = mpRuntimeData != nullptr ? mpRuntimeData->GetServerLevel() : nullptr;
  const bool placementMode = cursorType == kPlaceMode || cursorType == kCampMoveMode;
  // A cancel disposes of the ghost and its site script and puts the cursor back to "Sele", so it
  // has to come before the new mode is set. "Drag" with a ghost on the level skips it; "Drag"
  // without one, or "Sele", runs it.
  if (!placementMode || level == nullptr || level->GetDragUnit() == nullptr) CancelConstructDrag(level);
  // Views 0 and 1 are the main and mini views; the mini-map, 2, keeps its own mode.
  for (uint32_t id : {0u, 1u}) {
    if (GSGameView* view = FindID(id)) view->SetCursorType(cursorType);
  }
  GS_Cursor::Instance()->SetCost(cost);
}

void GameviewController::Update(ZVOffport* port, URectList* list) {
  if (GameViewMasterList* views = Views()) views->Update(port, list);
}

void SetMainGameViewSoundRadius(IsoGameView* view) {
  if (gpZVSndManager == nullptr || view == nullptr) return;
  ZV_CHECK(view->Level() != nullptr);
  const ZVLRect& area = view->ViewArea();
  // Uses the width and scale as they are now; a later change of either needs another call.
  const float radius = GSMainViewSoundRadius(area.right - area.left, view->GetViewScale());
  for (uint32_t category : {2u, 6u}) {
    // A category without a listener is skipped, and the other one is still set.
    if (ZVSndView* listener = gpZVSndManager->Viewer(category)) {
      listener->SetRadius(radius);
      listener->flags |= ZVSndView::kActive;
    }
  }
}
