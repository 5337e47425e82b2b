// Palette arrays: growing, darkening, copying and releasing.

#include <gtest/gtest.h>

#include "tempfolder_fixture.h"
#include "zvcolor.h"
#include "zvpalettearray.h"

namespace {

// The lightness factor palette k was darkened with, read back from a
// mid-grey (lightness 128/256 = 0.5) in palette 0.
double Factor(ZVPaletteArray& a, int32_t k) {
  const uint8_t* e = a.GetIndexed(k)->GetEntry(10);
  return e[0] / 256.0 / 0.5;
}

void ExpectFactors(ZVPaletteArray& a, std::vector<double> factors, const char* what) {
  ASSERT_EQ(a.GetCount(), static_cast<int32_t>(factors.size()) + 1) << what;
  for (size_t k = 0; k < factors.size(); ++k)
    EXPECT_NEAR(Factor(a, static_cast<int32_t>(k + 1)), factors[k], 1.0 / 128) << what << " palette " << k + 1;
}

}  // namespace

TEST(ZVPaletteArray, DarkeningSteps) {
  ZVPaletteArray a(1);
  a.GetIndexed(0)->SetRGB(10, 128, 128, 128);
  a.GetIndexed(0)->SetRGB(20, 200, 40, 40);

  a.MakeDarkenedArray(30, 0);
  EXPECT_EQ(a.GetCount(), 1);
  EXPECT_EQ(a.GetDarkenedPercent(), -1);
  EXPECT_FALSE(a.IsDarkened());

  a.MakeDarkenedArray(30, 4);
  EXPECT_EQ(a.GetDarkenedPercent(), 30);
  EXPECT_TRUE(a.IsDarkened());
  ExpectFactors(a, {0.767, 0.533, 0.3}, "30 percent, 4 palettes");
  // Hue and saturation stay: the red stays red, only darker.
  const uint8_t* red = a.GetIndexed(3)->GetEntry(20);
  EXPECT_LT(red[0], 200 * 0.4);
  EXPECT_GT(red[0], red[1] * 4);

  a.GetIndexed(1)->SetRGB(10, 1, 2, 3);  // a mark: the same call changes nothing
  a.MakeDarkenedArray(30, 4);
  EXPECT_EQ(a.GetIndexed(1)->GetEntry(10)[0], 1);
  a.MakeDarkenedArray(50, 4);
  ExpectFactors(a, {0.833, 0.667, 0.5}, "50 percent, 4 palettes");
  a.MakeDarkenedArray(30, 6);
  ExpectFactors(a, {0.86, 0.72, 0.58, 0.44, 0.3}, "30 percent, 6 palettes");

  // Growing with the stored percent darkens the new palettes too (they
  // used to stay cleared and draw grey) and refits the old ones.
  a.MakeDarkenedArray(30, 8);
  ExpectFactors(a, {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3}, "30 percent grown to 8");
}

TEST(ZVPaletteArray, DarkeningACollapsedPaletteWritesColoursAgain) {
  ZVPaletteArray a(3);
  a.GetIndexed(0)->SetRGB(10, 128, 128, 128);
  a.MakeDarkenedArray(40, 0);
  a.GetIndexed(2)->Collapse(ZVPalette::kFormat565);  // drawn once
  a.MakeDarkenedArray(20, 0);
  EXPECT_EQ(a.GetIndexed(2)->GetFormat(), ZVPalette::kFormatRGB);
  ExpectFactors(a, {0.6, 0.2}, "20 percent after a collapse");
}

TEST(ZVPaletteArray, GrowCopyAndRelease) {
  ZVPaletteArray* a = new ZVPaletteArray(2);
  a->GetIndexed(1)->SetRGB(0, 9, 8, 7);
  EXPECT_EQ(a->InflateArray(1), 1);
  EXPECT_EQ(a->GetCount(), 2);
  EXPECT_EQ(a->InflateArray(5), 1);
  EXPECT_EQ(a->GetCount(), 5);
  EXPECT_EQ(a->GetIndexed(1)->IndexToRGB(0), 0x80090807u);
  EXPECT_EQ(a->GetIndexed(4)->IndexToRGB(7), 0x80070707u);  // a default palette
  EXPECT_EQ(a->GetIndexed(5), nullptr);
  EXPECT_EQ(a->GetIndexed(-1), nullptr);

  a->MakeDarkenedArray(50, 0);
  a->Reference();
  ZVPaletteArray copy(*a);
  EXPECT_EQ(copy.GetRefCount(), 0);
  EXPECT_EQ(copy.GetLibEntry(), nullptr);
  EXPECT_EQ(copy.GetDarkenedPercent(), 50);
  EXPECT_EQ(copy.GetIndexed(4)->IndexToRGB(1), a->GetIndexed(4)->IndexToRGB(1));

  a->Reference();
  EXPECT_EQ(a->Release(), 0);  // one reference left
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_EQ(a->Release(), 1);  // deleted
  ZVPaletteArray empty;
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(empty.GetIndexed(0), nullptr);
}

using ZVPaletteArrayDeathTest = TempHomeTest;

TEST_F(ZVPaletteArrayDeathTest, DestroyingAReferencedArrayIsFatal) {
  EXPECT_EXIT(
      {
        ZVPaletteArray a(1);
        a.Reference();
      },
      ::testing::ExitedWithCode(255), "debug_chk, line 56, file zvpalettearray");
}
