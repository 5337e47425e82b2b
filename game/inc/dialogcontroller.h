#pragma once
// The controller behind a dialog view: the logic of one open dialog, and the
// main frame's controller.
//
// A controller filters the game's object-change notices through its own
// subscriptions (pairs of object identifier and kind) and refreshes its
// items in UpdateInterface only for the objects it asked for. A panel of a
// unit hears about its unit by default. It keeps the unit's identifier,
// never a pointer: units can be freed while the dialog is open.
//
// Made by the interface factory; owned by the game controller's registry,
// which deletes it before the dialog view manager destroys its view. The
// view is not owned. Game thread only.

#include <cstdint>
#include <set>
#include <utility>

#include "zvstring.h"

class DialogView;
class GE_Level;
class GenUnit;
class ZVDialog;
class ZVDialogItem;
enum STATE_CHANGE_OBJECT_TYPE : int32_t;

class DialogController {
 public:
  // An object identifier and its kind (player or unit).
  using ObservedChange = std::pair<uint32_t, STATE_CHANGE_OBJECT_TYPE>;
  using ObservedIterator = std::set<ObservedChange>::const_iterator;

  // The level is the runtime data's client level (null without runtime
  // data). With a unit the panel observes (unit, unit kind).
  DialogController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  // Invalidates the view so its area is drawn again.
  virtual ~DialogController();
  DialogController(const DialogController&) = delete;
  DialogController& operator=(const DialogController&) = delete;

  // Once the view and the controller are registered.
  virtual void Init() {}
  // Nonzero when a text was made; the base asks the view.
  virtual int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text);
  // Nonzero closes the dialog.
  virtual int32_t ButtonPressed(int32_t item);
  // 1 closes the dialog before the new unit's panel opens.
  virtual int32_t UnitSelected(GenUnit*) { return 0; }
  // 1 closes the dialog.
  virtual int32_t UnitDeselected(GenUnit*) { return 0; }
  // UpdateInterface when (id, type) is observed; code and value are not
  // filtered.
  virtual void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value);
  // Refreshes the items that show the changed object.
  virtual void UpdateInterface(uint32_t, int32_t, uint32_t, uint32_t) {}

  // A pair already observed stays once; stopping an unobserved pair does
  // nothing.
  void StartObserve(const ObservedChange& change) { mObserved.insert(change); }
  void StopObserve(const ObservedChange& change) { mObserved.erase(change); }
  ObservedIterator ObservedBegin() const { return mObserved.begin(); }
  ObservedIterator ObservedEnd() const { return mObserved.end(); }

  // The level's unit with the stored identifier; null without one, or once
  // the unit is gone.
  GenUnit* GetUnit() const;
  GE_Level* GetLevel() const { return mLevel; }
  DialogView* GetDialogView() const { return mView; }
  DialogView* GetView() const { return mView; }
  ZVDialog* ZVDialog_Linux() const;
  uint32_t GetExtra() const { return mExtra; }

  // Scratch text for building item texts; never holds anything between
  // calls.
  static ZVString commonTempString;

 private:
  std::set<ObservedChange> mObserved;
  DialogView* mView;
  GE_Level* mLevel;
  uint32_t mUnitID = 0;
  uint32_t mExtra;
};

// The main in-game frame's controller ("KQMK"): treasury, play time and
// day gauge, title, display switches, mini view, palace, pause, zoom and
// fastbook buttons. It hears the local player's changes and the per-frame
// tick. Its state outside the dialog is process-wide, so a new game shows
// the switches as the player left them.
class MainFrameController : public DialogController {
 public:
  // Sets gMainFrameDialogView and reads the mini view's cycle period from
  // "#miniview_cycle_rate" (0: no automatic cycling).
  MainFrameController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  // gMainFrameDialogView becomes null.
  ~MainFrameController() override;

  void Init() override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // Never closes the frame.
  int32_t ButtonPressed(int32_t item) override;
  // The disabled mini-view buttons tell why they are disabled.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;

  // Shows the waiting text in the first frames of a network session, else
  // the free-style force text or the current quest's name.
  void RefreshTitleBar();
  // Creates the game views and shows the mini view's switches.
  void InitGameViewControls();
  // Shows the level's play time and day gauge.
  void RefreshPlayTime();
  // Hides (false) or shows again (true) the controls that the statistics
  // windows cover.
  void EnableDropCoveredControls(bool enable);

  // In-game string 24 with the minutes of the ticks and a suffix: none for
  // exactly one minute, in-game string 25 otherwise.
  static void GetPlaytimeString(uint32_t ticks, ZVString& text, int32_t flag);
  // The part of the current game day (60,000 ticks) passed, 0 to 98.
  static int32_t GetPlaytimeDayPercent(uint32_t ticks);

  static int32_t GetDisplayFlags() { return _displayFlags; }
  static void SetDisplayFlags(int32_t flags) { _displayFlags = flags; }

  // What the frame shows over units (MAINFRAME_SHOW_*), kept between runs
  // in the preferences; MainFrame_GetDisplayFlags answers it.
  static int32_t _displayFlags;

 private:
  // The mini view's mode bits decide whether next, previous and cycling
  // can be used.
  void EnableCycleButtons(uint32_t modeBits);
};

// The mini view's automatic cycling period in game ticks; 0 cycles never.
extern uint32_t sgMiniviewCycleRate;

// The main in-game frame's view; null while no game frame is open.
extern DialogView* gMainFrameDialogView;

// The controller of the dialog an item belongs to: item, its dialog, the
// dialog's view, the view's registered controller. Null at any missing
// step, so an item procedure of a closing dialog finds nothing.
DialogController* GS_GetItemDialogController(ZVDialogItem* item);
