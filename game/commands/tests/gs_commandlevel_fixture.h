#pragma once
// A game level on which commands run as in a single-player game: the game
// controller playing, players 0 (local, so the acting player of every
// bundle) and 1 with gold, the game's message manager holding the level,
// sounds kept instead of played and script procedures that note the agent
// they ran for. What the game reports to the local player reaches a
// FeedRecorder. Decode hands a message to the manager's dispatch as a due
// bundle would; RunFrame runs one whole frame of the frame loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogview.h"
#include "feed_recorder.h"
#include "ge_globaldata.h"
#include "ge_soundmanager.h"
#include "gs_commandprobe.h"
#include "gs_messagemanager.h"
#include "gs_player.h"
#include "gs_seamlog.h"
#include "gslevel_fixture.h"
#include "interfacefactory.h"
#include "rw/tvordvec.h"

// Keeps every sound played; plays nothing.
class CommandSoundRecorder : public GE_SoundManager {
 public:
  struct Played {
    uint32_t sound;
    uint32_t phase;
    bool local;
  };
  GE_Sound* Play(uint32_t sound, uint32_t phase, bool, gmVector3*, bool local) override {
    played.push_back({sound, phase, local});
    return nullptr;
  }
  std::vector<Played> played;
};

class CommandLevelTest : public GSLevelTest {
 public:
  static constexpr int32_t kStartGold = 1000;
  // The procedures a test's scripts may note through, in this order.
  static inline const char* const kNoteNames[] = {"", "Note1", "Note2", "Note3", "Note4", "Note5", "Note6"};

 protected:
  // Script source of the test's own procedures; each calls $NoteN(agent).
  virtual std::string Scripts() const { return ""; }

  std::string LevelSource() const override {
    static const GplNativeFunction kProcs[] = {nullptr, Note<1>, Note<2>, Note<3>, Note<4>, Note<5>, Note<6>};
    for (int i = 1; i <= 6; ++i)
      Functions().RegisterFunction(ZVString(kNoteNames[i]), kProcs[i], NULLTYPE, nullptr, nullptr);
    return std::string(kLevelSource) + Scripts();
  }
  void SetUp() override {
    sNotes.clear();
    GSLevelTest::SetUp();
    controller = PlayingController();
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(level.get());
    for (int32_t p : {0, 1}) {
      players[p] = static_cast<GS_Player*>(level->CreatePlayer(p));
      players[p]->Earn(ATTRIB_TotalGold, kStartGold);
    }
    controller->SetLocalPlayer(0);
    sounds = new CommandSoundRecorder;
    GE_SoundManager::SetInstance(sounds);
    // Selecting a unit opens its panel: a plain one.
    InterfaceFactory::Instance()->SetDialogControllerMaker([](uint32_t, DialogView* view, GenUnit* unit,
                                                              uint32_t extra) {
      return new DialogController(view, unit, extra);
    });
    manager = GSMessageManager::Instance();
    manager->SetLevel(level.get());
    manager->InitMessageManager();
    feed = std::make_unique<FeedRecorder>(0);
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    feed.reset();
    manager->CleanUpMessageManager();
    manager->SetLevel(nullptr);
    controller->DeleteAllDialogs();
    DialogViewManager::DeleteInstance();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    GE_SoundManager::Delete();
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSLevelTest::TearDown();
    GameController::DeleteInstance();
  }

  // The message run as its bundle would run it: the local player acting.
  void Decode(Message* message) { manager->DecodeGSMessage(UseCountedHandle<Message>(message)); }
  // One frame of the loop; what sends sends runs one frame later.
  void RunFrame(const std::function<void()>& sends = [] {}) { RunGameFrame(*manager, frame++, sends); }

  int32_t Gold(int32_t player) { return players[player]->Balance(ATTRIB_TotalGold); }
  // The units of a list, in order.
  std::vector<GenUnit*> Units(uint32_t list) {
    std::vector<GenUnit*> units;
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> all(level->UnitList(list)->GetUnitListVector());
    for (size_t i = 0; i < all->entries(); ++i) units.push_back((*all)[i]);
    return units;
  }
  static bool Logged(const std::string& entry) {
    const auto& log = GS_SeamCallLog();
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  // Procedure n ran for the unit's agent (times).
  static int Noted(int n, GenUnit* unit) {
    const std::string entry = std::string(kNoteNames[n]) + " " + std::to_string(unit->GetAgentID());
    return static_cast<int>(std::count(sNotes.begin(), sNotes.end(), entry));
  }

  GameController* controller = nullptr;
  GSMessageManager* manager = nullptr;
  std::unique_ptr<FeedRecorder> feed;  // player 0 hears
  GS_Player* players[2] = {};
  CommandSoundRecorder* sounds = nullptr;  // owned by the sound manager slot
  int32_t frame = 0;
  static inline std::vector<std::string> sNotes;

 private:
  template <int kWhich>
  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    const int32_t id = cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : -1;
    sNotes.push_back(std::string(kNoteNames[kWhich]) + " " + std::to_string(id));
  }
};
