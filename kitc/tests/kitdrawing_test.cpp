// The drawing forms through the kitc program: a kit of a palette, sprites,
// an image, a font and two pictures is written and read back; a fault in
// any of their sources is refused at its line with status 1, leaving the
// output folder as it was.

#include <gtest/gtest.h>

#include "kit_fixture.h"

namespace {

class KitDrawingTest : public KitFolderTest {
 protected:
  void SetUp() override {
    KitFolderTest::SetUp();
    Put("kit.txt",
        "library data/ui.vrk libs/ui.txt\n"
        "picture data/title.bmp p/title.shape\n"
        "picture icon.bmp p/icon.shape\n");
    Put("libs/ui.txt",
        "PALT PAL1 pal p/one.pal\n"
        "SPLT 9 - p/one.pal\n"
        "TILE 1 arrow p/arrow.shape\n"
        "TILE 2 - p/shared.shape\n"
        "IMAG CUR1 cursor p/cursor.image\n"
        "FONT fnt7 fnt7 p/font.glyphs\n");
    Put("p/one.pal", "0 0 0 0\n1 200 0 0\n2 0 200 0\n255 255 255 255\n");
    Put("p/arrow.shape", "size 4 4\ndepth 8 palette PAL1\nkind packed 0\nhotspot 0 0\nline 0 0 3 3 1\n");
    Put("p/shared.shape", "size 4 4\ndepth 8 splt 9\nkind transparent 0\ndisc 2 2 1 2\n");
    Put("p/cursor.image", "set 1000\nsubset 0 0\nframe 1\nsubset 1 1\nframe 2\n");
    Put("p/font.glyphs", "ascent 2\ndescent 1\nchar \"A\" 4\n.#.\n###\n#.#\nundefined 4\n###\n#.#\n###\n");
    Put("p/title.shape", "size 64 48\ndepth 8 palette PAL1\nrect 0 0 32 48 1\nrect 32 0 64 48 2\n");
    Put("p/icon.shape", "size 32 32\ndepth 16\nfill 0x102030\ndisc 16 16 10 0xC0A060\n");
  }
};

TEST_F(KitDrawingTest, RefusesFaultsAtTheirLineAndLeavesTheTree) {
  const Run first = RunKitc();
  ASSERT_EQ(first.status, 0) << first.output;
  const auto before = Snapshot(mOut);
  ASSERT_EQ(before.count("data/title.bmp"), 1u);
  ASSERT_EQ(before.count("icon.bmp"), 1u);
  const struct {
    const char* file;
    const char* text;
    const char* where;  // the message's beginning
  } cases[] = {
      {"p/font.glyphs", "ascent 2\ndescent 1\nchar \"A\" 4\n.#.\n##\n#.#\nundefined 4\n", "p/font.glyphs:5: "},
      {"p/cursor.image", "set 1000\nsubset 0 0\nframe 1\nsubset\nframe 3\n", "p/cursor.image:5: "},
      {"p/cursor.image", "set 1000\nsubset 0 0\nframe \"PAL1\"\n", "p/cursor.image:3: "},
      {"p/arrow.shape", "size 4 4\ndepth 8 palette PAL2\n", "p/arrow.shape:2: "},
      {"p/arrow.shape", "size 4 4\ndepth 8 palette PAL1\nrect 0 0 2 2 300\n", "p/arrow.shape:3: "},
      {"p/title.shape", "size 64 48\ndepth 16\nkind transparent 0\n", "p/title.shape:3: "},
      {"p/icon.shape", "size 32 32\ndepth 8 palette PAL1\nnoise 0 0 4 4 0 1 2\n", "p/icon.shape:3: "},
  };
  for (const auto& c : cases) ExpectRefused(c.file, c.text, c.where, before);
}

}  // namespace
