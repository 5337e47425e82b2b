// Placeholder bodies of the game views, the view controller and the game
// cursor; each owner deletes its entries here as the real ones land.
#include "gameviewcontroller.h"
#include "gs_isogameview.h"
#include "gs_overheadgameview.h"

// ---- GSGameView
GSGameView::GSGameView(GameView::TYPE type, uint32_t, const ZVLRect*, int32_t, GE_Level*, bool) : mType(type) {}
GSGameView::~GSGameView() {}
void GSGameView::DeleteParentGSGameView(GameView*) {}
void GSGameView::StartObserve(const ObservedPair& pair) { mObserved.insert(pair); }
void GSGameView::StopObserve(const ObservedPair& pair) { mObserved.erase(pair); }
bool GSGameView::Poll() { return false; }
void GSGameView::SetTrackedUnit(uint32_t unitID) { mTrackedUnit = unitID; }
void GSGameView::ObjectChanged(uint32_t, STATE_CHANGE_OBJECT_TYPE, uint32_t, uint32_t) {}
bool GSGameView::ContainsPoint(int&, int&) { return false; }
void GSGameView::Scroll(int32_t, int32_t) {}
int32_t GSGameView::LandscapeBuffering(int32_t) { return 0; }
uint32_t GSGameView::CycleToNext() { return mTrackedUnit; }
uint32_t GSGameView::CycleToPrevious() { return mTrackedUnit; }
void GSGameView::StartCycling() {}
void GSGameView::StopCycling() {}
int32_t GSGameView::GetNextType() { return 0; }
int32_t GSGameView::GetPreviousType() { return 0; }
uint32_t GSGameView::CycleHerosOrHenchmen(bool, bool) { return 0; }
uint32_t GSGameView::CycleBuildings(bool) { return 0; }
uint32_t GSGameView::CycleFlags(bool) { return 0; }
void GSGameView::SerializeTracking(uint32_t& trackedUnit, uint32_t& previousTarget, int32_t& cycleKind,
                                   bool& cycling, uint32_t& defaultTracking, uint32_t& cycleFlags,
                                   uint32_t& cycleStartTime, uint32_t& lastBuilding, uint32_t& lastHero,
                                   uint32_t& lastHenchman, uint32_t& lastFlag) {
  trackedUnit = mTrackedUnit;
  previousTarget = mPreviousTarget;
  cycleKind = mCycleKind;
  cycling = mCycling != 0;
  defaultTracking = mDefaultTracking;
  cycleFlags = mCycleFlags;
  cycleStartTime = mCycleStartTime;
  lastBuilding = mLastBuilding;
  lastHero = mLastHero;
  lastHenchman = mLastHenchman;
  lastFlag = mLastFlag;
}
void GSGameView::UnserializeTracking(uint32_t, uint32_t, int32_t, bool, uint32_t, uint32_t, uint32_t, uint32_t,
                                     uint32_t, uint32_t, uint32_t) {}

// ---- GSIsoGameView
float gfSoundViewRadius = 1.5f;
GSIsoGameView::GSIsoGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug)
    : IsoGameView(id, rect, options, level, debug) {}
GSIsoGameView::~GSIsoGameView() {}
ZVLRect GSIsoGameView::Get2DWorldRect() { return GameView::Get2DWorldRect(); }
void GSIsoGameView::ForceViewPos(int32_t x, int32_t y) { GameView::ForceViewPos(x, y); }
void GSIsoGameView::UpdateTrack() { IsoGameView::UpdateTrack(); }
void GSIsoGameView::SetTrack(uint32_t unitID) { IsoGameView::SetTrack(unitID); }
void GSIsoGameView::ScrollNotify() {}

// ---- GSOverheadGameView
int32_t GSOverheadGameView::_viewOptions = 0;
GSOverheadGameView::GSOverheadGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level,
                                       bool debug)
    : OverheadGameView(id, rect, options, level, debug) {}
GSOverheadGameView::~GSOverheadGameView() {}
void GSOverheadGameView::ShowWizardSpellRanges(bool on) { mShowRanges = on ? 1 : 0; }
void GSOverheadGameView::SetViewOptions(int32_t, bool) {}
void GSOverheadGameView::ClearViewOptions(int32_t) {}
int32_t GSOverheadGameView::World2DToViewScale(int32_t) { return 0; }
int32_t GSOverheadGameView::GetUnitColor(GenUnit*) { return 0; }
bool GSOverheadGameView::ShowUnitInMiniMap(GenUnit*) { return false; }
void GSOverheadGameView::GetViewRect(GenUnit* unit, ZVLRect* rect) { OverheadGameView::GetViewRect(unit, rect); }
void GSOverheadGameView::ReceiveViewMoved(GameView* moved) { OverheadGameView::ReceiveViewMoved(moved); }
void GSOverheadGameView::UpdateVisibleUnitList() { OverheadGameView::UpdateVisibleUnitList(); }
void GSOverheadGameView::DrawLandscapeInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  OverheadGameView::DrawLandscapeInRect(port, rect, list);
}
void GSOverheadGameView::DrawUnitsInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  OverheadGameView::DrawUnitsInRect(port, rect, list);
}
void GSOverheadGameView::FillLandscapeBuffer(const ZVLRect* r) { OverheadGameView::FillLandscapeBuffer(r); }
void GSOverheadGameView::DrawUnitListInRect(ObjList* list, const ZVLRect* rect, URectList* updates) {
  OverheadGameView::DrawUnitListInRect(list, rect, updates);
}
void GSOverheadGameView::DrawUntexturedMap(ZVOffport*, const ZVLRect*, const ZVLRect*) {}
void GSOverheadGameView::DrawWizardCastingRanges(ZVOffport*, const ZVLRect*, URectList*) {}

// ---- GameviewController
bool gfZoomMessageFlags = false;
GameviewController* gGameviewControllerInstance = nullptr;
GameviewController::GameviewController(GE_RuntimeData* runtimeData) : mpRuntimeData(runtimeData), mpViewList(nullptr) {}
GameviewController::~GameviewController() {}
void GameviewController::Attach(GSGameView*) {}
GSGameView* GameviewController::GetActive() { return nullptr; }
GSGameView* GameviewController::First() { return nullptr; }
GSGameView* GameviewController::Next(GSGameView*) { return nullptr; }
GSGameView* GameviewController::FindID(uint32_t) { return nullptr; }
void GameviewController::Center(ZVPoint, GAMEVIEW_CHOICE) {}
void GameviewController::Center(GenUnit*, GAMEVIEW_CHOICE) {}
void GameviewController::SetTrack(GenUnit*, GAMEVIEW_CHOICE) {}
void GameviewController::SetScrollAmount(int32_t, int32_t, GAMEVIEW_CHOICE) {}
int32_t GameviewController::Poll() { return 0; }
void GameviewController::SetRegularViewsCursorType(uint32_t, int32_t) {}
void GameviewController::Update(ZVOffport*, URectList*) {}
void SetMainGameViewSoundRadius(IsoGameView*) {}
