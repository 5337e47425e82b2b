// Shapes: sprites of every kind and depth read back through the TILE
// translator and the pixel lookup, the packed-run encoder's rows, palettes
// own and shared, seeded noise, pictures through both BMP readers, and the
// sources the form refuses.

#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <sstream>

#include "breadstream.h"
#include "kitcanvas.h"
#include "kitlib_fixture.h"
#include "kitshape.h"
#include "tile_writer.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvpalettearray.h"
#include "zvpict.h"
#include "zvpictbmp.h"
#include "zvraster.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

namespace {

// Checks shape sources from text to pixels. The fixture puts two palettes into a kit, a test
// compiles sources under TILE ids, and only then opens the kit as a library and loads the sprites
// by those ids, so what is tested is the stored form and not the canvas. Whole pictures take
// another path: CompileFile yields BMP bytes, which the project's reader and SDL each decode. The
// run packer is called directly on a canvas and compared byte for byte, and bad sources must fail
// with a file, a line and a message.
const uint32_t kTILE = ZVMakeID("TILE");
const uint32_t kPALT = ZVMakeID("PALT");
const uint32_t kSPLT = ZVMakeID("SPLT");

using Points = std::set<std::pair<int32_t, int32_t>>;

// The pixels DFCircle covers on an 8 × 8 offport: what a disc should give,
// by the raster primitive itself rather than a formula of our own.
Points DiscPixels(int32_t x, int32_t y, int32_t r) {
  ZVOffport o(8, 8, 1);
  // Cleared over full rows, padding included, because any nonzero byte is later counted as a disc
  // pixel.
  std::memset(o.GetBasePtr(), 0, static_cast<size_t>(o.GetRowbytes()) * 8);
  // The clip rectangle is global state, so it is saved here and put back after the drawing;
  // otherwise the 8 × 8 clip would stay in force for later drawing.
  const ZVLRect all{0, 0, 8, 8}, saved = GLDClipRect;
  SetDClip(&all);
  ActivateOffport(&o);
  // This primitive takes y before x, while the shape source and GetSurfacePtr take x first.
  DFCircle(y, x, r, 1);
  CloseActiveOffport();
  SetDClip(&saved);
  Points p;
  for (int32_t py = 0; py < 8; ++py)
    for (int32_t px = 0; px < 8; ++px)
      if (*o.GetSurfacePtr(px, py)) p.insert({px, py});
  return p;
}

// Gives each test the two palettes that sources refer to by name: PAL1, a record of its own, and
// SPL1, compiled from text. They must be there before a shape is compiled, since a source naming a
// palette the kit lacks is refused.
class KitShapeTest : public KitLibTest {
 protected:
  void SetUp() override {
    KitLibTest::SetUp();
    Put(kPALT, ZVMakeID("PAL1"), ZVTestPaletteRecord(7));
    // The shared palette comes from a palette source like the kit's.
    ASSERT_TRUE(Compile("s.pal", kSPLT, ZVMakeID("SPL1"), "0 1 2 3\n16 40 50 60\n255 250 251 252 exclude\n"));
  }
};

TEST_F(KitShapeTest, DiscsOfEveryKindAndDepthReadBackPixelForPixel) {
  struct Case {
    const char* kind;
    int32_t depth;
    int32_t tileKind;
    uint32_t drawn;  // the stored value of the disc's pixels
    int32_t empty;   // the stored value elsewhere; -1: the lookup finds none
  };
  // The last column shows how the kinds differ outside the disc: solid stores 0, transparent
  // stores a marker (255 at 8 bits, 0x0101 at 16), and packed stores nothing, so the lookup fails.
  // The orange 0xFF8000 becomes 0xFC00 in 565: red 31, green 32, blue 0.
  const Case cases[] = {
      {"solid", 8, 1, 5, 0},
      {"transparent 0", 8, 2, 5, 255},
      {"packed 0", 8, 3, 5, -1},
      {"solid", 16, 1, KitCanvas::Pixel565(0x80FF8000u), 0},
      {"transparent 0", 16, 2, KitCanvas::Pixel565(0x80FF8000u), 0x0101},
      {"packed 0", 16, 3, KitCanvas::Pixel565(0x80FF8000u), -1},
  };
  const Points disc = DiscPixels(4, 4, 3);
  ASSERT_FALSE(disc.empty());
  // Ids count up from 1 in the order of the cases, and the reading loop below restarts at 1 and
  // walks the same order, so both loops must step together.
  uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.depth));
    // An 8-bit shape must name a palette and takes its colours as indices; a 16-bit one takes RGB
    // values.
    const std::string depth = c.depth == 8 ? "depth 8 splt \"SPL1\"\n" : "depth 16\n";
    const std::string colour = c.depth == 8 ? "5" : "0xFF8000";
    ASSERT_TRUE(Compile("d.shape", kTILE, id,
                        "size 8 8\n" + depth + "kind " + c.kind + "\nhotspot 3 -2\ndisc 4 4 3 " + colour + "\n"));
    ++id;
  }
  ZVLibHeader* lib = OpenKit();
  ASSERT_NE(lib, nullptr);
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.depth));
    ZVPixSprite* s = ZVSpriteManager::LoadPix(lib, id++);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetKind(), c.tileKind);
    EXPECT_EQ(s->PixDepth(), c.depth);
    EXPECT_EQ(s->GetHotSpotX(), 3);
    // A negative hot spot shows that the sign survives storage.
    EXPECT_EQ(s->GetHotSpotY(), -2);
    if (c.depth == 16) {
      EXPECT_EQ(s->GetPixFormat(), 3);
    }
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        int32_t v = -1;
        const bool found = GetTilePixelValue(s, x, y, &v);
        if (disc.count({x, y})) {
          EXPECT_TRUE(found && v == static_cast<int32_t>(c.drawn)) << x << "," << y << " " << v;
        } else {
          // A failed lookup is folded to -1, so a packed sprite must find nothing here while the
          // other kinds must find their exact filler value.
          EXPECT_EQ(found ? v : -1, c.empty) << x << "," << y;
        }
      }
  }
}

TEST(KitPackRunsTest, RowsBecomeRunsMarkedLast) {
  // Row 0 empty; row 1 runs touching both edges; row 2 full; row 3 one
  // pixel inside.
  const char* rows[] = {"......", "ab..cd", "abcdef", "..a..."};
  KitCanvas canvas(6, 4, 8, 0);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      if (rows[y][x] != '.') canvas.SetPixel(x, y, static_cast<uint8_t>(rows[y][x]));
  // The 0 is the value treated as empty. The letters are nonzero, so exactly the dots become gaps.
  const std::vector<uint8_t> block = KitPackRuns(canvas, 0);

  // Expected: (end, count word, pixels) per run, written out by hand.
  struct Run {
    // The end is the column after the run's last pixel, and the top bit of the count marks the
    // row's last run. A run starts at end minus count: "cd" has end 6 and count 2, so it starts at
    // column 4. An empty row still needs one run, with no pixels, to carry the mark.
    uint16_t end, count;
    std::string pixels;
  };
  const std::vector<std::vector<Run>> expected = {
      {{0, 0x8000, ""}},
      {{2, 2, "ab"}, {6, 0x8002, "cd"}},
      {{6, 0x8006, "abcdef"}},
      {{3, 0x8001, "a"}},
  };
  // The block opens with one 4-byte offset per row, counted from the start of the block: 4 rows
  // make 16 bytes. Runs follow without padding, so the rows start at 16, 20, 32 and 42.
  std::vector<uint8_t> want(16);
  for (size_t y = 0; y < expected.size(); ++y) {
    const uint32_t at = static_cast<uint32_t>(want.size());
    std::memcpy(want.data() + 4 * y, &at, 4);
    for (const Run& r : expected[y]) {
      uint8_t w[4];
      std::memcpy(w, &r.end, 2);
      std::memcpy(w + 2, &r.count, 2);
      want.insert(want.end(), w, w + 4);
      want.insert(want.end(), r.pixels.begin(), r.pixels.end());
    }
  }
  EXPECT_EQ(block, want);
}

TEST_F(KitShapeTest, EightBitTilesCarryTheirPaletteOrNameTheSharedOne) {
  ASSERT_TRUE(Compile("own.shape", kTILE, 1, "size 2 2\ndepth 8 palette \"PAL1\"\nfill 3\n"));
  ASSERT_TRUE(Compile("shared.shape", kTILE, 2, "size 2 2\ndepth 8 splt \"SPL1\"\nfill 3\n"));
  ZVLibHeader* lib = OpenKit();
  ASSERT_NE(lib, nullptr);
  ZVPalette want7(256);
  ZVTestFillPalette(&want7, 7);

  ZVPixSprite* own = ZVSpriteManager::LoadPix(lib, 1);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->GetPaletteCount(), 1);
  ZVPixSprite* shared = ZVSpriteManager::LoadPix(lib, 2);
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->GetFlags() & ZVPixSprite::kFlagSharedPalette);
  // Comparing pointers proves that the sprite uses the manager's own array and not an equal copy.
  ASSERT_EQ(shared->GetPaletteArray(), ZVSpriteManager::GetPaletteArray(lib, ZVMakeID("SPL1")));
  for (int32_t i : {0, 3, 128, 255}) EXPECT_EQ(own->GetPalette(0)->IndexToRGB(i), want7.IndexToRGB(i)) << i;
  ZVPalette* p = shared->GetPalette(0);
  // Colours read back with 0x80 in the top byte: 40 50 60 gives 0x8028323C. The "exclude" word of
  // the source shows up as bit 0 of the entry's fourth byte.
  const struct {
    int32_t index;
    uint32_t rgb;
    bool excluded;
  } entries[] = {{0, 0x80010203u, false}, {16, 0x8028323Cu, false}, {255, 0x80FAFBFCu, true}};
  for (const auto& e : entries) {
    EXPECT_EQ(p->IndexToRGB(e.index), e.rgb) << e.index;
    EXPECT_EQ((p->GetEntry(e.index)[3] & 1) != 0, e.excluded) << e.index;
  }
}

TEST_F(KitShapeTest, NoiseIsTheSameForTheSameSeedAndStaysInItsRange) {
  auto source = [](const char* seed) {
    return std::string("size 16 16\ndepth 16\nfill 0x102030\nnoise 2 2 14 14 ") + seed + " 0x204060 0x30A070\n";
  };
  ASSERT_TRUE(Compile("a.shape", kTILE, 1, source("77")));
  ASSERT_TRUE(Compile("b.shape", kTILE, 2, source("77")));
  ASSERT_TRUE(Compile("c.shape", kTILE, 3, source("78")));
  // The stored records are compared whole, so equal seeds must give identical bytes and not merely
  // similar noise.
  EXPECT_EQ(*kit.Find(kTILE, 1), *kit.Find(kTILE, 2));
  EXPECT_NE(*kit.Find(kTILE, 1), *kit.Find(kTILE, 3));

  ZVLibHeader* lib = OpenKit();
  ZVPixSprite* s = ZVSpriteManager::LoadPix(lib, 1);
  ASSERT_NE(s, nullptr);
  std::set<int32_t> values;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      int32_t v = 0;
      ASSERT_TRUE(GetTilePixelValue(s, x, y, &v));
      // The right and bottom edges of the noise are exclusive: 2 to 14 covers columns 2 to 13, and
      // the border must keep the fill colour.
      if (x < 2 || y < 2 || x >= 14 || y >= 14) {
        EXPECT_EQ(v, KitCanvas::Pixel565(0x80102030u));
        continue;
      }
      values.insert(v);
      // The range is checked per channel after reduction to 565: red 4 to 6, green 16 to 40, blue
      // 12 to 14.
      const int32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
      EXPECT_TRUE(r >= 0x20 >> 3 && r <= 0x30 >> 3 && g >= 0x40 >> 2 && g <= 0xA0 >> 2 && b >= 0x60 >> 3 &&
                  b <= 0x70 >> 3)
          << std::hex << v;
    }
  EXPECT_GT(values.size(), 20u);  // noise, not one colour
}

// Reads a BMP with the project's reader.
std::unique_ptr<ZVPict> ReadBMP(const std::string& bytes) {
  // The stream reads from the caller's string, which has to stay alive until the stream is closed;
  // the picture is claimed after that, and only if the read succeeded. A failed read gives null.
  BReadStreamSource source{kBRSMemory, bytes.data(), static_cast<int32_t>(bytes.size())};
  BReadStream* in = BReadStream::Open(&source, kBRSDescriptor);
  ZVPictStdReader reader;
  const int32_t err = ZVPict_BMP_Read(*in, &reader);
  in->Close(false);
  return std::unique_ptr<ZVPict>(err == 0 ? reader.ClaimPicture() : nullptr);
}

TEST_F(KitShapeTest, A640By480PictureReadsBackThroughBothBMPReaders) {
  std::string bmp;
  ASSERT_TRUE(CompileFile("title.shape",
                          "size 640 480\ndepth 8 palette \"PAL1\"\n"
                          "rect 0 0 320 240 10\nrect 320 0 640 240 20\nrect 0 240 320 480 30\nrect 320 240 640 480 40\n",
                          bmp));
  const KitForm* form = KitFindForm(".shape");
  KitDiag diag;
  EXPECT_TRUE(form->verifyFile("data/titlepage.bmp", bmp, diag)) << diag.Text();

  ZVPalette want(256);
  ZVTestFillPalette(&want, 7);
  struct Probe {
    int32_t x, y;
    uint8_t index;
  };
  // The probes sit in opposite corners of each quarter, so an image flipped, or shifted by one
  // pixel across the middle, gives a wrong index.
  const Probe probes[] = {{0, 0, 10}, {319, 239, 10}, {320, 0, 20}, {639, 239, 20},
                          {0, 240, 30}, {319, 479, 30}, {320, 240, 40}, {639, 479, 40}};
  std::unique_ptr<ZVPict> pict = ReadBMP(bmp);
  ASSERT_NE(pict, nullptr);
  ZVOffport* o = pict->GetOffport();
  ASSERT_EQ(o->GetWidth(), 640);
  ASSERT_EQ(o->GetHeight(), 480);
  ASSERT_EQ(o->GetDepth(), 8);
  // The final 1 lets SDL free the memory stream itself, even when loading fails.
  SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size())), 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->format->BitsPerPixel, 8);
  for (const Probe& p : probes) {
    EXPECT_EQ(*o->GetSurfacePtr(p.x, p.y), p.index) << p.x << "," << p.y;
    EXPECT_EQ(static_cast<uint8_t*>(s->pixels)[p.y * s->pitch + p.x], p.index) << p.x << "," << p.y;
  }
  // Index 255 is drawn nowhere, so it checks that the palette is written to its end and not just
  // as far as the colours in use.
  for (int32_t i : {10, 20, 30, 40, 255}) {
    EXPECT_EQ(o->GetPalette()->IndexToRGB(i), want.IndexToRGB(i));
    const SDL_Color& c = s->format->palette->colors[i];
    // SDL's colour has no such top byte, so 0x80 is added to match the form IndexToRGB returns.
    EXPECT_EQ(0x80000000u | c.r << 16 | c.g << 8 | c.b, want.IndexToRGB(i));
  }
  SDL_FreeSurface(s);
}

TEST_F(KitShapeTest, SixteenBitPicturesAreTrueColourFiles) {
  std::string bmp;
  ASSERT_TRUE(CompileFile("icon.shape", "size 4 2\ndepth 16\nfill 0xF80000\nrect 2 0 4 2 0x0000F8\n", bmp));
  KitDiag diag;
  EXPECT_TRUE(KitFindForm(".shape")->verifyFile("tolvane.bmp", bmp, diag)) << diag.Text();
  SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size())), 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 4);
  EXPECT_EQ(s->h, 2);
  // One pixel from each half of the second row: x 0 has the red fill, x 3 lies in the blue
  // rectangle.
  for (int32_t x : {0, 3}) {
    uint32_t v = 0;
    // Copied bytewise because a pixel may be 3 bytes wide and unaligned; v starts at 0 so that the
    // unused byte is clear.
    std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    uint8_t r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    EXPECT_EQ(r >= 0xF8, x == 0);  // the writer widens 5-bit channels
    EXPECT_EQ(b >= 0xF8, x == 3);
    EXPECT_EQ(g, 0);
  }
  SDL_FreeSurface(s);
}

TEST_F(KitShapeTest, RefusedSourcesNameTheirLine) {
  struct Case {
    const char* text;
    int32_t line;
    const char* what;  // a part of the message
  };
  // Some cases turn on exact values. Noise from 0x002008 to 0x002008 can only give green 8 and
  // blue 1, which is 0x0101, the transparent marker at 16 bits. The low bound 0x000100 is refused
  // against 0x0000FF although both greens would be 0 in 565, so the check uses the unreduced
  // values. A missing depth is reported on the line of the size, not at the end of the text.
  const Case cases[] = {
      {"size 8 8\ndepth 8 palette \"NONE\"\nfill 1\n", 2, "not in the kit"},
      {"size 8 8\ndepth 8\n", 2, "palette"},
      {"size 0 8\ndepth 16\n", 1, "width"},
      {"size 8 2049\ndepth 16\n", 1, "height"},
      {"size 8 8\ndepth 12\n", 2, "8 or 16"},
      {"size 8 8\ndepth 8 splt \"SPL1\"\nrect 0 0 4 4 256\n", 3, "colour"},
      {"size 8 8\ndepth 16\nline 0 0 40000 0 0xFF\n", 3, "coordinate"},
      {"size 8 8\ndepth 16\ndisc 4 4 -1 0xFF\n", 3, "radius"},
      {"size 8 8\ndepth 16\ncircle 4 4\n", 3, "takes 4 values"},
      {"size 8 8\ndepth 16\nnoise 0 0 8 8 0 1 2\n", 3, "seed"},
      {"size 8 8\ndepth 16\nnoise 0 0 8 8 5 0x000080 0x0000FF\nnoise 0 0 8 8 5 0x000100 0x0000FF\n", 4, "low"},
      {"size 8 8\ndepth 8 splt \"SPL1\"\nkind transparent 0\nfill 1\nrect 1 1 2 2 255\n", 5, "transparent"},
      {"size 8 8\ndepth 16\nkind transparent 0\nnoise 0 0 8 8 3 0x002008 0x002008\n", 4, "transparent"},
      {"size 8 8\ndepth 16\nfill 1\nhotspot 1 1\n", 4, "before the drawing"},
      {"fill 1\n", 1, "size and depth"},
      {"size 8 8\ndepth 16\nkind sparse\n", 3, "kind is"},
      {"size 8 8\ndepth 16\nsize 4 4\n", 3, "second size"},
      {"size 8 8\ndepth 16\nblur 3\n", 3, "unknown"},
      {"size 8 8\n# nothing more\n", 1, "no depth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh diagnosis for each case, so that no line or message left by the previous one can
    // satisfy the checks.
    KitDiag diag;
    EXPECT_FALSE(Compile("bad.shape", kTILE, 1, c.text, &diag));
    EXPECT_EQ(diag.file, "bad.shape");
    EXPECT_EQ(diag.line, c.line);
    EXPECT_NE(diag.what.find(c.what), std::string::npos) << diag.what;
  }
  // A picture file has no empty pixels to mark.
  std::string bmp;
  KitDiag diag;
  EXPECT_FALSE(CompileFile("p.shape", "size 8 8\ndepth 16\nkind packed 0\n", bmp, &diag));
  EXPECT_EQ(diag.line, 3);
}

}  // namespace
