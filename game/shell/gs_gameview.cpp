// The game view wrapper: construction and destruction of the pair, cursor
// polling, tracking with its replacement rules, cycling and the saved
// tracking state.
#include "gs_gameview.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gameviewcontroller.h"
#include "gpldispatcherhandle.h"
#include "gs_cursor.h"
#include "gs_interfaceservices.h"
#include "gs_isogameview.h"
#include "gs_overheadgameview.h"
#include "isocamera.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvttipmanager.h"

namespace {

// The cursor type a view goes back to when GS_Cursor::Poll reports true.
constexpr uint32_t kCursorSelect = ZVMakeID("Sele");
constexpr uint32_t kMiniMapViewID = 2;
constexpr int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));
// The main frame's cycling button and its set-check message.
constexpr int32_t kCycleButtonItem = 1016;
constexpr int32_t kSetCheckMessage = 0xb;
// The cursor's location while the mouse is over a game view.
constexpr uint32_t kLocationGameView = 2;
// Health states from 3 up are dead or removed.
constexpr int32_t kHealthGone = 3;

// There are two ways of following no unit: 0 means nothing is tracked, and kGSTrackNone means the
// view was deliberately set to follow nothing. Code that treats them differently compares the
// values itself.
bool IsNoUnit(uint32_t id) { return id == 0 || id == kGSTrackNone; }

int32_t LocalPlayer() { return GameController::Instance()->GetLocalPlayerNum(); }

// A missing agent ID reads as 0 and counts as not owned, even when the player number matches.
bool Owned(GenUnit* unit) { return unit->GetPlayer() == LocalPlayer() && unit->GetAttribDef(ATTRIB_AgentID, 0) != 0; }

// The units of one of the level's lists as identifiers, in list order:
// scripts run on them may change the list or remove units, so each is
// looked up again before use.
std::vector<uint32_t> ListIDs(GE_Level* level, uint32_t listID) {
  std::vector<uint32_t> ids;
  GEUnitList* list = level != nullptr ? level->UnitList(listID) : nullptr;
  if (list == nullptr) return ids;
  // The vector from GetUnitListVector is freed here; just the identifiers leave the function. A
  // null level or an absent list gives an empty result.
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
  for (size_t i = 0; i < units->entries(); ++i) ids.push_back((*units)[i]->GetID());
  return ids;
}

// Counts everything in the list, including units of other players and units that would not qualify
// for cycling.
int32_t ListSize(GE_Level* level, uint32_t listID) {
  GEUnitList* list = level != nullptr ? level->UnitList(listID) : nullptr;
  return list != nullptr ? list->Size() : 0;
}

// Squared 2D distance; each axis is limited so the sum cannot overflow.
// Ordering by it is ordering by distance.
uint64_t SquaredDistance(const ZVPoint& a, const ZVPoint& b) {
  // With each axis held to 2^31, a square is at most 2^62 and the sum at most 2^63, which fits the
  // unsigned result. The subtraction is done in 64 bits because two 32-bit coordinates can lie
  // almost 2^32 apart.
  constexpr int64_t kLimit = int64_t{1} << 31;
  const int64_t dx = std::clamp<int64_t>(int64_t{a.x} - b.x, -kLimit, kLimit);
  const int64_t dy = std::clamp<int64_t>(int64_t{a.y} - b.y, -kLimit, kLimit);
  return static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
}

bool IsValidMiniViewTarget(GenUnit* unit) {
  // Runs a script that may change the level, so a unit pointer held before the call should be
  // looked up again by identifier afterwards.
  GplDispatcherHandle script{ZVString("IsValidMiniViewTarget")};
  script.QueueArgument_u(unit);
  script.Run();
  return script.GetReturnValue() != 0;
}

uint32_t PalaceID() {
  GenUnit* palace = GameController::Instance()->GetPalace(LocalPlayer());
  return palace != nullptr ? palace->GetID() : 0;
}

// The next qualifying unit after last (forward) or before it, wrapping;
// the first one when last is 0.
uint32_t Step(const std::vector<uint32_t>& qualifying, uint32_t last, bool forward) {
  // With {5, 8, 9}, forward from 8 gives 9 and from 9 wraps to 5, while backward from 5 gives 9.
  // When last is no longer in the list, forward starts at the front and backward at the back.
  if (qualifying.empty()) return 0;
  if (last == 0) return qualifying.front();
  const auto at = std::find(qualifying.begin(), qualifying.end(), last);
  if (forward) {
    if (at == qualifying.end() || at + 1 == qualifying.end()) return qualifying.front();
    return *(at + 1);
  }
  if (at == qualifying.end() || at == qualifying.begin()) return qualifying.back();
  return *(at - 1);
}

// The kinds in the order the next step visits them, and the reverse.
constexpr int32_t kNextOrder[] = {GSGameView::kKindHeroes, GSGameView::kKindHenchmen, GSGameView::kKindBuildings,
                                  GSGameView::kKindFlags};
constexpr int32_t kPreviousOrder[] = {GSGameView::kKindHeroes, GSGameView::kKindFlags, GSGameView::kKindBuildings,
                                      GSGameView::kKindHenchmen};

uint32_t KindBit(int32_t kind) {
  switch (kind) {
    case GSGameView::kKindHeroes: return GSGameView::kCycleHeroes;
    case GSGameView::kKindBuildings: return GSGameView::kCycleBuildings;
    case GSGameView::kKindFlags: return GSGameView::kCycleFlags;
    case GSGameView::kKindHenchmen: return GSGameView::kCycleHenchmen;
    default: return 0;
  }
}

// The first kind after current in the circular order whose bit is set,
// current itself last; heroes with no bit. A current kind outside the
// order (a saved game's word) counts as standing before heroes.
int32_t FollowingKind(const int32_t (&order)[4], int32_t current, uint32_t bits) {
  // With kNextOrder, henchmen current and the bits for heroes and flags set, step 1 tries
  // buildings and fails, and step 2 returns flags. Starting from -1 makes step 1 land on index 0,
  // heroes.
  int32_t at = -1;
  for (int32_t i = 0; i < 4; ++i)
    if (order[i] == current) at = i;
  for (int32_t step = 1; step <= 4; ++step) {
    const int32_t kind = order[(at + step + 4) % 4];
    if ((bits & KindBit(kind)) != 0) return kind;
  }
  return GSGameView::kKindHeroes;
}

}  // namespace

// ---- construction

GSGameView::GSGameView(GameView::TYPE type, uint32_t viewID, const ZVLRect* rect, int32_t viewFlags,
                       GE_Level* level, bool debug)
    : mType(type) {
  ZV_CHECK(type == GameView::TYPE_ISO || type == GameView::TYPE_OVERHEAD);
  if (type == GameView::TYPE_ISO) {
    auto* iso = new GSIsoGameView(viewID, rect, viewFlags, level, debug);
    // A new isometric view starts with the viewing angle of the global camera, if there is one.
    if (gpIsoCamera != nullptr) iso->SetViewAngle(gpIsoCamera->viewAngle);
    mpGameView = iso;
  } else {
    mpGameView = new GSOverheadGameView(viewID, rect, viewFlags, level, debug);
  }
  // The owner link is how GSIsoGameView::SetTrack finds its wrapper and reports the tracked unit
  // to SetTrackedUnit.
  mpGameView->SetOwner(this);
  // The level is reached through the wrapper: only the pointer-sized word
  // may carry a pointer.
  mTooltipNumber = ZVTTipManager::Instance()->Register(GameViewMessageBarTTipProc, reinterpret_cast<intptr_t>(this), 0);
  // The mini view watches the local player from the start, so that ObjectChanged can pick up newly
  // created units for it.
  if (viewID == static_cast<uint32_t>(GameviewController::GAMEVIEW_MINI))
    StartObserve({static_cast<uint32_t>(LocalPlayer()), STATE_CHANGE_PLAYER});
}

GSGameView::~GSGameView() {
  if (mTooltipNumber != 0) {
    // InstanceIfAny may give null, in which case there is nothing to unregister from.
    if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Unregister(mTooltipNumber);
  }
  if (mpGameView != nullptr) {
    // Both links are cut before the delete. The destructor of GSIsoGameView calls
    // DeleteParentGSGameView, which would otherwise find this wrapper still attached and delete it
    // a second time.
    GameView* view = mpGameView;
    mpGameView = nullptr;
    view->SetOwner(nullptr);
    delete view;
  }
}

void GSGameView::DeleteParentGSGameView(GameView* view) {
  // The opposite direction to the wrapper's destructor: a view that is being destroyed takes its
  // wrapper along. Clearing mpGameView first keeps that destructor from deleting the view again. A
  // view without an owner is left alone, which ends the chain when the wrapper began it.
  if (view == nullptr || view->GetOwner() == nullptr) return;
  auto* wrapper = static_cast<GSGameView*>(view->GetOwner());
  view->SetOwner(nullptr);
  wrapper->mpGameView = nullptr;
  delete wrapper;
}

void GSGameView::StartObserve(const ObservedPair& pair) { mObserved.insert(pair); }
void GSGameView::StopObserve(const ObservedPair& pair) { mObserved.erase(pair); }

// ---- polling

bool GSGameView::Poll() {
  GS_Cursor* cursor = GS_Cursor::Instance();
  const uint32_t cursorType = cursor->GetCursorType();
  const bool tracking = cursor->GetTrackingState() != 0;
  int32_t x = 0;
  int32_t y = 0;
  MSPos(&x, &y);
  const bool inView = mpGameView != nullptr && mpGameView->IsPointInView(x, y);
  // True while the mouse is held by a mode of this view's cursor type. The cursor is then polled
  // even with the mouse outside the view, so a drag can go on and end there.
  const bool same = tracking && cursorType == mCursorType;

  if (inView) cursor->SetLocationID(kLocationGameView);
  if (tracking && !same) return false;  // another view's mode holds the mouse
  if (inView && cursorType != mCursorType) cursor->SetToTemplate(mCursorType, false);
  if (inView || same) {
    if (cursor->Poll(this)) {
      GameviewController* controller = gGameviewControllerInstance;
      // The mini map, or a view without a controller, resets its own cursor type. For a regular
      // view the controller resets the regular views together.
      if (controller == nullptr || controller->FindID(kMiniMapViewID) == this) {
        mCursorType = kCursorSelect;
      } else {
        controller->SetRegularViewsCursorType(kCursorSelect, 0);
      }
      cursor->SetCost(0);
    }
  }
  // Asked again because the poll above may have begun or ended tracking.
  return cursor->GetTrackingState() != 0;
}

// ---- tracking

void GSGameView::SetTrackedUnit(uint32_t unitID) {
  // CycleStep sets mCycleStep just before it tracks a unit, which marks the call as part of the
  // cycle. A call from anywhere else ends cycling. The mark is cleared below, so it covers one
  // call.
  if (mCycleStep == 0) StopCycling();
  mDefaultTracking = 0;
  mCycleStep = 0;

  const uint32_t old = mTrackedUnit;
  // With nothing tracked before, the previous target and saved position are left untouched.
  // ObjectChanged relies on this when it clears mTrackedUnit before looking for a replacement.
  if (old != 0) {
    if (old != kGSTrackNone) StopObserve({old, STATE_CHANGE_UNIT});
    if (IsNoUnit(unitID)) {
      // Changing from a unit to none stores where the view stands, so TrackReplacement can return
      // there later. GSIsoGameView::SetTrack calls this before the view takes its new target, so
      // the position is still the old one.
      mPreviousTarget = kGSTrackNone;
      const LongPoint at = mpGameView != nullptr ? mpGameView->ViewPos() : LongPoint{-1, -1};
      mSavedX = at.x;
      mSavedY = at.y;
    } else {
      GE_Level* level = mpGameView != nullptr ? mpGameView->Level() : nullptr;
      GenUnit* unit = level != nullptr ? level->FindUnitID(unitID) : nullptr;
      // Message flags are not remembered as a previous target. After following unit A and then a
      // flag, the flag's removal can therefore lead back to A.
      if (unit != nullptr && unit->GetType() != kMessageFlagKind) {
        mPreviousTarget = unitID;
        mSavedX = -1;
        mSavedY = -1;
      }
    }
  }

  mTrackedUnit = unitID;
  if (!IsNoUnit(unitID)) StartObserve({unitID, STATE_CHANGE_UNIT});
}

void GSGameView::ObjectChanged(uint32_t id, STATE_CHANGE_OBJECT_TYPE type, uint32_t code, uint32_t value) {
  if (mObserved.count({id, type}) == 0 || mpGameView == nullptr) return;
  GE_Level* level = mpGameView->Level();
  if (code == ATTRIB_SC_UNIT_CREATED) {
    // A new unit takes over just when nothing is tracked or the view has fallen back to the
    // palace. A unit chosen otherwise, and kGSTrackNone, are left alone. For this code, value
    // holds the new unit's identifier.
    if (mTrackedUnit != 0 && !(mDefaultTracking != 0 && mTrackedUnit == PalaceID())) return;
    GenUnit* unit = level != nullptr ? level->FindUnitID(value) : nullptr;
    if (unit == nullptr || unit->GetAttribDef(ATTRIB_AgentID, 0) == 0) return;
    if (IsValidMiniViewTarget(unit)) mpGameView->SetTrack(value);
  } else if (code == ATTRIB_SC_UNIT_DELETED) {
    // The observation must end here because SetTrackedUnit will see 0 as the old unit and will not
    // stop it. Clearing mTrackedUnit first also keeps the previous target and saved position
    // intact for TrackReplacement.
    StopObserve({id, STATE_CHANGE_UNIT});
    mTrackedUnit = 0;
    TrackReplacement(level);
  } else if (code == ATTRIB_SC_NAME_CHANGED) {
    // Tracking the same unit again makes an isometric view write the new name into the main frame.
    // It also passes through SetTrackedUnit, so default tracking is cleared and cycling outside a
    // cycle step stops.
    mpGameView->SetTrack(mTrackedUnit);
  }
}

void GSGameView::TrackReplacement(GE_Level* level) {
  // Candidates are tried in a fixed order: the nearest message flag if gfZoomMessageFlags is set,
  // the previous target or saved position, the nearest suitable unit of the player, and last the
  // palace. The caller must have checked mpGameView.
  if (level == nullptr) return;
  const LongPoint viewAt = mpGameView->ViewPos();
  const ZVPoint here = mpGameView->ViewToWorld2D(viewAt.x, viewAt.y);
  bool haveBest = false;
  uint64_t best = 0;
  uint32_t candidate = 0;

  if (gfZoomMessageFlags) {
    for (uint32_t flagID : ListIDs(level, GS_LIST_MESSAGEFLAGS)) {
      GenUnit* flag = level->FindUnitID(flagID);
      if (flag == nullptr) continue;
      const uint64_t d = SquaredDistance(here, flag->GetPos2D());
      // The strict comparison keeps the earlier flag in the list when two are equally far away.
      if (!haveBest || d < best) {
        haveBest = true;
        best = d;
        candidate = flagID;
        mCycleStartTime = 0;
      }
    }
  }

  bool restored = false;
  if (candidate == 0) {
    // No previous unit but a stored position: tracking is switched off first, then the view is
    // moved back. The restored mark keeps the search below from choosing a unit after all.
    if (IsNoUnit(mPreviousTarget) && mSavedX != -1) {
      mpGameView->SetTrack(kGSTrackNone);
      mpGameView->ViewPos(mSavedX, mSavedY, 0);
      restored = true;
    } else if (mPreviousTarget != 0) {
      if (level->FindUnitID(mPreviousTarget) != nullptr) candidate = mPreviousTarget;
      // Used up whether or not the unit still exists, so a vanished target is not tried again.
      mPreviousTarget = 0;
    }
  }

  if (candidate == 0 && !restored) {
    for (uint32_t unitID : ListIDs(level, GS_LIST_VEHICLES)) {
      GenUnit* unit = level->FindUnitID(unitID);
      if (unit == nullptr || !Owned(unit) || unit->GetHealthState() >= kHealthGone) continue;
      const uint64_t d = SquaredDistance(here, unit->GetPos2D());
      // The distance is compared before the script runs, so the script is asked just about units
      // nearer than the best accepted so far.
      if (haveBest && d >= best) continue;
      if (!IsValidMiniViewTarget(unit)) continue;  // a rejected unit leaves the best distance
      haveBest = true;
      best = d;
      candidate = unitID;
    }
    // The script may have removed the unit it accepted.
    if (candidate != 0 && level->FindUnitID(candidate) == nullptr) candidate = 0;
    if (candidate == 0) candidate = PalaceID();
  }

  if (candidate == 0) return;
  mpGameView->SetTrack(candidate);
  // Set after SetTrack, because SetTrackedUnit clears it on the way. While it is set, a newly
  // created unit may replace the palace as target.
  if (candidate == PalaceID()) mDefaultTracking = 1;
}

// ---- geometry

bool GSGameView::ContainsPoint(int& x, int& y) {
  if (mpGameView == nullptr) return false;
  const ZVLRect& r = mpGameView->ViewArea();
  // The right and bottom edges lie outside the area. On success x and y are changed in place to
  // view coordinates, with negative results raised to 0; on failure they keep their values.
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
  const LongPoint view = mpGameView->DisplayPtToViewPt(x, y);
  x = std::max<int32_t>(view.x, 0);
  y = std::max<int32_t>(view.y, 0);
  return true;
}

void GSGameView::Scroll(int32_t dx, int32_t dy) {
  // The cast rests on mType, which the constructor sets together with the kind of view it creates.
  // An overhead view ignores the call.
  if (mType == GameView::TYPE_ISO && mpGameView != nullptr) static_cast<IsoGameView*>(mpGameView)->Scroll(dx, dy);
}

int32_t GSGameView::LandscapeBuffering(int32_t on) {
  if (mType != GameView::TYPE_ISO || mpGameView == nullptr) return 0;
  return static_cast<IsoGameView*>(mpGameView)->LandscapeBuffering(on) ? 1 : 0;
}

// ---- cycling

uint32_t GSGameView::CycleToNext() { return CycleStep(GetNextType(), true); }
uint32_t GSGameView::CycleToPrevious() { return CycleStep(GetPreviousType(), false); }

uint32_t GSGameView::CycleStep(int32_t kind, bool forward) {
  // Must be set before SetTrack, or SetTrackedUnit would take this for an ordinary change of
  // target and stop the cycle.
  mCycleStep = 1;
  // Remembering the kind makes the next step move to another enabled kind. With heroes and flags
  // enabled, the steps alternate between a hero and a flag, each kind going on from its own last
  // unit.
  mCycleKind = kind;
  uint32_t found = 0;
  switch (kind) {
    case kKindHeroes: found = mLastHero = CycleHerosOrHenchmen(forward, true); break;
    case kKindHenchmen: found = mLastHenchman = CycleHerosOrHenchmen(forward, false); break;
    case kKindBuildings: found = mLastBuilding = CycleBuildings(forward); break;
    case kKindFlags: found = mLastFlag = CycleFlags(forward); break;
    default: break;
  }
  // When nothing is found the view keeps its target and the method returns the unit already
  // tracked. The last unit of that kind is then 0, so its next search starts from the front.
  if (found != 0 && mpGameView != nullptr) mpGameView->SetTrack(found);
  return mTrackedUnit;
}

void GSGameView::StartCycling() {
  if (gMainFrameDialogView != nullptr) gMainFrameDialogView->SendItemMessage(kCycleButtonItem, kSetCheckMessage, 1, 0);
  mCycling = 1;
  // The start time is a millisecond tick; StopCycling sets it back to 0.
  mCycleStartTime = ZVMilliTick();
}

void GSGameView::StopCycling() {
  if (gMainFrameDialogView != nullptr) gMainFrameDialogView->SendItemMessage(kCycleButtonItem, kSetCheckMessage, 0, 0);
  mCycling = 0;
  mCycleStartTime = 0;
}

int32_t GSGameView::GetNextType() { return FollowingKind(kNextOrder, mCycleKind, mCycleFlags); }
int32_t GSGameView::GetPreviousType() { return FollowingKind(kPreviousOrder, mCycleKind, mCycleFlags); }

uint32_t GSGameView::CycleHerosOrHenchmen(bool forward, bool heroes) {
  // Heroes and henchmen share one unit list, so the predicate tells them apart and each keeps its
  // own last unit.
  return Search(GS_LIST_VEHICLES, heroes ? mLastHero : mLastHenchman, forward, true, [heroes](GenUnit* unit) {
    return unit->GetHealthState() < kHealthGone && (heroes ? UnitIsHero(unit) : UnitIsHenchman(unit));
  });
}

uint32_t GSGameView::CycleBuildings(bool forward) {
  return Search(GS_LIST_BUILDINGS, mLastBuilding, forward, true,
                [](GenUnit* unit) { return unit->GetHealthState() < kHealthGone && unit->IsBuilding(false); });
}

uint32_t GSGameView::CycleFlags(bool forward) {
  // Flags skip the shortcut for short lists, so a single visible flag of the player is found and
  // returned on every step.
  return Search(GS_LIST_REWARDFLAGS, mLastFlag, forward, false, [](GenUnit* unit) { return unit->IsVisible(); });
}

uint32_t GSGameView::Search(uint32_t listID, uint32_t last, bool forward, bool oneObjectKeepsLast,
                            const std::function<bool(GenUnit*)>& qualifies) {
  GE_Level* level = mpGameView != nullptr ? mpGameView->Level() : nullptr;
  if (oneObjectKeepsLast) {
    const int32_t size = ListSize(level, listID);
    // The size is that of the whole list, before ownership or health is looked at. A list of one
    // gives back last unchanged, which is 0 if no unit of this kind has been visited yet.
    if (size == 1) return last;
    if (size == 0) return 0;
  }
  std::vector<uint32_t> qualifying;
  for (uint32_t id : ListIDs(level, listID)) {
    // A null level is not dereferenced here, since ListIDs then returns nothing to loop over.
    GenUnit* unit = level->FindUnitID(id);
    if (unit != nullptr && Owned(unit) && qualifies(unit)) qualifying.push_back(id);
  }
  return Step(qualifying, last, forward);
}

// ---- saved tracking

void GSGameView::SerializeTracking(uint32_t& trackedUnit, uint32_t& previousTarget, int32_t& cycleKind,
                                   bool& cycling, uint32_t& defaultTracking, uint32_t& cycleFlags,
                                   uint32_t& cycleStartTime, uint32_t& lastBuilding, uint32_t& lastHero,
                                   uint32_t& lastHenchman, uint32_t& lastFlag) {
  // The saved view position and the mCycleStep mark are not among the values handed out.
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

void GSGameView::UnserializeTracking(uint32_t trackedUnit, uint32_t previousTarget, int32_t cycleKind, bool cycling,
                                     uint32_t defaultTracking, uint32_t cycleFlags, uint32_t cycleStartTime,
                                     uint32_t lastBuilding, uint32_t lastHero, uint32_t lastHenchman,
                                     uint32_t lastFlag) {
  // Done before mTrackedUnit is overwritten, while the identifier of the old unit is still known.
  if (!IsNoUnit(mTrackedUnit)) StopObserve({mTrackedUnit, STATE_CHANGE_UNIT});
  mTrackedUnit = trackedUnit;
  mPreviousTarget = previousTarget;
  mCycleKind = cycleKind;
  // The restored cycling and default tracking flags last just when no unit is tracked or there is
  // no view, because tracking a unit again below resets them.
  mCycling = cycling ? 1 : 0;
  mDefaultTracking = defaultTracking != 0 ? 1 : 0;
  mCycleFlags = cycleFlags;
  mCycleStartTime = cycleStartTime;
  mLastBuilding = lastBuilding;
  mLastHero = lastHero;
  mLastHenchman = lastHenchman;
  mLastFlag = lastFlag;
  // Tracking again passes through SetTrackedUnit, which stops cycling,
  // clears default tracking and makes the unit the previous target.
  if (!IsNoUnit(trackedUnit) && mpGameView != nullptr) mpGameView->SetTrack(trackedUnit);
}
