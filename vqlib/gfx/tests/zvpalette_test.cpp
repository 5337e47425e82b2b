// Palettes: collapsing, conversions, the stored record, remapping,
// transparency tables and "PALT" resources through the resource manager.

#include <gtest/gtest.h>

#include <string>

#include "tempfolder_fixture.h"
#include "zvblittables.h"
#include "zvlibmanager.h"
#include "zvpalette.h"

namespace {

const uint32_t kPALT = ZVMakeID("PALT");

std::string Record(const ZVPalette& p) {
  ZVPalette_Tile_Saved_Ver1 saved;
  p.CopyTo(&saved);
  return std::string(reinterpret_cast<const char*>(saved.bytes), saved.kSize);
}

}  // namespace

TEST(ZVPalette, CollapseAndExpand) {
  const struct {
    int32_t pixFormat;
    uint32_t layout;
    uint16_t white, orange;  // (255, 255, 255) and (255, 128, 8)
  } cases[] = {
      {2, ZVPalette::kFormat1555, 0x7FFF, 0x7E01},
      {3, ZVPalette::kFormat565, 0xFFFF, 0xFC01},
      {7, ZVPalette::kFormat4444, 0x0FFF, 0x0F80},
  };
  for (const auto& c : cases) {
    ZVPalette p(3);
    p.SetRGB(0, 255, 255, 255);
    p.SetRGB(1, 255, 128, 8);
    p.SetRGB(2, 248, 0, 0);
    if (c.layout != ZVPalette::kFormat4444) {
      EXPECT_EQ(p.CollapseZVColor(static_cast<int32_t>(c.layout), 1), c.orange);
    }
    p.CollapseToPixFormat(c.pixFormat);
    EXPECT_EQ(p.GetFormat(), c.layout);
    EXPECT_EQ(p.GetColorArray()[0], c.white);
    EXPECT_EQ(p.GetColorArray()[1], c.orange);
    p.Collapse(ZVPalette::kFormat1555);  // one way: a collapsed palette stays
    EXPECT_EQ(p.GetFormat(), c.layout);
    EXPECT_EQ(p.CollapseZVColor(1, 0), 0);
  }
  ZVPalette p(1);
  p.SetRGB(0, 248, 0, 0);
  p.Collapse(ZVPalette::kFormat565);
  EXPECT_EQ(p.GetColorArray()[0], 0xF800);
  EXPECT_EQ(p.IndexToRGB(0), 0x80F80000u);
  ZVPalette q(1);
  q.SetRGB(0, 8, 16, 24);
  q.Collapse(ZVPalette::kFormat1555);
  EXPECT_EQ(q.IndexToRGB(0), 0x80081018u);
  q.ApplyAlpha(0x80);
  EXPECT_EQ(q.GetColorArray()[0], 0x8000 | (1 << 10) | (2 << 5) | 3);
  EXPECT_EQ(q.GetColor(0), q.GetColorArray()[0]);
}

TEST(ZVPalette, StoredRecordBothWays) {
  ZVPalette p;
  EXPECT_EQ(p.GetCount(), 256);
  EXPECT_EQ(p.GetEntry(9)[0], 9);  // the grey ramp
  p.SetRGB(3, 1, 2, 3);
  p.SetRemapExclude(3, true);
  const std::string bytes = Record(p);
  ASSERT_EQ(bytes.size(), 1032u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\1\0\0\0\0", 8));  // count 256 at offset 2
  EXPECT_EQ(bytes.substr(8 + 12, 4), std::string("\1\2\3\1", 4));

  ZVPalette_Tile_Saved_Ver1 saved;
  std::copy(bytes.begin(), bytes.end(), saved.bytes);
  saved.bytes[2] = 0xFF;  // a count above 256 gives 256 colours
  saved.bytes[3] = 0x7F;
  ZVPalette back(&saved);
  EXPECT_EQ(back.GetCount(), 256);
  EXPECT_EQ(back.IndexToRGB(3), 0x80010203u);
  EXPECT_EQ(back.FindColorMatch(1, 2, 3), 2);  // 3 is excluded; grey 2 is nearest
  back.SetRemapExclude(0, 255, false);
  EXPECT_EQ(back.FindColorMatch(1, 2, 3), 3);

  saved.bytes[2] = saved.bytes[3] = 0;
  ZVPalette none(&saved);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.FindColorMatch(0, 0, 0), 0);
}

TEST(ZVPalette, CopiesAndRemapping) {
  ZVPalette target(4);
  target.SetRGB(0, 0, 0, 0);
  target.SetRGB(1, 255, 0, 0);
  target.SetRGB(2, 0, 255, 0);
  target.SetRGB(3, 0, 0, 255);
  ZVPalette source(16);
  for (int32_t i = 0; i < 16; ++i) source.SetRGB(i, static_cast<uint8_t>(i * 16), 0, static_cast<uint8_t>(255 - i * 16));
  ZVPalette* remapped = source.CreateRemapped(&target);
  ASSERT_NE(remapped, nullptr);
  EXPECT_EQ(remapped->GetRefCount(), 1);  // the caller's use
  EXPECT_EQ(remapped->GetCount(), 256);
  for (int32_t i = 0; i < 16; ++i) {
    const uint8_t match = target.FindColorMatch(static_cast<uint8_t>(i * 16), 0, static_cast<uint8_t>(255 - i * 16));
    EXPECT_EQ(remapped->IndexToRGB(i), target.IndexToRGB(match)) << i;
    EXPECT_EQ(remapped->GetEntry(i)[3], 0);
  }
  EXPECT_EQ(remapped->IndexToRGB(200), 0x80C8C8C8u);  // beyond the source: untouched
  remapped->AddRef(-1);
  delete remapped;

  // Through the target's inverse map: the same picks for clear-cut colours.
  target.MakeInvMap();
  ZVPalette viaMap;
  source.Remap(&target, &viaMap);
  EXPECT_EQ(viaMap.GetCount(), 16);
  EXPECT_EQ(viaMap.IndexToRGB(0), 0x800000FFu);
  EXPECT_EQ(viaMap.IndexToRGB(15), 0x80FF0000u);

  // Copy takes colours, format and the map; CopyTo leaves the other's map.
  ZVPalette copy(&target);
  EXPECT_EQ(copy.GetCount(), 4);
  EXPECT_NE(copy.GetInvMap(), nullptr);
  EXPECT_EQ(copy.IndexToRGB(3), 0x800000FFu);
  ZVPalette other;
  target.SetExtra(77);
  target.CopyTo(&other);
  EXPECT_EQ(other.GetCount(), 4);
  EXPECT_EQ(other.GetExtra(), 77u);
  EXPECT_EQ(other.GetInvMap(), nullptr);

  // CopyColors on a collapsed palette copies the named range only.
  ZVPalette a(4), b(4);
  a.SetRGB(1, 8, 8, 8);
  a.Collapse(ZVPalette::kFormat565);
  b.SetRGB(1, 255, 255, 255);
  b.SetRGB(2, 255, 255, 255);
  b.Collapse(ZVPalette::kFormat565);
  a.CopyColors(&b, 2, 9);
  EXPECT_EQ(a.GetColorArray()[1], 0x0841);  // outside the range: kept
  EXPECT_EQ(a.GetColorArray()[2], 0xFFFF);
}

// Caches of palettes made from palettes key on the change stamp: every
// change moves it, what changes nothing leaves it, and no two palettes
// share one.
TEST(ZVPalette, ChangeStampMovesWithEveryChange) {
  ZVPalette work(4);
  work.SetRGB(2, 255, 0, 0);
  work.Collapse(ZVPalette::kFormat565);
  const ZVPalette other(4);
  struct Case {
    const char* what;
    bool collapsed;  // the palette changed is a 5-6-5 one
    void (*change)(ZVPalette*, const ZVPalette* work, const ZVPalette* other);
    bool moves;
  };
  const Case cases[] = {
      {"SetRGB", false, [](ZVPalette* p, const ZVPalette*, const ZVPalette*) { p->SetRGB(1, 9, 9, 9); }, true},
      {"writable entry", false, [](ZVPalette* p, const ZVPalette*, const ZVPalette*) { p->GetEntry(1); }, true},
      {"Copy", false, [](ZVPalette* p, const ZVPalette*, const ZVPalette* o) { p->Copy(o); }, true},
      {"Remap into", false, [](ZVPalette* p, const ZVPalette*, const ZVPalette* o) { o->Remap(o, p); }, true},
      {"ClearTo", false, [](ZVPalette* p, const ZVPalette*, const ZVPalette*) { p->ClearTo(0); }, true},
      {"SetCount", false, [](ZVPalette* p, const ZVPalette*, const ZVPalette*) { p->SetCount(3); }, true},
      {"exclude flag", false, [](ZVPalette* p, const ZVPalette*, const ZVPalette*) { p->SetRemapExclude(1, true); },
       true},
      {"MakeInvMap", false, [](ZVPalette* p, const ZVPalette*, const ZVPalette*) { p->MakeInvMap(); }, true},
      {"Collapse", false, [](ZVPalette* p, const ZVPalette*, const ZVPalette*) { p->Collapse(2); }, true},
      {"Collapse again", true, [](ZVPalette* p, const ZVPalette*, const ZVPalette*) { p->Collapse(2); }, false},
      {"CopyColors, new colours", true,
       [](ZVPalette* p, const ZVPalette* w, const ZVPalette*) { p->CopyColors(w, 2, 2); }, true},
      {"queries", false,
       [](ZVPalette* p, const ZVPalette*, const ZVPalette*) {
         const ZVPalette* q = p;
         (void)q->GetEntry(1), (void)q->IndexToRGB(1), (void)q->FindColorMatch(1, 2, 3);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZVPalette p(4);
    if (c.collapsed) p.Collapse(ZVPalette::kFormat565);
    const uint64_t before = p.GetChangeStamp();
    EXPECT_NE(before, other.GetChangeStamp());
    c.change(&p, &work, &other);
    EXPECT_EQ(p.GetChangeStamp() != before, c.moves);
  }
  // Copying in the colours already there (a unit's player colours at each
  // draw) changes nothing.
  ZVPalette p(4);
  p.Collapse(ZVPalette::kFormat565);
  p.CopyColors(&work, 2, 2);
  const uint64_t before = p.GetChangeStamp();
  p.CopyColors(&work, 2, 2);
  EXPECT_EQ(p.GetChangeStamp(), before);
}

TEST(ZVPalette, TransparencyTablesByBrightness) {
  ASSERT_TRUE(InitTransparencyPercentages());
  ZVPalette p(3);
  p.SetRGB(0, 255, 255, 255);
  p.SetRGB(1, 0, 0, 0);
  p.SetRGB(2, 0, 200, 10);
  const struct {
    int32_t level;
    int32_t k[3];  // the percentage level each colour gets
  } cases[] = {
      {0, {0, 10, 2}},
      {3, {3, 10, 5}},
      {-10, {0, 0, 0}},
      {10, {10, 10, 10}},
      {25, {10, 10, 10}},  // beyond +10: the table of +10, as the rule gives
  };
  for (const auto& c : cases) {
    const ZVTransparencyIndexTable* t = p.GetTransparencyIndexTable(c.level);
    ASSERT_NE(t, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(t->tables[i], ZVPercentTable16(c.k[i])) << "level " << c.level << " colour " << i;
      EXPECT_EQ(t->alpha[i], 230 - 23 * c.k[i]) << "level " << c.level << " colour " << i;
    }
  }
  // New colours make the tables stale; the next request rebuilds them.
  ZVPalette black(3);
  black.SetRGB(0, 0, 0, 0);
  p.CopyColors(&black, 0, 0);
  EXPECT_EQ(p.GetTransparencyIndexTable(0)->tables[0], ZVPercentTable16(10));
  // So do new colours copied into a collapsed palette.
  ZVPalette q(3);
  q.SetRGB(0, 255, 255, 255);
  q.Collapse(ZVPalette::kFormat565);
  black.Collapse(ZVPalette::kFormat565);
  EXPECT_EQ(q.GetTransparencyIndexTable(0)->tables[0], ZVPercentTable16(0));
  q.CopyColors(&black, 0, 0);
  EXPECT_EQ(q.GetTransparencyIndexTable(0)->tables[0], ZVPercentTable16(10));
  ZVBlitTables_Free();
}

class ZVPaletteResourceTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVPalette p(16);
    p.SetRGB(1, 10, 20, 30);
    const std::string record = Record(p);
    ZVLibBuilder b;
    b.AddEntry(kPALT, 5, "sky", record);
    b.AddEntry(kPALT, 6, "short", record.substr(0, 1031));
    b.AddEntry(kPALT, 7, "long", record + "trailing bytes");
    ASSERT_EQ(b.WriteFile("palettes.vrk"), 0);
    ZVLibManager_InitCommonProcessing();
    lib = ZVLibManager::Instance()->AddLibrary("palettes.vrk");
    ASSERT_NE(lib, nullptr);
    translator = ZVLibManager::Instance()->GetTranslator(kPALT);
    ASSERT_NE(translator, ZVLibManager::Instance()->GetDefaultTranslator());
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
  ZVLibHeader* lib = nullptr;
  ZVLibTranslator* translator = nullptr;
};

TEST_F(ZVPaletteResourceTest, LoadKeepOrFree) {
  ZVLibDataEntry* entry = nullptr;
  auto* p = static_cast<ZVPalette*>(
      ZVLibManager::Instance()->GetDataHandle(nullptr, kPALT, 5u, ZVLIB_BY_ID, kZVLibLoadAddRef | 1, &entry));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetCount(), 16);
  EXPECT_EQ(p->IndexToRGB(1), 0x800A141Eu);
  EXPECT_EQ(p->GetRefCount(), 0);  // the cache's use is implicit
  EXPECT_EQ(translator->GetTotalLoaded(), 1032u);
  EXPECT_EQ(ZVPaletteManager_Load(nullptr, 5), p);

  // Kept while the cache is within its limit...
  translator->SetPreferedCacheLimitMethod(ZVLibTranslator::DISPOSE_MIN);
  translator->SetCacheLimitMin(4096);
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(p, true), 0);
  EXPECT_EQ(entry->GetData(), p);
  // ...freed when the method keeps nothing.
  translator->SetPreferedCacheLimitMethod(ZVLibTranslator::DISPOSE_NONE);
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(p, false), 1);
  EXPECT_EQ(entry->GetData(), nullptr);
  EXPECT_EQ(translator->GetTotalLoaded(), 0u);

  // A longer entry reads its first 1032 bytes.
  ZVPalette* longer = ZVPaletteManager_Load(nullptr, 7);
  ASSERT_NE(longer, nullptr);
  EXPECT_EQ(longer->GetCount(), 16);
}

TEST_F(ZVPaletteResourceTest, ShortEntryIsRefused) {
  ZVLibDataEntry* entry = nullptr;
  EXPECT_EQ(ZVLibManager::Instance()->GetDataHandle(nullptr, kPALT, 6u, ZVLIB_BY_ID, 1, &entry), nullptr);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetData(), nullptr);
  EXPECT_EQ(translator->GetTotalLoaded(), 0u);
}

// A user that raised the count keeps the palette when the cache lets go of
// it, and deletes it itself.
TEST_F(ZVPaletteResourceTest, CountedUserOutlivesTheCache) {
  ZVPalette* p = ZVPaletteManager_Load(nullptr, 5);
  ASSERT_NE(p, nullptr);
  p->AddRef(1);
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(p, false), 1);
  EXPECT_EQ(p->GetRefCount(), 0);
  EXPECT_EQ(p->IndexToRGB(1), 0x800A141Eu);  // still valid
  if (p->AddRef(-1) <= 0) delete p;
}
