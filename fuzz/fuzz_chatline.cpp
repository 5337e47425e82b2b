// Typed chat lines are the player's: any line, zero bytes and all, goes
// through the cheat check, the team-chat commands and the chat parser
// without a fault. A line that is no cheat stays as typed; the parsed line
// holds only the text's own characters and spaces, never a marker.
//
// Input: the first byte picks the session (bit 0: networked, bit 1: team
// chat on, bit 2: cheats off); the rest is the line.
#include <cstddef>
#include <cstdint>

#include "chatcontroller.h"
#include "gamecontroller.h"
#include "gsnetworkdata.h"
#include "sent_commands.h"
#include "zvstring.h"

namespace {

// Cheat words, replies, team commands and markers as a data file could
// give them: some lower case, one empty, one with a separator inside.
void SetStrings() {
  const struct {
    int32_t index;
    const char* text;
  } strings[] = {
      {43, "GOLD"},  {44, "Gold %s%n"}, {45, "lower"}, {46, "x"},   {47, ""},     {48, "empty"},
      {53, "A B"},   {54, "shown"},     {55, "KILL"},  {56, "k"},   {78, "UP"},   {79, "u"},
      {339, "DROP"}, {340, "dropped"},  {374, "/T"},   {375, "on"}, {376, "/A"},  {377, "off"},
      {378, "<T>"},  {379, "\"<A>\""},
  };
  for (const auto& s : strings) GameController::Instance()->mStrings[s.index] = ZVString(s.text);
}

// Character by character: the typed line may hold zero bytes.
bool Same(const ZVString& a, const ZVString& b) {
  if (a.length() != b.length()) return false;
  for (int32_t i = 0; i < a.length(); ++i)
    if (a.charAt(i) != b.charAt(i)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 512) return 0;
  // Commands are kept, never run.
  static SentCommands* sent = [] {
    SetStrings();
    return new SentCommands;
  }();
  GSNetworkData* network = GSNetworkData::Instance();
  network->SetNetworked(data[0] & 1);
  network->GetOptions().cheatsAllowed = (data[0] & 4) == 0;
  ChatController::_teamChat = (data[0] >> 1) & 1;

  const ZVString typed(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  ZVString text(typed);
  if (ChatController::InterceptCheat(text) == 0 && !Same(text, typed)) __builtin_trap();
  if (ChatController::InterceptCode(text) == 0) {
    ChatController::AppendChatCodes(text);
    ZVString line;
    const int32_t team = ChatController::ParseChat(line, text);
    if (team != 0 && team != 1) __builtin_trap();
    // Each token and one space: never more than twice the text.
    if (line.length() > 2 * text.length()) __builtin_trap();
    // Quotes may hold a marker inside a longer token.
    if (typed.first('"') < 0 && (line.index("<T> ") == 0 || line.index(" <T> ") >= 0)) __builtin_trap();
    ChatController::GetChatColor(nullptr, team, 0);
    ChatController::IsChatForLocalPlayer(nullptr, team, 0);
  }
  (*sent)->Clear();
  return 0;
}
