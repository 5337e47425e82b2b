// Layout nodes and patterns: defaults, the stored form under each read
// version, lairs that follow their nodes, validation against the unit
// types, the weighted selection and hostile counts.

#include "rgslayoutpattern.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bstream.h"
#include "gamedesc.h"
#include "gs_recorderrors.h"
#include "rgslairdata.h"
#include "rgsmissiontemplate.h"
#include "rgsrecord_streams.h"
#include "rgsrnd.h"
#include "unitdesc_builder.h"
#include "zvfourcc.h"

namespace rgslayout_test {

using rgstest::Longs;
using rgstest::ReadInto;
using rgstest::Stored;

// A stored value takes four bytes, the width PatchLong overwrites, so a patch never changes the
// length of the record or moves the fields after it.
std::string Long(int32_t v) { return Longs({v}); }

// Reads the record; the stream's error, and in *left the bytes not read.
template <class T>
int32_t ReadLeft(T& record, const std::string& bytes, int32_t* left) {
  // The position is taken inside the callback, while the stream still exists. A result of 0 in
  // *left means the read consumed the record exactly; callers preset it to -1, so a count that was
  // never written shows up.
  return rgstest::ReadWith(bytes, [&](ibstream& in) {
    in >> record;
    *left = static_cast<int32_t>(bytes.size()) - in.tellg();
  });
}

void PatchLong(std::string& bytes, size_t offset, int32_t v) { bytes.replace(offset, 4, Long(v)); }

// Only the hit points vary between the lairs made here, so the tests use them to tell which lair
// ended up under a key.
RGSLairData Lair(int32_t hitPoints) {
  RGSLairData lair;
  lair.SetHitPoints(hitPoints);
  lair.SetHistoryModifier(4);
  lair.AddMonster(ZVMakeID("MVo1"), 3);
  lair.AddSpecialUnit(ZVMakeID("MVb1"));
  return lair;
}

std::vector<uint32_t> Types(const RGSLayoutPattern& p) {
  std::vector<uint32_t> types;
  for (int32_t i = 0; i < p.GetSize(); ++i) types.push_back(p.GetNode(i).GetType());
  return types;
}

std::vector<uint32_t> Keys(const RGSLayoutPattern& p) {
  std::vector<uint32_t> keys;
  for (const auto& entry : p.GetLairs()) keys.push_back(entry.first);
  return keys;
}

// Every node gets weight 1 and the single location 0, so the type alone tells the nodes apart and
// Types can check both which nodes remain and their order.
RGSLayoutPattern OfTypes(const std::vector<uint32_t>& types) {
  RGSLayoutPattern p;
  for (uint32_t t : types) p.AddNode(RGSLayoutNode("n", t, 1, 0));
  return p;
}

// The fields that later versions added, in stored order: size restriction,
// the three difficulty values, the four player flags, no random.
using Late = std::array<int32_t, 9>;

// The order must stay that of the stored record, because the version test cuts bytes off the end
// and expects the matching tail of this array to be unread.
Late LateOf(const RGSLayoutPattern& p) {
  return {p.GetSizeRestriction(), p.GetDiffMoney(),  p.GetDiffTime(),   p.GetDiffKillAll(), p.GetSinglePlayer(),
          p.GetTwoPlayer(),       p.GetThreePlayer(), p.GetFourPlayer(), p.GetNoRandom()};
}

// The inverse of LateOf. Entries 4 to 8 are flags, so they come back unchanged only if they are 0
// or 1.
void SetLate(RGSLayoutPattern& p, const Late& v) {
  p.SetSizeRestriction(v[0]);
  p.SetDiffMoney(v[1]);
  p.SetDiffTime(v[2]);
  p.SetDiffKillAll(v[3]);
  p.SetSinglePlayer(v[4] != 0);
  p.SetTwoPlayer(v[5] != 0);
  p.SetThreePlayer(v[6] != 0);
  p.SetFourPlayer(v[7] != 0);
  p.SetNoRandom(v[8] != 0);
}

// The two sets differ in every position, and neither holds the default size restriction of 3. Each
// result therefore shows whether a field was read, kept or set to its default.
const Late kStoredLate = {7, 11, 12, 13, 0, 0, 1, 1, 1};
const Late kPriorLate = {99, 21, 22, 23, 1, 1, 0, 0, 0};
constexpr size_t kLateBytes = 9 * 4;

// Two nodes with their lairs and every value off its default. Its name
// "Knights" puts the terrain override at 12 and the pattern type at 16.
RGSLayoutPattern Full() {
  // BooleansReadTrueOnlyForOneAndBadTypesAreRefused patches fixed offsets in this record, so a
  // name of another length would make it hit the wrong bytes.
  RGSLayoutPattern p;
  p.SetID(ZVMakeID("FRC1"));
  p.SetName("Knights");
  p.SetTerrainOverride(true);
  p.SetPatternType(1);
  p.SetRegionID(ZVMakeID("REG1"));
  p.SetResolution(4);
  // The constructor's last argument is the node's first location, 3. The added 7 therefore becomes
  // location 1, which the round trip checks.
  RGSLayoutNode guard("Guard", ZVMakeID("UVg1"), 5, 3);
  guard.AddLocation(7);
  p.AddNode(guard);
  p.AddNode(RGSLayoutNode("Camp", ZVMakeID("UNT2"), 2, 1));
  p.GetLairs()[0] = Lair(10);
  p.GetLairs()[1001] = Lair(20);
  SetLate(p, kStoredLate);
  return p;
}

// The version IDs, the scripted random answers and the unit descriptions are state shared by the
// whole process, so each test has to start from and leave behind a known state.
class RGSLayoutPatternTest : public testing::Test {
 protected:
  // Lairs inside patterns are written in their newest form.
  void SetUp() override {
    RGSRnd_ResetTestHook();
    RGSLairData::versionID = ZVMakeID("RGC3");
  }
  // The version test changes the pattern's static version ID, and a failed ASSERT leaves it in the
  // middle of its loop. Resetting it here keeps an older version from reaching the next test.
  void TearDown() override {
    RGSRnd_ResetTestHook();
    RGSLayoutPattern::ResetVersionID();
    RGSLairData::ResetVersionID();
    GE_DescManagers_Release();
  }
};

TEST_F(RGSLayoutPatternTest, Defaults) {
  const RGSLayoutPattern p;
  EXPECT_FALSE(p.GetTerrainOverride());
  EXPECT_FALSE(p.GetNoRandom());
  EXPECT_EQ(p.GetResolution(), 6);
  EXPECT_EQ(p.GetRegionID(), ZVMakeID("NONE"));
  EXPECT_EQ(LateOf(p), (Late{3, 50, 50, 50, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_TRUE(p.GetLairs().empty());
  EXPECT_EQ(p.GetPatternType(), 9);
  EXPECT_EQ(RGSLayoutPattern::versionID, ZVMakeID("RGC8"));

  const RGSLayoutNode node;
  EXPECT_EQ(node.GetNumberOfLocations(), 1);
  EXPECT_EQ(node.GetLocation(0), 0);
  // Index 1 is past the node's only location and still answers 0, while a negative index throws. A
  // 0 therefore doesn't prove that a location exists; GetNumberOfLocations does.
  EXPECT_EQ(node.GetLocation(1), 0);
  EXPECT_THROW(node.GetLocation(-1), std::out_of_range);
  EXPECT_TRUE(node.GetName() == "none");
  EXPECT_EQ(node.GetType(), ZVMakeID("NONE"));
}

TEST_F(RGSLayoutPatternTest, NodeStoredFormReplacesTheLocations) {
  RGSLayoutNode node("Archers", ZVMakeID("UVa1"), 9, 3);
  node.AddLocation(7);
  node.AddLocation(255);
  // The target starts with locations 1, 2 and 4. A read that appended would end with six locations
  // instead of the three stored ones: 3, 7 and 255.
  RGSLayoutNode target("old", ZVMakeID("OLD1"), 1, 1);
  target.AddLocation(2);
  target.AddLocation(4);
  int32_t left = -1;
  ASSERT_EQ(ReadLeft(target, Stored(node), &left), 0);
  EXPECT_EQ(left, 0);
  EXPECT_TRUE(target == node);
  EXPECT_EQ(target.GetNumberOfLocations(), 3);
  // A location is stored in one byte, and 255 is the largest value that fits. It must come back as
  // 255 and not as a negative number.
  EXPECT_EQ(target.GetLocation(2), 255);
  EXPECT_TRUE(target.IsLocation(7));
  EXPECT_FALSE(target.IsLocation(2));
}

TEST_F(RGSLayoutPatternTest, PatternRoundTripsWithNodesAndLairs) {
  const RGSLayoutPattern full = Full();
  const std::string bytes = Stored(full);
  RGSLayoutPattern back;
  // A description set beforehand must give way to the read, which leaves "Knights", the text Full
  // passes as the name.
  back.SetDesc("something else");
  int32_t left = -1;
  ASSERT_EQ(ReadLeft(back, bytes, &left), 0);
  EXPECT_EQ(left, 0);
  // Storing the copy again compares every stored field at once; the checks below cover what the
  // getters make of them.
  EXPECT_EQ(Stored(back), bytes);
  EXPECT_TRUE(back.GetDesc() == "Knights");
  EXPECT_EQ(back.GetPatternType(), 1);
  EXPECT_EQ(Keys(back), (std::vector<uint32_t>{0, 1001}));
  EXPECT_EQ(back.GetLairs().at(1001).GetHitPoints(), 20);
  EXPECT_EQ(back.GetNode(0).GetLocation(1), 7);
}

TEST_F(RGSLayoutPatternTest, ReadVersionDecidesTheLaterFields) {
  const RGSLayoutPattern full = Full();
  const std::string bytes = Stored(full);
  // Before RGC5 none of the nine fields is read. The size restriction still changes, from the
  // prior 99 to its default 3, while the other eight keep the values the pattern had before the
  // read.
  const Late rgc1 = {3, 21, 22, 23, 1, 1, 0, 0, 0};
  // RGC5 reads the size restriction only, so the cut leaves 4 of the 36 later bytes and the 7
  // comes from the record.
  const Late rgc5 = {7, 21, 22, 23, 1, 1, 0, 0, 0};
  // RGC6 and RGC7 read everything except the last field, no random, which keeps its prior 0
  // although the full record holds 1.
  const Late rgc6 = {7, 11, 12, 13, 0, 0, 1, 1, 0};
  struct Case {
    const char* version;
    size_t cut;  // bytes of the newest form the version lacks
    Late late;
  } cases[] = {
      {"RGC1", kLateBytes, rgc1}, {"RGC4", kLateBytes, rgc1}, {"RGC5", kLateBytes - 4, rgc5},
      {"RGC6", 4, rgc6},          {"RGC7", 4, rgc6},          {"RGC8", 0, kStoredLate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The static version ID governs the read, so it is set after the bytes were written in the
    // newest form. Cutting the tail then gives the record that this version expects.
    RGSLayoutPattern::versionID = ZVMakeID(c.version[0], c.version[1], c.version[2], c.version[3]);
    RGSLayoutPattern p;
    SetLate(p, kPriorLate);
    int32_t left = -1;
    ASSERT_EQ(ReadLeft(p, bytes.substr(0, bytes.size() - c.cut), &left), 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(LateOf(p), c.late);
    // The fields every version holds come through whole.
    EXPECT_EQ(Stored(p).substr(0, bytes.size() - kLateBytes), bytes.substr(0, bytes.size() - kLateBytes));
  }
}

TEST_F(RGSLayoutPatternTest, BooleansReadTrueOnlyForOneAndBadTypesAreRefused) {
  std::string bytes = Stored(Full());
  // None of these values is a read error. A flag other than 1 becomes false, even over the earlier
  // true, whereas the unknown pattern type 12 is ignored and the earlier 4 stays.
  PatchLong(bytes, 12, 2);                 // terrain override
  PatchLong(bytes, 16, 12);                // pattern type
  PatchLong(bytes, bytes.size() - 8, -1);  // four-player flag
  PatchLong(bytes, bytes.size() - 4, 2);   // no random
  RGSLayoutPattern p;
  p.SetPatternType(4);
  p.SetTerrainOverride(true);
  ASSERT_EQ(ReadInto(p, bytes), 0);
  EXPECT_FALSE(p.GetTerrainOverride());
  EXPECT_EQ(p.GetPatternType(), 4);
  EXPECT_FALSE(p.GetFourPlayer());
  EXPECT_FALSE(p.GetNoRandom());
  EXPECT_TRUE(p.GetThreePlayer());
}

TEST_F(RGSLayoutPatternTest, OfTwoLairsUnderOneKeyTheLaterWins) {
  const RGSLayoutPattern empty;
  const std::string plain = Stored(empty);
  // An empty pattern's lair count stands right before the later fields.
  const size_t lairCount = plain.size() - kLateBytes - 4;
  // The zero lair count is replaced by 2, followed by two pairs of key and lair. The tail of the
  // empty record then supplies the later fields, so the read can finish without an error.
  const std::string bytes = plain.substr(0, lairCount) + Long(2) + Long(5) + Stored(Lair(10)) + Long(5) +
                            Stored(Lair(20)) + plain.substr(lairCount + 4);
  RGSLayoutPattern p;
  ASSERT_EQ(ReadInto(p, bytes), 0);
  ASSERT_EQ(Keys(p), (std::vector<uint32_t>{5}));
  EXPECT_EQ(p.GetLairs().at(5).GetHitPoints(), 20);
}

TEST_F(RGSLayoutPatternTest, RemovingNodes) {
  const uint32_t A = ZVMakeID("A"), B = ZVMakeID("B"), C = ZVMakeID("C");
  RGSLayoutPattern p = OfTypes({A, B, C});
  p.GetLairs()[0] = Lair(1);
  p.GetLairs()[1000] = Lair(2);
  p.GetLairs()[2000] = Lair(3);

  // Without a template only the node goes.
  RGSLayoutPattern q = p;
  // Lairs are neither dropped nor given new keys here: C moves from index 2 to 1, but all three
  // keys stay. Index 2 is then outside the list and refused.
  EXPECT_TRUE(q.RemoveNode(nullptr, 1));
  EXPECT_EQ(Types(q), (std::vector<uint32_t>{A, C}));
  EXPECT_EQ(Keys(q), (std::vector<uint32_t>{0, 1000, 2000}));
  EXPECT_FALSE(q.RemoveNode(nullptr, 2));
  EXPECT_FALSE(q.RemoveNode(nullptr, -1));

  // With a template an index outside the list is refused the same way,
  // before any lair is looked at.
  RGSMissionTemplate mission;
  // 3 is one past the last node, and 1000 is a key in the lair map but no node index, so the
  // bounds must be checked against the nodes.
  for (int32_t index : {3, -1, 1000}) {
    SCOPED_TRACE(index);
    RGSLayoutPattern r = p;
    bool removed = true;
    EXPECT_NO_THROW(removed = r.RemoveNode(&mission, index));
    EXPECT_FALSE(removed);
    EXPECT_EQ(Types(r), Types(p));
    EXPECT_EQ(Keys(r), Keys(p));
  }
}

TEST_F(RGSLayoutPatternTest, MergeNeedsATemplate) {
  const uint32_t A = ZVMakeID("A"), B = ZVMakeID("B");
  RGSLayoutPattern p = OfTypes({A});
  p.GetLairs()[0] = Lair(1);
  RGSLayoutPattern other = OfTypes({B});
  other.GetLairs()[0] = Lair(2);
  // A null template makes the merge do nothing at all: neither the other pattern's node nor its
  // lair arrives, and the lair under the shared key 0 keeps its 1 hit point.
  p.Merge(nullptr, other);
  EXPECT_EQ(Types(p), (std::vector<uint32_t>{A}));
  EXPECT_EQ(Keys(p), (std::vector<uint32_t>{0}));
  EXPECT_EQ(p.GetLairs().at(0).GetHitPoints(), 1);

  RGSMissionTemplate mission;
  p.Merge(&mission, other);
  EXPECT_EQ(Types(p), (std::vector<uint32_t>{A, B}));
  // Into itself: each node once more, in order.
  p.Merge(&mission, p);
  EXPECT_EQ(Types(p), (std::vector<uint32_t>{A, B, A, B}));
}

TEST_F(RGSLayoutPatternTest, ValidateDropsUnknownUnitTypes) {
  const uint32_t valid1 = ZVMakeID("UVa1"), valid2 = ZVMakeID("UVb1");
  AddTestUnitDesc(valid1, "a");
  AddTestUnitDesc(valid2, "b");
  // The two unknown types stand side by side on purpose. Removing the first moves the second into
  // its place, and a loop that stepped on regardless would skip it.
  RGSLayoutPattern p = OfTypes({valid1, ZVMakeID("UXx1"), ZVMakeID("UXx2"), valid2});
  // False reports that something was dropped. The pattern is already repaired by then, so the
  // second call answers true and removes nothing.
  EXPECT_FALSE(p.Validate());
  EXPECT_EQ(Types(p), (std::vector<uint32_t>{valid1, valid2}));
  EXPECT_TRUE(p.Validate());
  EXPECT_EQ(p.GetSize(), 2);
}

TEST_F(RGSLayoutPatternTest, SelectionFollowsTheDistributionRule) {
  RGSLayoutPattern p;
  // The running totals are 3, 3 and 5, and the expected answers fit taking the first node whose
  // total is at least the draw. Draw 3 still gives ND00 and draw 4 gives ND02, so the node of
  // weight 0 is passed over.
  const int32_t weights[] = {3, 0, 2};
  for (int32_t i = 0; i < 3; ++i) p.AddNode(RGSLayoutNode("n", ZVMakeID('N', 'D', '0', static_cast<char>('0' + i)), weights[i], 0));
  struct Case {
    int32_t draw;
    uint32_t type;
  } cases[] = {{0, ZVMakeID("ND00")}, {3, ZVMakeID("ND00")}, {4, ZVMakeID("ND02")}};
  for (const Case& c : cases) {
    RGSRnd_ScriptAnswers({c.draw});
    EXPECT_EQ(p.MakeRandomSelection().GetType(), c.type) << c.draw;
  }
  // Each selection costs exactly one draw, and scripting new answers doesn't restart the count.
  EXPECT_EQ(RGSRnd_DrawCount(), 3);
  // An empty pattern (one the data lack) draws, then answers the "NONE"
  // node, as a distribution pattern does.
  EXPECT_EQ(RGSLayoutPattern().MakeRandomSelection().GetType(), ZVMakeID("NONE"));
  EXPECT_EQ(RGSRnd_DrawCount(), 4);
}

TEST_F(RGSLayoutPatternTest, HostileCountsAreErrorsWithoutLongLoops) {
  const std::string plain = Stored(RGSLayoutPattern());
  // An empty pattern's head, up to and without its node count.
  const std::string head = plain.substr(0, plain.size() - kLateBytes - 8);
  const std::string node = Stored(RGSLayoutNode("n", ZVMakeID("UVa1"), 1, 2));
  // The five bytes cut off are the four of the location count and the one byte of the node's only
  // location.
  const std::string nodeHead = node.substr(0, node.size() - 5);  // up to its location count
  const std::string lair = Stored(Lair(1));
  auto readNode = [](const std::string& bytes, bool seekable, int32_t* entries) {
    // A new node already has one location, so an expected 0 also shows that the read cleared the
    // list before it failed.
    RGSLayoutNode n;
    const int32_t error = ReadInto(n, bytes, seekable);
    *entries = n.GetNumberOfLocations();
    return error;
  };
  auto readPattern = [](const std::string& bytes, bool seekable, int32_t* entries) {
    RGSLayoutPattern p;
    const int32_t error = ReadInto(p, bytes, seekable);
    *entries = p.GetSize() + static_cast<int32_t>(p.GetLairs().size());
    return error;
  };
  using Reader = std::function<int32_t(const std::string&, bool, int32_t*)>;
  // An impossible count is refused before the first entry is read: "2^30 nodes" is followed by one
  // whole node, yet 0 entries are expected. The cut records have counts that could fit, so their
  // loops start, keep the one whole entry and fail on the second.
  struct Case {
    const char* what;
    Reader read;
    std::string bytes;
    int32_t error;    // 0: any error
    int32_t entries;  // locations, or nodes and lairs, read before it
  } cases[] = {
      {"10^9 locations in 3 bytes", readNode, nodeHead + Long(1000000000) + "abc", kBStreamErrEOF, 0},
      {"negative location count", readNode, nodeHead + Long(-1), kGSRecordBadValue, 0},
      {"2^30 nodes", readPattern, head + Long(1 << 30) + node, kBStreamErrEOF, 0},
      {"negative node count", readPattern, head + Long(-5) + node, kGSRecordBadValue, 0},
      {"cut inside the second node", readPattern, head + Long(2) + node + node.substr(0, 12), 0, 1},
      {"3 lairs, 1 there", readPattern, head + Long(0) + Long(3) + Long(0) + lair, kBStreamErrEOF, 0},
      {"2 lairs, the second cut", readPattern, head + Long(0) + Long(2) + Long(0) + lair + Long(1000) + lair.substr(0, 30), 0, 1},
  };
  for (const Case& c : cases) {
    for (bool seekable : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (seekable ? "" : ", size unknown"));
      int32_t entries = -1;
      const int32_t error = c.read(c.bytes, seekable, &entries);
      EXPECT_NE(error, 0);
      // Without its size a stream ends the loop where the data end.
      if (c.error != 0 && seekable) {
        EXPECT_EQ(error, c.error);
      }
      // With the size unknown, a count that is too large can't be refused beforehand, so entries
      // that are present may be read first and their number isn't fixed. Negative counts and cut
      // records must give the same number either way.
      if (seekable || c.error != kBStreamErrEOF) {
        EXPECT_EQ(entries, c.entries);
      }
    }
  }
}

}  // namespace rgslayout_test
