// ListObjects on a game level: what each modifier lets through, the range
// in path cells, the misuse it refuses, and an order every machine shares.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "gs_searchlevel_fixture.h"

namespace {

constexpr ZVPoint kHere{96, 96};  // the searcher's point, path cell (6, 6)

class ListObjectsTest : public SearchLevelTest {
 protected:
  void SetUp() override {
    SearchLevelTest::SetUp();
    searcher = Make(kGuard, 0, kHere);
  }
  // ListObjects(searcher, type, range, list, modifiers...).
  std::unique_ptr<BuiltinCall> Search(const char* type, int32_t range, std::initializer_list<GplType*> modifiers) {
    std::vector<GplType*> arguments{Ref(searcher), Str(type), Int(range), List()};
    arguments.insert(arguments.end(), modifiers.begin(), modifiers.end());
    return CallWith(arguments);
  }
  static std::unique_ptr<BuiltinCall> CallWith(const std::vector<GplType*>& arguments) {
    return Call("ListObjects", arguments);
  }
  static std::vector<int32_t> Found(BuiltinCall& call) {
    EXPECT_FALSE(call.raised) << call.error;
    const std::vector<int32_t> ids = AgentsIn(call, 4);
    EXPECT_EQ(call.Result()->asINT(), static_cast<int32_t>(ids.size()));
    return ids;
  }

  GSUnit* searcher = nullptr;
};

TEST_F(ListObjectsTest, RangeLimitsTheSquaredPathCellDistanceAndTheSearcherIsNeverListed) {
  GSUnit* touching = Make(kGuard, 1, {100, 100});
  GSUnit* six = Make(kGuard, 1, {192, 96});
  GSUnit* seven = Make(kGuard, 1, {208, 96});
  GSUnit* far = Make(kGuard, 1, {600, 600});
  ASSERT_EQ(searcher->Get2DSqrDistanceToUnit(touching), 0);
  ASSERT_EQ(searcher->Get2DSqrDistanceToUnit(six), 36);
  ASSERT_EQ(searcher->Get2DSqrDistanceToUnit(seven), 49);
  struct Case {
    int32_t range;
    std::vector<int32_t> found;  // nearest first
  };
  const Case cases[] = {
      {100, AgentsOf({touching, six})},
      {15, AgentsOf({touching})},
      {0, AgentsOf({touching})},
      {-1, AgentsOf({touching, six, seven, far})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(Found(*Search("guard", c.range, {Int(0)})), c.found);
  }
}

TEST_F(ListObjectsTest, WithoutTheWholeListsOnlyWhatThePlayerSeesIsFound) {
  GSUnit* enemy = Make(kGuard, 1, {160, 160});
  SeenBy(0);
  EXPECT_EQ(Found(*Search("Guard", -1, {})), std::vector<int32_t>{});
  EXPECT_EQ(Found(*Search("Guard", -1, {Int(0)})), AgentsOf({enemy}));
  SeenBy(1 << 0);
  EXPECT_EQ(Found(*Search("Guard", -1, {})), AgentsOf({enemy}));
  SeenBy(1 << 1);  // seen by the other player only
  EXPECT_EQ(Found(*Search("Guard", -1, {})), std::vector<int32_t>{});
}

TEST_F(ListObjectsTest, WholeListsWithFirstOnlyGiveTheFirstHitOfEachListByDistance) {
  GSUnit* building1 = Make(kGuard, 0, {400, 96}, GEUNIT_KIND_BUILDING);
  Make(kGuard, 0, {128, 96}, GEUNIT_KIND_BUILDING);
  GSUnit* vehicle1 = Make(kGuard, 0, {300, 96});
  Make(kGuard, 0, {130, 96});
  GSUnit* flag1 = Make(kGuard, 0, {200, 96}, 4);
  Make(kGuard, 0, {132, 96}, 4);
  Make(kGuard, 0, {100, 100}, 2);  // terrain features are never searched
  EXPECT_EQ(Found(*Search("Guard", -1, {Int(9), Int(0)})), AgentsOf({flag1, vehicle1, building1}));
  EXPECT_EQ(Found(*Search("Guard", -1, {Int(0)})).size(), 6u);
}

TEST_F(ListObjectsTest, RelationsOfPlayersAndTeamsAndTheLaterModifierCounts) {
  level->CreatePlayer(2);
  level->GetTeamAssignments()->SetPlayerTeamNumber(1, 2);  // 0 and 2 stay on team 0
  GSUnit* mine = Make(kGuard, 0, {128, 96});
  GSUnit* other = Make(kGuard, 1, {160, 96});
  GSUnit* ally = Make(kGuard, 2, {192, 96});
  struct Case {
    std::vector<int32_t> modifiers;
    std::vector<int32_t> found;
  };
  const Case cases[] = {
      {{1}, AgentsOf({mine})},
      {{2}, AgentsOf({other, ally})},
      {{3}, AgentsOf({mine, ally})},
      {{4}, AgentsOf({other})},
      {{1, 2}, AgentsOf({other, ally})},
      {{4, 3, 2}, AgentsOf({ally})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.modifiers));
    std::vector<GplType*> arguments{Ref(searcher), Str("Guard"), Int(-1), List(), Int(0)};
    for (int32_t m : c.modifiers) arguments.push_back(Int(m));
    EXPECT_EQ(Found(*CallWith(arguments)), c.found);
  }
}

TEST_F(ListObjectsTest, InsideUnitsRewardFlagsAndMatchAttributes) {
  GSUnit* guard = Make(kGuard, 0, {128, 96});
  GSUnit* serf = Make(kSerf, 0, {160, 96});
  GSUnit* inside = Make(kGuard, 0, {192, 96});
  inside->Object().mParentID = serf->GetID();
  GSUnit* flag = Make(kPennant, 0, {224, 96}, 4);
  flag->Object().mParentID = guard->GetID();
  Make(kMute, 0, {140, 96});  // no type: never found
  // Inside units only with 5 (or 6).
  EXPECT_EQ(Found(*Search("Guard", -1, {Int(0)})), AgentsOf({guard}));
  const std::vector<int32_t> withInside = Found(*Search("Guard", -1, {Int(0), Int(5)}));
  EXPECT_EQ(withInside.size(), 2u);
  // 6: the type becomes "RewardFlag", inside ones included.
  EXPECT_EQ(Found(*Search("Serf", -1, {Int(0), Int(6)})), AgentsOf({flag}));
  // Title and subtype, without regard to case; the last text counts.
  EXPECT_EQ(Found(*Search("guard", -1, {Int(0), Int(7), Str("x"), Str("SIR")})), AgentsOf({guard}));
  EXPECT_EQ(Found(*Search("guard", -1, {Int(0), Int(7), Str("Si")})), std::vector<int32_t>{});
  EXPECT_EQ(Found(*Search("guard", -1, {Int(0), Int(8), Str("Knight")})), AgentsOf({guard}));
  // A serf's title is empty, and so matches the empty text.
  EXPECT_EQ(Found(*Search("Serf", -1, {Int(0), Int(7), Str("")})), AgentsOf({serf}));
  // 7 or 8 without any text adds no condition.
  EXPECT_EQ(Found(*Search("Guard", -1, {Int(0), Int(8)})), AgentsOf({guard}));
}

TEST_F(ListObjectsTest, AttributeConditionsAndAZeroValueMatchesAMissingAttribute) {
  GSUnit* none = Make(kGuard, 0, {128, 96});
  GSUnit* five = Make(kGuard, 0, {160, 96});
  five->AlterAttribute(ATTRIB_TotalGold, 5);
  const int32_t gold = static_cast<int32_t>(ATTRIB_TotalGold);
  EXPECT_EQ(Found(*Search("Guard", -1, {Int(0), Int(gold), Int(5)})), AgentsOf({five}));
  EXPECT_EQ(Found(*Search("Guard", -1, {Int(0), Int(gold), Int(0)})), AgentsOf({none}));
}

TEST_F(ListObjectsTest, MisuseRaisesBeforeAnythingIsSearched) {
  Make(kGuard, 0, {128, 96});
  const int32_t gold = static_cast<int32_t>(ATTRIB_TotalGold);
  struct Case {
    const char* what;
    std::vector<int32_t> modifiers;
    std::string error;
    int32_t line;  // -1, or the current line (0 outside a script)
  };
  const Case cases[] = {
      {"unknown modifier", {12345}, "$ListObjects() was given an unknown search modifier(==12345)", 0},
      {"value missing", {gold}, "ListObjects() was given attribute " + std::to_string(gold) + " without its value",
       -1},
      {"sixth condition",
       {gold, 0, gold, 0, gold, 0, gold, 0, gold, 0, gold, 0},
       "ListObjects() was given more than 5 attribute conditions",
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list holds one old element, which stays.
    GplType* list = List();
    list->asLIST().append(Int(7));
    std::vector<GplType*> arguments{Ref(searcher), Str("Guard"), Int(-1), list, Int(0)};
    for (int32_t m : c.modifiers) arguments.push_back(Int(m));
    auto call = CallWith(arguments);
    EXPECT_TRUE(call->raised);
    EXPECT_EQ(call->error, c.error);
    EXPECT_EQ(call->line, c.line == 0 ? GplInterpreterUtility::classLineNumber : -1);
    EXPECT_EQ((*call->cells.std()[4])->asLIST().entries(), 1u);
  }
  // Five conditions are fine.
  EXPECT_FALSE(CallWith({Ref(searcher), Str("Guard"), Int(-1), List(), Int(gold), Int(0), Int(gold), Int(0),
                         Int(gold), Int(0), Int(gold), Int(0), Int(gold), Int(0)})
                   ->raised);
}

TEST_F(ListObjectsTest, EqualDistancesKeepListOrderAndTheOldResultGoes) {
  // Two rings of units at equal distances, allocated alternately, so the
  // sort must move them; each ring keeps the order the units joined in.
  std::vector<const GenUnit*> near, far;
  for (int32_t i = 0; i < 40; ++i) {
    near.push_back(Make(kGuard, 0, {160, 96}));
    far.push_back(Make(kGuard, 0, {400, 96}));
  }
  std::vector<int32_t> expected;
  for (const GenUnit* u : near) expected.push_back(u->GetAgentID());
  for (const GenUnit* u : far) expected.push_back(u->GetAgentID());
  GplType* list = List();
  list->asLIST().append(Int(7));
  auto call = CallWith({Ref(searcher), Str("Guard"), Int(-1), list, Int(0)});
  EXPECT_EQ(Found(*call), expected);
}

TEST_F(ListObjectsTest, AnOriginMeasuresFromItsPathCell) {
  GSUnit* a = Make(kGuard, 0, {400, 400});
  GSUnit* b = Make(kGuard, 0, {128, 96});
  // From (400, 400): a is there, b far off; range 100 keeps a only.
  EXPECT_EQ(Found(*Search("Guard", 100, {Int(0), Coord(405, 410)})), AgentsOf({a}));
  EXPECT_EQ(Found(*Search("Guard", -1, {Int(0), Coord(405, 410)})), AgentsOf({a, b}));
  // Points anywhere, the extremes too, only measure.
  EXPECT_EQ(Found(*Search("Guard", -1, {Int(0), Coord(INT32_MIN, INT32_MAX)})).size(), 2u);
}

}  // namespace
