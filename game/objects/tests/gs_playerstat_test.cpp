/*
 * Checks how a player's statistics are gathered, summed, shown and stored. The fixture tests put
 * heroes and buildings straight into a level, then compare the live counts and the running totals
 * kept in one stats object with sums worked out by hand. The best hero is carried in that stats
 * object from call to call, so those steps depend on their order. The record tests need no level:
 * they write a stats object to bytes, or build an older layout by hand, and read it back while
 * checking how many bytes were consumed.
 */
#include "gs_playerstat.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "gamedesc.h"
#include "gs_descparts.h"
#include "gs_player.h"
#include "gslevel_fixture.h"
#include "log_capture.h"

namespace {

std::string StatText(const ZVString& s) { return std::string(s.data(), s.length()); }

// Needs a type of at least four characters, since it indexes the first four. A type missing from
// the list counts as 0, which the tests rely on to show that nothing was filed under it.
int32_t StatCount(const ZVAttribList& list, const char* type) {
  int32_t value = 0;
  list.Find(ZVMakeID(type[0], type[1], type[2], type[3]), &value);
  return value;
}

}  // namespace

class GSPlayerStatTest : public GSLevelTest {
 protected:
  // A living hero of the player at the level.
  GSUnit* Hero(int32_t player, int32_t heroLevel, ZVPoint at = {96, 96}) {
    GSUnit* unit = Alloc(1, kScripted, player, at);
    // The agent is what makes the unit a hero for the statistics; a vehicle without it is skipped
    // even when it has a level.
    unit->SetAgentID(Agent("Hero").GetID());
    unit->Attributes().Insert(ATTRIB_ExperienceLevel, heroLevel);
    return unit;
  }
  GSUnit* Building(int32_t player, bool firstStageBuilt, ZVPoint at) {
    GSUnit* unit = Alloc(0, kBuilding, player, at);
    unit->SetAgentID(Agent("Building").GetID());  // a building without a script is a ruin
    unit->Attributes().Insert(ATTRIB_FirstStageBuilt, firstStageBuilt ? 1 : 0);
    return unit;
  }
  // Google Test builds a new fixture for each test, so the totals and the best hero start fresh
  // every time.
  GS_PlayerStat stats;
};

TEST_F(GSPlayerStatTest, HeroCountAndAverageLevelRoundUp) {
  struct Case {
    std::vector<int32_t> levels;
    int32_t count, average;
  };
  // The average is rounded up, not to the nearest: levels 1, 1, 1, 2 sum to 5, and 5 / 4 = 1.25
  // gives 2. With no heroes the average is 0, so the division has to be skipped.
  const Case cases[] = {{{1, 2, 2}, 3, 2}, {{2, 2}, 2, 2}, {{}, 0, 0}, {{1, 1, 1, 2}, 4, 2}};
  for (const Case& c : cases) {
    // Heroes of the case before would otherwise be counted again. The stats object is kept, which
    // is harmless here because only count and average are compared.
    level->DeallocAllUnits();
    int32_t x = 64;
    for (int32_t l : c.levels) Hero(2, l, {x += 40, 96});
    Best_Heros_Stats_t out;
    stats.GetHeroData(level.get(), 2, out);
    EXPECT_EQ(out.heroCount, c.count);
    EXPECT_EQ(out.averageLevel, c.average);
  }
}

// Only the player's living heroes it did not start with count.
TEST_F(GSPlayerStatTest, HeroDataSkipsOtherUnits) {
  Hero(1, 3);
  Hero(1, 4, {140, 96})->Attributes().Insert(ATTRIB_StartedWithThisUnit, 1);
  Hero(1, 6, {180, 96})->Object().mFlags |= GEUNIT_DEAD;
  Hero(2, 7, {220, 96});
  // Each unit to be skipped has its own level, 4, 6, 7 or 9, so the sum and the best level both
  // move away from 3 if one slips in.
  Alloc(1, kVehicle, 1, {260, 96})->Attributes().Insert(ATTRIB_ExperienceLevel, 9);  // not a hero
  Best_Heros_Stats_t out;
  stats.GetHeroData(level.get(), 1, out);
  EXPECT_EQ(out.heroCount, 1);
  EXPECT_EQ(out.levelSum, 3);
  EXPECT_EQ(out.bestLevel, 3);
}

// The best hero is a high-water mark: it outlives the hero, and only a
// higher level replaces it.
TEST_F(GSPlayerStatTest, BestHeroIsKeptAfterItDies) {
  GSUnit* best = Hero(1, 5);
  // Taken now, because the hero itself is gone after the removal pass below.
  const ZVString bestName = GS_Unit_GetName(best, 0);
  Best_Heros_Stats_t out;
  stats.GetHeroData(level.get(), 1, out);
  EXPECT_EQ(out.bestLevel, 5);
  EXPECT_EQ(out.bestPlayer, 1);
  EXPECT_EQ(StatText(out.bestTypeName), "Nothing");

  level->AddToRemoveList(best);
  level->DeallocRemoveList();
  // Ties with the record of 5, so it is counted as the one living hero but must not take over the
  // best name.
  Hero(1, 5, {140, 96});
  stats.GetHeroData(level.get(), 1, out);
  EXPECT_EQ(out.heroCount, 1);
  EXPECT_EQ(out.bestLevel, 5);
  EXPECT_TRUE(out.bestName == bestName);
  // The mark lives in the stats object, not in the output struct, so the same object has to be
  // passed to each call.
  EXPECT_EQ(stats.bestHeroLevel, 5);

  GSUnit* better = Hero(1, 6, {180, 96});
  stats.GetHeroData(level.get(), 1, out);
  EXPECT_EQ(out.bestLevel, 6);
  EXPECT_TRUE(out.bestName == GS_Unit_GetName(better, 0));
}

TEST_F(GSPlayerStatTest, BuildingCountNeedsALivingBuiltBuildingOfThePlayer) {
  // Of these five only the first and the last count: the second lacks its first stage, the third
  // belongs to player 2 and the fourth is dead.
  Building(1, true, {96, 96});
  Building(1, false, {160, 96});
  Building(2, true, {224, 96});
  Building(1, true, {96, 224})->Object().mFlags |= GEUNIT_DEAD;
  Building(1, true, {160, 224});
  EXPECT_EQ(stats.GetBuildingCount(level.get(), 1), 2);
  EXPECT_EQ(stats.GetBuildingCount(nullptr, 1), 0);
}

TEST_F(GSPlayerStatTest, CountingOperations) {
  AddTestUnitDesc(ZVMakeID("ABx1"), "ABx1");
  AddTestUnitDesc(ZVMakeID("ABx2"), "ABx2");
  auto* part = new BuildingDesc;
  // Makes ABx2 a later stage of ABx1, so both are counted under the first stage.
  part->upgradeFrom = ZVMakeID("ABx1");
  gpUnitTypeList->Find(ZVMakeID("ABx2"))->SetGamePart(part);
  gpUnitTypeList->Find(ZVMakeID("ABx1"))->SetGamePart(new BuildingDesc);

  EXPECT_EQ(GS_PlayerStat::GetCountType(ZVMakeID("ABx2")), ZVMakeID("ABx1"));
  // AVj2 is folded into AVj1 although this test sets no upgrade link for it, while AVj3 stays its
  // own type.
  EXPECT_EQ(GS_PlayerStat::GetCountType(ZVMakeID("AVj2")), ZVMakeID("AVj1"));
  EXPECT_EQ(GS_PlayerStat::GetCountType(ZVMakeID("AVj3")), ZVMakeID("AVj3"));

  stats.BuildingBuilt(100, ZVMakeID("ABx2"));
  stats.BuildingBuilt(50, ZVMakeID("ABx1"));
  stats.HeroRecruited(30, ZVMakeID("AVh1"));
  // Adds to the cost without adding a building: 100 + 50 + 7 = 157 spent, but still two buildings
  // built.
  stats.SpentOnBuildings(7);
  EXPECT_EQ(stats.buildingsBuilt, 2);
  EXPECT_EQ(stats.spentOnBuildings, 157);
  EXPECT_EQ(stats.heroesRecruited, 1);
  EXPECT_EQ(stats.spentOnHeroes, 30);
  EXPECT_EQ(StatCount(stats.madeCounts, "ABx1"), 2);

  // A henchman changes its count and nothing else; "AVj2" and "AVj1" share one.
  GS_PlayerStat before(stats);
  stats.HenchmanSpawned(ZVMakeID("AVj2"));
  stats.HenchmanSpawned(ZVMakeID("AVj1"));
  EXPECT_EQ(StatCount(stats.madeCounts, "AVj1"), 2);
  EXPECT_EQ(StatCount(stats.madeCounts, "AVj2"), 0);
  // With the counts put back, any remaining difference in the bytes would be another field that
  // HenchmanSpawned changed.
  stats.madeCounts = before.madeCounts;
  std::ostringstream a, b;
  {
    // The inner scope ends both output streams before their strings are read.
    obstream outA(a), outB(b);
    stats.Serialize(outA);
    before.Serialize(outB);
  }
  EXPECT_EQ(a.str(), b.str());

  // Only gold actually earned counts.
  for (int32_t amount : {0, -5, 40}) stats.AddGoldTotalEarned(amount);
  EXPECT_EQ(stats.goldEarned, 40);
  stats.spentOnResearch = 1;
  stats.SpellCast(2);
  stats.FlagPlaced(false, 4);
  // Research, buildings, heroes, spells and flags add up to 1 + 157 + 30 + 2 + 4 = 194.
  EXPECT_EQ(stats.GetAllSpent(), 1 + 157 + 30 + 2 + 4);
}

TEST_F(GSPlayerStatTest, SummaryLines) {
  auto* controller = GameController::Instance();
  // Each string carries its own index, so the result shows which one was picked: index 88 becomes
  // "S88 %d" and prints as "S88 300".
  for (int32_t i = 87; i <= 108; ++i) {
    ZVString s;
    s.printTo("S%d %%d", i);
    controller->mStrings[i] = s;
  }
  controller->mStrings[87] = "Gold";
  controller->mStrings[108] = "";
  GS_Player player;
  player.SetIndex(1);
  player.Attributes().Insert(ATTRIB_TotalGold, 75);
  stats.goldEarned = 500;
  stats.startingGold = 200;
  stats.tripsToGutter = 3;
  Building(1, true, {96, 96});
  Building(1, true, {160, 96});
  Building(2, true, {224, 96});
  Hero(1, 2);
  Hero(1, 3, {140, 160});

  struct Case {
    int32_t type;
    const char* expected;
  };
  // Type 1 shows 500 earned less 200 starting gold, and type 2 the player's present 75. Types 1 to
  // 3 use string 87 + type, but that offset does not hold further on: 14 uses 100 and 19 uses 104.
  // Player 2's building is left out of the count for type 14.
  const Case cases[] = {{0, "Gold"},  {1, "S88 300"}, {2, "S89 75"},  {3, "S90 200"}, {10, ""},
                        {14, "S100 2"}, {15, ""},     {19, "S104 2"}, {20, "S105 3"}, {21, ""},
                        {22, "S106 3"}, {23, ""},     {25, ""}};
  for (const Case& c : cases) {
    ZVString out("untouched");
    GS_PlayerStat_GetString(c.type, &out, stats, *controller, level.get(), &player);
    EXPECT_EQ(StatText(out), c.expected) << c.type;
  }
  // Types outside the range must leave the output alone, unlike types such as 10 or 25, which set
  // it to empty. The starting text tells the two apart.
  for (int32_t type : {26, -1}) {
    ZVString out("untouched");
    GS_PlayerStat_GetString(type, &out, stats, *controller, level.get(), &player);
    EXPECT_EQ(StatText(out), "untouched") << type;
  }
  // A string from data that does not take one integer is shown as it is.
  controller->mStrings[88] = "%s earned";
  LogCapture log;
  ZVString out;
  GS_PlayerStat_GetString(STAT_GoldEarned, &out, stats, *controller, level.get(), &player);
  EXPECT_EQ(StatText(out), "%s earned");
  EXPECT_NE(LogCapture::Text().find("%s earned"), std::string::npos);
}

// ---- the record

namespace {

std::string StatBytes(const GS_PlayerStat& stats) {
  std::ostringstream os;
  {
    obstream out(os);
    EXPECT_EQ(stats.Serialize(out), 0);
  }
  return os.str();
}

// Writes the lowest byte first, so 1 becomes 01 00 00 00. The cast to unsigned keeps the shift of
// a negative value free of sign bits.
void StatPutLong(std::string* s, int32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// An old record: 128-byte names and, from version 2, the count lists.
std::string OldStatRecord(int32_t version, const std::string& name, const std::string& typeName) {
  std::string s;
  StatPutLong(&s, version);
  // Each number equals its place among the fifteen, so a value read into the wrong field gives
  // itself away.
  for (int32_t v = 1; v <= 6; ++v) StatPutLong(&s, v);
  for (const std::string& n : {name, typeName}) {
    // A name of 128 or more characters fills the field and leaves no terminator; a shorter one is
    // padded with NULs.
    std::string field = n.substr(0, 128);
    field.resize(128, '\0');
    s += field;
  }
  for (int32_t v = 7; v <= 15; ++v) StatPutLong(&s, v);
  if (version >= 2) {
    ZVAttribList counts;
    counts.Insert(ZVMakeID("AVj1"), 4);
    std::ostringstream os;
    {
      obstream out(os);
      // Written twice because the record holds two lists, made and received.
      counts.Write(out);
      counts.Write(out);
    }
    s += os.str();
  }
  return s;
}

int32_t StatRead(const std::string& bytes, GS_PlayerStat* stats, int32_t* left) {
  std::istringstream is(bytes);
  ibstream in(is);
  const int32_t result = stats->Unserialize(in);
  *left = static_cast<int32_t>(bytes.size()) - in.tellg();
  return result;
}

}  // namespace

TEST(GSPlayerStatRecord, CurrentVersionRoundTrips) {
  GS_PlayerStat stats;
  int32_t v = 0;
  // The fields get 11, 22 and so on up to 165. As they all differ, two fields swapped while
  // reading would change the bytes written back.
  for (int32_t* field : {&stats.buildingsBuilt, &stats.buildingsDestroyed, &stats.heroesRecruited, &stats.heroesDied,
                         &stats.bestHeroLevel, &stats.bestHeroPlayer, &stats.henchmenDied, &stats.tripsToGutter,
                         &stats.goldEarned, &stats.spentOnResearch, &stats.spentOnBuildings, &stats.spentOnHeroes,
                         &stats.spentOnSpells, &stats.spentOnFlags, &stats.startingGold})
    *field = ++v * 11;
  stats.bestHeroName = "Gorm";
  // The second character does not fit in 8 bits, so a name narrowed on the way would no longer
  // compare equal.
  const unsigned short wide[] = {'K', 0x4E2D, 0};
  stats.bestHeroTypeName = wide;
  stats.madeCounts.Insert(ZVMakeID("ABb1"), 3);
  stats.receivedCounts.Insert(ZVMakeID("AVj1"), 2);
  stats.receivedCounts.Insert(ZVMakeID("AVh1"), 1);

  GS_PlayerStat back;
  int32_t left = -1;
  const std::string bytes = StatBytes(stats);
  EXPECT_EQ(StatRead(bytes, &back, &left), 0);
  EXPECT_EQ(left, 0);
  // Compares all the stored fields at once. The checks after it look at values directly, since
  // something lost in the first writing would be missing from both byte strings.
  EXPECT_EQ(StatBytes(back), bytes);
  EXPECT_TRUE(back.bestHeroTypeName == stats.bestHeroTypeName);
  EXPECT_EQ(StatCount(back.receivedCounts, "AVh1"), 1);
}

TEST(GSPlayerStatRecord, OlderVersions) {
  const std::string full(130, 'x');  // fills its field: no NUL
  struct Case {
    int32_t version;
    std::string name;
    size_t nameLength;
    int32_t made;  // the count read for "AVj1"
  };
  const Case cases[] = {{2, "Gorm", 4, 4}, {2, full, 128, 4}, {1, "Gorm", 4, 0}};
  for (const Case& c : cases) {
    GS_PlayerStat back;
    int32_t left = -1;
    // The four extra bytes stand for whatever follows the record; they must be left unread.
    EXPECT_EQ(StatRead(OldStatRecord(c.version, c.name, "Knight") + "tail", &back, &left), 0) << c.version;
    EXPECT_EQ(left, 4) << c.version;  // read to its end, not beyond
    EXPECT_EQ(back.bestHeroName.length(), static_cast<int32_t>(c.nameLength));
    EXPECT_EQ(StatText(back.bestHeroTypeName), "Knight");
    // 6 is the last number before the names and 7 the first after them, so a wrong field width
    // shows here.
    EXPECT_EQ(back.bestHeroPlayer, 6);
    EXPECT_EQ(back.henchmenDied, 7);
    EXPECT_EQ(back.startingGold, 15);
    EXPECT_EQ(StatCount(back.madeCounts, "AVj1"), c.made);
  }
}

// A version it does not know is an error and reads nothing past the
// version word, so a record around it does not read on misaligned.
TEST(GSPlayerStatRecord, UnknownVersionIsAnError) {
  for (int32_t version : {0, 4, -1}) {
    std::string bytes;
    StatPutLong(&bytes, version);
    // Non-zero filler: had any of it been read as a field, buildingsBuilt could become 0x01010101
    // instead of staying 0.
    bytes += std::string(200, '\x01');
    GS_PlayerStat back;
    int32_t left = -1;
    EXPECT_NE(StatRead(bytes, &back, &left), 0) << version;
    EXPECT_EQ(left, 200) << version;
    EXPECT_EQ(back.buildingsBuilt, 0);
  }
  // A record cut short reports the stream's error.
  GS_PlayerStat stats;
  stats.bestHeroName = "Gorm";
  const std::string bytes = StatBytes(stats);
  GS_PlayerStat back;
  int32_t left = 0;
  EXPECT_NE(StatRead(bytes.substr(0, bytes.size() - 3), &back, &left), 0);
}
