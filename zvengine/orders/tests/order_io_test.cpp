// Stored orders: the record of every kind (size, round trip, checksum),
// the stack and unit records, the unit order block, the checksum's bytes
// and the two dumps.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "ge_iotranslator.h"
#include "ge_orders.h"
#include "order_missile.h"
#include "order_probe.h"
#include "tempfolder_fixture.h"
#include "unit_fixture.h"
#include "zvcrc32.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

std::string WriteOrder(OrderEntry* order) {
  std::stringstream s;
  obstream out(s);
  EXPECT_EQ(order->Write(out), 0);
  return s.str();
}

uint32_t CrcOf(OrderEntry* order) {
  ZVCRC32 crc;
  order->Checksum(&crc);
  return crc.GetCRC();
}

void FillHeader(OrderEntry* o, uint32_t type) {
  o->SetType(type);
  o->SetRate(40);
  o->_header._when = 1234;
  o->_header._delta = 56;
  o->SetInfoBits(0x11);
  o->SetSubType(ZVMakeID("SUBT"));
  o->SetUserData(-9);
  o->SetCallbackCProc(0x2001);
  o->SetGPLScriptID(77);
  o->GetCallback()->SetGPLProc("Done");
}

void FillAnimate(OrderAnimate* a) {
  a->_what = 0x150;
  a->_part = 2;
  a->_set = 0x60;
  a->_dir = -1;
  a->_frame = 3;
  a->_markerCallback.cProcID = 0x1000;
  a->_markerCallback.scriptID = 5;
  a->_counter = 4;
}

// One order of every kind with every field set, and its record size.
struct Kind {
  const char* name;
  uint32_t type;
  size_t size;
  std::function<OrderEntry*()> make;
  // Offset of a word that holds one of the kind's own checksummed fields;
  // 0: the record's last word.
  size_t ownField = 0;
};

std::vector<Kind> Kinds() {
  return {
      {"wait", kOrderWait, 96, [] { return new OrderWait; }},
      {"action", kOrderAction, 120,
       [] {
         auto* o = new OrderAction;
         o->_actionID = ZVMakeID("CHOP"), o->_partID = 3, o->_targetID = 17, o->_loc = {-5, 600}, o->_info = 5;
         return o;
       }},
      {"animate", kOrderAnimate, 176,
       [] {
         auto* o = new OrderAnimate;
         FillAnimate(o);
         return o;
       }},
      {"init action", kOrderInitAction, 200,
       [] {
         auto* o = new OrderInitAction;
         FillAnimate(o);
         o->_actionID = ZVMakeID("HEAL"), o->_targetID = 8, o->_loc = {7, -8}, o->_info = 1;
         return o;
       }},
      {"extended animate", kOrderAnimateExtended, 188,
       [] {
         auto* o = new OrderAnimateExtended;
         FillAnimate(o);
         o->_lparam1 = 11, o->_lparam2 = -12;
         return o;
       }},
      {"counter", kOrderCounter, 116,
       [] {
         auto* o = new OrderCounter;
         o->_what = 3, o->_start = 1, o->_end = 9, o->_counter = 4, o->_loopCounter = 2;
         return o;
       }},
      {"fade", kOrderFade, 104,
       [] {
         auto* o = new OrderFade;
         o->_transparency = 6, o->_info = 0x80;
         return o;
       }},
      {"move path", kOrderMovePath, 140 + 8 * 3,
       [] {
         auto* o = new OrderMovePath;
         o->SetMaxPathLength(20);
         o->_info = 0x2404, o->_targetID = 12, o->_dst = {320, -64}, o->_index = 1, o->_minDistance = 2;
         o->_turnDistance = 3, o->_numPathPlans = 4, o->_waitCount = 2;
         o->_path[0] = {1, 2}, o->_path[1] = {2, 3}, o->_path[2] = {3, -4};
         o->_length = 3;
         return o;
       }},
      {"follow path", kOrderFollowPath, 112 + 8 * 2,
       [] {
         auto* o = new OrderFollowPath;
         o->AddWayPt({64, 96});
         o->AddWayPt({-32, 5});
         o->_info = 0x3, o->_index = 1, o->_minDistance = 4;
         return o;
       }},
      {"follow unit", kOrderFollowUnit, 176,
       [] {
         auto* o = new OrderFollowUnit;
         o->_info = 2, o->_targetID = 31, o->_minDistance = 1, o->_maxDistance = 4, o->_actionID = ZVMakeID("HACK");
         o->_actionPartID = 3, o->_followCallback.cProcID = kCProcFollowUnitAction, o->_followCallback.scriptID = 9;
         return o;
       }},
      {"physics", kOrderPhysicsMissile, 132,
       [] {
         auto* o = new OrderPhysics;
         o->_pos.x.v = 0x10000, o->_pos.y.v = -3, o->_pos.z.v = 7;
         o->_vel.x.v = 1, o->_vel.y.v = 2, o->_vel.z.v = 3;
         o->_acc.z.v = -0x8000;
         return o;
       }},
      {"move missile", kOrderMoveMissile, 196,
       [] {
         auto* o = new OrderMoveMissile;
         o->_info = 0x10, o->_targetID = 12, o->_dst.x.v = 0x38000, o->_dst.y.v = -5, o->_dst.z.v = 9;
         o->_move_step.v = 0x7800, o->_missileCallback.cProcID = 0x1009;
         o->_actorID = 44, o->_targetOffset.x.v = 0x8000, o->_targetOffset.z.v = 0x18000;
         return o;
       }},
      {"physics missile", kOrderPhysicsMissile, 160,
       [] {
         auto* o = new OrderPhysicsMissile;
         o->_pos.x.v = 0x10000, o->_vel.x.v = 0x9000, o->_vel.z.v = 0x20000, o->_acc.z.v = -0x4000;
         o->_info = 0x11, o->_dst.x.v = 0xA0000, o->_dst.z.v = -3, o->_actorID = 45, o->_targetID = 46;
         return o;
       }},
      {"move", kOrderMove, 176,
       [] {
         auto* o = new OrderMove;
         o->_info = 0x4020, o->_targetID = 12, o->_dst.x.v = 0x38000, o->_dst.y.v = -5, o->_dst.z.v = 9;
         o->_move_step.v = 0x7800, o->_missileCallback.cProcID = 0x2002, o->_missileCallback.scriptID = 3;
         return o;
       },
       116},
      {"turn", kOrderTurn, 132,
       [] {
         auto* o = new OrderTurn;
         o->_info = 0x4000, o->_dst.x.v = 0x50000, o->_dst.y.v = 0x60000, o->_dst.z.v = -1;
         o->_final_dir = 30, o->_turn_step = 4, o->_partID = 2, o->_actionID = ZVMakeID("CHOP"), o->_targetID = 6;
         return o;
       }},
  };
}

// The processor makes every kind but the bare physics base.
OrderEntry* Blank(const Kind& k) {
  if (std::string(k.name) == "physics") return new OrderPhysics;
  return GE_OrderProcessor::Instance()->CreateOrder(k.type);
}

// Every kind: its size, and a copy read back writes the same bytes and
// gives the same checksum. A field left out of reading, writing or the
// checksum shows here.
TEST(OrderRecordTest, EveryKindHasItsSizeAndReadsBackWhole) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<OrderEntry> order(k.make());
    FillHeader(order.get(), k.type);
    const std::string bytes = WriteOrder(order.get());
    EXPECT_EQ(bytes.size(), k.size);

    // A blank order of the kind: a field not read stays different.
    std::unique_ptr<OrderEntry> copy(Blank(k));
    std::istringstream s(bytes);
    ibstream in(s);
    ASSERT_EQ(copy->Read(in), 0);
    EXPECT_EQ(in.tellg(), static_cast<int32_t>(k.size));
    EXPECT_EQ(WriteOrder(copy.get()), bytes);
    EXPECT_EQ(CrcOf(copy.get()), CrcOf(order.get()));
    EXPECT_STREQ(copy->GetCallback()->GetGPLProc(), "Done");

    // Each field the checksum reads changes it.
    copy->SetUserData(copy->GetUserData() + 1);
    EXPECT_NE(CrcOf(copy.get()), CrcOf(order.get()));
  }
}

// The own fields of each kind reach the checksum too: one changed field
// of each kind, read back from a changed record, gives another checksum.
TEST(OrderRecordTest, OwnFieldsFeedTheChecksum) {
  for (const Kind& k : Kinds()) {
    // A wait has no fields; a follow unit ends in its procedure's name,
    // which the checksum leaves out.
    if (k.type == kOrderWait || k.type == kOrderFollowUnit) continue;
    SCOPED_TRACE(k.name);
    std::unique_ptr<OrderEntry> order(k.make());
    std::string bytes = WriteOrder(order.get());
    // The last word of every kind but the wait is one of its own fields,
    // unless the kind names another.
    bytes[k.ownField ? k.ownField : bytes.size() - 4] ^= 0x40;
    std::unique_ptr<OrderEntry> changed(Blank(k));
    std::istringstream s(bytes);
    ibstream in(s);
    ASSERT_EQ(changed->Read(in), 0);
    EXPECT_NE(CrcOf(changed.get()), CrcOf(order.get()));
  }
}

// LE words of a record, for the golden images.
std::string Words(std::initializer_list<uint32_t> words) {
  std::string s;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
  return s;
}

// The callback record: procedure, agent, 16 reserved bytes, the name in 32.
std::string CallbackRecord(uint32_t proc, uint32_t agent, const std::string& name) {
  std::string s = Words({proc, agent}) + std::string(16, '\0');
  std::string field = name.substr(0, 31);
  field.resize(32, '\0');
  return s + field;
}

TEST(OrderRecordTest, StackOfOneWaitIsThisImage) {
  OrderStack stack;
  auto* wait = new OrderWait;
  wait->SetType(kOrderWait);
  wait->SetRate(300);
  wait->SetInfoBits(0x2);
  wait->SetCallbackCProc(0x100D);
  stack.AddOrder(wait);  // schedules it: _when now, _delta 0 (run at once)
  wait->_header._when = 0x01020304;
  wait->_header._delta = 300;

  std::stringstream s;
  obstream out(s);
  ASSERT_EQ(stack.Write(out), 0);
  const std::string expected = Words({1, 1}) +                         // stack: version, count
                               Words({1, kOrderWait}) +                // entry: 1, type
                               Words({1, 1}) +                         // wait, base versions
                               Words({2, kOrderWait, 300, 0x01020304, 300, 2, 0, 0}) +  // header
                               CallbackRecord(0x100D, 0, "");
  EXPECT_EQ(s.str().size(), 112u);
  EXPECT_EQ(s.str(), expected);
}

// An old header has no _when: it reads as 0 and the fields after it stay
// in place. A name longer than 31 characters is stored cut.
TEST(OrderRecordTest, OldHeaderAndLongNames) {
  const std::string v1 = Words({1, 1}) + Words({1, kOrderWait, 300, 25, 6, ZVMakeID("SUBT"), 99}) +
                         CallbackRecord(0x2001, 4, "Later");
  OrderWait wait;
  wait._header._when = 555;
  std::istringstream s(v1);
  ibstream in(s);
  ASSERT_EQ(wait.Read(in), 0);
  EXPECT_EQ(wait.GetWhen(), 0u);
  EXPECT_EQ(wait.GetRate(), 300u);
  EXPECT_EQ(wait.GetDelta(), 25u);
  EXPECT_EQ(wait.GetInfoBits(), 6u);
  EXPECT_EQ(wait.GetSubType(), ZVMakeID("SUBT"));
  EXPECT_EQ(wait.GetUserData(), 99);
  EXPECT_EQ(wait.GetCallbackCProc(), 0x2001u);
  EXPECT_STREQ(wait.GetCallback()->GetGPLProc(), "Later");
  EXPECT_EQ(in.tellg(), 92);

  const std::string name40(40, 'n');
  wait.GetCallback()->SetGPLProc(name40.c_str());
  const std::string bytes = WriteOrder(&wait);
  ASSERT_EQ(bytes.size(), 96u);
  OrderWait back;
  std::istringstream s2(bytes);
  ibstream in2(s2);
  ASSERT_EQ(back.Read(in2), 0);
  EXPECT_EQ(std::string(back.GetCallback()->GetGPLProc()), name40.substr(0, 31));
}

// Old move and turn records carry fields that are read and ignored; the
// step and the direction they lack read as 0 (computed at the first step).
TEST(OrderRecordTest, OldMoveAndTurnRecords) {
  const std::string base = Words({1}) + Words({2, kOrderMove, 100, 0, 60, 0, 0, 0}) + CallbackRecord(0, 0, "");
  const std::string move = Words({1}) + base + Words({0x4000}) + Words({7, 7, 7}) + Words({12}) +
                           Words({0x30000, 0x50000, 0x8000}) + Words({99}) + CallbackRecord(0x2002, 3, "Hit");
  OrderMove m;
  m._move_step.v = 555;
  std::istringstream s(move);
  ibstream in(s);
  ASSERT_EQ(m.Read(in), 0);
  EXPECT_EQ(in.tellg(), 188);
  EXPECT_EQ(m.GetRate(), 100u);
  EXPECT_EQ(m._info, 0x4000u);
  EXPECT_EQ(m._targetID, 12u);
  EXPECT_EQ(m._dst.x.v, 0x30000);
  EXPECT_EQ(m._dst.y.v, 0x50000);
  EXPECT_EQ(m._dst.z.v, 0x8000);
  EXPECT_EQ(m._move_step.v, 0);
  EXPECT_EQ(m._missileCallback.cProcID, 0x2002u);
  EXPECT_STREQ(m._missileCallback.GetGPLProc(), "Hit");

  const std::string turn = Words({1}) + base + Words({0x4000}) + Words({7, 7, 7}) + Words({8}) +
                           Words({0x30000, 0x50000, 0}) + Words({30, 4}) + Words({2, ZVMakeID("CHOP"), 6});
  OrderTurn t;
  t._final_dir = 5;
  t._turn_step = 5;
  std::istringstream s2(turn);
  ibstream in2(s2);
  ASSERT_EQ(t.Read(in2), 0);
  EXPECT_EQ(in2.tellg(), 148);
  EXPECT_EQ(t._info, 0x4000u);
  EXPECT_EQ(t._dst.x.v, 0x30000);
  EXPECT_EQ(t._dst.y.v, 0x50000);
  EXPECT_EQ(t._final_dir, 0);
  EXPECT_EQ(t._turn_step, 0);
  EXPECT_EQ(t._partID, 2u);
  EXPECT_EQ(t._actionID, ZVMakeID("CHOP"));
  EXPECT_EQ(t._targetID, 6u);
}

// A move missile of version 1 has no target offset: it reads as 0 and the
// record ends after the actor.
TEST(OrderRecordTest, OldMoveMissileHasNoTargetOffset) {
  OrderMoveMissile now;
  FillHeader(&now, kOrderMoveMissile);
  now._actorID = 44;
  now._targetOffset.y.v = 0x8000;
  std::string bytes = WriteOrder(&now);
  bytes = Words({1}) + bytes.substr(4, bytes.size() - 4 - 12);
  OrderMoveMissile old;
  old._targetOffset.x.v = 5;
  std::istringstream s(bytes);
  ibstream in(s);
  ASSERT_EQ(old.Read(in), 0);
  EXPECT_EQ(in.tellg(), 184);
  EXPECT_EQ(old._actorID, 44u);
  EXPECT_EQ(old._targetOffset, netVec3());
  EXPECT_EQ(old.GetType(), kOrderMoveMissile);
}

// The checksum of a wait is the CRC-32 register over its values in this
// order, each most significant byte first, computed here bit by bit.
TEST(OrderRecordTest, ChecksumFeedsTheValuesInOrder) {
  OrderWait wait;
  FillHeader(&wait, kOrderWait);
  const uint32_t values[] = {1, 1, 2, kOrderWait, 40, 1234, 56, 0x11, ZVMakeID("SUBT"), static_cast<uint32_t>(-9),
                             0x2001, 77};
  uint32_t reg = 0xFFFFFFFFu;
  for (uint32_t v : values) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      reg ^= (v >> shift) & 0xFF;
      for (int bit = 0; bit < 8; ++bit) reg = (reg >> 1) ^ ((reg & 1) ? 0xEDB88320u : 0);
    }
  }
  EXPECT_EQ(CrcOf(&wait), reg);
}

// The record of a kind: its version, the base record of a plain header,
// then its own words.
std::string KindRecord(uint32_t version, uint32_t type, std::initializer_list<uint32_t> own) {
  return Words({version, 1}) + Words({2, type, 0, 0, 0, 0, 0, 0}) + CallbackRecord(0, 0, "") + Words(own);
}

OrderEntry* ReadKind(uint32_t type, const std::string& bytes, int32_t* result) {
  OrderEntry* order = GE_OrderProcessor::Instance()->CreateOrder(type);
  std::istringstream s(bytes);
  ibstream in(s);
  *result = order->Read(in);
  EXPECT_EQ(*result, in.GetError());
  return order;
}

// Older move-path records: versions 3 and below carry a vector and a word
// after the index (2 and 3 one more word), 2 and below no plan counts (the
// finder's path length then), 4 and below no wait count.
TEST(OrderRecordTest, OlderMovePathRecordsRead) {
  struct Case {
    uint32_t version;
    std::initializer_list<uint32_t> afterIndex;
    int32_t plans, maxLength, waits;
  };
  const Case cases[] = {
      {1, {9, 9, 9, 9, 2, 3, 4, 5}, 0, 10, 0},
      {2, {9, 9, 9, 9, 9, 2, 3, 4, 5}, 0, 10, 0},
      {3, {9, 9, 9, 9, 9, 6, 12, 2, 3, 4, 5}, 6, 12, 0},
      {4, {6, 12, 2, 3, 4, 5}, 6, 12, 0},
      {5, {6, 12, 7, 2, 3, 4, 5}, 6, 12, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::string bytes = KindRecord(c.version, kOrderMovePath, {0x400, 8, 64, 32, 1, 0, 1});
    bytes += Words(c.afterIndex);
    bytes.insert(bytes.size() - 16, Words({2}));  // the length before the two points
    int32_t result = -1;
    std::unique_ptr<OrderEntry> order(ReadKind(kOrderMovePath, bytes, &result));
    ASSERT_EQ(result, 0);
    auto* path = static_cast<OrderMovePath*>(order.get());
    EXPECT_EQ(path->_info, 0x400u);
    EXPECT_EQ(path->_dst, (ZVPoint{64, 32}));
    EXPECT_EQ(path->_index, 1);
    EXPECT_EQ(path->_numPathPlans, c.plans);
    EXPECT_EQ(path->_maxPathLength, c.maxLength);
    EXPECT_EQ(static_cast<int32_t>(path->_path.size()), c.maxLength);
    EXPECT_EQ(path->_waitCount, c.waits);
    ASSERT_EQ(path->GetPathLength(), 2);
    EXPECT_EQ(path->_path[1], (ZVPoint{4, 5}));
  }
  GE_OrderProcessor::DeleteInstance();
}

// Records whose counts do not fit the order are refused with a stream
// error instead of being read past the order's buffers.
TEST(OrderRecordTest, PathRecordsThatDoNotFitAreRefused) {
  struct Case {
    const char* name;
    uint32_t type;
    std::string bytes;
  };
  // Move path: info, target, dst, min, turn, index, plans, max, waits, length.
  auto move = [](int32_t index, int32_t max, int32_t length) {
    return KindRecord(5, kOrderMovePath,
                      {0, 0, 0, 0, 0, 0, static_cast<uint32_t>(index), 0, static_cast<uint32_t>(max), 0,
                       static_cast<uint32_t>(length)}) +
           std::string(8 * 12, '\0');
  };
  // Follow path: info, index, min, count.
  auto follow = [](int32_t index, int32_t count) {
    return KindRecord(1, kOrderFollowPath, {0, static_cast<uint32_t>(index), 0, static_cast<uint32_t>(count)}) +
           std::string(8 * 12, '\0');
  };
  const Case cases[] = {
      {"longer than its plan", kOrderMovePath, move(0, 4, 5)},
      {"no plan", kOrderMovePath, move(0, 0, 0)},
      {"plan too large", kOrderMovePath, move(0, 131073, 1)},
      {"negative length", kOrderMovePath, move(0, 4, -1)},
      {"negative index", kOrderMovePath, move(-1, 4, 2)},
      {"index past the plan", kOrderMovePath, move(5, 4, 2)},
      {"eleven waypoints", kOrderFollowPath, follow(0, 11)},
      {"negative count", kOrderFollowPath, follow(0, -1)},
      {"index past the waypoints", kOrderFollowPath, follow(3, 2)},
      {"negative waypoint index", kOrderFollowPath, follow(-1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t result = 0;
    std::unique_ptr<OrderEntry> order(ReadKind(c.type, c.bytes, &result));
    EXPECT_NE(result, 0);
  }
  // The largest plan and ten waypoints are fine.
  int32_t result = -1;
  std::unique_ptr<OrderEntry> largest(ReadKind(kOrderMovePath, move(4, 131072, 12), &result));
  EXPECT_EQ(result, 0);
  std::unique_ptr<OrderEntry> ten(ReadKind(kOrderFollowPath, follow(10, 10), &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(static_cast<OrderFollowPath*>(ten.get())->GetCount(), 10);
  GE_OrderProcessor::DeleteInstance();
}

class OrderStackRecordTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    orderprobe::Reset();
    DescBuilder::Unit(ZVMakeID("BODY"), "body");
  }
  void TearDown() override {
    GE_OrderProcessor::DeleteInstance();
    UnitLevelTest::TearDown();
  }
  OrderEntry* Wait(int32_t tag, uint32_t rate) {
    OrderEntry* o = GE_OrderProcessor::Instance()->CreateOrder(kOrderWait);
    o->SetType(kOrderWait);
    o->SetUserData(tag);
    o->SetRate(rate);
    return o;
  }
  static std::string Stacks(GenUnit* unit) {
    std::stringstream s;
    obstream out(s);
    EXPECT_EQ(unit->WriteOrderStacks(out), 0);
    return s.str();
  }
  static uint32_t Crc(GenUnit* unit) {
    ZVCRC32 crc;
    unit->ChecksumOrderStacks(&crc);
    return crc.GetCRC();
  }
};

// No orders: three empty stacks. Orders come back on their stacks in
// their order, with their schedules; an empty stack adds nothing to the
// checksum.
TEST_F(OrderStackRecordTest, StacksReadBackInOrder) {
  GenUnit* unit = Alloc(ZVMakeID("BODY"));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Stacks(unit), Words({1, 0, 1, 0, 1, 0}));
  const uint32_t none = Crc(unit);
  unit->CreateOrderStack(1);
  EXPECT_EQ(Crc(unit), none);

  gGameSyncTick = 700;
  unit->AddOrder(1, Wait(2, 50));  // B, then A on top
  unit->AddOrder(1, Wait(1, 90));
  unit->AddOrder(0, Wait(3, 10));
  const std::string bytes = Stacks(unit);
  EXPECT_EQ(bytes.size(), 24u + 3 * 104u);
  EXPECT_NE(Crc(unit), none);
  // The unit feeds what its stacks feed one by one, in stack order.
  ZVCRC32 direct;
  for (int32_t i = 0; i < 3; ++i)
    if (OrderStack* stack = unit->GetOrderStack(i)) stack->Checksum(&direct);
  EXPECT_EQ(Crc(unit), direct.GetCRC());

  GenUnit* copy = Alloc(ZVMakeID("BODY"));
  std::istringstream s(bytes);
  ibstream in(s);
  ASSERT_EQ(copy->ReadOrderStacks(in), 0);
  EXPECT_EQ(copy->GetOrderStack(1)->GetFirstOrder()->GetUserData(), 1);
  EXPECT_EQ(copy->GetOrderStack(1)->Count(), 2);
  EXPECT_EQ(copy->GetOrderStack(0)->GetFirstOrder()->GetDelta(), 10u);
  EXPECT_EQ(copy->GetOrderStack(0)->GetFirstOrder()->GetWhen(), 700u);
  EXPECT_EQ(Stacks(copy), bytes);
  EXPECT_EQ(Crc(copy), Crc(unit));
}

// An entry of a type no order is made of ends the reading with an error:
// the orders before it stay, nothing after it is read as a record.
TEST_F(OrderStackRecordTest, UnknownTypeEndsTheReading) {
  GenUnit* unit = Alloc(ZVMakeID("BODY"));
  unit->AddOrder(1, Wait(1, 90));
  std::string stack1 = Stacks(unit).substr(8, 8 + 104);  // stack 1
  // A second entry of type 99, whose "record" is a whole wait entry.
  std::string bytes = Words({1, 0}) + Words({1, 2}) + stack1.substr(8) + Words({1, 99}) + stack1.substr(8) +
                      Words({1, 0});
  GenUnit* copy = Alloc(ZVMakeID("BODY"));
  std::istringstream s(bytes);
  ibstream in(s);
  EXPECT_NE(copy->ReadOrderStacks(in), 0);
  ASSERT_NE(copy->GetOrderStack(1), nullptr);
  EXPECT_EQ(copy->GetOrderStack(1)->Count(), 1);
  EXPECT_EQ(copy->GetOrderStack(2), nullptr);
}

// The block of a level's orders: written for the units with orders, read
// back into the same level's units; a unit the level lacks ends it.
TEST_F(OrderStackRecordTest, UnitOrderBlockRoundTrip) {
  const uint32_t tag = ZVMakeID("UORD");
  GEIOTranslatorList list;
  list.AddSerializer(tag, Order_Stacks_Serialize, Unit_Orders_Engine_Serialize, nullptr, -1);
  list.AddUnserializer(tag, Order_Stacks_Unserialize, Unit_Orders_Engine_Unserialize, nullptr);
  GenUnit* a = Alloc(ZVMakeID("BODY"));
  GenUnit* idle = Alloc(ZVMakeID("BODY"));
  GenUnit* b = Alloc(ZVMakeID("BODY"));
  ASSERT_TRUE(a && idle && b);
  a->AddOrder(1, Wait(1, 90));
  b->AddOrder(2, Wait(2, 30));
  b->AddOrder(1, Wait(3, 60));

  std::stringstream s;
  obstream out(s);
  GameSerializeInfo writer(&list, &out);
  ASSERT_EQ(writer.SerializeBlock(tag, level.get()), 0);
  const std::string block = s.str();
  const std::string stacksA = Stacks(a), stacksB = Stacks(b);

  for (GenUnit* u : {a, b}) u->ClearAllOrderStacks();
  std::istringstream s2(block);
  ibstream in(s2);
  GameUnserializeInfo reader(&list, &in);
  reader.target = level.get();
  ASSERT_EQ(reader.Unserialize(), 0);
  EXPECT_EQ(Stacks(a), stacksA);
  EXPECT_EQ(Stacks(b), stacksB);
  EXPECT_FALSE(idle->HasOrders());

  // The same block read into a level without unit a.
  const uint32_t aID = a->GetID();
  a->ClearAllOrderStacks();
  a->Dealloc();
  ASSERT_EQ(level->FindUnitID(aID), nullptr);
  std::istringstream s3(block);
  ibstream in3(s3);
  GameUnserializeInfo again(&list, &in3);
  again.target = level.get();
  EXPECT_EQ(again.Unserialize(), kOrderBlockUnknownUnit);
}

class OrderDumpTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    GLErrLog_On();
  }
  void TearDown() override {
    GLErrLog_Off();
    TempHomeTest::TearDown();
  }
  std::string Read(const std::string& name) {
    std::ifstream f(mHome + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(OrderDumpTest, ActionOrderDumpsItsFields) {
  OrderAction order;
  order.SetType(kOrderAction);
  order.SetRate(25);
  order._header._when = 100;
  order.SetCallbackCProc(7);
  order._actionID = 0x41;
  order._partID = 2;
  order._targetID = 9;
  order._loc = {-3, 4};
  order._info = 1;
  order.DumpData(7);
  EXPECT_EQ(Read("err7.log"),
            "\r\nOrder Header\r\n_type: 10\r\n_rate: 25\r\n_when: 100\r\n_delta: 0\r\n_info: 0\r\n_subType: 0"
            "\r\n_userData: 0\r\n_callback.cProcID: 7\r\n_callback.scriptID: 0"
            "\r\nOrder Action\r\n _actionID: 65\r\n _partID: 2\r\n _targetID: 9\r\n _loc: (-3,4)\r\n _info: 1");

  {
    std::ofstream out(mHome + "debug.txt");
    order.DebugOut(out);
  }
  EXPECT_EQ(Read("debug.txt"),
            "Order Header:\n_type: 10\n_rate: 25\n_when: 100\n_delta: 0\n_info: 0\n_subType 0\n_userData: 0\n"
            "cProcID: 7\nscriptID: 0\n"
            "Order Action:\n_actionID: 65\n_partID: 2\n_targetID: 9\n_loc: (-3,4)\n_info: 1\n");
}

// The plan goes after its count, one pair per point, in both dumps.
TEST_F(OrderDumpTest, MovePathDumpsItsPlan) {
  OrderMovePath order;
  order.SetMaxPathLength(4);
  order._info = 0x8000, order._targetID = 3, order._dst = {64, -32}, order._index = 1, order._waitCount = 2;
  order._path[0] = {1, 2}, order._path[1] = {2, 2};
  order._length = 2;
  order.DumpData(7);
  const std::string dump = Read("err7.log");
  EXPECT_NE(dump.find("\r\nOrder Move Path\r\n _info: 32768\r\n _targetID: 3\r\n _dst: (64,-32)\r\n _index: 1"
                      "\r\n _minDistance: 0\r\n _turnDistance: 0\r\n _numPathPlans: 0\r\n _maxPathLength: 4"
                      "\r\n _waitCount: 2\r\n Path (2): (1,2) (2,2)"),
            std::string::npos);
  {
    std::ofstream out(mHome + "debug.txt");
    order.DebugOut(out);
  }
  const std::string text = Read("debug.txt");
  EXPECT_NE(text.find("Order Move Path:\n_info: 32768\n_targetID: 3\n_dst: (64,-32)\n_minDistance: 0\n"
                      "_turnDistance: 0\n_index: 1\n_numPathPlans: 0\n_maxPathLength: 4\n_waitCount: 2\n"
                      "Path (2) (1,2) (2,2)\n"),
            std::string::npos);
}

// Vectors and steps dump as cell units, DebugOut as raw words.
TEST_F(OrderDumpTest, MoveAndTurnOrdersDumpTheirFields) {
  OrderMove move;
  move.SetType(kOrderMove);
  move._info = 0x4000;
  move._targetID = 3;
  move._dst.x.v = 0x18000;
  move._dst.y.v = -0x10000;
  move._move_step.v = 0x7800;
  move._missileCallback.cProcID = 5;
  move.DumpData(7);
  OrderTurn turn;
  turn.SetType(kOrderTurn);
  turn._dst.z.v = 0x4000;
  turn._final_dir = 30;
  turn._turn_step = 2;
  turn._partID = 1;
  turn._actionID = 0x41;
  turn._targetID = 4;
  turn.DumpData(8);
  const std::string header = "\r\nOrder Header\r\n_type: %d\r\n_rate: 0\r\n_when: 0\r\n_delta: 0\r\n_info: 0"
                             "\r\n_subType: 0\r\n_userData: 0\r\n_callback.cProcID: 0\r\n_callback.scriptID: 0";
  auto headerOf = [&](uint32_t type) {
    std::string h = header;
    h.replace(h.find("%d"), 2, std::to_string(type));
    return h;
  };
  EXPECT_EQ(Read("err7.log"), headerOf(kOrderMove) +
                                  "\r\nOrder Move\r\n _info: 16384\r\n _targetID: 3"
                                  "\r\n _dst: (1.500000,-1.000000,0.000000)\r\n _move_step: 0.468750"
                                  "\r\n _missileCallback.cProcID: 5\r\n _missileCallback.scriptID: 0");
  EXPECT_EQ(Read("err8.log"), headerOf(kOrderTurn) +
                                  "\r\nOrder Turn\r\n _info: 0\r\n _dst: (0.000000,0.000000,0.250000)"
                                  "\r\n _final_dir: 30\r\n _turn_step: 2\r\n _partID: 1\r\n _actionID: 65"
                                  "\r\n _targetID: 4");
  {
    std::ofstream out(mHome + "debug.txt");
    move.DebugOut(out);
    turn.DebugOut(out);
  }
  const std::string text = Read("debug.txt");
  EXPECT_NE(text.find("Order Move:\n_info: 16384\n_targetID: 3\n_dst: (98304,-65536,0)\n_move_step: 30720\n"
                      "cProcID: 5\nscriptID: 0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Order Turn:\n_info: 0\n_dst: (0,0,16384)\n_final_dir: 30\n_turn_step: 2\n_partID: 1\n"
                      "_actionID: 65\n_targetID: 4\n"),
            std::string::npos)
      << text;
}

// The missiles' own fields come after their base's dump.
TEST_F(OrderDumpTest, MissileOrdersDumpTheirFields) {
  OrderMoveMissile move;
  move._actorID = 7;
  move._targetOffset.x.v = 0x10000;
  move.DumpData(7);
  OrderPhysicsMissile arc;
  arc._info = 1;
  arc._dst.x.v = 0x28000;
  arc._dst.z.v = -0x4000;
  arc._actorID = 8;
  arc._targetID = 9;
  arc.DumpData(8);
  const std::string moveDump = Read("err7.log");
  EXPECT_NE(moveDump.find("\r\n _missileCallback.scriptID: 0\r\nOrder Move Missile\r\n _actorID: 7"), std::string::npos)
      << moveDump;
  EXPECT_TRUE(moveDump.ends_with("\r\nOrder Move Missile\r\n _actorID: 7"));
  const std::string arcDump = Read("err8.log");
  EXPECT_TRUE(arcDump.ends_with("\r\n _acc: (0.000000,0.000000,0.000000)\r\nOrder Physics Missile\r\n _info: 1"
                                "\r\n _dst: (2.500000,0.000000,-0.250000)\r\n _actorID: 8\r\n _targetID: 9"))
      << arcDump;
  {
    std::ofstream out(mHome + "debug.txt");
    move.DebugOut(out);
    arc.DebugOut(out);
  }
  const std::string text = Read("debug.txt");
  EXPECT_NE(text.find("scriptID: 0\nOrder Move Missile:\n_actorID: 7\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(",0)\nOrder Physics Missile:\n_info: 1\n_dst: (163840,0,-16384)\n_actorID: 8\n"
                             "_targetID: 9\n"))
      << text;
}

}  // namespace
