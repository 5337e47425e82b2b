// The message boxes over "KQ11" and the quit confirmations, on the
// interface harness: modal boxes answer what the test scripts for their
// run, the others are pressed through the game controller.
#include "messageboxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameinterface_fixture.h"
#include "item_text.h"
#include "gs_pausemessage.h"
#include "gsnetworkdata.h"
#include "pausegamemessage.h"
#include "zvdialogdefs.h"

namespace {

constexpr int32_t kTitle = 8005, kText = 5000, kYes = 5501, kNo = 5502, kAcknowledge = 5503;

using viewtest::ItemText;

// What one modal run of a box showed.
struct ShownBox {
  std::string title, text;
  std::vector<int32_t> buttons;  // the answer buttons left visible
};

class MessageBoxTest : public GameInterfaceTest {
 protected:
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    SimpleMenu::SetRunHook([this](SimpleMenu& box) {
      ShownBox shown{ItemText(box, kTitle), ItemText(box, kText), {}};
      for (int32_t b : {kYes, kNo, kAcknowledge})
        if (box.FindID(b) != nullptr && box.FindID(b)->IsVisible() > 0) shown.buttons.push_back(b);
      runs.push_back(shown);
      return answer;
    });
  }
  void TearDown() override {
    SimpleMenu::SetRunHook(nullptr);
    GameInterfaceTest::TearDown();
  }
  void AddBoxTemplates() {
    ASSERT_NE(AddTemplates({{ZVMakeID("KQ11"), ButtonsTemplate(100, 100, 200, 60, {kTitle, kText, kYes, kNo,
                                                                                     kAcknowledge})},
                            {ZVMakeID("KQ04"), ButtonsTemplate(100, 100, 200, 60, {5001, kYes})},
                            {ZVMakeID("KQc8"), ButtonsTemplate(100, 100, 200, 60, {5001, kYes})},
                            {ZVMakeID("KQd3"), ButtonsTemplate(100, 100, 200, 60, {5001, kYes})}}),
              nullptr);
  }
  // The pause commands sent so far: (action, sender, flags).
  std::vector<std::vector<uint32_t>> PauseCommands() {
    std::vector<std::vector<uint32_t>> out;
    for (const GSSentCommand& c : Sent()->Commands()) {
      auto* pause = dynamic_cast<PauseGameMessage*>(c.message.get());
      if (pause != nullptr)
        out.push_back({static_cast<uint32_t>(pause->GetAction()), pause->GetSenderID(), pause->GetFlags()});
    }
    return out;
  }

  std::vector<ShownBox> runs;
  int32_t answer = 0;
};

// The stall questions show whole seconds and answer yes only for 5501;
// any other ending of the box is a no.
TEST_F(MessageBoxTest, StallQuestionsShowWholeSecondsAndAnswerYesOnlyFor5501) {
  AddBoxTemplates();
  SetInGameString(288, "Drop?");
  SetInGameString(289, "%s quiet %d s");
  SetInGameString(290, "Wait?");
  SetInGameString(291, "%s slow %d s");
  using Ask = bool (*)(const ZVString&, uint32_t);
  struct Case {
    Ask ask;
    const char* title;
    const char* text;
  };
  const Case cases[] = {{KQGenMessageDropPlayer, "Drop?", "Ann quiet 2 s"},
                        {KQGenMessageStopWaiting, "Wait?", "Ann slow 2 s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    runs.clear();
    answer = kYes;
    EXPECT_TRUE(c.ask(ZVString("Ann"), 2999));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].title, c.title);
    EXPECT_EQ(runs[0].text, c.text);
    EXPECT_EQ(runs[0].buttons, (std::vector<int32_t>{kYes, kNo}));
    for (int32_t other : {kNo, kAcknowledge, 0}) {
      answer = other;
      EXPECT_FALSE(c.ask(ZVString("Ann"), 2999)) << other;
    }
  }
}

// Without its template no box runs: a question counts as answered no, and
// the information boxes return.
TEST_F(MessageBoxTest, BoxWithoutTemplateCountsAsNo) {
  answer = kYes;
  EXPECT_FALSE(KQGenMessageDropPlayer(ZVString("Ann"), 5000));
  EXPECT_FALSE(KQGenMessageCSFailure());
  EXPECT_FALSE(KQGenMessageNameInUse());
  const ZVString info("x");
  KQGenMessageMPInfo(&info);
  EXPECT_TRUE(runs.empty());
}

TEST_F(MessageBoxTest, InformationBoxesShowOnlyTheAcknowledgement) {
  AddBoxTemplates();
  SetInGameString(299, "Note");
  SetInGameString(300, "Taken");
  SetInGameString(7, "seven");
  KQGenMessageMPInfo(7);
  answer = kAcknowledge;
  EXPECT_TRUE(KQGenMessageNameInUse());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].title, "Note");
  EXPECT_EQ(runs[0].text, "seven");
  EXPECT_EQ(runs[0].buttons, std::vector<int32_t>{kAcknowledge});
  EXPECT_EQ(runs[1].text, "Taken");
  EXPECT_EQ(runs[1].buttons, (std::vector<int32_t>{kYes, kNo}));
}

// The game-paused box is the controller's modal view with no buttons, kept
// as gGenericMessageDialogView; a press never closes it.
TEST_F(MessageBoxTest, GamePausedBoxIsModalWithoutButtonsAndNeverClosesOnAPress) {
  AddBoxTemplates();
  SetInGameString(292, "Paused");
  SetInGameString(293, "Someone paused");
  KQGenMessageGamePaused();
  const std::vector<GSDialogRequest> want = {{ZVMakeID("KQ11"), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0}};
  EXPECT_EQ(OpenRequests(), want);
  DialogView* box = gGenericMessageDialogView;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ItemText(*box, kTitle), "Paused");
  EXPECT_EQ(ItemText(*box, kText), "Someone paused");
  for (int32_t b : {kYes, kNo, kAcknowledge}) EXPECT_EQ(box->FindID(b)->IsVisible(), 0) << b;
  EXPECT_EQ(box->ZVDialog_Linux()->TestFlags(FLAG_DLG_KEEP_KEYS), 0u);
  EXPECT_TRUE(runs.empty()) << "opened, not run";
  for (int32_t item : {kYes, kTitle, 1}) Controller()->ButtonPressed(box, item);
  EXPECT_NE(Controller()->GetDialogController(box), nullptr);
  EXPECT_EQ(gGenericMessageDialogView, box);
}

// Confirming "KQ04" and "KQc8" sends the pause's end with leave (4) or
// return (5) and closes; the game goes on until that command runs.
// Confirming "KQd3" restarts at once with no command. 5001 opens the
// option menu instead; other items keep the dialog.
TEST_F(MessageBoxTest, QuitMenusConfirmByPauseCommandOrRestart) {
  AddBoxTemplates();
  struct Case {
    const char* dialog;
    std::vector<std::vector<uint32_t>> commands;
    bool restarted;
  };
  const uint32_t me = Sent().Manager().GetLocalID();
  const Case cases[] = {{"KQ04", {{4, me, 0}}, false}, {"KQc8", {{5, me, 0}}, false}, {"KQd3", {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    Sent()->Clear();
    const uint32_t id = ZVMakeID(c.dialog[0], c.dialog[1], c.dialog[2], c.dialog[3]);
    DialogView* menu = Controller()->CreateDialogView(id, nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->ZVDialog_Linux()->TestFlags(FLAG_DLG_KEEP_KEYS), 0u);
    Controller()->ButtonPressed(menu, kTitle);
    ASSERT_NE(Controller()->GetDialogController(menu), nullptr) << "another item keeps the menu";
    Controller()->ButtonPressed(menu, kYes);
    EXPECT_EQ(Controller()->GetDialogController(menu), nullptr) << "closed";
    EXPECT_EQ(PauseCommands(), c.commands);
    EXPECT_EQ(Controller()->GetGameState() == GameController::STATE_SHUTDOWN_TO_MENUS, c.restarted);

    menu = Controller()->CreateDialogView(id, nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
    ASSERT_NE(menu, nullptr);
    Controller()->ButtonPressed(menu, 5001);
    EXPECT_EQ(Controller()->GetDialogController(menu), nullptr);
    EXPECT_EQ(OpenRequests().back(),
              (GSDialogRequest{ZVMakeID("KQ36"), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0}));
  }
}

}  // namespace
