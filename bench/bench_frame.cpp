// One whole game frame as the main loop plays it, with the pacing off
// (TimePerFrame 0, so the message manager's end of frame runs no extra
// interface pass): GameController::TacticalLoop in the playing state,
// after the interface's whole screen was invalidated, so that its one
// interface pass redraws the three game views (main view, mini view at
// half scale, mini-map) and the main frame into the 640 x 480 16-bit play
// picture and copies it to the screen; then the frame's bundles and the
// level's run: every walker's follow-path order with its animation, and
// the units' state update. The views keep their terrain in their landscape
// buffers, as the game's do; a second run invalidates those too every
// frame, as a jump of the view would.
//
// The level: the game's level of 64 x 64 cells in two terrain textures
// (diagonal bands of one and the other), seen whole by the local player 0.
// Its mobile units (100, 500 or 1,000 walkers of players 0 and 1) each
// show an image of three frames (in the walking, standing and idle sets);
// they start on a lattice of every other path cell in the middle half of
// the map, where the main view looks, and follow a path 32 path cells east
// or west (by lattice row), then back again: a walker at its goal gets the
// way back outside the timed work. The main frame places the main view
// over the top 640 x 352 pixels, the mini view and the mini-map below it;
// the pointer rests over the main view.
//
// The peer is the frame's budget, 50 ms: the ratio row is the budget over
// the CPU time of one frame, goal at least 20 (a frame under 2.5 ms) with
// 500 and 1,000 walkers and for the terrain run; 100 walkers are reported
// beside them without a goal. Before anything is timed, frames are seen to
// advance the game tick, to move most walkers and to paint every pixel of
// the three views.
//
// Run with --benchmark_repetitions=3 for the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "benchhome.h"
#include "benchisolevel.h"
#include "benchterrain.h"
#include "blank_dialog_manager.h"
#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "gameviewcontroller.h"
#include "ge_datapaths.h"
#include "ge_globaldata.h"
#include "ge_interface.h"
#include "ge_orders.h"
#include "ge_playdata.h"
#include "geplayercolors.h"
#include "gs_descparts.h"
#include "gs_gameview.h"
#include "gs_globaldata.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "interfacefactory.h"
#include "isocamera.h"
#include "isogameview.h"
#include "isogenunit.h"
#include "map_support.h"
#include "maptexturetable.h"
#include "ratio.h"
#include "tile_writer.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvrenderdevice.h"
#include "zvshader.h"

namespace {

using GC = GameController;

constexpr int32_t kWidth = 640, kHeight = 480, kCells = 64;
constexpr int32_t kGrid = kCells * 2;  // path grid cells: half a map cell each
constexpr uint32_t kTerrainImage = 700;
constexpr uint8_t kPureType = 0x11;  // a cell wholly of terrain type 1
constexpr uint32_t kPureSet = MapTextureTable::kFirstSet + kPureType;
constexpr uint32_t kWalkerImage = 1;
constexpr uint32_t kWalker = ZVMakeID("AVw1");
constexpr uint16_t kUnpainted[2] = {0xF81F, 0x07E0};  // the fills of the drawing check
constexpr int32_t kWarmFrames = 20;
constexpr int32_t kStride = 32;  // path cells a walker goes before it turns

// The main frame's view items and where they lie.
constexpr ZVLRect kMainView{0, 0, kWidth, 352};
constexpr ZVLRect kMiniView{0, 352, 240, kHeight};
constexpr ZVLRect kMiniMap{512, 352, kWidth, kHeight};
constexpr ZVLRect kViews[] = {kMainView, kMiniView, kMiniMap};

// Three 48 x 48 packed sprites (one run per row, its length and place
// changing from frame to frame) as tiles 1 to 3, and the walker's image:
// the three frames in the walking, standing and idle sets.
void AddWalkerImage(ZVLibBuilder& lib) {
  constexpr int32_t kSize = 48;
  std::mt19937 rng(104);
  ZVImageBuilder image;
  for (uint32_t frame = 1; frame <= 3; ++frame) {
    std::vector<int32_t> grid(kSize * kSize, -1);
    for (int32_t y = 0; y < kSize; ++y) {
      const int32_t len = 16 + static_cast<int32_t>(rng() % 17);
      const int32_t start = static_cast<int32_t>(rng() % (kSize - len + 1));
      for (int32_t x = start; x < start + len; ++x)
        grid[static_cast<size_t>(y * kSize + x)] = 1 + static_cast<int32_t>(rng() % 200);
    }
    lib.AddEntry(ZVMakeID("TILE"), frame, "walker", ZVTestTileBytes(BenchUnitSprite(grid, kSize)));
  }
  for (uint32_t set : {1u, IsoGenUnit::kSetStanding, IsoGenUnit::kSetDefault}) {
    image.Set(set).Subset();
    for (uint32_t frame = 1; frame <= 3; ++frame) image.Frame({ZVImageBuilder::Sprite(frame)});
  }
  lib.AddEntry(ZVMakeID("IMAG"), kWalkerImage, "walker", image.ToBytes());
}

// The walker: a mobile unit of the game with the image, one path cell,
// walking at the linear movement's rate.
void AddWalkerDescription() {
  GE_UnitDescManager_Init();
  auto* desc = new GameDescData(kWalker, GEDESC_UNIT_ALT, "Walker");
  auto* engine = new UnitDesc_Engine;
  engine->mImageID = kWalkerImage;
  engine->SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  desc->SetEnginePart(engine);
  auto* part = new VehicleDesc;
  part->hitPoints = 30;
  desc->SetGamePart(part);
  gpUnitTypeList->Add(desc);

  AddBenchWalking(engine, kWalker);
}

// What stays for the whole program: pixels, the libraries, descriptions,
// the game's globals, the play picture and the screen, and the interface
// factory that gives the main frame its view items.
struct World {
  World() : play(kWidth, kHeight, 3), screen(kWidth, kHeight, 3) {
    BenchViewPixels();
    GS_GlobalData::Instance();
    GS_OrderProcessor::InstallInstance();
    camera = new IsoCamera(30, 55, 1.0f);
    gpIsoCamera = camera;

    // Two textures of 32 x 32 noise, frames 0 and 1 of terrain type 1.
    ZVImageBuilder terrain;
    terrain.Set(kPureSet).Subset();
    ZVLibBuilder lib;
    std::mt19937 rng(64);
    BenchNoiseTextures(lib, terrain, rng, 2, kUnpainted[0], kUnpainted[1]);
    lib.AddEntry(ZVMakeID("IMAG"), kTerrainImage, "terrain", terrain.ToBytes());
    AddWalkerImage(lib);
    if (lib.WriteFile("frame.vrk") != 0) std::abort();
    if (!ZVLibManager::Instance()->AddLibrary("frame.vrk")) std::abort();
    AddWalkerDescription();

    auto* colours = new GEPlayerColors;
    colours->Load(0);
    colours->SetWorkFormat(0, 3);
    GEPlayerColors::SetInstance(colours);
    if (InitShaders(0) == 0) std::abort();
    GE_SetRenderDevice(new ZVSoftwareRenderDevice(nullptr, nullptr, nullptr));

    gPlayOffport = &play, gPlayWidth = kWidth, gPlayHeight = kHeight;
    gpPrimaryOffport = &screen;
    new GE_Interface;
    BlankDialogsOverInterface();
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [](uint32_t id, DialogView* view, GenUnit* unit, uint32_t extra) -> DialogController* {
          if (id != ZVMakeID("KQMK")) return new DialogController(view, unit, extra);
          AddTestItem(view->ZVDialog_Linux(), 2003, kMainView);
          AddTestItem(view->ZVDialog_Linux(), 2002, kMiniView);
          AddTestItem(view->ZVDialog_Linux(), 2001, kMiniMap);
          return new MainFrameController(view, unit, extra);
        });
    // The pointer rests over the middle of the main view, where it does not
    // scroll it.
    static const ZVInputTestState pointer{(kMainView.left + kMainView.right) / 2,
                                          (kMainView.top + kMainView.bottom) / 2, 0, 0};
    ZVInput_SetTestState(&pointer);
    gTimePerFrame = 0;
    GC* game = GC::Instance();
    game->SetGameState(GC::STATE_SETUP_MENUS);
    game->EnterPendingState();
  }

  BenchHome home{"bench_frame"};
  ZVOffport play, screen;
  IsoCamera* camera = nullptr;
};

World& TheWorld() {
  static World* world = new World;  // kept to the end: the engine's globals point into it
  return *world;
}

netVec3 GridPos(int32_t x, int32_t y) {
  netVec3 p;
  p.x = zvFixed::FromRaw(x << 15);
  p.y = zvFixed::FromRaw(y << 15);
  return p;
}

// A game on a fresh level with its walkers, started the way the main loop
// starts one (the level handed over, then the game's start-up), and taken
// down again by the next one.
struct Game {
  explicit Game(int32_t count) : units(count) {
    TheWorld();
    GS_Level* level = BenchTerrainLevelOn<GS_Level>(kTerrainImage, kCells);
    Map* map = level->GetMap();
    for (int32_t y = 0; y < kCells; ++y)
      for (int32_t x = 0; x < kCells; ++x)
        map->Cell(x, y)->texture = MapCellTexture{static_cast<uint8_t>((x + y) / 8 % 2), kPureType, 0, 0};
    level->CreatePlayer(0);
    level->CreatePlayer(1);
    map->RevealRectCells(nullptr, 1, true);

    // The lattice has 1,024 places; the walkers take a random choice.
    std::vector<ZVPoint> places;
    for (int32_t y = kGrid / 4; y < kGrid * 3 / 4; y += 2)
      for (int32_t x = kGrid / 4; x < kGrid * 3 / 4; x += 2) places.push_back({x, y});
    std::mt19937 rng(static_cast<uint32_t>(count));
    std::shuffle(places.begin(), places.end(), rng);
    if (count > static_cast<int32_t>(places.size())) std::abort();
    for (int32_t i = 0; i < count; ++i) {
      const ZVPoint at = places[static_cast<size_t>(i)];
      GenUnit* u = level->AllocUnit(GEUNIT_KIND_VEHICLE, kWalker, 0, 0, GridPos(at.x, at.y), i % 2, GEUNIT_NO_AI);
      if (u == nullptr || u->GetMovementDesc() == nullptr) std::abort();
      const int32_t dx = at.y / 2 % 2 == 0 ? kStride : -kStride;
      walkers.push_back({u, at, {at.x + dx, at.y}});
    }

    GC* game = GC::Instance();
    game->ChangeLevel(level, GC::CHANGE_LEVEL_0);
    game->EnterPendingState();
    game->StartGame();
    game->EnterPendingState();
    if (game->GetGameState() != GC::STATE_PLAYING) std::abort();
    GSMessageManager::Instance()->SetTimePerFrame(0);
    CentreViews();
    for (Walker& w : walkers) Send(w);
  }
  ~Game() {
    GC* game = GC::Instance();
    game->SetGameState(GC::STATE_SETUP_MENUS);
    game->EnterPendingState();
    game->ShutdownGame();
    game->EnterPendingState();
  }

  // The main and mini views over the map's centre.
  static void CentreViews() {
    const ZVPoint centre{kCells * 16, kCells * 16};
    gGameviewControllerInstance->Center(centre, GameviewController::GAMEVIEW_MAIN);
    gGameviewControllerInstance->Center(centre, GameviewController::GAMEVIEW_MINI);
  }

  struct Walker {
    GenUnit* unit;
    ZVPoint from, to;
  };
  static void Send(Walker& w) {
    if (!GE_OrderProcessor::Instance()->GiveOrder_FollowPath(w.unit, {w.to.x * 16, w.to.y * 16}, 0, 0, 0))
      std::abort();
  }
  // A walker at its goal turns back.
  void Patrol() {
    for (Walker& w : walkers)
      if (w.unit->GetGridPos() == w.to) {
        std::swap(w.from, w.to);
        Send(w);
      }
  }

  // With newTerrain the iso views' landscape buffers are invalidated too,
  // as after a jump of the view: the terrain is rendered again.
  void Frame(bool newTerrain = false) {
    if (GE_Interface* gi = GE_GetInterface()) gi->Invalidate(nullptr, gDrawPage);
    if (newTerrain)
      for (uint32_t id : {0u, 1u}) static_cast<IsoGameView*>(EngineView(id))->InvalidateLandscapeBuffer();
    GC::Instance()->TacticalLoop();
  }
  static GameView* EngineView(uint32_t id) { return gGameviewControllerInstance->FindID(id)->GetGameView(); }

  // The three views' pixels of the play picture, rows in turn.
  static std::vector<uint16_t> ViewPixels() {
    std::vector<uint16_t> pixels;
    for (const ZVLRect& r : kViews)
      for (int32_t y = r.top; y < r.bottom; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(TheWorld().play.GetSurfacePtr(0, y));
        pixels.insert(pixels.end(), row + r.left, row + r.right);
      }
    return pixels;
  }

  // Frames advance the tick by 50 each and move most walkers; a frame
  // paints every pixel of the three views: the last two start from the
  // play picture filled with one colour, then another, and no pixel keeps
  // both (a shaded texel may take either colour, hardly both in turn).
  bool Checked() {
    for (int32_t f = 0; f < kWarmFrames; ++f) {
      Frame();
      Patrol();
    }
    std::vector<netVec3> before;
    for (const Walker& w : walkers) before.push_back(w.unit->GetPos());
    const uint32_t tick = gGameSyncTick;
    std::vector<uint16_t> filled[2];
    for (int32_t i = 0; i < 2; ++i) {
      TheWorld().play.FillRect(0, 0, kWidth, kHeight, kUnpainted[i]);
      Frame();
      Patrol();
      filled[i] = ViewPixels();
    }
    if (gGameSyncTick != tick + 2 * 50) return false;
    int32_t moved = 0;
    for (size_t i = 0; i < walkers.size(); ++i) {
      const netVec3 now = walkers[i].unit->GetPos();
      moved += now.x.v != before[i].x.v || now.y.v != before[i].y.v;
    }
    if (moved < units / 2) return false;
    for (size_t i = 0; i < filled[0].size(); ++i)
      if (filled[0][i] == kUnpainted[0] && filled[1][i] == kUnpainted[1]) return false;
    return true;
  }

  int32_t units;
  std::vector<Walker> walkers;
};

// The game of the count asked for; the one before goes first.
Game* TheGame(int32_t count) {
  static Game* game = nullptr;
  if (game == nullptr || game->units != count) {
    delete game;
    game = nullptr;
    game = new Game(count);
  }
  return game;
}

void Frames(benchmark::State& state, bool newTerrain) {
  Game* g = TheGame(static_cast<int32_t>(state.range(0)));
  if (!g->Checked()) {
    state.SkipWithError("the frames did not advance the tick, move the walkers or paint the three views");
    return;
  }
  for (auto _ : state) {
    g->Frame(newTerrain);
    state.PauseTiming();
    g->Patrol();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GameFrame(benchmark::State& state) { Frames(state, false); }
void BM_GameFrameNewTerrain(benchmark::State& state) { Frames(state, true); }

// The frame's budget: 50 ms a frame.
void BM_FrameBudget50ms(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.050);
}

// Argument: the walkers.
BENCHMARK(BM_GameFrame)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameNewTerrain)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameBudget50ms)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"frame, 500 walkers: 50 ms / CPU time", "BM_GameFrame/500", "BM_FrameBudget50ms", 20,
     BenchClock::kCpuAgainstBudget},
    {"frame, 100 walkers: 50 ms / CPU time", "BM_GameFrame/100", "BM_FrameBudget50ms", 0,
     BenchClock::kCpuAgainstBudget},
    {"frame, 1,000 walkers: 50 ms / CPU time", "BM_GameFrame/1000", "BM_FrameBudget50ms", 20,
     BenchClock::kCpuAgainstBudget},
    {"frame, 500 walkers, terrain rendered again", "BM_GameFrameNewTerrain/500", "BM_FrameBudget50ms", 20,
     BenchClock::kCpuAgainstBudget},
};

}  // namespace
