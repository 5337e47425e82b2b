#pragma once
// The message feed of the game interface as the game objects reach it.
// Stand-ins for now that log their calls to the seam log
// ("GS_FeedText <player> <text> <0|1>", "FeedColorChange <code> <fore hex>
// <back hex>"). Game thread only.

#include <cstdint>

#include "zvstring.h"

// Shows the text in the player's message feed.
void GS_FeedText(const ZVString* text, int32_t player, bool flag);

class DialogView;

class MessageDisplayController {
 public:
  // The message display's dialog, null while none is open; its item 1 is
  // the text area.
  DialogView* GetDialog();
  void SetDialog(DialogView* view) { mDialog = view; }
  // The colour of the next feed text.
  void FeedColorChange(int32_t code, uint32_t fore, uint32_t back);

 private:
  DialogView* mDialog = nullptr;
};

// The interface's message display; always there while the stand-in is.
extern MessageDisplayController* gMessageDisplayController;
