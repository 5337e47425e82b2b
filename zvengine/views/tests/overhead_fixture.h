#pragma once
// The world of the overhead view tests: 16-bit pixels and memory offports
// (EngineResourceEnv), a level with a map of a chosen size (optionally on
// a terrain image already in the resource manager) whose units are
// OverheadUnit (a bare unit placed at a world 2D point, with visibility
// percentages the test sets), and overhead views attached to the world's
// master list.
//
// OverheadWorld holds the level and the views, so a fixture with its own
// resources (the terrain textures) can keep one as a member; OverheadTest
// is the plain test base. Use: Level(cellsX, cellsY), then View(rect,
// options, id) (deleted with the world), Unit(kind, x, y, player), Port(w,
// h) for a surface to draw into.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bareunit.h"
#include "gameview.h"
#include "ge_level.h"
#include "geplayercolors.h"
#include "overheadgameview.h"
#include "rect_box.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "unitlists_fixture.h"
#include "urectlist.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace overhead {

using rectbox::B;
using rectbox::Box;
using rectbox::Page;

inline zvFixed FixedOf(double v) {
  zvFixed f;
  f = v;
  return f;
}

// A unit standing at a world 2D point, seen 100 % by player 0 and by no
// one else until the test says otherwise.
class OverheadUnit : public BareUnit {
 public:
  OverheadUnit(GE_Level* level, int32_t kind) : BareUnit(level, kind) {
    for (int32_t& v : mVisibility) v = 0;
    mVisibility[0] = 100;
    mDirtyBits = 0;
  }
  void SetVisibility(int32_t player, int32_t percent) { mVisibility[player] = percent; }
  void SetFlag(uint32_t flag, bool on) {
    if (on) mObject.mFlags |= flag;
    else mObject.mFlags &= ~flag;
  }
  // World 2D units, 32 per cell (the stored position is in 16.16 cells).
  void Place(int32_t x, int32_t y) {
    netVec3 p;
    p.x = zvFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(x) << 11));
    p.y = zvFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(y) << 11));
    ForcePos(p);
  }
};

class OverheadLevel : public GE_Level {
 public:
  OverheadLevel(int32_t cellsX, int32_t cellsY, uint32_t textureImage)
      : GE_Level(cellsX * 32, cellsY * 32, textureImage, nullptr) {
    InitObjectLists();
  }
  // The view draws lists 0 and 1, which the game's level makes.
  void InitObjectLists() override {
    GE_Level::InitObjectLists();
    AddKindAndSeenByLists(*this);
  }
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new OverheadUnit(this, kind); }
};

class OverheadWorld {
 public:
  OverheadWorld() = default;
  ~OverheadWorld() { Reset(); }
  OverheadWorld(const OverheadWorld&) = delete;
  OverheadWorld& operator=(const OverheadWorld&) = delete;

  // The views go before the level they show.
  void Reset() {
    views.DeallocAll();
    level.reset();
  }

  // A level whose map has cellsX by cellsY cells; textureImage 0 for none.
  OverheadLevel* Level(int32_t cellsX, int32_t cellsY, uint32_t textureImage = 0) {
    Reset();
    level = std::make_unique<OverheadLevel>(cellsX, cellsY, textureImage);
    return level.get();
  }
  // A view of the level (V derives from OverheadGameView) attached to the
  // world's master list.
  template <class V = OverheadGameView>
  V* View(ZVLRect rect, int32_t options = 0, uint32_t id = 1) {
    auto* view = new V(id, &rect, options, level.get(), false);
    views.Attach(view);
    return view;
  }
  // A unit of the level at world 2D point (x, y) of that player.
  OverheadUnit* Unit(int32_t kind, int32_t x, int32_t y, int32_t player = 0) {
    auto* unit = new OverheadUnit(level.get(), kind);
    unit->SetPlayer(player);
    unit->Place(x, y);
    level->AttachUnit(unit, GE_Level::GLOBAL_ID, 0);
    return unit;
  }

  // A memory offport of the depth with every 16-bit pixel set to fill.
  static std::unique_ptr<ZVOffport> Port(int32_t w, int32_t h, uint16_t fill = 0x1234, int32_t depth = 16) {
    auto port = std::make_unique<ZVOffport>(w, h, ZVOffportManager::GetPixFormatFromDepth(depth));
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = port->GetBasePtr() + static_cast<size_t>(y) * port->GetRowbytes();
      for (int32_t x = 0; x < port->GetRowbytes() / 2; ++x) std::memcpy(row + 2 * x, &fill, 2);
    }
    return port;
  }
  static uint16_t Pixel16(const ZVOffport* port, int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, port->GetBasePtr() + static_cast<size_t>(y) * port->GetRowbytes() + 2 * static_cast<size_t>(x),
                2);
    return v;
  }

  std::unique_ptr<OverheadLevel> level;
  GameViewMasterList views;
};

class OverheadTest : public TempHomeTest, protected OverheadWorld {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    env.Open();
    gDrawPage = 0;
    gOverheadView_InvalidateFull = 0;
  }
  void TearDown() override {
    Reset();
    GEPlayerColors::SetInstance(nullptr);
    gOverheadView_InvalidateFull = 0;
    env.Close();
    TempHomeTest::TearDown();
  }

 private:
  EngineResourceEnv env;
};

}  // namespace overhead
