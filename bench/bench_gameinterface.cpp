// The game's dialog views, two halves.
//
// Drawing: DrawViews then DrawModalViews for each of 10 dirty rectangles on
// a 640 × 480 5-6-5 play surface, with a panel and a modal view open
// (everything behind the modal view darkened), beside memcpy of the same
// rows of the same rectangles. Before timing, the drawing is checked to
// touch exactly the rectangles' pixels.
//
// Notices: 10,000 object-change notices through GameController::ObjectChanged
// into the controllers of 20 open dialogs observing 5 to 50 (object, kind)
// pairs each, beside a loop of std::set::find over 20 sets of the same
// pairs. Before timing, both are checked to deliver the same notices to the
// same listeners.
//
// Fade: one step of the end-of-game fade (the 640 × 480 play surface
// darkened by level 7 and copied to the screen) beside memcpy of the
// frame's 614,400 bytes. Before timing, the step is checked to darken the
// picture and leave it on the screen. The picture is put back (untimed)
// every 15 steps, the length of a fade, so the steps darken a picture and
// not one gone black long before.
//
// Casting range: IsSpellWithinBounds at 256 points of a 2048 × 2048 world
// with 500 buildings of 4 players (a fifth of them no wizard building, a
// tenth unfinished or without hit points), the asking player's palace
// first, beside a plain loop over the same points and the same 499
// buildings, packed in one array, that takes the float square root of each
// squared distance to the footprint (a building that gives no reach has
// reach -1). Before timing, both are checked to answer the
// same at every point, some in range and some not.
//
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// so the pairs interleave.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "benchgamelevel.h"
#include "benchhome.h"
#include "buildinglistcontroller.h"
#include "dclip.h"
#include "dialogcontroller.h"
#include "dialogview.h"
#include "dialogviewmanager.h"
#include "endgame.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_globaldata.h"
#include "ge_gplhost.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "gltextbox.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_player.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "interfacefactory.h"
#include "obj_container.h"
#include "ratio.h"
#include "smnu_writer.h"
#include "strtbl_writer.h"
#include "unitlistcontrollers.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvdialog.h"
#include "zvdialoglist.h"
#include "zvdialogmanager.h"
#include "zvfontstate.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kRects = 10;
constexpr uint16_t kGround = 0x7BEF;

constexpr uint32_t kPanel = ZVMakeID("KQb1"), kModal = ZVMakeID("KQb2");

constexpr int32_t kListeners = 20, kNotices = 10000;
// The notice half's dialogs, one identifier each.
constexpr uint32_t ListenerDialog(int32_t i) { return ZVMakeID('K', 'Q', 'n', static_cast<char>('a' + i)); }

// A dialog of 6 × 4 leave buttons, 40 × 20 each.
std::string Template(int32_t x, int32_t y) {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(x, y, 6 * 48 + 8, 4 * 28 + 8).Part(SMNU_STYLE, {0});
  for (int32_t i = 0; i < 24; ++i)
    w.Record(0).Rect(4 + (i % 6) * 48, 4 + (i / 6) * 28, 40, 20).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {5000 + i});
  return w.ToBytes();
}

// A small panel of one button.
std::string ListenerTemplate(int32_t i) {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(8 * i, 440, 40, 28).Part(SMNU_STYLE, {0});
  w.Record(0).Rect(4, 4, 32, 20).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {6000 + i});
  return w.ToBytes();
}

// A panel's controller that counts the notices it takes.
class CountingController : public DialogController {
 public:
  using DialogController::DialogController;
  void UpdateInterface(uint32_t, int32_t, uint32_t, uint32_t) override { ++updates; }
  int64_t updates = 0;
};

// The peer's listener: the same pairs in a set, the same count.
struct PeerListener {
  std::set<DialogController::ObservedChange> observed;
  int64_t updates = 0;
};

struct Scene {
  Scene() : play(kWidth, kHeight, 3) {
    if (chdir(folder.Path().c_str()) != 0) std::abort();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVFontState::InitManager(16, 16, 1);
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("SMNU"), kPanel, "panel", Template(40, 40));
    lib.AddEntry(ZVMakeID("SMNU"), kModal, "modal", Template(200, 180));
    for (int32_t i = 0; i < kListeners; ++i)
      lib.AddEntry(ZVMakeID("SMNU"), ListenerDialog(i), "listener", ListenerTemplate(i));
    if (lib.WriteFile("views.vrk") != 0 || !ZVLibManager::Instance()->AddLibrary("views.vrk")) std::abort();
    gPlayOffport = &play, gPlayWidth = kWidth, gPlayHeight = kHeight;
    iface = new GE_Interface;
    if (!ZVOffportManager::Push(&play)) std::abort();

    DialogViewManager* views = DialogViewManager::Instance();
    views->CreateView(kPanel, DialogViewManager::CREATE_VIEW_NORMAL);
    // The modal view's face in a colour of its own: its pixels must differ
    // from the ground to show up in the check.
    views->CreateView(kModal, DialogViewManager::CREATE_VIEW_MODAL)->ZVDialog_Linux()->ColorList().Add(0, 0, 0xF81F);
    std::mt19937 rng(105);
    for (int32_t i = 0; i < kRects; ++i) {
      const int32_t x = static_cast<int32_t>(rng() % 560), y = static_cast<int32_t>(rng() % 400);
      rects.push_back({x, y, x + 20 + static_cast<int32_t>(rng() % 60), y + 20 + static_cast<int32_t>(rng() % 60)});
    }
    CheckDrawing();
    MakeNotices(rng);
  }

  void Fill() {
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) std::memcpy(play.GetSurfacePtr(x, y), &kGround, 2);
  }
  void DrawPass() {
    DialogViewManager* views = DialogViewManager::Instance();
    PushDClip();
    for (const ZVLRect& r : rects) {
      SetDClip(&r);
      views->DrawViews();
      views->DrawModalViews(r);
    }
    PopDClip();
  }
  // The drawing must touch exactly the rectangles' pixels (all of them:
  // what is not the modal view is darkened), as the copy does.
  void CheckDrawing() {
    Fill();
    DrawPass();
    auto inside = [this](int32_t x, int32_t y) {
      for (const ZVLRect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
      return false;
    };
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        uint16_t pixel = 0;
        std::memcpy(&pixel, play.GetSurfacePtr(x, y), 2);
        if ((pixel != kGround) != inside(x, y)) std::abort();
      }
    from.assign(static_cast<size_t>(kWidth) * kHeight * 2, 1);
    to.assign(from.size(), 0);
  }
  void CopyRects() {
    for (const ZVLRect& r : rects) {
      const size_t row = static_cast<size_t>(r.right - r.left) * 2;
      for (int32_t y = r.top; y < r.bottom; ++y) {
        const size_t at = (static_cast<size_t>(y) * kWidth + r.left) * 2;
        std::memcpy(to.data() + at, from.data() + at, row);
      }
    }
  }

  // Units 1 to 400 and players 0 to 7 are observed; the notices are about
  // units 1 to 800 and players 0 to 7, so many of them concern no dialog at
  // all, as in a game.
  void MakeNotices(std::mt19937& rng) {
    peers.resize(kListeners);
    for (size_t i = 0; i < peers.size(); ++i) {
      const size_t count = 5 + 45 * i / (peers.size() - 1);
      while (peers[i].observed.size() < count) peers[i].observed.insert(RandomPair(rng, 400));
    }
    for (int32_t i = 0; i < kNotices; ++i) {
      const DialogController::ObservedChange pair = RandomPair(rng, 800);
      const auto code = static_cast<uint32_t>(rng() % 64), value = static_cast<uint32_t>(rng());
      notices.push_back({pair.first, pair.second, code, value});
    }
  }
  static DialogController::ObservedChange RandomPair(std::mt19937& rng, uint32_t units) {
    if (rng() % 8 == 0) return {static_cast<uint32_t>(rng() % 8), STATE_CHANGE_PLAYER};
    return {static_cast<uint32_t>(1 + rng() % units), STATE_CHANGE_UNIT};
  }

  // The listeners as dialogs of the game controller, each controller
  // observing its peer's pairs. They are open only while the notice half
  // runs, so that the draw half never meets them.
  void OpenListeners() {
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [](uint32_t, DialogView* view, GenUnit* unit, uint32_t extra) -> DialogController* {
          return new CountingController(view, unit, extra);
        });
    GameController* game = GameController::Instance();
    listeners.clear();
    for (int32_t i = 0; i < kListeners; ++i) {
      DialogView* view = game->CreateDialogView(ListenerDialog(i), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
      auto* controller = view != nullptr ? dynamic_cast<CountingController*>(game->GetDialogController(view)) : nullptr;
      if (controller == nullptr) std::abort();
      for (const DialogController::ObservedChange& pair : peers[static_cast<size_t>(i)].observed)
        controller->StartObserve(pair);
      listeners.push_back(controller);
    }
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    if (game->GetDialogCount() != kListeners) std::abort();
  }
  void CloseListeners() {
    GameController::Instance()->DeleteAllDialogs();
    listeners.clear();
  }
  void Notify() {
    GameController* game = GameController::Instance();
    for (const GSObjectChange& n : notices) game->ObjectChanged(n.id, n.type, n.code, n.value);
  }
  void PeerNotify() {
    for (const GSObjectChange& n : notices)
      for (PeerListener& peer : peers)
        if (peer.observed.find({n.id, n.type}) != peer.observed.end()) ++peer.updates;
  }
  // One round each from zero: every listener must have taken as many
  // notices as its peer, and some must have taken any.
  void CheckNotices() {
    for (PeerListener& peer : peers) peer.updates = 0;
    Notify();
    PeerNotify();
    int64_t total = 0;
    for (size_t i = 0; i < peers.size(); ++i) {
      if (listeners[i]->updates != peers[i].updates) std::abort();
      total += peers[i].updates;
    }
    if (total == 0) std::abort();
  }

  BenchHome folder{"bench_gameinterface"};
  ZVOffport play;
  GE_Interface* iface = nullptr;
  std::vector<ZVLRect> rects;
  std::vector<uint8_t> from, to;
  std::vector<GSObjectChange> notices;
  std::vector<PeerListener> peers;
  std::vector<CountingController*> listeners;
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept to the end: the engine's globals point into it
  return *scene;
}

void BM_DrawViews_10Rects(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) s.DrawPass();
  benchmark::DoNotOptimize(s.play.GetSurfacePtr(0, 0));
}

void BM_Peer_memcpy_10Rects(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.CopyRects();
    benchmark::ClobberMemory();
  }
}

void BM_ObjectChanged_20Dialogs(benchmark::State& state) {
  Scene& s = TheScene();
  s.OpenListeners();
  s.CheckNotices();
  for (auto _ : state) s.Notify();
  benchmark::DoNotOptimize(s.listeners.front()->updates);
  s.CloseListeners();
}

void BM_Peer_SetFind_20Dialogs(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) s.PeerNotify();
  benchmark::DoNotOptimize(s.peers.front().updates);
}

}  // namespace

namespace {

constexpr int32_t kFadeSteps = 15;  // the steps of one fade

// The play surface and the screen of the fade, apart from the views' scene.
struct FadeScene {
  FadeScene() : play((Blitters(), kWidth), kHeight, 3), screen(kWidth, kHeight, 3) {
    ZVOffport* savedPlay = gPlayOffport;
    ZVOffport* savedScreen = gpPrimaryOffport;
    gPlayOffport = &play, gPlayWidth = kWidth, gPlayHeight = kHeight;
    gpPrimaryOffport = &screen;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint16_t c = static_cast<uint16_t>(0x8000 | (x * 31 + y * 17));
        std::memcpy(play.GetSurfacePtr(x, y), &c, 2);
      }
    for (int32_t y = 0; y < kHeight; ++y) {
      const uint8_t* row = play.GetSurfacePtr(0, y);
      picture.insert(picture.end(), row, row + kWidth * 2);
    }
    uint16_t before = 0, after = 0;
    std::memcpy(&before, play.GetSurfacePtr(320, 240), 2);
    GS_FadePlayArea();
    std::memcpy(&after, play.GetSurfacePtr(320, 240), 2);
    if (after == before) std::abort();
    for (int32_t y = 0; y < kHeight; ++y)
      if (std::memcmp(screen.GetSurfacePtr(0, y), play.GetSurfacePtr(0, y), static_cast<size_t>(kWidth) * 2) != 0)
        std::abort();
    gPlayOffport = savedPlay, gpPrimaryOffport = savedScreen;
    frame.assign(static_cast<size_t>(kWidth) * kHeight * 2, 1);
    copy.assign(frame.size(), 0);
  }
  // The 16-bit blitters before the first surface is made.
  static void Blitters() {
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
  }
  void PutPictureBack() {
    for (int32_t y = 0; y < kHeight; ++y)
      std::memcpy(play.GetSurfacePtr(0, y), picture.data() + static_cast<size_t>(y) * kWidth * 2, kWidth * 2);
  }
  ZVOffport play, screen;
  std::vector<uint8_t> picture, frame, copy;
};

FadeScene& TheFadeScene() {
  static FadeScene* scene = new FadeScene();
  return *scene;
}

// The fade's surfaces for the time of one run; the views' scene keeps its
// own.
struct FadeSurfaces {
  explicit FadeSurfaces(FadeScene& s) {
    gPlayOffport = &s.play, gPlayWidth = kWidth, gPlayHeight = kHeight;
    gpPrimaryOffport = &s.screen;
  }
  ~FadeSurfaces() { gPlayOffport = play, gpPrimaryOffport = screen; }
  ZVOffport* play = gPlayOffport;
  ZVOffport* screen = gpPrimaryOffport;
};

void BM_FadeStep(benchmark::State& state) {
  FadeScene& s = TheFadeScene();
  FadeSurfaces surfaces(s);
  int32_t step = 0;
  for (auto _ : state) {
    if (step++ % kFadeSteps == 0) {
      state.PauseTiming();
      s.PutPictureBack();
      state.ResumeTiming();
    }
    GS_FadePlayArea();
  }
  benchmark::DoNotOptimize(s.screen.GetSurfacePtr(0, 0));
}

void BM_Peer_memcpy_Frame(benchmark::State& state) {
  FadeScene& s = TheFadeScene();
  for (auto _ : state) {
    std::memcpy(s.copy.data(), s.frame.data(), s.frame.size());
    benchmark::ClobberMemory();
  }
}

}  // namespace

namespace {

constexpr int32_t kRangeWorld = 2048;  // squared distances stay exact in a float
constexpr int32_t kRangeBuildings = 500, kRangePoints = 256;
constexpr int32_t kCastRange = 100, kRangeBonus = 20;
constexpr ZVLRect kRangeFoot{-24, -16, 24, 16};

// A building as the peer sees it: its footprint in the world, its reach.
struct PeerWizard {
  int32_t left, top, right, bottom;
  int32_t reach;
};

struct RangeScene {
  RangeScene() {
    const uint32_t palace = ZVMakeID("ABJ1");
    const uint32_t types[] = {ZVMakeID("ABY1"), ZVMakeID("ABY2"), ZVMakeID("ABY3"), ZVMakeID("ABM1"),
                              ZVMakeID("ABC1")};
    if (!gpUnitTypeList) GE_UnitDescManager_Init();
    for (uint32_t id : {palace, types[0], types[1], types[2], types[3], types[4]}) {
      auto* desc = new GameDescData(id, GEDESC_UNIT, "building");
      auto* engine = new UnitDesc_Engine;
      engine->SetFootprint(kRangeFoot, ZVLRect{-2, -1, 2, 1});
      desc->SetEnginePart(engine);
      // Kept out of the build menu scene's list, which shares the type list.
      auto* building = new BuildingDesc;
      building->flags |= BuildingDesc::kNotInBuildList;
      desc->SetGamePart(building);
      gpUnitTypeList->Add(desc);
    }
    level = GS_Level_Create(kRangeWorld, kRangeWorld, 0, nullptr);
    std::mt19937 rng(143);
    auto place = [&](uint32_t type, int32_t player) {
      const ZVPoint at{static_cast<int32_t>(32 + rng() % (kRangeWorld - 64)),
                       static_cast<int32_t>(32 + rng() % (kRangeWorld - 64))};
      GenUnit* unit = level->AllocUnit(GEUNIT_KIND_BUILDING, type, 0, 0, at, player, GEUNIT_NO_AI);
      if (unit == nullptr) std::abort();
      // One in twenty without hit points, one in twenty unfinished.
      const uint32_t roll = rng() % 20;
      unit->Attributes().Insert(ATTRIB_HP, roll == 0 ? 0 : 10);
      unit->Attributes().Insert(ATTRIB_FirstStageBuilt, roll == 1 ? 0 : 1);
      return unit;
    };
    place(palace, 0);
    for (int32_t i = 1; i < kRangeBuildings; ++i) {
      const uint32_t type = types[rng() % 5];
      GenUnit* unit = place(type, static_cast<int32_t>(i % 4));
      const uint32_t family = type & 0x00FFFFFFu;
      const bool counts = unit->GetPlayer() == 0 && family != (ZVMakeID("ABC") & 0x00FFFFFFu) &&
                          unit->GetAttribDef(ATTRIB_HP, 0) > 0 && unit->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0;
      const ZVPoint at = unit->GetPos2D();
      const int32_t bonus = type == types[1] ? kRangeBonus : type == types[2] ? 2 * kRangeBonus : 0;
      // A building that gives no reach is still measured: reach -1 is never met.
      peer.push_back({at.x + kRangeFoot.left, at.y + kRangeFoot.top, at.x + kRangeFoot.right,
                      at.y + kRangeFoot.bottom, counts ? kCastRange + bonus : -1});
    }
    for (int32_t i = 0; i < kRangePoints; ++i)
      points.push_back({static_cast<int32_t>(rng() % kRangeWorld), static_cast<int32_t>(rng() % kRangeWorld)});
    Install();
  }
  // The scene's level is the one being played, with its constants; the
  // other scenes install their own, so each run installs it again and
  // checks that both sides still agree.
  void Install() {
    GE_GplHost::SetServerLevel(level);
    if (gpRuntimeData != nullptr) gpRuntimeData->SetClientLevel(level);
    SetWizardTowerConstants(0, 0, kCastRange, kRangeBonus);
    int32_t in = 0;
    for (const ZVPoint& p : points) {
      const bool ours = IsSpellWithinBounds(p, 0);
      if (ours != PeerWithin(p)) std::abort();
      in += ours ? 1 : 0;
    }
    if (in == 0 || in == kRangePoints) std::abort();
  }
  static int32_t Gap(int32_t p, int32_t lo, int32_t hi) { return p < lo ? lo - p : p > hi ? p - hi : 0; }
  bool PeerWithin(ZVPoint p) const {
    for (const PeerWizard& w : peer) {
      const int32_t dx = Gap(p.x, w.left, w.right), dy = Gap(p.y, w.top, w.bottom);
      const auto d = static_cast<int32_t>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
      if (d <= w.reach) return true;
    }
    return false;
  }

  GE_Level* level = nullptr;
  std::vector<PeerWizard> peer;
  std::vector<ZVPoint> points;
};

RangeScene& TheRangeScene() {
  static RangeScene* scene = new RangeScene();  // kept: the engine's lists point into it
  return *scene;
}

void BM_IsSpellWithinBounds_500Buildings(benchmark::State& state) {
  RangeScene& s = TheRangeScene();
  s.Install();
  int32_t in = 0;
  for (auto _ : state)
    for (const ZVPoint& p : s.points) in += IsSpellWithinBounds(p, 0) ? 1 : 0;
  benchmark::DoNotOptimize(in);
}

void BM_Peer_sqrtf_500Buildings(benchmark::State& state) {
  RangeScene& s = TheRangeScene();
  s.Install();
  int32_t in = 0;
  for (auto _ : state)
    for (const ZVPoint& p : s.points) in += s.PeerWithin(p) ? 1 : 0;
  benchmark::DoNotOptimize(in);
}

}  // namespace

BENCHMARK(BM_IsSpellWithinBounds_500Buildings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_sqrtf_500Buildings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FadeStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memcpy_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawViews_10Rects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memcpy_10Rects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectChanged_20Dialogs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SetFind_20Dialogs)->Unit(benchmark::kMicrosecond);

namespace {
const BenchRatio kRows[] = {
    {"dialog views drawn into 10 rectangles vs memcpy of their rows", "BM_DrawViews_10Rects",
     "BM_Peer_memcpy_10Rects", 0.2},
    {"10,000 object-change notices into 20 dialog controllers vs std::set::find over their pairs",
     "BM_ObjectChanged_20Dialogs", "BM_Peer_SetFind_20Dialogs", 0.25},
    {"one end-of-game fade step over 640 x 480 x 16 vs memcpy of 614,400 bytes", "BM_FadeStep",
     "BM_Peer_memcpy_Frame", 0.1},
    {"IsSpellWithinBounds at 256 points over 500 buildings vs float square roots of the same distances",
     "BM_IsSpellWithinBounds_500Buildings", "BM_Peer_sqrtf_500Buildings", 0.25},
};
}  // namespace

// ---- the build menu
//
// 100 treasury refreshes of the build menu ("KQ03") listing 60 building
// types in verbose lines (name, then the price in red when the treasury
// does not pay it): each refresh is a treasury notice through the game
// controller, which has the menu redisplay its list (prices, help texts,
// icons, selection and first visible line kept). The treasury swings
// between two sums so that about half the prices change colour each time.
// The icons are image 0 (none): loading icons belongs to the resource
// cache, not to the menu. The peer builds the same 60 lines as
// std::string (the same price rule, the same red code) and sorts them.
// Before timing, the menu's lines are checked to equal the peer's.

namespace {

constexpr int32_t kBuildTypes = 60, kTreasuryRefreshes = 100;
constexpr int32_t kLowTreasury = 400, kHighTreasury = 5000;
constexpr uint32_t kBuildMenu = ZVMakeID("KQ03");

// The menu's items in a dialog beside the other scenes' dialogs.
std::string BuildMenuTemplate() {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(320, 20, 300, 420).Part(SMNU_STYLE, {0});
  for (int32_t id : {BuildingListController::kItemBuild, BuildingListController::kItemBack,
                     BuildingListController::kItemHelp})
    w.Record(DLGITEM_BUTTON).Rect(4 + (id % 10) * 30, 4, 20, 10).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {id});
  w.Record(DLGITEM_LIST).Rect(4, 20, 260, 330).Part(SMNU_ID, {BuildingListController::kItemList});
  w.Record(DLGITEM_SCROLLBAR).Rect(270, 20, 12, 330).Part(SMNU_ID, {BuildingListController::kItemScroll});
  w.Record(DLGITEM_TEXTBOX).Rect(4, 360, 200, 20).Part(SMNU_ID, {BuildingListController::kItemPrice});
  w.Record(DLGITEM_CHECK).Rect(4, 390, 15, 15).Part(SMNU_ID, {BuildingListController::kItemVerbose});
  w.Record(DLGITEM_CHECK).Rect(40, 390, 15, 15).Part(SMNU_ID, {BuildingListController::kItemShowUnavailable});
  return w.ToBytes();
}

struct BuildMenuScene {
  BuildMenuScene() {
    TheScene();  // the toolkit, its fonts and the play surface
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("SMNU"), kBuildMenu, "build menu", BuildMenuTemplate());
    lib.AddEntry(ZVMakeID("STRT"), ZVMakeID("GMTX"), "in-game strings", ZVTestStrTblBytes({"", "", "%d gold"}));
    if (lib.WriteFile("buildmenu.vrk") != 0 || !ZVLibManager::Instance()->AddLibrary("buildmenu.vrk"))
      Fail("no library");
    GameController::SetInstance(new GameController);  // reads the in-game strings
    if (GameController::Instance()->GetInGameString(BuildingListController::kStringPrice).isEmpty())
      Fail("no price format");

    GE_UnitDescManager_Init();
    std::mt19937 rng(182);
    for (int32_t i = 0; i < kBuildTypes; ++i) {
      const uint32_t type = ZVMakeID('A', 'B', static_cast<char>('a' + i % 20), static_cast<char>('1' + i / 20));
      std::string name(1, static_cast<char>((rng() % 2 ? 'A' : 'a') + rng() % 26));
      for (int32_t c = 0; c < 10; ++c) name.push_back(static_cast<char>('a' + rng() % 26));
      auto* desc = new GameDescData(type, GEDESC_UNIT, "building");
      desc->SetLongName(name.c_str());
      desc->SetEnginePart(new UnitDesc_Engine);
      auto* building = new BuildingDesc;
      building->cost = 100 + static_cast<int32_t>(rng() % 600);  // about half above the low treasury
      building->costFactor = 1.25f;
      desc->SetGamePart(building);
      gpUnitTypeList->Add(desc);
      names.push_back(name);
      types.push_back(type);
    }
    MakeBenchGameLevel(world, 1);
    // Replacing the runtime data would delete the client level another
    // scene left in it.
    if (gpRuntimeData == nullptr) GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(world.level.get());
    GameController::Instance()->SetLocalPlayer(0);
    player = static_cast<GS_Player*>(world.level->GetPlayer(0));
    BuildingListController::SetDisplayFlags(BuildingListController::kVerbose);
  }

  // The engine player's own bookkeeping: the game player's would notify
  // the dialogs itself, twice.
  void SetTreasury(int32_t gold) {
    const int32_t now = player->Balance(ATTRIB_TotalGold);
    if (now > 0) player->GE_Player::Spend(ATTRIB_TotalGold, now);
    player->GE_Player::Earn(ATTRIB_TotalGold, gold);
  }
  static int32_t Treasury(int32_t refresh) { return refresh % 2 != 0 ? kLowTreasury : kHighTreasury; }

  // The menu is open only while its benchmark runs, so that the notice
  // half's dialog count holds.
  void Open() {
    gpRuntimeData->SetClientLevel(world.level.get());
    menu = GameController::Instance()->CreateDialogView(kBuildMenu, nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    if (menu == nullptr) Fail("the menu does not open");
  }
  void Close() {
    GameController::Instance()->DeleteAllDialogs();
    menu = nullptr;
  }
  void Refresh(int32_t refresh) {
    const int32_t gold = Treasury(refresh);
    SetTreasury(gold);
    GameController::Instance()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_TotalGold, static_cast<uint32_t>(gold));
  }

  void PeerRefresh(int32_t refresh) {
    const int32_t gold = Treasury(refresh);
    SetTreasury(gold);
    const int32_t treasury = player->Balance(ATTRIB_TotalGold);
    peerLines.clear();
    char price[32];
    for (size_t i = 0; i < types.size(); ++i) {
      int32_t cost = 0;
      FigureCost(0, static_cast<int32_t>(types[i]), &cost, 0, false);
      std::string line = names[i];
      line += '\n';
      if (cost > treasury) line += "\x01" "FF0000";
      std::snprintf(price, sizeof price, "%d gold", cost);
      line += price;
      peerLines.push_back(std::move(line));
    }
    std::sort(peerLines.begin(), peerLines.end());
  }

  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "bench_gameinterface: build menu: %s\n", what);
    std::abort();
  }
  // A line as the list keeps it: the text box holds the red code as a
  // colour run from its position, not as characters.
  static std::string Shown(const ZVDialogListSubItem* row) {
    if (row == nullptr || !row->text || row->text->GetText() == nullptr) return "";
    std::string text = row->text->GetText()->data();
    const ZVTextStreamAttribList& runs = row->text->GetAttribList();
    for (int32_t r = runs.GetCount() - 1; r >= 0; --r)
      if (runs.Get(r)->foreColor == 0x80FF0000u) text.insert(static_cast<size_t>(runs.Get(r)->pos), "\x01" "FF0000");
    return text;
  }

  // Both sides after the same refresh: the same lines in the same order.
  void CheckLines() {
    int32_t red = 0;
    for (int32_t refresh : {0, 1}) {
      Refresh(refresh);
      PeerRefresh(refresh);
      auto* list = static_cast<ZVDialogListboxItem*>(menu->FindID(BuildingListController::kItemList));
      if (list->GetSubItemCount() != kBuildTypes) Fail("the menu lists another number of types");
      for (int32_t i = 0; i < kBuildTypes; ++i) {
        if (peerLines[static_cast<size_t>(i)] != Shown(list->FindSubItemByIndex(i))) Fail("a line differs");
        red += peerLines[static_cast<size_t>(i)].find('\x01') != std::string::npos ? 1 : 0;
      }
    }
    // The low treasury pays some prices and not others.
    if (red == 0 || red == kBuildTypes) Fail("the treasury leaves every price the same colour");
  }

  BenchGameLevel world;
  GS_Player* player = nullptr;
  DialogView* menu = nullptr;
  std::vector<std::string> names, peerLines;
  std::vector<uint32_t> types;
};

BuildMenuScene& TheBuildMenuScene() {
  static BuildMenuScene* scene = new BuildMenuScene;  // kept to the end, as the views' scene
  return *scene;
}

void BM_FillDisplayList_60Types(benchmark::State& state) {
  BuildMenuScene& s = TheBuildMenuScene();
  s.Open();
  s.CheckLines();
  for (auto _ : state)
    for (int32_t r = 0; r < kTreasuryRefreshes; ++r) s.Refresh(r);
  s.Close();
}

void BM_Peer_StringLines_60Types(benchmark::State& state) {
  BuildMenuScene& s = TheBuildMenuScene();
  gpRuntimeData->SetClientLevel(s.world.level.get());
  for (auto _ : state) {
    for (int32_t r = 0; r < kTreasuryRefreshes; ++r) s.PeerRefresh(r);
    benchmark::DoNotOptimize(s.peerLines.data());
  }
}

}  // namespace

BENCHMARK(BM_FillDisplayList_60Types)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_StringLines_60Types)->Unit(benchmark::kMicrosecond);

namespace {
const BenchRatio kBuildMenuRows[] = {
    {"build menu: 100 treasury refreshes of 60 verbose lines vs the same lines as sorted std::string",
     "BM_FillDisplayList_60Types", "BM_Peer_StringLines_60Types", 0.1},
};
}  // namespace

// ---- the hero's spells panel
//
// 1,000 frame notices (the local player's tick, 50 game ticks apart) into
// the spells panel ("KQ78") of a hero with 20 enchantments (one of each
// listed type) and 30 known spells it can all cast: every notice rebuilds
// the enchantment list, every tenth (a tick on the 500) the spell list too.
// The spells' icons name an image set the libraries lack, as the icons
// belong to the resource cache, not to the panel. The peer rebuilds the
// same 50 lines as std::string once per frame: the hero's children looked
// up in the same enchantment table and the spells in the action list with
// their levels. Before timing, the panel's lines are checked to equal the
// peer's.

namespace {

constexpr int32_t kHeroFrames = 1000, kHeroSpells = 30, kHeroEnchantments = 20;
constexpr int32_t kTicksPerFrame = 50;
constexpr uint32_t kHeroSpellsPanel = ZVMakeID("KQ78"), kHeroBenchType = ZVMakeID("AVh9");
// The enchantment types the panel lists, with their in-game strings.
constexpr uint32_t kEnchantTypes[kHeroEnchantments] = {
    ZVMakeID("WRb1"), ZVMakeID("WRf1"), ZVMakeID("HRb1"), ZVMakeID("HRc1"), ZVMakeID("MRa1"),
    ZVMakeID("MRb1"), ZVMakeID("MRc1"), ZVMakeID("CRb1"), ZVMakeID("CRc1"), ZVMakeID("LRa1"),
    ZVMakeID("WRB2"), ZVMakeID("WRD2"), ZVMakeID("HRB2"), ZVMakeID("MRA2"), ZVMakeID("MRB2"),
    ZVMakeID("MRC2"), ZVMakeID("CRB2"), ZVMakeID("PRB2"), ZVMakeID("DRA2"), ZVMakeID("QRa1")};
constexpr int32_t kFirstEnchantString = 148;

std::string SpellsPanelTemplate() {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(20, 20, 300, 420).Part(SMNU_STYLE, {0});
  for (int32_t id : {4002, 4004, 4006, 8004})
    w.Record(DLGITEM_BUTTON).Rect(4 + (id % 10) * 30, 4, 20, 10).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {id});
  w.Record(DLGITEM_LIST).Rect(4, 20, 260, 180).Part(SMNU_ID, {8730});
  w.Record(DLGITEM_SCROLLBAR).Rect(270, 20, 12, 180).Part(SMNU_ID, {7007});
  w.Record(DLGITEM_LIST).Rect(4, 210, 260, 180).Part(SMNU_ID, {8731});
  w.Record(DLGITEM_SCROLLBAR).Rect(270, 210, 12, 180).Part(SMNU_ID, {4865});
  return w.ToBytes();
}

struct HeroSpellsScene {
  HeroSpellsScene() {
    TheScene();  // the toolkit, its fonts and the play surface
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("SMNU"), kHeroSpellsPanel, "hero spells", SpellsPanelTemplate());
    if (lib.WriteFile("herospells.vrk") != 0 || !ZVLibManager::Instance()->AddLibrary("herospells.vrk"))
      Fail("no library");
    GameController* game = GameController::Instance();
    for (int32_t i = 0; i < kHeroEnchantments; ++i)
      game->mStrings[kFirstEnchantString + i] = ZVString(("Enchantment " + std::to_string(i)).c_str());

    if (!gpUnitTypeList) GE_UnitDescManager_Init();
    if (!gpActionTypeList) GE_ActionDescManager_Init();
    auto* heroDesc = new GameDescData(kHeroBenchType, GEDESC_UNIT_ALT, "hero");
    heroDesc->SetEnginePart(new UnitDesc_Engine);
    heroDesc->SetGamePart(new VehicleDesc);
    gpUnitTypeList->Add(heroDesc);
    for (uint32_t type : kEnchantTypes) {
      auto* desc = new GameDescData(type, GEDESC_UNIT, "effect");
      desc->SetEnginePart(new UnitDesc_Engine);
      gpUnitTypeList->Add(desc);
    }
    std::mt19937 rng(165);
    for (int32_t i = 0; i < kHeroSpells; ++i) {
      const uint32_t spell = ZVMakeID('S', 'p', static_cast<char>('a' + i % 26), static_cast<char>('1' + i / 26));
      std::string name = "Spell ";
      for (int32_t c = 0; c < 8; ++c) name.push_back(static_cast<char>('a' + rng() % 26));
      GameDescData* desc = gpActionTypeList->AllocData(1);
      desc->SetLongName(name.c_str());
      auto* numbers = new Game_ActionDesc;
      numbers->characterLevel = 1 + static_cast<int32_t>(rng() % 10);
      desc->SetGamePart(numbers);
      gpActionTypeList->Add(spell, desc, true);
      spells.push_back(spell);
    }

    MakeBenchGameLevel(world, 1);
    if (gpRuntimeData == nullptr) GE_RuntimeData::SetInstance(new GE_RuntimeData());
    hero = dynamic_cast<VehicleRec*>(
        world.level->AllocUnit(GEUNIT_KIND_VEHICLE, kHeroBenchType, 0, 0, {400, 400}, 0, GEUNIT_NO_AI));
    if (hero == nullptr) Fail("no hero");
    hero->Attributes().Insert(ATTRIB_ExperienceLevel, 10);  // every spell within reach
    for (uint32_t spell : spells) hero->GetKnownSpells().push_back({spell, 0, 0});
    for (int32_t i = 0; i < kHeroEnchantments; ++i) {
      GenUnit* effect = world.level->AllocUnit(2, kEnchantTypes[i], 0, 0, {300 + 8 * i, 300}, 0, GEUNIT_NO_AI);
      if (effect == nullptr) Fail("no enchantment");
      hero->UnitContainers().Add(effect, hero, 1);
    }
  }

  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "bench_gameinterface: hero spells: %s\n", what);
    std::abort();
  }

  // The panel is open only while its benchmark runs, so that the notice
  // half's dialog count holds.
  void Open() {
    gpRuntimeData->SetClientLevel(world.level.get());
    GE_GplHost::SetServerLevel(world.level.get());
    GameController::Instance()->SetLocalPlayer(0);
    panel = GameController::Instance()->CreateDialogView(kHeroSpellsPanel, hero, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    if (panel == nullptr) Fail("the panel does not open");
  }
  // The runtime data deletes its client level when it goes, and the build
  // menu's scene replaces it: the scene's level must not be left there.
  void Close() {
    GameController::Instance()->DeleteAllDialogs();
    panel = nullptr;
    gpRuntimeData->SetClientLevel(nullptr);
  }
  void Frames() {
    GameController* game = GameController::Instance();
    for (int32_t f = 1; f <= kHeroFrames; ++f)
      game->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, static_cast<uint32_t>(f * kTicksPerFrame));
  }

  // The same lines, spells first, from the same objects.
  void PeerRebuild() {
    peerLines.clear();
    const int32_t level = hero->GetAttribDef(ATTRIB_ExperienceLevel, 0);
    for (const KnownSpellType& known : hero->GetKnownSpells()) {
      GameDescData* desc = gpActionTypeList->Find(known.spellType);
      if (desc == nullptr) continue;
      auto* numbers = dynamic_cast<Game_ActionDesc*>(desc->GetGamePart());
      if (numbers != nullptr && level < numbers->characterLevel) continue;
      peerLines.emplace_back(desc->GetLongName()->data());
    }
    GameController* game = GameController::Instance();
    for (const UnitContainerEntry& entry : hero->UnitContainers().FindListPtr(1)->GetEntries()) {
      const uint32_t type = entry.GetUnit()->GetDescID();
      for (int32_t i = 0; i < kHeroEnchantments; ++i)
        if (kEnchantTypes[i] == type) peerLines.emplace_back(game->GetInGameString(kFirstEnchantString + i).data());
    }
  }

  void CheckLines() {
    GameController::Instance()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, 500);
    PeerRebuild();
    std::vector<std::string> shown;
    for (int32_t list : {8730, 8731}) {
      ZVDialogItem* item = panel->FindID(list);
      for (int32_t i = 0; i < item->GetSubItemCount(); ++i) {
        ZVString text;
        item->GetSubItemText(i, &text);
        shown.emplace_back(text.data() != nullptr ? text.data() : "");
      }
    }
    if (shown.size() != static_cast<size_t>(kHeroSpells + kHeroEnchantments)) Fail("the panel lists other lines");
    if (shown != peerLines) Fail("a line differs");
  }

  BenchGameLevel world;
  VehicleRec* hero = nullptr;
  DialogView* panel = nullptr;
  std::vector<uint32_t> spells;
  std::vector<std::string> peerLines;
};

HeroSpellsScene& TheHeroSpellsScene() {
  static HeroSpellsScene* scene = new HeroSpellsScene;  // kept to the end, as the views' scene
  return *scene;
}

void BM_HeroSpellsPanel_1000Frames(benchmark::State& state) {
  HeroSpellsScene& s = TheHeroSpellsScene();
  s.Open();
  s.CheckLines();
  for (auto _ : state) s.Frames();
  s.Close();
}

void BM_Peer_StringLines_1000x50(benchmark::State& state) {
  HeroSpellsScene& s = TheHeroSpellsScene();
  for (auto _ : state) {
    for (int32_t f = 0; f < kHeroFrames; ++f) s.PeerRebuild();
    benchmark::DoNotOptimize(s.peerLines.data());
  }
}

}  // namespace

// ---- the unit lists
//
// One frame of a list of 200 units sorted by name (plain lines) that
// receives 100 hit-point notices through the game controller, each for
// another unit of the list, so each has the list refreshed: the units
// gathered and inserted in order, the lines compared with them (and only
// drawn again, as no name or order changed), selection and first visible
// line restored. The peer does 100
// std::stable_sorts of the same 200 entries by name keys computed once.
// Before timing, the list's lines are checked to equal the peer's order.

namespace {

constexpr int32_t kListUnits = 200, kListNotices = 100;
constexpr uint32_t kUnitList = ZVMakeID("KQul");
constexpr uint32_t kListUnitType = ZVMakeID("AVu1");

std::string UnitListTemplate() {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(320, 20, 300, 420).Part(SMNU_STYLE, {0});
  for (int32_t id : {5001, 5003, 8013})
    w.Record(DLGITEM_BUTTON).Rect(4 + (id % 10) * 30, 4, 20, 10).Part(SMNU_ID, {id});
  w.Record(DLGITEM_CHECK).Rect(4, 390, 15, 15).Part(SMNU_ID, {5004});
  for (int32_t id : {5005, 5006, 5007}) w.Record(DLGITEM_RADIO).Rect(40 + (id % 10) * 20, 390, 15, 15).Part(SMNU_ID, {id});
  w.Record(DLGITEM_LIST).Rect(4, 20, 260, 330).Part(SMNU_ID, {5000});
  w.Record(DLGITEM_SCROLLBAR).Rect(270, 20, 12, 330).Part(SMNU_ID, {5010});
  return w.ToBytes();
}

// Every mobile unit of the panel unit's player, rebuilt on the hit-point
// notice of any other unit of that player, as the kingdom lists do.
class BenchUnitList : public Base_UnitListController {
 public:
  using Base_UnitListController::Base_UnitListController;
  void RefreshChildList() override {
    ClearUnits();
    ObjList* vehicles = GetLevel()->ObjLists()->FindID_Deref(GS_LIST_VEHICLES);
    for (ObjList::iterator it = vehicles->Begin(); it != vehicles->End(); ++it) {
      auto* unit = static_cast<GenUnit*>(it->object);
      if (unit->GetPlayer() == 0) Insert(unit);
    }
  }
  void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) override {
    GenUnit* own = GetUnit();
    if (type == STATE_CHANGE_UNIT && code == ATTRIB_HP && own != nullptr && id != own->GetID()) {
      GenUnit* unit = GetLevel()->FindUnitID(id);
      if (unit != nullptr && unit->GetPlayer() == own->GetPlayer()) {
        RefreshUnitList();
        return;
      }
    }
    StatsWindowController::ObjectChanged(id, type, code, value);
  }
  int32_t GetListType() override { return _henchmenSortType; }
  void SetListType(int32_t type) override { _henchmenSortType = type; }
};

struct UnitListScene {
  UnitListScene() {
    BuildMenuScene& menus = TheBuildMenuScene();  // the toolkit, the game controller and a level
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("SMNU"), kUnitList, "unit list", UnitListTemplate());
    if (lib.WriteFile("unitlist.vrk") != 0 || !ZVLibManager::Instance()->AddLibrary("unitlist.vrk"))
      Fail("no library");
    auto* desc = new GameDescData(kListUnitType, GEDESC_UNIT_ALT, "unit");
    desc->SetEnginePart(new UnitDesc_Engine);
    gpUnitTypeList->Add(desc);
    GE_Level* level = menus.world.level.get();
    std::mt19937 rng(160);
    for (int32_t i = 0; i < kListUnits; ++i) {
      const ZVPoint at{64 + 16 * (i % 100), 64 + 16 * (i / 100)};
      GenUnit* unit = level->AllocUnit(GEUNIT_KIND_VEHICLE, kListUnitType, 0, 0, at, 0, GEUNIT_NO_AI);
      auto* gs = dynamic_cast<GSUnit*>(unit);
      if (gs == nullptr) Fail("no unit");
      std::string name(1, static_cast<char>((rng() % 2 ? 'A' : 'a') + rng() % 26));
      for (int32_t c = 0; c < 10; ++c) name.push_back(static_cast<char>('a' + rng() % 26));
      gs->SetOverideName(ZVString(name.c_str()));
      units.push_back(unit);
    }
    for (GenUnit* unit : units) peerSource.push_back({GS_Unit_GetName(unit, 0).data(), unit});
  }

  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "bench_gameinterface: unit list: %s\n", what);
    std::abort();
  }

  void Open() {
    gpRuntimeData->SetClientLevel(TheBuildMenuScene().world.level.get());
    Base_UnitListController::_displayFlags = 0;
    Base_UnitListController::_henchmenSortType = Base_UnitListController::kSortByName;
    InterfaceFactory::Instance()->SetDialogControllerMaker([](uint32_t, DialogView* v, GenUnit* u, uint32_t) {
      return static_cast<DialogController*>(new BenchUnitList(v, u));
    });
    list = GameController::Instance()->CreateDialogView(kUnitList, units[0], DialogViewManager::CREATE_VIEW_NORMAL, 0);
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    if (list == nullptr) Fail("the list does not open");
  }
  void Close() {
    GameController::Instance()->DeleteAllDialogs();
    list = nullptr;
  }
  // One frame's notices, each for another unit.
  void Frame() {
    for (int32_t n = 0; n < kListNotices; ++n) {
      GenUnit* unit = units[static_cast<size_t>(1 + n)];
      GameController::Instance()->ObjectChanged(unit->GetID(), STATE_CHANGE_UNIT, ATTRIB_HP, 10);
    }
  }
  void PeerFrame() {
    for (int32_t n = 0; n < kListNotices; ++n) {
      peer = peerSource;
      std::stable_sort(peer.begin(), peer.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
  }
  void CheckLines() {
    Frame();
    PeerFrame();
    auto* items = static_cast<ZVDialogListboxItem*>(list->FindID(5000));
    if (items->GetSubItemCount() != kListUnits) Fail("the list holds another number of units");
    for (int32_t i = 0; i < kListUnits; ++i) {
      const ZVDialogListSubItem* row = items->FindSubItemByIndex(i);
      const std::string shown = row != nullptr && row->text && row->text->GetText() ? row->text->GetText()->data() : "";
      if (shown != peer[static_cast<size_t>(i)].first) Fail("a line differs");
    }
  }

  std::vector<GenUnit*> units;
  std::vector<std::pair<std::string, GenUnit*>> peerSource, peer;
  DialogView* list = nullptr;
};

UnitListScene& TheUnitListScene() {
  static UnitListScene* scene = new UnitListScene;  // kept to the end, as the views' scene
  return *scene;
}

void BM_UnitList_100Notices_200Units(benchmark::State& state) {
  UnitListScene& s = TheUnitListScene();
  s.Open();
  s.CheckLines();
  for (auto _ : state) s.Frame();
  s.Close();
}

void BM_Peer_StableSort_100x200(benchmark::State& state) {
  UnitListScene& s = TheUnitListScene();
  for (auto _ : state) {
    s.PeerFrame();
    benchmark::DoNotOptimize(s.peer.data());
  }
}

}  // namespace

BENCHMARK(BM_HeroSpellsPanel_1000Frames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_StringLines_1000x50)->Unit(benchmark::kMicrosecond);

namespace {
const BenchRatio kHeroSpellsRows[] = {
    {"hero spells panel: 1,000 frame notices over 20 enchantments and 30 spells vs 1,000 rebuilds of the "
     "50 lines as std::string",
     "BM_HeroSpellsPanel_1000Frames", "BM_Peer_StringLines_1000x50", 0.05},
};
}  // namespace

BENCHMARK(BM_UnitList_100Notices_200Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_StableSort_100x200)->Unit(benchmark::kMicrosecond);

namespace {
const BenchRatio kUnitListRows[] = {
    {"unit list: one frame of 100 hit-point notices over 200 units sorted by name vs 100 std::stable_sort of "
     "200 name keys",
     "BM_UnitList_100Notices_200Units", "BM_Peer_StableSort_100x200", 0.05},
};
}  // namespace
