// Placeholder bodies of the game views, the view controller and the game
// cursor; each owner deletes its entries here as the real ones land.
#include "gameviewcontroller.h"
#include "gs_cursor.h"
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

// ---- GS_Cursor
GS_CursorTemplate::GS_CursorTemplate(uint32_t id, int32_t art, bool showCost, GE_CursorStateProc state,
                                     GE_CursorActionProc action, GE_CursorCleanupProc cleanup,
                                     GE_CursorSetupProc setup)
    : GE_CursorTemplate(id, art, 0, showCost, state, action, cleanup, setup) {}
void AddGSCursorTemplates() {}
GS_Cursor* GS_Cursor::Instance() {
  static GS_Cursor* cursor = nullptr;
  if (cursor == nullptr || GE_Cursor::InstanceIfAny() != cursor) {
    cursor = new GS_Cursor;
    GE_Cursor::Instance(cursor);
  }
  return cursor;
}
GS_Cursor::GS_Cursor() {}
GS_Cursor::~GS_Cursor() {}
void GS_Cursor::SetArrow() { GE_Cursor::SetArrow(); }
void GS_Cursor::SetArt(int32_t art, int32_t state) { GE_Cursor::SetArt(art, state); }
void GS_Cursor::SetToTemplate(uint32_t id, bool force) { GE_Cursor::SetToTemplate(id, force); }
bool GS_Cursor::Poll(GSGameView*) { return false; }
void GS_Cursor::SetCost(int32_t cost) { mCost = cost; }
void GS_Cursor::SetShowText(bool show) { mShowCost = show; }
bool GS_Cursor::IsSpellCursor(uint32_t id) { return (id & 0xFFFF) == ('S' | ('p' << 8)); }
void GS_Cursor::ForcedCancelCurrent(GE_Level*) {}
void GS_Cursor::ClearCleanup() {}
void GS_Cursor::GetGameViewScrollAmount(int32_t& dx, int32_t& dy) { dx = dy = 0; }
void GS_Cursor::GetRectScrollAmount(const ZVLRect&, int32_t& dx, int32_t& dy) { dx = dy = 0; }
void CancelConstructDrag(GE_Level*) {}
void DrawConstructUnit(GE_Level*, GameView*, ZVOffport*) {}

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
