#pragma once
// The world of the key tests: the game views over the game level, the game
// controller playing with player 0 local, both players with gold, the
// game's message manager holding the level (what a key sends runs a frame
// later, RunFrame), plain panels whose dialog identifiers are logged, and
// the local sounds kept. Press runs one key through the in-game keys and
// tells whether it was used (cleared).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../commands/tests/gs_commandprobe.h"
#include "dialogview.h"
#include "gameviews_fixture.h"
#include "ge_soundmanager.h"
#include "gs_cursor.h"
#include "gs_messagemanager.h"
#include "gs_player.h"
#include "hotkeys.h"
#include "interfacefactory.h"
#include "keyboard.h"
#include "keyboardcontroller.h"

inline std::string KeysIDText(uint32_t id) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((id >> shift) & 0xFF);
  return text;
}

// Every sound played, as "sound phase" ("local" after it when only for
// this machine).
class KeysSoundRecorder : public GE_SoundManager {
 public:
  GE_Sound* Play(uint32_t sound, uint32_t phase, bool, gmVector3*, bool local) override {
    played.push_back(KeysIDText(sound) + " " + KeysIDText(phase) + (local ? " local" : ""));
    return nullptr;
  }
  std::vector<std::string> played;
};

class KeysTest : public GameViewsTest {
 public:
  static constexpr int32_t kGold = 1000;
  static constexpr uint32_t kSele = ZVMakeID("Sele");
  // A type named after a data set of the level's scripts: its units get a
  // script agent, so a building of it stands.
  static constexpr uint32_t kPalace = ZVMakeID("ABJ1");
  static constexpr uint32_t kPanel = ZVMakeID("KQp1");

 protected:
  void SetUp() override {
    GameController::SetInstance(new GameController());
    GameViewsTest::SetUp();
    for (auto request : {GameController::STATE_SETUP_MENUS, GameController::STATE_STARTING,
                         GameController::STATE_PLAYING}) {
      Game()->SetGameState(request);
      Game()->EnterPendingState();
    }
    for (int32_t p : {0, 1}) Player(p)->Earn(ATTRIB_TotalGold, kGold);
    AddTestUnitDesc(kPalace, "Building");
    sounds = new KeysSoundRecorder;
    GE_SoundManager::SetInstance(sounds);
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [this](uint32_t id, DialogView* view, GenUnit* unit, uint32_t extra) {
          opened.push_back(KeysIDText(id));
          return new DialogController(view, unit, extra);
        });
    manager = GSMessageManager::Instance();
    manager->SetLevel(level.get());
    manager->InitMessageManager();
    HotKeyManager::DeleteInstance();
    MakeViews();
    Keyboard::Instance()->ClearKey();
  }
  void TearDown() override {
    HotKeyManager::DeleteInstance();
    Keyboard::Instance()->ClearKey();
    manager->CleanUpMessageManager();
    manager->SetLevel(nullptr);
    Game()->DeleteAllDialogs();
    DialogViewManager::DeleteInstance();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    GE_SoundManager::Delete();
    GameViewsTest::TearDown();
    GameController::DeleteInstance();
  }

  static GameController* Game() { return GameController::Instance(); }
  GS_Player* Player(int32_t p) { return static_cast<GS_Player*>(level->GetPlayer(p)); }
  // The key as this pass's key through the in-game keys; true when it was
  // used.
  static bool Press(int32_t key, int32_t modifiers = 0) {
    Keyboard::Instance()->SetKey(key, modifiers);
    KeyboardController::Instance()->ProcessTacticalKeys(gpRuntimeData);
    return Keyboard::Instance()->GetKey() == 0 && Keyboard::Instance()->GetModifiers() == 0;
  }
  // One frame of the loop; what sends sends runs one frame later.
  void RunFrame(const std::function<void()>& sends = [] {}) { RunGameFrame(*manager, frame++, sends); }
  // A unit with a panel of its own, so selecting it opens one.
  GSUnit* Selectable(int32_t kind, uint32_t type, int32_t player, ZVPoint at = {320, 320}) {
    GSUnit* unit = Alloc(kind, type, player, at);
    unit->Attributes().Insert(ATTRIB_DialogID, static_cast<int32_t>(kPanel));
    return unit;
  }
  GSUnit* Palace(int32_t player, ZVPoint at = {320, 320}) {
    return Selectable(GEUNIT_KIND_BUILDING, kPalace, player, at);
  }
  static GenUnit* Selected() { return Game()->mSelectedUnit; }
  static uint32_t Mode() { return GS_Cursor::Instance()->GetCurrentTemplateID(); }
  // The main view's position with the scroll it has yet to make.
  static LongPoint MainPos() {
    const LongPoint pos = Iso(0)->ViewPos(), pending = Iso(0)->PendingScroll();
    return {pos.x + pending.x, pos.y + pending.y};
  }

  // Where centring the main view on the world point puts it; the view is
  // then moved away to a corner of the map.
  static LongPoint MainCentredOn(ZVPoint at) {
    gGameviewControllerInstance->Center(at, GameviewController::GAMEVIEW_MAIN);
    const LongPoint centred = MainPos();
    MoveMainAway();
    return centred;
  }
  static void MoveMainAway() {
    gGameviewControllerInstance->Center(ZVPoint{64, 64}, GameviewController::GAMEVIEW_MAIN);
  }

  KeysSoundRecorder* sounds = nullptr;  // owned by the sound manager slot
  GSMessageManager* manager = nullptr;
  std::vector<std::string> opened;  // panels, in opening order
  int32_t frame = 0;
};
