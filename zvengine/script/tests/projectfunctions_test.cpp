// The reading layer every built-in reads its cells through: absent cells,
// agents without a unit, keywords, results of another type, list copies
// and the map test of script coordinates.
#include "projectfunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "builtins_fixture.h"
#include "gpllist.h"

namespace {

// Built-ins of the test that exercise the layer: Probe(a, b) reads its
// first cell as required and its second as optional; UnitOf(a) needs a
// unit; AsList(n) answers a list of n integers in place of its integer
// result.
std::string gSeen;

void Probe(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t a = GE_ArgInt(cells, 1, "Probe");
  GplType* b = GE_ArgOrNull(cells, 2);
  gSeen = std::to_string(a) + (b ? " " + Text(b) : " null");
  GE_SetResultInt(cells, a + 1);
}

void UnitOf(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnit(cells, 1, "UnitOf", "UnitOf() tried to use a non-existent game-object");
  GE_SetResultInt(cells, static_cast<int32_t>(unit->GetID()));
}

void AsList(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t n = GE_ArgIntOnly(cells, 1, "AsList");
  GplType& list = GE_ReplaceResult(cells, LIST);
  GplType* element = GplValueTest::Int(0);
  for (int32_t i = 0; i < n; ++i) {
    element->asINT() = i;
    GE_AppendCopy(list.asLIST(), *element);
  }
  GplValueTest::Cache().DeleteGplType(element);
}

class ReadingLayerTest : public BuiltinsTest {
 protected:
  void RegisterMore() override {
    Functions().RegisterFunction(ZVString("Probe"), Probe, INTEGER, nullptr, nullptr);
    Functions().RegisterFunction(ZVString("UnitOf"), UnitOf, INTEGER, nullptr, nullptr);
    Functions().RegisterFunction(ZVString("AsList"), AsList, INTEGER, nullptr, nullptr);
  }
};

TEST_F(ReadingLayerTest, AbsentCellsAreNullWhereOptionalAndALineMinusOneErrorWhereNot) {
  auto both = CallBuiltin("Probe", {Int(4), Str("x")});
  EXPECT_FALSE(both->raised);
  EXPECT_EQ(gSeen, "4 x");
  EXPECT_EQ(both->Result()->asINT(), 5);
  auto one = CallBuiltin("Probe", {Float(2.5)});  // converting: the float's integer part
  EXPECT_EQ(gSeen, "2 null");
  auto none = CallBuiltin("Probe");
  EXPECT_TRUE(none->raised);
  EXPECT_EQ(none->line, -1);
  EXPECT_EQ(none->error, "Probe() was called with too few arguments");
  EXPECT_EQ(none->Result()->asINT(), 0);  // the cleared result stays
  auto wrong = CallBuiltin("Probe", {Str("4")});
  EXPECT_TRUE(wrong->raised);
  EXPECT_EQ(wrong->error, "bad conversion to int");
}

TEST_F(ReadingLayerTest, AReferenceWithoutUnitRaisesTheBuiltinsError) {
  auto live = CallBuiltin("UnitOf", {Ref(peasant)});
  EXPECT_FALSE(live->raised);
  EXPECT_EQ(live->Result()->asINT(), static_cast<int32_t>(peasant->GetID()));
  for (GplType* ref : {RefID(GplAgentRef::kNullAgentID), GoneRef(), UnitlessRef()}) {
    auto call = CallBuiltin("UnitOf", {ref});
    EXPECT_TRUE(call->raised);
    EXPECT_EQ(call->line, -1);
    EXPECT_EQ(call->error, "UnitOf() tried to use a non-existent game-object");
  }
}

TEST_F(ReadingLayerTest, KeywordsMatchWholeWithoutCaseOfTheLettersOnly) {
  const struct {
    const char* text;
    const char* keyword;
    bool match;
  } cases[] = {
      {"LOOP", "LOOP", true},       {"loop", "LOOP", true},      {"LoOp", "loop", true},
      {"loop ", "LOOP", false},     {"loo", "LOOP", false},      {"", "LOOP", false},
      {"avoid_everything", "AVOID_EVERYTHING", true},          {"AVOID-EVERYTHING", "AVOID_EVERYTHING", false},
      {"\xe9", "\xc9", false},  // only a to z fold
  };
  for (const auto& c : cases) EXPECT_EQ(GE_KeywordIs(ZVString(c.text), c.keyword), c.match) << c.text;
}

TEST_F(ReadingLayerTest, AResultOfAnotherTypeReplacesTheCellAndListCopiesStandAlone) {
  auto call = CallBuiltin("AsList", {Int(3)});
  ASSERT_FALSE(call->raised) << call->error;
  ASSERT_EQ(call->Result()->isA(), LIST);
  GplType* expected = List({Int(0), Int(1), Int(2)});
  EXPECT_EQ(Text(call->Result()), Text(expected));
  Cache().DeleteGplType(expected);
}

TEST_F(ReadingLayerTest, CoordinatesAreTestedAgainstTheMap) {
  const struct {
    int32_t x, y;
    bool on;
  } cases[] = {{0, 0, true},       {639, 639, true},       {640, 0, false},         {0, 640, false},
               {-1, 5, false},     {5, -1, false},         {INT32_MAX, 0, false},   {INT32_MIN, INT32_MIN, false}};
  for (const auto& c : cases) EXPECT_EQ(GE_CoordOnMap(c.x, c.y), c.on) << c.x << "," << c.y;
  GE_GplHost::SetServerLevel(nullptr);
  EXPECT_FALSE(GE_CoordOnMap(0, 0));
  GE_GplHost::SetServerLevel(level.get());
}

}  // namespace
