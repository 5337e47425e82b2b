// A clone repeats its target's looks one step late: the display set, the
// facing and the frame of image part 0, on units showing a test image.

#include <gtest/gtest.h>

#include <cstdint>

#include "gamesynctick.h"
#include "gs_clonesignal.h"
#include "gs_orderstack.h"
#include "unitimg.h"
#include "unitimg_fixture.h"

namespace followclone_image {

constexpr uint32_t kImage = 1;
constexpr uint32_t kTile = 2;
constexpr int32_t kStep = 10;

class FollowCloneImageTest : public unitimg::UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    GS_OrderProcessor::InstallInstance();
    gGameSyncTick = 0;
    // Two sets of eight directions of eight frames.
    for (uint32_t set : {64u, 65u}) {
      ZVImageBuilder& b = Image(kImage).Set(set);
      for (int32_t d = 0; d < 8; ++d) {
        b.Subset();
        for (int32_t f = 0; f < 8; ++f) b.Frame({ZVImageBuilder::Sprite(kTile)});
      }
    }
    Tile(kTile, 4, 4);
    Open();
  }
  void TearDown() override {
    UnitImgTest::TearDown();
    GS_OrderProcessor::DeleteInstance();
    gGameSyncTick = 0;
  }
  static void Show(GenUnit* unit, uint32_t set, int32_t dir, int32_t frame) {
    ASSERT_TRUE(unit->GetIMG()->SetDisplaySet(set, 0));
    unit->GetIMG()->SetFacingDir(0, dir);
    unit->GetIMG()->SetFrame(0, frame);
  }
  struct Looks {
    uint32_t set;
    int32_t dir, frame;
    bool operator==(const Looks&) const = default;
  };
  static Looks Of(GenUnit* unit) {
    UnitIMG* img = unit->GetIMG();
    return {img->GetDisplaySet(0), img->GetFacingDir(0), img->GetFrame(0)};
  }
};

TEST_F(FollowCloneImageTest, CloneShowsWhatItsTargetShowedAStepEarlier) {
  unitimg::TestIsoUnit* target = Unit(kImage, unitimg::MapPos(5, 5, 0));
  unitimg::TestIsoUnit* clone = Unit(kImage, unitimg::MapPos(5, 5, 0));
  ASSERT_NE(target, nullptr);
  ASSERT_NE(clone, nullptr);
  Show(target, 65, 8, 3);
  Show(clone, 64, 0, 0);
  ASSERT_EQ(GS_OrderProcessor::Instance()->GiveOrder_FollowClone(clone, target, kStep, 0), 1);
  EXPECT_EQ(Of(clone), (Looks{65, 8, 3}));  // the first step runs at once

  Show(target, 64, 16, 5);
  gGameSyncTick += kStep;
  clone->ProcessAllOrderStacks();  // this level keeps no order list
  EXPECT_EQ(Of(clone), (Looks{65, 8, 3}));
  EXPECT_EQ(Of(target), (Looks{64, 16, 5}));
  gGameSyncTick += kStep;
  clone->ProcessAllOrderStacks();  // this level keeps no order list
  EXPECT_EQ(Of(clone), (Looks{64, 16, 5}));
}

}  // namespace followclone_image
