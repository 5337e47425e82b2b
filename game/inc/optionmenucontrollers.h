#pragma once
// The option pages a paused game offers: the option menu ("KQ36") with its
// ways to the other pages, to the quit choices and back to the game; the
// game options ("KQ37": game speed, sound and voice volume); the quest
// objectives ("KQ88"); the advanced options ("KQd5": autosave interval,
// scroll speed, costly particle effects).
//
// Each page is a modal dialog without a unit. A page button opens the next
// page and closes its own, so one page is open at a time; the back-to-game
// buttons send the end of the pause, which is when the game goes on (and
// when a changed game speed reaches the message manager). Settings take
// effect at once in the process-wide values below and the sound manager;
// the preferences store them.
//
// The controllers belong to the game controller's registry like every
// other; the slider procedures find nothing to own. Game thread only.

#include <cstdint>

#include "dialogcontroller.h"

class ZVDialogItem;

// The game-speed slider's position (0 to 9) of a game speed (the time of
// one frame in milliseconds): 9 for the fastest speed offered, 1 for the
// slowest, 0 for a speed not offered.
int32_t GetSpeedIndex(int32_t speed);

// ---- "KQ36"
class OptionMenuController : public DialogController {
 public:
  OptionMenuController(DialogView* view, GenUnit* unit);
  ~OptionMenuController() override = default;
  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
};

// ---- "KQ37"
class Option2MenuController : public DialogController {
 public:
  Option2MenuController(DialogView* view, GenUnit* unit);
  ~Option2MenuController() override = default;
  void Init() override;
  int32_t ButtonPressed(int32_t item) override;

  // The sliders' procedures: on a changed value they apply it, then the
  // item handles the message as usual.
  static int32_t MusicVolSliderProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2);
  static int32_t SFXVolSliderProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2);
  static int32_t VoiceVolSliderProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2);
  static int32_t GameSpeedSliderProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2);
  // The test sound and the test voice, played for the local player only.
  static void PlayBeep();
  static void PlayVoiceBeep();
};

// ---- "KQ88"
class Option3MenuController : public DialogController {
 public:
  Option3MenuController(DialogView* view, GenUnit* unit);
  ~Option3MenuController() override = default;
  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
};

// ---- "KQd5"
class Option4MenuController : public DialogController {
 public:
  Option4MenuController(DialogView* view, GenUnit* unit);
  ~Option4MenuController() override = default;
  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
};
