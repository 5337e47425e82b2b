// Lairs and pattern values: the stored layouts under each read version,
// spawning, the process-wide registry and its save record, and bad counts.

#include "rgslairdata.h"

#include <gtest/gtest.h>

#include <vector>

#include "bstream.h"
#include "gs_recorderrors.h"
#include "rgspatternvalues.h"
#include "rgsrecord_streams.h"
#include "rgsrnd.h"
#include "zvfourcc.h"

namespace {

// The lair registry and the version ids that choose a read layout are static, so a test that
// changes them would affect the next one. The registry and the random test hook are reset on both
// sides of a test, the version ids only afterwards. A test that needs a particular layout sets the
// version itself.
class RGSLairDataTest : public testing::Test {
 protected:
  void SetUp() override {
    RGSLairData::ClearLairs();
    RGSRnd_ResetTestHook();
  }
  void TearDown() override {
    RGSLairData::ClearLairs();
    RGSLairData::ResetVersionID();
    RGSPatternValues::ResetVersionID();
    RGSDistNode::ResetVersionID();
    RGSDistributionPattern::ResetVersionID();
    RGSRnd_ResetTestHook();
  }
};

// The five numbers run from base to base + 4, so swapped fields show up. The two monsters weigh 3
// and 1, which the spawn test relies on, and the one special unit makes the newest layout's last
// part non-empty.
RGSLairData Sample(int32_t base) {
  RGSLairData lair;
  lair.SetHitPoints(base);
  lair.SetBaseSpawnRate(base + 1);
  lair.SetDispersion(base + 2);
  lair.SetReserved(base + 3);
  lair.SetHistoryModifier(base + 4);
  lair.AddMonster(ZVMakeID("ORC "), 3);
  lair.AddMonster(ZVMakeID("TROL"), 1);
  lair.AddSpecialUnit(ZVMakeID("BOSS"));
  return lair;
}

// The values come in the order the stored form has them, so they can be compared directly with the
// longs a test wrote.
std::vector<int32_t> Values(const RGSLairData& l) {
  return {l.GetHitPoints(), l.GetBaseSpawnRate(), l.GetDispersion(), l.GetReserved(), l.GetHistoryModifier()};
}

// The empty monster pattern "M" with no nodes.
std::string EmptyPattern() { return rgstest::Id(ZVMakeID("M")) + rgstest::Text("m") + rgstest::Longs({0, 0, 0}); }

// The two classes keep separate versions and do not start at the same one: lairs start at RGC2,
// pattern values at RGC3.
TEST_F(RGSLairDataTest, StartUpVersions) {
  EXPECT_EQ(RGSLairData::versionID, ZVMakeID("RGC2"));
  EXPECT_EQ(RGSPatternValues::versionID, ZVMakeID("RGC3"));
  const RGSPatternValues v;
  EXPECT_EQ(v.GetDistRange().GetLow(), 0);
  EXPECT_EQ(v.GetDistRange().GetHigh(), 100);
  EXPECT_EQ(v.GetClumpRange().GetLow(), 0);
  EXPECT_EQ(v.GetClumpRange().GetHigh(), 20);
}

TEST_F(RGSLairDataTest, NewestLayoutRoundTrips) {
  const RGSLairData lair = Sample(10);
  // Lairs start at RGC2, whose layout ends at the monster pattern. Without this line the special
  // unit would stay unread and the comparison would fail.
  RGSLairData::versionID = ZVMakeID("RGC3");
  RGSLairData back;
  const std::string bytes = rgstest::Stored(lair);
  ASSERT_EQ(rgstest::ReadInto(back, bytes), 0);
  EXPECT_EQ(Values(back), Values(lair));
  EXPECT_EQ(back.GetMonsterPattern().GetSize(), 2);
  EXPECT_EQ(back.GetSpecialUnits().entries(), 1u);
  // Storing the copy again also covers what the checks above do not look at, such as the monsters'
  // weights and the special unit's id.
  EXPECT_EQ(rgstest::Stored(back), bytes);
}

TEST_F(RGSLairDataTest, OlderLayoutsLeaveTheMissingFieldsAlone) {
  struct Case {
    const char* version;
    std::string bytes;
    int32_t history;
  } cases[] = {
      {"RGC1", rgstest::Longs({1, 2, 3, 4}) + EmptyPattern(), 0},
      {"RGC0", rgstest::Longs({1, 2, 3, 4}) + EmptyPattern(), 0},  // any other reads as RGC1
      {"RGC2", rgstest::Longs({1, 2, 3, 4, 5}) + EmptyPattern(), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // RGC1 has four longs before the pattern and RGC2 a fifth, the history modifier. Reading with
    // the wrong version would shift the pattern by four bytes.
    RGSLairData::versionID = ZVMakeID(c.version[0], c.version[1], c.version[2], c.version[3]);
    RGSLairData lair;
    // The extra 77 stands where RGC3 keeps its count of special units. An older layout must stop
    // before it; taken as a count, it would run past the end of the bytes.
    ASSERT_EQ(rgstest::ReadInto(lair, c.bytes + rgstest::Longs({77})), 0);
    EXPECT_EQ(Values(lair), (std::vector<int32_t>{1, 2, 3, 4, c.history}));
    EXPECT_TRUE(lair.GetSpecialUnits().isEmpty());
    EXPECT_TRUE(lair.GetMonsterPattern().GetName() == "m");
  }
}

TEST_F(RGSLairDataTest, OlderPatternValuesCarryTwoDroppedValues) {
  const std::string bytes = rgstest::Longs({5, 60, 2, 9, 111, 222, 333});
  for (const char* version : {"RGC2", "RGC3"}) {
    SCOPED_TRACE(version);
    RGSPatternValues::versionID = ZVMakeID(version[0], version[1], version[2], version[3]);
    RGSPatternValues v;
    int32_t next = 0;
    // A further long is read straight after the values to show where they ended. RGC2 consumes 111
    // and 222 without keeping them, so 333 follows; RGC3 stops after the four range limits, so 111
    // follows.
    ASSERT_EQ(rgstest::ReadWith(bytes, [&](ibstream& in) {
                in >> v;
                in.ReadLONG(&next);
              }),
              0);
    EXPECT_EQ(v.GetDistRange().GetLow(), 5);
    EXPECT_EQ(v.GetDistRange().GetHigh(), 60);
    EXPECT_EQ(v.GetClumpRange().GetLow(), 2);
    EXPECT_EQ(v.GetClumpRange().GetHigh(), 9);
    EXPECT_EQ(next, version[3] == '2' ? 333 : 111);
  }
  // The last two constructor arguments, 5 and 6, do not reach the stored form, which holds only
  // the two ranges.
  RGSPatternValues v(RGSRange(1, 2), RGSRange(3, 4), 5, 6);
  EXPECT_EQ(rgstest::Stored(v), rgstest::Longs({1, 2, 3, 4}));
}

TEST_F(RGSLairDataTest, Spawn) {
  RGSLairData lair;
  int32_t artifice = -5;
  // An empty lair answers NONE, leaves the caller's artifice at -5 and makes no random draw.
  EXPECT_EQ(lair.Spawn(&artifice), ZVMakeID("NONE"));
  EXPECT_EQ(artifice, -5);
  EXPECT_EQ(RGSRnd_DrawCount(), 0);

  // One node with an artifice override, as a stored lair can carry.
  RGSDistNode node(ZVMakeID("WOLF"), 0, 0, 0, true);
  node.SetArtificeOverride(7);
  RGSDistributionPattern monsters;
  monsters.AddNode(node);
  RGSLairData::versionID = ZVMakeID("RGC3");
  RGSLairData one;
  // The lair is built from bytes: five zero longs, the pattern with the override, and a special
  // count of 0. The count is needed because the version was set to RGC3.
  ASSERT_EQ(rgstest::ReadInto(one, rgstest::Longs({0, 0, 0, 0, 0}) + rgstest::Stored(monsters) + rgstest::Longs({0})), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(one.Spawn(&artifice), ZVMakeID("WOLF"));
    EXPECT_EQ(artifice, 7);
  }
  // A lair with a single monster still draws once per spawn, so the random sequence moves on by
  // three.
  EXPECT_EQ(RGSRnd_DrawCount(), 3);

  // Weighted by distribution: (3, 1) gives the second for draws 4 and up.
  const RGSLairData two = Sample(0);
  // The weights 3 and 1 add up to 4. Draw 4 lies past the first monster's share and gives TROL;
  // draw 3 is the last that gives ORC.
  RGSRnd_ScriptAnswers({4, 3});
  EXPECT_EQ(two.Spawn(&artifice), ZVMakeID("TROL"));
  EXPECT_EQ(two.Spawn(&artifice), ZVMakeID("ORC "));
  // The variable held 7 from the earlier spawns, so 0 shows that a monster without an override
  // overwrites it.
  EXPECT_EQ(artifice, 0);
}

TEST_F(RGSLairDataTest, Registry) {
  RGSLairData::SetLair(42, Sample(10));
  RGSLairData::SetLair(42, Sample(20));  // already registered: kept
  EXPECT_EQ(RGSLairData::GetLair(42).GetHitPoints(), 10);

  // Looking up an unknown key registers an empty lair under it, which is why the count below is 2.
  // The result is a reference into the registry, so a change made through it is seen by the next
  // look-up.
  RGSLairData& fresh = RGSLairData::GetLair(7);
  EXPECT_EQ(Values(fresh), (std::vector<int32_t>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(fresh.GetMonsterPattern().IsEmpty());
  EXPECT_TRUE(fresh.GetSpecialUnits().isEmpty());
  EXPECT_EQ(RGSLairData::LairCount(), 2);
  fresh.SetDispersion(9);
  EXPECT_EQ(RGSLairData::GetLair(7).GetDispersion(), 9);
  RGSLairData::ClearLairs();
  EXPECT_EQ(RGSLairData::LairCount(), 0);
}

TEST_F(RGSLairDataTest, SaveRecordRoundTripsAndALaterRepeatWins) {
  // As a signed number this key would be negative and sort before 5. The record checked below
  // starts with 5, after the count of 2.
  RGSLairData::SetLair(0x90000001u, Sample(30));  // above 2^31: unsigned order
  RGSLairData::SetLair(5, Sample(10));
  std::ostringstream os;
  {
    obstream out(os);
    ASSERT_EQ(RGSLairData::Serialize(out), 0);
  }
  const std::string record = os.str();
  const std::string lair5 = rgstest::Stored(Sample(10));
  EXPECT_EQ(record.substr(0, 8 + lair5.size()), rgstest::Longs({2, 5}) + lair5);

  // Read under older versions left by a quest reader: the record is still
  // the newest layout, and the versions are left as they were.
  RGSLairData::versionID = ZVMakeID("RGC1");
  // Lairs contain distribution nodes, which have a version of their own, so the reader has to
  // override and restore that one too.
  RGSDistNode::versionID = ZVMakeID("RGC1");
  RGSLairData::SetLair(99, Sample(1));  // emptied first
  ASSERT_EQ(rgstest::ReadWith(record, [](ibstream& in) { RGSLairData::Unserialize(in); }), 0);
  EXPECT_EQ(RGSLairData::versionID, ZVMakeID("RGC1"));
  EXPECT_EQ(RGSDistNode::versionID, ZVMakeID("RGC1"));
  EXPECT_EQ(RGSLairData::LairCount(), 2);
  std::ostringstream again;
  {
    obstream out(again);
    RGSLairData::Serialize(out);
  }
  EXPECT_EQ(again.str(), record);

  // Key 5 appears twice, so a count of 2 leaves one lair, with 20 hit points. This is the opposite
  // of SetLair, which keeps the first.
  const std::string repeated = rgstest::Longs({2, 5}) + lair5 + rgstest::Longs({5}) + rgstest::Stored(Sample(20));
  ASSERT_EQ(rgstest::ReadWith(repeated, [](ibstream& in) { RGSLairData::Unserialize(in); }), 0);
  EXPECT_EQ(RGSLairData::LairCount(), 1);
  EXPECT_EQ(RGSLairData::GetLair(5).GetHitPoints(), 20);
}

TEST_F(RGSLairDataTest, BadCountsAreErrorsWithoutLongLoops) {
  const std::string lairHead = rgstest::Longs({1, 2, 3, 4, 5}) + EmptyPattern();
  // A negative count is a bad value. A huge one is refused at once if the stream's size is known;
  // otherwise entries are read until the bytes run out, and the complete ones are kept. With count
  // 2^30 and one unit present, that leaves 1.
  struct Case {
    const char* what;
    bool registry;  // the save record, else one lair in layout "RGC3"
    std::string bytes;
    bool seekable;
    int32_t error;
    int32_t kept;  // lairs registered, or special units read
  } cases[] = {
      {"special count -1", false, lairHead + rgstest::Longs({-1, 1}), true, kGSRecordBadValue, 0},
      {"special count 2^30", false, lairHead + rgstest::Longs({1 << 30, 1}), true, kBStreamErrEOF, 0},
      {"special count 2^30, size unknown", false, lairHead + rgstest::Longs({1 << 30, 1}), false, kBStreamErrEOF, 1},
      {"registry count 2^30", true, rgstest::Longs({1 << 30, 5}) + rgstest::Stored(Sample(1)), true, kBStreamErrEOF, 0},
      {"registry count 2^30, size unknown", true, rgstest::Longs({1 << 30, 5}) + rgstest::Stored(Sample(1)), false,
       kBStreamErrEOF, 1},
      {"registry count -3", true, rgstest::Longs({-3}), true, kGSRecordBadValue, 0},
      {"registry cut inside the second lair", true,
       rgstest::Longs({2, 5}) + rgstest::Stored(Sample(1)) + rgstest::Longs({6}) + rgstest::Stored(Sample(2)).substr(0, 30),
       false, kBStreamErrEOF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The registry would otherwise carry the lairs of the previous case into this one's count.
    RGSLairData::ClearLairs();
    // The single-lair cases need RGC3, as an older layout would never reach the special count.
    RGSLairData::versionID = ZVMakeID("RGC3");
    RGSLairData lair;
    const int32_t error = c.registry ? rgstest::ReadWith(c.bytes, [](ibstream& in) { RGSLairData::Unserialize(in); }, c.seekable)
                                     : rgstest::ReadInto(lair, c.bytes, c.seekable);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(c.registry ? RGSLairData::LairCount() : static_cast<int32_t>(lair.GetSpecialUnits().entries()), c.kept);
  }
}

}  // namespace
