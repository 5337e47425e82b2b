// Mission players: keeping force indices in step with the layout, and the
// stored form with its in-use rule and bounded force count.

#include "rgsplayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "bstream.h"
#include "gs_recorderrors.h"
#include "rgsrecord_streams.h"

namespace {

// Builds players from plain lists of forces and reads them back by position, so that a removal or
// a load can be checked as a whole list. The removal tests tell apart the call that closes the gap
// in the numbering from the one that leaves other values alone. The stream tests write a player to
// bytes, compare these with a layout built by hand, and read good and damaged bytes into players
// that already hold other values.
RGSPlayer WithForces(const std::vector<int32_t>& forces) {
  RGSPlayer p;
  for (int32_t f : forces) p.AddForce(f);
  return p;
}

std::vector<int32_t> Forces(const RGSPlayer& p) {
  std::vector<int32_t> forces;
  // Position 0 lies outside the range the lookup honours, but its fallback is the first force, so
  // counting from 0 still lists them all in order.
  for (int32_t i = 0; i < p.GetNumberOfForces(); ++i) forces.push_back(p.GetForceByIndex(i));
  return forces;
}

TEST(RGSPlayerTest, Defaults) {
  const RGSPlayer p;
  EXPECT_FALSE(p.InUse());
  EXPECT_EQ(p.GetGold(), 0);
  EXPECT_EQ(p.GetCrystals(), 0);
  EXPECT_EQ(p.GetNumberOfForces(), 0);
  EXPECT_TRUE(p.GetName() == "none");
}

TEST(RGSPlayerTest, RemovingForces) {
  struct Case {
    const char* what;
    std::vector<int32_t> before;
    bool deleteOne;  // DeleteForce, else RemoveForceByIndex
    int32_t index;
    std::vector<int32_t> after;
  } cases[] = {
      {"the first 2 goes, 3 and 5 move down", {0, 2, 3, 5}, true, 2, {0, 2, 4}},
      {"absent and nothing above", {1, 3}, true, 4, {1, 3}},
      {"absent, the ones above still move", {1, 5}, true, 3, {1, 4}},
      {"every 2 goes, nothing moves", {2, 2, 7}, false, 2, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGSPlayer p = WithForces(c.before);
    if (c.deleteOne)
      p.DeleteForce(c.index);
    else
      p.RemoveForceByIndex(c.index);
    EXPECT_EQ(Forces(p), c.after);
  }
}

TEST(RGSPlayerTest, ForceByIndexOutsideOneToCountGivesTheFirst) {
  const RGSPlayer p = WithForces({4, 6, 9});
  // For three forces only positions 1 and 2 are looked up; 3 equals the count and already falls
  // back to the first force, 4.
  for (int32_t position : {0, -1, 3, 100}) EXPECT_EQ(p.GetForceByIndex(position), 4) << position;
  EXPECT_EQ(p.GetForceByIndex(1), 6);
  EXPECT_EQ(p.GetForceByIndex(2), 9);
  EXPECT_TRUE(p.Owns(9));
  EXPECT_FALSE(p.Owns(5));
  EXPECT_EQ(RGSPlayer().GetForceByIndex(0), 0);  // none owned: no fault
}

TEST(RGSPlayerTest, StoredFormRoundTripsAndOnlyOneIsInUse) {
  RGSPlayer p = WithForces({3, 1});
  p.SetName("Lord Gray");
  p.SetUse(true);
  p.SetGold(1500);
  p.SetCrystals(-2);
  const std::string bytes = rgstest::Stored(p);
  // After the name come the use flag 1, the gold, the crystals, the force count 2 and then the
  // forces in the order they were added, unsorted.
  EXPECT_EQ(bytes, rgstest::Text("Lord Gray") + rgstest::Longs({1, 1500, -2, 2, 3, 1}));
  RGSPlayer back = WithForces({8, 8, 8});  // emptied by the reader
  ASSERT_EQ(rgstest::ReadInto(back, bytes), 0);
  EXPECT_TRUE(back.InUse());
  EXPECT_EQ(back.GetGold(), 1500);
  EXPECT_EQ(back.GetCrystals(), -2);
  EXPECT_TRUE(back.GetName() == "Lord Gray");
  EXPECT_EQ(Forces(back), (std::vector<int32_t>{3, 1}));

  // Only a stored 1 means in use. The flag is set beforehand so that the check fails if the reader
  // leaves it untouched, and the last 0 is an empty force list.
  for (int32_t stored : {2, -1, 0}) {
    RGSPlayer q;
    q.SetUse(true);
    ASSERT_EQ(rgstest::ReadInto(q, rgstest::Text("x") + rgstest::Longs({stored, 0, 0, 0})), 0);
    EXPECT_FALSE(q.InUse()) << stored;
  }
}

TEST(RGSPlayerTest, BadForceCountsAreErrorsWithoutInventedForces) {
  const std::string head = rgstest::Text("p") + rgstest::Longs({1, 0, 0});
  struct Case {
    const char* what;
    std::string bytes;
    bool seekable;
    int32_t error;
    int32_t forces;
  } cases[] = {
      {"2^30 forces in 8 bytes", head + rgstest::Longs({1 << 30, 5, 6}), true, kBStreamErrEOF, 0},
      {"2^30 forces, size unknown", head + rgstest::Longs({1 << 30, 5, 6}), false, kBStreamErrEOF, 2},
      {"negative count", head + rgstest::Longs({-1, 5}), true, kGSRecordBadValue, 0},
      {"cut inside the second force", head + rgstest::Longs({2, 5}) + "\x01\x02", false, kBStreamErrEOF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGSPlayer p;
    // The same bytes with a count of 2^30 leave no force when the stream can seek and the two
    // whole ones when it cannot, so a reader must not size its list by the count alone.
    EXPECT_EQ(rgstest::ReadInto(p, c.bytes, c.seekable), c.error);
    EXPECT_EQ(p.GetNumberOfForces(), c.forces);
  }
}

}  // namespace
