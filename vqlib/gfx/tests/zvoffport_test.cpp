// Offports and the offport manager: row layout, clipped blits, fills, the
// 16-bit conversions and alpha, reference counting, formats and the active
// offport stack.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dclip.h"
#include "tempfolder_fixture.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"

namespace {

// Copied out with memcpy because GetSurfacePtr hands back a byte pointer. The result is in the
// machine's own byte order, which is how the 16-bit expectations below are written.
uint16_t Get16(const ZVOffport& o, int32_t x, int32_t y) {
  uint16_t v;
  std::memcpy(&v, o.GetSurfacePtr(x, y), 2);
  return v;
}

void Put16(ZVOffport& o, int32_t x, int32_t y, uint16_t v) { std::memcpy(o.GetSurfacePtr(x, y), &v, 2); }

// Each pixel of an 8-bit offport holds x + 16·y.
void Number(ZVOffport& o) {
  // In the 8 by 8 source used below the largest value is 7 + 16 * 7 = 119, so each pixel has its
  // own value and a shifted copy shows at once. Offports over 16 pixels wide would repeat values.
  for (int32_t y = 0; y < o.GetHeight(); ++y)
    for (int32_t x = 0; x < o.GetWidth(); ++x) *o.GetSurfacePtr(x, y) = static_cast<uint8_t>(x + 16 * y);
}

// The initializers read both globals before the constructor's body overwrites them, and the
// destructor puts them back. A test that leaves early through a failed ASSERT therefore doesn't
// pass its display settings on to the next one.
class DisplayFormat {
 public:
  DisplayFormat(int32_t format, int32_t depth) : mFormat(glUsePixFormat), mDepth(glUsePixDepth) {
    glUsePixFormat = format;
    glUsePixDepth = depth;
  }
  ~DisplayFormat() {
    glUsePixFormat = mFormat;
    glUsePixDepth = mDepth;
  }

 private:
  int32_t mFormat, mDepth;
};

}  // namespace

TEST(ZVOffport, RowsAreWordAligned) {
  // Row bytes are the width times the pixel size, rounded up to a multiple of four: 10 * 1 gives
  // 12, 3 * 2 gives 8, 5 * 3 gives 16, and 3 * 4 = 12 stays as it is.
  const struct {
    int32_t width, format, depth, rowBytes;
  } cases[] = {{10, 1, 8, 12}, {3, 2, 16, 8}, {3, 7, 16, 8}, {5, 4, 24, 16}, {3, 5, 32, 12}};
  for (const auto& c : cases) {
    ZVOffport o(c.width, 2, c.format);
    EXPECT_EQ(o.GetDepth(), c.depth) << c.format;
    EXPECT_EQ(o.GetRowbytes(), c.rowBytes) << c.format;
    EXPECT_NE(o.GetBasePtr(), nullptr);
    EXPECT_EQ(o.GetClipRect().right, c.width);
  }
  // No pixels for a format without a depth, or for no columns.
  for (int32_t format : {0, 6, -1}) EXPECT_EQ(ZVOffport(4, 4, format).GetBasePtr(), nullptr) << format;
  EXPECT_EQ(ZVOffport(0, 4, 1).GetBasePtr(), nullptr);
}

TEST(ZVOffport, BlitClipsBothSidesAndMovesTheOther) {
  DClip_Init();
  ZVOffport src(8, 8, 1), dst(20, 20, 1);
  Number(src);
  // What is cut from one rectangle must also move the other. In the first case the source loses 5
  // columns and 3 rows before its origin, so the destination starts at (15, 13) instead of (10,
  // 10), and 5 by 7 pixels remain of 10 by 10.
  const struct {
    const char* name;
    ZVLRect from, to;
    int32_t srcLeft, srcTop, dstLeft, dstTop, w, h;  // what is copied (w 0: nothing)
  } cases[] = {
      {"source starting at (-5, -3)", {-5, -3, 5, 7}, {10, 10, 20, 20}, 0, 0, 15, 13, 5, 7},
      {"destination starting at (-2, -1)", {0, 0, 8, 8}, {-2, -1, 6, 7}, 2, 1, 0, 0, 6, 7},
      {"destination past the right edge", {0, 0, 8, 8}, {16, 0, 24, 8}, 0, 0, 16, 0, 4, 8},
      {"source wholly outside", {8, 0, 12, 4}, {0, 0, 4, 4}, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The source holds no value above 119, so 0xEE can only mean an untouched pixel. Refilling for
    // each case keeps an earlier copy from passing as a new one.
    std::memset(dst.GetBasePtr(), 0xEE, static_cast<size_t>(dst.GetRowbytes()) * 20);
    src.Blit(&dst, &c.from, &c.to, nullptr, nullptr, 0);
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        // With w and h at 0 this is false for every pixel, so the case that lies wholly outside
        // demands an unchanged destination.
        const bool inside = x >= c.dstLeft && x < c.dstLeft + c.w && y >= c.dstTop && y < c.dstTop + c.h;
        const int32_t want =
            inside ? (x - c.dstLeft + c.srcLeft) + 16 * (y - c.dstTop + c.srcTop) : 0xEE;
        ASSERT_EQ(*dst.GetSurfacePtr(x, y), want) << x << "," << y;
      }
  }
  // A destination clip cuts the copy; null rectangles take the draw clip.
  std::memset(dst.GetBasePtr(), 0, static_cast<size_t>(dst.GetRowbytes()) * 20);
  // Right and bottom are exclusive, so only columns 2 and 3 of row 2 may change. Since both null
  // rectangles become this same clip, source and destination positions coincide and pixel (2, 2)
  // gets 2 + 16 * 2 = 34.
  const ZVLRect clip{2, 2, 4, 3};
  SetDClip(&clip);
  src.Blit(&dst, nullptr, nullptr, nullptr, &clip, 0);
  EXPECT_EQ(*dst.GetSurfacePtr(2, 2), 2 + 32);
  EXPECT_EQ(*dst.GetSurfacePtr(3, 2), 3 + 32);
  EXPECT_EQ(*dst.GetSurfacePtr(4, 2), 0);
  EXPECT_EQ(*dst.GetSurfacePtr(2, 3), 0);
  SetDClip(nullptr);
  DClip_Shutdown();
}

TEST(ZVOffport, BlitsBetweenFormats) {
  // 8-bit into 5-6-5 through the source's palette; without one nothing is
  // copied (no colours left over from an earlier blit).
  ZVOffport eight(2, 1, 1), screen(2, 1, 3);
  *eight.GetSurfacePtr(0, 0) = 1;
  *eight.GetSurfacePtr(1, 0) = 2;
  const ZVLRect all{0, 0, 2, 1};
  ZVPalette* p = new ZVPalette(4);
  p->SetRGB(1, 255, 0, 0);
  p->SetRGB(2, 0, 0, 255);
  eight.SetPalette(p);
  Put16(screen, 0, 0, 0x1111);
  eight.Blit(&screen, &all, &all, nullptr, nullptr, 0);
  // Red 255 fills the top five bits of 5-6-5, and blue 255 below fills the lowest five.
  EXPECT_EQ(Get16(screen, 0, 0), 0xF800);
  EXPECT_EQ(Get16(screen, 1, 0), 0x001F);
  EXPECT_EQ(p->GetFormat(), ZVPalette::kFormatRGB);  // converted in the scratch palette

  ZVOffport bare(2, 1, 1);
  *bare.GetSurfacePtr(0, 0) = 1;
  // Overwrites the red left by the first blit. Otherwise a copy made with the old colours would
  // give 0xF800 again and go unnoticed.
  Put16(screen, 0, 0, 0x1111);
  bare.Blit(&screen, &all, &all, nullptr, nullptr, 0);
  EXPECT_EQ(Get16(screen, 0, 0), 0x1111);

  // Transparent copies skip the transparent value; pairs without a blitter
  // and effect columns past 8 copy nothing.
  ZVOffport a(2, 1, 3), b(2, 1, 3), wide(2, 1, 5);
  // 0x0101 is the value the transparent copy leaves out, so pixel 0 of the destination must keep
  // 0x5555 while pixel 1 is overwritten.
  Put16(a, 0, 0, 0x0101), Put16(a, 1, 0, 0x2222);
  Put16(b, 0, 0, 0x5555), Put16(b, 1, 0, 0x5555);
  a.Blit(&b, &all, &all, nullptr, nullptr, kZVBlitTransparent);
  EXPECT_EQ(Get16(b, 0, 0), 0x5555);
  EXPECT_EQ(Get16(b, 1, 0), 0x2222);
  a.Blit(&wide, &all, &all, nullptr, nullptr, 0);
  // Effect 9 is a plain refusal and not a transparent copy: if it did copy, pixel 0 would turn
  // into 0x0101.
  a.Blit(&b, &all, &all, nullptr, nullptr, 9);
  EXPECT_EQ(Get16(b, 0, 0), 0x5555);
  ZVBlitter_Shutdown();
}

TEST(ZVOffport, FillsKeepToTheClipAndThePixelSize) {
  ZVOffport eight(6, 2, 1);
  std::memset(eight.GetBasePtr(), 0, static_cast<size_t>(eight.GetRowbytes()) * 2);
  const ZVLRect clip{1, 0, 5, 2};
  eight.SetClipRect(&clip);
  // The rectangle runs past the offport on three sides. The clip reduces it to columns 1 to 4 of
  // row 1, leaving the outer pixels at 0.
  eight.FillRect(-10, 1, 100, 100, 0x12);
  // GetSurfacePtr(6, 1) is used only as the end of the range, one past the last pixel. The row is
  // 8 bytes long, so this is still within its padding.
  EXPECT_EQ(std::vector<uint8_t>(eight.GetSurfacePtr(0, 1), eight.GetSurfacePtr(6, 1)),
            (std::vector<uint8_t>{0, 0x12, 0x12, 0x12, 0x12, 0}));
  eight.FillRect(0, 0, 1, 2, 0x34);  // right edge at the clip's left
  EXPECT_EQ(*eight.GetSurfacePtr(0, 0), 0);

  // 24-bit pixels take three bytes each, whatever the fill's width.
  ZVOffport deep(5, 1, 4);
  // Five pixels of three bytes make 15, padded to a row of 16.
  std::memset(deep.GetBasePtr(), 0, 16);
  // Columns 1 to 3 are bytes 3 to 11. Each pixel is stored with its lowest byte first, and the
  // colour's top byte, 0x80, isn't written.
  deep.FillRect(1, 0, 4, 1, 0x80AABBCC);
  EXPECT_EQ(std::vector<uint8_t>(deep.GetBasePtr(), deep.GetBasePtr() + 15),
            (std::vector<uint8_t>{0, 0, 0, 0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA, 0, 0, 0}));

  // RGB colours are converted for the offport's format.
  ZVOffport sixteen(1, 1, 2);
  sixteen.FillRect(0, 0, 1, 1, 0x80FF0000);
  // Red 255 becomes 31 in 1-5-5-5, and 31 << 10 is 0x7C00. The alpha bit stays clear although the
  // colour's own top bit is set.
  EXPECT_EQ(Get16(sixteen, 0, 0), 0x7C00);
}

TEST(ZVOffport, SixteenBitConversionsAndAlpha) {
  // Going from 2 to 3 moves red and green up one bit and leaves the new lowest green bit 0, so
  // white becomes 0xFFDF and not 0xFFFF. The old alpha bit is lost, which is why 0x7FFF gives the
  // same result. A request for the current format, or for 7, changes neither pixel nor format.
  const struct {
    int32_t format, request;
    uint16_t before, after;
    int32_t formatAfter;
  } conversions[] = {{2, 3, 0xFFFF, 0xFFDF, 3}, {2, 3, 0x7FFF, 0xFFDF, 3}, {3, 2, 0xFFFF, 0x7FFF, 2},
                     {3, 3, 0x1234, 0x1234, 3}, {2, 7, 0x1234, 0x1234, 2}};
  for (const auto& c : conversions) {
    ZVOffport o(1, 1, c.format);
    Put16(o, 0, 0, c.before);
    o.ConvertPixFormat(c.request);
    EXPECT_EQ(Get16(o, 0, 0), c.after) << c.format << "->" << c.request;
    EXPECT_EQ(o.GetPixFormat(), c.formatAfter);
  }
  // The alpha lands in whatever bits the format has. Format 2 has a single bit, set by 300 but not
  // by 100; format 7 takes the upper four bits of 0x50; format 5 takes the whole byte; format 3
  // has none and keeps its pixel.
  const struct {
    int32_t format, alpha;
    uint32_t before, after;
  } alphas[] = {{2, 300, 0x1234, 0x9234}, {2, 100, 0x1234, 0x1234}, {7, 0x50, 0x0123, 0x5123},
                {5, 0x7F, 0x00123456, 0x7F123456}, {3, 255, 0x1234, 0x1234}};
  for (const auto& c : alphas) {
    ZVOffport o(1, 1, c.format);
    std::memcpy(o.GetBasePtr(), &c.before, o.BytesPerPixel());
    o.SetAlphaChannel(c.alpha);
    // Zeroed first because a 16-bit pixel fills only two of the four bytes compared.
    uint32_t v = 0;
    std::memcpy(&v, o.GetBasePtr(), o.BytesPerPixel());
    EXPECT_EQ(v, c.after) << c.format << " alpha " << c.alpha;
  }
}

TEST(ZVOffport, ReferencesAndRelease) {
  ZVOffport* o = new ZVOffport(2, 2, 1);
  o->Reference();
  o->Reference();
  o->Release();
  // A new offport starts with a count of 0, so two references less one release leave 1. The count
  // has to be read here, as the next Release deletes the object.
  EXPECT_EQ(o->GetRefCount(), 1);
  o->Release();  // the last one: deleted (the sanitizers see any leak)

  ZVColorKey key{1, 2}, out;
  ZVOffport k(1, 1, 1);
  // Both key calls return 0 for success and 1 for refusal. A key that was never set still reads
  // successfully, with 0xFFFFFFFF as its low value; key number 3 and a null output are refused.
  EXPECT_EQ(k.GetColorKey(1, &out), 0);
  EXPECT_EQ(out.low, 0xFFFFFFFFu);
  EXPECT_EQ(k.SetColorKey(2, &key), 0);
  EXPECT_EQ(k.GetColorKey(2, &out), 0);
  EXPECT_EQ(out.high, 2u);
  EXPECT_EQ(k.SetColorKey(3, &key), 1);
  EXPECT_EQ(k.GetColorKey(1, nullptr), 1);
}

using ZVOffportDeathTest = TempHomeTest;

TEST_F(ZVOffportDeathTest, DeletingAReferencedOffportIsFatal) {
  // The statement runs in a child process, so the fatal exit doesn't end the test run. The message
  // is matched as a regular expression, hence the escaped parentheses.
  EXPECT_EXIT(
      {
        ZVOffport* o = new ZVOffport(1, 1, 1);
        o->Reference();
        delete o;
      },
      ::testing::ExitedWithCode(255), "Deleting a offport that still has a positive referece count, use Release\\(\\)");
}

// ---- the manager ----------------------------------------------------------------------------

TEST(ZVOffportManager, FormatsFromDepths) {
  // Depth 16 gives the display's own format only when the display is 16 bits deep, and 2
  // otherwise. Depth 0 means the display's format, and a depth without a format, such as 12, gives
  // 0.
  const struct {
    int32_t displayFormat, displayDepth, depth, format;
  } cases[] = {{3, 16, 16, 3}, {5, 32, 16, 2}, {2, 16, 16, 2}, {3, 16, 0, 3}, {5, 32, 0, 5},
               {3, 16, 8, 1}, {3, 16, 24, 4}, {3, 16, 12, 0}};
  for (const auto& c : cases) {
    DisplayFormat display(c.displayFormat, c.displayDepth);
    EXPECT_EQ(ZVOffportManager::GetPixFormatFromDepth(c.depth), c.format) << c.displayFormat << " " << c.depth;
  }
  EXPECT_EQ(ZVOffportManager::GetDepthFromPixFormat(6), 0);
  EXPECT_EQ(ZVOffportManager::GetDepthFromPixFormat(0), 0);
  EXPECT_EQ(ZVOffportManager::GetDepthFromPixFormat(7), 16);
}

TEST(ZVOffportManager, AllocationTypes) {
  DisplayFormat display(3, 16);
  ZVOffportManager* m = ZVOffportManager::Instance();
  // Format -1 needs no allocation type.
  ZVOffport* none = m->AllocateOffport(4, 4, -1, ZVOffportManager::TYPE_DEFAULT);
  EXPECT_EQ(none->GetBasePtr(), nullptr);
  delete none;
  // TYPE_DEFAULT below resolves to this setting. It outlives the test, so the former value is kept
  // and put back.
  const ZVOffportManager::TYPES was = ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY_4);
  ZVOffport* o = m->AllocateOffport(4, 4, 0, ZVOffportManager::TYPE_DEFAULT);
  // Format 0 was requested, which takes the display's format, set to 3 above.
  EXPECT_EQ(o->GetPixFormat(), 3);
  EXPECT_EQ(o->GetType(), 4);
  delete o;
  ZVOffportManager::SetAllocationType(was);
  // The setter returns the previous type, so this also checks that the texture type was
  // TYPE_MEMORY before.
  EXPECT_EQ(ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_7), ZVOffportManager::TYPE_MEMORY);
  EXPECT_EQ(ZVOffportManager::GetTextureLoadMode(), 6);
  ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
  EXPECT_EQ(ZVOffportManager::GetTextureLoadMode(), 4);
  ZVOffportManager::Release();
}

TEST(ZVOffportManager, ActiveOffportStack) {
  ZVOffport a(2, 2, 1), b(2, 2, 1);
  ASSERT_TRUE(ActivateOffport(&a));
  EXPECT_EQ(gpActiveOffport, &a);
  EXPECT_EQ(a.GetLockCount(), 1);

  // Push (null) leaves nothing active; Pop reactivates what was.
  EXPECT_FALSE(ZVOffportManager::Push(nullptr));
  EXPECT_EQ(gpActiveOffport, nullptr);
  EXPECT_EQ(a.GetLockCount(), 0);
  EXPECT_TRUE(ZVOffportManager::Push(&b));
  EXPECT_EQ(gpActiveOffport, &b);
  // The first Pop restores the empty state that Push(&b) saved, and the second restores a. Each
  // saved state comes back in reverse order, with its lock.
  ZVOffportManager::Pop();
  EXPECT_EQ(gpActiveOffport, nullptr);
  EXPECT_EQ(b.GetLockCount(), 0);
  ZVOffportManager::Pop();
  EXPECT_EQ(gpActiveOffport, &a);
  EXPECT_EQ(a.GetLockCount(), 1);
  EXPECT_EQ(ZVOffportManager::GetStackDepth(), 0);

  // SetActiveOffport of the active one does not relock it; ActivateOffport
  // closes and activates again. Watch the unlock through a counting
  // offport.
  struct Counting : ZVOffport {
    Counting() : ZVOffport(1, 1, 1) {}
    // Counts the call and forwards it, so the base class's lock count stays correct.
    int32_t Lock() override {
      ++locks;
      return ZVOffport::Lock();
    }
    // Only ever grows, unlike GetLockCount, which reads 1 both for a lock that was kept and for
    // one released and taken again.
    int32_t locks = 0;
  } c;
  ASSERT_TRUE(ActivateOffport(&c));
  EXPECT_EQ(c.locks, 1);
  EXPECT_TRUE(SetActiveOffport(&c));
  EXPECT_EQ(c.locks, 1);
  EXPECT_TRUE(ActivateOffport(&c));
  EXPECT_EQ(c.locks, 2);
  EXPECT_EQ(c.GetLockCount(), 1);
  // Must come before the end of the test: the offports are locals, and gpActiveOffport would
  // otherwise point at a destroyed one.
  CloseActiveOffport();
  EXPECT_EQ(gpActiveOffport, nullptr);
  EXPECT_EQ(c.GetLockCount(), 0);
}

using ZVOffportManagerDeathTest = TempHomeTest;

TEST_F(ZVOffportManagerDeathTest, StackLimitsAreFatal) {
  // A null push takes a stack entry too, so the loop's kStackDepth + 1 pushes go one past the
  // limit. They happen in the child process, which leaves this process's stack empty for the Pop
  // below.
  EXPECT_EXIT(
      {
        for (int32_t i = 0; i <= ZVOffportManager::kStackDepth; ++i) ZVOffportManager::Push(nullptr);
      },
      ::testing::ExitedWithCode(255), "file zvoffportmanager");
  EXPECT_EXIT(ZVOffportManager::Pop(), ::testing::ExitedWithCode(255), "file zvoffportmanager");
  // TYPE_MEMORY_4 is accepted as an allocation type but not as a texture type.
  EXPECT_EXIT(ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY_4), ::testing::ExitedWithCode(255),
              "ZVOffportManager::SetTextureType, Unknown texture type");
}
