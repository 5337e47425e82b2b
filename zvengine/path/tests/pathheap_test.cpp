// The searches' heap: the order it gives equal keys is part of the game's
// lock-step behaviour, so these cases are worked out by hand from its rules
// (push rises past greater parents only; pop takes the right child unless
// the left one is strictly smaller; remove shifts and rebuilds).

#include "pathheap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pathgrid.h"

namespace pathheaptest {

struct Heap {
  explicit Heap(const std::vector<int32_t>& totals) : nodes(totals.size()) {
    for (size_t i = 0; i < totals.size(); ++i) {
      nodes[i].totalCost = totals[i];
      nodes[i].x = static_cast<int32_t>(i);
      pathheap::Push(a, &nodes[i], PathNode::CompareNodes);
    }
  }
  std::string Order() const {  // node numbers in array order
    std::string s;
    for (const PathNode* n : a) s += std::to_string(n->x);
    return s;
  }
  std::string PopAll() {
    std::string s;
    while (PathNode* n = pathheap::Pop(a, PathNode::CompareNodes)) s += std::to_string(n->x);
    return s;
  }
  std::vector<PathNode> nodes;
  std::vector<PathNode*> a;
};

TEST(PathHeap, EqualKeysComeOutInTheFixedOrder) {
  const struct {
    std::vector<int32_t> totals;
    const char* array;  // after the pushes
    const char* pops;
  } cases[] = {
      {{1, 2, 2, 2, 2}, "01234", "02413"},
      {{5, 4, 3, 2, 1}, "43102", "43210"},
      {{2, 2, 2}, "012", "012"},
      {{3, 1, 1, 1}, "1320", "1230"},
  };
  for (const auto& c : cases) {
    Heap h(c.totals);
    EXPECT_EQ(h.Order(), c.array);
    EXPECT_EQ(h.PopAll(), c.pops);
  }
}

TEST(PathHeap, RemoveShiftsAndRebuildsFromTheLastParent) {
  Heap h({1, 3, 2, 3, 2});
  ASSERT_EQ(h.Order(), "04231");
  EXPECT_TRUE(pathheap::Remove(h.a, &h.nodes[0], PathNode::CompareNodes));
  // The rebuild brings node 2 above node 4, though their keys are equal.
  EXPECT_EQ(h.Order(), "2431");
  EXPECT_FALSE(pathheap::Remove(h.a, &h.nodes[0], PathNode::CompareNodes));
  EXPECT_EQ(h.PopAll(), "2413");
}

}  // namespace pathheaptest
