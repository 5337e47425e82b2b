// The time-one start-up starts every terrain feature's animation on a frame
// drawn from the shared stream, so every machine of a game shows the same
// frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "ge_globaldata.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "rgsrnd.h"
#include "unitimg.h"
#include "unitimg_fixture.h"

namespace timeone_test {

constexpr uint32_t kTile = 1;
constexpr uint32_t kEightFrames = 10;
constexpr int32_t kFrames = 8;
constexpr int32_t kFeatures = 12;
constexpr uint32_t kFeature = ZVMakeID("AT01");

class TimeOneTest : public unitimg::UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    Tile(kTile, 4, 4);
    ZVImageBuilder& image = Image(kEightFrames).Set(64).Subset();
    for (int32_t f = 0; f < kFrames; ++f) image.Frame({ZVImageBuilder::Sprite(kTile)});
    Open();
    // A game level: the start-up walks its terrain-feature list.
    game = std::make_unique<GS_Level>(640, 640, 0, nullptr);
    Desc(kFeature, kEightFrames);
    for (int32_t i = 0; i < kFeatures; ++i)
      game->AllocUnit(GEUNIT_KIND_TERRAIN_FEATURE, kFeature, 0, 64,
                      unitimg::MapPos(32 + 40 * (i % 6), 32 + 40 * (i / 6), 0), 0, 0);
    auto* data = new GE_RuntimeData;
    data->SetServerLevel(game.get());
    data->SpawnClientLevel(game.get());
    GE_RuntimeData::SetInstance(data);
    GameController::SetInstance(new GameController());
  }
  void TearDown() override {
    GameController::DeleteInstance();
    // The test owns the level.
    gpRuntimeData->SetServerLevel(nullptr);
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    game.reset();
    UnitImgTest::TearDown();
  }
  std::vector<int32_t> StartFrames(uint32_t seed) {
    RGSRnd().Seed(seed);
    GameController::Instance()->RunAtTimeOne();
    // In the order of the level's list, the order the start-up visits.
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units = Features();
    std::vector<int32_t> frames;
    for (size_t i = 0; i < units->entries(); ++i) frames.push_back((*units)[i]->GetIMG()->GetFrame(0));
    return frames;
  }
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> Features() {
    return std::unique_ptr<RWTValOrderedVector<GenUnit*>>(
        game->UnitList(GS_LIST_TERRAINFEATURES)->GetUnitListVector());
  }
  std::unique_ptr<GS_Level> game;
};

TEST_F(TimeOneTest, TerrainFeaturesStartOnFramesOfTheSharedStream) {
  const std::vector<int32_t> first = StartFrames(1234);
  ASSERT_EQ(first.size(), static_cast<size_t>(kFeatures));
  ASSERT_EQ((*Features())[0]->GetIMG()->GetMaxFrame(0), kFrames);
  // The frames are the stream's next draws, one per feature in list order.
  RGSRnd().Seed(1234);
  std::vector<int32_t> drawn;
  for (int32_t i = 0; i < kFeatures; ++i) drawn.push_back(RGSRnd().RandomN(kFrames));
  EXPECT_EQ(first, drawn);
  // Not one frame for all: the draw reached each feature.
  EXPECT_NE(std::count(first.begin(), first.end(), first[0]), kFeatures);
  EXPECT_EQ(StartFrames(1234), first);
  EXPECT_NE(StartFrames(99), first);
}

}  // namespace timeone_test
