/*
 * Compiles palette text into resource bytes, packs them into a library and checks the colours that
 * come back. The same text is compiled under two types with the same ID: one is loaded directly as
 * a palette, the other is reached through a tile that refers to ID 7. Both must give identical
 * entries. The library has to be written and added before either load.
 */
#include <gtest/gtest.h>

#include "kitdriver.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvpalette.h"
#include "zvspritemanager.h"

namespace {

constexpr uint32_t kPALT = ZVMakeID("PALT");
constexpr uint32_t kSPLT = ZVMakeID("SPLT");
constexpr uint32_t kTILE = ZVMakeID("TILE");

class KitPaletteTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVLibManager_InitCommonProcessing();
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
  // Compiles against an empty resource set, so the text cannot lean on other resources. Failure is
  // recorded without stopping the test, and the result is then an empty string.
  static std::string Compile(uint32_t type, const std::string& text) {
    KitResourceSet none;
    KitSource src;
    src.path = "p.pal";
    src.text = text;
    src.type = type;
    src.id = 7;
    src.lookup = &none;
    std::vector<KitResource> out;
    KitDiag diag;
    EXPECT_TRUE(KitCompileResources(src, out, diag)) << diag.Text();
    return out.size() == 1 ? out[0].bytes : std::string();
  }
};

// Entries 0, 16 and 255, one excluded, read back through the "PALT" and the
// "SPLT" translator (the latter as the palette of a sprite that names it).
TEST_F(KitPaletteTest, LoadsAsPaletteAndAsASpritesSharedPalette) {
  const std::string text = "# entries\n0 1 2 3\n16 40 50 60 exclude\n255 250 251 252\n";
  ZVTestTileFields tile;
  tile.kind = ZVPixSprite::kSolid;
  tile.width = 2, tile.height = 1, tile.rowBytes = 2;
  // Two pixels, using the excluded entry 16 and the last entry 255.
  tile.block = {16, 255};
  ZVLibBuilder b;
  b.AddEntry(kPALT, 7, "pal", Compile(kPALT, text));
  b.AddEntry(kSPLT, 7, "splt", Compile(kSPLT, text));
  b.AddEntry(kTILE, 9, "tile", ZVTestTileBytes(tile, true, 7));
  ASSERT_EQ(b.WriteFile("pal.vrk"), 0);
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("pal.vrk"), nullptr);

  ZVPixSprite* sprite = ZVSpriteManager::LoadPix(nullptr, 9);
  ASSERT_NE(sprite, nullptr);
  for (const ZVPalette* p : {static_cast<const ZVPalette*>(ZVPaletteManager_Load(nullptr, 7)),
                             static_cast<const ZVPalette*>(sprite->GetPalette(0))}) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetCount(), 256);
    // Entries 1 and 17 are not in the source and must read as zeros; "exclude" shows up as flag 1
    // on entry 16.
    const struct {
      int32_t index;
      uint8_t r, g, b, flags;
    } want[] = {{0, 1, 2, 3, 0}, {1, 0, 0, 0, 0}, {16, 40, 50, 60, 1}, {17, 0, 0, 0, 0}, {255, 250, 251, 252, 0}};
    for (const auto& w : want) {
      const uint8_t* e = p->GetEntry(w.index);
      EXPECT_EQ(std::vector<int>(e, e + 4), (std::vector<int>{w.r, w.g, w.b, w.flags})) << w.index;
    }
  }
  // The count is the highest entry plus one.
  const std::string small = Compile(kPALT, "3 9 9 9\n");
  // 1032 is 8 bytes of header plus 256 entries of 4 bytes, whatever the count. Highest entry 3
  // gives count 4, so the entries in use end at 8 + 16.
  EXPECT_EQ(small.size(), 1032u);
  EXPECT_EQ(small[2], 4);
  EXPECT_EQ(small.substr(8 + 16), std::string(1032 - 8 - 16, '\0'));  // nothing past the entries is left unset
}

}  // namespace
