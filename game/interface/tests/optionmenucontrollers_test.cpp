// The option pages of a paused game on the real toolkit: what each page
// shows when it opens, where its buttons lead, and the settings its
// sliders and check boxes change.

#include "optionmenucontrollers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game_level.h"
#include "gameinterface_fixture.h"
#include "ge_musicmanager.h"
#include "ge_playdata.h"
#include "ge_soundmanager.h"
#include "gs_cursor.h"
#include "gs_messagemanager.h"
#include "gs_pausemessage.h"
#include "log_capture.h"
#include "pausegamemessage.h"
#include "questdata.h"
#include "rgsfreestyletemplate.h"
#include "rgsmissiontemplate.h"
#include "unitimg.h"
#include "zvdialogscroll.h"
#include "zvsndmanager.h"

namespace {

using Items = std::vector<std::pair<int32_t, int32_t>>;  // (item type, identifier)

// A page of the items, 20 × 10 pixels each, in rows of eight.
SmnuWriter Page(const Items& items) {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(100, 100, 400, 300);
  int32_t i = 0;
  for (const auto& [type, id] : items) {
    t.Record(type).Rect(10 + 40 * (i % 8), 10 + 30 * (i / 8), 20, 10).Part(SMNU_ID, {id});
    ++i;
  }
  return t;
}

Items Buttons(std::initializer_list<int32_t> ids, int32_t type = DLGITEM_BUTTON) {
  Items items;
  for (int32_t id : ids) items.push_back({type, id});
  return items;
}
Items operator+(Items a, const Items& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The sounds played and the volumes set, in order.
class SoundRecorder : public GE_SoundManager {
 public:
  GE_Sound* PlayLocal(uint32_t soundID, uint32_t phaseID, bool, gmVector3*) override {
    played.push_back({soundID, phaseID});
    return nullptr;
  }
  std::vector<std::pair<uint32_t, uint32_t>> played;
};
class VolumeRecorder : public ZVNULLSndManager {
 public:
  bool SetVolume(uint32_t category, int32_t volume) override {
    set.push_back({category, volume});
    return ZVNULLSndManager::SetVolume(category, volume);
  }
  std::vector<std::pair<uint32_t, int32_t>> set;
};
class MusicRecorder : public GE_MusicManager {
 public:
  void SetVolume(int32_t percent) override { volumes.push_back(percent); }
  std::vector<int32_t> volumes;
};

class OptionPagesTest : public GameInterfaceTest {
 protected:
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    mSaved = {gGameSpeedNew, gAutosaveConfig, gFramesPerAutosave, gScrollSpeedCurrent,
              gUIMGParticle_HidePerformanceHogs};
    ASSERT_NE(AddTemplates({
                  {ZVMakeID("KQ36"), Page(Buttons({5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007}))},
                  {ZVMakeID("KQ37"), Page(Buttons({17, 5000, 5001, 5010}) +
                                          Buttons({5002, 5003, 5004, 5011}, DLGITEM_SCROLLBAR))},
                  {ZVMakeID("KQ88"), Page(Items{{DLGITEM_TEXTBOX, 5001}, {DLGITEM_SCROLLBAR, 5053}} +
                                          Buttons({8088, 9004}))},
                  {ZVMakeID("KQd5"), Page(Buttons({16, 5000, 5001, 5010}) +
                                          Buttons({700, 701, 702, 703, 5003, 5004, 5005, 5006}, DLGITEM_CHECK))},
              }),
              nullptr);
    SetLocalPlayer(0);
    Sent();
  }
  void TearDown() override {
    std::tie(gGameSpeedNew, gAutosaveConfig, gFramesPerAutosave, gScrollSpeedCurrent,
             gUIMGParticle_HidePerformanceHogs) = mSaved;
    GameInterfaceTest::TearDown();
  }

  static uint32_t Id(const char* id) { return ZVMakeID(id[0], id[1], id[2], id[3]); }
  static DialogView* Open(const char* id) {
    DialogView* view = Controller()->CreateDialogView(Id(id), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
    EXPECT_NE(view, nullptr) << id;
    return view;
  }
  static bool IsOpen(DialogView* view) { return Controller()->GetDialogController(view) != nullptr; }
  static ZVDialogItem* Item(DialogView* view, int32_t id) { return view->FindID(id); }
  static int32_t Checked(DialogView* view, int32_t id) { return view->SendItemMessage(id, DLGMSG_GET_CHECK, 0, 0); }
  static int32_t SliderValue(DialogView* view, int32_t id) {
    SMScrollBarInfo info;
    view->SendItemMessage(id, DLGMSG_GET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
    return info.position;
  }
  // The slider moved as a drag moves it: through the item, so its own
  // procedure hears of the change.
  static void MoveSlider(DialogView* view, int32_t id, int32_t position) {
    view->SendItemMessage(id, DLGMSG_SET_VALUE, 0, static_cast<uintptr_t>(position));
  }
  // The pause actions sent so far, with their sender.
  std::vector<std::pair<int32_t, uint32_t>> PauseActions() {
    std::vector<std::pair<int32_t, uint32_t>> actions;
    for (const GSSentCommand& c : Sent()->Commands()) {
      auto* pause = dynamic_cast<PauseGameMessage*>(&*c.message);
      if (pause != nullptr) actions.push_back({pause->GetAction(), pause->GetSenderID()});
    }
    return actions;
  }

 private:
  std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t> mSaved;
};

// Every page keeps its keys to itself, and each of its buttons either
// opens the next page modal and closes its own, or ends the pause and
// closes; any other item keeps the page and does nothing.
TEST_F(OptionPagesTest, PageButtonsLeadOnAndCloseTheirPage) {
  struct Case {
    const char* page;
    int32_t item;
    const char* next;  // null: the end of the pause; "": nothing, the page stays
  };
  const Case cases[] = {
      {"KQ36", 5000, "KQ88"}, {"KQ36", 5003, "KQ37"}, {"KQ36", 5004, "KQc8"}, {"KQ36", 5005, "KQ04"},
      {"KQ36", 5006, nullptr}, {"KQ36", 5007, "KQd3"}, {"KQ36", 5002, ""},   {"KQ37", 17, "KQd5"},
      {"KQ37", 5000, nullptr}, {"KQ37", 5001, "KQ36"}, {"KQ37", 5010, ""},   {"KQ88", 8088, "KQ36"},
      {"KQ88", 9004, nullptr}, {"KQ88", 5001, ""},     {"KQd5", 16, "KQ37"}, {"KQd5", 5000, nullptr},
      {"KQd5", 5001, "KQ36"},  {"KQd5", 5010, ""},
  };
  const uint32_t local = GSMessageManager::Instance()->GetLocalID();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.item));
    Controller()->mOpenRequests.clear();
    Sent()->Clear();
    DialogView* page = Open(c.page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ZVDialog_Linux()->TestFlags(FLAG_DLG_KEEP_KEYS), 0u);
    Controller()->ButtonPressed(page, c.item);
    const bool stays = c.next != nullptr && *c.next == '\0';
    EXPECT_EQ(IsOpen(page), stays);
    std::vector<GSDialogRequest> requests(OpenRequests().begin() + 1, OpenRequests().end());
    if (c.next != nullptr && !stays) {
      const GSDialogRequest next{Id(c.next), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0};
      EXPECT_EQ(requests, std::vector<GSDialogRequest>{next});
    } else {
      EXPECT_TRUE(requests.empty());
    }
    const std::vector<std::pair<int32_t, uint32_t>> endPause = {{PAUSEGAME_END, local}};
    EXPECT_EQ(PauseActions(), c.next == nullptr ? endPause : decltype(endPause){});
    Controller()->DeleteAllDialogs();
  }
}

TEST_F(OptionPagesTest, OptionMenuDisablesItsTwoUnusedButtons) {
  DialogView* page = Open("KQ36");
  ASSERT_NE(page, nullptr);
  for (int32_t item : {5000, 5001, 5002, 5003, 5007})
    EXPECT_EQ(Item(page, item)->IsDisabled(), item == 5001 || item == 5002) << item;
}

// The game-speed slider: position p picks the speed 9 - p of the table
// 10 ... 250 (position 0 as 1); a speed not in the table shows 0.
TEST_F(OptionPagesTest, GameSpeedSliderShowsAndSetsTheTable) {
  const std::pair<int32_t, int32_t> shown[] = {{50, 5}, {10, 9}, {250, 1}, {85, 4}, {60, 0}, {0, 0}};
  for (const auto& [speed, position] : shown) {
    gGameSpeedNew = speed;
    DialogView* page = Open("KQ37");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SliderValue(page, 5011), position) << speed;
    Controller()->DeleteAllDialogs();
  }

  gGameSpeedNew = 50;
  DialogView* page = Open("KQ37");
  ASSERT_NE(page, nullptr);
  LogCapture log;
  std::string lines;
  const std::pair<int32_t, int32_t> moves[] = {{9, 10}, {1, 250}, {0, 250}, {6, 40}, {4, 85}, {8, 20}};
  for (const auto& [position, speed] : moves) {
    MoveSlider(page, 5011, position);
    EXPECT_EQ(SliderValue(page, 5011), position);
    EXPECT_EQ(gGameSpeedNew, speed) << position;
    lines += "Gamespeed changed to " + std::to_string(speed) + "\r\n";
  }
  EXPECT_EQ(LogCapture::Text(), lines);
  EXPECT_TRUE(Sent()->Commands().empty());  // the speed travels with the next pause command
  EXPECT_TRUE(IsOpen(page));
}

// The effects slider moves categories 2 and 1 together, the voice slider
// category 6 alone, the music slider the music; each starts at its
// category's volume, the music slider disabled.
TEST_F(OptionPagesTest, VolumeSlidersSetTheirCategories) {
  VolumeRecorder sound;
  struct Installed {
    ZVSndManager* saved = gpZVSndManager;
    ~Installed() {
      GameController::Instance()->DeleteAllDialogs();
      GE_MusicManager::DeleteInstance();
      gpZVSndManager = saved;
    }
  } installed;
  gpZVSndManager = &sound;
  auto* music = new MusicRecorder;
  GE_MusicManager::SetInstance(music);
  sound.SetVolume(2, sound.LinearRangeToVolume(40, 0, 100));
  sound.SetVolume(6, sound.LinearRangeToVolume(70, 0, 100));
  sound.set.clear();

  DialogView* page = Open("KQ37");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(SliderValue(page, 5003), 40);
  EXPECT_EQ(SliderValue(page, 5004), 70);
  EXPECT_TRUE(Item(page, 5002)->IsDisabled());
  EXPECT_TRUE(sound.set.empty());

  MoveSlider(page, 5003, 25);
  const int32_t v25 = sound.LinearRangeToVolume(25, 0, 100);
  EXPECT_EQ(sound.set, (std::vector<std::pair<uint32_t, int32_t>>{{2, v25}, {1, v25}}));
  sound.set.clear();
  MoveSlider(page, 5004, 90);
  EXPECT_EQ(sound.set, (std::vector<std::pair<uint32_t, int32_t>>{{6, sound.LinearRangeToVolume(90, 0, 100)}}));
  sound.set.clear();
  MoveSlider(page, 5002, 30);
  EXPECT_TRUE(sound.set.empty());
  EXPECT_EQ(music->volumes, std::vector<int32_t>{30});
}

TEST_F(OptionPagesTest, TestSoundButtonsPlayAndKeepThePage) {
  auto* sounds = new SoundRecorder;
  GE_SoundManager::SetInstance(sounds);
  DialogView* page = Open("KQ37");
  ASSERT_NE(page, nullptr);
  Controller()->ButtonPressed(page, 5003);
  Controller()->ButtonPressed(page, 5004);
  EXPECT_TRUE(IsOpen(page));
  const std::vector<std::pair<uint32_t, uint32_t>> played = {{ZVMakeID("CK01"), ZVMakeID("ESL0")},
                                                             {ZVMakeID("AV01"), ZVMakeID("GVS5")}};
  EXPECT_EQ(sounds->played, played);
  EXPECT_TRUE(Sent()->Commands().empty());
  GE_SoundManager::Delete();
}

// The advanced page shows the autosave choice (choice 1: autosave is not
// available, every box disabled and the interval kept) and sets the
// interval of the shown choice.
TEST_F(OptionPagesTest, AdvancedPageShowsTheAutosaveChoice) {
  struct Case {
    int32_t config;
    int32_t checked;  // 0: none
    int32_t frames;   // after opening; the kept 777 where the choice sets none
    bool disabled;
  };
  const Case cases[] = {{0, 700, 0, false},    {2, 701, 6000, false}, {3, 703, 12000, false},
                        {4, 702, 24000, false}, {1, 0, 777, true},    {9, 0, 777, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    gAutosaveConfig = c.config;
    gFramesPerAutosave = 777;
    DialogView* page = Open("KQd5");
    ASSERT_NE(page, nullptr);
    for (int32_t box : {700, 701, 702, 703}) {
      EXPECT_EQ(Checked(page, box), box == c.checked ? 1 : 0) << box;
      EXPECT_EQ(Item(page, box)->IsDisabled(), c.disabled) << box;
    }
    EXPECT_EQ(gFramesPerAutosave, c.frames);
    EXPECT_EQ(gAutosaveConfig, c.config);
    Controller()->DeleteAllDialogs();
  }
}

TEST_F(OptionPagesTest, AdvancedPageShowsScrollSpeedAndParticles) {
  struct Case {
    int32_t scroll, hide;
    int32_t scrollBox, particleBox;
  };
  const Case cases[] = {{64, 0, 5006, 5004}, {32, 1, 5005, 5003}, {48, 2, 5005, 5003}};
  ASSERT_EQ(gScrollSpeedHigh, 64);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll);
    gScrollSpeedCurrent = c.scroll;
    gUIMGParticle_HidePerformanceHogs = c.hide;
    DialogView* page = Open("KQd5");
    ASSERT_NE(page, nullptr);
    for (int32_t box : {5003, 5004, 5005, 5006})
      EXPECT_EQ(Checked(page, box), box == c.scrollBox || box == c.particleBox ? 1 : 0) << box;
    EXPECT_FALSE(Item(page, 5010)->IsVisible() > 0);
    Controller()->DeleteAllDialogs();
  }
}

// Each box records its choice at once and keeps the page open.
TEST_F(OptionPagesTest, AdvancedPageBoxesRecordTheChoice) {
  gAutosaveConfig = 0;
  gScrollSpeedCurrent = gScrollSpeedLow;
  gUIMGParticle_HidePerformanceHogs = 0;
  DialogView* page = Open("KQd5");
  ASSERT_NE(page, nullptr);
  struct Case {
    int32_t item;
    std::vector<int32_t> after;  // autosave choice, interval, scroll speed, particles hidden
  };
  const Case cases[] = {
      {703, {3, 12000, 32, 0}}, {702, {4, 24000, 32, 0}}, {701, {2, 6000, 32, 0}}, {700, {0, 0, 32, 0}},
      {5006, {0, 0, 64, 0}},    {5005, {0, 0, 32, 0}},    {5003, {0, 0, 32, 1}},   {5004, {0, 0, 32, 0}},
  };
  for (const Case& c : cases) {
    Controller()->ButtonPressed(page, c.item);
    EXPECT_EQ((std::vector<int32_t>{gAutosaveConfig, gFramesPerAutosave, gScrollSpeedCurrent,
                                    gUIMGParticle_HidePerformanceHogs}),
              c.after)
        << c.item;
    EXPECT_TRUE(IsOpen(page));
  }
  EXPECT_TRUE(Sent()->Commands().empty());
}

// The quest objectives: a quest shows its short description; a free-style
// game the text of its goal (goals 1 and 2 the long one with the goal's
// value), and the seed line after forces of its own.
class QuestObjectivesTest : public OptionPagesTest {
 protected:
  void SetUp() override {
    OptionPagesTest::SetUp();
    if (HasFatalFailure()) return;
    SetInGameString(321, " Seed %d.");
    QuestData* quests = GetQuestData();
    const std::string texts =
        "0 [FRG0] [Defeat all.] [-]\n1 [FRG1] [-] [Gather %d gold.]\n2 [FRG2] [-] [Hold %d days.]\n"
        "3 [FRG3] [Research all.] [-]\nq [QFS1] [The quest.] [The long quest.]\n";
    quests->ParseQuestText(texts.data(), static_cast<int32_t>(texts.size()));
    ASSERT_TRUE(quests->IsQuest(kQuest));  // adds its template
    quests->SetCurrentQuest(kQuest);
  }
  void TearDown() override {
    DeleteQuestData();
    OptionPagesTest::TearDown();
  }
  std::string Shown() {
    DialogView* page = Open("KQ88");
    if (page == nullptr) return "(not open)";
    ZVString text;
    page->GetItemText(5001, &text);
    Controller()->DeleteAllDialogs();
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i) out += static_cast<char>(text.charAt(i));
    return out;
  }
  static constexpr uint32_t kQuest = ZVMakeID("QFS1");
};

TEST_F(QuestObjectivesTest, TextFollowsTheGoalAndTheForces) {
  GS_Level* gsLevel = level.get();
  struct Case {
    bool freeStyle;
    int32_t goal, value;
    const char* forces;
    const char* shown;
  };
  const Case cases[] = {
      {false, 1, 5000, "BEGI", "The quest."},
      {true, 0, 0, "BEGI", "Defeat all."},
      {true, 1, 5000, "ADVA", "Gather 5000 gold."},
      {true, 2, 12, "EXPE", "Hold 12 days."},
      {true, 3, 0, "BEGI", "Research all."},
      {true, 1, 300, "MINE", "Gather 300 gold. Seed 4242."},
      {false, 1, 300, "MINE", "The quest."},
  };
  QuestData* quests = GetQuestData();
  quests->GetFreeStyleTemplate().SetSeed(4242);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    quests->GetTemplate(kQuest)->SetKind(c.freeStyle ? 1 : 0);
    gsLevel->SetGoal(c.goal);
    gsLevel->SetGoalValue(c.value);
    quests->GetFreeStyleTemplate().SetFriendlyForcePattern(Id(c.forces));
    EXPECT_EQ(Shown(), c.shown);
  }
}

// A free-style goal without a text of its own shows the quest's short
// description, with a log line, instead of stopping the game.
TEST_F(QuestObjectivesTest, UnknownFreeStyleGoalShowsTheQuestText) {
  GS_Level* gsLevel = level.get();
  GetQuestData()->GetTemplate(kQuest)->SetKind(1);
  GetQuestData()->GetFreeStyleTemplate().SetFriendlyForcePattern(ZVMakeID("BEGI"));
  for (int32_t goal : {7, 4, -1}) {
    SCOPED_TRACE(goal);
    gsLevel->SetGoal(goal);
    LogCapture log;
    EXPECT_EQ(Shown(), "The quest.");
    EXPECT_NE(LogCapture::Text().find("free-style goal " + std::to_string(goal)), std::string::npos)
        << LogCapture::Text();
  }
}

}  // namespace
