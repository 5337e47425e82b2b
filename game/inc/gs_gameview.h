#pragma once
// GSGameView: the game's object behind one on-screen game view (0 the main
// isometric view, 1 the mini view, 2 the mini-map). It owns its engine view
// (GSIsoGameView or GSOverheadGameView), whose owner pointer points back at
// it; deleting either deletes the other exactly once. It adds the cursor
// mode used over the view, the unit the view follows with the rules for a
// replacement, cycling through the local player's units, the notices the
// view listens to and the tracking state a saved game keeps. Game thread
// only.

#include <cstdint>
#include <functional>
#include <set>
#include <utility>

#include "gamecontroller.h"
#include "gameview.h"
#include "zvfourcc.h"
#include "zvrect.h"

class GE_Level;
class GenUnit;

// The identifier of a view that stopped following anything.
constexpr uint32_t kGSTrackNone = ZVMakeID("none");

class GSGameView {
 public:
  // (object identifier, kind), ordered by identifier then kind.
  using ObservedPair = std::pair<uint32_t, STATE_CHANGE_OBJECT_TYPE>;
  using ObservedSet = std::set<ObservedPair>;

  // Bits of the cycle kinds.
  enum : uint32_t { kCycleHeroes = 1, kCycleBuildings = 2, kCycleFlags = 4, kCycleHenchmen = 8 };
  // Values of the current cycle kind.
  enum : int32_t { kKindHeroes = 0, kKindBuildings = 1, kKindFlags = 2, kKindHenchmen = 3 };

  GSGameView(GameView::TYPE type, uint32_t viewID, const ZVLRect* rect, int32_t viewFlags, GE_Level* level,
             bool debug);
  virtual ~GSGameView();
  GSGameView(const GSGameView&) = delete;
  GSGameView& operator=(const GSGameView&) = delete;

  // Called by the destructors of both engine-view kinds: deletes the
  // view's wrapper, if it still has one.
  static void DeleteParentGSGameView(GameView* view);

  GameView::TYPE GetType() const { return mType; }
  GameView* GetGameView() const { return mpGameView; }
  uint32_t GetCursorType() const { return mCursorType; }
  void SetCursorType(uint32_t type) { mCursorType = type; }
  uint32_t GetTrackedUnit() const { return mTrackedUnit; }
  void SetDefaultTracking(bool on) { mDefaultTracking = on ? 1 : 0; }
  uint32_t GetCycleFlags() const { return mCycleFlags; }
  void SetCycleFlags(uint32_t flags) { mCycleFlags = flags; }
  bool IsCycling() const { return mCycling != 0; }
  // The tooltip manager's number for this view; 0 when none.
  uint32_t GetTooltipNumber() const { return mTooltipNumber; }
  uint32_t GetPreviousTarget() const { return mPreviousTarget; }
  // The view position to return to; -1, -1 when none.
  int32_t GetSavedX() const { return mSavedX; }
  int32_t GetSavedY() const { return mSavedY; }

  void StartObserve(const ObservedPair& pair);
  void StopObserve(const ObservedPair& pair);
  ObservedSet::const_iterator ObservedBegin() const { return mObserved.begin(); }
  ObservedSet::const_iterator ObservedEnd() const { return mObserved.end(); }

  // One interface pass: true while the cursor's mode holds the mouse for
  // this view.
  bool Poll();
  // Bookkeeping of a change of the followed unit; only the isometric
  // view's SetTrack calls it.
  void SetTrackedUnit(uint32_t unitID);
  virtual void ObjectChanged(uint32_t id, STATE_CHANGE_OBJECT_TYPE type, uint32_t code, uint32_t value);

  // Display point in the view: true, and the point becomes view
  // coordinates (negative ones 0).
  bool ContainsPoint(int& x, int& y);
  // Pending scroll amounts of an isometric view; others ignore it.
  void Scroll(int32_t dx, int32_t dy);
  int32_t LandscapeBuffering(int32_t on);

  uint32_t CycleToNext();
  uint32_t CycleToPrevious();
  void StartCycling();
  void StopCycling();
  int32_t GetNextType();
  int32_t GetPreviousType();
  uint32_t CycleHerosOrHenchmen(bool forward, bool heroes);
  uint32_t CycleBuildings(bool forward);
  uint32_t CycleFlags(bool forward);

  // The saved tracking state, in the order a saved game keeps it.
  void SerializeTracking(uint32_t& trackedUnit, uint32_t& previousTarget, int32_t& cycleKind, bool& cycling,
                         uint32_t& defaultTracking, uint32_t& cycleFlags, uint32_t& cycleStartTime,
                         uint32_t& lastBuilding, uint32_t& lastHero, uint32_t& lastHenchman, uint32_t& lastFlag);
  void UnserializeTracking(uint32_t trackedUnit, uint32_t previousTarget, int32_t cycleKind, bool cycling,
                           uint32_t defaultTracking, uint32_t cycleFlags, uint32_t cycleStartTime,
                           uint32_t lastBuilding, uint32_t lastHero, uint32_t lastHenchman, uint32_t lastFlag);

 private:
  // A replacement after the tracked unit was deleted.
  void TrackReplacement(GE_Level* level);
  // One cycle step of the kind, forward or backward.
  uint32_t CycleStep(int32_t kind, bool forward);
  // The step from last among the list's own scripted units that qualify;
  // with oneObjectKeepsLast a list of one object (any owner) gives last.
  uint32_t Search(uint32_t listID, uint32_t last, bool forward, bool oneObjectKeepsLast,
                  const std::function<bool(GenUnit*)>& qualifies);

  GameView::TYPE mType;
  GameView* mpGameView = nullptr;
  uint32_t mCursorType = ZVMakeID("NONE");
  uint32_t mTooltipNumber = 0;
  uint32_t mCycleStartTime = 0;
  uint32_t mTrackedUnit = 0;
  uint32_t mPreviousTarget = 0;
  int32_t mSavedX = -1;
  int32_t mSavedY = -1;
  uint32_t mCycleFlags = 0;
  uint32_t mDefaultTracking = 1;
  uint32_t mCycling = 0;
  uint32_t mCycleStep = 0;
  int32_t mCycleKind = kKindHeroes;
  uint32_t mLastBuilding = 0;
  uint32_t mLastHero = 0;
  uint32_t mLastHenchman = 0;
  uint32_t mLastFlag = 0;
  ObservedSet mObserved;
};
