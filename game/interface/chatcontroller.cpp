#include "chatcontroller.h"

#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "gs_commands.h"
#include "gs_messagefeed.h"
#include "gs_messagemanager.h"
#include "gsnetworkdata.h"
#include "gsteamassignments.h"
#include "keyboard.h"
#include "obj_list.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvtoken.h"
#include "zvttipmanager.h"

int32_t ChatController::_teamChat = 0;

uint32_t g_GameColor_ChatMessage_LocalPlayer = 0x80FFAE2C;
uint32_t g_GameColor_ChatMessage_NetPlayer = 0x80FFAE2C;
uint32_t g_GameColor_ChatMessage_TeamPlayer = 0x80FE7700;

namespace {

constexpr int32_t kMessageBarItem = 2004;  // of the main frame

// In-game strings.
constexpr int32_t kTeamOnCommand = 374;
constexpr int32_t kTeamOnReply = 375;
constexpr int32_t kTeamOffCommand = 376;
constexpr int32_t kTeamOffReply = 377;
constexpr int32_t kTeamMarker = 378;
constexpr int32_t kCancelMarker = 379;

// The message box's usual colour change.
constexpr uint32_t kNoticeColor = 0x8000FF00;
constexpr uint32_t kBackColor = 255;

enum class CheatArgument {
  kLocalPlayer,
  kSelectedUnit,  // the first selected mobile unit, else building
  kSelectedHero,  // the first selected mobile unit when it is a hero
  kDropPlayers,   // no command: every other player is dropped
};

// A word and reply are in-game strings by number, or fixed texts when the
// number is 0.
struct CheatWord {
  int32_t word;
  const char* fixedWord;
  int32_t code;
  CheatArgument argument;
  int32_t reply;
  const char* fixedReply;
};

constexpr CheatWord kCheatWords[] = {
    {43, nullptr, 3, CheatArgument::kLocalPlayer, 44, nullptr},
    {45, nullptr, 4, CheatArgument::kLocalPlayer, 46, nullptr},
    {47, nullptr, 5, CheatArgument::kLocalPlayer, 48, nullptr},
    {49, nullptr, 6, CheatArgument::kLocalPlayer, 50, nullptr},
    {51, nullptr, 2, CheatArgument::kLocalPlayer, 52, nullptr},
    {53, nullptr, 0, CheatArgument::kLocalPlayer, 54, nullptr},
    {55, nullptr, 8, CheatArgument::kSelectedUnit, 56, nullptr},
    {339, nullptr, 0, CheatArgument::kDropPlayers, 340, nullptr},
    {353, nullptr, 13, CheatArgument::kLocalPlayer, 354, nullptr},
    {355, nullptr, 14, CheatArgument::kLocalPlayer, 356, nullptr},
    {357, nullptr, 15, CheatArgument::kLocalPlayer, 358, nullptr},
    {359, nullptr, 16, CheatArgument::kLocalPlayer, 360, nullptr},
    {361, nullptr, 17, CheatArgument::kLocalPlayer, 362, nullptr},
    {363, nullptr, 18, CheatArgument::kLocalPlayer, 364, nullptr},
    {365, nullptr, 19, CheatArgument::kLocalPlayer, 366, nullptr},
    {0, "PLUMEX", 30, CheatArgument::kLocalPlayer, 0, "I'm rich! (but at what cost?)"},
    {0, "QUARL", 31, CheatArgument::kLocalPlayer, 0, "Oh no!  How painful!"},
    {0, "BRANTWELL", 33, CheatArgument::kLocalPlayer, 0, "All your codebase are belong to us!"},
    {0, "FEH GLUMP!", 32, CheatArgument::kLocalPlayer, 0, "Surrender now!"},
    // The editor's quit and save commands: their codes do nothing, and the
    // game has no saving, so the answers must not claim otherwise.
    {0, ":Q", 34, CheatArgument::kLocalPlayer, 0, "Nothing quits here: use Pause and Leave the game."},
    {0, ":W", 35, CheatArgument::kLocalPlayer, 0, "Nothing is saved: this game has no saving."},
    {0, ":WQ", 36, CheatArgument::kLocalPlayer, 0, "Nothing is saved and nothing quits."},
    {78, nullptr, 9, CheatArgument::kSelectedHero, 79, nullptr},
    {59, nullptr, 11, CheatArgument::kLocalPlayer, 60, nullptr},
    {61, nullptr, 12, CheatArgument::kLocalPlayer, 62, nullptr},
};

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// A missing in-game string is empty; an empty word must never match, or an
// empty line would count as that word.
bool EqualsString(const ZVString& text, int32_t index, int cmp) {
  const ZVString& word = InGameString(index);
  return !word.isEmpty() && text.compareTo(word, cmp) == 0;
}

GenUnit* FirstSelected(GE_Level* level, uint32_t list) {
  GEUnitList* units = level != nullptr ? level->UnitList(list) : nullptr;
  return units != nullptr ? units->GetSelected(nullptr) : nullptr;
}

// The unit a unit cheat works on; null when there is none.
GenUnit* CheatUnit(CheatArgument argument) {
  GE_Level* level = GS_ClientLevel();
  GenUnit* unit = FirstSelected(level, GS_LIST_VEHICLES);
  if (argument == CheatArgument::kSelectedHero) return unit != nullptr && UnitIsHero(unit) ? unit : nullptr;
  return unit != nullptr ? unit : FirstSelected(level, GS_LIST_BUILDINGS);
}

}  // namespace

ChatController::ChatController(DialogView* view) : DialogController(view, nullptr) {
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Clear();
  ZVLRect bar{};
  if (view != nullptr && gMainFrameDialogView != nullptr &&
      gMainFrameDialogView->GetItemGlobalRect(kMessageBarItem, &bar)) {
    const int32_t width = bar.right - bar.left;
    const int32_t height = bar.bottom - bar.top;
    view->ZVDialog_Linux()->SetPos(bar.left, bar.top, width, height, 0);
    ZVLRect box{0, 0, width, height};
    view->SendItemMessage(kTextItem, DLGMSG_SET_RECT, 0, reinterpret_cast<uintptr_t>(&box));
  }
  // Letters keep their case and the number keys type digits.
  Keyboard::Instance()->SetUpperCase(0);
  Keyboard::Instance()->ClearFilterNumberKeys();
  // Every key is the line's, none stays queued for the game's hot keys.
  if (view != nullptr) view->ZVDialog_Linux()->ClearFlags(FLAG_DLG_KEEP_KEYS);
}

ChatController::~ChatController() {
  Keyboard::Instance()->SetUpperCase(1);
  Keyboard::Instance()->SetFilterNumberKeys();
}

void ChatController::Init() {
  DialogView* view = GetView();
  if (view == nullptr) return;
  view->SendItemMessage(kTextItem, DLGMSG_FORCE_ACTIVATE, 1, 0);
  view->SetItemText(kTextItem, "");
  if (DialogItem* box = view->FindID(kTextItem)) box->SetRangeHigh(kMaxChatLength);
}

int32_t ChatController::ButtonPressed(int32_t item) {
  // The line lives until it is sent or cancelled.
  if (item == kCancelItem) return 1;
  if (item != kSendItem) return 0;
  ZVString text;
  if (DialogView* view = GetView()) view->GetItemText(kTextItem, &text);
  if (GSNetworkData::Instance()->CheatsAllowed()) InterceptCheat(text);
  if (InterceptCode(text) != 0) return 1;
  AppendChatCodes(text);
  ZVString line;
  const int32_t team = ParseChat(line, text);
  GS_FeedColorChange(1, GetChatColor(GetLevel(), team, GameController::Instance()->GetLocalPlayerNum()), kBackColor);
  GS_FeedText(&line, -1, false);
  return 1;
}

int32_t ChatController::InterceptCheat(ZVString& text) {
  ZVString typed(text);
  typed.toUpper();
  const bool networked = GSNetworkData::Instance()->GetNetworked() != 0;
  for (const CheatWord& cheat : kCheatWords) {
    const bool match = cheat.fixedWord != nullptr ? typed.compareTo(cheat.fixedWord) == 0
                                                  : EqualsString(typed, cheat.word, ZVString::exact);
    if (!match) continue;
    switch (cheat.argument) {
      case CheatArgument::kDropPlayers:
        // Outside a network session the word is no cheat; later words may
        // still match.
        if (!networked) continue;
        GSMessageManager::Instance()->DropAllPlayers();
        break;
      case CheatArgument::kSelectedUnit:
      case CheatArgument::kSelectedHero: {
        GenUnit* unit = CheatUnit(cheat.argument);
        if (unit == nullptr) return 0;  // stays chat
        SendCheatCode(cheat.code, static_cast<int32_t>(unit->GetID()));
        break;
      }
      case CheatArgument::kLocalPlayer:
        SendCheatCode(cheat.code, GameController::Instance()->GetLocalPlayerNum());
        break;
    }
    text = cheat.fixedReply != nullptr ? ZVString(cheat.fixedReply) : InGameString(cheat.reply);
    return 1;
  }
  return 0;
}

int32_t ChatController::InterceptCode(const ZVString& text) {
  const bool on = EqualsString(text, kTeamOnCommand, ZVString::ignoreCase);
  if (!on && !EqualsString(text, kTeamOffCommand, ZVString::ignoreCase)) return 0;
  _teamChat = on ? 1 : 0;
  GS_FeedColorChange(1, kNoticeColor, kBackColor);
  GS_FeedText(&InGameString(on ? kTeamOnReply : kTeamOffReply), -1, false);
  return 1;
}

void ChatController::AppendChatCodes(ZVString& text) {
  if (_teamChat == 0) return;
  text.append(' ');
  text.append(InGameString(kTeamMarker));
}

int32_t ChatController::ParseChat(ZVString& line, const ZVString& text) {
  line.clear();
  bool team = false;
  bool cancel = false;
  ZVToken tokens(text, text.length() + 1);
  // Every read consumes at least one character, so the text's length
  // bounds the reads.
  for (int32_t reads = text.length() + 2; reads > 0; --reads) {
    // Typed backslashes are shown as typed.
    tokens.Read(nullptr, nullptr, false, false, false, true);
    const ZVString& token = tokens.GetStr();
    if (token.isEmpty()) {
      // The end, or an empty quoted token or a zero character on the way.
    } else if (EqualsString(token, kTeamMarker, ZVString::exact)) {
      team = true;
    } else if (EqualsString(token, kCancelMarker, ZVString::exact)) {
      cancel = true;
    } else {
      line.append(token);
      line.append(' ');
    }
    if (tokens.GetError() != 0) break;
  }
  return team && !cancel ? 1 : 0;
}

uint32_t ChatController::GetChatColor(GE_Level*, int32_t team, int32_t player) {
  if (team != 0) return g_GameColor_ChatMessage_TeamPlayer;
  return player == GameController::Instance()->GetLocalPlayerNum() ? g_GameColor_ChatMessage_LocalPlayer
                                                                   : g_GameColor_ChatMessage_NetPlayer;
}

bool ChatController::IsChatForLocalPlayer(GE_Level* level, int32_t team, int32_t player) {
  if (team == 0) return true;
  auto* gameLevel = dynamic_cast<GS_Level*>(level);
  if (gameLevel == nullptr) return false;
  const TeamAssignments* teams = gameLevel->GetTeamAssignments();
  const int32_t theirs = teams->GetPlayerTeamNumber(player);
  return theirs >= 0 && theirs == teams->GetPlayerTeamNumber(GameController::Instance()->GetLocalPlayerNum());
}
