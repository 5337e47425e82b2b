// The setup menus on the real toolkit: each menu's result is scripted as a
// click queued on its button before the menu runs.
#include "gs_setupmenus.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gameinterface_fixture.h"
#include "ge_soundmanager.h"
#include "ge_musicmanager.h"
#include "gs_movie.h"
#include "gs_cursor.h"
#include "gs_interfaceservices.h"
#include "item_text.h"
#include "picture_writer.h"
#include "questdata.h"
#include "rgsmissiontemplate.h"
#include "zvdialogdefs.h"
#include "zvdialogscroll.h"
#include "zvevents.h"

namespace setupmenutest {

// Where every test template lies; button i of its list at
// (kLeft + 10 + 30 i, kTop + 10), 20 × 10.
constexpr int32_t kLeft = 100, kTop = 100;

class RecordingMusic : public GE_MusicManager {
 public:
  void Play(int32_t track, bool deferred) override { plays.emplace_back(track, deferred); }
  std::vector<std::pair<int32_t, bool>> plays;
};

// A template whose buttons each end the menu. (A modal run polls once
// more after its click and would take a press queued for the next menu:
// a test queues clicks for one menu at a time.)
SmnuWriter LeaveButtons(std::vector<int32_t> buttons) {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(kLeft, kTop, 400, 200);
  int32_t left = 10;
  for (int32_t id : buttons) {
    t.Record(DLGITEM_BUTTON).Rect(left, 10, 20, 10).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {id});
    left += 30;
  }
  return t;
}

std::string Text(uint32_t id) {
  char text[5] = {};
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(id >> (8 * i));
  return text;
}

class SetupMenusTest : public GameInterfaceTest {
 protected:
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    music = new RecordingMusic;
    GE_MusicManager::SetInstance(music);
    SetInGameString(86, "Version %s");
  }
  void TearDown() override {
    gsProgressStartMenu = nullptr;
    DialogView::SetItemMessageHook(nullptr);
    SimpleMenu::SetRunHook(nullptr);
    GE_MusicManager::SetInstance(nullptr);
    GameInterfaceTest::TearDown();
  }
  // A click on the index-th button of a template made by LeaveButtons.
  void QueueClick(int32_t index) {
    const int32_t x = kLeft + 15 + 30 * index, y = kTop + 15;
    Press(x, y);
    Release(x, y);
  }
  // Runs the dispatcher for the menu; the next menu's identifier.
  static std::string Dispatch(const char* menu) {
    uint32_t id = ZVMakeID(menu[0], menu[1], menu[2], menu[3]);
    StartupMenus(id);
    return Text(id);
  }

  RecordingMusic* music = nullptr;
};

// The main menu plays its track each time and leads on by the button;
// any other result is the main menu again.
TEST_F(SetupMenusTest, MainMenuLeadsOnByItsButton) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ29"), LeaveButtons({4, 5002, 77})}}), nullptr);
  const struct {
    int32_t button;
    const char* next;
  } cases[] = {{0, "KQc7"}, {1, "KQ44"}, {2, "KQ29"}};
  for (const auto& c : cases) {
    QueueClick(c.button);
    EXPECT_EQ(Dispatch("KQ29"), c.next) << "button " << c.button;
    EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_NONE);
  }
  EXPECT_EQ(music->plays, (std::vector<std::pair<int32_t, bool>>(3, {2, false})));
}

// The version line: in-game string 86 filled with the version text.
TEST_F(SetupMenusTest, MainMenuShowsTheVersionLine) {
  SmnuWriter t = LeaveButtons({77});
  t.Record(DLGITEM_TEXTBOX).Rect(10, 40, 200, 20).Part(SMNU_ID, {3});
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ29"), t}}), nullptr);
  std::vector<std::string> shown;
  DialogView::SetItemMessageHook([&](DialogView&, const GSItemMessage& m) {
    if (m.item != 3 || m.message != DLGMSG_SET_TEXT_STRING) return;
    const ZVString* text = reinterpret_cast<const ZVString*>(m.arg2);
    char chars[64] = {};
    text->copyTo(chars, sizeof chars);
    shown.push_back(chars);
  });
  QueueClick(0);
  uint32_t unused = 0;
  EXPECT_EQ(KQMainMenu(unused), ZVMakeID("KQ29"));
  const ZVString version = VersionString();
  EXPECT_EQ(shown, std::vector<std::string>{"Version " + std::string(version.data(), version.length())});
}

// Item 5 opens the game's page in the browser the user named and shows
// the main menu again.
TEST_F(SetupMenusTest, WebPageItemStartsTheBrowser) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ29"), LeaveButtons({5})}}), nullptr);
  char pattern[] = "/tmp/setupmenus-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const std::string marker = (folder / "browser-ran").string();
  const std::string script = (folder / "browser.sh").string();
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" > '" << marker << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const char* saved = getenv("WKP_BROWSER");
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("WKP_BROWSER", script.c_str(), 1);
  QueueClick(0);
  EXPECT_EQ(Dispatch("KQ29"), "KQ29");
  if (saved != nullptr) {
    setenv("WKP_BROWSER", savedValue.c_str(), 1);
  } else {
    unsetenv("WKP_BROWSER");
  }
  // The browser runs in the background.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) SDL_Delay(10);
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// The instructions go back to the main menu whatever closes them.
TEST_F(SetupMenusTest, InstructionsLeadBackToTheMainMenu) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQc7"), LeaveButtons({1, 5001})}}), nullptr);
  for (int32_t button : {0, 1}) {
    QueueClick(button);
    EXPECT_EQ(Dispatch("KQc7"), "KQ29");
  }
}

// Identifiers without a menu write the line to the console and the log
// and lead to the main menu.
TEST_F(SetupMenusTest, UnknownMenusLeadToTheMainMenu) {
  std::string lines;
  for (const char* menu : {"KQ63", "zzzz"}) {
    testing::internal::CaptureStdout();
    const std::string next = Dispatch(menu);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = std::string("StartupMenus [startmnu:207]: Unhandled menu id: '") + menu + "'\n";
    lines += line;
    EXPECT_EQ(next, "KQ29") << menu;
    EXPECT_EQ(out, line);
  }
  const std::vector<uint8_t> log = ReadBytes("err.log");
  EXPECT_EQ(std::string(log.begin(), log.end()), lines);
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_NONE);
}

// Each menu stands on the title picture alone: whatever the play surface
// held before (a game's last frame, the menu before) is gone outside the
// menu once it shows.
TEST_F(SetupMenusTest, EachMenuStandsOnTheTitlePicture) {
  // The title: squares of four colours that 5-6-5 holds exactly.
  constexpr uint16_t kColours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  auto title = [&](int32_t x, int32_t y) { return kColours[(x / 32 + y / 32) % 4]; };
  pictw::Bmp bmp;
  bmp.width = gitest::kScreenWidth, bmp.height = gitest::kScreenHeight, bmp.bitCount = 24;
  for (int32_t y = bmp.height - 1; y >= 0; --y)  // bottom row first
    for (int32_t x = 0; x < bmp.width; ++x) {
      const uint16_t c = title(x, y);
      bmp.pixels += {static_cast<char>((c & 0x1F) << 3), static_cast<char>(((c >> 5) & 0x3F) << 2),
                     static_cast<char>((c >> 11) << 3)};
    }
  std::filesystem::create_directories(Path("data"));
  const std::string bytes = pictw::BmpBytes(bmp);
  WriteBytes("data/titlepage.bmp", std::vector<uint8_t>(bytes.begin(), bytes.end()));

  // The main menu leads to the instructions, a smaller menu elsewhere.
  const ZVLRect mainRect{kLeft, kTop, kLeft + 400, kTop + 200}, instructionsRect{300, 320, 400, 380};
  SmnuWriter instructions;
  instructions.Record(SMNU_DIALOG).Rect(300, 320, 100, 60);
  instructions.Record(DLGITEM_BUTTON).Rect(10, 10, 20, 10).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {1});
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ29"), LeaveButtons({4})}, {ZVMakeID("KQc7"), instructions}}), nullptr);

  // The screen as each menu first shows it: pixels outside the menu that
  // are not the title's.
  int32_t stray = -1, drawn = -1;
  ZVLRect shown{};
  SimpleMenu::SetRunHook([&](SimpleMenu& menu) {
    ZVDialogManager::Instance()->Update();
    stray = drawn = 0;
    for (int32_t y = 0; y < gitest::kScreenHeight; ++y)
      for (int32_t x = 0; x < gitest::kScreenWidth; ++x) {
        const bool inside = x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom;
        (inside ? drawn : stray) += screen->At(x, y) != title(x, y);
      }
    return menu.GetItem();
  });
  // What a game left on the play surface.
  for (int32_t y = 0; y < gitest::kScreenHeight; ++y)
    for (int32_t x = 0; x < gitest::kScreenWidth; ++x) std::memset(screen->port.GetSurfacePtr(x, y), 0x5A, 2);

  shown = mainRect;
  QueueClick(0);
  EXPECT_EQ(Dispatch("KQ29"), "KQc7");
  EXPECT_EQ(stray, 0) << "pixels of the game outside the main menu";
  EXPECT_GT(drawn, 1000) << "the main menu's own pixels";
  shown = instructionsRect;
  Press(315, 335);
  Release(315, 335);
  EXPECT_EQ(Dispatch("KQc7"), "KQ29");
  EXPECT_EQ(stray, 0) << "pixels of the main menu outside the instructions";
  // Between the menus nothing paints the title any more.
  EXPECT_EQ(ZVDialogManager::Instance()->GetBackdrop(), nullptr);
}

// A menu without its template is logged and leads to the main menu; the
// main menu without its own ends the program in order.
TEST_F(SetupMenusTest, MissingTemplates) {
  for (const char* menu : {"KQc7", "KQ44", "KQd8"}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Dispatch(menu), "KQ29") << menu;
    std::fflush(stdout);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(std::string("Couldn't load ZVDialog ") + menu),
              std::string::npos);
    EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_NONE) << menu;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(Dispatch("KQ29"), "KQ29");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't load ZVDialog KQ29"), std::string::npos);
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_QUIT);
}

// Without the question the player stays in the main menu.
TEST_F(SetupMenusTest, LeavingWithoutTheQuestionStays) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ29"), LeaveButtons({5004})}}), nullptr);
  QueueClick(0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Dispatch("KQ29"), "KQ29");
  std::fflush(stdout);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_NONE);
}

// Leaving asks first over the darkened play area: 5501 leaves game state 9
// pending, any other answer stays; the main menu comes again either way.
TEST_F(SetupMenusTest, LeavingAsksFirst) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ29"), LeaveButtons({5004})}, {ZVMakeID("KQ04"), LeaveButtons({5501, 5502})}}),
            nullptr);
  const struct {
    int32_t button;
    GameController::GAME_STATE pending;
  } cases[] = {{1, GameController::STATE_NONE}, {0, GameController::STATE_QUIT}};
  for (const auto& c : cases) {
    std::vector<int32_t> darkened;  // each question's darkening
    SimpleMenu::SetRunHook([&](SimpleMenu& menu) {
      if (menu.GetDialogID() == ZVMakeID("KQ04")) {
        darkened.push_back(menu.ZVDialog_Linux()->GetBackgroundDarkenAmount());
        QueueClick(c.button);
      } else {
        QueueClick(0);
      }
      return menu.GetItem();
    });
    EXPECT_EQ(Dispatch("KQ29"), "KQ29");
    EXPECT_EQ(darkened, std::vector<int32_t>{2}) << "button " << c.button;
    EXPECT_EQ(Controller()->GetPendingGameState(), c.pending) << "button " << c.button;
  }
}

// The start menu describes the current quest when the player may choose
// it (a quest read under its own id), else "VAMP"; back leads to the main
// menu with no progress menu left, the other quests to the load menu.
TEST_F(SetupMenusTest, StartMenuKeepsAChosenQuestElseMakesVampCurrent) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ44"), LeaveButtons({5001, 5005})}}), nullptr);
  QuestData* quests = GetQuestData();
  quests->IsQuest(ZVMakeID("ABCD"));  // a default template, id "NONE": no quest
  quests->IsQuest(ZVMakeID("HILL"));
  quests->GetTemplate(ZVMakeID("HILL"))->SetQuestID(ZVMakeID("HILL"));
  quests->IsQuest(ZVMakeID("FRE0"));
  quests->GetTemplate(ZVMakeID("FRE0"))->SetQuestID(ZVMakeID("FRE0"));
  quests->GetTemplate(ZVMakeID("FRE0"))->SetKind(1);
  const struct {
    uint32_t current;
    int32_t button;
    uint32_t shown;
    const char* next;
  } cases[] = {{ZVMakeID("ABCD"), 0, ZVMakeID("VAMP"), "KQ29"}, {ZVMakeID("NONE"), 0, ZVMakeID("VAMP"), "KQ29"},
               {ZVMakeID("FRE0"), 0, ZVMakeID("VAMP"), "KQ29"}, {ZVMakeID("HILL"), 0, ZVMakeID("HILL"), "KQ29"},
               {ZVMakeID("HILL"), 1, ZVMakeID("HILL"), "KQd8"}};
  for (const auto& c : cases) {
    music->plays.clear();
    quests->SetCurrentQuest(c.current);
    QueueClick(c.button);
    EXPECT_EQ(Dispatch("KQ44"), c.next) << c.current;
    EXPECT_EQ(quests->GetCurrentQuest(), c.shown) << c.current;
    EXPECT_EQ(gsProgressStartMenu, nullptr);
    EXPECT_EQ(music->plays, (std::vector<std::pair<int32_t, bool>>{{6, false}}));
  }
  DeleteQuestData();
}

// The main menu's new quest forgets the quest played before: the start
// menu opens on the first quest. The load menu's way out leads back to
// the start menu.
TEST_F(SetupMenusTest, NewQuestForgetsTheLastQuestAndTheLoadMenuLeadsBack) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ29"), LeaveButtons({5002})}}), nullptr);
  GetQuestData()->SetCurrentQuest(ZVMakeID("HILL"));
  QueueClick(0);
  EXPECT_EQ(Dispatch("KQ29"), "KQ44");
  EXPECT_EQ(GetQuestData()->GetCurrentQuest(), QuestData::kNoQuest);
  EXPECT_EQ(Dispatch("KQ30"), "KQ44");
}

// The progress bar: the value clamped to 0..total, page 1; nothing without
// the start menu.
TEST_F(SetupMenusTest, ProgressBarClampsItsPosition) {
  SmnuWriter t = LeaveButtons({5001});
  t.Record(DLGITEM_SCROLLBAR).Rect(10, 40, 200, 16).Part(SMNU_ID, {5020});
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ44"), t}}), nullptr);
  std::vector<SMScrollBarInfo> set;
  DialogView::SetItemMessageHook([&](DialogView&, const GSItemMessage& m) {
    if (m.item == 5020 && m.message == DLGMSG_SET_SCROLL_INFO)
      set.push_back(*reinterpret_cast<const SMScrollBarInfo*>(m.arg2));
  });
  UpdateProgressBar(100, 50);
  EXPECT_TRUE(set.empty());
  SimpleMenu menu(ZVMakeID("KQ44"));
  gsProgressStartMenu = &menu;
  UpdateProgressBar(100, -5);
  UpdateProgressBar(100, 150);
  UpdateProgressBar(100, 36);
  ASSERT_EQ(set.size(), 3u);
  const int32_t positions[] = {0, 100, 36};
  for (size_t i = 0; i < set.size(); ++i) {
    EXPECT_EQ(set[i].position, positions[i]);
    EXPECT_EQ(set[i].mask, 15);
    EXPECT_EQ(set[i].minimum, 0);
    EXPECT_EQ(set[i].maximum, 100);
    EXPECT_EQ(set[i].page, 1);
  }
}

// The cursor's arrow and wait calls, in order.
class RecordingCursor : public GS_Cursor {
 public:
  void SetArrow() override { calls.push_back("arrow"); }
  void SetWait() override { calls.push_back("wait"); }
  std::vector<std::string> calls;
};

// A generation that gives no level leaves the game in the setup menus
// with the arrow back and no progress menu.
TEST_F(SetupMenusTest, FailedGenerationStaysInTheMenus) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ44"), LeaveButtons({5000})}}), nullptr);
  auto* cursor = new RecordingCursor;
  GE_Cursor::Instance(cursor);
  Controller()->SetGameState(GameController::STATE_SETUP_MENUS);
  Controller()->EnterPendingState();
  QueueClick(0);
  EXPECT_EQ(Dispatch("KQ44"), "KQ29");
  EXPECT_EQ(Controller()->GetGameState(), GameController::STATE_SETUP_MENUS);
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_NONE);
  EXPECT_EQ(cursor->calls, (std::vector<std::string>{"wait", "arrow"}));
  EXPECT_EQ(gsProgressStartMenu, nullptr);
  GE_Cursor::DeleteInstance();
}

// The intro voice notes its stop and its deletion into the calls of the
// sound manager that played it.
class IntroVoice : public GE_Sound {
 public:
  explicit IntroVoice(std::vector<std::string>* calls) : GE_Sound(nullptr, 0), mCalls(calls) {}
  ~IntroVoice() override { mCalls->push_back("delete"); }
  void Stop() override { mCalls->push_back("stop"); }

 private:
  std::vector<std::string>* mCalls;
};

class IntroSounds : public GE_SoundManager {
 public:
  GE_Sound* PlayLocal(uint32_t sound, uint32_t, bool keep, gmVector3*) override {
    calls.push_back("play " + Text(sound) + (keep ? " kept" : ""));
    return new IntroVoice(&calls);
  }
  void StopAll() override { calls.push_back("stop all"); }
  std::vector<std::string> calls;
};

// The introduction leads on by its buttons, with the quest's music; its
// voice is stopped and deleted, then every sound stopped.
TEST_F(SetupMenusTest, IntroductionLeadsOnAndEndsItsVoice) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQc9"), LeaveButtons({5000, 5001})}}), nullptr);
  const std::string voice = Text(GetQuestData()->GetIntroVoiceID(QuestData::kCurrentQuest));
  const struct {
    int32_t button;
    uint32_t next;
  } cases[] = {{0, ZVMakeID("KQ44")}, {1, ZVMakeID("KQ29")}};
  for (const auto& c : cases) {
    auto* sounds = new IntroSounds;
    GE_SoundManager::SetInstance(sounds);
    music->plays.clear();
    QueueClick(c.button);
    EXPECT_EQ(KQEpicQuestIntroMenu(), c.next) << "button " << c.button;
    EXPECT_EQ(sounds->calls, (std::vector<std::string>{"play " + voice + " kept", "stop", "delete", "stop all"}));
    EXPECT_EQ(music->plays, (std::vector<std::pair<int32_t, bool>>{{6, false}}));
    GE_SoundManager::SetInstance(nullptr);
  }
}

// The load menu: list 9100 at (10, 40), 200 × 40, ten pixels a line;
// 9000 and 9001 end the menu.
class LoadMenuTest : public SetupMenusTest {
 protected:
  void SetUp() override {
    SetupMenusTest::SetUp();
    if (HasFatalFailure()) return;
    SmnuWriter t = LeaveButtons({9000, 9001});
    t.Record(DLGITEM_LIST).Rect(10, 40, 200, 40).Part(SMNU_ID, {9100}).Part(SMNU_SUB_HEIGHT, {10});
    t.Record(DLGITEM_TEXTBOX).Rect(10, 90, 200, 20).Part(SMNU_ID, {9004});
    ASSERT_NE(AddTemplates({{ZVMakeID("KQd8"), t}}), nullptr);
    DeleteQuestData();  // only this test's quests
    quests = GetQuestData();
    quests->SetCurrentQuest(ZVMakeID("ABCD"));
  }
  void TearDown() override {
    DeleteQuestData();
    SetupMenusTest::TearDown();
  }
  // A template of the quest's own (IsQuest adds one), downloadable.
  void Downloadable(uint32_t quest) {
    quests->IsQuest(quest);
    quests->GetTemplate(quest)->SetRelease(RGSMissionTemplate::kDownloadableRelease);
  }
  // The second line of the list.
  static constexpr int32_t kLineX = kLeft + 50, kLineY = kTop + 55;
  QuestData* quests = nullptr;
};

// OK takes the selected quest (the first at the start); 9001 leaves with
// "KQ30".
TEST_F(LoadMenuTest, ChoosingAQuest) {
  Downloadable(ZVMakeID("AAAA"));
  Downloadable(ZVMakeID("BBBB"));
  QueueClick(0);
  EXPECT_EQ(Dispatch("KQd8"), "KQ44");
  KFlush();
  MSFlush();
  EXPECT_EQ(quests->GetCurrentQuest(), ZVMakeID("AAAA"));

  QueueClick(1);
  EXPECT_EQ(Dispatch("KQd8"), "KQ30");
}

// The list holds the downloadable quests and the quests read under their
// own id, whatever their release; not the free-style templates, nor the
// default templates asking about an unknown id leaves.
TEST_F(LoadMenuTest, ListsEveryQuestButTheFreeStyleOnes) {
  Downloadable(ZVMakeID("DDDD"));
  for (uint32_t id : {ZVMakeID("HILL"), ZVMakeID("FENS"), ZVMakeID("FRE0")}) {
    quests->IsQuest(id);
    quests->GetTemplate(id)->SetQuestID(id);
  }
  quests->GetTemplate(ZVMakeID("FRE0"))->SetKind(1);
  quests->IsQuest(ZVMakeID("ABCD"));
  SimpleMenu menu(ZVMakeID("KQd8"));
  LoadQuestMenuInit(&menu);
  std::vector<uint32_t> listed;
  const int32_t count = menu.SendItemMessage(9100, DLGMSG_GET_SUBITEM_COUNT, 0, 0);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    menu.SendItemMessage(9100, DLGMSG_GET_SUBITEM_USERDATA, i, reinterpret_cast<uintptr_t>(&id));
    listed.push_back(id);
  }
  std::sort(listed.begin(), listed.end());
  std::vector<uint32_t> expected = {ZVMakeID("DDDD"), ZVMakeID("HILL"), ZVMakeID("FENS")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

// An entry whose quest is "NONE" is no choice: the menu runs again.
TEST_F(LoadMenuTest, NoQuestIsNotTaken) {
  Downloadable(QuestData::kNoQuest);
  int32_t read = 0;  // the chosen entry's quest read after OK
  // The way out is queued once OK was taken.
  DialogView::SetItemMessageHook([&](DialogView&, const GSItemMessage& m) {
    if (m.item == 9100 && m.message == DLGMSG_GET_NEXT_SELECTED && ++read == 1) QueueClick(1);
  });
  QueueClick(0);
  EXPECT_EQ(LoadQuest(), ZVMakeID("KQ30"));
  EXPECT_EQ(read, 1);
  EXPECT_EQ(quests->GetCurrentQuest(), ZVMakeID("ABCD"));
}

// A double click on a quest shows OK pressed until the button is released,
// then chooses the quest as OK does; with OK not in its normal state it
// does nothing. One event per poll, as a player's clicks arrive: the mouse
// queue takes the newest event of a kind and drops the older ones.
TEST_F(LoadMenuTest, DoubleClickChoosesAQuest) {
  Downloadable(ZVMakeID("AAAA"));
  Downloadable(ZVMakeID("BBBB"));
  for (const bool okDisabled : {false, true}) {
    int32_t runs = 0, okHeld = -1, okAfter = -1;
    SimpleMenu::SetRunHook([&](SimpleMenu& menu) {
      ++runs;
      DialogItem* ok = menu.FindID(9000);
      if (okDisabled) ok->SendMessage(DLGMSG_DISABLE, 1, 0);
      Press(kLineX, kLineY);
      menu.GetItemNoBlock();
      Release(kLineX, kLineY);
      menu.GetItemNoBlock();
      pointer.buttons |= 1;  // the second press comes as a double press
      ZVInput_SetTestState(&pointer);
      ZVMouse_AddToBuffer(kZVMouseLeftDouble, 0, kLineX, kLineY);
      menu.GetItemNoBlock();
      okHeld = ok->GetState();
      Release(kLineX, kLineY);
      const int32_t result = menu.GetItemNoBlock();
      okAfter = ok->GetState();
      // Without a choice the way out ends the menu.
      return result != 0 ? result : 9001;
    });
    quests->SetCurrentQuest(ZVMakeID("ABCD"));
    EXPECT_EQ(Dispatch("KQd8"), okDisabled ? "KQ30" : "KQ44");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(okHeld, okDisabled ? 2 : 1);
    EXPECT_EQ(okAfter, okDisabled ? 2 : 0);
    EXPECT_EQ(quests->GetCurrentQuest(), ZVMakeID(okDisabled ? "ABCD" : "BBBB")) << "OK disabled " << okDisabled;
  }
}

// The selected quest's record: its difficulty, and for a won quest the
// best time as the main frame shows play time.
TEST_F(LoadMenuTest, RecordOfTheSelectedQuest) {
  const uint32_t quest = ZVMakeID("AAAA");
  Downloadable(quest);
  SetInGameString(24, "%d minute%s");
  SetInGameString(25, "s");
  SetInGameString(136, "%s, never won");
  SetInGameString(137, "%s, best %s");
  const ZVString name = quests->GetDifficultyName(quests->GetQuestDifficulty(quest));
  const std::string difficulty(name.data(), name.length());
  const struct {
    int32_t victories;
    int32_t best;
    const char* shown;
  } cases[] = {{0, -1, ", never won"},
               {1, 59999, ", best 0 minutes"},
               {2, 60000, ", best 1 minute"},
               {1, 125000, ", best 2 minutes"},
               {1, -1, ", best 0 minutes"}};
  for (const auto& c : cases) {
    quests->SetQuestVictories(c.victories, quest);
    quests->SetQuestBestTime(c.best, quest);
    std::string shown;
    SimpleMenu::SetRunHook([&](SimpleMenu& menu) {
      shown = viewtest::ItemText(menu, 9004);
      return 9001;
    });
    EXPECT_EQ(LoadQuest(), ZVMakeID("KQ30"));
    EXPECT_EQ(shown, difficulty + c.shown) << c.victories << " victories, best " << c.best;
  }
}

}  // namespace setupmenutest
