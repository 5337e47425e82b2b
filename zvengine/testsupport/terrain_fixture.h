#pragma once
// A terrain texture library for the texture, painting and overlay tests,
// written into a temporary home folder and opened through the resource
// manager, and maps whose texture table has loaded its image.
//
// Image kTerrainImage ("IMAG" 700) holds four texture types:
//   pure sets 5017 (type 1), 5034 (type 2), 5051 (type 3), 5068 (type 4),
//     one subset (part 0) each;
//   mixes 5018 (1 and 2), 5019 (1 and 3), 5035 (2 and 3), 5052 (3 and 4),
//     subsets 0 to 17, each with kMixFrames frames of variation types 0
//     and 1.
// Types 1 and 4 do not mix; 3 mixes with both, which is the fallback.
// Part 0 of a pure set: frames 0 and 1 of variation type 0, frame 2 of
// type 1. The pure set of type 2 adds frame 3, a texture two cells wide
// (variation type 3: layer 0 at x 3, layer 1 at x 32, then an empty layer
// at x 64 that does not count), and frame 4, a 3D object (variation type
// 4), which is not a tile. Every sprite frame names its own 32 x 32 tile,
// TileID(set byte, part, variation, layer), of colour TileColour(id).
// Set 5100 (set byte 100, no texture type's) has kOrderedFrames frames in
// part 0 and set 5101 an empty part 0, for laying frames out in order.
// Image kOtherImage (701) holds only the pure set 5017 (one frame), for
// switching terrain. The library also holds the "FONT" "SM09".

#include <cstdint>
#include <memory>
#include <string>

#include "dclip.h"
#include "map_fixture.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "zvimagebuilder.h"

namespace terrain {

constexpr uint32_t kTerrainImage = 700;
constexpr uint32_t kOtherImage = 701;
constexpr uint32_t kObjectID = 0x77;  // the 3D object frame
constexpr int32_t kMixFrames = 2;
constexpr int32_t kWideVariation = 3;    // in the pure set of type 2
constexpr int32_t kObjectVariation = 4;  // in the pure set of type 2
constexpr uint32_t kOrderedSet = 5100;
constexpr uint32_t kEmptySet = 5101;
constexpr int32_t kOrderedFrames = 16;

inline int32_t PureSet(int32_t type) { return 17 * type; }
inline int32_t MixSet(int32_t a, int32_t b) { return a < b ? a * 16 + b : b * 16 + a; }

inline uint32_t TileID(int32_t setByte, int32_t part, int32_t variation, int32_t layer) {
  return static_cast<uint32_t>(setByte) << 12 | static_cast<uint32_t>(part) << 6 |
         static_cast<uint32_t>(variation) << 1 | static_cast<uint32_t>(layer);
}
inline uint16_t TileColour(uint32_t id) { return static_cast<uint16_t>((id * 2654435761u) >> 16 | 1); }

class TerrainTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    env.Open();
    ZVLibBuilder lib;
    AddTerrainImage(&lib);
    AddOtherImage(&lib);
    EngineResourceEnv::AddSM09(&lib);
    ASSERT_EQ(lib.WriteFile("terrain.vrk"), 0);
    library = ZVLibManager::Instance()->AddLibrary("terrain.vrk");
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    // Maps give their images back to the manager, so they go first.
    maps.clear();
    env.Close();
    TempHomeTest::TearDown();
  }

  static ZVExID TerrainID(uint32_t id = kTerrainImage) {
    ZVExID x;
    x.id = id;
    return x;
  }

  // A w x h map of pure type `type`, variation 0, whose table has loaded
  // the terrain image; the fixture owns it.
  TestMap* MakeMap(int32_t w, int32_t h, int32_t type) {
    const ZVExID id = TerrainID();
    maps.push_back(std::make_unique<TestMap>(w, h, &id));
    TestMap* map = maps.back().get();
    EXPECT_TRUE(map->TextureTable().Load(nullptr));
    map->SetAllTexturesToSetID(MapTextureTable::kFirstSet + static_cast<uint32_t>(PureSet(type)));
    return map;
  }

  ZVLibHeader* library = nullptr;
  std::vector<std::unique_ptr<TestMap>> maps;

 private:
  using B = ZVImageBuilder;

  void Tile(ZVLibBuilder* lib, uint32_t id) {
    lib->AddEntry(ZVMakeID("TILE"), id, "tile", ZVTestTileBytes(ZVTestSolid565(32, 32, TileColour(id))));
  }
  // A sprite frame of one layer whose x offset is its variation type.
  void Plain(B* b, ZVLibBuilder* lib, int32_t set, int32_t part, int32_t variation, int16_t type) {
    const uint32_t id = TileID(set, part, variation, 0);
    Tile(lib, id);
    b->Frame({B::Sprite(id, type, 0)});
  }
  void Pure(B* b, ZVLibBuilder* lib, int32_t type) {
    const int32_t set = PureSet(type);
    b->Set(MapTextureTable::kFirstSet + static_cast<uint32_t>(set)).Subset();
    Plain(b, lib, set, 0, 0, 0);
    Plain(b, lib, set, 0, 1, 0);
    Plain(b, lib, set, 0, 2, 1);
  }
  void Mix(B* b, ZVLibBuilder* lib, int32_t a, int32_t c) {
    const int32_t set = MixSet(a, c);
    b->Set(MapTextureTable::kFirstSet + static_cast<uint32_t>(set));
    for (int32_t part = 0; part < MapTextureTable::kPartCount; ++part) {
      b->Subset();
      for (int32_t v = 0; v < kMixFrames; ++v) Plain(b, lib, set, part, v, static_cast<int16_t>(v));
    }
  }
  void AddTerrainImage(ZVLibBuilder* lib) {
    B b;
    Pure(&b, lib, 1);
    Pure(&b, lib, 2);
    const int32_t two = PureSet(2);
    const uint32_t left = TileID(two, 0, kWideVariation, 0), right = TileID(two, 0, kWideVariation, 1);
    Tile(lib, left);
    Tile(lib, right);
    b.Frame({B::Sprite(left, kWideVariation, 0), B::Sprite(right, 32, 0),
             ZVImageFrame(kZVImageFrameEmpty, 64, 0)});
    b.Frame({B::Object3D(kObjectID, kObjectVariation, 0)});
    Pure(&b, lib, 3);
    Pure(&b, lib, 4);
    Mix(&b, lib, 1, 2);
    Mix(&b, lib, 1, 3);
    Mix(&b, lib, 2, 3);
    Mix(&b, lib, 3, 4);
    b.Set(kOrderedSet).Subset();
    for (int32_t v = 0; v < kOrderedFrames; ++v) Plain(&b, lib, 100, 0, v, 0);
    b.Set(kEmptySet).Subset();
    lib->AddEntry(ZVMakeID("IMAG"), kTerrainImage, "terrain", b.ToBytes());
  }
  void AddOtherImage(ZVLibBuilder* lib) {
    B b;
    b.Set(MapTextureTable::kFirstSet + 17).Subset().Frame({B::Sprite(TileID(PureSet(1), 0, 0, 0))});
    lib->AddEntry(ZVMakeID("IMAG"), kOtherImage, "other", b.ToBytes());
  }

  EngineResourceEnv env;
};

}  // namespace terrain
