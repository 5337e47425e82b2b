// Animation orders on a unit with a real image, the processor's creation
// of orders and built-in unit scripts, and the counter, wait, fade and
// physics orders.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "order_probe.h"
#include "unitimg_fixture.h"

namespace unitimg {
namespace {

using namespace orderprobe;
using Log = std::vector<std::string>;

constexpr uint32_t kImage = 1;
constexpr uint32_t kLoopSet = 64;     // 0x40: 8 directions of 8 frames, animated
constexpr uint32_t kSingleSet = 72;   // one direction, one frame
constexpr uint32_t kIdleImage = 2;    // set 0x40 with four parts, see IdleImage

class OrderAnimateTest : public UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    GE_OrderProcessor::DeleteInstance();
    Reset();
    gGameSyncTick = 0;
    ZVImageBuilder& b = Image(kImage);
    b.Set(kLoopSet);
    for (int32_t d = 0; d < 8; ++d) {
      b.Subset();
      for (int32_t f = 0; f < 8; ++f) b.Frame({ZVImageBuilder::Sprite(10)});
    }
    b.CurrentSet()->SetAnimation(2, 1, 150, 0, 0);
    b.Set(kSingleSet).Subset().Frame({ZVImageBuilder::Sprite(10)});
    IdleImage();
    Tile(10, 8, 8);
    Open();
    unit = Unit(kImage, MapPos(5, 5, 0));
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->GetIMG()->GetDisplaySet(0), kLoopSet);
  }
  void TearDown() override {
    UnitImgTest::TearDown();
    GE_OrderProcessor::DeleteInstance();
    gGameSyncTick = 0;
  }

  // Set 0x40 of the second image: part 0 animated frames (base family, 3
  // frames, delay 200), part 1 a rotation (kind 3, one frame, delay 120),
  // part 2 a single frame that does not loop, part 3 another family.
  void IdleImage() {
    ZVImageBuilder& b = Image(kIdleImage);
    const struct {
      uint32_t set;
      int32_t kind, delay, frames;
      uint32_t family;
    } sets[] = {{0x40, 2, 200, 3, 0}, {0x01000040, 3, 120, 1, 0}, {0x02000040, 2, 90, 1, 0}, {0x03000040, 2, 90, 4, 2}};
    for (const auto& s : sets) {
      b.Set(s.set);
      b.CurrentSet()->SetFlags(s.family << ZVImageSet::kFamilyShift);
      b.CurrentSet()->SetUserValue(s.set >> 24);
      b.Subset();
      for (int32_t f = 0; f < s.frames; ++f) b.Frame({ZVImageBuilder::Sprite(10)});
      b.CurrentSet()->SetAnimation(s.kind, 1, s.delay, 0, 0);
    }
  }

  UnitIMGPartEntry* Part(int32_t i = 0) { return unit->GetIMG()->PartEntryIndexed(i); }

  TestIsoUnit* unit = nullptr;
};

// One table on the 8 x 8 set: each order steps `steps` times from frame 0,
// facing 0; every step notes the procedure calls (marker: reason 3), then
// the frame ("f") or the facing ("d"), or "done" once the order has gone.
TEST_F(OrderAnimateTest, AnimationSteps) {
  const struct {
    const char* name;
    uint32_t what;
    int32_t dir, frame, part;
    uint32_t cproc;
    int32_t steps;
    std::string expected;
  } cases[] = {
      {"loop", 0x50, 0, 1, 0, 0, 10, "f1 f2 f3 f4 f5 f6 C1:3 f7 f0 f1 f2"},
      {"rotation", 0x44, 1, 0, 0, 0, 9, "d4 d8 d12 d16 d20 d24 d28 d0 d4"},
      {"once", 0x150, 0, 1, 0, kNoteProc, 9, "f1 f2 f3 f4 f5 f6 C1:3 f7 C1:3 C1:2 C1:1 done"},
      {"nothing", 0, 0, 0, 0, kNoteProc, 2, "C1:3 C1:2 C1:1 done"},
      {"inert", 0x50, 0, -1, 0, kNoteProc, 3, "f0 f0 f0"},
      {"no such part", 0x50, 0, 1, 5, kNoteProc, 2, "C1:2 C1:1 done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unit->ClearOrderStack(1);
    Part()->SetFrame(0);
    Part()->SetFacingDir(0);
    auto* order = static_cast<OrderAnimate*>(unit->CreateOrder(kOrderAnimate));
    order->SetWhat(c.what);
    order->SetDir(c.dir);
    order->SetFrame(c.frame);
    order->SetPartIndex(c.part);
    order->SetUserData(1);
    order->SetCallbackCProc(c.cproc);
    order->SetMarkerCallback(kNoteProc);
    unit->AddOrder(1, order);
    OrderStack* stack = unit->GetOrderStack(1);
    gLog.clear();
    std::string seen;
    for (int32_t i = 0; i < c.steps && stack->CheckOrder(order); ++i) {
      stack->CheckProcessOrder(order);
      for (const std::string& e : gLog) seen += e + " ";
      gLog.clear();
      if (!stack->CheckOrder(order)) {
        seen += "done ";
        break;
      }
      if (c.what & OrderAnimate::kRotate) seen += "d" + std::to_string(Part()->GetFacingDir()) + " ";
      else if (c.what) seen += "f" + std::to_string(Part()->GetFrame()) + " ";
    }
    if (!seen.empty()) seen.pop_back();
    EXPECT_EQ(seen, c.expected);
  }
}

// GiveOrder_Animate: a single-frame set only when allowed; a start frame
// beyond the count is taken modulo it; the order is due after its rate.
TEST_F(OrderAnimateTest, GiveOrderAnimate) {
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  EXPECT_EQ(p->GiveOrder_Animate(unit, 0, 1, kNoteProc, 0, false, false, 0, 0, 7, 10, 0x2), 1);
  EXPECT_EQ(Part()->GetFrame(), 2);
  auto* order = static_cast<OrderAnimate*>(unit->FindOrderType(1, kOrderAnimate));
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetWhat(), 0x152u);
  EXPECT_EQ(order->GetRate(), 150u);
  EXPECT_EQ(order->GetDelta(), 150u);
  EXPECT_EQ(order->GetSubType(), 7u);
  EXPECT_EQ(order->GetCallbackCProc(), kNoteProc);

  EXPECT_EQ(p->GiveOrder_Animate(unit, 0, 1, 0, 0, false, true, 11, 12, 0, -1, 0), 1);
  auto* ext = static_cast<OrderAnimateExtended*>(unit->FindOrderType(1, kOrderAnimateExtended));
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->GetWhat(), 0x50u);
  EXPECT_EQ(ext->GetParam1(), 11);
  EXPECT_EQ(ext->GetParam2(), 12);
  EXPECT_EQ(Part()->GetFrame(), 2);  // no start frame given

  ASSERT_TRUE(unit->GetIMG()->SetDisplaySet(kSingleSet, 0));
  unit->ClearOrderStack(1);
  EXPECT_EQ(p->GiveOrder_Animate(unit, 0, 1, 0, 0, false, false, 0, 0, 0, -1, 0), 0);
  EXPECT_FALSE(unit->HasOrders());
  EXPECT_EQ(p->GiveOrder_Animate(unit, 0, 1, 0, 0, true, false, 0, 0, 0, -1, 0), 1);
  EXPECT_EQ(p->GiveOrder_Animate(unit, 3, 1, 0, 0, true, false, 0, 0, 0, -1, 0), 0);  // no such part
}

// CreateOrder makes the kinds it knows with _type 0; 0, 17 and kinds not
// built yet give the message and null.
TEST_F(OrderAnimateTest, CreateOrderByType) {
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  for (uint32_t type : {5u, 8u, 13u}) {
    OrderEntry* o = p->CreateOrder(type);
    EXPECT_NE(dynamic_cast<OrderAnimate*>(o), nullptr) << type;
    EXPECT_EQ(o->GetType(), 0u);
    delete o;
  }
  for (uint32_t type : {0u, 17u, 99u}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(p->CreateOrder(type), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("CreateOrder [order_processor:", 0), 0u) << out;
    EXPECT_NE(out.find("]: Unable to create order of type '" + std::to_string(type) + "'\n"), std::string::npos)
        << out;
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(unit->CreateOrder(17), nullptr);
  testing::internal::GetCapturedStdout();
}

// A later registration of a number wins; 0x1006 is no procedure.
TEST_F(OrderAnimateTest, CompletionProcedureRegistry) {
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  EXPECT_EQ(p->FindCProc(kNoteProc), &NoteProc);
  const OrderCProcEntry game[] = {{kNoteProc, BuiltInScript_AnimateParts}, {0x3005, NoteProc}, {0, nullptr}};
  EXPECT_EQ(p->AddCProc(game), 1);
  EXPECT_EQ(p->FindCProc(kNoteProc), &BuiltInScript_AnimateParts);
  EXPECT_EQ(p->FindCProc(0x3005), &NoteProc);
  EXPECT_EQ(p->FindCProc(0x1006), nullptr);
  EXPECT_EQ(p->AddCProc(nullptr), 1);
}

// Built-in script 1 shows set 0x40 and gives each animated part of the
// base family a looping order at its rate; 0 and 2 name no script.
TEST_F(OrderAnimateTest, BuiltInScriptAnimatesTheIdleParts) {
  EXPECT_EQ(GE_OrderProcessor::GetBuiltInUnitScript(0), nullptr);
  EXPECT_EQ(GE_OrderProcessor::GetBuiltInUnitScript(2), nullptr);
  EXPECT_EQ(GE_OrderProcessor::CallUnitScript(level.get(), unit, nullptr, 0), 0);

  TestIsoUnit* idle = Unit(kIdleImage, MapPos(8, 8, 0));
  ASSERT_NE(idle, nullptr);
  unit = idle;
  ScriptCallEntry* script = GE_OrderProcessor::GetBuiltInUnitScript(1);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(GE_OrderProcessor::CallUnitScript(level.get(), idle, script, 0), 1);
  UnitIMG* img = idle->GetIMG();
  EXPECT_EQ(img->GetDisplaySet(0), 0x40u);
  ASSERT_EQ(img->GetPartCount(), 4);
  struct Got {
    int32_t part;
    uint32_t what, rate;
    int32_t dir, frame;
    bool operator==(const Got&) const = default;
  };
  std::vector<Got> got;
  for (int32_t i = 0; i < 4; ++i)
    if (auto* o = static_cast<OrderAnimate*>(idle->FindOrder(1, OrderAnimate::MatchProc_Part, i, 0)))
      got.push_back({o->GetPartIndex(), o->GetWhat(), o->GetRate(), o->_dir, o->_frame});
  EXPECT_EQ(got, (std::vector<Got>{{0, 0x50, 200, 0, 1}, {1, 0x44, 120, 1, 0}}));
  // Called again, it replaces its orders rather than adding more.
  GE_OrderProcessor::CallUnitScript(level.get(), idle, script, 0);
  EXPECT_EQ(idle->GetOrderStack(1)->Count(), 2);
}

// Counters report every value through the procedure (reason 0).
TEST_F(OrderAnimateTest, Counters) {
  const struct {
    const char* name;
    int32_t start, end, bits, loops;
    int32_t steps;
    std::string expected;
  } cases[] = {
      {"one pass", 0, 3, 0, 1, 10, "0 1 2 3 done"},
      {"ping-pong", 0, 2, 1, 3, 10, "0 1 2 1 0 1 2 done"},
      {"down", 2, 0, 0, 2, 10, "2 1 0 2 1 0 done"},
      {"endless", 0, 1, 2, 1, 6, "0 1 0 1 0 1 0"},
  };
  static std::string sSeen;
  static const OrderCProcEntry table[] = {
      {0x3010,
       [](GE_Level*, GenUnit*, OrderStack*, OrderEntry* o, int32_t reason) {
         if (reason == 0) sSeen += std::to_string(static_cast<OrderCounter*>(o)->GetCounter()) + " ";
         if (reason == 1) sSeen += "done ";
         return 0;
       }},
      {0, nullptr}};
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  p->AddCProc(table);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sSeen.clear();
    unit->ClearOrderStack(1);
    // The first value is reported inside the call.
    ASSERT_EQ(p->GiveOrder_Counter(unit, c.start, c.end, c.bits, c.loops, 50, 0x3010, 1), 1);
    EXPECT_EQ(sSeen, std::to_string(c.start) + " ");
    for (int32_t i = 0; i < c.steps; ++i) {
      gGameSyncTick += 50;
      unit->ProcessAllOrderStacks();
    }
    if (!sSeen.empty()) sSeen.pop_back();
    EXPECT_EQ(sSeen, c.expected);
  }
  unit->ClearOrderStack(1);
  EXPECT_EQ(p->GiveOrder_Counter(nullptr, 0, 1, 0, 1, 50, 0, 1), 0);
}

// A wait of 0 completes inside GiveOrder_Wait; one of 120 at the first
// check 120 ticks on.
TEST_F(OrderAnimateTest, Waits) {
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  EXPECT_EQ(p->GiveOrder_Wait(unit, 0, kNoteProc, 1, 0, 0), 1);
  EXPECT_EQ(gLog, (Log{"C0:2", "C0:1"}));
  EXPECT_FALSE(unit->HasOrders());

  gLog.clear();
  gGameSyncTick = 1000;
  EXPECT_EQ(p->GiveOrder_Wait(unit, 120, kNoteProc, 0, 0, 0x10), 1);
  OrderEntry* wait = unit->FindOrderType(0, kOrderWait);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->GetInfoBits(), 0x10u);
  std::vector<uint32_t> done;
  for (int32_t i = 0; i < 4 && unit->HasOrders(); ++i) {
    gGameSyncTick += 50;
    unit->ProcessAllOrderStacks();
    if (!gLog.empty()) done.push_back(gGameSyncTick);
  }
  EXPECT_EQ(done, std::vector<uint32_t>{1150});
  EXPECT_EQ(gLog, (Log{"C0:2", "C0:1"}));
  EXPECT_EQ(p->GiveOrder_Wait(nullptr, 0, 0, 0, 0, 0), 0);
}

// Each step moves the transparency one level; at the target the fade
// completes. Cleared on the way back to 0, the override goes.
TEST_F(OrderAnimateTest, Fades) {
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  unit->ClearDrawEffectOverride();
  ASSERT_EQ(p->GiveOrder_Fade(unit, 10, 50, kNoteProc, 0x77), 1);
  auto* fade = static_cast<OrderFade*>(unit->FindOrderType(1, kOrderFade));
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->_info, 0x77u);
  EXPECT_EQ(fade->GetInfoBits(), 0u);
  std::vector<uint32_t> levels;
  int32_t steps = 0;
  while (unit->HasOrders() && steps < 20) {
    gGameSyncTick += 50;
    unit->ProcessAllOrderStacks();
    ++steps;
    GEDrawEffect e;
    unit->GetDrawEffectOverride(&e);
    levels.push_back(e.GetLevel());
  }
  EXPECT_EQ(steps, 11);
  EXPECT_EQ(levels.back(), 10u);
  EXPECT_EQ(levels[0], 1u);
  EXPECT_EQ(gLog, (Log{"C0:2", "C0:1"}));

  ASSERT_EQ(p->GiveOrder_Fade(unit, 0, 50, 0, 0), 1);
  gGameSyncTick += 50;
  unit->ProcessAllOrderStacks();
  GEDrawEffect e;
  unit->GetDrawEffectOverride(&e);
  EXPECT_EQ(e.GetKind(), OrderFade::kTransparencyEffect);
  EXPECT_EQ(e.GetLevel(), 9u);
  unit->ClearOrderStack(1);
  unit->GetDrawEffectOverride(&e);
  EXPECT_EQ(e.GetKind(), 0xFFu);
}

// The position moves by the old velocity, then the velocity by the
// acceleration.
TEST_F(OrderAnimateTest, PhysicsStepsPositionThenVelocity) {
  struct Physics : OrderPhysics {};
  Physics o;
  o.SetPos(MapPos(1, 2, 3));
  o.SetVel(MapPos(0.5, -1, 0));
  o.SetAcc(MapPos(0, 0.25, -0.5));
  o.UpdatePhysicalData();
  EXPECT_EQ(o._pos, MapPos(1.5, 1, 3));
  EXPECT_EQ(o._vel, MapPos(0.5, -0.75, -0.5));
  o.UpdatePhysicalData();
  EXPECT_EQ(o._pos, MapPos(2, 0.25, 2.5));
}

}  // namespace
}  // namespace unitimg
