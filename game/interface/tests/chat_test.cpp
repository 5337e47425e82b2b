// The chat line: what a sent line shows in the message box, the cheat
// words and what they send, team chat and its markers, and the keyboard
// the panel borrows.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chatcontroller.h"
#include "dialogview.h"
#include "feed_recorder.h"
#include "gameinterface_fixture.h"
#include "gs_commandmessages.h"
#include "gs_seamlog.h"
#include "gsteamassignments.h"
#include "item_text.h"
#include "gsnetworkdata.h"
#include "keyboard.h"
#include "zvdialogdefs.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kLocal = 1;

struct Cheat {
  int32_t code, argument;
  bool operator==(const Cheat&) const = default;
  friend void PrintTo(const Cheat& c, std::ostream* out) { *out << "(" << c.code << ", " << c.argument << ")"; }
};

class ChatTest : public GameInterfaceTest {
 protected:
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    SmnuWriter t;
    t.Record(SMNU_DIALOG).Rect(10, 428, 460, 26);
    t.Record(DLGITEM_TEXTBOX).Rect(3, 3, 396, 20).Part(SMNU_STYLE, {STYLE_EDITABLE}).Part(SMNU_ID, {5002});
    t.Record(DLGITEM_BUTTON).Rect(402, 3, 55, 20).Part(SMNU_FLAG, {FLAG_LEAVE | FLAG_DEFAULT}).Part(SMNU_ID, {5000});
    // Escape's item, as the kit has it: no size, the key only.
    t.Record(DLGITEM_BUTTON).Rect(0, 0, 0, 0).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_KEY, {27}).Part(SMNU_ID, {9001});
    ASSERT_NE(AddTemplates({{ZVMakeID("KQ65"), std::move(t)}}), nullptr);
    units = MakeSmallLevel();
    SetLocalPlayer(kLocal);
    GSNetworkData::ResetInstance();
    ChatController::_teamChat = 0;
    // Cheat words as the data files give them; 45 is not upper case.
    const std::pair<int32_t, const char*> strings[] = {
        {43, "GOLDEN"},     {44, "Gold for you"},  {45, "Lower"},        {46, "lower reply"},
        {53, "SHOW ME"},    {54, "All is shown"},  {55, "BEGONE"},       {56, "Gone"},
        {78, "ARISE"},      {79, "Hero is up"},    {339, "PLUMEX"},      {340, "All dropped"},
        {365, "LAST"},      {366, "last reply"},   {61, "FINAL"},        {62, "final reply"},
        {374, "/team"},     {375, "Team chat on"}, {376, "/all"},        {377, "Team chat off"},
        {378, "<T>"},       {379, "<A>"},
    };
    for (const auto& s : strings) SetInGameString(s.first, s.second);
    Sent();  // every command is kept from now on
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    ChatController::_teamChat = 0;
    GSNetworkData::DeleteInstance();
    GameInterfaceTest::TearDown();
  }

  // Opens the chat line as the game does, types the line and sends it;
  // false when the panel did not close.
  bool Send(const char* line) {
    DialogView* view = Controller()->CreateDialogView(ZVMakeID("KQ65"), nullptr,
                                                      DialogViewManager::CREATE_VIEW_POLL_FIRST, 0);
    if (view == nullptr) return false;
    view->SetItemText(ChatController::kTextItem, line);
    Controller()->ButtonPressed(view, ChatController::kSendItem);
    return Controller()->GetDialogController(view) == nullptr;
  }
  std::vector<Cheat> Cheats() {
    std::vector<Cheat> out;
    for (const GSSentCommand& c : Sent()->Commands()) {
      auto* m = dynamic_cast<CheatCodeMessage*>(c.message.get());
      EXPECT_NE(m, nullptr) << "command of type " << c.type;
      if (m != nullptr) out.push_back({m->GetCode(), m->GetPlayerID()});
    }
    return out;
  }
  static std::string Chat(const std::string& shown, const char* colour = "0x80FFAE2C") {
    return std::string("FeedColorChange 1 ") + colour + " 0xFF|FeedText " + shown;
  }
  // What reached the message box, in order.
  static std::string Joined() {
    std::string out;
    for (const std::string& e : GS_SeamCallLog())
      if (e.rfind("Feed", 0) == 0) out += (out.empty() ? "" : "|") + e;
    return out;
  }

  gitest::SmallLevel units;
};

TEST_F(ChatTest, SentLinesAndCheatWords) {
  const uint32_t guild = units.guild->GetID(), hero = units.hero->GetID(), hench = units.henchman->GetID();
  const struct {
    const char* typed;
    bool networked;
    GSUnit* selected;
    std::vector<Cheat> sent;
    std::string shown;
  } cases[] = {
      {"hello  there", false, nullptr, {}, Chat("hello there ")},
      // The whole line must be the word.
      {"golden!", false, nullptr, {}, Chat("golden! ")},
      {"a GOLDEN", false, nullptr, {}, Chat("a GOLDEN ")},
      {"golden", false, nullptr, {{3, kLocal}}, Chat("Gold for you ")},
      {"show me", false, nullptr, {{0, kLocal}}, Chat("All is shown ")},
      {"Lower", false, nullptr, {}, Chat("Lower ")},
      {"LOWER", false, nullptr, {}, Chat("LOWER ")},
      // 339 is a cheat only in a network session; the fixed word after it
      // still matches outside one.
      {"plumex", false, nullptr, {{30, kLocal}}, Chat("I'm rich! (but at what cost?) ")},
      {"PluMex", true, nullptr, {}, Chat("All dropped ")},
      {"quarl", false, nullptr, {{31, kLocal}}, Chat("Oh no! How painful! ")},
      {"Brantwell", false, nullptr, {{33, kLocal}}, Chat("All your codebase are belong to us! ")},
      {"feh glump!", false, nullptr, {{32, kLocal}}, Chat("Surrender now! ")},
      {":q", false, nullptr, {{34, kLocal}}, Chat("Nothing quits here: use Pause and Leave the game. ")},
      {":w", false, nullptr, {{35, kLocal}}, Chat("Nothing is saved: this game has no saving. ")},
      {":WQ", false, nullptr, {{36, kLocal}}, Chat("Nothing is saved and nothing quits. ")},
      {":qw", false, nullptr, {}, Chat(":qw ")},
      {"last", false, nullptr, {{19, kLocal}}, Chat("last reply ")},
      {"final", false, nullptr, {{12, kLocal}}, Chat("final reply ")},
      // Unit cheats: the selected mobile unit, else building; the hero
      // cheat only for a hero. Without one the line is chat.
      {"begone", false, nullptr, {}, Chat("begone ")},
      {"begone", false, units.guild, {{8, static_cast<int32_t>(guild)}}, Chat("Gone ")},
      {"begone", false, units.henchman, {{8, static_cast<int32_t>(hench)}}, Chat("Gone ")},
      {"arise", false, nullptr, {}, Chat("arise ")},
      {"arise", false, units.henchman, {}, Chat("arise ")},
      {"arise", false, units.hero, {{9, static_cast<int32_t>(hero)}}, Chat("Hero is up ")},
      // Typed text is data, never a format.
      {"%s%n %x", false, nullptr, {}, Chat("%s%n %x ")},
      // Words missing from the data never match, not even an empty line.
      {"", false, nullptr, {}, Chat("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    GSNetworkData::Instance()->SetNetworked(c.networked ? 1 : 0);
    if (c.selected != nullptr) c.selected->Select(true, false);
    FeedRecorder feed(kLocal);
    GS_ClearSeamCallLog();
    Sent()->Clear();
    EXPECT_TRUE(Send(c.typed));
    EXPECT_EQ(Cheats(), c.sent);
    EXPECT_EQ(Joined(), c.shown);
    if (c.selected != nullptr) c.selected->Select(false, false);
  }
}

TEST_F(ChatTest, CheatWordsAreChatWhileCheatsAreOff) {
  GSNetworkData::Instance()->GetOptions().cheatsAllowed = 0;
  FeedRecorder feed(kLocal);
  GS_ClearSeamCallLog();
  EXPECT_TRUE(Send("plumex"));
  EXPECT_TRUE(Cheats().empty());
  EXPECT_EQ(Joined(), Chat("plumex "));
}

TEST_F(ChatTest, DropCheatDropsThePlayersInANetworkSession) {
  GSNetworkData::Instance()->SetNetworked(1);
  FeedRecorder feed(kLocal);
  EXPECT_TRUE(Send("plumex"));
  EXPECT_TRUE(Sent()->GetRemoveSelfFromNetworkAtEndOfFrame());
  EXPECT_TRUE(Cheats().empty());
}

TEST_F(ChatTest, TeamChatCommandsAndMarkers) {
  const std::string notice = "FeedColorChange 1 0x8000FF00 0xFF|FeedText ";
  const struct {
    const char* typed;
    std::string shown;
    int32_t teamAfter;
  } steps[] = {
      {"hi <T>", Chat("hi ", "0x80FE7700"), 0},  // a typed marker makes a team line
      {"/TEAM", notice + "Team chat on", 1},
      {"hello all", Chat("hello all ", "0x80FE7700"), 1},  // the marker is appended, not shown
      {"hi <A>", Chat("hi "), 1},                          // both markers: ordinary chat
      {"golden", Chat("Gold for you ", "0x80FE7700"), 1},  // a reply in team colour
      {"/team x", Chat("/team x ", "0x80FE7700"), 1},      // only the whole line is a command
      {"/All", notice + "Team chat off", 0},
      {"hi", Chat("hi "), 0},
  };
  FeedRecorder feed(kLocal);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    GS_ClearSeamCallLog();
    Sent()->Clear();
    EXPECT_TRUE(Send(s.typed));
    EXPECT_EQ(Joined(), s.shown);
    EXPECT_EQ(ChatController::_teamChat, s.teamAfter);
  }
  // Only the cheat word sent anything.
  Sent()->Clear();
  EXPECT_TRUE(Send("/team"));
  EXPECT_TRUE(Send("/all"));
  EXPECT_TRUE(Cheats().empty());
}

TEST_F(ChatTest, PanelBorrowsTheKeyboardUntilItCloses) {
  Keyboard* keys = Keyboard::Instance();
  ASSERT_EQ(keys->GetUpperCase(), 1);
  ASSERT_EQ(keys->GetFilterNumberKeys(), 1);
  // The factory gives the chat no unit even when one is passed.
  DialogView* view = Controller()->CreateDialogView(ZVMakeID("KQ65"), units.hero,
                                                    DialogViewManager::CREATE_VIEW_POLL_FIRST, 0);
  ASSERT_NE(view, nullptr);
  auto* chat = dynamic_cast<ChatController*>(Controller()->GetDialogController(view));
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->GetUnit(), nullptr);
  EXPECT_EQ(chat->ObservedBegin(), chat->ObservedEnd());
  EXPECT_EQ(keys->GetUpperCase(), 0);
  EXPECT_EQ(keys->GetFilterNumberKeys(), 0);
  EXPECT_EQ(view->ZVDialog_Linux()->TestFlags(FLAG_DLG_KEEP_KEYS), 0u);
  EXPECT_EQ(view->FindID(ChatController::kTextItem)->GetRangeHigh(), ChatController::kMaxChatLength);
  EXPECT_EQ(viewtest::ItemText(*view, ChatController::kTextItem), "");
  // Only send acts.
  EXPECT_EQ(chat->ButtonPressed(ChatController::kTextItem), 0);
  EXPECT_EQ(Controller()->GetDialogController(view), chat);
  Controller()->DeleteDialog(view);
  EXPECT_EQ(keys->GetUpperCase(), 1);
  EXPECT_EQ(keys->GetFilterNumberKeys(), 1);
  // Sending closes it the same way.
  EXPECT_TRUE(Send("hi"));
  EXPECT_EQ(keys->GetUpperCase(), 1);
  EXPECT_EQ(keys->GetFilterNumberKeys(), 1);
}

// Keys reach the open line the way the game's passes give them: Return
// sends what was typed, Escape closes the line and sends and shows nothing,
// not even a cheat word's command. Neither key is left for the game.
TEST_F(ChatTest, ReturnSendsAndEscapeCancelsTheLine) {
  const struct {
    int32_t key;
    std::vector<Cheat> sent;
    std::string shown;
  } cases[] = {
      {13, {{3, kLocal}}, Chat("Gold for you ")},
      {27, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    DialogView* view = Controller()->CreateDialogView(ZVMakeID("KQ65"), nullptr,
                                                      DialogViewManager::CREATE_VIEW_POLL_FIRST, 0);
    ASSERT_NE(view, nullptr);
    view->SetItemText(ChatController::kTextItem, "golden");
    FeedRecorder feed(kLocal);
    GS_ClearSeamCallLog();
    Sent()->Clear();
    Keyboard::Instance()->SetKey(c.key, 0);
    // The key picks its item at one pass and presses it at the next.
    for (int pass = 0; pass < 4 && Controller()->GetDialogController(view) != nullptr; ++pass)
      DialogViewManager::Instance()->PollViews();
    EXPECT_EQ(Keyboard::Instance()->GetKey(), 0);
    ASSERT_EQ(Controller()->GetDialogController(view), nullptr) << "the line stayed open";
    EXPECT_EQ(Cheats(), c.sent);
    EXPECT_EQ(Joined(), c.shown);
    EXPECT_EQ(Keyboard::Instance()->GetUpperCase(), 1);
  }
}

TEST_F(ChatTest, LiesOverTheMessageBar) {
  SmnuWriter frame;
  frame.Record(SMNU_DIALOG).Rect(0, 0, 640, 480);
  frame.Record(DLGITEM_PIC).Rect(100, 440, 300, 24).Part(SMNU_ID, {2004});
  ASSERT_NE(AddTemplates({{ZVMakeID("KQzz"), std::move(frame)}}), nullptr);
  DialogView bar(ZVMakeID("KQzz"));
  bar.Init();
  DialogView* saved = gMainFrameDialogView;
  gMainFrameDialogView = &bar;
  DialogView* view = Controller()->CreateDialogView(ZVMakeID("KQ65"), nullptr,
                                                    DialogViewManager::CREATE_VIEW_POLL_FIRST, 0);
  gMainFrameDialogView = saved;
  ASSERT_NE(view, nullptr);
  ZVLRect expected{}, dialog{}, box{};
  ASSERT_TRUE(bar.GetItemGlobalRect(2004, &expected));
  view->ZVDialog_Linux()->GetRect(&dialog);
  ASSERT_TRUE(view->GetItemGlobalRect(ChatController::kTextItem, &box));
  for (const ZVLRect* r : {&dialog, &box}) {
    EXPECT_EQ(r->left, expected.left);
    EXPECT_EQ(r->top, expected.top);
    EXPECT_EQ(r->right, expected.right);
    EXPECT_EQ(r->bottom, expected.bottom);
  }
  Controller()->DeleteDialog(view);
}

TEST_F(ChatTest, TeamLinesReachOnlyTheLocalPlayersTeam) {
  TeamAssignments* teams = level->GetTeamAssignments();
  teams->SetPlayerTeamNumber(2, 3);
  const struct {
    int32_t team, player;
    bool heard;
  } cases[] = {
      {0, 2, true}, {1, 0, true}, {1, kLocal, true}, {1, 2, false}, {1, 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.team << " " << c.player);
    EXPECT_EQ(ChatController::IsChatForLocalPlayer(level.get(), c.team, c.player), c.heard);
  }
  EXPECT_FALSE(ChatController::IsChatForLocalPlayer(nullptr, 1, kLocal));
}

}  // namespace
