#pragma once
// The game's small message boxes and the quit confirmations.
//
// One template, "KQ11", serves every message: title 8005, text 5000, the
// answer buttons 5501 (yes / OK) and 5502 (no) and the single
// acknowledgement 5503; each box hides the buttons it does not use. The
// KQGenMessage* functions run it modally as a SimpleMenu and answer which
// button ended it; a box whose template is missing is logged and counts as
// the negative answer. The game-paused box alone is opened through the game
// controller, with GenericMessageController behind it, and lives until the
// pause ends.
//
// "KQ04", "KQc8" and "KQd3" ask whether to leave the program, return to the
// menus or restart the quest; QuitMenuController sends the matching pause
// command (or restarts) on confirmation. Game thread only.

#include <cstdint>

#include "dialogcontroller.h"
#include "gs_interfaceservices.h"  // IWYU pragma: export
#include "zvstring.h"

class GenUnit;

// Ask whether to drop (stop waiting for) the stalled player: text 289 (291)
// with the name and whole seconds of the wait. True for 5501.
bool KQGenMessageDropPlayer(const ZVString& playerName, uint32_t milliseconds);
bool KQGenMessageStopWaiting(const ZVString& playerName, uint32_t milliseconds);
// Whether to dump the data after a checksum failure at the message
// manager's current frame; true for 5501.
bool KQGenMessageCSFailure();
// In-game string n shown as KQGenMessageMPInfo does.
void KQGenMessageMPInfo(int32_t stringNumber);
// The player name is taken: true for 5501 or 5503. Darkens the play area
// and leaves it so.
bool KQGenMessageNameInUse();
// The end of a won game: title 310, text 309, only 5503 shown.
void KQGenMessageVictory();

// The game-paused box: no buttons, never closes itself.
class GenericMessageController : public DialogController {
 public:
  explicit GenericMessageController(DialogView* view) : DialogController(view, nullptr) {}
  // A key the box has no hot key for does not stay queued for the game.
  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
};

// "KQ04", "KQc8" and "KQd3": 5501 confirms, 5001 opens the options menu
// instead; both close the dialog.
class QuitMenuController : public DialogController {
 public:
  QuitMenuController(DialogView* view, GenUnit* unit);
  int32_t ButtonPressed(int32_t item) override;
};
