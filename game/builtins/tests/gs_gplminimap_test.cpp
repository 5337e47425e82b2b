// The alert animation, the victory condition and the gutter counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gs_searchlevel_fixture.h"

namespace {

// Checks built-ins whose effect shows in the level's unit list, its goal or a player's statistics.
// The animation tests take the list of mobile units before the call and let MadeSince() pick out
// what the call added. The other tests compare values set or read directly on the level and its
// players with what the built-ins report or change.
class MiniMapBuiltinsTest : public SearchLevelTest {
 protected:
  static constexpr uint32_t kAlert = ZVMakeID("TAl1");
  void SetUp() override {
    SearchLevelTest::SetUp();
    // The animation makes a unit from the description its text names. Without this entry even the
    // good cases would end in the "could not find description" error.
    AddTestUnitDesc(kAlert, "Alert");
  }
  // The mobile units made since the list looked like before.
  std::vector<GenUnit*> MadeSince(const std::vector<GenUnit*>& before) {
    // Units are told apart by pointer, so the earlier list must be taken just before the call
    // under test.
    std::vector<GenUnit*> made;
    for (GenUnit* u : Units(GS_LIST_VEHICLES))
      if (std::find(before.begin(), before.end(), u) == before.end()) made.push_back(u);
    return made;
  }
};

TEST_F(MiniMapBuiltinsTest, AnimationUnitAtAPointOrAUnitOutOfScriptControl) {
  GSUnit* guard = Make(kGuard, 1, {200, 232});
  struct Case {
    const char* what;
    GplType* where;
    int32_t player;
    ZVPoint at;
  };
  // A point belongs to nobody, so the unit gets player -1; a unit passes on both its player and
  // its position.
  const Case cases[] = {
      {"point", Coord(320, 288), -1, {320, 288}},
      {"unit", Ref(guard), 1, guard->GetPos2D()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<GenUnit*> before = Units(GS_LIST_VEHICLES);
    // The description is called "Alert", so the lower-case text also shows that letter case does
    // not matter in the lookup.
    auto call = Call("MiniMapAnimation", {c.where, Str("alert")});
    ASSERT_FALSE(call->raised) << call->error;
    const std::vector<GenUnit*> made = MadeSince(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetDescID(), kAlert);
    EXPECT_EQ(made[0]->GetPlayer(), c.player);
    EXPECT_EQ(made[0]->GetPos2D().x, c.at.x);
    EXPECT_EQ(made[0]->GetPos2D().y, c.at.y);
    // The flag and the missing agent ID together keep the unit out of script control.
    EXPECT_NE(made[0]->GetFlags() & GEUNIT_NO_AI, 0u);
    EXPECT_EQ(made[0]->GetAgentID(), 0);
  }
}

TEST_F(MiniMapBuiltinsTest, AnimationMisuseMakesNoUnit) {
  struct Case {
    const char* what;
    GplType* where;
    const char* type;
    std::string error;  // empty: nothing happens, nothing raised
    // True if the error carries the interpreter's current line, false if it carries -1.
    bool currentLine;
  };
  const Case cases[] = {
      {"unknown type", Coord(320, 288), "Alarm",
       "MiniMapAnimation( Alarm ) could not make unit (could not find description) ", true},
      {"off the map", Coord(-1, 288), "Alert", "MiniMapAnimation() was given the point (-1, 288), off the map", false},
      {"far off", Coord(INT32_MAX, INT32_MIN), "Alert",
       "MiniMapAnimation() was given the point (2147483647, -2147483648), off the map", false},
      {"agent without unit", UnitlessRef(), "Alert", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<GenUnit*> before = Units(GS_LIST_VEHICLES);
    auto call = Call("MiniMapAnimation", {c.where, Str(c.type)});
    // An empty error text stands for a quiet call, so the line is compared only when something was
    // raised.
    EXPECT_EQ(call->raised, !c.error.empty());
    EXPECT_EQ(call->error, c.error);
    if (call->raised) {
      EXPECT_EQ(call->line, c.currentLine ? GplInterpreterUtility::classLineNumber : -1);
    }
    EXPECT_TRUE(MadeSince(before).empty());
  }
}

TEST_F(MiniMapBuiltinsTest, VictoryConditionOfTheLevel) {
  level->SetGoal(3);
  level->SetGoalValue(250);
  EXPECT_EQ(Call("GetVictoryConditionIndex")->Result()->asINT(), 3);
  EXPECT_EQ(Call("GetVictoryConditionModifier")->Result()->asINT(), 250);
}

TEST_F(MiniMapBuiltinsTest, OnlyTheWholeWordGutterCountsForTheUnitsPlayer) {
  GSUnit* serf = Make(kSerf, 1, {200, 200});
  struct Case {
    const char* name;
    int32_t counted;
  };
  // One letter too many, one too few and no text at all each count nothing, while letter case is
  // ignored.
  const Case cases[] = {{"gutter", 1}, {"GUTTER", 1}, {"GuTtEr", 1}, {"gutters", 0}, {"gutte", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count carries over from case to case, so only the difference is compared: after the
    // three spellings that count, "gutters" must add 0 to a total already raised by 3.
    const int32_t before = players[1]->GetStats().tripsToGutter;
    EXPECT_FALSE(Call("IncrementStatCounter", {Ref(serf), Str(c.name)})->raised);
    EXPECT_EQ(players[1]->GetStats().tripsToGutter - before, c.counted);
    EXPECT_EQ(players[0]->GetStats().tripsToGutter, 0);
  }
}

}  // namespace
