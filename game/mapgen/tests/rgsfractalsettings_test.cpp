// Fractal settings: the scale table against its definition, the exponent's
// clamping and quantisation, and the stored form.

#include "rgsfractalsettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "rgsrecord_streams.h"
#include "zvfourcc.h"

namespace {

zvFixed Raw(int32_t v) { return zvFixed::FromRaw(v); }

zvFixed FromText(const char* text) {
  zvFixed f;
  f = ZVString(text);
  return f;
}

TEST(RGSFractalSettingsTest, Defaults) {
  const RGSFractalSettings s;
  EXPECT_EQ(s.GetHurstExponent(), Raw(0x8000));
  EXPECT_EQ(s.GetHurstScale(), FromText("0.840896"));
  EXPECT_EQ(s.GetMaxOffset(), Raw(10 << 16));
  EXPECT_EQ(s.GetID(), ZVMakeID("NONE"));
  EXPECT_TRUE(s.GetName() == "none");
}

TEST(RGSFractalSettingsTest, ExponentIsClampedAndCutToHundredths) {
  struct Case {
    int32_t exponent;
    int32_t stored;
    const char* scale;
  } cases[] = {
      {0x18000, 0x10000, "0.707107"},  // 1.5
      {-0x4000, 0, "1.000000"},        // -0.25
      {0x8000, 0x8000, "0.840896"},    // exactly 0.5: T[50]
      {0x4A3D, 0x4A3D, "0.907519"},    // just below 0.29: T[28], not T[29]
      {0x10000, 0x10000, "0.707107"},
      {0x7FFFFFFF, 0x10000, "0.707107"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.exponent);
    RGSFractalSettings set;
    set.SetHurstExponent(Raw(c.exponent));
    EXPECT_EQ(set.GetHurstExponent(), Raw(c.stored));
    EXPECT_EQ(set.GetHurstScale(), FromText(c.scale));
    // The value constructor clamps the same way, so no exponent indexes
    // past the table.
    const RGSFractalSettings built(Raw(c.exponent), Raw(3 << 16), ZVMakeID("FRC1"), "hills");
    EXPECT_EQ(built.GetHurstExponent(), Raw(c.stored));
    EXPECT_EQ(built.GetHurstScale(), FromText(c.scale));
    EXPECT_EQ(built.GetMaxOffset(), Raw(3 << 16));
  }
}

TEST(RGSFractalSettingsTest, TableIsTwoToTheMinusIOver200SaveFiveEntries) {
  // These five stand one unit higher in the sixth decimal than rounding
  // gives; the released maps were made with them.
  const std::set<int> higher = {66, 74, 75, 83, 101};
  for (int i = 0; i < RGSFractalSettings::kScaleTextCount; ++i) {
    SCOPED_TRACE(i);
    long micro = std::lround(std::pow(2.0, -i / 200.0) * 1e6);
    if (higher.count(i) != 0) ++micro;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%ld.%06ld", micro / 1000000, micro % 1000000);
    ASSERT_STREQ(RGSFractalSettings::ScaleText(i), expected);
    // The exponent i hundredths (rounded up to the next 16.16 word) looks
    // up that entry, converted from its text. The clamp to 1.0 leaves the
    // last entry out of reach.
    if (i > 100) continue;
    RGSFractalSettings s;
    s.SetHurstExponent(Raw((i * 65536 + 99) / 100));
    EXPECT_EQ(s.GetHurstScale(), FromText(expected));
  }
  EXPECT_EQ(RGSFractalSettings::ScaleText(-1), nullptr);
  EXPECT_EQ(RGSFractalSettings::ScaleText(102), nullptr);
}

TEST(RGSFractalSettingsTest, StoredFormKeepsTheStoredScale) {
  RGSFractalSettings s(Raw(0x8000), Raw(7 << 16), ZVMakeID("FRC2"), "ridges");
  const std::string bytes = rgstest::Stored(s);
  ASSERT_EQ(bytes, rgstest::Id(ZVMakeID("FRC2")) + rgstest::Text("ridges") +
                       rgstest::Longs({0x8000, FromText("0.840896").v, 7 << 16}));

  // A scale that does not follow from the exponent is kept as stored.
  const std::string odd =
      rgstest::Id(ZVMakeID("FRC3")) + rgstest::Text("odd") + rgstest::Longs({0x4000, 0x1234, -(2 << 16)});
  RGSFractalSettings back;
  ASSERT_EQ(rgstest::ReadInto(back, odd), 0);
  EXPECT_EQ(back.GetID(), ZVMakeID("FRC3"));
  EXPECT_TRUE(back.GetName() == "odd");
  EXPECT_EQ(back.GetHurstExponent(), Raw(0x4000));
  EXPECT_EQ(back.GetHurstScale(), Raw(0x1234));
  EXPECT_EQ(back.GetMaxOffset(), Raw(-(2 << 16)));
  EXPECT_EQ(rgstest::Stored(back), odd);
}

}  // namespace
