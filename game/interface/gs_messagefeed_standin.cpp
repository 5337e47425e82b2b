/*
 * Takes the place of the message feed by writing each text and colour change to the call log. The
 * feed pointer refers to a static controller, so users must not delete it.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "dialogview.h"
#include "gs_messagefeed.h"
#include "gs_seamlog.h"

namespace {
MessageDisplayController gFeedStandIn;

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}
}  // namespace

MessageDisplayController* gMessageDisplayController = &gFeedStandIn;

void GS_FeedText(const ZVString* text, int32_t player, bool flag) {
  // The extra zeroed character ends the string, and a null text is logged as empty.
  std::vector<char> chars(static_cast<size_t>(text != nullptr ? text->length() : 0) + 1, '\0');
  if (text != nullptr) text->copyTo(chars.data(), static_cast<int32_t>(chars.size()));
  GS_LogSeamCall("GS_FeedText " + std::to_string(player) + " " + chars.data() + " " + (flag ? "1" : "0"));
}

DialogView* MessageDisplayController::GetDialog() { return mDialog; }

void MessageDisplayController::FeedColorChange(int32_t code, uint32_t fore, uint32_t back) {
  GS_LogSeamCall("FeedColorChange " + std::to_string(code) + " " + Hex(fore) + " " + Hex(back));
}
