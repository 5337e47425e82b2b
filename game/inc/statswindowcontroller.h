#pragma once
// The common base of the information panels of one unit or building and of
// the panels built on them (unit lists, spells, research, the build menu):
// the editable title with the unit's name, the buttons that centre the main
// view on the unit or make the mini view follow it, the hit-point bar and
// its text, the portrait (greyed for a dead unit, a target for the spell in
// hand), the revenue field and the player-colour overlay. Every such panel
// closes when another unit is selected or its unit is deselected.
//
// A panel reads its unit through the level on every refresh; once the level
// no longer has it, the refreshes do nothing.
//
// The rename state and the portrait target are process-wide: one title is
// edited at a time, and the portrait's hover targets the unit of the panel
// initialised last. Game thread only.

#include <cstdint>

#include "dialogcontroller.h"

class ZVDialogItem;

class StatsWindowController : public DialogController {
 public:
  // Subscribes to the unit's changes (the base), nothing more.
  StatsWindowController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  // Ends a rename this panel has in progress.
  ~StatsWindowController() override;

  // Portrait target, the title's and portrait's message procedures, the
  // title's length limit, then the hit-point bar and the portrait. The
  // derived panels write the title (RefreshTitleBar) in theirs.
  void Init() override;
  // Always 0: the panel stays open.
  int32_t ButtonPressed(int32_t item) override;
  // 1: every statistics window closes when a unit is selected.
  int32_t UnitSelected(GenUnit* unit) override;
  // 1 for the panel's own unit.
  int32_t UnitDeselected(GenUnit* unit) override;
  void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // Hit points, poison, death and type changes redraw the bar and portrait.
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // The unit's gold, or the text that it carries none.
  virtual void RefreshRevenueField();
  // The unit's name into the title, when it has one.
  virtual void RefreshTitleBar();

  // Guild members (child list 100) exist.
  bool HasMembers();
  // Units inside (child list 2).
  int32_t NumVisitors();
  bool HasVisitors();
  // Starts (true) or ends (false) the rename through the title.
  void TitleActivated(bool on);
  void RefreshHPBar();
  void RefreshPortrait();
  void RefreshPlayerColorOverlay();

  // The title's user message procedure: Enter sends the rename, an
  // activation starts one.
  static int32_t TitleBar_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value, uintptr_t data);
  // The portrait's message procedure: hovering it with a castable spell
  // shows the spell cursor as over a valid target.
  static int32_t Portrait_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value, uintptr_t data);

  // Open statistics windows that take part in the main frame's covering
  // rule; the unit-list base and the summary panel count themselves.
  static int32_t _ControllerRefCount;

  // The longest name the title takes.
  static constexpr int32_t kMaxTitleLength = 20;

  // ---- the process-wide rename state, for the derived panels and tests
  static bool IsRenaming();
  static StatsWindowController* RenamingController();
  // The unit of the panel initialised last (0: none yet).
  static uint32_t PortraitTarget();
  // Tests: forget the hero naming level read from the scripts and the
  // portrait target.
  static void ResetSharedState();

 private:
  // The panel's unit, also once the level no longer has it.
  uint32_t mUnitID = 0;
};

// The cover ("KQb9"): a dialog over all others that shields the ones under
// it from tooltips. Its picture and text tell which kind of unit it covers
// for. While it exists gpTheCoverDialog (interfacefactory.h) is its view.
class CoverController : public DialogController {
 public:
  CoverController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  ~CoverController() override;
  // Brings the dialog to the top of the dialog stack.
  void Init() override;
};
