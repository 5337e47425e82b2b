// Speed-trail clones and the combat signal on a game level: what the
// clones show step by step, the signal's counting and ending, and both
// stored forms with their checksums.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "gs_clonesignal.h"
#include "gs_orderstack.h"
#include "gslevel_fixture.h"
#include "zvcrc32.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kStep = 10;  // the trail's rate in ticks

class CloneSignalTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    GS_OrderProcessor::InstallInstance();
    gGameSyncTick = 1000;
  }
  void TearDown() override {
    GS_OrderProcessor::DeleteInstance();
    GSLevelTest::TearDown();
  }
  // One pass of the level's orders, ticks later.
  void Tick(int32_t ticks) {
    gGameSyncTick += static_cast<uint32_t>(ticks);
    level->ProcessUnitOrders();
    level->CleanupUnitLists();
  }
  static netVec3 Cell(int32_t x, int32_t y) {
    netVec3 v;
    v.x.v = x << 16;
    v.y.v = y << 16;
    return v;
  }
  static std::string Where(GenUnit* unit) {
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d%s", unit->GetPos().x.v >> 16, unit->GetPos().y.v >> 16,
                  unit->IsVisible() ? "" : " hidden");
    return text;
  }
  static OrderFollowClone* CloneOrder(GenUnit* unit) {
    return dynamic_cast<OrderFollowClone*>(unit->FindOrderType(1, kOrderFollowClone));
  }
  static GSOrderCombatSignal* Signal(GenUnit* unit) {
    return dynamic_cast<GSOrderCombatSignal*>(unit->FindOrderType(1, kOrderCombatSignal));
  }
};

// A walk with a pause: each clone stands where the one in front of it stood
// a step earlier, and hides while that is where the one in front stands.
TEST_F(CloneSignalTest, ClonesShowTheLastStepsOfTheirUnit) {
  GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  unit->SetPos(Cell(2, 2));
  unit->CreateClones(3, kStep);
  // Each clone is held by the one in front of it.
  std::vector<GenUnit*> chain = {unit};
  for (GenUnit* u = unit; chain.size() < 5 && (u = u->UnitContainers().FindObjType(kVehicle, 1)) != nullptr;)
    chain.push_back(u);
  ASSERT_EQ(chain.size(), 4u);
  for (size_t i = 1; i < chain.size(); ++i) {
    OrderFollowClone* order = CloneOrder(chain[i]);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->_targetID, chain[i - 1]->GetID());
    EXPECT_EQ(order->GetRate(), static_cast<uint32_t>(kStep));
  }

  const struct {
    int32_t x, y;
    std::vector<std::string> clones;  // first clone first
  } steps[] = {
      {3, 2, {"2,2", "2,2 hidden", "2,2 hidden"}},
      {4, 2, {"3,2", "2,2", "2,2 hidden"}},
      {5, 3, {"4,2", "3,2", "2,2"}},
      {5, 3, {"5,3 hidden", "4,2", "3,2"}},  // the unit stands
      {5, 3, {"5,3 hidden", "5,3 hidden", "4,2"}},
      {5, 3, {"5,3 hidden", "5,3 hidden", "5,3 hidden"}},
      {6, 3, {"5,3", "5,3 hidden", "5,3 hidden"}},
  };
  for (const auto& s : steps) {
    unit->SetPos(Cell(s.x, s.y));
    Tick(kStep);
    std::vector<std::string> seen;
    for (size_t i = 1; i < chain.size(); ++i) seen.push_back(Where(chain[i]));
    EXPECT_EQ(seen, s.clones) << "unit at " << s.x << "," << s.y;
  }
  // Not due yet: nothing moves.
  unit->SetPos(Cell(9, 9));
  Tick(kStep - 1);
  EXPECT_EQ(Where(chain[1]), "5,3");
}

// The clone takes its target's type at its next step; once the target is
// gone the clone's order goes, the clone stays and the rest of the chain
// keeps following.
TEST_F(CloneSignalTest, ClonesTakeTheTypeAndLoseAVanishedTarget) {
  constexpr uint32_t kOtherVehicle = ZVMakeID("AVv2");
  AddTestUnitDesc(kOtherVehicle, "unit");
  GSUnit* target = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  GSUnit* clone = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  GSUnit* last = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  ASSERT_EQ(GS_OrderProcessor::Instance()->GiveOrder_FollowClone(clone, target, kStep, 0), 1);
  ASSERT_EQ(GS_OrderProcessor::Instance()->GiveOrder_FollowClone(last, clone, kStep, 0), 1);

  target->ChangeType(kOtherVehicle, false);
  EXPECT_EQ(clone->GetDescID(), kVehicle);
  Tick(kStep);
  EXPECT_EQ(clone->GetDescID(), kOtherVehicle);
  EXPECT_EQ(last->GetDescID(), kOtherVehicle);  // its own target changed before it stepped

  const uint32_t targetID = target->GetID();
  target->MarkForRemoval();
  level->CleanupUnitLists();  // deletes it
  ASSERT_EQ(level->FindUnitID(targetID), nullptr);
  Tick(kStep);
  EXPECT_EQ(CloneOrder(clone), nullptr);
  EXPECT_FALSE(clone->IsRemoved());
  EXPECT_NE(CloneOrder(last), nullptr);
}

// The procedure registered under a test number notes every call: the
// reason and the counter it saw.
std::vector<std::string>* gSignalCalls = nullptr;
int32_t NoteSignal(GE_Level*, GenUnit*, OrderStack*, OrderEntry* order, int32_t reason) {
  gSignalCalls->push_back(std::to_string(reason) + ":" +
                          std::to_string(static_cast<GSOrderCombatSignal*>(order)->GetCounter()));
  return 0;
}
constexpr uint32_t kNoteProc = 0x2F00;

// Each processing calls the procedure with reason 0, then steps toward the
// end; the one that finds the end completes (2) and clears (1) the order.
TEST_F(CloneSignalTest, SignalCountsToItsEnd) {
  const OrderCProcEntry table[] = {{kNoteProc, NoteSignal}, {0, nullptr}};
  GS_OrderProcessor::Instance()->AddCProc(table);
  const struct {
    int32_t start, end;
    std::vector<std::string> calls;  // at the give, then one step later each
    std::vector<std::string> later;
  } cases[] = {
      {5, 5, {"0:5", "2:5", "1:5"}, {}},
      {3, 0, {"0:3"}, {"0:2", "0:1", "0:0", "2:0", "1:0"}},
      {-1, 1, {"0:-1"}, {"0:0", "0:1", "2:1", "1:1"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> calls;
    gSignalCalls = &calls;
    GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
    ASSERT_EQ(GS_OrderProcessor::Instance()->GiveOrder_CombatSignal(unit, c.start, c.end, 50, kNoteProc, 1, 0), 1);
    EXPECT_EQ(calls, c.calls) << c.start << " to " << c.end;
    calls.clear();
    for (int32_t i = 0; i < 6; ++i) Tick(50);
    EXPECT_EQ(calls, c.later) << c.start << " to " << c.end;
    EXPECT_EQ(Signal(unit), nullptr);
  }
  gSignalCalls = nullptr;
}

// The signal a fight starts: 0 to 20 a step per 200 ticks, ended by the
// processing that finds 20; restarted, it counts from 0 again in the same
// order.
TEST_F(CloneSignalTest, CombatSignalRunsTwentyStepsAndRestarts) {
  GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  ASSERT_EQ(ResetOrGiveGSCombatSignalOrder(unit), 1);
  GSOrderCombatSignal* signal = Signal(unit);
  ASSERT_NE(signal, nullptr);
  EXPECT_EQ(signal->GetCallbackCProc(), kCProcEndCombatSignal);
  EXPECT_EQ(signal->GetCounter(), 1);  // the first step ran at once
  Tick(199);
  EXPECT_EQ(signal->GetCounter(), 1);
  Tick(1);
  EXPECT_EQ(signal->GetCounter(), 2);
  for (int32_t i = 0; i < 4; ++i) Tick(200);
  EXPECT_EQ(signal->GetCounter(), 6);

  EXPECT_EQ(ResetOrGiveGSCombatSignalOrder(unit), 1);
  EXPECT_EQ(Signal(unit), signal);
  EXPECT_EQ(signal->GetCounter(), 0);
  EXPECT_EQ(unit->GetOrderStack(1)->Count(), 1);
  for (int32_t i = 0; i < 20; ++i) Tick(200);
  ASSERT_EQ(Signal(unit), signal);
  EXPECT_EQ(signal->GetCounter(), 20);
  Tick(200);
  EXPECT_EQ(Signal(unit), nullptr);
  EXPECT_EQ(ResetOrGiveGSCombatSignalOrder(nullptr), 0);
}

// ---- stored forms

std::string Bytes(OrderEntry& order) {
  std::stringstream s;
  obstream out(s);
  EXPECT_EQ(order.Write(out), 0);
  return s.str();
}
std::string Words(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t w : words)
    for (int32_t b = 0; b < 4; ++b) out.push_back(static_cast<char>(w >> (8 * b)));
  return out;
}
void FillHeader(OrderEntry& o) {
  o.SetRate(40);
  o._header._when = 1234;
  o._header._delta = 56;
  o.SetInfoBits(0x12);
  o.SetSubType(ZVMakeID("SUBT"));
  o.SetUserData(-9);
  o.SetCallbackCProc(0x2005);
  o.GetCallback()->SetGPLProc("Done");
}
// Every shorter prefix of the record fails to read; the whole one reads.
template <class Kind>
void ExpectReadsOnlyWhole(const std::string& record, Kind* whole) {
  for (size_t n = 0; n < record.size(); ++n) {
    Kind part;
    std::istringstream s(record.substr(0, n));
    ibstream in(s);
    EXPECT_NE(part.Read(in), 0) << n << " of " << record.size() << " bytes";
  }
  std::istringstream s(record);
  ibstream in(s);
  ASSERT_EQ(whole->Read(in), 0);
}
// The checksum of a kind: 1, the order entry's checksum, its own words.
uint32_t ExpectedCrc(OrderEntry& entry, std::initializer_list<uint32_t> own) {
  ZVCRC32 crc;
  crc.AddDWORD(1);
  OrderEntry plain(entry);
  plain.Checksum(&crc);
  for (uint32_t w : own) crc.AddDWORD(w);
  return crc.GetCRC();
}
uint32_t CrcOf(OrderEntry& order) {
  ZVCRC32 crc;
  order.Checksum(&crc);
  return crc.GetCRC();
}

TEST(CloneSignalRecordTest, FollowCloneRecordReadsBackAndFeedsItsChecksum) {
  OrderFollowClone order;
  FillHeader(order);
  order.SetFlags(0x81);
  order.SetTargetID(ZVMakeID("TGT1"));
  netVec3 pos;
  pos.x.v = 0x10000, pos.y.v = -0x28000, pos.z.v = 7;
  order.SetPos(pos);
  order.SetImgType(0x01000040);
  order.SetDir(-3);
  order.SetFrame(11);
  const std::string record = Bytes(order);
  OrderEntry entry(order);
  const std::string own = Words({0x81, ZVMakeID("TGT1"), 0x10000, static_cast<uint32_t>(-0x28000), 7, 0x01000040,
                                 static_cast<uint32_t>(-3), 11});
  EXPECT_EQ(record, Words({1}) + Bytes(entry) + own);

  OrderFollowClone read;
  ExpectReadsOnlyWhole(record, &read);
  EXPECT_EQ(read.GetType(), kOrderFollowClone);
  EXPECT_EQ(read._header._when, 1234u);
  EXPECT_EQ(read._oldPos, pos);
  EXPECT_EQ(Bytes(read), record);

  EXPECT_EQ(CrcOf(order), ExpectedCrc(order, {0x81, ZVMakeID("TGT1"), 0x10000, static_cast<uint32_t>(-0x28000), 7,
                                              0x01000040, static_cast<uint32_t>(-3), 11}));
}

TEST(CloneSignalRecordTest, CombatSignalRecordReadsBackAndFeedsItsChecksum) {
  GSOrderCombatSignal order;
  FillHeader(order);
  order.SetWhat(ZVMakeID("WHAT"));
  order.SetStart(20);
  order.SetEnd(-4);
  order.SetCounter(6);
  const std::string record = Bytes(order);
  OrderEntry entry(order);
  EXPECT_EQ(record, Words({1}) + Bytes(entry) + Words({ZVMakeID("WHAT"), 20, static_cast<uint32_t>(-4), 6}));

  GSOrderCombatSignal read;
  ExpectReadsOnlyWhole(record, &read);
  EXPECT_EQ(read.GetType(), kOrderCombatSignal);
  EXPECT_EQ(read.GetCounter(), 6);
  EXPECT_EQ(Bytes(read), record);

  EXPECT_EQ(CrcOf(order), ExpectedCrc(order, {ZVMakeID("WHAT"), 20, static_cast<uint32_t>(-4), 6}));
}

}  // namespace
