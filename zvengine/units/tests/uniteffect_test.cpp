// Effectors and missiles: which orders an effector gets (on its stack 1)
// and when an old one is extended instead, how its wait ends it, what it takes over from its unit (player,
// visibility, facing, agent choice), where it sits on its parent, how
// effectors are removed and cleaned up, and where missiles start, which
// way they face and the flight order they get.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gamesynctick.h"
#include "ge_globaldata.h"
#include "orders_fake.h"
#include "unit_fixture.h"
#include "unitimg_fixture.h"
#include "unitimgparticlesystem.h"
#include "utility_direction.h"

namespace unitimg {
namespace {

constexpr uint32_t kDefault = IsoGenUnit::kSetDefault;

netVec3 Raw(int32_t x, int32_t y, int32_t z) {
  netVec3 p;
  p.x.v = x, p.y.v = y, p.z.v = z;
  return p;
}
void ExpectPos(const netVec3& got, const netVec3& want) {
  EXPECT_EQ(got.x.v, want.x.v);
  EXPECT_EQ(got.y.v, want.y.v);
  EXPECT_EQ(got.z.v, want.z.v);
}

// One PlaySnd the unit was asked for.
struct SoundCall {
  uint32_t phase = 0;
  uint32_t sound = 0;
  float range = 0;
  bool operator==(const SoundCall&) const = default;
};

// The wait orders a NotingStack was asked to complete, in order.
std::vector<OrderEntry*> gCompleted;

// A stack that notes what it completes and keeps the order.
class NotingStack : public OrderStack {
 public:
  using OrderStack::OrderStack;
  void NormalComplete(OrderEntry* order) override { gCompleted.push_back(order); }
};

// The isometric unit with its sounds recorded and hot spots that a test
// may answer itself.
class EffectUnit : public IsoGenUnit {
 public:
  using IsoGenUnit::IsoGenUnit;

  bool PlaySnd(uint32_t phase, uint32_t sound, float range) override {
    sounds.push_back({phase, sound, range});
    return false;
  }
  bool PlayAmbientSnd(uint32_t phase) override {
    ambient.push_back(phase);
    return false;
  }
  void RecalcRects(bool redo) override {
    if (redo) ++rectRedos;
    IsoGenUnit::RecalcRects(redo);
  }
  bool IsBuilding(bool any) override { return building || IsoGenUnit::IsBuilding(any); }

  // With fakeHotSpots, hot spots come from `hotSpots` and every rectangle
  // corner is `rectCorner`; each question is noted.
  bool IMG_GetHotSpot(int32_t which, netVec3* point) override {
    if (!fakeHotSpots) return IsoGenUnit::IMG_GetHotSpot(which, point);
    asked.push_back("spot " + std::to_string(which));
    for (const auto& [n, p] : hotSpots)
      if (n == which) return *point = p, true;
    return false;
  }
  netVec3 IMG_Zscale_Hotspot(int32_t set, int32_t kind, int32_t corner) override {
    if (!fakeHotSpots) return IsoGenUnit::IMG_Zscale_Hotspot(set, kind, corner);
    asked.push_back("rect " + std::to_string(set) + "," + std::to_string(kind) + "," + std::to_string(corner));
    return rectCorner;
  }

  // Stack 1 (taken; the unit deletes it, with the orders it had).
  void GiveOrderStack(OrderStack* stack) {
    delete mpOrderStacks[1];
    mpOrderStacks[1] = stack;
  }
  OrderEntry* Timeout() { return FindOrderType(1, kOrderWait); }
  // How many stack-1 orders of the type the unit has.
  int32_t Count(uint32_t type) {
    OrderStack* stack = GetOrderStack(1);
    sType = type;
    sCount = 0;
    if (stack) stack->FindOrder([](OrderEntry* o, int32_t, int32_t) { return (sCount += o->GetType() == sType), false; }, 0, 0);
    return sCount;
  }
  static inline uint32_t sType = 0;
  static inline int32_t sCount = 0;

  std::vector<SoundCall> sounds;
  std::vector<uint32_t> ambient;
  int32_t rectRedos = 0;
  bool building = false;
  bool fakeHotSpots = false;
  std::vector<std::pair<int32_t, netVec3>> hotSpots;
  netVec3 rectCorner;
  std::vector<std::string> asked;
};

class EffectLevel : public UnitImgLevel {
 public:
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new EffectUnit(this, kind); }
};

class UnitEffectTest : public UnitImgTest {
 protected:
  static constexpr uint32_t kBodyImage = 1;
  static constexpr uint32_t kFxImage = 2;
  // An effect image with start, idle and end sets of two frames each.
  static constexpr uint32_t kFxAnimImage = 5;
  static constexpr uint32_t kStartSet = 0x50, kIdleSet = 0x40, kEndSet = 0x60;

  void SetUp() override {
    UnitImgTest::SetUp();
    level = std::make_unique<EffectLevel>();
    GE_GplHost::SetServerLevel(level.get());
    drawList = new RecordingDrawList;
    level->SetDrawList(drawList);
  }
  void TearDown() override {
    level.reset();
    GE_UnitManager::Release();
    UnitImgTest::TearDown();
  }

  // A body image (set 64, one sprite) and an effect image, then the library.
  void OpenImages() {
    Image(kBodyImage).Set(kDefault).Subset().Frame({ZVImageBuilder::Sprite(1)});
    Image(kFxImage).Set(kDefault).Subset().Frame({ZVImageBuilder::Sprite(1)});
    for (uint32_t set : {kStartSet, kIdleSet, kEndSet})
      Image(kFxAnimImage).Set(set).Subset().Frame({ZVImageBuilder::Sprite(1)}).Frame({ZVImageBuilder::Sprite(1)});
    Tile(1, 10, 20, 5, 18);
    Open();
  }
  // A unit of a new description showing the image, at a map position,
  // with display set `set` (0: 64).
  EffectUnit* Make(uint32_t imageID, const netVec3& pos, uint32_t set = 0, int32_t kind = GEUNIT_KIND_VEHICLE) {
    const uint32_t descID = ZVMakeID("B000") + mNextDesc++;
    Desc(descID, imageID);
    return static_cast<EffectUnit*>(level->AllocUnit(kind, descID, 0, set, pos, 0, 0));
  }
  EffectUnit* Parent(const netVec3& pos = MapPos(5, 5, 0)) { return Make(kBodyImage, pos); }
  // An effect description of the subtype showing the effect image.
  static void Fx(uint32_t id, int32_t subType = GEDESC_OVERLAY, uint32_t defaultHotSpot = 0,
                 uint32_t imageID = kFxImage) {
    GE_UnitDescManager_Init();
    auto* desc = new GameDescData(id, subType, "fx");
    CommonUnitDesc_Engine* engine = nullptr;
    if (subType == GEDESC_OVERLAY) {
      auto* overlay = new OverlayDesc_Engine;
      overlay->mDefaultHotSpot = defaultHotSpot;
      engine = overlay;
    } else if (subType == GEDESC_PARTICLE_SYSTEM) {
      auto* system = new ParticleSystemDesc_Engine;
      system->mDefaultHotSpot = defaultHotSpot;
      system->mMaxParticleCount = 2;
      desc->mpParticleSystemDesc = system;
      engine = system;
    } else {
      engine = new UnitDesc_Engine;
    }
    engine->mImageID = imageID;
    desc->SetEnginePart(engine);
    gpUnitTypeList->Add(desc);
  }
  static EffectUnit* Add(GenUnit* parent, uint32_t id, int32_t time, int32_t flags = 0, uint32_t hotSpot = 0,
                         YNDEFAULT agent = YND_NO, netVec3* relative = nullptr) {
    return static_cast<EffectUnit*>(parent->AddEffector(id, time, flags, hotSpot, agent, relative));
  }
  static int32_t Carried(GenUnit* parent) {
    UnitContainer* c = parent->UnitContainers().FindListPtr(1);
    return c ? c->Count() : 0;
  }

 private:
  uint32_t mNextDesc = 0;
};

const uint32_t kOverlay = ZVMakeID("FXOV");
const uint32_t kSparks = ZVMakeID("FXPS");
const uint32_t kMarker = ZVMakeID("FXMK");

// Time -1 idles until removed, 0 or more is timed unless flag 0x10 says
// the animation decides; a positive time has both orders. Time 0 runs out
// at once: the end animation (set 0x60) is all that is left.
TEST_F(UnitEffectTest, TimeAndFlagsChooseTheEffectorsOrders) {
  OpenImages();
  Fx(kOverlay, GEDESC_OVERLAY, 0, kFxAnimImage);
  struct Case {
    int32_t time, flags;
    bool animation, timeout;
    uint32_t shown;  // the set the effector shows afterwards
    uint32_t animationProc;
  } cases[] = {
      {-1, 0, true, false, kStartSet, kCProcStartEffectorIdle},
      {0, 0, false, false, kEndSet, kCProcFinishDie},
      {0, 0x10, true, false, kStartSet, kCProcStartEffectorIdle},
      {500, 4, true, true, kStartSet, kCProcStartEffectorIdle},
      {500, 0x14, true, false, kStartSet, kCProcStartEffectorIdle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " " << c.flags);
    EffectUnit* fx = Add(Parent(), kOverlay, c.time, c.flags);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->Count(kOrderAnimate), 1);
    OrderEntry* animation = fx->FindOrderType(1, kOrderAnimate);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetCallbackCProc(), c.animationProc);
    EXPECT_EQ(fx->GetIMG()->GetDisplaySet(0), c.shown);
    OrderEntry* timeout = fx->Timeout();
    ASSERT_EQ(timeout != nullptr, c.timeout);
    if (timeout) {
      EXPECT_EQ(timeout->GetRate(), static_cast<uint32_t>(c.time));
      EXPECT_EQ(timeout->GetInfoBits(), static_cast<uint32_t>(c.flags));
      EXPECT_EQ(timeout->GetCallbackCProc(), kCProcEffectorTimer);
    }
  }
}

// A timed effect of a description the unit carries restarts its wait
// with the new time from now; one without a timeout, and every particle
// system, is added again.
TEST_F(UnitEffectTest, RunningTimeoutIsExtendedInsteadOfAddingAnother) {
  OpenImages();
  Fx(kOverlay);
  Fx(kSparks, GEDESC_PARTICLE_SYSTEM);
  Fx(kMarker);
  EffectUnit* parent = Parent();
  gGameSyncTick = 1000;
  EffectUnit* first = Add(parent, kOverlay, 300);
  ASSERT_NE(first, nullptr);
  gGameSyncTick = 1250;
  EXPECT_EQ(Add(parent, kOverlay, 700, 4), first);
  ASSERT_NE(first->Timeout(), nullptr);
  EXPECT_EQ(first->Count(kOrderWait), 1);
  EXPECT_EQ(first->Timeout()->GetWhen(), 1250u);
  EXPECT_EQ(first->Timeout()->GetDelta(), 700u);
  EXPECT_EQ(Carried(parent), 1);
  // The first time has passed, the new one not.
  gGameSyncTick = 1400;
  first->ProcessAllOrderStacks();
  EXPECT_NE(first->Timeout(), nullptr);
  gGameSyncTick = 1950;
  first->ProcessAllOrderStacks();
  EXPECT_EQ(first->Timeout(), nullptr);
  EXPECT_TRUE(first->IsRemoved());

  EffectUnit* sparks = Add(parent, kSparks, 300);
  ASSERT_NE(sparks, nullptr);
  EffectUnit* more = Add(parent, kSparks, 300);
  EXPECT_NE(more, nullptr);
  EXPECT_NE(more, sparks);

  EffectUnit* marker = Add(parent, kMarker, -1);
  ASSERT_NE(marker, nullptr);
  EXPECT_NE(Add(parent, kMarker, -1), marker);
  EXPECT_EQ(Carried(parent), 5);

  EXPECT_EQ(Add(parent, ZVMakeID("NONE"), 300), nullptr);
  EXPECT_EQ(Carried(parent), 5);
}

// How a timed effector ends: its time runs out (the end animation, then
// removal at its end or, with info bit 8, when it is cleared), or its
// wait is cleared early (removed at once, no end animation). Time -1
// idles however long it waits.
TEST_F(UnitEffectTest, EffectorEndsByItsWait) {
  OpenImages();
  Fx(kOverlay, GEDESC_OVERLAY, 0, kFxAnimImage);
  Fx(kMarker, GEDESC_OVERLAY, 0, kFxImage);
  enum End { kRunsOut, kClearedEarly };
  struct Case {
    const char* name;
    uint32_t desc;
    int32_t flags;
    End end;
    bool endAnimation;   // the end animation plays after the wait
    bool removedAtOnce;  // marked when the wait goes
  } cases[] = {
      {"runs out", kOverlay, 0, kRunsOut, true, false},
      {"runs out, kill ending", kOverlay, 8, kRunsOut, true, false},
      {"runs out, no end image", kMarker, 0, kRunsOut, false, true},
      {"cleared early", kOverlay, 0, kClearedEarly, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGameSyncTick = 5000;
    EffectUnit* fx = Add(Parent(), c.desc, 200, c.flags);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->Timeout(), nullptr);
    if (c.end == kRunsOut) {
      gGameSyncTick = 5200;
      fx->ProcessAllOrderStacks();
    } else {
      fx->ClearOrderType(1, kOrderWait);
    }
    EXPECT_EQ(fx->Timeout(), nullptr);
    EXPECT_EQ(fx->IsRemoved(), c.removedAtOnce);
    // The kill ending cleans up when its animation goes.
    EXPECT_EQ((fx->GetFlags() & GEUNIT_EFFECTOR_CLEANED) != 0, (c.flags & 8) == 0);
    OrderEntry* end = fx->FindOrderType(1, kOrderAnimate);
    ASSERT_EQ(end != nullptr && end->GetCallbackCProc() != kCProcStartEffectorIdle, c.endAnimation);
    if (!c.endAnimation) continue;
    EXPECT_EQ(fx->GetIMG()->GetDisplaySet(0), kEndSet);
    EXPECT_EQ(end->GetCallbackCProc(), c.flags & 8 ? kCProcKillEffector : kCProcFinishDie);
    if (c.flags & 8) {
      // Cleared before its end: gone all the same.
      fx->ClearOrderType(1, kOrderAnimate);
      EXPECT_NE(fx->GetFlags() & GEUNIT_EFFECTOR_CLEANED, 0u);
    } else {
      for (int32_t i = 0; i < 4 && !fx->IsRemoved(); ++i) {
        gGameSyncTick += 1000;
        fx->ProcessAllOrderStacks();
      }
    }
    EXPECT_TRUE(fx->IsRemoved());
  }

  gGameSyncTick = 0;
  EffectUnit* idle = Add(Parent(), kOverlay, -1);
  ASSERT_NE(idle, nullptr);
  for (int32_t i = 0; i < 20; ++i) {
    gGameSyncTick += 1000;
    idle->ProcessAllOrderStacks();
  }
  EXPECT_FALSE(idle->IsRemoved());
  EXPECT_EQ(idle->GetIMG()->GetDisplaySet(0), kIdleSet);
  EXPECT_EQ(idle->FindOrderType(1, kOrderAnimate)->GetCallbackCProc(), 0u);
}

// A particle system is not animated: when its time runs out it is marked
// dead, released and left standing where it was, apart from its parent.
TEST_F(UnitEffectTest, ParticleEffectorIsReleasedInPlace) {
  OpenImages();
  Fx(kSparks, GEDESC_PARTICLE_SYSTEM);
  EffectUnit* parent = Parent(MapPos(7, 6, 0));
  gGameSyncTick = 100;
  EffectUnit* sparks = Add(parent, kSparks, 50);
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->FindOrderType(1, kOrderAnimate), nullptr);
  const netVec3 at = sparks->GetPos();
  gGameSyncTick = 150;
  sparks->ProcessAllOrderStacks();
  EXPECT_TRUE(sparks->IsDead());
  EXPECT_EQ(sparks->GetParentID(), 0u);
  EXPECT_EQ(Carried(parent), 0);
  ExpectPos(sparks->GetPos(), at);
}

// The effector belongs to the unit's player, stands where it does, is
// hidden with it, faces its way, greets with "EEB0" and starts its
// ambient sound.
TEST_F(UnitEffectTest, EffectorTakesOverItsUnitsStateAndSounds) {
  OpenImages();
  Fx(kOverlay);
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    EffectUnit* parent = Parent(MapPos(6.5, 4.25, 0));
    parent->SetPlayer(3);
    parent->GetIMG()->SetFacingDir(0, 12);
    if (hidden) parent->Show(0);
    EffectUnit* fx = Add(parent, kOverlay, -1);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetParentID(), parent->GetID());
    EXPECT_EQ(parent->FindEffector(kOverlay), fx);
    EXPECT_EQ(fx->GetType(), GEUNIT_KIND_VEHICLE);
    EXPECT_EQ(fx->GetPlayer(), 3);
    EXPECT_EQ(fx->IsVisible(), !hidden);
    EXPECT_EQ(fx->GetIMG()->GetFacingDir(0), 12);
    EXPECT_EQ(fx->sounds, (std::vector<SoundCall>{{ZVMakeID("EEB0"), 0, 0.0f}}));
    // The idle and the plain animation tried (one frame: neither given)
    // start the ambient sound, and so does the effector once placed.
    EXPECT_EQ(fx->ambient, (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_TRUE(parent->sounds.empty());
  }
}

// Choice 1 always, choice 2 as the unit manager says, leaves the effector
// without a script agent.
TEST_F(UnitEffectTest, AgentChoiceGivesTheNoAgentFlag) {
  OpenImages();
  Fx(kMarker);
  auto* manager = new GE_UnitManager;
  GE_UnitManager::SetInstance(manager);
  struct Case {
    YNDEFAULT agent;
    bool effectorsHaveAgents;
    bool noAgent;
  } cases[] = {
      {YND_NO, true, false},       {YND_YES, false, true}, {YND_DEFAULT, false, false},
      {YND_DEFAULT, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.agent << " " << c.effectorsHaveAgents);
    manager->EffectorsHaveAgents(c.effectorsHaveAgents);
    EffectUnit* fx = Add(Parent(), kMarker, -1, 0, 0, c.agent);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ((fx->GetFlags() & GEUNIT_NO_AI) != 0, c.noAgent);
  }
}

TEST_F(UnitEffectTest, NumberedEffectorAnimatesSet1000WithTheNumber) {
  OpenImages();
  Fx(kMarker);
  EffectUnit* parent = Parent();
  EffectUnit* fx = static_cast<EffectUnit*>(parent->AddEffectorWithNumber(kMarker, -1, 0, 0, 7, YND_NO, nullptr));
  ASSERT_NE(fx, nullptr);
  // The number goes to an extended animation of the parts of family 1000;
  // this image has none, so no order carries it.
  EXPECT_EQ(fx->FindOrderType(1, kOrderAnimateExtended), nullptr);
  EXPECT_GE(fx->rectRedos, 1);
  EXPECT_EQ(parent->AddEffectorWithNumber(ZVMakeID("NONE"), -1, 0, 0, 7, YND_NO, nullptr), nullptr);
}

// Last first: a timed effector completes its wait, which ends it as if
// its time had run out; any other is ended at once the same way. Both play
// their end animation. Other descriptions stay.
TEST_F(UnitEffectTest, RemoveEffectorEndsEachOfTheDescriptionLastFirst) {
  OpenImages();
  Fx(kOverlay, GEDESC_OVERLAY, 0, kFxAnimImage);
  Fx(kMarker);
  EffectUnit* parent = Parent();
  EffectUnit* plain = Add(parent, kOverlay, -1);
  ASSERT_NE(plain, nullptr);
  EffectUnit* other = Add(parent, kMarker, -1);
  EffectUnit* timed = Add(parent, kOverlay, 100);
  ASSERT_TRUE(other && timed);
  EXPECT_EQ(parent->FindEffector(kOverlay), plain);
  EXPECT_FALSE(parent->HasEffector(ZVMakeID("NONE")));

  parent->RemoveEffector(kOverlay);
  EXPECT_EQ(timed->Timeout(), nullptr);
  for (EffectUnit* ended : {timed, plain}) {
    EXPECT_FALSE(ended->IsRemoved());
    ASSERT_NE(ended->FindOrderType(1, kOrderAnimate), nullptr);
    EXPECT_EQ(ended->FindOrderType(1, kOrderAnimate)->GetCallbackCProc(), kCProcFinishDie);
    EXPECT_EQ(ended->GetIMG()->GetDisplaySet(0), kEndSet);
  }
  EXPECT_FALSE(other->IsRemoved());
  EXPECT_EQ(other->GetFlags() & GEUNIT_EFFECTOR_CLEANED, 0u);
}

// An order stack whose completion takes another unit away with it, as a
// completion script may.
class TakingStack : public NotingStack {
 public:
  TakingStack(GenUnit* owner, GenUnit* victim) : NotingStack(owner), mVictim(victim) {}
  void NormalComplete(OrderEntry* order) override {
    NotingStack::NormalComplete(order);
    if (GenUnit* v = std::exchange(mVictim, nullptr)) v->Dealloc();
  }

 private:
  GenUnit* mVictim;
};

// Ending one effector may take away another of the list: it is skipped.
TEST_F(UnitEffectTest, RemoveEffectorSkipsEffectorsAlreadyGone) {
  OpenImages();
  Fx(kMarker);
  EffectUnit* parent = Parent();
  EffectUnit* gone = Add(parent, kMarker, -1);
  EffectUnit* taker = Add(parent, kMarker, -1);
  ASSERT_TRUE(gone && taker);
  taker->GiveOrderStack(new TakingStack(taker, gone));
  GiveTimeoutEffectorOrder(taker, 100, 0);
  const uint32_t goneID = gone->GetID();

  gCompleted.clear();
  parent->RemoveEffector(kMarker);
  EXPECT_EQ(level->FindUnitID(goneID), nullptr);
  EXPECT_EQ(gCompleted, std::vector<OrderEntry*>{taker->Timeout()});
}


// Where an effector sits on its parent, given as the point asked for
// (a hot spot or a rectangle corner of the parent) and the offset stored.
TEST_F(UnitEffectTest, EffectorSitsOnItsParentsHotSpot) {
  Zv3DObjDescBuilder body("body");
  body.Triangle(body.Vertex(0, 0, 0), body.Vertex(1, 0, 0), body.Vertex(0, 1, 0)).Colour(20);
  Object3D(500, body);
  Image(3).Set(kDefault).Subset().Frame({ZVImageBuilder::Object3D(500)});
  OpenImages();
  Fx(ZVMakeID("OV00"), GEDESC_OVERLAY, 0);
  Fx(ZVMakeID("OV03"), GEDESC_OVERLAY, 3);
  Fx(ZVMakeID("PS02"), GEDESC_PARTICLE_SYSTEM, 2);
  Fx(ZVMakeID("UNIT"), GEDESC_UNIT);

  const netVec3 spot1 = MapPos(5.25, 4.5, 0.75), spot2 = MapPos(4.5, 5.5, 1), spot3 = MapPos(5.5, 5, 2);
  const netVec3 corner = MapPos(6, 4, 1.5);
  enum Parent { kVehicle, kBuilding, kThreeD };
  struct Case {
    const char* name;
    uint32_t desc, hotSpot;
    Parent parent;
    bool spots;  // the parent has hot spots 1 to 3
    std::vector<std::string> asked;
    netVec3 point;  // where the effector goes
  } cases[] = {
      {"overlay default", ZVMakeID("OV03"), 0, kVehicle, true, {"spot 3"}, spot3},
      {"overlay given", ZVMakeID("OV03"), 2, kVehicle, true, {"spot 2"}, spot2},
      {"overlay none", ZVMakeID("OV00"), 0, kVehicle, true, {"spot 1"}, spot1},
      {"vehicle no spot", ZVMakeID("OV03"), 0, kVehicle, false, {"spot 3", "rect 8,1,1"}, corner},
      {"building no spot", ZVMakeID("OV03"), 0, kBuilding, false, {"spot 3", "rect 208,1,1"}, corner},
      {"particles 2D", ZVMakeID("PS02"), 0, kVehicle, true, {"spot 2"}, spot2},
      {"particles 2D no spot", ZVMakeID("PS02"), 0, kBuilding, false, {"spot 2", "rect 208,1,1"}, corner},
      {"particles 3D", ZVMakeID("PS02"), 0, kThreeD, true, {}, MapPos(5, 5, 0)},
      {"other kind", ZVMakeID("UNIT"), 2, kVehicle, true, {"rect 8,1,1"}, corner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectUnit* parent = Make(c.parent == kThreeD ? 3 : kBodyImage, MapPos(5, 5, 0), 0,
                              c.parent == kBuilding ? GEUNIT_KIND_BUILDING : GEUNIT_KIND_VEHICLE);
    ASSERT_NE(parent, nullptr);
    parent->fakeHotSpots = true;
    parent->rectCorner = corner;
    if (c.spots) parent->hotSpots = {{1, spot1}, {2, spot2}, {3, spot3}};
    EffectUnit* fx = Add(parent, c.desc, -1, 0, c.hotSpot);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(parent->asked, c.asked);
    // One 16.16 step further down than the point, relative to the parent.
    ExpectPos(fx->GetRelativePos(), c.point - parent->GetPos() + Raw(0, 1, 0));
    // A particle system also keeps the hot spot it was placed on.
    UnitIMGParticleSystem* particles = fx->GetIMG()->GetParticleSystem();
    ASSERT_EQ(particles != nullptr, c.desc == ZVMakeID("PS02"));
    if (particles) {
      EXPECT_EQ(particles->GetAttachmentID(), 2u);
    }
  }
}

TEST_F(UnitEffectTest, GivenOffsetIsTakenAsItIs) {
  OpenImages();
  Fx(kOverlay);
  EffectUnit* parent = Parent();
  parent->fakeHotSpots = true;
  netVec3 offset = Raw(-70000, 3, 12);
  EffectUnit* fx = Add(parent, kOverlay, -1, 0, 2, YND_NO, &offset);
  ASSERT_NE(fx, nullptr);
  ExpectPos(fx->GetRelativePos(), offset);
  EXPECT_TRUE(parent->asked.empty());
}

using UnitEffectDeathTest = UnitEffectTest;

TEST_F(UnitEffectDeathTest, OverlayPositionWithoutParentIsFatal) {
  OpenImages();
  EffectUnit* loose = Parent();
  EXPECT_DEATH(loose->SetOverlayPos(1, nullptr), "ge_unit_effector");
}

// ---- missiles

class MissileFireTest : public UnitEffectTest {
 protected:
  void SetUp() override {
    UnitEffectTest::SetUp();
    GE_OrderProcessor::SetInstance(new RecordingOrderProcessor(&orders));
  }
  void TearDown() override {
    GE_OrderProcessor::DeleteInstance();
    UnitEffectTest::TearDown();
  }
  // A firing image with sets 0x10, 0x20 and 0x80, each with its own
  // rectangle 2, a missile image and the missile description.
  void OpenWithSets() {
    int32_t n = 0;
    for (uint32_t set : {0x10u, 0x20u, 0x80u, kDefault}) {
      Image(4).Set(set).Subset().Frame({ZVImageBuilder::Sprite(1)});
      *Image(4).CurrentSubset()->GetRect(2) = ZVLRect{4 * n - 12, -10 * n - 5, 4 * n, 0};
      ++n;
    }
    OpenImages();
    Fx(kMissile, GEDESC_PROJECTILE);
  }
  EffectUnit* Firer(uint32_t set) {
    EffectUnit* u = Make(4, MapPos(5, 5, 0), set);
    u->SetPlayer(2);
    return u;
  }

  const uint32_t kMissile = ZVMakeID("MSL1");
  std::vector<RecordedOrder> orders;
};

// From set 0x80 or 0x10 the missile leaves that set's rectangle corner;
// from any other set it leaves set 0x10's.
TEST_F(MissileFireTest, MissileStartsFromTheShownOrTheFirstMissileSet) {
  OpenWithSets();
  struct Case {
    uint32_t shown, from;
  } cases[] = {{0x80, 0x80}, {0x10, 0x10}, {0x20, 0x10}, {kDefault, 0x10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EffectUnit* firer = Firer(c.shown);
    ASSERT_EQ(firer->GetIMG()->GetDisplaySet(0), c.shown);
    GenUnit* missile = firer->FireMissile(kMissile, nullptr, ZVPoint{400, 160});
    ASSERT_NE(missile, nullptr);
    const netVec3 want = firer->IMG_Zscale_Hotspot(static_cast<int32_t>(c.from), 2, 1);
    ASSERT_NE(want, firer->GetPos());
    ExpectPos(missile->GetPos(), want);
    EXPECT_EQ(missile->GetParentID(), 0u);
    EXPECT_EQ(missile->GetPlayer(), 2);
    EXPECT_NE(missile->GetFlags() & GEUNIT_NO_AI, 0u);
  }
  // Sets 0x80 and 0x20 start apart: the rule above is what separates them.
  EXPECT_NE(Firer(0x80)->IMG_Zscale_Hotspot(0x80, 2, 1), Firer(0x80)->IMG_Zscale_Hotspot(0x10, 2, 1));
  EXPECT_NE(Firer(0x20)->IMG_Zscale_Hotspot(0x20, 2, 1), Firer(0x20)->IMG_Zscale_Hotspot(0x10, 2, 1));

  netVec3 origin;
  EffectUnit* firer = Firer(0x20);
  EXPECT_TRUE(firer->GetOutgingMissileOrigin(&origin, 0));
  ExpectPos(origin, firer->IMG_Zscale_Hotspot(0x20, 2, 1));
}

// The missile faces what it flies to and is given the flight: towards the
// target unit when there is one, else towards the point.
TEST_F(MissileFireTest, MissileFacesAndFliesToItsTarget) {
  OpenWithSets();
  EffectUnit* firer = Firer(0x10);
  EffectUnit* target = Parent(MapPos(12, 5.5, 0));
  const ZVPoint south{170, 560};

  GenUnit* atUnit = firer->FireMissile(kMissile, target, south);
  ASSERT_NE(atUnit, nullptr);
  const int32_t east = GetDirectionAngleFromUnitToUnit(atUnit, target);
  EXPECT_EQ(atUnit->GetIMG()->GetFacingDir(0), east);
  GenUnit* atPoint = firer->FireMissile(kMissile, nullptr, south);
  ASSERT_NE(atPoint, nullptr);
  const int32_t down = GetDirectionAngleFromUnitToLoc(atPoint, south);
  EXPECT_EQ(atPoint->GetIMG()->GetFacingDir(0), down);
  EXPECT_NE(east, down);

  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0], (RecordedOrder{"GiveOrder_MoveMissile(unit)", atUnit, target, firer, {}, {0, 0}}));
  EXPECT_EQ(orders[1], (RecordedOrder{"GiveOrder_MoveMissile(point)", atPoint, nullptr, firer, south, {0, 0}}));

  EXPECT_EQ(firer->FireMissile(ZVMakeID("NONE"), target, south), nullptr);
  EXPECT_EQ(orders.size(), 2u);
}

}  // namespace
}  // namespace unitimg

// ---- clean-up script

namespace {

const char* const kCleanupSource =
    "script Cleaned(u: agentref)\n"
    "  call $NoteCleanup(u)\n"
    "end\n"
    "script Exploded(u: agentref, v: agentref)\n"
    "  call $NoteCleanup(u)\n"
    "  call $NoteCleanup(v)\n"
    "end\n";

// The world with the script runtime; "Cleaned" notes the agent it is
// given, "Exploded" both.
class EffectorCleanupTest : public GplRunTest {
 protected:
  void SetUp() override {
    GplRunTest::SetUp();
    sNotes.clear();
    Functions().RegisterFunction(ZVString("NoteCleanup"), Note, NULLTYPE, nullptr, nullptr);
    Prepare(kCleanupSource);
    GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
    host = nullptr;  // the engine's host replaces the fake
    world.Open();
  }
  void TearDown() override {
    // Agents given by hand go before the level deletes the units.
    for (GenUnit* u : mWithAgents) u->SetAgentID(0);
    world.Close();
    GplRunTest::TearDown();
  }
  void GiveAgent(GenUnit* unit, int32_t id) {
    unit->SetAgentID(id);
    mWithAgents.push_back(unit);
  }
  // Notes the agent; the note numbered sVictimAt (1 first) also takes
  // sVictim away, as a clean-up script that ends another effector does.
  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sNotes.push_back(cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : -1);
    if (static_cast<int32_t>(sNotes.size()) == sVictimAt)
      if (GenUnit* v = std::exchange(sVictim, nullptr)) v->Dealloc();
  }

  UnitWorld world;
  static inline std::vector<int32_t> sNotes;
  static inline GenUnit* sVictim = nullptr;
  static inline int32_t sVictimAt = 0;

 private:
  std::vector<GenUnit*> mWithAgents;
};

// Once per effector, and only when the parent has an agent and the
// description names a script: kind 4 passes the effector, others the parent.
TEST_F(EffectorCleanupTest, CleanupRunsTheScriptOnceWithTheRightUnit) {
  DescBuilder::Unit(ZVMakeID("BODY"), "body");
  DescBuilder::Unit(ZVMakeID("FXCL"), "fx", GEDESC_OVERLAY).mCleanup.SetGPLProc("Cleaned");
  DescBuilder::Unit(ZVMakeID("FXNO"), "quiet", GEDESC_OVERLAY);
  GenUnit* parent = world.Alloc(ZVMakeID("BODY"), GEUNIT_KIND_VEHICLE, 0, {48, 48}, 0, 0);
  ASSERT_NE(parent, nullptr);
  GiveAgent(parent, 41);

  GenUnit* fx = parent->AddEffector(ZVMakeID("FXCL"), -1, 0, 0, YND_NO, nullptr);
  ASSERT_NE(fx, nullptr);
  GiveAgent(fx, 42);
  fx->CleanupEffector();
  fx->CleanupEffector();
  EXPECT_EQ(sNotes, (std::vector<int32_t>{41}));
  EXPECT_NE(fx->GetFlags() & GEUNIT_EFFECTOR_CLEANED, 0u);

  sNotes.clear();
  GenUnit* actor = world.Alloc(ZVMakeID("FXCL"), 4, 0, {48, 48}, 0, 0);
  ASSERT_NE(actor, nullptr);
  parent->UnitContainers().Add(actor, parent, 1);
  GiveAgent(actor, 43);
  actor->CleanupEffector();
  EXPECT_EQ(sNotes, (std::vector<int32_t>{43}));

  // No script named, or a parent without an agent: nothing runs, but the
  // effector counts as cleaned.
  sNotes.clear();
  GenUnit* quiet = parent->AddEffector(ZVMakeID("FXNO"), -1, 0, 0, YND_NO, nullptr);
  GenUnit* orphan = world.Alloc(ZVMakeID("BODY"), GEUNIT_KIND_VEHICLE, 0, {48, 48}, 0, 0);
  GenUnit* unheard = orphan->AddEffector(ZVMakeID("FXCL"), -1, 0, 0, YND_NO, nullptr);
  ASSERT_TRUE(quiet && unheard);
  quiet->CleanupEffector();
  unheard->CleanupEffector();
  EXPECT_TRUE(sNotes.empty());
  EXPECT_NE(unheard->GetFlags() & GEUNIT_EFFECTOR_CLEANED, 0u);
}

// A missile's explosion runs its description's script at once with the
// firer and the target looked up then: a target gone by then is none, and
// the script, wanting both, is not run.
TEST_F(EffectorCleanupTest, MissileExplosionRunsTheScriptWithTheUnitsOfTheMoment) {
  DescBuilder::Unit(ZVMakeID("BODY"), "body");
  DescBuilder::Unit(ZVMakeID("MSLX"), "missile", GEDESC_PROJECTILE).mCleanup.SetGPLProc("Exploded");
  for (bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "target gone" : "target there");
    sNotes.clear();
    GenUnit* actor = world.Alloc(ZVMakeID("BODY"), GEUNIT_KIND_VEHICLE, 0, {48, 48}, 0, 0);
    GenUnit* target = world.Alloc(ZVMakeID("BODY"), GEUNIT_KIND_VEHICLE, 0, {240, 48}, 0, 0);
    GenUnit* missile = world.Alloc(ZVMakeID("MSLX"), GEUNIT_KIND_VEHICLE, 0, {64, 48}, 0, 0);
    ASSERT_TRUE(actor && target && missile);
    GiveAgent(actor, 51);
    target->SetAgentID(52);
    // Without a movement description the missile strikes at its first step.
    ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_MoveMissile(missile, actor, target, 0, 0), 1);
    if (gone) {
      target->SetAgentID(0);
      target->Dealloc();
    }
    missile->ProcessAllOrderStacks();
    EXPECT_FALSE(missile->HasOrders(0));
    EXPECT_TRUE(missile->IsRemoved());
    EXPECT_EQ(sNotes, gone ? std::vector<int32_t>{} : std::vector<int32_t>({51, 52}));
    if (!gone) target->SetAgentID(0);
  }
}

// Every effector goes, even when a clean-up script takes another away
// meanwhile, one already visited (the list shifts under a walk) or one
// still to come (it is not visited).
TEST_F(EffectorCleanupTest, RemoveAllEffectorsSurvivesACleanupEndingAnother) {
  DescBuilder::Unit(ZVMakeID("BODY"), "body");
  DescBuilder::Unit(ZVMakeID("FXCL"), "fx", GEDESC_OVERLAY).mCleanup.SetGPLProc("Cleaned");
  struct Case {
    int32_t victim;  // the effector the script takes
    int32_t at;      // at the clean-up of this number
    std::vector<int32_t> notes;
  } cases[] = {{0, 2, {41, 41, 41}}, {2, 1, {41, 41}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.victim);
    GenUnit* parent = world.Alloc(ZVMakeID("BODY"), GEUNIT_KIND_VEHICLE, 0, {48, 48}, 0, 0);
    ASSERT_NE(parent, nullptr);
    GiveAgent(parent, 41);
    GenUnit* fx[3];
    uint32_t ids[3];
    for (int32_t i = 0; i < 3; ++i) {
      fx[i] = parent->AddEffector(ZVMakeID("FXCL"), -1, 0, 0, YND_NO, nullptr);
      ASSERT_NE(fx[i], nullptr);
      ids[i] = fx[i]->GetID();
    }
    sVictim = fx[c.victim];
    sVictimAt = c.at;
    sNotes.clear();
    RemoveAllEffectors(parent);
    for (int32_t i = 0; i < 3; ++i) {
      GenUnit* still = world.level->FindUnitID(ids[i]);
      EXPECT_TRUE(i == c.victim ? still == nullptr : still && still->IsRemoved()) << i;
    }
    EXPECT_EQ(sNotes, c.notes);
  }
}

}  // namespace
