/*
 * Checks the ordering, bounds and not-found rules of the containers, and the string's
 * case-insensitive matching.
 */
#include <gtest/gtest.h>

#include "rw/cstring.h"
#include "rw/tvordvec.h"

TEST(RWCollections, OrderedVectorKeepsInsertionOrderAndChecksBounds) {
  RWTValOrderedVector<int> v;
  v.append(3);
  v.append(1);
  // Position 1 lies between the two values, giving 3, 2, 1.
  v.insertAt(1, 2);
  ASSERT_EQ(v.entries(), 3u);
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v.index(1), 2u);
  EXPECT_EQ(v.index(9), RW_NPOS);
  EXPECT_EQ(v.removeAt(0), 3);
  // Two elements remain after the removal, so positions 5 and 7 are both out of range.
  EXPECT_THROW(v[5], std::out_of_range);
  EXPECT_THROW(v.insertAt(7, 1), std::out_of_range);
}

TEST(RWCollections, SortedVectorAndMap) {
  RWTValSortedVector<int> s;
  for (int x : {5, 1, 3, 3}) s.insert(x);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[3], 5);
  // The sorted contents are 1, 3, 3, 5, and the first of the equal values is reported.
  EXPECT_EQ(s.index(3), 1u);
  EXPECT_FALSE(s.contains(4));

  RWTValMap<int, int> m;
  m.insertKeyAndValue(1, 10);
  m.insertKeyAndValue(1, 11);
  int out = 0;
  EXPECT_TRUE(m.findValue(1, out));
  EXPECT_EQ(out, 11);
  EXPECT_FALSE(m.findValue(2, out));
}

TEST(RWCollections, CStringCaseInsensitiveSearch) {
  RWCString s("Hello");
  EXPECT_EQ(s.index("LL", 0, RWCString::ignoreCase), 2u);
  EXPECT_EQ(s.index("LL"), std::string::npos);
  EXPECT_EQ(s.compareTo("hello", RWCString::ignoreCase), 0);
}
