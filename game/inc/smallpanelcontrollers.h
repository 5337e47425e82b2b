#pragma once
// Four small statistics windows:
//
// - GraveyardController ("KQ15"): the graveyard's count of dead heroes and
//   the button to their list, both for the graveyard's owner only.
// - HelpController ("KQ94", "KQ95"): the help text of the panel's unit, or
//   of a building type (the help type) when opened from the build menu;
//   back returns to where the help came from.
// - EventMessageController ("KQ77"): an event message flag's text, going
//   to the flag and dismissing it, and whether new flags draw the mini
//   view.
// - KillConfirmController ("KQ62"): the question before destroying a
//   building, removing a reward flag or dismissing a hero, and the command
//   that does it.
//
// Like every statistics window they read their unit at each use. Game
// thread only.

#include <cstdint>

#include "statswindowcontroller.h"
#include "zvstring.h"

class GraveyardController : public StatsWindowController {
 public:
  GraveyardController(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  // The title, the count and list button (owner only), the base.
  void Init() override;
  // 8004 the list of dead heroes, 8029 help: both 1; else the base.
  int32_t ButtonPressed(int32_t item) override;

  // The dead heroes registered for the graveyard; 0 when it has none or
  // its index names no registration.
  int32_t NumDeadHeroes();
};

class HelpController : public StatsWindowController {
 public:
  // type: the unit type the help is about; 0 for the panel's own unit.
  HelpController(DialogView* view, GenUnit* unit, uint32_t type = 0);

  // The help text with its scroll bar, the title, the base.
  void Init() override;
  // The help type's base type's long name, or the unit's name.
  void RefreshTitleBar() override;
  // 8004 back: 1; else the base.
  int32_t ButtonPressed(int32_t item) override;

  uint32_t HelpType() const { return mHelpType; }

 private:
  uint32_t mHelpType = 0;
};

class EventMessageController : public StatsWindowController {
 public:
  EventMessageController(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  // The flag's script text with its scroll bar, the zoom check, the base.
  void Init() override;
  // 5005 the zoom preference; 6 go to the flag and dismiss it; 5503
  // dismiss it (0: the panel closes when the flag goes); else the base.
  int32_t ButtonPressed(int32_t item) override;
  // The zoom check's tooltip follows its state.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
};

class KillConfirmController : public StatsWindowController {
 public:
  KillConfirmController(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  // The question for the kind of unit, the base.
  void Init() override;
  // 5501 confirm, 5001 back to the unit's panel: both 1; else the base.
  int32_t ButtonPressed(int32_t item) override;
};
