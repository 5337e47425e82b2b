// The mission template: the quest file's layout and versions, damaged
// files, validation, players and lairs, chart slots, the seed, and the
// quest ids derived from names.

#include "rgsmissiontemplate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "gs_recorderrors.h"
#include "questdata.h"
#include "rgsdistnode.h"
#include "rgsrecord_streams.h"
#include "rgsrnd.h"
#include "tempfolder_fixture.h"
#include "zvfourcc.h"

namespace rgsmission_test {

using rgstest::Id;
using rgstest::Longs;
using rgstest::ReadInto;
using rgstest::Stored;
using rgstest::Text;

// Tests a mission template mostly by its bytes: a template is built in code, stored to a string,
// sometimes altered at known offsets, and read into a second template whose stored form and
// getters are then compared. Files of older versions are made by patching the newest layout.
// Reading leaves static version ids behind in the nested record classes, so the fixtures put them
// back after a test. The remaining tests cover validation, chart ownership, the shared random
// stream, the singleton and a round trip through a real file.
constexpr uint32_t kNone = ZVMakeID("NONE");
// From the lowest byte up this spells "Rel" (0x52, 0x65, 0x6C) with the number in the top byte,
// here 0. Files that store no release read back with it.
constexpr uint32_t kRel0 = 0x006C6552;
constexpr uint32_t kRel2 = 0x026C6552;

std::string Long(int32_t v) { return Longs({v}); }

// An identifier from the four characters of a table's text.
uint32_t ID4(const char* text) { return ZVMakeID(text[0], text[1], text[2], text[3]); }

// Only the hit points vary, so a test tells two lairs apart by them. One monster entry and one
// special unit keep both nested lists non-empty in the stored bytes.
RGSLairData Lair(int32_t hitPoints) {
  RGSLairData lair;
  lair.SetHitPoints(hitPoints);
  lair.SetHistoryModifier(9);
  lair.AddMonster(ZVMakeID("MVo1"), 3);
  lair.AddSpecialUnit(ZVMakeID("MVb1"));
  return lair;
}

// With 0 nodes this gives a pattern that is held under its id yet empty, which Validate treats
// like a missing one.
RGSDistributionPattern RegionPattern(uint32_t id, int32_t nodes) {
  RGSDistributionPattern pattern;
  pattern.SetID(id);
  pattern.SetName("regions");
  for (int32_t i = 0; i < nodes; ++i) pattern.AddNode(RGSDistNode(ZVMakeID("RGN1"), 10, 0, 5, false));
  return pattern;
}

// Keeps the order of the types given. For a unit pattern they are unit types; for a force pattern
// they are ids of unit patterns, which the template looks up later.
RGSLayoutPattern Layout(uint32_t id, const std::vector<uint32_t>& types) {
  RGSLayoutPattern pattern;
  pattern.SetID(id);
  pattern.SetName("layout");
  for (uint32_t type : types) pattern.AddNode(RGSLayoutNode("n", type, 1, 0));
  return pattern;
}

// A template with something in every stored field.
RGSMissionTemplate Sample() {
  RGSMissionTemplate m;
  m.SetName("Sample");
  m.SetSeed(77);
  m.SetSize({256, 256});
  m.SetQuestID(ZVMakeID("SAMP"));
  m.SetGoal(2);
  m.SetGoalValue(40);
  m.SetRelease(kRel2);
  m.GetLairs()[1001] = Lair(5);
  m.GetLairs()[2] = Lair(6);
  RGSPlayer player;
  player.SetUse(true);
  player.SetName("Second");
  player.SetGold(500);
  player.AddForce(1);
  m.SetPlayer(3, player);
  RGSDistributionPattern regions = RegionPattern(ZVMakeID("RPAT"), 2);
  m.AddRegionPattern(regions.GetID(), regions);
  m.SetRegionPatternID(ZVMakeID("RPAT"));
  RGSRegion region(ZVMakeID("RGN1"), "grass", 3, 0, ZVMakeID("TPAT"), ZVMakeID("LPAT"), ZVMakeID("FRAC"));
  m.AddRegion(region.GetRegionType(), region);
  m.GetUnitPatterns().AddPattern(Layout(ZVMakeID("UNIT"), {ZVMakeID("UVa1"), ZVMakeID("UVb1")}));
  m.GetForcePatterns().AddPattern(Layout(ZVMakeID("FORC"), {ZVMakeID("UNIT"), ZVMakeID("UNIT")}));
  m.SetForcePatternID(ZVMakeID("FORC"));
  return m;
}

// The file of a template with the header's version replaced and, for the
// versions that store none, the release left off.
std::string AsVersion(const RGSMissionTemplate& m, uint32_t version, bool withRelease) {
  std::string bytes = Stored(m);
  // The header is id, 0, version, 0 in steps of four bytes, so the version lies in bytes 8 to 11.
  // The leading id stays as written.
  bytes.replace(8, 4, Id(version));
  if (!withRelease) bytes.resize(bytes.size() - 4);
  return bytes;
}

class RGSMissionTemplateTest : public testing::Test {
 protected:
  // The version ids are static members that a read changes, and the random hook is shared as well;
  // left alone, they would carry over into the next test.
  void TearDown() override {
    RGSRnd_ResetTestHook();
    RGSLairData::ResetVersionID();
    RGSDistNode::ResetVersionID();
    RGSLayoutPattern::ResetVersionID();
    RGSDistributionPattern::ResetVersionID();
  }
};

TEST_F(RGSMissionTemplateTest, DefaultTemplateWritesTheQuestFileLayout) {
  RGSMissionTemplate m;
  // Inserted out of order: the file holds them by ascending key.
  m.GetLairs()[2001] = Lair(1);
  m.GetLairs()[5] = Lair(2);

  std::string expected = Id(ZVMakeID("RGMa")) + Long(0) + Id(ZVMakeID("RGMa")) + Long(0);
  expected += Text("default") + Id(kNone) + Id(kNone) + Id(kNone) + Longs({0, 128, 128});
  expected += Long(2) + Long(5) + Stored(Lair(2)) + Long(2001) + Stored(Lair(1));
  // All eight players are written with their index in front, in use or not, and a read rejects an
  // index outside 0 to 7.
  expected += Long(8);
  for (int32_t i = 0; i < 8; ++i) expected += Long(i) + Stored(m.GetPlayer(i));
  expected += Longs({0, 0, 0});
  expected += Stored(RGSSetOfDistPatterns()) + Stored(RGSSetOfRegions()) + Stored(RGSSetOfLayoutPatterns()) +
              Stored(RGSSetOfLayoutPatterns());
  expected += Id(kRel0);
  EXPECT_EQ(Stored(m), expected);

  EXPECT_EQ(m.HowManyPlayers(), 2);
  EXPECT_EQ(m.GetPlayer(0).GetName(), ZVString("Human Player"));
  EXPECT_EQ(m.GetPlayer(7).GetName(), ZVString("Monsters"));
  EXPECT_TRUE(m.IsPlayerInUse(0));
  EXPECT_TRUE(m.IsPlayerInUse(7));
  EXPECT_FALSE(m.IsPlayerInUse(3));
}

TEST_F(RGSMissionTemplateTest, QuestFileReadsBackEqual) {
  const RGSMissionTemplate written = Sample();
  RGSMissionTemplate read;
  // Both values are absent from the file, to see which of them a read replaces: the object limit
  // is worked out anew from the stored size (width 256 gives 3000), the fractal value is not.
  read.SetMaxObjects(99);
  read.SetFractalValue(8);
  ASSERT_EQ(ReadInto(read, Stored(written)), 0);
  EXPECT_EQ(Stored(read), Stored(written));
  EXPECT_EQ(read.GetMaxObjects(), 3000);
  // Not stored: stays as it was.
  EXPECT_EQ(read.GetFractalValue(), 8);
  EXPECT_EQ(read.GetName(), ZVString("Sample"));
  EXPECT_EQ(read.GetQuestID(), ZVMakeID("SAMP"));
  EXPECT_EQ(read.GetSize(), (LongPoint{256, 256}));
  EXPECT_EQ(read.GetPlayer(3).GetGold(), 500);
  EXPECT_TRUE(read.IsLair(1001));
  EXPECT_EQ(read.GetForcePattern().GetSize(), 2);
  EXPECT_TRUE(read.IsDownloadable());
}

TEST_F(RGSMissionTemplateTest, OlderVersionsDeriveQuestIdKindAndRelease) {
  struct Case {
    const char* version;
    const char* name;
    bool storesRelease;
    const char* questID;
    int32_t kind;
    uint32_t release;
  };
  // Every file stores quest id "ABCD", kind 0 (kind 2 for the
  // ZUDORURI_ZORIZOR rows) and release "Rel" 2 where it stores one.
  const Case cases[] = {
      {"RGM7", "FREESTYLE", false, "FRE0", 1, kRel0},
      {"RGM7", "QX FREESTYLE", false, "FRE1", 1, kRel0},
      {"RGM1", "Quest", false, "Ques", 0, kRel0},
      {"RGM9", "ZUDORURI_ZORIZOR", true, "VAMP", 0, kRel2},
      {"RGM8", "FREESTYLE", true, "FRE0", 1, kRel2},
      {"RGMa", "FREESTYLE", true, "ABCD", 0, kRel2},
      {"RGMa", "ZUDORURI_ZORIZOR", true, "ABCD", 2, kRel2},
      {"XXXX", "FREESTYLE", true, "ABCD", 0, kRel2},
  };
  // In the rows from "RGM1" to "RGM9" the quest id comes from the name: "Quest" gives its first
  // four characters, "FREESTYLE" gives "FRE0" and "QX FREESTYLE" gives "FRE1", both of these with
  // kind 1. "RGMa" and the unknown "XXXX" keep the stored id and kind.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.name);
    RGSMissionTemplate stored;
    stored.SetName(c.name);
    stored.SetQuestID(ZVMakeID("ABCD"));
    stored.SetKind(ZVString(c.name) == ZVString("ZUDORURI_ZORIZOR") ? 2 : 0);
    stored.SetRelease(kRel2);
    RGSMissionTemplate read;
    // Patching the version is enough here because the template holds no lairs, regions or patterns
    // whose own layout would change with it.
    ASSERT_EQ(ReadInto(read, AsVersion(stored, ID4(c.version), c.storesRelease)), 0);
    EXPECT_EQ(read.GetQuestID(), ID4(c.questID));
    EXPECT_EQ(read.GetKind(), c.kind);
    EXPECT_EQ(read.GetRelease(), c.release);
  }
}

TEST_F(RGSMissionTemplateTest, VersionChoosesTheNestedRecordVersionsAndLeavesThemSet) {
  struct Case {
    const char* version;
    const char* lair;
    const char* distNode;
    const char* layout;
    const char* distPattern;
  };
  // A newer quest version need not move all four nested versions: from "RGM5" to "RGM6" just the
  // distribution node changes, and "RGM7" and "RGM8" share the lot. "RGMb", which lies past the
  // newest version, ends with "RGC1" in all four.
  const Case cases[] = {
      {"RGM1", "RGC1", "RGC1", "RGC1", "RGC1"}, {"RGM2", "RGC2", "RGC1", "RGC1", "RGC1"},
      {"RGM3", "RGC2", "RGC1", "RGC5", "RGC1"}, {"RGM4", "RGC2", "RGC1", "RGC6", "RGC1"},
      {"RGM5", "RGC2", "RGC1", "RGC7", "RGC7"}, {"RGM6", "RGC2", "RGC2", "RGC7", "RGC7"},
      {"RGM7", "RGC3", "RGC3", "RGC7", "RGC7"}, {"RGM8", "RGC3", "RGC3", "RGC7", "RGC7"},
      {"RGM9", "RGC3", "RGC3", "RGC8", "RGC7"}, {"RGMa", "RGC3", "RGC3", "RGC8", "RGC7"},
      {"RGMb", "RGC1", "RGC1", "RGC1", "RGC1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const uint32_t version = ID4(c.version);
    // The ids differ only in their last character, so comparing them as numbers follows character
    // order. Letters come after digits, so "RGMa" and "RGMb" fall outside the range and keep their
    // release.
    const bool storesRelease = !(version >= ZVMakeID("RGM1") && version <= ZVMakeID("RGM7"));
    RGSMissionTemplate read;
    ASSERT_EQ(ReadInto(read, AsVersion(RGSMissionTemplate(), version, storesRelease)), 0);
    EXPECT_EQ(RGSLairData::versionID, ID4(c.lair));
    EXPECT_EQ(RGSDistNode::versionID, ID4(c.distNode));
    EXPECT_EQ(RGSLayoutPattern::versionID, ID4(c.layout));
    EXPECT_EQ(RGSDistributionPattern::versionID, ID4(c.distPattern));
  }
}

TEST_F(RGSMissionTemplateTest, OlderLayoutsAreReadWithTheirRecords) {
  // An "RGM3" file: lairs without special units ("RGC2") and
  // layout patterns that end after the size restriction ("RGC5").
  // Its monster pattern holds no nodes, whose form "RGM3" reads older too.
  RGSLairData plain;
  plain.SetHitPoints(4);
  plain.SetHistoryModifier(9);
  // Gives the newest form something to cut out; the read-back must then produce a lair without
  // special units.
  plain.AddSpecialUnit(ZVMakeID("MVb1"));
  RGSMissionTemplate m;
  m.GetLairs()[3] = plain;
  RGSLayoutPattern force = Layout(ZVMakeID("FORC"), {ZVMakeID("UNIT")});
  force.SetSizeRestriction(2);
  m.GetForcePatterns().AddPattern(force);
  m.SetForcePatternID(ZVMakeID("FORC"));

  // The "RGC2" lair: the newest form without the special units (a count
  // and one type).
  const std::string newestLair = Stored(plain);
  // The count and the one type take four bytes each, so the last 8 go. A second special unit would
  // make it 12.
  const std::string lair = newestLair.substr(0, newestLair.size() - 8);
  std::string layout = Stored(force);
  layout.resize(layout.size() - 8 * 4);  // difficulty, player flags, no random
  std::string file = Stored(m);
  file.replace(8, 4, Id(ZVMakeID("RGM3")));
  // The search needs the lair exactly as written, so it uses the uncut form. The bytes behind it
  // move up by 8, which is why the layout pattern is searched for as well.
  file.replace(file.find(newestLair), newestLair.size(), lair);
  const std::string newestLayout = Stored(force);
  file.replace(file.find(newestLayout), newestLayout.size(), layout);
  file.resize(file.size() - 4);

  RGSMissionTemplate read;
  ASSERT_EQ(ReadInto(read, file), 0);
  ASSERT_TRUE(read.IsLair(3));
  EXPECT_EQ(read.GetLairs().at(3).GetHitPoints(), 4);
  EXPECT_EQ(read.GetLairs().at(3).GetHistoryModifier(), 9);
  EXPECT_TRUE(read.GetLairs().at(3).GetSpecialUnits().isEmpty());
  // This pattern lies behind the shortened lair, so a reader that took too many or too few bytes
  // there would get it wrong.
  EXPECT_EQ(read.GetForcePattern().GetSizeRestriction(), 2);
  EXPECT_EQ(read.GetForcePattern().GetSize(), 1);
}

TEST_F(RGSMissionTemplateTest, TheLaterOfTwoLairsUnderOneKeyWins) {
  RGSMissionTemplate m;
  m.GetLairs()[7] = Lair(1);
  std::string file = Stored(m);
  const std::string one = Long(1) + Long(7) + Stored(Lair(1));
  const size_t at = file.find(one);
  ASSERT_NE(at, std::string::npos);
  file.replace(at, one.size(), Long(2) + Long(7) + Stored(Lair(1)) + Long(7) + Stored(Lair(2)));

  RGSMissionTemplate read;
  ASSERT_EQ(ReadInto(read, file), 0);
  ASSERT_EQ(read.GetLairs().size(), 1u);
  EXPECT_EQ(read.GetLairs().at(7).GetHitPoints(), 2);
}

TEST_F(RGSMissionTemplateTest, BadFilesFailAndLeaveTheTemplateAsItWas) {
  const std::string good = Stored(Sample());
  // Offset of the lair count: header, name, three ids, seed, size.
  const size_t lairCountAt = 16 + Text("Sample").size() + 12 + 4 + 8;
  ASSERT_EQ(good.substr(lairCountAt, 4), Long(2));
  // Searching from the lair count keeps earlier fields from matching. The text looked for is the
  // player count 8 followed by the first player's index, 0.
  const size_t playersAt = good.find(Long(8) + Long(0), lairCountAt);
  ASSERT_NE(playersAt, std::string::npos);

  struct Case {
    const char* what;
    std::string bytes;
    int32_t error;
  };
  std::string badIndex = good;
  // The first player's index lies just behind the four-byte count. Valid indices run from 0 to 7,
  // so 8 is the first one too large.
  badIndex.replace(playersAt + 4, 4, Long(8));
  std::string negativeIndex = good;
  negativeIndex.replace(playersAt + 4, 4, Long(-1));
  std::string hugeLairs = good;
  // The bytes that follow cannot supply 2^30 lairs, so the read has to stop with the end-of-stream
  // error.
  hugeLairs.replace(lairCountAt, 4, Long(1 << 30));
  std::string hugePlayers = good;
  hugePlayers.replace(playersAt, 4, Long(1 << 30));
  const Case cases[] = {
      {"player index 8", badIndex, kGSRecordBadValue},
      {"player index -1", negativeIndex, kGSRecordBadValue},
      {"lair count 2^30", hugeLairs, kBStreamErrEOF},
      {"player count 2^30", hugePlayers, kBStreamErrEOF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGSMissionTemplate m;
    m.SetName("untouched");
    m.SetMaxObjects(12);
    const std::string before = Stored(m);
    EXPECT_EQ(ReadInto(m, c.bytes), c.error);
    EXPECT_EQ(Stored(m), before);
    // A successful read recomputes this limit, so it is checked apart from the stored bytes: a
    // failed read must not have changed it.
    EXPECT_EQ(m.GetMaxObjects(), 12);
  }

  // Cut anywhere, over a stream that can tell its size and one that
  // cannot: an error and no change.
  for (bool seekable : {true, false}) {
    // Lengths run from 0 to one byte short of the whole file, so a release that lacks its last
    // byte counts as damage too.
    for (size_t cut = 0; cut < good.size(); ++cut) {
      RGSMissionTemplate m;
      const std::string before = Stored(m);
      ASSERT_NE(ReadInto(m, good.substr(0, cut), seekable), 0) << cut;
      ASSERT_EQ(Stored(m), before) << cut;
    }
  }
}

TEST_F(RGSMissionTemplateTest, Validate) {
  RGSMissionTemplate m;
  ZVString message;
  // A fresh template lacks both a force pattern and a region pattern; the message names the force
  // pattern, so that check comes first.
  EXPECT_EQ(m.Validate(message), 0);
  EXPECT_EQ(message, ZVString("No Force pattern"));

  // A free-style template with a held, non-empty region pattern.
  const uint32_t held = ZVMakeID("RPAT"), empty = ZVMakeID("EPAT");
  RGSMissionTemplate base;
  base.SetKind(1);
  RGSDistributionPattern pattern = RegionPattern(held, 1);
  base.AddRegionPattern(held, pattern);
  RGSDistributionPattern emptyPattern = RegionPattern(empty, 0);
  base.AddRegionPattern(empty, emptyPattern);
  base.SetRegionPatternID(held);

  struct Case {
    uint32_t regionPattern;
    LongPoint size;
    int32_t result;
    const char* message;
  };
  // Beside the region pattern, the size must be square and of an accepted width: 128x256 has
  // unequal sides, 96 lies between the accepted 64 and 128, and 32 and 2048 lie beyond the
  // smallest and largest accepted here. An id without a pattern and a pattern without nodes give
  // the same message.
  const Case cases[] = {
      {held, {128, 128}, 1, "Template is valid"},
      {held, {64, 64}, 1, "Template is valid"},
      {held, {1024, 1024}, 1, "Template is valid"},
      {kNone, {128, 128}, 0, "No Region pattern"},
      {ZVMakeID("GONE"), {128, 128}, 0, "No Region pattern"},
      {empty, {128, 128}, 0, "No Region pattern"},
      {held, {128, 256}, 0, "Bad map size"},
      {held, {96, 96}, 0, "Bad map size"},
      {held, {2048, 2048}, 0, "Bad map size"},
      {held, {32, 32}, 0, "Bad map size"},
      {held, {0, 0}, 0, "Bad map size"},
      {held, {-128, -128}, 0, "Bad map size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message) + " " + std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
    RGSMissionTemplate t = base;
    t.SetRegionPatternID(c.regionPattern);
    t.SetSize(c.size);
    EXPECT_EQ(t.Validate(message), c.result);
    EXPECT_EQ(message, ZVString(c.message));
    // Asking never adds a pattern.
    EXPECT_EQ(t.GetNumberOfRegionPatterns(), 2);
  }

  // A quest needs its force pattern id set; then it validates too.
  RGSMissionTemplate quest = base;
  quest.SetKind(0);
  EXPECT_EQ(quest.Validate(message), 0);
  // This template holds no force pattern under the id, and Validate passes all the same: it asks
  // for a set id, not for the pattern.
  quest.SetForcePatternID(ZVMakeID("FORC"));
  EXPECT_EQ(quest.Validate(message), 1);
}

TEST_F(RGSMissionTemplateTest, AdjustMaxObjectsLooksAtTheWidthOnly) {
  // Up to width 512 the limit grows with the area: 750 at 128, 4 times that at 256, 16 times at
  // 512. At 1024 it only doubles, to 24000, where the area would give 48000.
  const std::pair<LongPoint, int32_t> cases[] = {
      {{128, 128}, 750}, {{512, 512}, 12000}, {{1024, 1024}, 24000}, {{256, 256}, 3000}, {{128, 1024}, 750},
  };
  for (const auto& [size, expected] : cases) {
    RGSMissionTemplate m;
    m.SetSize(size);
    m.AdjustMaxObjects();
    EXPECT_EQ(m.GetMaxObjects(), expected) << size.x << "x" << size.y;
  }
}

TEST_F(RGSMissionTemplateTest, PlayersForcesAndPatternIds) {
  RGSMissionTemplate m = Sample();
  RGSPlayer later;
  later.SetUse(true);
  later.AddForce(1);
  later.AddForce(4);
  m.SetPlayer(5, later);
  EXPECT_EQ(m.GetOwner(1), 3);  // players 3 and 5 own it: the lowest
  EXPECT_EQ(m.GetOwner(4), 5);
  EXPECT_EQ(m.GetOwner(2), -1);
  EXPECT_EQ(m.HowManyPlayers(), 4);
  EXPECT_TRUE(m.IsLair(2));
  EXPECT_FALSE(m.IsLair(3));

  EXPECT_EQ(m.SetForcePatternID(ZVMakeID("FORC")), 1);
  // The result 0 says that no pattern has this id, yet the id is stored anyway.
  EXPECT_EQ(m.SetForcePatternID(ZVMakeID("LOST")), 0);
  EXPECT_EQ(m.GetForcePatternID(), ZVMakeID("LOST"));
  // Unknown ids are answered in two ways: this search gives a null pointer, while GetUnitPattern
  // below gives an empty pattern.
  EXPECT_EQ(m.GetForcePatternIDSearch(ZVMakeID("FORC"))->GetSize(), 2);
  EXPECT_EQ(m.GetForcePatternIDSearch(ZVMakeID("LOST")), nullptr);
  // The layout patterns ask it for a force node's unit pattern.
  EXPECT_EQ(m.GetUnitPattern(ZVMakeID("UNIT")).GetSize(), 2);
  EXPECT_EQ(m.GetUnitPattern(ZVMakeID("LOST")).GetSize(), 0);
  // The sample's one unit pattern has two nodes, so 1 is not a count of nodes, and the lookup of
  // "LOST" added no entry.
  EXPECT_EQ(m.GetNumberOfUnits(), 1);
}

struct CountingChart : RGSChart {
  explicit CountingChart(int32_t* deleted) : deleted(deleted) {}
  ~CountingChart() override { ++*deleted; }
  int32_t DisplayChart() const override { return 1; }
  int32_t* deleted;
};

TEST_F(RGSMissionTemplateTest, ChartsBelongToTheTemplateNotToItsCopies) {
  // Declared outside the block because the template deletes its charts at the closing brace, and
  // their destructors still write to it.
  int32_t deleted = 0;
  {
    RGSMissionTemplate m;
    m.SetChart(RGSMissionTemplate::kForceChart, new CountingChart(&deleted));
    m.SetChart(RGSMissionTemplate::kFractalChart, new CountingChart(&deleted));

    RGSMissionTemplate copy(m);
    for (int32_t slot = 0; slot < RGSMissionTemplate::kChartCount; ++slot) {
      EXPECT_EQ(copy.GetChart(static_cast<RGSMissionTemplate::ChartSlot>(slot)), nullptr);
    }
    // Assigned over, a template forgets its charts without deleting them.
    RGSMissionTemplate other;
    int32_t otherDeleted = 0;
    // This chart lives on the stack, so a template must not delete it: the assignment below has to
    // empty the slot before the other template's destructor runs. The counter is declared first so
    // that it outlives the chart.
    CountingChart kept(&otherDeleted);
    other.SetChart(RGSMissionTemplate::kUnitChart, &kept);
    other = m;
    EXPECT_EQ(other.GetChart(RGSMissionTemplate::kUnitChart), nullptr);
    EXPECT_EQ(otherDeleted, 0);
    RGSMissionTemplate& self = m;
    m = self;  // assigned to itself, it keeps its charts
    EXPECT_NE(m.GetChart(RGSMissionTemplate::kForceChart), nullptr);
    EXPECT_EQ(deleted, 0);
  }
  EXPECT_EQ(deleted, 2);

  RGSMissionTemplate m;
  m.SetChart(RGSMissionTemplate::kRegionChart, new CountingChart(&deleted));
  m.Clear();
  // Clear deletes the chart at once, taking the count from 2 to 3, and empties the slot so that
  // the destructor cannot delete it again.
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(m.GetChart(RGSMissionTemplate::kRegionChart), nullptr);
}

TEST_F(RGSMissionTemplateTest, SetSeedRestartsTheSharedStream) {
  RGSMissionTemplate m;
  m.SetSeed(4242);
  const int32_t a = RGSRnd().RandomN(1000000), b = RGSRnd().RandomN(1000000);
  // One more draw moves the stream on, so getting a and b again shows a restart.
  RGSRnd().RandomN(10);
  m.SetSeed(4242);
  EXPECT_EQ(m.GetSeed(), 4242);
  EXPECT_EQ(RGSRnd().RandomN(1000000), a);
  EXPECT_EQ(RGSRnd().RandomN(1000000), b);
}

TEST_F(RGSMissionTemplateTest, TheSingletonIsMadeOnFirstUseAndDeleted) {
  RGSMission_DeleteInstance();  // none yet: nothing happens
  RGSMission().SetName("once");
  EXPECT_EQ(RGSMission().GetName(), ZVString("once"));
  RGSMission_DeleteInstance();
  EXPECT_EQ(RGSMission().GetName(), ZVString("default"));
  RGSMission_DeleteInstance();
}

ZVString Wide(const char* text) {
  ZVString s(text);
  s.setType(ZVCHAR_16BIT);
  return s;
}

TEST(RGSMissionText, IdsFromNames) {
  // The special name must match as a whole and in upper case, in either character width; otherwise
  // the first four characters count. Shorter text is padded with blanks, digits become their
  // number and an empty name gives 0.
  const std::pair<ZVString, uint32_t> shortNames[] = {
      {ZVString("ZUDORURI_ZORIZOR"), ZVMakeID("VAMP")},
      {Wide("ZUDORURI_ZORIZOR"), ZVMakeID("VAMP")},
      {ZVString("ZUDORURI_ZORIZORX"), ZVMakeID("ZUDO")},
      {ZVString("zudoruri_zorizor"), ZVMakeID("zudo")},
      {ZVString("AB"), ZVMakeID("AB  ")},
      {ZVString("12"), 12u},
      {ZVString(""), 0u},
  };
  for (const auto& [name, id] : shortNames) {
    EXPECT_EQ(QuestData::ConvertFromShortName(name), id) << name.length();
  }

  // Unlike the conversion above, this one wants exactly four characters and gives "NONE" for 3, 5
  // or 0 of them. Digits are read as decimal: "0042" is 42, where octal would give 34.
  const std::pair<const char*, uint32_t> fourCharacters[] = {
      {"ABCD", ZVMakeID("ABCD")}, {"ABC", kNone}, {"ABCDE", kNone}, {"", kNone}, {"0042", 42u},
  };
  for (const auto& [text, id] : fourCharacters) EXPECT_EQ(RGSMissionText::ConvertToZVID(text), id) << text;

  RGSMissionText text;
  EXPECT_EQ(text.GetID(), kNone);
  EXPECT_EQ(text.GetName(), ZVString("none"));
  text.SetName("ZUDORURI_ZORIZOR");
  EXPECT_EQ(text.GetID(), ZVMakeID("VAMP"));
  text.SetName("Quest of the Lost");
  EXPECT_EQ(text.GetID(), ZVMakeID("Ques"));
  EXPECT_EQ(text.GetName(), ZVString("Quest of the Lost"));
  text.SetShortDesc("short");
  RGSMissionText copy(text);
  EXPECT_EQ(copy.GetShortDesc(), ZVString("short"));
  EXPECT_EQ(copy.GetID(), ZVMakeID("Ques"));
}

TEST(LongPointStream, XThenYSigned) {
  std::ostringstream os;
  obstream out(os);
  out << LongPoint{-2, 300};
  EXPECT_EQ(os.str(), Longs({-2, 300}));
  LongPoint p{9, 9};
  EXPECT_EQ(rgstest::ReadWith(Longs({-2, 300}), [&](ibstream& in) { in >> p; }), 0);
  EXPECT_EQ(p, (LongPoint{-2, 300}));
  LongPoint q{9, 9};
  // Four bytes are enough for x but not for y, so the read reports an error with x already
  // changed; a failed read does not restore the point.
  EXPECT_NE(rgstest::ReadWith(Long(5), [&](ibstream& in) { in >> q; }), 0);
  EXPECT_EQ(q.x, 5);
}

// As the data kit uses it: a quest built in code, written to a file by
// path and read back.
class RGSMissionFileTest : public TempHomeTest {
 protected:
  // This override replaces the base fixture's clean-up, so that one is called by hand once the
  // static version ids are back.
  void TearDown() override {
    RGSLairData::ResetVersionID();
    RGSDistNode::ResetVersionID();
    RGSLayoutPattern::ResetVersionID();
    RGSDistributionPattern::ResetVersionID();
    TempHomeTest::TearDown();
  }
};

TEST_F(RGSMissionFileTest, AQuestBuiltInCodeRoundTripsThroughItsFile) {
  RGSMissionTemplate quest;
  quest.SetName("ZUDORURI_ZORIZOR");
  quest.SetQuestID(ZVMakeID("VAMP"));
  quest.SetKind(0);
  quest.SetSize({128, 128});
  quest.SetSeed(1234);
  RGSDistributionPattern regions = RegionPattern(ZVMakeID("RPAT"), 1);
  quest.AddRegionPattern(regions.GetID(), regions);
  quest.SetRegionPatternID(regions.GetID());
  quest.GetUnitPatterns().AddPattern(Layout(ZVMakeID("UNIT"), {ZVMakeID("UVa1")}));
  quest.GetForcePatterns().AddPattern(Layout(ZVMakeID("FORC"), {ZVMakeID("UNIT"), ZVMakeID("UNIT")}));
  ASSERT_EQ(quest.SetForcePatternID(ZVMakeID("FORC")), 1);
  quest.GetLairs()[1000] = Lair(30);
  quest.GetPlayer(0).AddForce(0);
  quest.GetPlayer(7).AddForce(1);

  std::filesystem::create_directories(Path("quests"));
  const std::string file = Path("quests/test.q");
  // Serialize and Unserialize give 1 on success, whereas the stream helpers in the other tests
  // give 0.
  ASSERT_EQ(quest.Serialize(file.c_str()), 1);
  EXPECT_EQ(ReadBytes("quests/test.q").size(), Stored(quest).size());

  RGSMissionTemplate read;
  ASSERT_EQ(read.Unserialize(file.c_str()), 1);
  EXPECT_EQ(Stored(read), Stored(quest));
  EXPECT_EQ(read.GetQuestID(), ZVMakeID("VAMP"));
  EXPECT_EQ(read.GetOwner(1), 7);
  ZVString message;
  EXPECT_EQ(read.Validate(message), 1) << message.data();
}

}  // namespace rgsmission_test
