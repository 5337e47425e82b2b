// Tab stops and the style runs of texts.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "zvtextattrib.h"

namespace {

// Reads back only the start of each run, in list order. Paired with Colours below, it shows both
// where runs ended up and which ones they are.
std::vector<int32_t> Positions(const ZVTextStreamAttribList& runs) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < runs.GetCount(); ++i) out.push_back(runs.Get(i)->pos);
  return out;
}

// Runs at the positions, foreground i + 1 for the i-th.
ZVTextStreamAttribList Runs(std::initializer_list<int32_t> positions) {
  ZVTextStreamAttribList runs;
  // Distinct colours identify runs even when two share a position, which the positions alone could
  // not tell apart.
  uint32_t colour = 1;
  for (int32_t p : positions) {
    ZVTextStreamAttrib run;
    run.pos = p;
    run.foreColor = colour++;
    runs.Append(run);
  }
  return runs;
}

std::vector<uint32_t> Colours(const ZVTextStreamAttribList& runs) {
  std::vector<uint32_t> out;
  for (int32_t i = 0; i < runs.GetCount(); ++i) out.push_back(runs.Get(i)->foreColor);
  return out;
}

class GlobalTabStop : public ::testing::Test {
 protected:
  // The default interval is static state shared by every list, so it is restored after each test,
  // even a failed one; otherwise a leftover 0 would change later results.
  void TearDown() override { ZVTabStopList::SetGlobalTabStop(ZVTabStopList::kDefaultInterval); }
};

}  // namespace

TEST_F(GlobalTabStop, NextTabStopTable) {
  const struct {
    const char* what;
    // 0 falls back on the global default once the explicit stops are used up: past 30 with a
    // global 8 the next multiple is 32. A negative value ignores the global as well, so 12 stays
    // 12.
    int32_t interval;
    std::vector<int32_t> stops;
    int32_t global;
    int32_t x;
    // The result lies strictly after x, so 8 gives 16. A result equal to x means there is no
    // further stop, or that the next one would not fit in 32 bits.
    int32_t expect;
  } cases[] = {
      {"interval 8 after 8", 8, {}, 8, 8, 16},
      {"interval 8 after 0", 8, {}, 8, 0, 8},
      {"interval 8 after 7", 8, {}, 8, 7, 8},
      {"stop 10 is not next after 10", 0, {10, 30}, 8, 10, 30},
      {"stops before the global default", 0, {10, 30}, 8, 3, 10},
      {"past the stops the global default", 0, {10, 30}, 8, 30, 32},
      {"negative interval: no regular stops", -1, {10}, 8, 12, 12},
      {"global default 0 stays", 0, {}, 0, 13, 13},
      {"far right stays in range", 8, {}, 8, INT32_MAX, INT32_MAX},
  };
  for (const auto& c : cases) {
    // Set for each row, since a row that leaves 0 here would affect the next.
    ZVTabStopList::SetGlobalTabStop(c.global);
    ZVTabStopList list(c.interval);
    for (int32_t s : c.stops) list.Add(s);
    EXPECT_EQ(list.NextTabStop(c.x), c.expect) << c.what;
  }
  ZVTabStopList::SetGlobalTabStop(0);
  EXPECT_EQ(ZVTabStopList::GetNextGlobalTabStop(13), 13);
}

TEST(ZVTabStopList, StopsStayUniqueAndSorted) {
  ZVTabStopList list;
  EXPECT_EQ(list.GetInterval(), 8);
  for (int32_t s : {30, 10, 30, 20}) list.Add(s);
  // Four adds leave three stops because the second 30 is dropped. This is an ASSERT since the Get
  // calls below need all three.
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.Get(0), 10);
  EXPECT_EQ(list.Get(2), 30);
  list.Remove(20);
  // Removing a stop that is not in the list changes nothing.
  list.Remove(99);
  EXPECT_EQ(list.GetCount(), 2);
  ZVTabStopList copy(list);
  // The copied stop at 30 wins over the interval of 8, which alone would give 16.
  EXPECT_EQ(copy.NextTabStop(10), 30);
}

TEST(ZVTabStopList, TextFormHasOneTabstopLinePerStop) {
  ZVTabStopList list(0);
  list.Add(30);
  list.Add(10);
  std::ostringstream text;
  obstream out(text);
  EXPECT_EQ(list.SerializeToText(out), 0);
  // The dialog text reader gives each line to SetTabStop: the first sets
  // the interval, the others add stops.
  EXPECT_EQ(text.str(), "\tTABSTOP 0\r\n\tTABSTOP 10\r\n\tTABSTOP 30\r\n");
}

TEST(ZVTextStreamAttribList, PositionEditsTable) {
  enum Op { kPush, kPop };
  const struct {
    const char* what;
    std::vector<int32_t> runs;
    Op op;
    int32_t p, n;
    std::vector<int32_t> positions;
    std::vector<uint32_t> colours;  // which runs survive (by foreground)
  } cases[] = {
      {"push keeps a run at p, moves one after it", {5, 6}, kPush, 5, 3, {5, 9}, {1, 2}},
      {"pop moves later runs down once", {0, 8, 9, 9}, kPop, 2, 3, {0, 5, 6}, {1, 2, 4}},
      {"pop at the start keeps the remaining text's run", {0, 3}, kPop, 0, 3, {0}, {2}},
      {"pop moves runs inside the range to p", {0, 3, 6}, kPop, 2, 2, {0, 2, 4}, {1, 2, 3}},
      {"pop of runs inside and at the end keeps the last", {0, 3, 4, 5}, kPop, 2, 3, {0, 2}, {1, 4}},
      {"pop of nothing changes nothing", {0, 4}, kPop, 1, 0, {0, 4}, {1, 2}},
  };
  for (const auto& c : cases) {
    ZVTextStreamAttribList runs;
    uint32_t colour = 1;
    for (int32_t p : c.runs) {
      ZVTextStreamAttrib run;
      run.pos = p;
      run.foreColor = colour++;
      runs.Append(run);
    }
    if (c.op == kPush) {
      // Only runs strictly after p move, so a run starting at p also takes in the inserted text.
      runs.PushPos(c.p, c.n);
    } else {
      // Runs from p to p + n land on p and later ones drop by n; where several meet, the last
      // survives. With {0, 8, 9, 9}, p 2 and n 3, both 9s become 6 and colour 4 stays.
      runs.PopPos(c.p, c.n);
    }
    EXPECT_EQ(Positions(runs), c.positions) << c.what;
    EXPECT_EQ(Colours(runs), c.colours) << c.what;
  }
}

TEST(ZVTextStreamAttribList, FindPosIterator) {
  // The answer is the index of the last run starting at or before the position, and the final run
  // has no end, so 1000 still gives 1.
  const ZVTextStreamAttribList runs = Runs({0, 10});
  for (int32_t p : {0, 5, 9}) EXPECT_EQ(runs.FindPosIterator(p), 0) << p;
  for (int32_t p : {10, 11, 1000}) EXPECT_EQ(runs.FindPosIterator(p), 1) << p;
  // Every run after the position, or no runs: the first place.
  EXPECT_EQ(Runs({4, 10}).FindPosIterator(2), 0);
  // An empty list also answers 0, so the result alone does not prove that a run exists there.
  EXPECT_EQ(ZVTextStreamAttribList().FindPosIterator(3), 0);
}

TEST(ZVTextStreamAttribList, ResetRangeSteps) {
  // The run after `from` starts after `to`: nothing moves.
  ZVTextStreamAttribList a = Runs({0, 2, 5});
  a.ResetRange(2, 3);
  EXPECT_EQ(Positions(a), (std::vector<int32_t>{0, 2, 5}));
  // No second run after it: the next run moves to `to`.
  ZVTextStreamAttribList b = Runs({0, 2, 5});
  b.ResetRange(2, 7);
  EXPECT_EQ(Positions(b), (std::vector<int32_t>{0, 2, 7}));
  // With a second run after it that does not start before `to`, the next
  // run goes, until one starts after `to`.
  ZVTextStreamAttribList c = Runs({0, 2, 4, 6, 9});
  // Run 4 goes because 6 is not before 6, then run 6 goes because 9 follows it; 9 lies past `to`,
  // which ends the loop.
  c.ResetRange(2, 6);
  EXPECT_EQ(Positions(c), (std::vector<int32_t>{0, 2, 9}));
  EXPECT_EQ(Colours(c), (std::vector<uint32_t>{1, 2, 5}));
}

TEST(ZVTextStreamAttribList, CopiesAreDeep) {
  ZVTextStreamAttribList a = Runs({0, 4});
  ZVTextStreamAttribList b;
  // Assigning to an existing list exercises operator=, not the copy constructor.
  b = a;
  a.SetFontForeColor(77);
  a.SetFontBackColor(9);
  EXPECT_EQ(Colours(b), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Colours(a), (std::vector<uint32_t>{77, 77}));
  EXPECT_EQ(a.Get(1)->backColor, 9u);
  int32_t at = 1;
  ZVTextStreamAttrib run;
  run.pos = 2;
  b.InsertAt(at, run);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(Positions(b), (std::vector<int32_t>{0, 2, 4}));
  // Only three runs exist, and an index past the end gives null.
  EXPECT_EQ(b.Get(5), nullptr);
}
