// The setup menus on the real toolkit: each menu's result is scripted as a
// click queued on its button before the menu runs.
#include "gs_setupmenus.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gameinterface_fixture.h"
#include "ge_musicmanager.h"
#include "gs_movie.h"
#include "gs_cursor.h"
#include "gs_interfaceservices.h"
#include "questdata.h"
#include "rgsmissiontemplate.h"
#include "zvdialogdefs.h"
#include "zvdialogscroll.h"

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

// Identifiers without a menu log the line and lead to the main menu.
TEST_F(SetupMenusTest, UnknownMenusLeadToTheMainMenu) {
  for (const char* menu : {"KQ63", "KQ30", "zzzz"}) {
    testing::internal::CaptureStdout();
    const std::string next = Dispatch(menu);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(next, "KQ29") << menu;
    EXPECT_EQ(out, std::string("StartupMenus [startmnu:207]: Unhandled menu id: '") + menu + "'\n");
  }
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_NONE);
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

// The start menu always describes the quest "VAMP"; back leads to the
// main menu with no progress menu left.
TEST_F(SetupMenusTest, StartMenuMakesVampCurrent) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ44"), LeaveButtons({5001})}}), nullptr);
  GetQuestData()->SetCurrentQuest(ZVMakeID("ABCD"));
  QueueClick(0);
  EXPECT_EQ(Dispatch("KQ44"), "KQ29");
  EXPECT_EQ(GetQuestData()->GetCurrentQuest(), ZVMakeID("VAMP"));
  EXPECT_EQ(gsProgressStartMenu, nullptr);
  EXPECT_EQ(music->plays, (std::vector<std::pair<int32_t, bool>>{{6, false}}));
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

}  // namespace setupmenutest
