// The end of a game on the interface harness: GameOver, the sequence polled
// frame by frame with the clock moved by the test, a sound fake that plays
// until the test stops it, and the two end-game dialogs.
#include "endgame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "gameinterface_fixture.h"
#include "item_text.h"
#include "ge_musicmanager.h"
#include "ge_soundmanager.h"
#include "gs_interfaceservices.h"
#include "gsnetworkdata.h"
#include "questdata.h"
#include "sent_commands.h"
#include "sounddesc.h"
#include "zvstrtbl.h"

namespace {

constexpr uint32_t kQuest = ZVMakeID("QST1");

// Keeps what is played locally; every kept sound plays on a recording
// buffer until the test stops it.
class EndSounds : public GE_SoundManager {
 public:
  EndSounds() {
    auto* engine = new SoundDesc_General_Engine;
    SoundPhase phase;
    phase.mID = ZVMakeID("GVS5");
    phase.mWaveID = 1;
    engine->mPhases.push_back(phase);
    desc = std::make_unique<SoundDesc>(ZVMakeID("RA2x"), 1, "end");
    desc->SetEnginePart(engine);
  }
  GE_Sound* PlayLocal(uint32_t sound, uint32_t phase, bool keep, gmVector3*) override {
    played.push_back({sound, phase});
    if (!keep) return nullptr;
    auto* made = new GE_Sound(desc.get(), phase);
    if (made->GetSndBuffer() != nullptr) made->GetSndBuffer()->Play(false);
    sounds.push_back(made->GetSndBuffer());
    return made;
  }
  void StopAll() override { ++stopAlls; }
  // Frees what the sequence released to its buffers.
  void FreeReleased() {
    for (ZVSndBuffer* b : sounds)
      if (b != nullptr) GESndFreeCallback(b);
  }
  std::unique_ptr<SoundDesc> desc;
  std::vector<std::pair<uint32_t, uint32_t>> played;
  std::vector<ZVSndBuffer*> sounds;
  int32_t stopAlls = 0;
};

std::string TableBytes(uint32_t id, const char* text) {
  ZVStringStrTbl table;
  table.HasIDs(true);
  ZVString s(text);
  table.Append(&s, id);
  std::ostringstream bytes;
  obstream out(bytes);
  table.Serialize(out);
  return bytes.str();
}

using viewtest::ItemText;

class EndGameTest : public GameInterfaceTest {
 protected:
  std::string LevelSource() const override {
    return std::string(kLevelSource) + "const #EndGameFadeDelay = 5000\n";
  }

  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    toolkit.InstallSounds();
    sounds = new EndSounds;
    GE_SoundManager::SetInstance(sounds);
    AddTestUnitDesc(ZVMakeID("MVa3"), "unit");
    std::vector<std::pair<uint32_t, SmnuWriter>> templates;
    templates.emplace_back(ZVMakeID("KQ11"), ButtonsTemplate(100, 100, 200, 60, {8005, 5000, 5501, 5502, 5503}));
    if (EndDialogs()) {
      templates.emplace_back(ZVMakeID("KQ60"), ButtonsTemplate(100, 100, 300, 60, {8005, 8730, 5000, 5002, 5010, 3}));
      templates.emplace_back(ZVMakeID("KQ61"),
                             ButtonsTemplate(100, 100, 300, 60, {8005, 8730, 5000, 5002, 5010, 5020, 4055}));
    }
    ASSERT_NE(AddTemplates(std::move(templates)), nullptr);
    ZVLibBuilder b;
    b.AddEntry(ZVMakeID("STRT"), ZVMakeID("LOSX"), "defeats", TableBytes(kQuest, "Lost the quest"));
    ASSERT_EQ(b.WriteFile("defeats.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("defeats.vrk"), nullptr);
    GetQuestData()->SetCurrentQuest(kQuest);
    SimpleMenu::SetRunHook([this](SimpleMenu& box) {
      boxes.push_back(ItemText(box, 8005) + "/" + ItemText(box, 5000));
      return 5503;
    });
    SetLocalPlayer(0);
    for (auto s : {GameController::STATE_SETUP_MENUS, GameController::STATE_STARTING, GameController::STATE_PLAYING}) {
      Controller()->SetGameState(s);
      Controller()->EnterPendingState();
    }
    // A picture to darken.
    for (int32_t y = 0; y < screen->Height(); ++y)
      std::memset(screen->port.GetSurfacePtr(0, y), 0xFF, 2 * static_cast<size_t>(screen->Width()));
  }
  // Whether the templates of "KQ60" and "KQ61" are there.
  virtual bool EndDialogs() const { return true; }
  void TearDown() override {
    SimpleMenu::SetRunHook(nullptr);
    Controller()->DeleteAllDialogs();
    EndGameSequence::DeleteInstance();
    sounds->FreeReleased();
    GE_SoundManager::SetInstance(nullptr);
    GE_MusicManager::DeleteInstance();
    GSNetworkData::ResetInstance();
    gGameIsFadingScreen = 0;
    GameInterfaceTest::TearDown();
  }

  // The game over for the local player, in state 8.
  EndGameSequence* EndGame(bool won, ZVPoint at) {
    GameOver(0, won, at);
    EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_GAME_OVER);
    Controller()->EnterPendingState();
    return EndGameSequence::Instance();
  }
  // Polls every ms until the sequence leaves the fade; the fade steps
  // counted at each poll, and the time it took.
  uint32_t FadeUntilDialog(EndGameSequence* s, uint32_t ms, int32_t stopSoundAtStep = -1) {
    const uint32_t start = Now();
    for (int32_t i = 0; i < 1000 && s->GetState() == EndGameSequence::kFade; ++i) {
      Advance(ms);
      s->Poll();
      if (s->GetFadeSteps() == stopSoundAtStep && s->GetSound() != nullptr) s->GetSound()->GetSndBuffer()->Stop();
    }
    return Now() - start;
  }

  EndSounds* sounds = nullptr;  // the sound manager slot's
  std::vector<std::string> boxes;
};

// A defeat plays its sound, shows no message and fades at once; steps come
// more than 75 ms apart, at least 15 of them, and never end while the sound
// plays. Then "KQ61" opens over the paused game.
TEST_F(EndGameTest, DefeatFadesAtOnceInStepsUntilTheSoundEnds) {
  EndGameSequence* s = EndGame(false, ZVPoint{40, 40});
  s->Poll();
  EXPECT_EQ(sounds->played, (std::vector<std::pair<uint32_t, uint32_t>>{{ZVMakeID("RA27"), ZVMakeID("GVS5")}}));
  EXPECT_EQ(sounds->stopAlls, 1);
  EXPECT_EQ(s->GetState(), EndGameSequence::kFade);

  const uint16_t before = screen->At(5, 5);
  Advance(75);
  s->Poll();
  EXPECT_EQ(s->GetFadeSteps(), 0) << "75 ms are not enough";
  EXPECT_EQ(gGameIsFadingScreen, 1);
  Advance(1);
  s->Poll();
  EXPECT_EQ(s->GetFadeSteps(), 1);
  EXPECT_LT(screen->At(5, 5), before) << "the picture darkens";
  const uint16_t once = screen->At(5, 5);
  Advance(76);
  s->Poll();
  EXPECT_LT(screen->At(5, 5), once) << "and darkens further at every step";

  // The sound plays on for 40 steps: the fade waits for it and ends at the
  // step after.
  FadeUntilDialog(s, 76, 40);
  EXPECT_EQ(s->GetFadeSteps(), 41);
  EXPECT_TRUE(boxes.empty());

  s->Poll();
  EXPECT_EQ(OpenRequests().back(),
            (GSDialogRequest{ZVMakeID("KQ61"), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0}));
  EXPECT_EQ(gGameIsFadingScreen, 0);
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_PAUSED);
}

// With the sound over early the fade still makes its 15 steps.
TEST_F(EndGameTest, FadeMakesFifteenStepsWhenTheSoundEndsEarly) {
  EndGameSequence* s = EndGame(false, ZVPoint{0, 0});
  s->Poll();
  FadeUntilDialog(s, 76, 2);
  EXPECT_EQ(s->GetFadeSteps(), EndGameSequence::kFadeSteps);
}

// A victory shows its message; at a place it puts a marker there and lets
// "#EndGameFadeDelay" pass before fading, at (0, 0) neither.
TEST_F(EndGameTest, VictoryMarksAndWaitsOnlyAtAPlace) {
  struct Case {
    ZVPoint at;
    size_t markers;
    uint32_t firstStepAfter;  // ms of 1 ms polls after the centring
  };
  const Case cases[] = {{{0, 0}, 0, 1}, {{300, 300}, 1, 5076}};
  SetInGameString(310, "Victory");
  SetInGameString(309, "You won");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    const size_t units = Members(1).size();
    EndGameSequence* s = EndGame(true, c.at);
    s->Poll();
    EXPECT_EQ(sounds->played.back(), (std::pair<uint32_t, uint32_t>{ZVMakeID("RA26"), ZVMakeID("GVS5")}));
    EXPECT_EQ(Members(1).size() - units, c.markers);
    EXPECT_EQ(s->GetState(), EndGameSequence::kVictoryMessage);
    s->Poll();
    EXPECT_EQ(boxes, std::vector<std::string>{"Victory/You won"});
    s->Poll();
    ASSERT_EQ(s->GetState(), EndGameSequence::kFade);
    const uint32_t start = Now();
    while (s->GetFadeSteps() == 0 && Now() - start < 10000) {
      Advance(1);
      s->Poll();
    }
    EXPECT_EQ(Now() - start, c.firstStepAfter);
    // Next game.
    s->GetSound()->GetSndBuffer()->Stop();
    FadeUntilDialog(s, 76);
    s->Poll();
    EXPECT_EQ(OpenRequests().back().dialogID, ZVMakeID("KQ60"));
    Controller()->DeleteAllDialogs();
    EXPECT_NE(EndGameSequence::Instance(), s);
    EXPECT_EQ(EndGameSequence::Instance()->GetState(), EndGameSequence::kStart) << "closing starts afresh";
    boxes.clear();
    Controller()->EnterPendingState();
    Controller()->SetGameState(GameController::STATE_PLAYING);
    Controller()->EnterPendingState();
  }
}

// Going on playing exists only after a victory: it resumes with the
// scripts' last track above 1, else track 3. On "KQ61" the item only
// closes; there the quest's defeat text shows.
TEST_F(EndGameTest, GoingOnPlayingOnlyAfterAVictory) {
  GE_MusicManager* music = GE_MusicManager::Instance();
  struct Case {
    const char* dialog;
    int32_t lastTrack;
    GameController::GAME_STATE asked;
    int32_t track;
  };
  const Case cases[] = {{"KQ60", 5, GameController::STATE_PLAYING, 5},
                        {"KQ60", 1, GameController::STATE_PLAYING, 3},
                        {"KQ61", 5, GameController::STATE_NONE, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.lastTrack));
    music->Stop(false);
    music->SetGPLLastPlayTrack(c.lastTrack);
    const uint32_t id = ZVMakeID(c.dialog[0], c.dialog[1], c.dialog[2], c.dialog[3]);
    DialogView* view = Controller()->CreateDialogView(id, nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_PAUSED);
    if (id == ZVMakeID("KQ61")) {
      EXPECT_EQ(ItemText(*view, 4055), "Lost the quest");
    }
    Controller()->EnterPendingState();
    Controller()->ButtonPressed(view, 5010);
    EXPECT_EQ(Controller()->GetDialogController(view), nullptr) << "closed";
    EXPECT_EQ(Controller()->GetPendingGameState(), c.asked);
    EXPECT_EQ(music->GetCurrentlyRequestedTrack(), c.track);
    Controller()->EnterPendingState();
  }
}

// In a network session the fade's first step takes the player out of the
// network, and the defeat dialog offers no restart.
TEST_F(EndGameTest, NetworkDefeatLeavesTheNetworkAndOffersNoRestart) {
  struct NetworkManager : GSRecordingMessageManager {
    NetworkManager() { networkGame = 1; }
  };
  GSMessageManager::SetInstance(new NetworkManager);
  EndGameSequence* s = EndGame(false, ZVPoint{0, 0});
  s->Poll();
  Advance(76);
  s->Poll();
  ASSERT_EQ(s->GetFadeSteps(), 1);
  EXPECT_TRUE(GSMessageManager::Instance()->GetRemoveSelfFromNetworkAtEndOfFrame());
  s->GetSound()->GetSndBuffer()->Stop();
  FadeUntilDialog(s, 76);
  DialogView* view = nullptr;
  DialogView::SetItemMessageHook([&view](DialogView& v, const GSItemMessage&) {
    if (v.GetDialogID() == ZVMakeID("KQ61")) view = &v;
  });
  s->Poll();
  DialogView::SetItemMessageHook(nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ItemText(*view, 5020), "");
  EXPECT_TRUE(view->FindID(5020)->IsDisabled());
  EXPECT_EQ(ItemText(*view, 4055), "Lost the quest");
  Controller()->DeleteAllDialogs();
  GSMessageManager::DeleteInstance();
}

// The local player's end counts only while the game is played: declared
// again once it is over, or while it is paused, it changes nothing.
TEST_F(EndGameTest, LocalEndOutsidePlayChangesNothing) {
  EndGameSequence* s = EndGame(true, ZVPoint{0, 0});
  GameOver(0, false, ZVPoint{0, 0});
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_NONE);
  EXPECT_TRUE(s->GetWon());

  Controller()->SetGameState(GameController::STATE_PAUSED);
  Controller()->EnterPendingState();
  GameOver(0, false, ZVPoint{0, 0});
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_NONE);
  EXPECT_TRUE(s->GetWon());
}

// Without the end dialog's template the quest ends instead of the game
// staying over.
class EndGameWithoutDialogsTest : public EndGameTest {
 protected:
  bool EndDialogs() const override { return false; }
};

TEST_F(EndGameWithoutDialogsTest, MissingEndDialogEndsTheQuest) {
  EndGameSequence* s = EndGame(false, ZVPoint{0, 0});
  s->Poll();
  s->GetSound()->GetSndBuffer()->Stop();
  FadeUntilDialog(s, 76);
  s->Poll();
  EXPECT_EQ(Controller()->GetGameState(), GameController::STATE_SHUTDOWN_TO_MENUS);
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_SETUP_MENUS);
  EXPECT_EQ(gGameIsFadingScreen, 0);
}

// The defeat text that fits its box shows no scroll bar beside it.
TEST_F(EndGameWithoutDialogsTest, DefeatTextThatFitsHasNoScrollBar) {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(120, 80, 400, 320);
  t.Record(DLGITEM_TEXTBOX).Rect(100, 50, 260, 190).Part(SMNU_ID, {4055});
  t.Record(DLGITEM_SCROLLBAR).Rect(362, 50, 16, 190).Part(SMNU_ID, {9101});
  t.Record(DLGITEM_BUTTON).Rect(20, 270, 110, 28).Part(SMNU_ID, {5000});
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ61"), t}}), nullptr);
  DialogView* view = Controller()->CreateDialogView(ZVMakeID("KQ61"), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ItemText(*view, 4055), "Lost the quest");
  ASSERT_NE(view->FindID(9101), nullptr);
  EXPECT_LE(view->FindID(9101)->IsVisible(), 0);
}

// Another player's end is told once and that player dropped; a player
// already dropped, one without a map entry and an index outside the map
// get nothing.
TEST_F(EndGameTest, AnotherPlayersEndIsToldOnceAndDropsThem) {
  SetInGameString(299, "Note");
  SetInGameString(297, "%s won");
  SetInGameString(296, "%s lost");
  Sent();
  GSNetworkData* network = GSNetworkData::Instance();
  network->SetPlayerMapEntry(1, 77);
  network->SetPlayerMapEntry(2, 78);
  const std::string one = network->GetPlayerName(1).data() != nullptr ? network->GetPlayerName(1).data() : "";
  const std::string two = network->GetPlayerName(2).data() != nullptr ? network->GetPlayerName(2).data() : "";
  GameOver(1, true, ZVPoint{0, 0});
  GameOver(1, false, ZVPoint{0, 0});
  GameOver(2, false, ZVPoint{0, 0});
  for (int32_t index : {5, 200, -3, 102}) GameOver(index, true, ZVPoint{0, 0});
  EXPECT_EQ(boxes, (std::vector<std::string>{"Note/" + one + " won", "Note/" + two + " lost"}));
  EXPECT_NE(Sent().Manager().IsPlayerDropped(77), 0);
  EXPECT_NE(Sent().Manager().IsPlayerDropped(78), 0);
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_NONE);
}

}  // namespace
