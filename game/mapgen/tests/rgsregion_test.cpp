// Regions: defaults, the value constructor's argument order and the stored
// form.

#include "rgsregion.h"

#include <gtest/gtest.h>

#include "rgsrecord_streams.h"
#include "zvfourcc.h"

namespace {

// Checks a region's default values and its stored form, which is written from a region with seven
// distinct values, compared byte for byte and read back into a default region.
TEST(RGSRegionTest, Defaults) {
  const RGSRegion r;
  EXPECT_EQ(r.GetRegionType(), ZVMakeID("NONE"));
  EXPECT_EQ(r.GetRegionLandscapePattern(), ZVMakeID("NONE"));
  EXPECT_EQ(r.GetRegionTerrainPattern(), ZVMakeID("NONE"));
  EXPECT_EQ(r.GetRegionFractalSettings(), ZVMakeID("NONE"));
  EXPECT_TRUE(r.GetName() == "none");
  EXPECT_EQ(r.GetRegionDist(), 0);
  EXPECT_EQ(r.GetReserved(), 0);
}

TEST(RGSRegionTest, StoredFormHoldsTheSevenFieldsInOrder) {
  // The constructor takes terrain before landscape; the stored form has
  // landscape first.
  const RGSRegion r(ZVMakeID("FRST"), "Forest", 40, -7, ZVMakeID("TERR"), ZVMakeID("LAND"), ZVMakeID("FRAC"));
  const std::string bytes = rgstest::Stored(r);
  // Distance and reserved value are the third and fourth constructor arguments but are stored
  // last, after the three pattern IDs. Distinct IDs make any swap of two fields show up.
  EXPECT_EQ(bytes, rgstest::Id(ZVMakeID("FRST")) + rgstest::Text("Forest") + rgstest::Id(ZVMakeID("LAND")) +
                       rgstest::Id(ZVMakeID("TERR")) + rgstest::Id(ZVMakeID("FRAC")) + rgstest::Longs({40, -7}));
  RGSRegion back;
  ASSERT_EQ(rgstest::ReadInto(back, bytes), 0);
  EXPECT_EQ(back.GetRegionType(), ZVMakeID("FRST"));
  EXPECT_TRUE(back.GetName() == "Forest");
  EXPECT_EQ(back.GetRegionLandscapePattern(), ZVMakeID("LAND"));
  EXPECT_EQ(back.GetRegionTerrainPattern(), ZVMakeID("TERR"));
  EXPECT_EQ(back.GetRegionFractalSettings(), ZVMakeID("FRAC"));
  EXPECT_EQ(back.GetRegionDist(), 40);
  EXPECT_EQ(back.GetReserved(), -7);
  // Cut short: the stream says so.
  RGSRegion cut;
  // Dropping two bytes cuts into the last long, the reserved value, so the six fields before it
  // are whole and the error must come from the final read.
  EXPECT_NE(rgstest::ReadInto(cut, bytes.substr(0, bytes.size() - 2)), 0);
}

}  // namespace
