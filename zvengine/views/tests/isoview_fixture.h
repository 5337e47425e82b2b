#pragma once
// The world of the isometric view tests: 16-bit pixels and memory
// offports (EngineResourceEnv), a level with a flat map of a chosen size
// whose units are IsoViewUnit (a rectangle, visibility percentages and a
// draw that only records itself), the level's draw list filled directly
// with entries, and a view class that records the rectangles it is asked
// to draw.
//
// Use: Level(cellsX, cellsY), then View(rect, options) (attached to the
// fixture's master list, deleted with it), Unit(rect, key) for units,
// Port(w, h) for a surface to draw into.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dclip.h"
#include "gameview.h"
#include "ge_level.h"
#include "isodrawlist.h"
#include "isogameview.h"
#include "isogenunit.h"
#include "rect_box.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "urectlist.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace isoview {

using rectbox::B;
using rectbox::Box;
using rectbox::Page;

class IsoViewUnit;

// One GenUnit::Draw as a unit heard it.
struct DrawCall {
  GenUnit* unit = nullptr;
  int32_t how = 0;
  bool operator==(const DrawCall& o) const { return unit == o.unit && how == o.how; }
};
inline std::vector<DrawCall> gUnitDraws;

// An isometric unit without an image: its enclosing rectangle is set by
// the test and its draw only records itself.
class IsoViewUnit : public IsoGenUnit {
 public:
  IsoViewUnit(GE_Level* level, int32_t kind) : IsoGenUnit(level, kind) {
    for (int32_t& v : mVisibility) v = 0;
    mVisibility[0] = 100;
  }
  void SetRect(const ZVLRect& r) { mEnclosingRect = r; }
  void SetVisibility(int32_t player, int32_t percent) { mVisibility[player] = percent; }
  void SetAllVisibility(int32_t percent) {
    for (int32_t& v : mVisibility) v = percent;
  }
  void Draw(GameView*, int32_t how) override { gUnitDraws.push_back({this, how}); }
  // The rectangle stays what the test set.
  void RecalcRects(bool) override {}
};

class IsoViewLevel : public GE_Level {
 public:
  IsoViewLevel(int32_t cellsX, int32_t cellsY) : GE_Level(cellsX * 32, cellsY * 32, 0, nullptr) {}
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new IsoViewUnit(this, kind); }
  void SetDragUnit(GenUnit* unit) { mpDragUnit = unit; }
  IsoDrawList* List() { return static_cast<IsoDrawList*>(GetDrawList()); }
};

// The view with every Draw rectangle recorded; with drawThrough the
// view's own Draw runs too.
class RecordingIsoView : public IsoGameView {
 public:
  using IsoGameView::IsoGameView;
  using IsoGameView::Invalidate;
  using IsoGameView::ViewPos;

  void Draw(ZVOffport* port, const ZVLRect* rect) override {
    drawn.push_back(B(*rect));
    if (drawThrough) IsoGameView::Draw(port, rect);
  }
  void ScrollNotify() override { ++scrollNotes; }

  std::vector<Box> drawn;
  bool drawThrough = false;
  int32_t scrollNotes = 0;
};

class IsoViewTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    env.Open();
    gDrawPage = 0;
    gUnitDraws.clear();
  }
  void TearDown() override {
    views.DeallocAll();
    level.reset();
    gUnitDraws.clear();
    env.Close();
    TempHomeTest::TearDown();
  }

  // A level whose flat map has cellsX by cellsY cells.
  IsoViewLevel* Level(int32_t cellsX, int32_t cellsY) {
    level = std::make_unique<IsoViewLevel>(cellsX, cellsY);
    return level.get();
  }
  // A view of the level attached to the fixture's master list.
  RecordingIsoView* View(ZVLRect rect, int32_t options = 0, uint32_t id = 1) {
    auto* view = new RecordingIsoView(id, &rect, options, level.get(), false);
    views.Attach(view);
    return view;
  }
  // A unit of the level with that enclosing rectangle (view coordinates at
  // scale 1), listed in the level's draw list at the depth key.
  IsoViewUnit* Unit(ZVLRect rect, int32_t key = 0, int32_t kind = GEUNIT_KIND_VEHICLE, int32_t part = 0) {
    auto* unit = new IsoViewUnit(level.get(), kind);
    level->AttachUnit(unit, GE_Level::GLOBAL_ID, 0);
    unit->SetRect(rect);
    IsoObjYEntry entry;
    entry.mYKey = key;
    entry.mPartIndex = part;
    entry.mpUnit = unit;
    level->List()->Add(&entry);
    return unit;
  }
  // A memory offport of the depth, every pixel byte set from its position.
  static std::unique_ptr<ZVOffport> Port(int32_t w, int32_t h, int32_t depth = 16) {
    auto port = std::make_unique<ZVOffport>(w, h, ZVOffportManager::GetPixFormatFromDepth(depth));
    Pattern(port.get());
    return port;
  }
  static void Pattern(ZVOffport* port, uint32_t seed = 1) {
    for (int32_t y = 0; y < port->GetHeight(); ++y) {
      uint8_t* row = port->GetBasePtr() + static_cast<size_t>(y) * port->GetRowbytes();
      for (int32_t x = 0; x < port->GetWidth() * port->BytesPerPixel(); ++x)
        row[x] = static_cast<uint8_t>((x * 7 + y * 13 + seed * 31) ^ (y >> 3));
    }
  }
  static std::vector<uint8_t> Bytes(const ZVOffport* port) {
    const size_t n = static_cast<size_t>(port->GetRowbytes()) * port->GetHeight();
    return {port->GetBasePtr(), port->GetBasePtr() + n};
  }

  std::unique_ptr<IsoViewLevel> level;
  GameViewMasterList views;

 private:
  EngineResourceEnv env;
};

}  // namespace isoview
