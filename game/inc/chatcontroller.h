#pragma once
// The chat line ("KQ65"): a one-line text box laid over the main frame's
// message bar. The typed line goes to the game message box as the local
// player's chat, coloured by whether it is team chat. Two typed commands
// switch team chat on and off; while the network-game data's cheat switch
// is on, a line that is exactly a cheat word sends a cheat-code command and
// is replaced by the word's reply. Typed text is data throughout: it never
// becomes a format.
//
// While the panel is open the keyboard hands keys to it as typed (letters
// keep their case, number keys type digits); the destructor restores the
// keyboard. Game thread only.

#include <cstdint>

#include "dialogcontroller.h"
#include "zvstring.h"

class GE_Level;

class ChatController : public DialogController {
 public:
  // Text box and send button of the template, and the item that Escape
  // presses.
  static constexpr int32_t kTextItem = 5002;
  static constexpr int32_t kSendItem = 5000;
  static constexpr int32_t kCancelItem = 9001;
  // The text box's maximum length.
  static constexpr int32_t kMaxChatLength = 79;

  // No unit: the chat belongs to no object.
  explicit ChatController(DialogView* view);
  ~ChatController() override;

  // The text box takes the typing, empty.
  void Init() override;
  // Send (5000) shows the line (or handles a command or cheat word) and
  // closes; cancel (Escape) closes without sending; other items do nothing.
  int32_t ButtonPressed(int32_t item) override;

  // 1 when the whole line (in any case) is a cheat word: its command is
  // sent and text becomes the reply. 0 leaves text as typed.
  static int32_t InterceptCheat(ZVString& text);
  // 1 when the line switched team chat on or off (the message box says
  // so); 0 otherwise.
  static int32_t InterceptCode(const ZVString& text);
  // With team chat on, the team marker is appended.
  static void AppendChatCodes(ZVString& text);
  // line := the text's tokens without the markers, each followed by a
  // space. 1 for a team line (a team marker and no cancel marker).
  static int32_t ParseChat(ZVString& line, const ZVString& text);
  // The colour a chat line is shown in.
  static uint32_t GetChatColor(GE_Level* level, int32_t team, int32_t player);
  // Every line without the team flag; a team line only within the local
  // player's team.
  static bool IsChatForLocalPlayer(GE_Level* level, int32_t team, int32_t player);

  // 1 while team chat is on; for the whole process.
  static int32_t _teamChat;
};

extern uint32_t g_GameColor_ChatMessage_LocalPlayer;
extern uint32_t g_GameColor_ChatMessage_NetPlayer;
extern uint32_t g_GameColor_ChatMessage_TeamPlayer;
