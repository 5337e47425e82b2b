// Distribution patterns: weighted selection and its draws, the list
// operations, percentages, neighbour adjustment and the stored form.

#include "rgsdistpattern.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bstream.h"
#include "glrandom.h"
#include "rgscell.h"
#include "rgsrecord_streams.h"
#include "rgsrnd.h"
#include "zvfourcc.h"

namespace {

// Gives ids in order, so a node's type tells its index: 3 gives "ND03" and 12 gives "ND12". Holds
// for 0 to 99; from 100 on the tens character is no longer a digit.
uint32_t TypeOf(int i) { return ZVMakeID('N', 'D', static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)); }

// Nodes ND00, ND01, ... with the given weights.
RGSDistributionPattern Weighted(const std::vector<int32_t>& weights) {
  RGSDistributionPattern p;
  // The weight is the constructor's fourth argument. Frequency and fragmentation stay 0, so the
  // nodes differ in type and weight alone.
  for (size_t i = 0; i < weights.size(); ++i) p.AddNode(RGSDistNode(TypeOf(static_cast<int>(i)), 0, 0, weights[i], true));
  return p;
}

// Builds a list in the given order and keeps duplicates, which the removal test depends on. Every
// node weighs 1.
RGSDistributionPattern OfTypes(const std::vector<uint32_t>& types) {
  RGSDistributionPattern p;
  for (uint32_t t : types) p.AddNode(RGSDistNode(t, 0, 0, 1, true));
  return p;
}

// Flattens the list so that one comparison checks length, order and content together.
std::vector<uint32_t> Types(const RGSDistributionPattern& p) {
  std::vector<uint32_t> types;
  for (int32_t i = 0; i < p.GetSize(); ++i) types.push_back(p.GetNode(i).GetType());
  return types;
}

using rgstest::ReadInto;
using rgstest::Stored;

// The head of a stored pattern "P" up to its node count.
std::string Head(int32_t freeSetup, int32_t multiPlayer, int32_t count) {
  // The flags go out as raw LONGs, so a test can store values other than 0 and 1. Callers append
  // the node bytes themselves, and nothing here ties their number to `count`.
  std::ostringstream os;
  obstream out(os);
  out.WriteZVID(ZVMakeID("P"));
  ZVString("p").serialize(out);
  out.WriteLONG(freeSetup);
  out.WriteLONG(multiPlayer);
  out.WriteLONG(count);
  return os.str();
}

// The random hook and both version ids are shared by all tests in the program. Without these
// resets, scripted answers, the draw count or an older node version set by one test would carry
// over into the next.
class RGSDistributionPatternTest : public testing::Test {
 protected:
  void SetUp() override { RGSRnd_ResetTestHook(); }
  void TearDown() override {
    RGSRnd_ResetTestHook();
    RGSDistNode::ResetVersionID();
    RGSDistributionPattern::ResetVersionID();
  }
};

// Traces for (3, 0, 2), whose running sums are 3, 3 and 5: a draw of 3 is reached at node 0, and a
// draw of 4 first at node 2. Node 1 adds nothing to the sum, so it can't be picked. A leading zero
// weight can be: with (0, 5) a draw of 0 is already reached by node 0's sum of 0.
TEST_F(RGSDistributionPatternTest, SelectionTakesTheFirstNodeWhoseRunningSumReachesTheDraw) {
  struct Case {
    std::vector<int32_t> weights;
    int32_t draw;
    int32_t index;
  } cases[] = {
      {{0, 5}, 0, 0},  {{0, 5}, 1, 1},    {{0, 5}, 4, 1},    {{3, 0, 2}, 0, 0},
      {{3, 0, 2}, 3, 0}, {{3, 0, 2}, 4, 2}, {{7}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weights of " << c.weights.size() << " nodes, draw " << c.draw);
    const RGSDistributionPattern p = Weighted(c.weights);
    RGSRnd_ResetTestHook();
    // Each selection uses up one answer, so the same draw is scripted again before the second
    // call. The reset above restarts the count, which makes 2 the total for this case alone.
    RGSRnd_ScriptAnswers({c.draw});
    EXPECT_EQ(p.MakeRandomIndexSelection(), c.index);
    RGSRnd_ScriptAnswers({c.draw});
    EXPECT_EQ(p.MakeRandomSelection().GetType(), TypeOf(c.index));
    EXPECT_EQ(RGSRnd_DrawCount(), 2);
  }
}

TEST_F(RGSDistributionPatternTest, SelectionDrawsOnceWithTheTotalAsBound) {
  // Unscripted, against a stream that was never hooked: the draw's bound is
  // the total weight, and (3, 0, 2) picks node 0 for 0..3 and node 2 for 4.
  const RGSDistributionPattern p = Weighted({3, 0, 2});
  // Both generators get the same seed, so `plain` predicts each draw as long as the two take the
  // same number of steps.
  RGSRnd().Seed(4711);
  GLRandom plain;
  plain.Seed(4711);
  // RandomN(5) gives 0 to 4, and four of those five values lead to node 0 although its weight is 3
  // of 5, because a draw equal to the running sum counts as reached.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(p.MakeRandomIndexSelection(), plain.RandomN(5) <= 3 ? 0 : 2);
  EXPECT_EQ(RGSRnd_DrawCount(), 50);
}

TEST_F(RGSDistributionPatternTest, ZeroWeightsAndEmptyPatternsStillDrawOnce) {
  const RGSDistributionPattern zeros = Weighted({0, 0});
  RGSRnd().Seed(99);
  GLRandom plain;
  plain.Seed(99);
  // The total is 0, and the first node's sum of 0 already reaches a draw of 0.
  EXPECT_EQ(zeros.MakeRandomSelection().GetType(), TypeOf(0));
  EXPECT_EQ(RGSRnd_DrawCount(), 1);

  const RGSDistributionPattern empty;
  // An empty pattern also answers 0, so the index by itself doesn't show that a node exists.
  EXPECT_EQ(empty.MakeRandomIndexSelection(), 0);
  EXPECT_EQ(RGSRnd_DrawCount(), 2);
  // A pattern missing from the data arrives empty: the shared "NONE" node,
  // not a failure.
  const RGSDistNode& none = empty.MakeRandomSelection();
  // Comparing addresses shows that both calls return the same shared object, not two equal nodes.
  EXPECT_EQ(&none, &empty.GetNode(0));
  EXPECT_EQ(none.GetType(), ZVMakeID("NONE"));
  EXPECT_EQ(RGSRnd_DrawCount(), 3);
  // Each of the three advanced the stream by one step.
  plain.RandomN(0);
  plain.RandomN(0);
  plain.RandomN(0);
  // A wide bound makes it very unlikely that streams out of step would agree by chance.
  EXPECT_EQ(RGSRnd().RandomN(1000000), plain.RandomN(1000000));
}

TEST_F(RGSDistributionPatternTest, Defaults) {
  const RGSDistributionPattern p;
  EXPECT_EQ(p.GetPatternType(), 9);
  EXPECT_EQ(p.GetID(), ZVMakeID("NONE"));
  EXPECT_TRUE(p.GetName() == "none");
  EXPECT_TRUE(p.GetDesc() == "default");
  EXPECT_FALSE(p.GetFreeSetup());
  EXPECT_FALSE(p.GetMultiPlayer());
  EXPECT_TRUE(p.IsEmpty());
  // Index 0 is allowed on an empty pattern and gives the "NONE" node; other indices outside the
  // list throw.
  EXPECT_EQ(p.GetNode(0).GetType(), ZVMakeID("NONE"));
  EXPECT_EQ(p.GetNode(0).GetDistribution(), 0);
  EXPECT_EQ(RGSDistributionPattern::versionID, ZVMakeID("RGC1"));
}

// A refused value leaves the earlier type in place, here the default of 9.
TEST_F(RGSDistributionPatternTest, PatternTypeAcceptsZeroToTen) {
  struct Case {
    int32_t type;
    bool accepted;
    int32_t after;
  } cases[] = {{10, true, 10}, {0, true, 0}, {11, false, 9}, {-1, false, 9}};
  for (const Case& c : cases) {
    RGSDistributionPattern p;
    EXPECT_EQ(p.SetPatternType(c.type), c.accepted) << c.type;
    EXPECT_EQ(p.GetPatternType(), c.after) << c.type;
  }
}

TEST_F(RGSDistributionPatternTest, IndexingOutsideTheList) {
  const RGSDistributionPattern p = Weighted({1, 2});
  EXPECT_EQ(p[1].GetType(), TypeOf(1));
  // The two accessors differ just past the end: operator[] hands back a "NONE" node, while GetNode
  // throws.
  EXPECT_EQ(p[2].GetType(), ZVMakeID("NONE"));
  EXPECT_NE(&p[2], &RGSDistributionPattern().GetNode(0));  // the second shared node
  EXPECT_THROW(p[-1], std::out_of_range);
  // GetNode prints a line before it throws, so capturing has to start ahead of the two calls.
  testing::internal::CaptureStdout();
  EXPECT_THROW(p.GetNode(2), std::out_of_range);
  EXPECT_THROW(p.GetNode(-1), std::out_of_range);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "index out of bounds in GetNode\nindex out of bounds in GetNode\n");
}

TEST_F(RGSDistributionPatternTest, RemovingNodes) {
  const uint32_t A = ZVMakeID("A"), B = ZVMakeID("B"), C = ZVMakeID("C");
  // One pass that does not look again at the node moving into place.
  RGSDistributionPattern p = OfTypes({A, A, B});
  // Removing the A at index 0 moves the second A into its place, and the scan goes on at index 1,
  // where B now stands. One A therefore survives.
  EXPECT_TRUE(p.RemoveNodesOfType(A));
  EXPECT_EQ(Types(p), (std::vector<uint32_t>{A, B}));
  EXPECT_FALSE(p.RemoveNodesOfType(C));
  EXPECT_TRUE(OfTypes({A, B, A}).RemoveNodesOfType(A));

  RGSDistributionPattern q = OfTypes({A, B, C});
  EXPECT_FALSE(q.RemoveNode(0));  // the first node stays
  EXPECT_FALSE(q.RemoveNode(3));
  EXPECT_FALSE(q.RemoveNode(-1));
  EXPECT_TRUE(q.RemoveNode(2));
  EXPECT_EQ(Types(q), (std::vector<uint32_t>{A, B}));
  EXPECT_TRUE(q.Contains(B));
  EXPECT_FALSE(q.Contains(C));
}

TEST_F(RGSDistributionPatternTest, Percentages) {
  const RGSDistributionPattern p = Weighted({1, 1, 2});
  // The share is weight * 100 / total, here 1 * 100 / 4 = 25. An index outside the list gives 0
  // and doesn't throw.
  EXPECT_EQ(p.CalculateDistributionPercentage(0), 25);
  EXPECT_EQ(p.CalculateDistributionPercentage(1), 25);
  EXPECT_EQ(p.CalculateDistributionPercentage(2), 50);
  EXPECT_EQ(p.CalculateDistributionPercentage(3), 0);
  EXPECT_EQ(p.CalculateDistributionPercentage(-1), 0);
  // Truncated, not rounded: 2/3 is 66.
  EXPECT_EQ(Weighted({2, 1}).CalculateDistributionPercentage(0), 66);
  EXPECT_EQ(Weighted({0, 4}).CalculateDistributionPercentage(0), 0);
  // Weights from data that cancel out have no share to give.
  EXPECT_EQ(Weighted({5, -5}).CalculateDistributionPercentage(0), 0);
}

TEST_F(RGSDistributionPatternTest, AdjustDistStrengthensOnlyTheSecondNode) {
  const uint32_t grass = ZVMakeID("GRAS"), rock = ZVMakeID("ROCK");
  RGSDistributionPattern p;
  p.AddNode(RGSDistNode(grass, 4, 0, 10, true));
  p.AddNode(RGSDistNode(rock, 3, 0, 2, true));
  // Each match adds the node's frequency to its weight, so two calls take rock from 2 to 5 to 8.
  // The cell's second value, 0 or 7, makes no difference.
  EXPECT_TRUE(p.AdjustDist(RGSCell(rock, 0)));
  EXPECT_TRUE(p.AdjustDist(RGSCell(rock, 7)));
  EXPECT_EQ(p.GetNode(1).GetDistribution(), 8);
  EXPECT_FALSE(p.AdjustDist(RGSCell(grass, 0)));  // the first node never gains
  EXPECT_EQ(p.GetNode(0).GetDistribution(), 10);
  EXPECT_EQ(p.GetNode(1).GetDistribution(), 8);

  // Too few nodes to have a second: false, not a failure.
  RGSDistributionPattern one;
  one.AddNode(RGSDistNode(rock, 3, 0, 2, true));
  EXPECT_FALSE(one.AdjustDist(RGSCell(rock, 0)));
  EXPECT_EQ(one.GetNode(0).GetDistribution(), 2);
  EXPECT_FALSE(RGSDistributionPattern().AdjustDist(RGSCell()));
}

TEST_F(RGSDistributionPatternTest, StoredFormRoundTripsButForTypeAndDescription) {
  RGSDistributionPattern p = Weighted({3, 0, 2});
  p.SetID(ZVMakeID("TRN1"));
  p.SetName("Forest floor");
  p.SetDesc("not stored");
  p.SetMultiPlayer(true);
  p.SetPatternType(4);

  RGSDistributionPattern back;
  // 2 differs from both the default 9 and the written 4, so finding it afterwards shows that the
  // reader leaves the type alone.
  back.SetPatternType(2);
  back.AddNode(RGSDistNode());  // emptied by the reader
  ASSERT_EQ(ReadInto(back, Stored(p)), 0);
  EXPECT_EQ(back.GetID(), ZVMakeID("TRN1"));
  EXPECT_TRUE(back.GetName() == "Forest floor");
  // The description isn't stored; the reader fills it with the name.
  EXPECT_TRUE(back.GetDesc() == "Forest floor");
  EXPECT_FALSE(back.GetFreeSetup());
  EXPECT_TRUE(back.GetMultiPlayer());
  EXPECT_EQ(back.GetPatternType(), 2);
  ASSERT_EQ(back.GetSize(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(back.GetNode(i) == p.GetNode(i)) << i;
}

TEST_F(RGSDistributionPatternTest, FlagsStoredAsAnyNonzeroReadTrue) {
  RGSDistributionPattern p;
  ASSERT_EQ(ReadInto(p, Head(2, -1, 0)), 0);
  EXPECT_TRUE(p.GetFreeSetup());
  EXPECT_TRUE(p.GetMultiPlayer());
}

TEST_F(RGSDistributionPatternTest, OlderNodesInAPatternComeOutWithDefaults) {
  std::ostringstream os;
  {
    obstream out(os);
    for (int i = 0; i < 2; ++i) {
      // Each node here is a type and three LONGs, 16 bytes: weight 5, fragmentation 1, frequency
      // 2.
      out.WriteZVID(TypeOf(i));
      for (int32_t v : {5, 1, 2}) out.WriteLONG(v);
    }
  }
  // The node version must be set before reading, since it decides how many fields each node takes.
  // With the newest form the first node would run on into the second.
  RGSDistNode::versionID = ZVMakeID("RGC1");
  RGSDistributionPattern p;
  ASSERT_EQ(ReadInto(p, Head(0, 0, 2) + os.str()), 0);
  ASSERT_EQ(p.GetSize(), 2);
  EXPECT_EQ(p.GetNode(1).GetType(), TypeOf(1));
  EXPECT_TRUE(p.GetNode(1).GetOverlayFlag());
  EXPECT_EQ(p.GetNode(1).GetArtificeOverride(), 0);
}

TEST_F(RGSDistributionPatternTest, BadCountsAndCutStreamsAreErrorsWithoutInventedNodes) {
  // A complete node in the newest form takes 24 bytes.
  const std::string oneNode = Stored(RGSDistNode(TypeOf(0), 0, 0, 6, true));
  struct Case {
    const char* what;
    std::string bytes;
    bool seekable;
    int32_t nodes;  // complete nodes read before the error
  } cases[] = {
      {"negative count", Head(1, 0, -1) + oneNode, true, 0},
      {"2^30 nodes in 40 bytes", Head(1, 0, 1 << 30) + oneNode.substr(0, 22), true, 0},
      {"cut inside the second node", Head(1, 0, 2) + oneNode + oneNode.substr(0, 10), true, 0},
      {"2^30 nodes, size unknown", Head(1, 0, 1 << 30) + oneNode.substr(0, 22), false, 0},
      {"cut inside the second node, size unknown", Head(1, 0, 2) + oneNode + oneNode.substr(0, 10), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGSDistributionPattern p;
    // With a known size the count can be checked against the bytes left: two nodes need 48 and 34
    // remain, so none is read. With the size unknown, the first node is read and kept, and the cut
    // one is not added.
    EXPECT_NE(ReadInto(p, c.bytes, c.seekable), 0);
    EXPECT_EQ(p.GetSize(), c.nodes);
  }
  // The head takes 18 bytes: 4 for the id, 2 for the name and 12 for three LONGs. With 22 bytes of
  // node that makes the 40 named in the case.
  EXPECT_EQ((Head(1, 0, 1 << 30) + oneNode.substr(0, 22)).size(), 40u);
}

}  // namespace
