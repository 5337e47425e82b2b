// The completion procedures of dying, casting and the mini-map animation,
// run through real orders on game units with small images, and the
// direct-control click routines.
#include "gs_orderprocs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gslevel_fixture.h"
#include "gameview_fixture.h"
#include "gs_orderstack.h"
#include "msgtest_fixture.h"
#include "resource_env.h"
#include "unitimg.h"
#include "unitmessages.h"
#include "zvimagebuilder.h"

namespace {

constexpr uint32_t kFullImage = 21;   // sets 64, 80, 96 and 300
constexpr uint32_t kPlainImage = 22;  // set 64 only
constexpr uint32_t kStillImage = 23;  // set 64 of one frame: nothing to animate
constexpr uint32_t kTile = 30;
constexpr int32_t kFrames = 3;        // of every animated set

// Counts the rubble removals it is asked for instead of giving them.
class RubbleCountingProcessor : public GS_OrderProcessor {
 public:
  int32_t GiveOrder_RubbleRemoval(GenUnit* unit) override {
    rubble.push_back(unit);
    return 1;
  }
  std::vector<GenUnit*> rubble;
};

class OrderProcsTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    env.Open();
    const struct {
      uint32_t image;
      std::vector<uint32_t> sets;
      int32_t frames;
    } images[] = {{kFullImage, {64, 80, 96, 300}, kFrames}, {kPlainImage, {64}, kFrames}, {kStillImage, {64}, 1}};
    for (const auto& i : images) {
      ZVImageBuilder& b = library.Image(i.image);
      for (uint32_t set : i.sets) {
        b.Set(set).Subset();
        for (int32_t f = 0; f < i.frames; ++f) b.Frame({ZVImageBuilder::Sprite(kTile)});
        b.CurrentSet()->SetAnimation(2, 1, 150, 0, 0);
      }
    }
    library.Tile(kTile, 4, 4);
    ASSERT_NE(library.Open("procs.vrk"), nullptr);
    AddTestUnitDesc(kFullVehicle, "unit", GEDESC_UNIT, 0, kFullImage);
    AddTestUnitDesc(kPlainVehicle, "unit", GEDESC_UNIT, 0, kPlainImage);
    AddTestUnitDesc(kStillVehicle, "unit", GEDESC_UNIT, 0, kStillImage);
    AddTestUnitDesc(kFullBuilding, "unit", GEDESC_UNIT, 0, kFullImage);
    AddTestUnitDesc(kParticle, "unit", GEDESC_PARTICLE_SYSTEM, 0, 0);
    processor = new RubbleCountingProcessor;
    GS_OrderProcessor::SetInstance(processor);
    gGameSyncTick = 1000;
  }
  void TearDown() override {
    level.reset();  // the units give their images back first
    GS_OrderProcessor::DeleteInstance();
    env.Close();
    GSLevelTest::TearDown();
  }

  // Steps the unit's orders for the given ticks, 50 at a time.
  void Run(GenUnit* unit, int32_t ticks) {
    for (int32_t t = 0; t < ticks; t += 50) {
      gGameSyncTick += 50;
      unit->ProcessAllOrderStacks();
    }
  }
  static uint32_t Set(GenUnit* unit) { return unit->GetIMG()->GetDisplaySet(0); }
  static OrderAnimate* Animation(GenUnit* unit) {
    return static_cast<OrderAnimate*>(unit->FindOrderType(1, kOrderAnimate));
  }

  static constexpr uint32_t kFullVehicle = ZVMakeID("AVc1");
  static constexpr uint32_t kPlainVehicle = ZVMakeID("AVc2");
  static constexpr uint32_t kStillVehicle = ZVMakeID("AVc3");
  static constexpr uint32_t kFullBuilding = ZVMakeID("ABc1");
  static constexpr uint32_t kParticle = ZVMakeID("XLc1");

  EngineResourceEnv env;
  EngineTestLibrary library;
  RubbleCountingProcessor* processor = nullptr;  // owned by the singleton slot
};

TEST_F(OrderProcsTest, DyingBuildingIsDeselectedResetAndCleanedUpOnceOtherUnitsOnlyDie) {
  const uint32_t gravestone[] = {ATTRIB_SC_BECAME_GRAVESTONE};
  const struct {
    const char* what;
    int32_t kind;
    uint32_t type;
    int32_t reason;
    bool dies, building;
  } cases[] = {
      {"building, ended", GEUNIT_KIND_BUILDING, kFullBuilding, 2, true, true},
      {"vehicle, ended", GEUNIT_KIND_VEHICLE, kFullVehicle, 2, true, false},
      {"building, step", GEUNIT_KIND_BUILDING, kFullBuilding, 0, false, false},
      {"building, cleared", GEUNIT_KIND_BUILDING, kFullBuilding, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GSUnit* unit = Alloc(c.kind, c.type);
    ASSERT_NE(unit, nullptr);
    unit->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
    GameController::Instance()->UnitSelected(unit, false);
    unit->Select(true, false);
    ASSERT_EQ(GameController::Instance()->mSelectedUnit, unit);
    GameController::Instance()->mChanges.clear();
    processor->rubble.clear();

    EXPECT_EQ(GS_BeginDie(level.get(), unit, unit->GetOrderStack(1), nullptr, c.reason), 0);

    EXPECT_EQ((unit->GetFlags() & GEUNIT_DEAD) != 0, c.dies);
    std::vector<uint32_t> codes;
    for (const GSObjectChange& change : GameController::Instance()->mChanges)
      if (change.id == unit->GetID() && change.type == STATE_CHANGE_UNIT) codes.push_back(change.code);
    EXPECT_EQ(codes, c.dies ? std::vector<uint32_t>(std::begin(gravestone), std::end(gravestone))
                            : std::vector<uint32_t>());
    EXPECT_EQ(GameController::Instance()->mSelectedUnit == nullptr, c.building);
    EXPECT_EQ(unit->IsSelected(), !c.building);
    EXPECT_EQ(unit->GetAttribDef(ATTRIB_CurrentStageBuilt, -1), c.building ? 0 : 1);
    EXPECT_EQ(processor->rubble, c.building ? std::vector<GenUnit*>{unit} : std::vector<GenUnit*>{});
    GameController::Instance()->UnitDeselected();
  }
}

TEST_F(OrderProcsTest, CasterWindsUpThenLoopsTheCastingSetWithoutEnd) {
  GSUnit* caster = Alloc(GEUNIT_KIND_VEHICLE, kFullVehicle);
  ASSERT_NE(caster, nullptr);
  GiveBeginSpellOrder(caster);
  EXPECT_EQ(Set(caster), 80u);
  ASSERT_NE(Animation(caster), nullptr);
  EXPECT_EQ(Animation(caster)->GetCallbackCProc(), kCProcBeginSpell);

  // The wind-up's last frame hands over to the loop of set 64: the same
  // order, kept by the procedure, with no procedure left.
  OrderAnimate* windUp = Animation(caster);
  Run(caster, 2000);
  EXPECT_EQ(Set(caster), 64u);
  ASSERT_EQ(Animation(caster), windUp);
  EXPECT_EQ(windUp->GetCallbackCProc(), 0u);
  EXPECT_EQ(windUp->GetWhat(), 80u);
  Run(caster, 5000);
  EXPECT_EQ(Animation(caster), windUp);
  EXPECT_FALSE(caster->IsRemoved());

  // Without a wind-up set the casting loop starts at once, with no procedure.
  GSUnit* plain = Alloc(GEUNIT_KIND_VEHICLE, kPlainVehicle);
  ASSERT_NE(plain, nullptr);
  GiveBeginSpellOrder(plain);
  EXPECT_EQ(Set(plain), 64u);
  ASSERT_NE(Animation(plain), nullptr);
  EXPECT_EQ(Animation(plain)->GetCallbackCProc(), 0u);

  // Any other reason leaves the order alone.
  EXPECT_EQ(GS_BeginSpell(level.get(), plain, plain->GetOrderStack(1), Animation(plain), 1), 0);
  EXPECT_EQ(GS_BeginSpell(level.get(), plain, plain->GetOrderStack(1), nullptr, 2), 0);
}

TEST_F(OrderProcsTest, SpellUnitEndsThroughItsEndSetItsCurrentSetOrAtOnce) {
  const struct {
    const char* what;
    uint32_t type;
    uint32_t endSet;     // shown after the wait
    bool animates;       // an end animation plays before the unit goes
  } cases[] = {
      {"with set 96", kFullVehicle, 96, true},
      {"current set, from its frame", kPlainVehicle, 64, true},
      {"nothing to animate", kStillVehicle, 64, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, c.type);
    ASSERT_NE(unit, nullptr);
    UnitIMGPartEntry* part = unit->GetIMG()->PartEntryIndexed(0);
    if (c.type == kPlainVehicle) part->SetFrame(2);
    EXPECT_EQ(GiveEndSpellOrder(unit, 300), 1);
    Run(unit, 250);
    EXPECT_EQ(unit->FindOrderType(1, kOrderAnimate), nullptr);
    EXPECT_FALSE(unit->IsRemoved());
    Run(unit, 100);  // the wait is over
    EXPECT_EQ(Set(unit), c.endSet);
    OrderAnimate* end = Animation(unit);
    EXPECT_EQ(end != nullptr, c.animates);
    EXPECT_EQ(unit->IsRemoved(), !c.animates);
    if (end == nullptr) continue;
    EXPECT_EQ(end->GetCallbackCProc(), kCProcFinishDie);
    // The current set goes on from the frame it showed.
    if (c.type == kPlainVehicle) {
      EXPECT_EQ(part->GetFrame(), 2);
    }
    Run(unit, 2000);
    EXPECT_TRUE(unit->IsRemoved());
  }

  // A particle system is left to die out: dead, but not removed here.
  GSUnit* particles = Alloc(GEUNIT_KIND_VEHICLE, kParticle);
  ASSERT_NE(particles, nullptr);
  EXPECT_EQ(GS_EndSpell(level.get(), particles, particles->GetOrderStack(1), nullptr, 2), 0);
  EXPECT_NE(particles->GetFlags() & GEUNIT_DEAD, 0u);
  EXPECT_FALSE(particles->IsRemoved());
  EXPECT_EQ(particles->FindOrderType(1, kOrderAnimate), nullptr);
}

TEST_F(OrderProcsTest, MiniMapAnimationShowsEachFrameAndOnlyAOneShotRemovesItsUnit) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kFullVehicle);
    ASSERT_NE(unit, nullptr);
    unit->MiniMap_SetImageFrame(-1);
    EXPECT_EQ(GiveMinimapAnimateOrder(unit, loop), 1);
    auto* counter = static_cast<OrderCounter*>(unit->FindOrderType(1, kOrderCounter));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetCallbackCProc(), kCProcMinimapAnimatorProcess);
    // The set has no frame time: one frame per 100 ticks.
    EXPECT_EQ(counter->GetRate(), 100u);

    // The counter's first step ran at once; then one frame per 100 ticks.
    std::vector<int32_t> shown{unit->MiniMap_GetImageFrame()};
    for (int32_t step = 0; step < 8 && !unit->IsRemoved(); ++step) {
      Run(unit, 100);
      shown.push_back(unit->MiniMap_GetImageFrame());
    }
    if (loop) {
      EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
      EXPECT_FALSE(unit->IsRemoved());
      EXPECT_NE(unit->FindOrderType(1, kOrderCounter), nullptr);
    } else {
      // Each frame once, then the unit goes.
      EXPECT_TRUE(unit->IsRemoved());
      EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2}));
      EXPECT_EQ(shown.back(), kFrames - 1);
    }
  }

  // The start-up procedure sets the unit's "ARE1" effector blinking for
  // good when its own order ends, and only then.
  AddTestUnitDesc(ZVMakeID("ARE1"), "unit", GEDESC_UNIT, 0, kFullImage);
  GSUnit* carrier = Alloc(GEUNIT_KIND_VEHICLE, kPlainVehicle);
  ASSERT_NE(carrier, nullptr);
  GenUnit* effector = carrier->AddEffector(ZVMakeID("ARE1"), 0, 0, 0, YND_NO, nullptr);
  ASSERT_NE(effector, nullptr);
  for (int32_t reason : {0, 1}) GS_UnitMinimapAnimatorStartup(level.get(), carrier, nullptr, nullptr, reason);
  EXPECT_EQ(effector->FindOrderType(1, kOrderCounter), nullptr);
  EXPECT_EQ(GS_UnitMinimapAnimatorStartup(level.get(), carrier, nullptr, nullptr, 2), 0);
  auto* blink = static_cast<OrderCounter*>(effector->FindOrderType(1, kOrderCounter));
  ASSERT_NE(blink, nullptr);
  EXPECT_EQ(blink->GetWhat(), static_cast<uint32_t>(OrderCounter::kEndless));

  // No mini-map set, no unit: no order.
  GSUnit* plain = Alloc(GEUNIT_KIND_VEHICLE, kPlainVehicle);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(GiveMinimapAnimateOrder(plain, true), 0);
  EXPECT_EQ(plain->FindOrderType(1, kOrderCounter), nullptr);
  EXPECT_EQ(GiveMinimapAnimateOrder(nullptr, true), 0);
}

// Game data and scripts may name these procedures on orders of any kind:
// an order that is not the procedure's own kind is left alone.
TEST_F(OrderProcsTest, ProceduresLeaveOrdersOfAnotherKindAlone) {
  GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kFullVehicle);
  ASSERT_NE(unit, nullptr);
  unit->MiniMap_SetImageFrame(7);
  OrderStack* stack = unit->GetOrderStack(1);
  for (uint32_t type : {kOrderWait, kOrderCounter}) {
    SCOPED_TRACE(type);
    std::unique_ptr<OrderEntry> wait(unit->CreateOrder(kOrderWait));
    std::unique_ptr<OrderEntry> other(unit->CreateOrder(type));
    ASSERT_TRUE(wait && other);
    EXPECT_EQ(GS_BeginSpell(level.get(), unit, stack, other.get(), 2), 0);
    EXPECT_EQ(GS_UnitMinimapAnimatorProcess(level.get(), unit, stack, wait.get(), 0), 0);
    EXPECT_EQ(unit->MiniMap_GetImageFrame(), 7);
    EXPECT_FALSE(unit->IsRemoved());
  }
}

// ---- direct control

// A view whose click finds the given unit (or none).
class ClickView : public gvtest::RecordingView {
 public:
  using RecordingView::RecordingView;
  int32_t FindUnitAtViewPt(int32_t x, int32_t y, GenUnit** found, uint32_t flags, int32_t margin) override {
    RecordingView::FindUnitAtViewPt(x, y, found, flags, margin);
    *found = clicked;
    return clicked != nullptr ? 1 : 0;
  }
  GenUnit* clicked = nullptr;
};

// Keeps what is sent instead of bundling it.
class SentMessages : public TestMessageManager {
 public:
  SentMessages() : TestMessageManager(0, {0}, 1) {}
  void BundleMessage(UseCountedHandle<Message> message) override { sent.push_back(message); }
  std::vector<UseCountedHandle<Message>> sent;
};

TEST_F(OrderProcsTest, GroundClickMovesEveryMobileUnitOrSendsItOutAUnitClickSendsNothing) {
  SentMessages manager;
  MessageManager* saved = gpMessageManagerInstance;
  gpMessageManagerInstance = &manager;
  const ZVLRect rect{0, 0, 200, 200};
  ClickView view(0, &rect, level.get());

  GSUnit* walker = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, {96, 96});
  GSUnit* other = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 1, {160, 96});
  GSUnit* guild = Alloc(GEUNIT_KIND_BUILDING, kBuilding, 0, {300, 300});
  GSUnit* inside = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, {300, 300});
  ASSERT_TRUE(walker && other && guild && inside);
  inside->SetParentID(guild->GetID());

  // A unit under the cursor: nothing at all.
  view.clicked = guild;
  ProcessUserInputKey2(level.get(), &view, 40, 50);
  EXPECT_EQ(view.hit, (gvtest::Box{40, 50, 48, 0}));  // the point, the click's filter, no margin
  EXPECT_TRUE(manager.sent.empty());

  // Ground: a path for each free mobile unit, of any player; the one inside
  // leaves its building; the building stays.
  view.clicked = nullptr;
  ProcessUserInputKey2(level.get(), &view, 40, 50);
  const ZVPoint ground = view.ViewToWorld2D(40, 50);
  std::vector<uint32_t> moved, left;
  for (auto& m : manager.sent) {
    if (m->GetMessageTypeID() == MoveMessage::kTypeID) {
      auto& move = static_cast<MoveMessage&>(*m);
      moved.push_back(move.GetUnitID());
      EXPECT_EQ(move.GetTargetPt().x, ground.x);
      EXPECT_EQ(move.GetTargetPt().y, ground.y);
    } else if (m->GetMessageTypeID() == ExitBuildingMessage::kTypeID) {
      left.push_back(static_cast<ExitBuildingMessage&>(*m).GetUnitID());
    } else {
      ADD_FAILURE() << "message type " << m->GetMessageTypeID();
    }
  }
  std::sort(moved.begin(), moved.end());
  std::vector<uint32_t> free{walker->GetID(), other->GetID()};
  std::sort(free.begin(), free.end());
  EXPECT_EQ(moved, free);
  EXPECT_EQ(left, std::vector<uint32_t>{inside->GetID()});
  gpMessageManagerInstance = saved;
}

}  // namespace
