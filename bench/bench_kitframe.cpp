// One whole game frame of the kit's quest, with its scripted units acting:
// the compiled kit tree (the datakit target's output) started in this
// process as the game starts it (platform, settings, services, the game's
// data), the main menu's new quest and the quest start menu answered by
// pushed keys as the kit's run tests answer them, then the quest played
// frame by frame through GameController::TacticalLoop with the pacing
// off: the frame's bundles, the level's run with the script scheduler,
// and the interface pass, which redraws what changed of the 640 x 480
// play picture. A second run invalidates the whole interface before each
// frame, so that every frame redraws all of it, as after a jump of the
// view.
//
// Once the quest plays, 100, 500 or 1,000 units of the kit's own kinds are
// made through the game's creation routine for scripted units (the one the
// spawning built-in calls, free of cost, image set 8), so each gets its
// script object and its threads from the kit's new-unit script as any
// spawned unit does: warriors, rangers, wizards, peasants and guards of
// player 0, monsters and wolves of player 7, half each, placed at random
// around the palace and around the monsters' buildings in the wild. What
// they then do is whatever the kit's scripts make them do.
//
// Before anything is timed, every made unit must have its script object,
// and a warm-up of 120 frames (6 s of game time, so that every 4-second
// thread came due at least once) must advance the tick by a frame's ticks
// each, run script instructions in the scheduler and move at least a
// tenth of the made units; otherwise the benchmark stops with an error
// and its ratio row fails instead of showing a figure. Every timed frame must
// leave the quest playing. Each count and run plays a quest of its own,
// started anew from the same map seed, so that the runs time frames of
// the same age.
//
// The peer is the frame's budget, 50 ms: the ratio row is the budget over
// the CPU time of one frame, goal at least 20 (a frame under 2.5 ms) at
// 500 units, for both runs; 100 and 1,000 units are reported beside them.
//
// Run with --benchmark_repetitions=3 for the medians, pinned to one core.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "ge_globaldata.h"
#include "ge_interface.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gplinterpreterutility.h"
#include "gs_startup.h"
#include "gs_unitkinds.h"
#include "gsnetworkdata.h"
#include "interfacecontroller.h"
#include "map_support.h"
#include "obj_list.h"
#include "ratio.h"
#include "urectlist.h"
#include "vehicles.h"
#include "zvapp.h"
#include "zvattriblist.h"
#include "zvdialogdefs.h"
#include "zvfourcc.h"

namespace {

using GC = GameController;

constexpr uint32_t kMapSeed = 1;
constexpr int32_t kWarmFrames = 120;
constexpr int32_t kCellSize = 32;      // world units a map cell
constexpr uint32_t kSpawnImageSet = 8;  // as the spawning built-in passes it
constexpr int32_t kMonsters = 7;        // the monsters' player

// The kinds made, in turn: half of player 0, half of the monsters.
struct Kind {
  uint32_t type;
  int32_t player;
};
const Kind kKinds[] = {
    {ZVMakeID("AVw1"), 0},         {ZVMakeID("BVm1"), kMonsters}, {ZVMakeID("AVr1"), 0},
    {ZVMakeID("BVw1"), kMonsters}, {ZVMakeID("AVz1"), 0},         {ZVMakeID("BVm1"), kMonsters},
    {ZVMakeID("AVp1"), 0},         {ZVMakeID("BVw1"), kMonsters}, {ZVMakeID("AVg1"), 0},
    {ZVMakeID("BVm1"), kMonsters},
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_kitframe: %s\n", why.c_str());
  std::exit(1);
}

// A key press as the player's keyboard puts it in SDL's queue.
void PushKey(SDLKey sym, uint16_t unicode) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.unicode = unicode;
  if (SDL_PushEvent(&e) != 0) Fail("SDL refused a key press");
}

GE_Level* Level() { return gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr; }

// The home folder the game writes its log and settings into, removed at
// the program's end.
struct Home {
  Home() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/bench_kitframeXXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("no temporary home folder");
    path = pattern;
  }
  ~Home() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// Set while a quest is wanted: the main menu's next showing presses its
// new-quest key once.
bool sWantQuest = false;

// The game's start-up on the kit tree, once for the program: its stages as
// the program's own entry runs them, with the dummy drivers and the
// temporary home. The menus' hooks start a new quest on the map seed
// when one is wanted.
void StartProgram() {
  static Home home;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("HOME", home.path.c_str(), 1);
  setenv("TLVDEMO_DATA", KIT_TREE "/", 1);
  ZVLinuxApp_SetHomeOverride(home.path.c_str());

  DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
    if (sWantQuest && view.GetDialogID() == ZVMakeID("KQ29") && m.item == 3 && m.message == DLGMSG_SET_TEXT_STRING) {
      sWantQuest = false;
      PushKey(SDLK_n, 'n');
    }
  });
  SimpleMenu::SetRunHook([](SimpleMenu& menu) {
    if (menu.GetDialogID() == ZVMakeID("KQ44")) {
      GSNetworkData::Instance()->SetRandomSeed(kMapSeed);
      PushKey(SDLK_RETURN, '\r');
    }
    return menu.GetItem();
  });
  GC::SetFramePacing(false);

  static char* argv[] = {const_cast<char*>("tlv_demo"), const_cast<char*>("-w"), nullptr};
  GS_StartPlatform(2, argv);
  if (!GS_ReadSettings(2, argv) || !GS_StartServices() || !GS_StartGame()) Fail("the game did not start");
  GC::Instance()->SetGameState(GC::STATE_SETUP_MENUS);
}

// The main loop's passes until the quest plays (the menus, the game's
// start), or until the running quest is down and the menus show.
void PassesUntil(GC::GAME_STATE wanted) {
  GC* game = GC::Instance();
  for (int32_t pass = 0; pass < 10000; ++pass) {
    game->AnswerQuitRequest();
    game->EnterPendingState();
    const GC::GAME_STATE state = game->GetGameState();
    if (state == wanted) return;
    switch (state) {
      case GC::STATE_SETUP_MENUS:
        game->GetInterfaceController()->RunASetupMenu(0);
        break;
      case GC::STATE_STARTING:
        game->StartGame();
        break;
      case GC::STATE_PLAYING:
      case GC::STATE_PAUSED:
      case GC::STATE_GAME_OVER:
        game->SetGameState(GC::STATE_SETUP_MENUS);
        break;
      case GC::STATE_SHUTDOWN_TO_MENUS:
      case GC::STATE_SHUTDOWN_TO_QUIT:
      case GC::STATE_SHUTDOWN_TO_LOAD:
        game->ShutdownGame();
        break;
      default:
        Fail("the main loop reached state " + std::to_string(state));
    }
  }
  Fail("the main loop never reached state " + std::to_string(wanted));
}

// One frame as the main loop plays it; with wholeRedraw the interface
// redraws all of its picture.
void Frame(bool wholeRedraw = false) {
  if (wholeRedraw)
    if (GE_Interface* gi = GE_GetInterface()) gi->Invalidate(nullptr, gDrawPage);
  GC* game = GC::Instance();
  game->TacticalLoop();
  game->EnterPendingState();
}

std::vector<GenUnit*> UnitsOf(uint32_t list) {
  std::vector<GenUnit*> units;
  GEUnitList* all = Level()->UnitList(list);
  if (all == nullptr) return units;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> snapshot(all->GetUnitListVector());
  for (size_t i = 0; i < snapshot->entries(); ++i) units.push_back((*snapshot)[i]);
  return units;
}

// The kit's quest with its made units, playing; the one before goes down
// first.
class Quest {
 public:
  Quest(int32_t count, bool wholeRedraw) : mCount(count), mWholeRedraw(wholeRedraw) {
    static bool started = false;
    if (!started) StartProgram();
    started = true;
    sWantQuest = true;
    PassesUntil(GC::STATE_PLAYING);
    // A frame first, as in play: the quest's own units take their first turn.
    Frame();
    Populate();
  }
  ~Quest() { PassesUntil(GC::STATE_SETUP_MENUS); }

  bool Is(int32_t count, bool wholeRedraw) const { return mCount == count && mWholeRedraw == wholeRedraw; }

  // The warm-up and its checks, once for the quest; empty when they pass,
  // else what failed.
  std::string Checked() {
    if (mChecked) return "";
    mChecked = true;
    if (mWithoutAgent != 0) return std::to_string(mWithoutAgent) + " made units have no script object";
    const uint32_t tick = gGameSyncTick;
    const int32_t perFrame = GE_GlobalData::Instance()->GetTickPerFrame();
    int64_t instructions = 0;
    for (int32_t f = 0; f < kWarmFrames; ++f) {
      // An idle scheduler leaves the count as it was: cleared first, it
      // holds this frame's instructions alone.
      g_accumulatedFramesOfExecution = 0;
      Frame(mWholeRedraw);
      if (GC::Instance()->GetGameState() != GC::STATE_PLAYING) return "the quest ended during the warm-up";
      instructions += g_accumulatedFramesOfExecution;
    }
    if (gGameSyncTick - tick != static_cast<uint32_t>(kWarmFrames * perFrame))
      return "the warm-up did not advance the tick by a frame's ticks each";
    if (instructions == 0) return "the scheduler ran no script instruction over the warm-up";
    int32_t moved = 0;
    for (const Made& m : mMade) {
      GenUnit* u = Level()->FindUnitID(m.id);
      if (u == nullptr || u->IsRemoved()) continue;
      const ZVPoint now = u->GetPos2D();
      moved += now.x != m.at.x || now.y != m.at.y;
    }
    std::fprintf(stderr, "%d units: %lld script instructions in %d warm-up frames, %d of them moved, %d alive\n",
                 mCount, static_cast<long long>(instructions), kWarmFrames, moved, Alive());
    if (moved < mCount / 10) return "fewer than a tenth of the units moved over the warm-up";
    return "";
  }

  // The made units still on the level.
  int32_t Alive() const {
    int32_t alive = 0;
    for (const Made& m : mMade) {
      GenUnit* u = Level()->FindUnitID(m.id);
      alive += u != nullptr && !u->IsRemoved();
    }
    return alive;
  }

 private:
  // The units made, a kind each in turn, around the town and the wild.
  void Populate() {
    GE_Level* level = Level();
    GenUnit* palace = GC::Instance()->GetPalace(0);
    if (level == nullptr || palace == nullptr) Fail("the quest has no level or no palace");
    const ZVPoint town = palace->GetPos2D();
    std::vector<ZVPoint> wild;
    for (GenUnit* u : UnitsOf(GS_LIST_BUILDINGS))
      if (u->GetPlayer() == kMonsters) wild.push_back(u->GetPos2D());
    if (wild.empty()) Fail("the quest has no building of the monsters");
    const int32_t width = level->GetMap()->CellXCount() * kCellSize;
    const int32_t height = level->GetMap()->CellYCount() * kCellSize;

    std::mt19937 rng(static_cast<uint32_t>(mCount));
    // A disc wide enough for the units it takes (about 4 cells each).
    const double radius = kCellSize * (4.0 + std::sqrt(static_cast<double>(mCount)));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const ZVAttribList none;
    const int32_t margin = GSConstructData::Instance()->constructMargin;
    for (int32_t i = 0; i < mCount; ++i) {
      const Kind& kind = kKinds[static_cast<size_t>(i) % std::size(kKinds)];
      // Player 0's units two in three in town, the monsters two in three in
      // the wild.
      const bool inTown = (i / 2) % 3 != 0 ? kind.player == 0 : kind.player != 0;
      const ZVPoint centre = inTown ? town : wild[static_cast<size_t>(i) % wild.size()];
      const double r = radius * std::sqrt(unit(rng)), a = 2 * M_PI * unit(rng);
      ZVPoint at{centre.x + static_cast<int32_t>(r * std::cos(a)), centre.y + static_cast<int32_t>(r * std::sin(a))};
      at.x = std::clamp(at.x, kCellSize, width - 2 * kCellSize);
      at.y = std::clamp(at.y, kCellSize, height - 2 * kCellSize);
      GenUnit* made = CreateVehicle(level, kind.type, kSpawnImageSet, at, kind.player, VEHICLE_FREE, margin, none, 0);
      if (made == nullptr) Fail("unit " + std::to_string(i) + " was not made");
      if (made->GetAgentID() == 0) ++mWithoutAgent;
      mMade.push_back({made->GetID(), made->GetPos2D()});
    }
    std::fprintf(stderr, "%d units made, %d without a script object\n", mCount, mWithoutAgent);
  }

  struct Made {
    uint32_t id;
    ZVPoint at;  // where it was made
  };
  int32_t mCount;
  bool mWholeRedraw;
  std::vector<Made> mMade;
  int32_t mWithoutAgent = 0;
  bool mChecked = false;
};

// The quest of the count and run asked for; the one before goes first.
Quest* TheQuest(int32_t count, bool wholeRedraw) {
  static std::unique_ptr<Quest> quest;
  if (quest == nullptr || !quest->Is(count, wholeRedraw)) {
    quest.reset();
    quest = std::make_unique<Quest>(count, wholeRedraw);
  }
  return quest.get();
}

void Frames(benchmark::State& state, bool wholeRedraw) {
  Quest* quest = TheQuest(static_cast<int32_t>(state.range(0)), wholeRedraw);
  const std::string failed = quest->Checked();
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  bool playing = true;
  for (auto _ : state) {
    Frame(wholeRedraw);
    playing = playing && GC::Instance()->GetGameState() == GC::STATE_PLAYING;
  }
  if (!playing) state.SkipWithError("the quest ended while frames were timed");
  state.counters["alive"] = quest->Alive();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KitFrame(benchmark::State& state) { Frames(state, false); }
void BM_KitFrameWholeRedraw(benchmark::State& state) { Frames(state, true); }

// The frame's budget: 50 ms a frame.
void BM_FrameBudget50ms(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.050);
}

// Argument: the units made. A fixed number of frames a repetition keeps
// three repetitions and the warm-up well inside the quest's first minute.
BENCHMARK(BM_KitFrame)->Arg(100)->Arg(500)->Arg(1000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitFrameWholeRedraw)->Arg(500)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameBudget50ms)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"kit frame, 500 units: 50 ms / CPU time", "BM_KitFrame/500", "BM_FrameBudget50ms", 20, BenchClock::kCpuAgainstBudget},
    {"kit frame, 100 units: 50 ms / CPU time", "BM_KitFrame/100", "BM_FrameBudget50ms", 0, BenchClock::kCpuAgainstBudget},
    {"kit frame, 1,000 units: 50 ms / CPU time", "BM_KitFrame/1000", "BM_FrameBudget50ms", 0, BenchClock::kCpuAgainstBudget},
    {"kit frame, 500 units, all redrawn: 50 ms/CPU", "BM_KitFrameWholeRedraw/500", "BM_FrameBudget50ms", 20,
     BenchClock::kCpuAgainstBudget},
};

}  // namespace
