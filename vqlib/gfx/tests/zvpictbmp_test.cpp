// BMP reading into pictures and writing of offports, checked against SDL's
// own BMP loader.

#include "zvpictbmp.h"

#include <SDL.h>

#include <sstream>

#include "bstream.h"
#include "picture_fixture.h"
#include "picture_writer.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvpict.h"

namespace {

// Feeds hand-built BMP bytes to the reader and checks pixels, palettes and error codes, then
// writes offports and loads the result with SDL, so that the writer is not judged by our own
// reader alone. Read runs the bytes through a memory source and a standard reader, and hands the
// picture to the test, which deletes it. Written returns the writer's output as a string for SDL
// or for Read.
class ZVBmpTest : public PictureTest {
 protected:
  // Reads the bytes; the picture (or null) and the result code.
  ZVPict* Read(const std::string& bytes, int32_t* result = nullptr) {
    MemSource m(bytes);
    ZVPictStdReader r;
    const int32_t e = ZVPict_BMP_Read(m.src(), kMem, &r);
    if (result) *result = e;
    // Claiming takes the picture out of the local reader, so it outlives this call. After a failed
    // read there is nothing to claim and the result is null.
    return r.ClaimPicture();
  }
  static std::string Written(ZVOffport& o) {
    std::ostringstream os;
    obstream out(os);
    EXPECT_EQ(ZVPict_BMP_Write(out, &o), 0);
    return os.str();
  }
};

TEST_F(ZVBmpTest, EightBitRowsArePaddedAndBottomUp) {
  pictw::Bmp b;
  b.width = 3, b.height = 2, b.bitCount = 8, b.clrUsed = 2;
  // Colour table entries are stored blue, green, red and a spare byte, so 30, 20, 10 is the colour
  // 10, 20, 30.
  b.colours = pictw::Bytes({30, 20, 10, 0, 3, 2, 1, 0});
  // Three pixels are padded to 4 bytes. The 0xEE filler would shift into the second row if the
  // padding were not skipped.
  b.pixels = pictw::Bytes({4, 5, 6, 0xEE, 1, 2, 3, 0xEE});  // last row first
  ZVPict* p = Read(pictw::BmpBytes(b));
  ASSERT_NE(p, nullptr);
  ZVOffport* o = p->GetOffport();
  EXPECT_EQ(p->GetWidth(), 3);
  EXPECT_EQ(o->GetPixFormat(), 1);
  EXPECT_EQ(std::vector<uint8_t>(o->GetSurfacePtr(0, 0), o->GetSurfacePtr(0, 0) + 3), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<uint8_t>(o->GetSurfacePtr(0, 1), o->GetSurfacePtr(0, 1) + 3), (std::vector<uint8_t>{4, 5, 6}));
  ASSERT_NE(o->GetPalette(), nullptr);
  EXPECT_EQ(o->GetPalette()->IndexToRGB(0), 0x800A141Eu);
  delete p;

  // A negative height stores the rows top-down.
  b.height = -2;
  p = Read(pictw::BmpBytes(b));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetHeight(), 2);
  // The file bytes are the same as before, but the first stored row is now the top one, so the
  // corner is 4 where it was 1.
  EXPECT_EQ(*p->GetOffport()->GetSurfacePtr(0, 0), 4);
  delete p;
}

TEST_F(ZVBmpTest, FormatsByBitCount) {
  pictw::Bmp b;
  b.width = 1, b.height = 1, b.bitCount = 24;
  // One pixel of 3 bytes and one byte of row padding.
  b.pixels = pictw::Bytes({1, 2, 3, 0});
  ZVPict* p = Read(pictw::BmpBytes(b));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetOffport()->GetPixFormat(), 4);
  EXPECT_EQ(p->GetOffport()->GetPalette(), nullptr);
  // The bytes keep their file order of blue, green, red, so the last one is still 3.
  EXPECT_EQ(p->GetOffport()->GetSurfacePtr(0, 0)[2], 3);
  delete p;

  // 16-bit bit fields: the format of the masks, rows not read.
  pictw::Bmp f;
  f.infoSize = 56, f.width = 2, f.height = 2, f.bitCount = 16, f.compression = 3;
  f.masks[0] = 0xF800, f.masks[1] = 0x07E0, f.masks[2] = 0x001F;
  // No pixel bytes were set for this file, and it is accepted all the same because its rows are
  // not read.
  p = Read(pictw::BmpBytes(f));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetOffport()->GetPixFormat(), 3);
  delete p;

  // 4-bit rows give one pixel per byte.
  pictw::Bmp n;
  n.width = 3, n.height = 1, n.bitCount = 4;
  // The high half of each byte is the left pixel: 0x12 gives 1 and 2, and 0x30 gives 3 and an
  // unused half. Two zero bytes pad the row to 4.
  n.pixels = pictw::Bytes({0x12, 0x30, 0, 0});
  p = Read(pictw::BmpBytes(n));
  ASSERT_NE(p, nullptr);
  const uint8_t* px = p->GetOffport()->GetSurfacePtr(0, 0);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 3), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(p->GetOffport()->GetPalette()->GetCount(), 256);
  delete p;
}

TEST_F(ZVBmpTest, ColourTablesOver256EntriesAndThePixelOffset) {
  pictw::Bmp b;
  b.width = 1, b.height = 1, b.bitCount = 8, b.clrUsed = 300;
  // Blue counts up and wraps, so entry 255 is 0xFF. Entries 256 to 299 do not fit in the palette
  // and have to be passed over.
  for (int i = 0; i < 300; ++i) b.colours += pictw::Bytes({i & 0xFF, 0, 0, 0});
  // The rows start at 14 + 40 + 1200 + 6 = 1260. A reader that went straight on after the 256
  // entries it keeps would take its pixel from entry 256, which begins with 0 and not 9.
  b.offset = static_cast<int32_t>(14 + 40 + b.colours.size() + 6);  // a gap before the rows
  b.pixels = pictw::Bytes({9, 0, 0, 0});
  ZVPict* p = Read(pictw::BmpBytes(b));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetOffport()->GetPalette()->IndexToRGB(255), 0x800000FFu);
  EXPECT_EQ(*p->GetOffport()->GetSurfacePtr(0, 0), 9);
  delete p;
}

TEST_F(ZVBmpTest, BadFilesGiveNoPicture) {
  pictw::Bmp good;
  good.width = 2, good.height = 2, good.bitCount = 8, good.clrUsed = 1;
  good.colours = std::string(4, '\0');
  // Two rows of 2 pixels, each padded to 4 bytes, need exactly these 8 bytes. Each case below
  // copies this valid file and changes one field, so that field alone causes the failure.
  good.pixels = std::string(8, '\1');
  struct Case {
    const char* what;
    pictw::Bmp bmp;
    int32_t error;
  };
  std::vector<Case> cases;
  cases.push_back({"not BM", good, kZVBMPErrNotBMP});
  cases.back().bmp.magic = "MB";
  cases.push_back({"negative width", good, kZVBMPErrBadSize});
  cases.back().bmp.width = -2;
  cases.push_back({"zero height", good, kZVBMPErrBadSize});
  cases.back().bmp.height = 0;
  cases.push_back({"rows past the end", good, kZVBMPErrBadSize});
  // Three rows would need 12 bytes, and the file has 8.
  cases.back().bmp.height = 3;
  cases.push_back({"huge", good, kZVBMPErrBadSize});
  // Rounding this width up to a multiple of 4 leaves the signed 32-bit range, so it must be
  // refused and not wrap to a small size.
  cases.back().bmp.width = 0x7FFFFFFF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t e = -1;
    EXPECT_EQ(Read(pictw::BmpBytes(c.bmp), &e), nullptr);
    if (c.error) {
      EXPECT_EQ(e, c.error);
    }
  }
  // The open fails before a reader is needed, which is why null can be passed for it.
  EXPECT_EQ(ZVPict_BMP_Read("missing.bmp", kBRSFileName, nullptr), kZVBMPErrOpen);
}

TEST_F(ZVBmpTest, WrittenFilesReadBackThroughSDL) {
  ZVOffport o(10, 2, 1);
  ZVPalette* pal = new ZVPalette(256);
  pal->SetRGB(3, 200, 100, 50);
  o.SetPalette(pal);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) *o.GetSurfacePtr(x, y) = static_cast<uint8_t>(x + 10 * y);
  std::string bytes = Written(o);
  // 14 + 40 bytes of headers, 256 colours of 4 bytes and two rows of 10 padded to 12: 54 + 1024 +
  // 24 = 1102.
  EXPECT_EQ(bytes.size(), 1102u);
  // The final 1 makes SDL close the memory stream itself. The surface is still ours to free.
  SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->format->BitsPerPixel, 8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(static_cast<uint8_t*>(s->pixels)[y * s->pitch + x], x + 10 * y);
  // Red and blue differ, so a colour table written in the wrong channel order would fail here.
  EXPECT_EQ(s->format->palette->colors[3].r, 200);
  EXPECT_EQ(s->format->palette->colors[3].b, 50);
  SDL_FreeSurface(s);

  // Our own reader takes it back as written.
  ZVPict* p = Read(bytes);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p->GetOffport()->GetSurfacePtr(9, 1), 19);
  delete p;
}

TEST_F(ZVBmpTest, SixteenBitOffportsAreWrittenAs24BitRows) {
  ZVOffport o(3, 1, 3);
  const uint16_t px[3] = {0xF800, 0x07E0, 0x001F};  // 5-6-5 red, green, blue
  std::memcpy(o.GetSurfacePtr(0, 0), px, sizeof px);
  std::string bytes = Written(o);
  SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->format->BitsPerPixel, 24);
  // A full 5-bit or 6-bit channel must be written as 255. Shifting 31 up by three bits alone would
  // give only 248.
  const uint32_t expected[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int x = 0; x < 3; ++x) {
    uint8_t r, g, b;
    // Cleared first, because the copy below fills only three of the four bytes.
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + 3 * x, 3);
    // SDL applies the surface's own channel masks, so the test does not depend on the order of the
    // bytes in memory.
    SDL_GetRGB(v, s->format, &r, &g, &b);
    EXPECT_EQ(static_cast<uint32_t>(r << 16 | g << 8 | b), expected[x]) << x;
  }
  SDL_FreeSurface(s);
}

}  // namespace
