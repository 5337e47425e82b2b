#pragma once
// The game message box ("KQ75"): the strip of scrolling text along the
// bottom of the main view through which the game reports to the local
// player. Its item 1 is the toolkit's message pane. Game thread only.

#include <cstdint>

#include "dialogcontroller.h"
#include "zvstring.h"

// Feeds the text to the message box when player is -1 (everybody) or the
// local player, with "\r" appended when newline is set. Without a message
// box the text is dropped.
void GS_FeedText(const ZVString* text, int32_t player, bool newline);
void GS_FeedText(const char* text, int32_t player, bool newline);
// Queues a colour change for the next text; nothing without a message box.
void GS_FeedColorChange(int32_t code, uint32_t fore, uint32_t back);

class MessageDisplayController : public DialogController {
 public:
  // Becomes gMessageDisplayController.
  MessageDisplayController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  ~MessageDisplayController() override;

  // Places the box over the bottom of the main view, lets old text scroll
  // away and lets clicks through to the game view below.
  void Init() override;
  // Into the pane (item 1); nothing without one. Virtual so that tests can
  // see what the game reports.
  virtual void FeedText(const ZVString* text);
  void FeedText(const char* text);
  // A colour change (the code's low byte) queued in the pane.
  virtual void FeedColorChange(int32_t code, uint32_t fore, uint32_t back);
};

// The message box while one is open, null otherwise.
extern MessageDisplayController* gMessageDisplayController;
