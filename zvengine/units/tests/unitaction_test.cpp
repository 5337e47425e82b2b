// What a unit's actions do to its image: the action's set shown (an
// animation carried on within a family), the closing animation when an
// action completes, and the animation rate of a part's set.

#include <gtest/gtest.h>

#include "actiondesc.h"
#include "unitimg_fixture.h"

namespace unitimg {
namespace {

constexpr uint32_t kImage = 1;
constexpr uint32_t kCloseSet = 96;
constexpr uint32_t kSwing = ZVMakeID("SWNG");

class UnitActionTest : public UnitImgTest {
 protected:
  // Display sets 64 (family 0b010, 8 directions), 72 (0b110), 80 (0b001)
  // and the closing set 96, four frames each; 64 to 80 have a child set
  // of the same family on layer 1 (part identifier 1). 64 animates every
  // 250 ms, 72 has an animation record without a delay.
  void SetUp() override {
    UnitImgTest::SetUp();
    ZVImageBuilder& b = Image(kImage);
    const struct {
      uint32_t set;
      uint32_t family;
      int32_t directions;
      int32_t layer;
    } sets[] = {{64, 2, 8, 0},          {72, 6, 1, 0},          {80, 1, 1, 0},         {kCloseSet, 0, 1, 0},
                {0x01000040u, 2, 1, 1}, {0x01000048u, 6, 1, 1}, {0x01000050u, 1, 1, 1}};
    for (const auto& s : sets) {
      b.Set(s.set);
      b.CurrentSet()->SetFlags(s.family << ZVImageSet::kFamilyShift);
      b.CurrentSet()->SetUserValue(static_cast<uint32_t>(s.layer));
      for (int32_t d = 0; d < s.directions; ++d) {
        b.Subset();
        for (int32_t f = 0; f < 4; ++f) b.Frame({ZVImageBuilder::Sprite(10, 0, 0, s.layer)});
      }
    }
    b.Set(64).CurrentSet()->SetAnimation(2, 1, 250, 0, 0);
    b.Set(72).CurrentSet()->SetAnimation(2, 1, 0, 0, 0);
    Tile(10, 8, 8);
    Open();
    unit = Unit(kImage, MapPos(5, 5, 0));
    ASSERT_NE(unit, nullptr);
    img = unit->GetIMG();
    ASSERT_EQ(img->GetDisplaySet(0), 64u);
    ASSERT_EQ(img->GetDisplaySet(1), 0x01000040u);
  }

  ActionDesc* Action(uint32_t id, uint32_t set, uint32_t closing = 0) {
    GE_ActionDescManager_Init();
    auto* a = static_cast<ActionDesc*>(gpActionTypeList->AllocData(1));
    a->mID = id;
    a->GetStd()->mIMAGID = set;
    a->GetStd()->mCompletionIMAGID = closing;
    gpActionTypeList->Add(a);
    return a;
  }

  TestIsoUnit* unit = nullptr;
  UnitIMG* img = nullptr;
};

// Part 0 carries its frame into a set of a family it shares; in every
// other case the part asked for starts from frame 0 (its siblings keep
// what the set change left them). An action without a set does nothing.
TEST_F(UnitActionTest, ActionSetKeepsPartZerosFrameWithinAFamily) {
  const struct {
    uint32_t part;
    uint32_t actionSet;
    uint32_t shown;
    int32_t frame0;
    int32_t frame1;
  } cases[] = {{0, 72, 72, 2, 2}, {1, 72, 72, 2, 0}, {0, 80, 80, 0, 0}, {0, 0, 64, 2, 2}};
  for (const auto& c : cases) {
    ASSERT_TRUE(img->SetDisplaySet(64, 0));
    img->SetFrame(0, 2);
    img->SetFrame(1, 2);
    EXPECT_EQ(unit->SetupActionIMAG(Action(kSwing, c.actionSet), c.part), c.actionSet != 0);
    EXPECT_EQ(img->GetDisplaySet(0), c.shown) << c.part << " " << c.actionSet;
    EXPECT_EQ(img->GetFrame(0), c.frame0) << c.part << " " << c.actionSet;
    EXPECT_EQ(img->GetFrame(1), c.frame1) << c.part << " " << c.actionSet;
  }
}

TEST_F(UnitActionTest, NullActionIsFatal) { EXPECT_DEATH(unit->SetupActionIMAG(nullptr, 0), "unitdata"); }

// Only a completed action-starting order whose action has a closing set
// plays it, once, from the direction the unit shows.
TEST_F(UnitActionTest, CompletionPlaysTheClosingSet) {
  Action(kSwing, 72, kCloseSet);
  Action(ZVMakeID("PLAN"), 72);
  const struct {
    bool order;
    uint32_t type;
    uint32_t action;
    bool plays;
  } cases[] = {
      {false, 0, 0, false},
      {true, kOrderAnimate, kSwing, false},
      {true, kOrderInitAction, ZVMakeID("NONE"), false},
      {true, kOrderInitAction, ZVMakeID("PLAN"), false},
      {true, kOrderInitAction, kSwing, true},
  };
  for (const auto& c : cases) {
    unit->ClearOrderStack(1);
    img->SetDisplaySet(64, 0);
    img->SetFacingDir(0, 5);  // shows direction 1 of 8
    OrderInitAction order;
    order.SetType(c.type);
    order.SetActionID(c.action);
    unit->ActionComplete(c.order ? &order : nullptr);
    if (!c.plays) {
      EXPECT_EQ(img->GetDisplaySet(0), 64u) << c.type;
      EXPECT_EQ(unit->FindOrderType(1, kOrderAnimate), nullptr) << c.type;
      EXPECT_EQ(img->GetFacingDir(0), 5);
      continue;
    }
    // The closing set (base family, four frames) animates its one part.
    EXPECT_EQ(img->GetDisplaySet(0), kCloseSet);
    auto* animate = static_cast<OrderAnimate*>(unit->FindOrderType(1, kOrderAnimate));
    ASSERT_NE(animate, nullptr);
    EXPECT_EQ(animate->GetPartIndex(), 0);
    EXPECT_EQ(animate->GetCallbackCProc(), 0u);
    EXPECT_EQ(img->GetFacingDir(0), 3);  // direction 1 of 8 as a facing
  }
}

// The rate is the delay of the shown set's animation; 100 wherever there
// is none to be had.
TEST_F(UnitActionTest, AnimationRateOfAPart) {
  EXPECT_EQ(unit->GetAnimationRate(0, 0), 250);
  EXPECT_EQ(unit->GetAnimationRate(img->GetPartCount(), 0), 100);  // no such part
  EXPECT_EQ(unit->GetAnimationRate(-1, 0), 100);
  ASSERT_TRUE(img->SetDisplaySet(72, 0));
  EXPECT_EQ(unit->GetAnimationRate(0, 0), 100);   // a record without a delay
  ASSERT_TRUE(img->SetDisplaySet(80, 0));
  EXPECT_EQ(unit->GetAnimationRate(0, 0), 100);   // no record
  img->PartEntryIndexed(0)->mSet = 0x999;
  EXPECT_EQ(unit->GetAnimationRate(0, 0), 100);   // a set the image lacks
  UnitIMG* own = unit->mpUnitIMG;
  unit->mpUnitIMG = nullptr;
  EXPECT_EQ(unit->GetAnimationRate(0, 0), 100);   // no image at all
  unit->mpUnitIMG = own;
}

}  // namespace
}  // namespace unitimg
