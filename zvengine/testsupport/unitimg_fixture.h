#pragma once
// The world of the unit image tests: a resource library each test fills
// with its own small images, TILE sprites and 3D objects (plus the FONT
// "SM09"), opened through the resource manager; a level of 640 x 640 world
// units (a 20 x 20 cell map) whose factory makes TestIsoUnit and whose draw
// list records what it is told; the isometric camera (view angle 30, scale
// 1.0: sx 32, sy 16, sz 27.71); the script
// runtime's generator seeded with 1.
//
// Use: build images with Image(id) (a ZVImageBuilder), add the sprites
// their frames name with Tile and the objects with Object3D, then Open();
// then Unit() allocates a unit showing an image through the level, as play
// does.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gamedesc.h"
#include "ge_gplhost.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplhost.h"
#include "isocamera.h"
#include "isogenunit.h"
#include "map_support.h"
#include "recording_drawlist.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "unitdesc_builder.h"
#include "zv3dobj.h"
#include "zv3dobjdesc.h"
#include "zv3dobjdescbuilder.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"

namespace unitimg {

// One AddEffector call as the unit was given it.
struct EffectorCall {
  uint32_t descID = 0;
  int32_t time = 0;
  int32_t flags = 0;
  uint32_t hotSpot = 0;
  int32_t agent = 0;
  netVec3 relative;  // (0, 0, 0) when none was given
  bool operator==(const EffectorCall& o) const {
    return descID == o.descID && time == o.time && flags == o.flags && hotSpot == o.hotSpot && agent == o.agent &&
           relative.x.v == o.relative.x.v && relative.y.v == o.relative.y.v &&
           relative.z.v == o.relative.z.v;
  }
};

// The isometric unit with what later code supplies recorded.
class TestIsoUnit : public IsoGenUnit {
 public:
  TestIsoUnit(GE_Level* level, int32_t kind) : IsoGenUnit(level, kind) {}

  void Invalidate() override {
    ++invalidations;
    IsoGenUnit::Invalidate();
  }
  GenUnit* AddEffector(uint32_t descID, int32_t time, int32_t flags, uint32_t hotSpot, YNDEFAULT agent,
                       netVec3* relative) override {
    added.push_back({descID, time, flags, hotSpot, agent, relative ? *relative : netVec3()});
    return nullptr;
  }
  void RemoveEffector(uint32_t descID) override { removed.push_back(descID); }
  bool IsBuilding(bool any) override { return building ? true : IsoGenUnit::IsBuilding(any); }

  int32_t invalidations = 0;
  std::vector<EffectorCall> added;
  std::vector<uint32_t> removed;
  bool building = false;
};

class UnitImgLevel : public GE_Level {
 public:
  static constexpr int32_t kWorldSize = 640;

  UnitImgLevel() : GE_Level(kWorldSize, kWorldSize, 0, nullptr) {}
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new TestIsoUnit(this, kind); }
};

inline zvFixed FixedOf(double v) {
  zvFixed f;
  f = v;
  return f;
}
inline netVec3 MapPos(double x, double y, double z) {
  netVec3 p;
  p.x = FixedOf(x);
  p.y = FixedOf(y);
  p.z = FixedOf(z);
  return p;
}

class UnitImgTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    env.Open();
    InitZv3D(0);
    camera = std::make_unique<IsoCamera>(30, 55, 1.0f);
    gpIsoCamera = camera.get();
    GE_GplHost_Install();
    level = std::make_unique<UnitImgLevel>();
    GE_GplHost::SetServerLevel(level.get());
    drawList = new RecordingDrawList;
    level->SetDrawList(drawList);
    GetGplAI_Imp()->SeedRandomNumber(1);
  }
  void TearDown() override {
    // Units give their images back to the manager, so they go first.
    level.reset();
    GE_GplHost::SetServerLevel(nullptr);
    GE_DescManagers_Release();
    GplAI::DeleteInstance();
    GplHost::SetInstance(nullptr);
    gpIsoCamera = nullptr;
    camera.reset();
    ShutdownZv3D();
    ZVImage_Set3DCountsProc(nullptr);
    env.Close();
    TempHomeTest::TearDown();
  }

  // ---- the library
  // The builder of image id (made on first use); Open writes it.
  ZVImageBuilder& Image(uint32_t id) { return mLibrary.Image(id); }
  // A w x h sprite with its hot spot at (hotX, hotY).
  void Tile(uint32_t id, int16_t w, int16_t h, int16_t hotX = 0, int16_t hotY = 0) {
    mLibrary.Tile(id, w, h, hotX, hotY);
  }
  void Object3D(uint32_t id, Zv3DObjDescBuilder& b) { mLibrary.Add(ZVMakeID("ZV3D"), id, b.ToBytes()); }
  void Entry(uint32_t type, uint32_t id, std::string bytes) { mLibrary.Add(type, id, std::move(bytes)); }
  // Writes the library, with the label font, and opens it.
  void Open() {
    mLibrary.AddSM09();
    library = mLibrary.Open("units.vrk");
    ASSERT_NE(library, nullptr);
  }

  // ---- units
  // A unit description of that identifier whose engine part shows image
  // imageID; its engine part for more.
  static UnitDesc_Engine& Desc(uint32_t descID, uint32_t imageID, uint32_t engineFlags = 0,
                               int32_t subType = GEDESC_UNIT) {
    return AddTestUnitDesc(descID, "unit", subType, engineFlags, imageID);
  }
  // A unit of a new description showing imageID, allocated by the level
  // at map position pos (its image set up with display set `set`, 0: 64).
  TestIsoUnit* Unit(uint32_t imageID, const netVec3& pos, uint32_t engineFlags = 0, uint32_t set = 0,
                    int32_t kind = GEUNIT_KIND_VEHICLE) {
    const uint32_t descID = ZVMakeID("U000") + mNextDesc++;
    Desc(descID, imageID, engineFlags);
    return static_cast<TestIsoUnit*>(level->AllocUnit(kind, descID, 0, set, pos, 0, 0));
  }
  // Raises the four corners of cell (x, y) to height h (map units).
  void Hill(int32_t x, int32_t y, double h) {
    Map* map = level->GetMap();
    for (int32_t dy = 0; dy < 2; ++dy)
      for (int32_t dx = 0; dx < 2; ++dx) map->SetVertexHeight(LongPoint{x + dx, y + dy}, FixedOf(h));
  }

  std::unique_ptr<IsoCamera> camera;
  std::unique_ptr<UnitImgLevel> level;
  RecordingDrawList* drawList = nullptr;  // the level's
  ZVLibHeader* library = nullptr;

 private:
  EngineTestLibrary mLibrary;
  uint32_t mNextDesc = 0;
  EngineResourceEnv env;
};

}  // namespace unitimg
