// The minor unit kinds: message flags, the reward flag's label, the
// placement ghost and the placement settings.
#include "gs_unitkinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "advisor_fixture.h"
#include "game_misc_globals.h"
#include "gameviewcontroller.h"
#include "gs_orderstack.h"
#include "gs_shellservices.h"
#include "gs_unitimg.h"
#include "mainframe_views.h"
#include "obj_container.h"
#include "resource_env.h"
#include "unitimg.h"
#include "zvimagebuilder.h"

namespace {

constexpr uint32_t kFlagImage = 7;
constexpr uint32_t kFlagTile = 10;

// A level whose message-flag type shows an image with the flag's set 64
// and a mini-map icon (set 300), a recording sound manager, the main view
// and player 3 as the local one.
class MessageFlagTest : public GSLevelTest {
 protected:
  // Image and tile are described in full before Open, and the description comes after it, tied to
  // the image by kFlagImage.
  void SetUp() override {
    GSLevelTest::SetUp();  // a home folder of its own for the library
    env.Open();
    ZVImageBuilder& b = library.Image(kFlagImage);
    b.Set(64).Subset().Frame({ZVImageBuilder::Sprite(kFlagTile)}).Frame({ZVImageBuilder::Sprite(kFlagTile)});
    // The animation applies to the set opened last, so this call has to stay between Set(64) and
    // Set(300).
    b.CurrentSet()->SetAnimation(2, 1, 150, 0, 0);
    b.Set(300).Subset().Frame({ZVImageBuilder::Sprite(kFlagTile)}).Frame({ZVImageBuilder::Sprite(kFlagTile)});
    library.Tile(kFlagTile, 4, 4);
    ASSERT_NE(library.Open("flags.vrk"), nullptr);
    AddTestUnitDesc(kMessageFlagType, "flag", GEDESC_UNIT, 0, kFlagImage);
    sounds = new RecordingSoundManager;
    // The slot takes ownership, and the plain pointer is kept only to read the recorded sounds. It
    // is no longer usable once TearDown empties the slot.
    GE_SoundManager::SetInstance(sounds);
  }
  void TearDown() override {
    // The view controller and the zoom switch are globals that the zoom test changes. They are
    // reset here so that they are restored even when that test stops at a failed assertion.
    gGameviewControllerInstance = nullptr;
    gfZoomMessageFlags = false;
    GE_SoundManager::SetInstance(nullptr);
    level.reset();  // the units give their images back first
    env.Close();
    GSLevelTest::TearDown();
  }

  EngineResourceEnv env;
  EngineTestLibrary library;
  RecordingSoundManager* sounds = nullptr;  // owned by the sound manager slot
};

// Runs all four combinations of text and parent, since neither may change the flag's kind, owner,
// animation or sound.
TEST_F(MessageFlagTest, AloneOrOverAParentTheFlagAnimatesBlinksAndSounds) {
  GSUnit* parent = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0);
  ASSERT_NE(parent, nullptr);
  const struct {
    GenUnit* parent;
    int32_t text;
  } cases[] = {{nullptr, 0}, {parent, 0}, {nullptr, 77}, {parent, 78}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    GS_ClearSeamCallLog();
    // The record is emptied for each case, so the size check below counts the sounds of this flag
    // alone.
    sounds->played.clear();
    GenUnit* flag = CreateMessageFlag(level.get(), c.text, c.parent, ZVPoint{160, 160});
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetType(), kMessageKind);
    EXPECT_EQ(flag->GetDescID(), kMessageFlagType);
    // A message flag belongs to no player, even when its parent does.
    EXPECT_EQ(flag->GetPlayer(), -1);
    EXPECT_NE(flag->FindOrderType(1, 5), nullptr);
    EXPECT_EQ(flag->GetIMG()->GetDisplaySet(0), 64u);
    // It blinks on the mini-map for good.
    auto* blink = static_cast<OrderCounter*>(flag->FindOrderType(1, kOrderCounter));
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->GetCallbackCProc(), kCProcMinimapAnimatorProcess);
    EXPECT_EQ(blink->GetWhat(), static_cast<uint32_t>(OrderCounter::kEndless));
    int32_t text = -1;
    // Text 0 means no text: the attribute is left out rather than stored as 0, so Find has to
    // report it missing.
    EXPECT_EQ(flag->Attributes().Find(ATTRIB_Message_Text, &text), c.text != 0);
    if (c.text != 0) {
      EXPECT_EQ(text, c.text);
    }
    // The parent may have no such list until its first child arrives, so a null list counts as not
    // containing the flag. The flags of earlier cases do not matter, because only this one is
    // looked up.
    UnitContainer* children = parent->UnitContainers().FindListPtr(1);
    EXPECT_EQ(children != nullptr && children->Exists(flag), c.parent != nullptr);
    ASSERT_EQ(sounds->played.size(), 1u);
    EXPECT_EQ(sounds->played[0].sound, ZVMakeID("ME02"));
    EXPECT_EQ(sounds->played[0].phase, ZVMakeID("EBE0"));
    // The sound is played without a place on the map, although the flag itself was created at
    // (160, 160).
    EXPECT_FALSE(sounds->played[0].positioned);
  }
}

TEST_F(MessageFlagTest, ZoomedFlagsTakeTheMainViewUnlessItFollowsAnotherFlag) {
  MainFrameViews frame(level.get(), {{2003, {0, 0, 320, 200}}, {2002, {320, 0, 400, 60}}, {2001, {320, 60, 384, 124}}});
  ASSERT_NE(frame.Make(), nullptr);
  // The flags take over the view registered under GAMEVIEW_MINI, and the test sets its tracking
  // through the engine view inside it.
  GSGameView& view = *gGameviewControllerInstance->FindID(GameviewController::GAMEVIEW_MINI);
  GameView* engine = view.GetGameView();
  GenUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0);
  // Switched off, no flag takes the view.
  engine->SetTrack(0);
  // The tracked unit was set to 0 just before, so a flag that took the view despite the switch
  // would show up as a nonzero id.
  CreateMessageFlag(level.get(), 0, nullptr, ZVPoint{96, 96});
  EXPECT_EQ(view.GetTrackedUnit(), 0u);

  gfZoomMessageFlags = true;
  const struct {
    const char* what;
    uint32_t tracked;
    bool taken;
  } cases[] = {
      {"nothing", 0, true},
      {"none", ZVMakeID("none"), true},
      {"a hero", hero->GetID(), true},
      {"a unit that is gone", 0x7000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets the tracking anew. Otherwise the view would still follow the previous case's
    // flag and the next flag would be refused.
    engine->SetTrack(c.tracked);
    GenUnit* flag = CreateMessageFlag(level.get(), 0, nullptr, ZVPoint{96, 96});
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(view.GetTrackedUnit(), c.taken ? flag->GetID() : c.tracked);
  }
  // The view now follows a flag: a second one leaves it there.
  const uint32_t first = view.GetTrackedUnit();
  // The view still follows the flag of the last case, which is alive, so the second flag must
  // leave it alone. A tracked id without a unit does not hold the view in this way.
  GenUnit* second = CreateMessageFlag(level.get(), 0, nullptr, ZVPoint{96, 96});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(view.GetTrackedUnit(), first);
}

class MinorKindsTest : public GSLevelTest {};

TEST_F(MinorKindsTest, RewardFlagLabelShowsTheRewardOverTheFootprint) {
  GSUnit* flag = Alloc(4, kFlag, 0);
  ASSERT_NE(flag, nullptr);
  // A flag without the reward attribute is labelled as 0 and not left blank.
  EXPECT_EQ(RewardFlag_LabelText(flag), ZVString("0"));
  flag->Attributes().Insert(ATTRIB_RewardCost, 250);
  EXPECT_EQ(RewardFlag_LabelText(flag), ZVString("250"));

  // Centred on the origin (an odd width leans right), resting on the top.
  const ZVLRect footprint{-40, -30, 40, 10};
  const struct {
    int32_t w, h;
    ZVLRect want;
  } cases[] = {{20, 10, {-10, -40, 10, -30}}, {21, 7, {-10, -37, 11, -30}}, {0, 0, {0, -30, 0, -30}}};
  // The footprint's centre is x = 0 and its top -30. A label 21 by 7 starts at 0 - 21 / 2 = -10,
  // ends at 11 and begins at -30 - 7 = -37. A size of zero gives an empty rectangle on the top
  // edge.
  for (const auto& c : cases) {
    ZVLRect r = RewardFlag_LabelRect(footprint, c.w, c.h);
    // The edges are compared as vectors, which the test library can compare and print without
    // help.
    EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
              std::vector<int32_t>({c.want.left, c.want.top, c.want.right, c.want.bottom}))
        << c.w << " x " << c.h;
  }
}

TEST_F(MinorKindsTest, TheGhostIsLocalOnlyTheLocalPlayersAndInNoList) {
  // The local player has to be set before the ghost is built, because the ghost takes its player
  // number from there.
  GS_Player* local = static_cast<GS_Player*>(level->CreatePlayer(3));
  GameController::Instance()->mLocalPlayer = local;
  ConstructionDummyRec ghost(level.get(), 0);
  EXPECT_EQ(ghost.GetID(), 0xFFFFFFFFu);
  EXPECT_TRUE(ghost.IsLocalOnly());
  EXPECT_EQ(ghost.GetPlayer(), 3);
  // Starts out filled to show that the refused call empties the rectangle.
  ZVLRect r{1, 2, 3, 4};
  EXPECT_FALSE(ghost.GetOverlayEnclosingRect(&r));
  EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}), std::vector<int32_t>({0, 0, 0, 0}));
  // The ghost's id of all ones must turn up in none of the level's lists, so code walking them
  // does not meet a building that is only being placed.
  for (uint32_t list : {0u, 1u, 2u, 4u, ZVMakeID("MSGF")}) {
    std::vector<uint32_t> ids = Members(list);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0xFFFFFFFFu), 0) << list;
  }
  ghost._ForceRemovedFlag();  // the shell deletes it without a level's removal
}

// An underlay image whose set 8 has frames of the widths, each marked by
// its top = -key so a test sees which image was taken.
ZVImage* GhostUnderlay(uint32_t key, std::initializer_list<int32_t> widths) {
  // Only rectangles are tested with this image, so its frames carry no polygons. The caller owns
  // the result.
  ZVImageBuilder b;
  b.Set(kUnderlaySet);
  for (int32_t w : widths) {
    b.Subset();
    *b.CurrentSubset()->GetRect(0) = ZVLRect{-w / 2, -static_cast<int32_t>(key), w / 2, 8};
  }
  return new ZVImage(b.Image());
}

TEST_F(MinorKindsTest, TheGhostsUnderlayFitsTheFootprintGrownByTheMargin) {
  // Path cells (-2, -1, 2, 1): 64 world units wide, 320 grown by 8 cells.
  AddTestUnitDesc(kBuilding, "unit").SetFootprint(ZVLRect{-32, -16, 32, 16}, ZVLRect{-2, -1, 2, 1});
  for (uint32_t key : {GS_UNDERLAY_FREE, GS_UNDERLAY_BLOCKED})
    ASSERT_TRUE(level->HeldData().Add(key, GhostUnderlay(key, {64, 320, 400})));
  ConstructionDummyRec ghost(level.get(), 0);
  // The ghost borrows the description of the building it stands for, and its underlay is sized
  // from that footprint.
  ghost.Object().mDescID = kBuilding;
  ASSERT_TRUE(ghost.AttachDesc(kBuilding));
  const struct {
    int32_t margin, blocked, width;
    // Margin 8 adds 8 cells of 16 units on each side: (4 + 16) * 16 = 320. The frame of exactly
    // that width is taken and the 400 one is not; margin 0 leaves 64.
    uint32_t key;
  } cases[] = {{8, 0, 320, GS_UNDERLAY_FREE}, {8, 1, 320, GS_UNDERLAY_BLOCKED}, {0, 0, 64, GS_UNDERLAY_FREE}};
  // The settings are shared by the whole program and another test checks their defaults, so the
  // margin is saved and put back.
  const int32_t savedMargin = GSConstructData::Instance()->constructMargin;
  for (const auto& c : cases) {
    GSConstructData::Instance()->constructMargin = c.margin;
    sgConstructBlockedReason = c.blocked;
    ZVLRect r;
    ASSERT_TRUE(ghost.GetUnderlayEnclosingRect(&r)) << c.margin;
    EXPECT_EQ(r.right - r.left, c.width) << c.margin;
    // A frame runs from -key to 8, so its height is 8 + key wherever it is placed, and the height
    // tells which image was used.
    EXPECT_EQ(r.bottom - r.top, 8 + static_cast<int32_t>(c.key)) << c.margin;
  }
  GSConstructData::Instance()->constructMargin = savedMargin;
  sgConstructBlockedReason = 0;
  // The images are taken out of the level and deleted here, since this fixture does not do it.
  for (uint32_t key : {GS_UNDERLAY_FREE, GS_UNDERLAY_BLOCKED})
    delete static_cast<ZVImage*>(level->HeldData().Remove(key));
  ghost._ForceRemovedFlag();
}

// Reads the shared settings as they stand, so it holds only while other tests restore what they
// change.
TEST(GSConstructDataTest, DefaultsUntilTheIniSetsThem) {
  EXPECT_EQ(GSConstructData::Instance()->constructMargin, 8);
  EXPECT_EQ(GSConstructData::Instance()->constructValue2.v, 0x40000);
}

}  // namespace
