// "TILE" and "SPLT" resources through the resource manager: every stored
// form loads with its fields, runs and palettes; deferred sprites fetch
// their pixels later; textures, into which every shape copies unchanged;
// and damaged resources are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "prle_writer.h"
#include "dclip.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalettearray.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

namespace {

const uint32_t kTILE = ZVMakeID("TILE");
const uint32_t kSPLT = ZVMakeID("SPLT");

// IDs of the library's resources.
enum : uint32_t {
  kSolid8 = 1,
  kSolid1555 = 2,
  kPacked8 = 3,
  kPacked16 = 4,
  kNamesSplt = 5,
  kNamesMissingSplt = 6,
  kSplt = 77,
};

// 4 × 3 8-bit rows, one palette, hot spot (1, 2), default effect 5 with
// flag value 3.
ZVTestTileFields Solid8() {
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kSolid;
  s.width = 4, s.height = 3, s.rowBytes = 4;
  s.flags = 0x0300;
  s.hotSpotX = 1, s.hotSpotY = 2;
  s.defaultKind = 5;
  for (uint8_t i = 0; i < 12; ++i) s.block.push_back(i);
  s.palettes = 1;
  return s;
}

// 3 × 2 transparent 1-5-5-5 rows, each 8 bytes long (2 bytes of padding).
ZVTestTileFields Solid1555() {
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kTransparent;
  s.width = 3, s.height = 2, s.rowBytes = 8;
  s.flags = 1;
  const uint16_t px[8] = {0x7C00, 0x03E0, 0x001F, 0xEEEE, 0x0101, 0x1234, 0x7FFF, 0xEEEE};
  s.block.resize(16);
  std::memcpy(s.block.data(), px, 16);
  return s;
}

// 10 × 2 packed 8-bit: row 0 a run over 1-3 and an empty last run ending at
// 10; row 1 a run over 7-8. One palette.
ZVTestTileFields Packed8() {
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kPacked;
  s.width = 10, s.height = 2;
  s.block = ZVTestPackRuns({{{4, {1, 2, 3}}, {10, {}}}, {{9, {7, 8}}}}, 1);
  s.palettes = 1;
  return s;
}

// 6 × 1 packed 5-6-5: a run over 2-4.
ZVTestTileFields Packed16() {
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kPacked;
  s.width = 6, s.height = 1;
  s.flags = 1 | 4;
  s.block = ZVTestPackRuns({{{5, {0x1234, 0x5678, 0x9ABC}}}}, 2);
  return s;
}

class TileResourceTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVLibManager_InitCommonProcessing();
    DClip_Init();  // textures are drawn under a pushed draw clip
    glUsePixFormat = 3, glUsePixDepth = 16;
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVOffportManager::SetAllocationType(mSavedType);
    ZVLibTranslator::SetNotifyProc(nullptr);
    DClip_Shutdown();
    glUsePixFormat = mSavedFormat, glUsePixDepth = mSavedDepth;
    TempHomeTest::TearDown();
  }

  void Open(ZVLibBuilder& b) {
    ASSERT_EQ(b.WriteFile("tiles.vrk"), 0);
    lib = ZVLibManager::Instance()->AddLibrary("tiles.vrk");
    ASSERT_NE(lib, nullptr);
    translator = ZVLibManager::Instance()->GetTranslator(kTILE);
    ASSERT_NE(translator, ZVLibManager::Instance()->GetDefaultTranslator());
  }
  void OpenFixtures() {
    ZVLibBuilder b;
    b.AddEntry(kTILE, kSolid8, "solid8", ZVTestTileBytes(Solid8()));
    b.AddEntry(kTILE, kSolid1555, "solid1555", ZVTestTileBytes(Solid1555()));
    b.AddEntry(kTILE, kPacked8, "packed8", ZVTestTileBytes(Packed8()));
    b.AddEntry(kTILE, kPacked16, "packed16", ZVTestTileBytes(Packed16()));
    b.AddEntry(kTILE, kNamesSplt, "splt", ZVTestTileBytes(Packed8(), true, kSplt));
    b.AddEntry(kTILE, kNamesMissingSplt, "nosplt", ZVTestTileBytes(Packed8(), true, kSplt + 1));
    b.AddEntry(kSPLT, kSplt, "shared", ZVTestPaletteRecord(200));
    Open(b);
  }
  void* Get(uint32_t id, uint32_t flags, ZVLibDataEntry** entry = nullptr) {
    return ZVLibManager::Instance()->GetDataHandle(lib, kTILE, id, ZVLIB_BY_ID, flags, entry);
  }
  int32_t SizeOf(uint32_t id) { return lib->FindDataEntry(kTILE, id, ZVLIB_BY_ID)->GetDataSize(); }
  static std::vector<int32_t> Row(ZVPixSprite* s, int32_t y) {
    std::vector<int32_t> values;
    for (int32_t x = 0; x < s->GetWidth(); ++x) {
      int32_t v = -1;
      values.push_back(GetTilePixelValue(s, x, y, &v) ? v : -1);
    }
    return values;
  }

  ZVLibHeader* lib = nullptr;
  ZVLibTranslator* translator = nullptr;
  ZVOffportManager::TYPES mSavedType = ZVOffportManager::GetAllocationType();
  int32_t mSavedFormat = glUsePixFormat, mSavedDepth = glUsePixDepth;
};

TEST_F(TileResourceTest, EveryFormLoadsWithFieldsRunsAndPalettes) {
  OpenFixtures();
  const struct {
    uint32_t id;
    int32_t kind, width, height, rowBytes, hotX, hotY, format, palettes, defaultKind, defaultValue;
    std::vector<std::vector<int32_t>> rows;
  } cases[] = {
      {kSolid8, 1, 4, 3, 4, 1, 2, 1, 1, 5, 3, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
      {kSolid1555, 2, 3, 2, 8, 0, 0, 2, 0, 0, 0, {{0x7C00, 0x03E0, 0x001F}, {0x0101, 0x1234, 0x7FFF}}},
      {kPacked8, 3, 10, 2, 0, 0, 0, 1, 1, 0, 0, {{-1, 1, 2, 3, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, 7, 8, -1}}},
      {kPacked16, 3, 6, 1, 0, 0, 0, 3, 0, 0, 0, {{-1, -1, 0x1234, 0x5678, 0x9ABC, -1}}},
  };
  uint32_t total = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ZVPixSprite* s = ZVSpriteManager::LoadPix(lib, c.id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetKind(), c.kind);
    EXPECT_EQ(s->GetWidth(), c.width);
    EXPECT_EQ(s->GetHeight(), c.height);
    EXPECT_EQ(s->GetRowBytes(), c.rowBytes);
    EXPECT_EQ(s->GetHotSpotX(), c.hotX);
    EXPECT_EQ(s->GetHotSpotY(), c.hotY);
    EXPECT_EQ(s->GetPixFormat(), c.format);
    EXPECT_EQ(s->GetPaletteCount(), c.palettes);
    EXPECT_EQ(s->GetDefaultEffectKind(), c.defaultKind);
    EXPECT_EQ(s->GetDefaultEffectValue(), c.defaultValue);
    for (size_t y = 0; y < c.rows.size(); ++y) EXPECT_EQ(Row(s, static_cast<int32_t>(y)), c.rows[y]) << "row " << y;
    if (c.palettes) {
      EXPECT_EQ(s->GetPalette(0)->IndexToRGB(7), 0x80070AF8u);  // (7, 10, 248)
    }
    EXPECT_NE(s->GetLibEntry(), nullptr);
    total += static_cast<uint32_t>(SizeOf(c.id));
    EXPECT_EQ(translator->GetTotalLoaded(), total);
  }

  // The cache lets go of them when it keeps nothing.
  ZVPixSprite* s = ZVSpriteManager::LoadPix(lib, kSolid8);
  ZVLibDataEntry* entry = s->GetLibEntry();
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(s, false), 1);
  EXPECT_EQ(entry->GetData(), nullptr);
  EXPECT_EQ(translator->GetTotalLoaded(), total - static_cast<uint32_t>(SizeOf(kSolid8)));
}

TEST_F(TileResourceTest, SharedPaletteArrays) {
  OpenFixtures();
  ZVPixSprite* s = ZVSpriteManager::LoadPix(lib, kNamesSplt);
  ASSERT_NE(s, nullptr);
  ZVPaletteArray* shared = ZVSpriteManager::GetPaletteArray(lib, kSplt);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(s->GetPaletteArray(), shared);
  EXPECT_EQ(shared->GetRefCount(), 1);
  EXPECT_EQ(s->GetPalette(0)->IndexToRGB(7), 0x8007C8F8u);  // (7, 200, 248)

  // A sprite naming an "SPLT" no library has loads without palettes.
  ZVPixSprite* lonely = ZVSpriteManager::LoadPix(lib, kNamesMissingSplt);
  ASSERT_NE(lonely, nullptr);
  EXPECT_EQ(lonely->GetPaletteCount(), 0);

  // Held by a sprite, the array is not disposed; once the sprite is gone
  // it is.
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(shared, false), 0);
  EXPECT_EQ(ZVSpriteManager::GetPaletteArray(lib, kSplt), shared);
  ZVLibDataEntry* spltEntry = shared->GetLibEntry();
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(s, false), 1);
  EXPECT_EQ(spltEntry->GetData(), nullptr);
}

TEST_F(TileResourceTest, DeferredSpritesFetchTheirPixelsOnFirstUse) {
  OpenFixtures();
  ZVPixSprite* s = ZVSpriteManager::LoadPix(lib, kPacked8, true);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->IsPixelDataLoaded());
  EXPECT_EQ(translator->GetTotalLoaded(), 26u);
  ZVPaletteArray* palettes = s->GetPaletteArray();
  ASSERT_NE(palettes, nullptr);
  EXPECT_EQ(s->GetLibEntry()->GetDataKind(), kZVTileModeDeferred);

  int32_t v = 0;
  EXPECT_TRUE(GetTilePixelValue(s, 2, 0, &v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(s->IsPixelDataLoaded());
  EXPECT_EQ(translator->GetTotalLoaded(), static_cast<uint32_t>(SizeOf(kPacked8)));
  EXPECT_EQ(s->GetPaletteArray(), palettes);  // the palettes of the first load stay

  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(s, false), 1);
  EXPECT_EQ(translator->GetTotalLoaded(), 0u);
}

TEST_F(TileResourceTest, TexturesAndTheModeThatMakesNone) {
  static int loaded = 0;
  loaded = 0;
  ZVLibTranslator::SetNotifyProc([](uint32_t, int code) {
    if (code == ZVLIB_NOTIFY_LOADED) ++loaded;
    return 0;
  });
  OpenFixtures();
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
  for (int32_t mode : {kZVTileModeOffport, kZVTileModeOffportAllocated}) {
    SCOPED_TRACE(mode);
    ZVLibDataEntry* entry = nullptr;
    const uint32_t id = mode == kZVTileModeOffport ? kSolid8 : kPacked16;
    auto* o = static_cast<ZVOffport*>(Get(id, static_cast<uint32_t>(mode), &entry));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(entry->GetDataKind(), mode);
    EXPECT_EQ(o->GetLibEntry(), entry);
    EXPECT_NE(o->GetBasePtr(), nullptr);
    // An entry holding a texture answers no sprite.
    EXPECT_EQ(ZVSpriteManager::LoadPix(lib, id), nullptr);
  }
  // The 8-bit sprite in an 8-bit offport with its palette; the 5-6-5 one in
  // a 5-6-5 offport.
  auto* eight = static_cast<ZVOffport*>(Get(kSolid8, 4));
  EXPECT_EQ(eight->GetPixFormat(), 1);
  EXPECT_EQ(eight->GetSurfacePtr(3, 2)[0], 11);
  ASSERT_NE(eight->GetPalette(), nullptr);
  auto* sixteen = static_cast<ZVOffport*>(Get(kPacked16, 2));
  EXPECT_EQ(sixteen->GetPixFormat(), 3);
  uint16_t px;
  std::memcpy(&px, sixteen->GetSurfacePtr(3, 0), 2);
  EXPECT_EQ(px, 0x5678);
  EXPECT_EQ(loaded, 2);
  // By library and ID with the texture type's load mode (type 1: mode 4); an
  // entry holding a sprite gives no texture.
  ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
  EXPECT_EQ(ZVOffportManager::Instance()->AllocateTexture(lib, kSolid8), eight);
  ASSERT_NE(ZVSpriteManager::LoadPix(lib, kSolid1555), nullptr);
  EXPECT_EQ(ZVOffportManager::Instance()->AllocateTexture(lib, kSolid1555), nullptr);
  ZVOffportManager::Release();
  const uint32_t accounted = translator->GetTotalLoaded();
  EXPECT_EQ(accounted, static_cast<uint32_t>(SizeOf(kSolid8) + SizeOf(kPacked16) + SizeOf(kSolid1555)));

  // Mode 3 makes nothing: answer 0, mode stored, nothing accounted or sent.
  ZVLibDataEntry* entry = nullptr;
  const int sent = loaded;
  EXPECT_EQ(Get(kPacked8, kZVTileModeNothing, &entry), nullptr);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetData(), nullptr);
  EXPECT_EQ(entry->GetDataKind(), kZVTileModeNothing);
  EXPECT_EQ(translator->GetTotalLoaded(), accounted);
  EXPECT_EQ(loaded, sent);

  // A mode the translator does not know loads a sprite stored as mode 0,
  // which disposes like any other.
  EXPECT_NE(Get(kPacked8, 9, &entry), nullptr);
  EXPECT_EQ(entry->GetDataKind(), 0);
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(entry->GetData(), false), 1);
}

// Each damaged form of a good packed resource: refused, entry empty,
// nothing accounted.
TEST_F(TileResourceTest, DamagedResourcesAreRefused) {
  const std::string good = ZVTestTileBytes(Packed8());
  // The pixel block starts at 26: row offsets at 26 and 30; row 0's first
  // run header at 34, its last at 41; row 1's run header at 45, its pixels
  // at 49 and 50.
  auto put16 = [](std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  auto put32 = [&](std::string& b, size_t at, uint32_t v) {
    put16(b, at, static_cast<uint16_t>(v));
    put16(b, at + 2, static_cast<uint16_t>(v >> 16));
  };
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"negative palette count", [&](std::string& b) { put16(b, 20, 0xFFFF); }},
      {"more palettes than bytes", [&](std::string& b) { put16(b, 20, 2); }},
      {"offset table past the block", [&](std::string& b) { put16(b, 2, 1000); }},
      {"solid rows past the block", [&](std::string& b) { put16(b, 0, 1), put16(b, 6, 20); }},
      {"solid rows shorter than the width", [&](std::string& b) { put16(b, 0, 1), put16(b, 6, 5); }},
      {"row offset past the block", [&](std::string& b) { put32(b, 30, 200); }},
      {"row offset inside the table", [&](std::string& b) { put32(b, 30, 4); }},
      {"two rows sharing bytes", [&](std::string& b) { put32(b, 30, 8); }},
      {"run past the width", [&](std::string& b) { put16(b, 45, 11); }},
      {"run longer than its end", [&](std::string& b) { put16(b, 34, 2); }},
      {"run pixels past the block", [&](std::string& b) { put16(b, 47, 0x8005); }},
      {"row without a last run", [&](std::string& b) { put16(b, 47, 2); }},
      {"header cut short", [&](std::string& b) { b.resize(20); }},
  };
  ZVLibBuilder b;
  uint32_t id = 100;
  for (const auto& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    b.AddEntry(kTILE, id++, "bad", bytes);
  }
  b.AddEntry(kTILE, 99, "good", good);
  Open(b);
  ASSERT_NE(ZVSpriteManager::LoadPix(lib, 99), nullptr);
  const uint32_t goodSize = translator->GetTotalLoaded();
  id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZVLibDataEntry* entry = nullptr;
    EXPECT_EQ(Get(id++, 1, &entry), nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetData(), nullptr);
    EXPECT_EQ(translator->GetTotalLoaded(), goodSize);
  }

  // Deferred, a damaged run is found when the pixels are fetched: the
  // sprite stays without them, draws nothing and accounts nothing more.
  ZVPixSprite* deferred = ZVSpriteManager::LoadPix(lib, 100 + 8, true);  // run past the width
  ASSERT_NE(deferred, nullptr);
  EXPECT_EQ(deferred->GetDataPtr(), nullptr);
  EXPECT_FALSE(deferred->IsPixelDataLoaded());
  EXPECT_EQ(translator->GetTotalLoaded(), goodSize + 26);
}

}  // namespace

// Every shape the loader takes, copied into the offport made for it, gives
// the sprite's pixels at the same places (columns no run covers stay 0).
TEST_F(TileResourceTest, SpritesCopyIntoTheirOffportsPixelForPixel) {
  const struct {
    int16_t kind, width, height, padding, hotX, hotY;
    int32_t bytes;
  } shapes[] = {
      {ZVPixSprite::kSolid, 1, 1, 0, 0, 0, 1},       {ZVPixSprite::kSolid, 5, 3, 3, 2, 1, 1},
      {ZVPixSprite::kTransparent, 3, 4, 1, -4, 9, 1}, {ZVPixSprite::kPacked, 7, 3, 0, 3, 3, 1},
      {ZVPixSprite::kSolid, 1, 1, 0, 0, 0, 2},       {ZVPixSprite::kSolid, 5, 3, 2, 2, 1, 2},
      {ZVPixSprite::kTransparent, 3, 4, 4, 7, -2, 2}, {ZVPixSprite::kPacked, 7, 3, 0, 3, 3, 2},
  };
  ZVLibBuilder b;
  std::vector<std::vector<int32_t>> grids;
  uint32_t id = 10;
  for (const auto& c : shapes) {
    std::vector<int32_t> grid;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        const int32_t v = c.bytes == 1 ? 1 + x * 7 + y * 30 : 0x1000 + x * 0x111 + y * 0x2000;
        // Packed rows leave every third column to the background.
        grid.push_back(c.kind == ZVPixSprite::kPacked && (x + y) % 3 == 0 ? -1 : v);
      }
    ZVTestTileFields f;
    f.kind = c.kind, f.width = c.width, f.height = c.height;
    f.hotSpotX = c.hotX, f.hotSpotY = c.hotY;
    f.flags = c.bytes == 2 ? 1 | 4 : 0;
    f.palettes = c.bytes == 1 ? 1 : 0;
    if (c.kind == ZVPixSprite::kPacked) {
      f.block = ZVTestPackGrid(grid, c.width, c.height, c.bytes);
    } else {
      f.rowBytes = static_cast<int16_t>(c.width * c.bytes + c.padding);
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          const int32_t v = grid[static_cast<size_t>(y * c.width + x)];
          f.block.push_back(static_cast<uint8_t>(v));
          if (c.bytes == 2) f.block.push_back(static_cast<uint8_t>(v >> 8));
        }
        f.block.insert(f.block.end(), static_cast<size_t>(c.padding), 0xEE);
      }
    }
    b.AddEntry(kTILE, id++, "shape", ZVTestTileBytes(f));
    grids.push_back(grid);
  }
  Open(b);
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
  for (size_t i = 0; i < grids.size(); ++i) {
    const auto& c = shapes[i];
    // The own-depth offport, and the allocated one in the display's 5-6-5,
    // where 8-bit pixels become their palette colours (i, 10, 255 - i).
    // Packed runs draw nothing on 8-bit surfaces (no routine is settled for
    // them), so that pair is left out.
    for (int32_t mode : {kZVTileModeOffport, kZVTileModeOffportAllocated}) {
      if (c.bytes == 1 && c.kind == ZVPixSprite::kPacked && mode == kZVTileModeOffport) continue;
      SCOPED_TRACE(testing::Message() << "shape " << i << " mode " << mode);
      ZVLibDataEntry* entry = nullptr;
      auto* o = static_cast<ZVOffport*>(Get(10 + static_cast<uint32_t>(i), static_cast<uint32_t>(mode), &entry));
      ASSERT_NE(o, nullptr);
      const bool viaPalette = c.bytes == 1 && mode == kZVTileModeOffportAllocated;
      ASSERT_EQ(o->BytesPerPixel(), viaPalette ? 2 : c.bytes);
      for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
          const uint8_t* p = o->GetSurfacePtr(x, y);
          const int32_t got = o->BytesPerPixel() == 1 ? p[0] : p[0] | p[1] << 8;
          int32_t want = std::max(grids[i][static_cast<size_t>(y * c.width + x)], 0);
          if (viaPalette && want != 0) want = (want >> 3) << 11 | (10 >> 2) << 5 | (255 - want) >> 3;
          EXPECT_EQ(got, want) << x << "," << y;
        }
      EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(o, false), 1);
    }
  }
}

// Pixels of three or four bytes: the blitters draw 8- and 16-bit pixels
// only, and a wider one was copied as that many bytes into the rows of the
// 16-bit offport made for it. Refused in every mode; a sprite made so in
// memory draws nothing.
TEST_F(TileResourceTest, PixelsWiderThanTwoBytesAreRefused) {
  // 2 × 2, rows of 8 bytes: the header agrees with its block at 4 bytes a
  // pixel.
  ZVTestTileFields wide;
  wide.kind = ZVPixSprite::kTransparent;
  wide.width = 2, wide.height = 2, wide.rowBytes = 8;
  wide.flags = 3;
  wide.block.assign(16, 0x7C);
  ZVTestTileFields three = wide;
  three.kind = ZVPixSprite::kSolid, three.flags = 2, three.rowBytes = 6, three.block.resize(12);
  ZVTestTileFields packed;
  packed.kind = ZVPixSprite::kPacked;
  packed.width = 2, packed.height = 1, packed.flags = 3;
  packed.block = ZVTestPackRuns({{{2, {0x1234, 0x5678}}}}, 4);
  ZVLibBuilder b;
  b.AddEntry(kTILE, 1, "four", ZVTestTileBytes(wide));
  b.AddEntry(kTILE, 2, "three", ZVTestTileBytes(three));
  b.AddEntry(kTILE, 3, "packed", ZVTestTileBytes(packed));
  Open(b);
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
  for (uint32_t id : {1u, 2u, 3u}) {
    for (int32_t mode : {int32_t{0}, int32_t{kZVTileModeOffportAllocated}, int32_t{kZVTileModeOffport}, int32_t{kZVTileModeDeferred}}) {
      SCOPED_TRACE(testing::Message() << "resource " << id << " mode " << mode);
      ZVLibDataEntry* entry = nullptr;
      void* loaded = Get(id, static_cast<uint32_t>(mode), &entry);
      EXPECT_EQ(loaded, nullptr);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->GetData(), nullptr);
      // So that the next mode loads afresh.
      if (loaded) ZVLibManager::Instance()->DisposeDataHandle(loaded, false);
    }
  }
  EXPECT_EQ(translator->GetTotalLoaded(), 0u);

  ZVPixSprite* s = ZVTestMakeSprite(wide);
  ZVOffport o(4, 2, 3);
  std::memset(o.GetBasePtr(), 0, static_cast<size_t>(o.GetRowbytes()) * 2);
  s->Draw(&o, 0, 0, nullptr, nullptr, 0);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(o.GetSurfacePtr(0, y)[x], 0) << x << "," << y;
  delete s;
}
