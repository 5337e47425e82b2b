// Free-style settings: defaults, the stored form of every version, the
// size codes and the texts the setup menus show.

#include "rgsfreestyletemplate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bstream.h"
#include "gamecontroller.h"
#include "platform_folders.h"
#include "questdata.h"
#include "rgsdistpattern.h"
#include "rgslayoutpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsrecord_streams.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"

namespace {

using rgstest::Id;
using rgstest::Longs;

// The last character is the byte value 3, not the digit, so the id is built from separate
// characters. The tests for older versions use it as a release other than kRelease2, for which a
// version 8 record leaves its option unread.
constexpr uint32_t kFreeStyleRelease3 = ZVMakeID('R', 'e', 'l', '\3');

// A failed Serialize only marks the test as failed; the bytes written up to then are still
// returned, so the caller's comparison shows where the record went wrong.
std::string FreeStyleStored(const RGSFreeStyleTemplate& record) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_TRUE(record.Serialize(out));
  return os.str();
}

// Reads the bytes; answers the stream's error and the bytes left unread.
int32_t FreeStyleRead(RGSFreeStyleTemplate& record, const std::string& bytes, int32_t* left = nullptr) {
  // The bytes left are measured inside the callback, where the reader is at hand, as the stream's
  // size less its read position. A result of 0 means the record was consumed exactly.
  return rgstest::ReadWith(bytes, [&](ibstream& in) {
    record.Unserialize(in);
    if (left) *left = in.size() - in.tellg();
  });
}

// Fields 2 to 13 of the stored form, in order.
std::string FreeStyleFieldsToTerrain() {
  // The order is friendly, monster, lair and region pattern, then difficulty 2, its string index
  // 3, gold 5000, goal 1, goal value 40 and size 256 by 512, then the terrain. That is twelve
  // fields of four bytes, 48 in all; field 1, the version, is put in front by the caller.
  return Id(ZVMakeID("ADVA")) + Id(ZVMakeID("EXPE")) + Id(ZVMakeID("BEGI")) + Id(ZVMakeID("RG01")) +
         Longs({2, 3, 5000, 1, 40, 256, 512}) + Id(ZVMakeID("SNOW"));
}

// These values mirror FreeStyleFieldsToTerrain and must change with it. They all differ from one
// another, so two fields read in the wrong order cannot pass.
void FreeStyleExpectFieldsToTerrain(const RGSFreeStyleTemplate& r) {
  EXPECT_EQ(r.GetFriendlyForcePattern(), ZVMakeID("ADVA"));
  EXPECT_EQ(r.GetMonsterForcePattern(), ZVMakeID("EXPE"));
  EXPECT_EQ(r.GetOffmapLairsPattern(), ZVMakeID("BEGI"));
  EXPECT_EQ(r.GetRegionPattern(), ZVMakeID("RG01"));
  EXPECT_EQ(r.GetDifficulty(), 2);
  EXPECT_EQ(r.GetDifficultyStringIndex(), 3);
  EXPECT_EQ(r.GetStartingGold(), 5000);
  EXPECT_EQ(r.GetGoal(), 1);
  EXPECT_EQ(r.GetGoalValue(), 40);
  EXPECT_EQ(r.GetSize(), (LongPoint{256, 512}));
  EXPECT_EQ(r.GetTerrainID(), ZVMakeID("SNOW"));
}

}  // namespace

TEST(RGSFreeStyleTemplateTest, DefaultsAndValueConstructor) {
  const RGSFreeStyleTemplate d;
  EXPECT_EQ(d.GetFriendlyForcePattern(), ZVMakeID("BEGI"));
  EXPECT_EQ(d.GetMonsterForcePattern(), ZVMakeID("BEGI"));
  EXPECT_EQ(d.GetOffmapLairsPattern(), ZVMakeID("NONE"));
  EXPECT_EQ(d.GetRegionPattern(), ZVMakeID("RAND"));
  EXPECT_EQ(d.GetStartingGold(), 30000);
  EXPECT_EQ(d.GetSize(), (LongPoint{128, 128}));
  EXPECT_EQ(d.GetTerrainID(), ZVMakeID("GRIT"));
  EXPECT_EQ(d.GetRelease(), RGSFreeStyleTemplate::kRelease0);
  // The bitwise OR is 0 only if each of the six values is 0, so one check covers them all.
  EXPECT_EQ(d.GetDifficulty() | d.GetDifficultyStringIndex() | d.GetGoal() | d.GetGoalValue() | d.GetSeed() |
                d.GetOption(),
            0);

  // The single size argument, 300, fills both sides. Difficulty and its string index are not
  // arguments and stay 0 until their setters are called.
  const RGSFreeStyleTemplate v(ZVMakeID("ADVA"), ZVMakeID("EXPE"), ZVMakeID("BEGI"), ZVMakeID("RG01"), 700, 2, 9,
                               ZVMakeID("SNOW"), 300, 11, 3, RGSFreeStyleTemplate::kRelease2);
  EXPECT_EQ(v.GetSize(), (LongPoint{300, 300}));
  EXPECT_EQ(v.GetDifficulty(), 0);
  EXPECT_EQ(v.GetDifficultyStringIndex(), 0);
  EXPECT_EQ(v.GetStartingGold(), 700);
  EXPECT_EQ(v.GetGoal(), 2);
  EXPECT_EQ(v.GetGoalValue(), 9);
  EXPECT_EQ(v.GetSeed(), 11);
  EXPECT_EQ(v.GetOption(), 3);
  EXPECT_EQ(v.GetRelease(), RGSFreeStyleTemplate::kRelease2);

  // The global template outlives the test, so a default record is put back after the check.
  RGSFreeStyleTemplate::SetGlobalTemplate(v);
  EXPECT_EQ(RGSFreeStyleTemplate::globalTemplate, v);
  RGSFreeStyleTemplate::SetGlobalTemplate(RGSFreeStyleTemplate());
}

TEST(RGSFreeStyleTemplateTest, VersionEightRoundTrips) {
  for (uint32_t release : {RGSFreeStyleTemplate::kRelease0, RGSFreeStyleTemplate::kRelease2}) {
    RGSFreeStyleTemplate written(ZVMakeID("ADVA"), ZVMakeID("EXPE"), ZVMakeID("BEGI"), ZVMakeID("RG01"), 5000, 1,
                                 40, ZVMakeID("SNOW"), 256, -7, 2, release);
    // The constructor can give neither a difficulty nor a size with unequal sides. The setters
    // supply both, which brings the record in line with FreeStyleFieldsToTerrain.
    written.SetDifficulty(2);
    written.SetDifficultyStringIndex(3);
    written.SetSize(LongPoint{256, 512});
    const std::string bytes = FreeStyleStored(written);
    // Version 8 stores the version, the twelve shared fields, the seed, the release and last the
    // option.
    EXPECT_EQ(bytes, Longs({8}) + FreeStyleFieldsToTerrain() + Longs({-7}) + Id(release) + Longs({2}));
    RGSFreeStyleTemplate read;
    // Starting at -1 keeps a callback that never ran from looking like a record read to its end.
    int32_t left = -1;
    EXPECT_EQ(FreeStyleRead(read, bytes, &left), 0);
    EXPECT_EQ(read, written);
    EXPECT_EQ(left, 0);

    // The stream constructor must give the same record as Unserialize on an existing one.
    std::istringstream is(bytes);
    ibstream in(is);
    EXPECT_EQ(RGSFreeStyleTemplate(in), written);
  }
}

TEST(RGSFreeStyleTemplateTest, OlderVersionsReadTheirFields) {
  const std::string body = FreeStyleFieldsToTerrain();
  struct Case {
    const char* what;
    std::string bytes;
    int32_t seed, option;
    uint32_t release;
    int32_t left;
  };
  // Each row is a version, the shared body and that version's own tail; what a version lacks reads
  // as 0 or kRelease0. Version 7 has the option before the release, while version 8 has the
  // release first and reads the option only for some releases. With kFreeStyleRelease3 the final
  // long is not consumed, so 4 bytes are left.
  const Case cases[] = {
      {"1: up to the terrain", Longs({1}) + body, 0, 0, RGSFreeStyleTemplate::kRelease0, 0},
      {"2: and the seed", Longs({2}) + body + Longs({9}), 9, 0, RGSFreeStyleTemplate::kRelease0, 0},
      {"6: seed and release", Longs({6}) + body + Longs({9}) + Id(kFreeStyleRelease3), 9, 0, kFreeStyleRelease3,
       0},
      {"7: the option before the release", Longs({7}) + body + Longs({9, 4}) + Id(RGSFreeStyleTemplate::kRelease2),
       9, 4, RGSFreeStyleTemplate::kRelease2, 0},
      {"8, another release: the option stays unread",
       Longs({8}) + body + Longs({9}) + Id(kFreeStyleRelease3) + Longs({4}), 9, 0, kFreeStyleRelease3, 4},
      {"9 reads as 8", Longs({9}) + body + Longs({9}) + Id(RGSFreeStyleTemplate::kRelease2) + Longs({4}), 9, 4,
       RGSFreeStyleTemplate::kRelease2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGSFreeStyleTemplate r;
    int32_t left = -1;
    EXPECT_EQ(FreeStyleRead(r, c.bytes, &left), 0);
    FreeStyleExpectFieldsToTerrain(r);
    EXPECT_EQ(r.GetSeed(), c.seed);
    EXPECT_EQ(r.GetOption(), c.option);
    EXPECT_EQ(r.GetRelease(), c.release);
    EXPECT_EQ(left, c.left);
  }
}

TEST(RGSFreeStyleTemplateTest, ShortOrEmptyRecordsReadCleared) {
  RGSFreeStyleTemplate cleared;
  // The cleared state differs from the constructed one: size and terrain are 0 there, where a new
  // record has 128 by 128 and GRIT.
  cleared._Clear();
  RGSFreeStyleTemplate r;
  // Version 0 carries no fields, and reading it is not an error.
  EXPECT_EQ(FreeStyleRead(r, Longs({0})), 0);
  EXPECT_EQ(r, cleared);
  EXPECT_EQ(r.GetRelease(), RGSFreeStyleTemplate::kRelease0);

  // Cut inside the goal value: what came before stays, the rest is cleared.
  const std::string whole = FreeStyleStored(RGSFreeStyleTemplate());
  // The cut falls at byte 38: 4 for the version, 32 for the eight fields from the friendly pattern
  // to the goal, and 2 of the goal value's 4.
  EXPECT_EQ(FreeStyleRead(r, whole.substr(0, 4 + 4 * 8 + 2)), kBStreamErrEOF);
  EXPECT_EQ(r.GetStartingGold(), 30000);
  EXPECT_EQ(r.GetRegionPattern(), ZVMakeID("RAND"));
  EXPECT_EQ(r.GetSize(), (LongPoint{0, 0}));
  EXPECT_EQ(r.GetTerrainID(), 0u);
  // Without even a version the read fails, yet the gold and region kept by the previous read must
  // be gone.
  EXPECT_EQ(FreeStyleRead(r, ""), kBStreamErrEOF);
  EXPECT_EQ(r, cleared);
}

TEST(RGSFreeStyleTemplateTest, SizeCodes) {
  // Codes 0 to 3 double the side from 128 to 1024. Codes outside that range, on either side, give
  // 256, the same as code 1.
  const std::pair<int32_t, int32_t> cases[] = {{0, 128}, {1, 256}, {2, 512}, {3, 1024}, {4, 256}, {-1, 256}};
  for (const auto& [code, n] : cases) EXPECT_EQ(RGSFreeStyleTemplate::ConvertSize(code), (LongPoint{n, n})) << code;
}

// The quest list reads its files from temporary folders.
class RGSFreeStyleTextTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    ZVLibManager::SetInstance(nullptr);
    GameController* gc = GameController::Instance();
    gc->ResetStandIn();
    // Each string spells its own index, so an expected text such as "text117" tells which string
    // was looked up.
    for (int32_t i = 109; i <= 132; ++i) gc->mStrings[i] = ZVString(("text" + std::to_string(i)).c_str());
    // The three format strings lie inside the range filled above, so they must be set after the
    // loop.
    gc->mStrings[130] = "%d by %d";
    gc->mStrings[131] = "%d gold";
    gc->mStrings[132] = "%d turns";
  }
  void TearDown() override {
    GameController::Instance()->ResetStandIn();
    // The quest list is dropped before the base class tears down the folders its files came from,
    // so the next test starts with a new one.
    DeleteQuestData();
    PlatformFolders::TearDown();
  }
  static std::string S(const ZVString& s) { return s._trueDataPtr(); }
};

TEST_F(RGSFreeStyleTextTest, GoalDifficultyAndSizeTexts) {
  RGSFreeStyleTemplate r;
  // Goals 0 to 3 use strings 120 to 123; other values, negative ones included, fall back to string
  // 115.
  const std::pair<int32_t, const char*> goals[] = {
      {0, "text120"}, {1, "text121"}, {2, "text122"}, {3, "text123"}, {7, "text115"}, {-1, "text115"}};
  for (const auto& [goal, text] : goals) {
    r.SetGoal(goal);
    EXPECT_EQ(S(r.GetGoalText()), text) << goal;
  }
  r.SetGoalValue(250);
  // Only goals 1 and 2 have a value to show, each with its own format; for the others the text is
  // empty although the value is still 250.
  const std::pair<int32_t, const char*> values[] = {{0, ""}, {1, "250 gold"}, {2, "250 turns"}, {3, ""}};
  for (const auto& [goal, text] : values) {
    r.SetGoal(goal);
    EXPECT_EQ(S(r.GetGoalValueText()), text) << goal;
  }
  r.SetDifficultyStringIndex(2);
  EXPECT_EQ(S(r.GetDifficultyText()), "text117");
  // At the largest int32_t, adding any positive base to the index would overflow; the expected
  // answer is an empty text.
  r.SetDifficultyStringIndex(INT32_MAX);
  EXPECT_EQ(S(r.GetDifficultyText()), "");
  r.SetSize(LongPoint{256, 512});
  EXPECT_EQ(S(r.GetSizeText()), "256 by 512");
  // The region and lair patterns still hold their defaults here, RAND and NONE, which have strings
  // of their own.
  EXPECT_EQ(S(r.GetRegionPatternText()), "text110");
  EXPECT_EQ(S(r.GetOffmapLairsPatternText()), "text109");
  // The three built-in ids show the same text whichever of the three fields holds them.
  const std::pair<uint32_t, const char*> forces[] = {
      {ZVMakeID("BEGI"), "text111"}, {ZVMakeID("ADVA"), "text112"}, {ZVMakeID("EXPE"), "text113"}};
  for (const auto& [id, text] : forces) {
    r.SetFriendlyForcePattern(id);
    r.SetMonsterForcePattern(id);
    r.SetOffmapLairsPattern(id);
    EXPECT_EQ(S(r.GetFriendlyForcePatternText()), text);
    EXPECT_EQ(S(r.GetMonsterForcePatternText()), text);
    EXPECT_EQ(S(r.GetOffmapLairsPatternText()), text);
  }
}

// Pattern ids name the patterns of the free-style template of the record's
// own release.
TEST_F(RGSFreeStyleTextTest, PatternIdsShowTheirReleasesPatternNames) {
  QuestData* quests = GetQuestData();
  // Both templates get the same pattern ids under different names, so the name shown tells which
  // template was searched.
  const struct {
    uint32_t quest, release;
    const char* force;
  } kinds[] = {{ZVMakeID("FRE2"), RGSFreeStyleTemplate::kRelease2, "Release two host"},
               {ZVMakeID("FRE0"), RGSFreeStyleTemplate::kRelease0, "Base host"}};
  for (const auto& k : kinds) {
    ASSERT_TRUE(quests->IsQuest(k.quest));  // adds the template
    RGSMissionTemplate* mission = quests->GetTemplate(k.quest);
    mission->SetKind(1);
    mission->SetRelease(k.release);
    RGSLayoutPattern force;
    force.SetID(ZVMakeID("FP01"));
    force.SetName(k.force);
    mission->GetForcePatterns().AddPattern(force);
    RGSDistributionPattern region;
    region.SetID(ZVMakeID("RP01"));
    region.SetName(k.force);
    mission->GetRegionPatterns().AddPattern(region);
  }
  // No lair pattern is added to either template, so the lair text can only come from the force
  // patterns.
  RGSFreeStyleTemplate r(ZVMakeID("FP01"), ZVMakeID("FP01"), ZVMakeID("FP01"), ZVMakeID("RAND"), 0, 0, 0,
                         ZVMakeID("GRIT"), 128, 0, 0, RGSFreeStyleTemplate::kRelease2);
  EXPECT_EQ(S(r.GetFriendlyForcePatternText()), "Release two host");
  EXPECT_EQ(S(r.GetMonsterForcePatternText()), "Release two host");
  EXPECT_EQ(S(r.GetOffmapLairsPatternText()), "Release two host");
  // RP01 exists only among the region patterns, so this name proves that the region text searches
  // that set.
  r.SetRegionPattern(ZVMakeID("RP01"));
  EXPECT_EQ(S(r.GetRegionPatternText()), "Release two host");
  RGSFreeStyleTemplate base(ZVMakeID("FP01"), ZVMakeID("BEGI"), ZVMakeID("NONE"), ZVMakeID("RAND"), 0, 0, 0,
                            ZVMakeID("GRIT"), 128, 0, 0, RGSFreeStyleTemplate::kRelease0);
  // The id is the same FP01 as above; only the record's release differs, and with it the name.
  EXPECT_EQ(S(base.GetFriendlyForcePatternText()), "Base host");
}
