// The game's unit drawing over the engine's: 500 heroes on a 640 x 480
// 16-bit memory port, each with its hit-point bar and its name label
// (both cached after the first frame), selected so that the selection
// underlay is drawn under it. Ours draws every unit's underlay and overlay
// (passes -1) at view scale 1.0 and 0.5; the peer draws the same units'
// sprites through the engine (IsoGenUnit::DrawIMAG) at the same places.
// Before anything is timed each side is seen to draw every unit: our
// underlay, bar and label at their computed places, the peer's sprite at the
// unit's view position. Goal: the sprite draws take at least 2 x the time
// of the game's overlay and underlay. The underlay, the bar and the label
// are also timed each alone (the others switched off) beside the sprites.
//
// The map reveal: 10,000 reveals of sight radius 10 (100 heroes at their
// own cells, 100 times) through the game's reveal procedure, beside the
// same discs set in a FlagBitmap of the map's vertices with the same
// skip of what is already set; from a clear fog one round of both is seen
// to mark the same vertices. Goal: at least 0.5.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "benchhome.h"
#include "benchterrain.h"
#include "dclip.h"
#include "dialogview.h"
#include "flagbitmap.h"
#include "font_writer.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamedesc.h"
#include "geplayercolors.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_unitimg.h"
#include "gs_unitkinds.h"
#include "isocamera.h"
#include "isogameview.h"
#include "map_support.h"
#include "ratio.h"
#include "tile_writer.h"
#include "zvfont.h"
#include "zvfontstate.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kCells = 64, kUnits = 500, kSprite = 32;
constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
constexpr uint32_t kImage = 1, kTile = 1, kUnderlayImage = 2, kUnderlayTile = 2;
constexpr uint32_t kHeroType = ZVMakeID("AVbh");
constexpr uint32_t kBarColour = 0x80FF0000u;

struct Scene {
  Scene() : port(kWidth, kHeight, 3) {
    BenchViewPixels();
    ZVLibManager::Instance()->RegisterTranslator(ZVMakeID("FONT"), ZVFontPixelmap::DataTranslator);
    // Text draws only through the font manager the program sets up; without
    // it labels are measured but never drawn.
    ZVFontState::InitManager(16, 16, 1);
    ZVLibBuilder lib;
    ZVImageBuilder hero;
    hero.Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(kTile)});
    lib.AddEntry(ZVMakeID("IMAG"), kImage, "hero", hero.ToBytes());
    ZVTestTileFields f = ZVTestSolid565(kSprite, kSprite, 0x07E0);
    f.hotSpotX = kSprite / 2, f.hotSpotY = kSprite - 4;
    lib.AddEntry(ZVMakeID("TILE"), kTile, "hero", ZVTestTileBytes(f));
    // The selection underlay: frames 32, 64 and 96 wide.
    ZVImageBuilder under;
    under.Set(kUnderlaySet);
    for (int16_t w : {32, 64, 96}) {
      const uint32_t tile = kUnderlayTile + static_cast<uint32_t>(w / 32);
      under.Subset().Frame({ZVImageBuilder::Sprite(tile)});
      *under.CurrentSubset()->GetRect(0) = ZVLRect{-w / 2, -8, w / 2, 8};
      ZVTestTileFields u = ZVTestSolid565(w, 16, 0x001F);
      u.hotSpotX = static_cast<int16_t>(w / 2), u.hotSpotY = 8;
      lib.AddEntry(ZVMakeID("TILE"), tile, "underlay", ZVTestTileBytes(u));
    }
    lib.AddEntry(ZVMakeID("IMAG"), kUnderlayImage, "underlay", under.ToBytes());
    ZVTestFontLayout font = ZVTestPatternFontLayout(4, 7, 2);
    font.name = "fnt7";
    lib.AddEntry(ZVMakeID("FONT"), ZVMakeID("fnt7"), "fnt7", ZVTestFontBytes(font));
    if (lib.WriteFile("unitdraw.vrk") != 0) std::abort();
    if (!ZVLibManager::Instance()->AddLibrary("unitdraw.vrk")) std::abort();

    auto* colours = new GEPlayerColors;
    colours->Load(0);
    colours->SetWorkFormat(0, 3);
    colours->SetColor(0, kBarColour);
    GEPlayerColors::SetInstance(colours);
    MainFrameController::_displayFlags = MAINFRAME_SHOW_NAMES | MAINFRAME_SHOW_HPBARS;

    if (!gpUnitTypeList) GE_UnitDescManager_Init();
    auto* desc = new GameDescData(kHeroType, GEDESC_UNIT_ALT, "hero");
    auto* engine = new UnitDesc_Engine;
    engine->mImageID = kImage;
    engine->SetFootprint(ZVLRect{-16, -8, 16, 8}, ZVLRect{-1, -1, 1, 1});
    desc->SetEnginePart(engine);
    auto* vehicle = new VehicleDesc;
    vehicle->flags = 4;  // shows a bar
    desc->SetGamePart(vehicle);
    gpUnitTypeList->Add(desc);

    gpIsoCamera = new IsoCamera(55, 55, 1.0f);
    level = new GS_Level(kCells * 32, kCells * 32, 0, nullptr);
    ZVImage* underlay = ZVImage::Load(kUnderlayImage);
    if (!underlay || !level->HeldData().Add(GS_UNDERLAY_SELECTED, underlay)) std::abort();
    const ZVLRect area{0, 0, kWidth, kHeight};
    for (int32_t i = 0; i < 2; ++i) {
      views[i] = new IsoGameView(static_cast<uint32_t>(1 + i), &area, 0, level, false);
      if (i == 1) views[i]->SetViewScale(0.5f);
    }
    std::mt19937 rng(83);
    for (int32_t i = 0; i < kUnits; ++i) {
      auto* unit = new VehicleRec(level, GEUNIT_KIND_VEHICLE);
      unit->Object().mDescID = kHeroType;
      if (!unit->SetupIMAG(kSet)) std::abort();
      unit->Object().mPlayer = 0;
      unit->Object().mFlags |= GEUNIT_SELECTED;
      unit->Attributes().Insert(ATTRIB_HP, 50 + static_cast<int32_t>(rng() % 51));
      unit->Attributes().Insert(ATTRIB_MaxHP, 100);
      unit->Attributes().Insert(ATTRIB_ExperienceLevel, static_cast<int32_t>(rng() % 4));
      unit->SetOverideName(ZVString("Aldric"));
      const int32_t x = kSprite + static_cast<int32_t>(rng() % (kWidth - 2 * kSprite));
      const int32_t y = kSprite + static_cast<int32_t>(rng() % (kHeight - 2 * kSprite));
      unit->SetViewPos(x, y);
      units.push_back(unit);
    }
  }

  void Begin() {
    ActivateOffport(&port);
    SetDClip(&clip);
  }
  void DrawOurs(IsoGameView* view) {
    for (VehicleRec* u : units) u->DrawUnderlay(view, -1);
    for (VehicleRec* u : units) u->DrawOverlay(view, -1);
  }
  // Each piece of ours alone, for the cost of each beside the sprite.
  void DrawUnderlays(IsoGameView* view) {
    for (VehicleRec* u : units) u->DrawUnderlay(view, -1);
  }
  void DrawBars(IsoGameView* view) { DrawOverlaysShowing(view, MAINFRAME_SHOW_HPBARS); }
  void DrawLabels(IsoGameView* view) { DrawOverlaysShowing(view, MAINFRAME_SHOW_NAMES); }
  void DrawOverlaysShowing(IsoGameView* view, int32_t flags) {
    const int32_t kept = MainFrameController::_displayFlags;
    MainFrameController::_displayFlags = flags;
    for (VehicleRec* u : units) u->DrawOverlay(view, -1);
    MainFrameController::_displayFlags = kept;
  }
  void DrawPeer(IsoGameView* view) {
    for (VehicleRec* u : units) u->IsoGenUnit::DrawIMAG(view, -1);
  }
  uint16_t Pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
    return reinterpret_cast<const uint16_t*>(port.GetSurfacePtr(0, y))[x];
  }
  bool Any(const ZVLRect& r, uint16_t colour) const {
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x)
        if (Pixel(x, y) == colour) return true;
    return false;
  }
  // A view point on the screen of the view.
  static ZVPoint Screen(IsoGameView* view, int32_t x, int32_t y) {
    const LongPoint scroll = view->ViewPos();
    return ZVPoint{x - static_cast<int32_t>(scroll.x) + view->ViewArea().left,
                   y - static_cast<int32_t>(scroll.y) + view->ViewArea().top};
  }
  // Drawn unit by unit, each unit's underlay covers the middle of its
  // enclosing rectangle, its bar starts in the player colour where the bar
  // says, and its sprite covers the point above its view position.
  bool Agree() {
    Begin();
    IsoGameView* view = views[0];
    port.FillRect(0, 0, kWidth, kHeight, 0);
    for (VehicleRec* u : units) {
      u->DrawUnderlay(view, -1);
      ZVLRect r{};
      if (!u->GetUnderlayEnclosingRect(&r)) return false;
      const ZVPoint c = Screen(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      if (Pixel(c.x, c.y) != 0x001F) return false;
    }
    for (VehicleRec* u : units) {
      u->DrawOverlay(view, -1);
      ZVLRect bar{}, frame{};
      u->GetHPBar(&bar, &frame);
      const ZVPoint p = Screen(view, bar.left, bar.top);
      if (Pixel(p.x, p.y) != 0xF800) return false;
      // A unit above level 0 has a label (its name is the level alone
      // until heroes answer their own names), and some of it is white.
      const ZVLRect box = u->GetNameTextBox().GetRect();
      int32_t x = 0, y = 0;
      u->GetViewPos(&x, &y);
      const ZVPoint a = Screen(view, box.left + x, box.top + y), b = Screen(view, box.right + x, box.bottom + y);
      if (u->GetAttribDef(ATTRIB_ExperienceLevel, 0) > 0 && !Any(ZVLRect{a.x, a.y, b.x, b.y}, 0xFFFF)) return false;
    }
    port.FillRect(0, 0, kWidth, kHeight, 0);
    for (VehicleRec* u : units) {
      u->IsoGenUnit::DrawIMAG(view, -1);
      int32_t x = 0, y = 0;
      u->GetViewPos(&x, &y);
      const ZVPoint p = Screen(view, x, y - 8);
      if (Pixel(p.x, p.y) != 0x07E0) return false;
    }
    return true;
  }

  BenchHome home{"bench_unitdraw"};
  ZVOffport port;
  ZVLRect clip{0, 0, kWidth, kHeight};
  GS_Level* level = nullptr;
  IsoGameView* views[2] = {nullptr, nullptr};
  std::vector<VehicleRec*> units;
};
Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

// One side's drawing of every unit, once both sides were seen to draw
// every unit. Argument: the view scale in hundredths.
void DrawAll(benchmark::State& state, void (Scene::*draw)(IsoGameView*)) {
  Scene& s = TheScene();
  if (!s.Agree()) {
    state.SkipWithError("the game's bars or labels or the engine's sprites are not where the units are");
    return;
  }
  IsoGameView* view = s.views[state.range(0) == 100 ? 0 : 1];
  s.Begin();
  for (auto _ : state) {
    (s.*draw)(view);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_GameUnderlayOverlay500(benchmark::State& state) { DrawAll(state, &Scene::DrawOurs); }
void BM_EngineDrawIMAG500(benchmark::State& state) { DrawAll(state, &Scene::DrawPeer); }
void BM_GameUnderlayOnly500(benchmark::State& state) { DrawAll(state, &Scene::DrawUnderlays); }
void BM_GameBarOnly500(benchmark::State& state) { DrawAll(state, &Scene::DrawBars); }
void BM_GameLabelOnly500(benchmark::State& state) { DrawAll(state, &Scene::DrawLabels); }

// ---- the map reveal

constexpr int32_t kRevealCells = 64, kRevealers = 100, kRounds = 100, kSight = 10;
constexpr uint32_t kScoutType = ZVMakeID("AVsc");

struct RevealScene {
  RevealScene() : bitmap(kRevealCells + 1, kRevealCells + 1) {
    if (!gpUnitTypeList) GE_UnitDescManager_Init();
    auto* desc = new GameDescData(kScoutType, GEDESC_UNIT_ALT, "scout");
    auto* engine = new UnitDesc_Engine;
    engine->SetFootprint(ZVLRect{0, 0, 0, 0}, ZVLRect{0, 0, 0, 0});
    desc->SetEnginePart(engine);
    desc->SetGamePart(new VehicleDesc);
    gpUnitTypeList->Add(desc);
    if (!gpIsoCamera) gpIsoCamera = new IsoCamera(55, 55, 1.0f);
    level = new GS_Level(kRevealCells * 32, kRevealCells * 32, 0, nullptr);
    if (!level->GetMap()) std::abort();
    std::mt19937 rng(10);
    for (int32_t i = 0; i < kRevealers; ++i) {
      auto* unit = new VehicleRec(level, GEUNIT_KIND_VEHICLE);
      unit->Object().mDescID = kScoutType;
      if (!unit->AttachDesc(kScoutType)) std::abort();
      unit->Attributes().Insert(ATTRIB_SightRange, kSight * 32);
      const LongPoint cell{static_cast<int32_t>(rng() % kRevealCells), static_cast<int32_t>(rng() % kRevealCells)};
      unit->SetPos(ZVPoint{cell.x * 32 + 16, cell.y * 32 + 16});
      units.push_back(unit);
      cells.push_back(cell);
    }
  }
  bool On(int32_t x, int32_t y) const { return (bitmap.bits[y * bitmap.rowBytes + x / 8] >> (x % 8)) & 1; }
  void RevealOurs() {
    for (GenUnit* u : units) GS_RevealMapCallbackProc(u);
  }
  // The engine's disc: vertex (x, y) is in when (2(x - m) - 1)^2 +
  // (2(y - n) - 1)^2 <= 4 r^2.
  void RevealPeer() {
    const int32_t n = kRevealCells + 1;
    for (const LongPoint& c : cells) {
      for (int32_t y = std::max(c.y - kSight + 1, 0); y < std::min(c.y + kSight + 1, n); ++y)
        for (int32_t x = std::max(c.x - kSight + 1, 0); x < std::min(c.x + kSight + 1, n); ++x) {
          if (On(x, y)) continue;
          const int32_t dx = 2 * (x - c.x) - 1, dy = 2 * (y - c.y) - 1;
          if (dx * dx + dy * dy > 4 * kSight * kSight) continue;
          bitmap.bits[y * bitmap.rowBytes + x / 8] |= static_cast<uint8_t>(1u << (x % 8));
        }
    }
  }
  // From a clear fog, one round of each marks the same vertices.
  bool Agree() {
    Map* map = level->GetMap();
    const int32_t n = kRevealCells + 1;
    for (int32_t y = 0; y < n; ++y)
      for (int32_t x = 0; x < n; ++x) map->ClearVisibilityFlags(x, y, 0xFFFFFFFFu);
    bitmap.Clear();
    RevealOurs();
    RevealPeer();
    int32_t marked = 0;
    for (int32_t y = 0; y < n; ++y)
      for (int32_t x = 0; x < n; ++x) {
        const LongPoint v{x, y};
        if (map->IsVertexRevealed(&v, 0) != On(x, y)) return false;
        marked += On(x, y) ? 1 : 0;
      }
    return marked > 0;
  }

  GS_Level* level = nullptr;
  FlagBitmap bitmap;
  std::vector<GenUnit*> units;
  std::vector<LongPoint> cells;
};

RevealScene& TheRevealScene() {
  static RevealScene* scene = new RevealScene;
  return *scene;
}

void Reveals(benchmark::State& state, void (RevealScene::*reveal)()) {
  RevealScene& s = TheRevealScene();
  if (!s.Agree()) {
    state.SkipWithError("the reveal and the bitmap's disc mark different vertices");
    return;
  }
  for (auto _ : state) {
    for (int32_t i = 0; i < kRounds; ++i) (s.*reveal)();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRounds * kRevealers);
}

void BM_GameReveal10000(benchmark::State& state) { Reveals(state, &RevealScene::RevealOurs); }
void BM_FlagBitmapDisc10000(benchmark::State& state) { Reveals(state, &RevealScene::RevealPeer); }

BENCHMARK(BM_GameReveal10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlagBitmapDisc10000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_GameUnderlayOverlay500)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineDrawIMAG500)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameUnderlayOnly500)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameBarOnly500)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameLabelOnly500)->Arg(100)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"500 heroes, scale 1.0: underlay + bar + label vs IsoGenUnit::DrawIMAG", "BM_GameUnderlayOverlay500/100",
     "BM_EngineDrawIMAG500/100", 2.0},
    {"500 heroes, scale 0.5: underlay + bar vs IsoGenUnit::DrawIMAG", "BM_GameUnderlayOverlay500/50",
     "BM_EngineDrawIMAG500/50", 2.0},
    // Each piece alone beside the sprites, for where the time goes.
    {"  scale 1.0: underlay alone", "BM_GameUnderlayOnly500/100", "BM_EngineDrawIMAG500/100", 0},
    {"  scale 1.0: bar alone", "BM_GameBarOnly500/100", "BM_EngineDrawIMAG500/100", 0},
    {"  scale 1.0: label alone", "BM_GameLabelOnly500/100", "BM_EngineDrawIMAG500/100", 0},
    {"  scale 0.5: underlay alone", "BM_GameUnderlayOnly500/50", "BM_EngineDrawIMAG500/50", 0},
    {"  scale 0.5: bar alone", "BM_GameBarOnly500/50", "BM_EngineDrawIMAG500/50", 0},
    {"10,000 reveals at radius 10: GS_RevealMapCallbackProc vs a disc of bits in a FlagBitmap", "BM_GameReveal10000",
     "BM_FlagBitmapDisc10000", 0.5},
};

}  // namespace
