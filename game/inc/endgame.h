#pragma once
// The end-game dialogs: "KQ60" after a victory, "KQ61" after a defeat,
// opened modally by the end-of-game sequence (EndGameSequence in
// gs_interfaceservices.h). They run over the paused game; their buttons end
// the quest (5000), restart it (5002, and 5020 on "KQ61") or, after a
// victory, go on playing (5010). Closing one deletes the sequence, so the
// next end of a game starts afresh. Game thread only.

#include <cstdint>

#include "dialogcontroller.h"

class GenUnit;

class EndGameController : public DialogController {
 public:
  EndGameController(DialogView* view, GenUnit* unit) : DialogController(view, unit) {}
  ~EndGameController() override;
  // Pauses the game and fills in the quest's name, picture and end or
  // defeat text.
  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
};

// One step of the end-of-game fade: the play surface darkened by level 7
// and copied to the screen.
void GS_FadePlayArea();
