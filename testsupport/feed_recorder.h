#pragma once
// What the game reports to the player, for tests: FeedRecorder is the game
// message box while it lives (gMessageDisplayController), without a dialog,
// and appends what reaches it to the seam log, in order with the other
// seam calls:
//   "FeedText <text as fed>" (a newline feed ends in "\r")
//   "FeedColorChange <code> <fore hex> <back hex>"
// GS_FeedText filters by player before anything reaches the box: the
// recorder makes the player it is given the local one while it lives.

#include <cstdio>
#include <string>
#include <vector>

#include "gamecontroller.h"
#include "gs_messagefeed.h"
#include "gs_seamlog.h"
#include "zvstring.h"

class FeedRecorder : public MessageDisplayController {
 public:
  explicit FeedRecorder(int32_t localPlayer)
      : MessageDisplayController(nullptr, nullptr), mSavedLocal(GameController::Instance()->GetLocalPlayerNum()) {
    GameController::Instance()->SetLocalPlayerNumForTests(localPlayer);
  }
  ~FeedRecorder() override { GameController::Instance()->SetLocalPlayerNumForTests(mSavedLocal); }
  // Another local player from now on.
  static void Hear(int32_t localPlayer) { GameController::Instance()->SetLocalPlayerNumForTests(localPlayer); }
  FeedRecorder(const FeedRecorder&) = delete;
  FeedRecorder& operator=(const FeedRecorder&) = delete;
  void FeedText(const ZVString* text) override {
    std::vector<char> chars(static_cast<size_t>(text != nullptr ? text->length() : 0) + 1, '\0');
    if (text != nullptr) text->copyTo(chars.data(), static_cast<int32_t>(chars.size()));
    GS_LogSeamCall(std::string("FeedText ") + chars.data());
  }
  void FeedColorChange(int32_t code, uint32_t fore, uint32_t back) override {
    char line[64];
    std::snprintf(line, sizeof line, "FeedColorChange %d 0x%X 0x%X", code, fore, back);
    GS_LogSeamCall(line);
  }
  // The texts fed so far, in order.
  static std::vector<std::string> Fed() {
    std::vector<std::string> out;
    for (const std::string& e : GS_SeamCallLog())
      if (e.rfind("FeedText ", 0) == 0) out.push_back(e.substr(9));
    return out;
  }

 private:
  int32_t mSavedLocal;
};
