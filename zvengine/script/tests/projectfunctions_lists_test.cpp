// The list built-ins: positions from 1, out-of-range errors, results that
// take the element's type, and results that are copies of their sources.
#include <gtest/gtest.h>

#include <string>

#include "builtins_fixture.h"
#include "gpllist.h"

namespace {

// Checks the list built-ins by calling them by name on small lists and comparing the cells, mostly
// as text. In a call's values the result comes first and the arguments follow from index 1, so
// built-ins that change their list, such as RemoveListMember, are checked through values[1] and
// those that make a value through Result(). The copy tests change one side after the call and then
// look at the other.
class ListBuiltinTest : public BuiltinsTest {
 protected:
  // The list { 10, 20, 30 }.
  static GplType* Three() { return List({Int(10), Int(20), Int(30)}); }
};

TEST_F(ListBuiltinTest, ListMemberOutsideOneToSizeRaisesItsError) {
  // 0 and 4 sit just outside the valid 1 to 3; INT32_MIN would overflow if 1 were subtracted from
  // it before the range check.
  for (int32_t n : {0, -1, 4, INT32_MIN}) {
    SCOPED_TRACE(n);
    auto call = CallBuiltin("ListMember", {Three(), Int(n)});
    EXPECT_EQ(call->error, "ListMember() tried to access an element # beyond its size");
    EXPECT_EQ(call->line, -1);
    EXPECT_EQ(call->Result()->isA(), AGENTREF);  // the result untouched
  }
}

// The result takes the element's type and value, whatever the registered
// type; a result already of that type is cleared first.
TEST_F(ListBuiltinTest, ListMemberGivesACopyOfTheElementInItsOwnType) {
  GplType* mixed = List({Int(10), Str("two"), List({Int(3)}), RefID(knight->GetAgentID())});
  struct Case {
    int32_t n;
    GplTypeID type;
    const char* text;
  };
  const Case cases[] = {{1, INTEGER, "10"}, {2, STRING, "two"}, {3, LIST, "{ 3 }"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    auto call = CallBuiltin("ListMember", {List({Int(10), Str("two"), List({Int(3)})}), Int(c.n)});
    ASSERT_FALSE(call->raised) << call->error;
    EXPECT_EQ(call->Result()->isA(), c.type);
    EXPECT_EQ(Text(call->Result()), c.text);
  }
  auto ref = CallBuiltin("ListMember", {mixed, Int(4)});
  EXPECT_EQ(ref->Result()->asGplAgentRef().GetID(), knight->GetAgentID());

  // A copy: changing it leaves the list alone.
  auto copy = CallBuiltin("ListMember", {List({List({Int(3)})}), Int(1)});
  // The element is itself a list, so a shallow copy would let the appended 4 show up in the
  // source.
  copy->Result()->asLIST().append(Int(4));
  EXPECT_EQ(Text(copy->values[1]), "{ { 3 } }");
}

TEST_F(ListBuiltinTest, RemoveListMemberKeepsTheOrderOfTheRest) {
  auto last = CallBuiltin("RemoveListMember", {Three(), Int(3)});
  ASSERT_FALSE(last->raised) << last->error;
  EXPECT_EQ(Text(last->values[1]), "{ 10, 20 }");
  auto middle = CallBuiltin("RemoveListMember", {Three(), Int(2)});
  EXPECT_EQ(Text(middle->values[1]), "{ 10, 30 }");

  for (int32_t n : {0, 4}) {
    auto call = CallBuiltin("RemoveListMember", {Three(), Int(n)});
    // The message spells out the whole list and the index, and the list has to come through the
    // failed call unchanged.
    EXPECT_EQ(call->error,
              "RemoveListMember( { 10, 20, 30 }, " + std::to_string(n) + " ) specified an out-of-bounds index");
    EXPECT_EQ(call->line, -1);
    EXPECT_EQ(Text(call->values[1]), "{ 10, 20, 30 }");
  }
}

TEST_F(ListBuiltinTest, SizeAndClear) {
  EXPECT_EQ(CallBuiltin("ListSize", {Three()})->Result()->asINT(), 3);
  EXPECT_EQ(CallBuiltin("ListSize", {List({})})->Result()->asINT(), 0);
  auto clear = CallBuiltin("ClearList", {Three()});
  EXPECT_EQ(Text(clear->values[1]), "{ }");
}

TEST_F(ListBuiltinTest, ConcatenateCopiesEachArgumentAsOneElement) {
  auto nested = CallBuiltin("Concatenate", {Three()});
  EXPECT_EQ(Text(nested->Result()), "{ { 10, 20, 30 } }");
  // An empty list still counts as one element, so the result has 3.
  auto mixed = CallBuiltin("Concatenate", {Int(1), Str("a"), List({})});
  EXPECT_EQ(mixed->Result()->asLIST().entries(), 3u);
  // A call without arguments gives an empty list.
  EXPECT_EQ(CallBuiltin("Concatenate")->Result()->asLIST().entries(), 0u);

  // Later changes of the sources do not show.
  nested->values[1]->asLIST().first()->asINT() = 99;
  EXPECT_EQ(Text(nested->Result()), "{ { 10, 20, 30 } }");
}

TEST_F(ListBuiltinTest, AddListsResultsDoNotChangeWithTheirSources) {
  auto call = CallBuiltin("AddLists", {Three(), List({Str("x")})});
  ASSERT_FALSE(call->raised) << call->error;
  EXPECT_EQ(Text(call->Result()), "{ 10, 20, 30, x }");
  // Both ways of sharing are tried: the changed values would show if the elements were shared, and
  // the appended 40 if the list itself were.
  call->values[1]->asLIST().first()->asINT() = 99;
  call->values[2]->asLIST().first()->asSTRING() = ZVString("changed");
  call->values[1]->asLIST().append(Int(40));
  EXPECT_EQ(Text(call->Result()), "{ 10, 20, 30, x }");
}

}  // namespace
