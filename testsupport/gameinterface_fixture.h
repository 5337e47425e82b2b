#pragma once
// The world of the game interface's tests (panels, message boxes, setup
// menus), on top of the game level fixture:
//   - the real dialog toolkit (DialogToolkit's library: font kFont, tiles,
//     image kImage, key names) on a 640 × 480 5-6-5 memory screen that is
//     also the play surface (gPlayOffport); more libraries of templates
//     through AddTemplates;
//   - the real GameController with its dialog registry; every open request
//     is kept (OpenRequests), also one that opens nothing; in-game strings
//     and the local player are the test's (SetInGameString, SetLocalPlayer);
//   - a small level of the game's own objects (MakeSmallLevel);
//   - input through the key and mouse queues with a pointer of the test's
//     own (no SDL state), time frozen and moved by the test;
//   - the commands the senders hand over (Sent), kept, never run.
// Every global is put back at TearDown; the registry's dialogs are closed.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialog_fixture.h"
#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_playdata.h"
#include "urectlist.h"
#include "zvdialogmanager.h"
#include "gs_player.h"
#include "gslevel_fixture.h"
#include "sent_commands.h"
#include "smnu_writer.h"
#include "test_screen.h"
#include "zvevents.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace gitest {

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;

// The units MakeSmallLevel places; kinds are the level's list numbers
// (0 buildings, 1 mobile units, 4 reward flags, 7 off-map lairs).
struct SmallLevel {
  GSUnit* hero = nullptr;      // player 0, kind 1, GetUnitType 1
  GSUnit* henchman = nullptr;  // player 0, kind 1, GetUnitType 2; in the guild's list 1
  GSUnit* guild = nullptr;     // player 0, kind 0, GetUnitType 3: list 1 one child, list 2 two, list 100 the hero
  GSUnit* monster = nullptr;   // player 1, kind 1, GetUnitType 4
  GSUnit* dead = nullptr;      // player 0, kind 1, GetUnitType 1, health state 3
  GSUnit* flag = nullptr;      // player 0, kind 4
  GSUnit* lair = nullptr;      // player 1, kind 7
  std::vector<GSUnit*> stored;  // the guild's list 2
};

}  // namespace gitest

class GameInterfaceTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    if (HasFatalFailure()) return;
    // The fixture's level is the game's client level, as in a running game.
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(level.get());
    toolkit.Start();
    if (HasFatalFailure()) return;
    screen = std::make_unique<dlgtest::TestScreen>(gitest::kScreenWidth, gitest::kScreenHeight);
    mSavedPlay = gPlayOffport, mSavedPlayWidth = gPlayWidth, mSavedPlayHeight = gPlayHeight;
    gPlayOffport = &screen->port;
    gPlayWidth = gitest::kScreenWidth, gPlayHeight = gitest::kScreenHeight;
    // The toolkit's own manager over the screen: templates come from the
    // libraries the test adds, never blank ones.
    ZVDialogManager::SetInstance(new ZVDialogManager(0, &screen->port));
    ZVDialogManager::Instance()->GetUpdateRectList()->SetMax(0, 0, gPlayWidth, gPlayHeight);
    // The queues are the test's: nothing pumps SDL into them.
    mSavedPump = glProcessSystemEvents;
    glProcessSystemEvents = 0;
    KFlush();
    MSFlush();
    ZVInput_SetTestState(&pointer);
    mNow = 1000;
    ZVMilliTick_SetTestTime(mNow);
  }
  void TearDown() override {
    GameController::Instance()->DeleteAllDialogs();
    DialogViewManager::DeleteInstance();
    mSent.reset();
    ZVInput_SetTestState(nullptr);
    KFlush();
    MSFlush();
    glProcessSystemEvents = mSavedPump;
    gPlayOffport = mSavedPlay, gPlayWidth = mSavedPlayWidth, gPlayHeight = mSavedPlayHeight;
    screen.reset();
    toolkit.Stop();
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSLevelTest::TearDown();
    GameController::DeleteInstance();
  }

  // ---- templates
  // A library of the templates, by identifier, written into the home
  // folder and opened after the others; null when it could not be.
  ZVLibHeader* AddTemplates(std::vector<std::pair<uint32_t, SmnuWriter>> templates) {
    ZVLibBuilder b;
    for (auto& t : templates) b.AddEntry(ZVMakeID("SMNU"), t.first, "template", t.second.ToBytes());
    const std::string name = "templates" + std::to_string(++mLibraries) + ".vrk";
    if (b.WriteFile(name.c_str()) != 0) return nullptr;
    return ZVLibManager::Instance()->AddLibrary(name.c_str());
  }
  // A template of one dialog at (x, y) of that size with a button of each
  // given identifier, 20 × 10 pixels each, in a row 10 pixels in.
  static SmnuWriter ButtonsTemplate(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<int32_t> buttons) {
    SmnuWriter t;
    t.Record(SMNU_DIALOG).Rect(x, y, w, h);
    int32_t left = 10;
    for (int32_t id : buttons) {
      t.Record(0).Rect(left, 10, 20, 10).Part(SMNU_ID, {id});  // item type 0: a button
      left += 30;
    }
    return t;
  }

  // ---- the game controller
  static GameController* Controller() { return GameController::Instance(); }
  static const std::vector<GSDialogRequest>& OpenRequests() { return Controller()->mOpenRequests; }
  static void SetInGameString(int32_t index, const char* text) { Controller()->mStrings[index] = ZVString(text); }
  // Makes the level's players 0 to number as needed; number is the local one.
  void SetLocalPlayer(int32_t number) {
    for (int32_t i = 0; i <= number; ++i) {
      if (level->GetPlayer(i) == nullptr) {
        ASSERT_NE(level->CreatePlayer(i), nullptr);
      }
    }
    Controller()->SetLocalPlayer(number);
  }
  GS_Player* LocalPlayer() { return Controller()->GetLocalPlayer(); }

  // ---- the level
  gitest::SmallLevel MakeSmallLevel() {
    gitest::SmallLevel l;
    for (int32_t i = 0; i < 2; ++i)
      if (level->GetPlayer(i) == nullptr) level->CreatePlayer(i);
    l.hero = Unit(1, kVehicle, 0, "Hero", {100, 100});
    l.henchman = Unit(1, kVehicle, 0, "Henchman", {120, 100});
    l.guild = Unit(0, kBuilding, 0, "Building", {200, 200});
    l.monster = Unit(1, kVehicle, 1, "Monster", {300, 300});
    l.dead = Unit(1, kVehicle, 0, "Hero", {140, 100});
    l.flag = Unit(4, kFlag, 0, nullptr, {160, 160});
    l.lair = Unit(7, kLair, 1, "Plain", {400, 400});  // a building kind without agent counts as dead
    if (!l.hero || !l.henchman || !l.guild || !l.monster || !l.dead || !l.flag || !l.lair) {
      ADD_FAILURE() << "a unit of the small level could not be made";
      return l;
    }
    l.dead->MarkAsDead();
    for (GSUnit* u : {l.hero, l.henchman, l.guild, l.monster, l.flag, l.lair}) {
      u->AlterAttribute(ATTRIB_MaxHP, 20);
      u->AlterAttribute(ATTRIB_HP, 20);
    }
    l.hero->AlterAttribute(ATTRIB_HP, 7);  // wounded
    l.guild->UnitContainers().Add(l.henchman, l.guild, 1);
    for (int32_t i = 0; i < 2; ++i) {
      l.stored.push_back(Unit(1, kVehicle, 0, nullptr, {220 + 10 * i, 220}));
      l.guild->UnitContainers().Add(l.stored.back(), l.guild, 2);
    }
    l.guild->UnitContainers().Add(l.hero, l.guild, 100);
    return l;
  }
  // A unit of the kind and type for the player; its agent of the data set
  // (none for null) decides what GetUnitType answers.
  GSUnit* Unit(int32_t kind, uint32_t type, int32_t player, const char* dataSet, ZVPoint at) {
    GSUnit* unit = Alloc(kind, type, player, at);
    if (unit != nullptr && dataSet != nullptr) unit->SetAgentID(Agent(dataSet).GetID());
    return unit;
  }

  // ---- input and time
  // The pointer at the point (what the direct mouse functions answer).
  void PointAt(int32_t x, int32_t y) {
    pointer.x = x, pointer.y = y;
    ZVInput_SetTestState(&pointer);
  }
  // A press or release of the button (1 left, 2 right) at the point: queued,
  // with the pointer there and the button held or not.
  void Press(int32_t x, int32_t y, int32_t button = 1) {
    PointAt(x, y);
    pointer.buttons |= button == 2 ? 4 : 1;  // SDL's masks: left 1, right 4
    ZVInput_SetTestState(&pointer);
    ZVMouse_AddToBuffer(button == 2 ? kZVMouseRightPress : kZVMouseLeftPress, 0, x, y);
  }
  void Release(int32_t x, int32_t y, int32_t button = 1) {
    PointAt(x, y);
    pointer.buttons &= static_cast<uint8_t>(~(button == 2 ? 4 : 1));
    ZVInput_SetTestState(&pointer);
    ZVMouse_AddToBuffer(button == 2 ? kZVMouseRightRelease : kZVMouseLeftRelease, 0, x, y);
  }
  static void Key(uint16_t code, uint16_t modifiers = 0) { KAdd(code, modifiers); }
  // The frozen clock moved on by ms.
  void Advance(uint32_t ms) {
    mNow += ms;
    ZVMilliTick_SetTestTime(mNow);
  }
  uint32_t Now() const { return mNow; }

  // ---- commands
  // The kept commands; installed at the first call.
  SentCommands& Sent() {
    if (!mSent) mSent.emplace();
    return *mSent;
  }

  dlgtest::DialogToolkit toolkit;
  std::unique_ptr<dlgtest::TestScreen> screen;
  ZVInputTestState pointer;

 private:
  ZVOffport* mSavedPlay = nullptr;
  int32_t mSavedPlayWidth = 0, mSavedPlayHeight = 0;
  int32_t mSavedPump = 0;
  uint32_t mNow = 0;
  int32_t mLibraries = 0;
  std::optional<SentCommands> mSent;
};
