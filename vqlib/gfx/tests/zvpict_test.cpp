// Picture loading: the loader's choice of reader, "PICT" resources through
// the translator, raw palettes, and the scan callback's row forms.

#include "zvpict.h"

#include <sstream>

#include "bstream.h"
#include "picture_fixture.h"
#include "picture_writer.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvpictbmp.h"

namespace {

// Builds small picture files and resources in code, loads them and checks sizes, pixel bytes and
// palettes against values worked out by hand. One group goes through ZVPictManager with files,
// memory sources or a library built in SetUp. Another drives ImageScanToSurface directly, which
// keeps the current picture between calls, so a begin call must come before the rows and the
// palette, and an end call hands the picture over. Pictures from LoadPicture go back with Release,
// while those from the scan callback or ClaimPicture are deleted by the test.
const uint32_t kPICT = ZVMakeID("PICT");

std::string BmpOf(ZVOffport& o) {
  std::ostringstream os;
  obstream out(os);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(ZVPict_BMP_Write(out, &o), 0);
  return os.str();
}

// A 3 × 2 8-bit offport with pixels 1..6 and a palette.
std::string SmallBmp() {
  ZVOffport o(3, 2, 1);
  // Every pixel is distinct, so a swapped row or column shows: (2, 1) holds 1 + 3 + 2 = 6, the
  // value the loading test looks for.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) *o.GetSurfacePtr(x, y) = static_cast<uint8_t>(1 + 3 * y + x);
  ZVPalette* p = new ZVPalette(256);
  p->SetRGB(1, 10, 20, 30);
  o.SetPalette(p);
  return BmpOf(o);
}

class ZVPictLoadTest : public PictureTest {};

TEST_F(ZVPictLoadTest, TypeComesFromTheExtensionInAnyCase) {
  const std::string bmp = SmallBmp();
  WriteBytes("x.bmp", std::vector<uint8_t>(bmp.begin(), bmp.end()));
  // The name differs from the written one in case, so finding the file must ignore case as well as
  // choosing the reader. Type 0 leaves that choice to the extension.
  ZVPict* p = ZVPictManager::LoadPicture("x.Bmp", kBRSFileName, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetType(), kZVPictBMP);
  EXPECT_EQ(p->GetWidth(), 3);
  EXPECT_EQ(p->GetHeight(), 2);
  EXPECT_EQ(p->GetOffport()->GetPixFormat(), 1);
  EXPECT_TRUE(p->GetOffport()->TestFlags(1));
  EXPECT_EQ(*p->GetOffport()->GetSurfacePtr(2, 1), 6);
  // The colour 10, 20, 30 comes back as 0A 14 1E under a top byte of 0x80, after a trip through
  // the file's colour table.
  EXPECT_EQ(p->GetOffport()->GetPalette()->IndexToRGB(1), 0x800A141Eu);
  p->Release();

  // This file exists, so the null is not a failed open. The missing.bmp call covers the reverse: a
  // known extension with no file behind it.
  WriteBytes("x.gif", {1, 2, 3});
  EXPECT_EQ(ZVPictManager::LoadPicture("x.gif", kBRSFileName, 0), nullptr);
  EXPECT_EQ(ZVPictManager::LoadPicture("missing.bmp", kBRSFileName, 0), nullptr);
  // A source that is not a name has no extension to go by.
  MemSource m(SmallBmp());
  EXPECT_EQ(ZVPictManager::LoadPicture(m.src(), kMem, 0), nullptr);
  // An explicit type of 9 gives null too, although the bytes are a valid BMP.
  EXPECT_EQ(ZVPictManager::LoadPicture(m.src(), kMem, 9), nullptr);
}

// Pictures a reader accepts but stores no rows into, or only part of each
// row: what it leaves is index 0 or black, never old memory.
TEST_F(ZVPictLoadTest, PixelsNoRowReachesAreCleared) {
  struct Case {
    const char* what;
    int32_t type;
    std::string bytes;
    int32_t width, height, bpp;
    int32_t stored;  // leading bytes of each row the reader stores
    uint8_t value;   // their value
  };
  std::vector<Case> cases;
  {
    pictw::Bmp b;  // run-length coded: accepted, rows not read
    b.width = 40, b.height = 32, b.bitCount = 8, b.compression = 1, b.clrUsed = 1;
    b.colours = std::string(4, '\0');
    // A run of two 7s, then the end-of-bitmap code. Decoding it would leave 7s in the picture, and
    // the expected row is all 0.
    b.pixels = pictw::Bytes({2, 7, 0, 1});
    cases.push_back({"8-bit RLE BMP", kZVPictBMP, pictw::BmpBytes(b), 40, 32, 1, 0, 0});
    pictw::Bmp f;  // bit fields: 5-6-5, rows not read
    f.infoSize = 56, f.width = 24, f.height = 32, f.bitCount = 16, f.compression = 3;
    f.masks[0] = 0xF800, f.masks[1] = 0x07E0, f.masks[2] = 0x001F;
    // Non-zero filler, so that any row copied from the file would be seen among the expected
    // zeros.
    f.pixels = std::string(24 * 2 * 32, '\x77');
    cases.push_back({"16-bit bit-field BMP", kZVPictBMP, pictw::BmpBytes(f), 24, 32, 2, 0, 0});
    pictw::Bmp u = f;  // a bit count the reader does not decode
    u.infoSize = 40, u.compression = 0;
    cases.push_back({"16-bit plain BMP", kZVPictBMP, pictw::BmpBytes(u), 24, 32, 2, 0, 0});
  }
  {
    pictw::Pcx p;  // 8 bytes per line for 40 pixels
    // The PCX maxima are inclusive, so 39 and 31 mean 40 × 32 pixels. Only 8 of the 40 bytes in
    // each row have data.
    p.xmax = 39, p.ymax = 31, p.bytesPerLine = 8;
    for (int y = 0; y < 32; ++y) p.data += pictw::PcxEncode(std::vector<uint8_t>(8, 7));
    cases.push_back({"8-bit PCX, short lines", kZVPictPCX, pictw::PcxBytes(p), 40, 32, 1, 8, 7});
    pictw::Pcx t;  // three planes of 4 bytes for 24 pixels
    t.xmax = 23, t.ymax = 19, t.planes = 3, t.bytesPerLine = 4;
    // One value in all three planes makes the first 4 pixels twelve 9s whatever the channel order.
    // The other 60 bytes of the 72-byte row must be 0.
    for (int y = 0; y < 20; ++y) t.data += pictw::PcxEncode(std::vector<uint8_t>(12, 9));
    cases.push_back({"24-bit PCX, short lines", kZVPictPCX, pictw::PcxBytes(t), 24, 20, 3, 12, 9});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DirtyHeap dirty;
    // The size of a pixel block with rows padded to 4 bytes, for example 72 × 20 = 1440 for the
    // 24-bit PCX. The heap is probed at this size because blocks of another size may behave
    // differently.
    const size_t block = static_cast<size_t>((c.width * c.bpp + 3) & ~3) * static_cast<size_t>(c.height);
    ASSERT_TRUE(DirtyHeap::FreshBlockIsDirty(block)) << "the heap gives clean blocks: the test would prove nothing";
    MemSource m(c.bytes);
    ZVPict* p = ZVPictManager::LoadPicture(m.src(), kMem, c.type);
    ASSERT_NE(p, nullptr);
    ZVOffport* o = p->GetOffport();
    ASSERT_EQ(o->GetWidth(), c.width);
    ASSERT_EQ(o->GetHeight(), c.height);
    ASSERT_EQ(o->BytesPerPixel(), c.bpp);
    // Mismatches are counted, so a bad picture gives one failure and not one for each byte.
    int wrong = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      const uint8_t* row = o->GetSurfacePtr(0, y);
      for (int32_t i = 0; i < c.width * c.bpp; ++i) wrong += row[i] != (i < c.stored ? c.value : 0);
    }
    EXPECT_EQ(wrong, 0);
    p->Release();
  }
}

// Gives each test a library with one good picture (1), three entries that must not load (2 to 4)
// and a text resource after them. The picture type is written as 32 little-endian bits ahead of
// the file bytes.
class ZVPictResourceTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    std::string typed;
    pictw::LE32(typed, kZVPictBMP);
    ZVLibBuilder b;
    b.AddEntry(kPICT, 1, "title", typed + SmallBmp());
    // Two bytes are too few for the 4-byte type. The length is passed explicitly because the
    // literal contains a zero byte, which would otherwise end the string.
    b.AddEntry(kPICT, 2, "short", std::string("\x08\0", 2));
    // The type says BMP but the signature is not BM. The zeros make it longer than the 54 bytes of
    // BMP headers, so length is not what rejects it.
    b.AddEntry(kPICT, 3, "broken", typed + "BX" + std::string(60, '\0'));
    std::string movie;
    pictw::LE32(movie, kZVPictSMK);
    b.AddEntry(kPICT, 4, "movie", movie + "data");
    // The next resource must not be read as rows of the first.
    b.AddEntry(ZVMakeID("STRT"), 9, "text", std::string(64, '\x55'));
    ASSERT_EQ(b.WriteFile("pict.vrk"), 0);
    ZVLibManager_InitCommonProcessing();
    InitGLPict();
    lib = ZVLibManager::Instance()->AddLibrary("pict.vrk");
    ASSERT_NE(lib, nullptr);
  }
  void TearDown() override {
    // The library manager goes before the picture code and the base fixture, both of which were
    // set up before the library was added.
    ZVLibManager::SetInstance(nullptr);
    ShutdownGLPict();
    PictureTest::TearDown();
  }
  ZVLibHeader* lib = nullptr;
};

TEST_F(ZVPictResourceTest, LoadsThroughTheTranslatorAndReleaseHandsItBack) {
  ZVPict* p = ZVPictManager::LoadPicture(lib, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetWidth(), 3);
  EXPECT_EQ(*p->GetOffport()->GetSurfacePtr(0, 0), 1);
  ZVLibDataEntry* e = lib->FindDataEntry(kPICT, 1u, ZVLIB_BY_ID);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(p->GetLibEntry(), e);
  EXPECT_EQ(e->GetData(), p);
  // The count is 1 after both the load and the lookup above, so FindDataEntry takes no reference
  // of its own.
  EXPECT_EQ(e->GetRefCount(), 1);
  p->Release();
  // The release was the last reference, so the entry no longer points at the picture, and p must
  // not be used from here on. The entry itself stays valid.
  EXPECT_EQ(e->GetData(), nullptr);
}

TEST_F(ZVPictResourceTest, BadEntriesLoadNothing) {
  // In order: too short for a type, wrong signature, a movie type, and an id that was never added,
  // which is why the entry lookup below is conditional.
  for (uint32_t id : {2u, 3u, 4u, 77u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ZVPictManager::LoadPicture(lib, id), nullptr);
    if (ZVLibDataEntry* e = lib->FindDataEntry(kPICT, id, ZVLIB_BY_ID)) {
      // A failed load must not leave a half-made picture attached to the entry.
      EXPECT_EQ(e->GetData(), nullptr);
    }
  }
}

TEST_F(ZVPictResourceTest, DeletingAResourcePictureIsFatal) {
  ZVPict* p = ZVPictManager::LoadPicture(lib, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_DEATH(delete p, "Tried to delete a ZVPict that was allocated from a ZVLib");
  // The delete ran in the death test's child process, so the picture is still whole here and has
  // to be released.
  p->Release();
}

TEST_F(ZVPictLoadTest, RawPalettesNeedAll768Bytes) {
  struct Case {
    size_t size;
    bool loads;
  };
  // 256 colours of 3 bytes make 768. One byte more is ignored, and one less fails the whole load.
  for (Case c : {Case{768, true}, Case{769, true}, Case{767, false}, Case{0, false}}) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> bytes(c.size);
    for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    WriteBytes("p.raw", bytes);
    ZVPalette* p = LoadPalette("p.raw", kBRSFileName, 0);
    ASSERT_EQ(p != nullptr, c.loads);
    if (!p) continue;
    EXPECT_EQ(p->GetCount(), 256);
    // Entry 255 comes from bytes 765 to 767. Their values 5355, 5362 and 5369 wrap to EB, F2 and
    // F9, so the expected colour is 0x80EBF2F9.
    EXPECT_EQ(p->IndexToRGB(255), 0x80000000u | (765u * 7 & 0xFF) << 16 | (766u * 7 & 0xFF) << 8 | (767u * 7 & 0xFF));
    delete p;
  }
  EXPECT_EQ(LoadPalette("p.xyz", kBRSFileName, 0), nullptr);
}

// ---- the scan callback

class ZVScanTest : public PictureTest {
 protected:
  ZVPict* Begin(int w, int h, int type, int bits) {
    // The callback takes the height before the width, so the two are swapped here. In row calls
    // the same parameters carry the row index, bytes per plane line, plane count and bits, and in
    // palette calls the last one is the colour count.
    return static_cast<ZVPict*>(ImageScanToSurface(kZVScanBegin, nullptr, h, w, type, bits));
  }
  ZVPict* End() { return static_cast<ZVPict*>(ImageScanToSurface(kZVScanEnd, nullptr, 0, 0, 0, 0)); }
};

TEST_F(ZVScanTest, PcxTrueColourPlanesBecomeBlueGreenRed) {
  // Width 3, 4 bytes per plane line: red from bytes 0-2, green 4-6, blue 8-10.
  ASSERT_NE(Begin(3, 1, kZVPictPCX, 24), nullptr);
  // The 99s pad each plane line to 4 bytes. One of them would turn up in the pixels if the planes
  // were taken to be 3 bytes apart.
  std::vector<uint8_t> row = {1, 2, 3, 99, 11, 12, 13, 99, 21, 22, 23, 99};
  ImageScanToSurface(kZVScanRow, row.data(), 0, 4, 3, 24);
  ZVPict* p = End();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetOffport()->GetPixFormat(), 4);
  const uint8_t* px = p->GetOffport()->GetSurfacePtr(0, 0);
  // The first pixel takes blue from byte 8 (21), green from byte 4 (11) and red from byte 0 (1).
  EXPECT_EQ(std::vector<uint8_t>(px, px + 9), (std::vector<uint8_t>{21, 11, 1, 22, 12, 2, 23, 13, 3}));
  delete p;

  // Four pixels of twelve bytes; any other picture type takes the bytes as they are.
  ASSERT_NE(Begin(4, 1, kZVPictTGA, 24), nullptr);
  ImageScanToSurface(kZVScanRow, row.data(), 0, 12, 1, 24);
  p = End();
  EXPECT_EQ(std::vector<uint8_t>(p->GetOffport()->GetSurfacePtr(0, 0), p->GetOffport()->GetSurfacePtr(0, 0) + 12),
            row);
  delete p;
}

TEST_F(ZVScanTest, SixteenBitRowsConvertTo565) {
  ASSERT_NE(Begin(2, 1, kZVPictTGA, 16), nullptr);
  const uint16_t row[2] = {0x7FFF, 0x001F};
  ImageScanToSurface(kZVScanRow, reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(row)), 0, 4, 1, 16);
  ZVPict* p = End();
  ASSERT_EQ(p->GetOffport()->GetPixFormat(), 3);
  const uint16_t* px = reinterpret_cast<const uint16_t*>(p->GetOffport()->GetSurfacePtr(0, 0));
  // White in 1-5-5-5 has 31 in each channel. Green widens to 6 bits by a shift, 31 to 62, so its
  // lowest bit stays 0 and the result is 0xFFDF, not 0xFFFF.
  EXPECT_EQ(px[0], 0xFFDF);
  EXPECT_EQ(px[1], 0x001F);
  delete p;
}

TEST_F(ZVScanTest, BitPlanesReadOnlyTheGivenBytes) {
  ASSERT_NE(Begin(8, 1, kZVPictPCX, 4), nullptr);
  // One byte for each of four planes, with the leftmost pixel set in planes 0 and 2. Plane 0 is
  // the lowest bit, so the pixel is 1 + 4 = 5; the reverse plane order would give 10.
  uint8_t planes[4] = {0x80, 0x00, 0x80, 0x00};
  ImageScanToSurface(kZVScanRow, planes, 0, 1, 4, 4);
  ZVPict* p = End();
  ASSERT_EQ(p->GetOffport()->GetPixFormat(), 1);
  const uint8_t* px = p->GetOffport()->GetSurfacePtr(0, 0);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 8), (std::vector<uint8_t>{5, 0, 0, 0, 0, 0, 0, 0}));
  delete p;

  // A row wider than its plane lines: the pixels past them stay 0 (the
  // sanitizer build catches a read past the four bytes).
  ASSERT_NE(Begin(16, 1, kZVPictPCX, 4), nullptr);
  uint8_t full[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  ImageScanToSurface(kZVScanRow, full, 0, 1, 4, 4);
  p = End();
  px = p->GetOffport()->GetSurfacePtr(0, 0);
  EXPECT_EQ(px[7], 15);
  EXPECT_EQ(px[8], 0);
  EXPECT_EQ(px[15], 0);
  delete p;
}

TEST_F(ZVScanTest, PaletteTakesAtMost256Colours) {
  ASSERT_NE(Begin(1, 1, kZVPictTGA, 8), nullptr);
  std::vector<uint8_t> map(3000);
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i);
  // The map holds 1000 colours of 3 bytes, and those after the first 256 are dropped.
  auto* pal = static_cast<ZVPalette*>(ImageScanToSurface(kZVScanPalette, map.data(), 0, 0, 0, 1000));
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(pal->GetCount(), 256);
  EXPECT_EQ(pal->IndexToRGB(255), 0x80000000u | (765u & 0xFF) << 16 | (766u & 0xFF) << 8 | (767u & 0xFF));
  ZVPict* p = End();
  // The picture holds the very palette the callback returned, so deleting the picture is enough
  // and pal must not be deleted separately.
  EXPECT_EQ(p->GetOffport()->GetPalette(), pal);
  delete p;

  // Sixteen colours: a 256-colour palette whose other entries stay as made.
  ASSERT_NE(Begin(1, 1, kZVPictTGA, 8), nullptr);
  pal = static_cast<ZVPalette*>(ImageScanToSurface(kZVScanPalette, map.data(), 0, 0, 0, 16));
  // A new palette supplies the expected values for entries 16 to 255, so the test does not depend
  // on what the constructor puts there.
  const ZVPalette fresh(256);
  EXPECT_EQ(pal->GetCount(), 256);
  EXPECT_EQ(pal->IndexToRGB(15), 0x80000000u | 45u << 16 | 46u << 8 | 47u);
  for (int i = 16; i < 256; ++i) EXPECT_EQ(pal->IndexToRGB(i), fresh.IndexToRGB(i));
  // A count of zero gives no palette.
  EXPECT_EQ(ImageScanToSurface(kZVScanPalette, map.data(), 0, 0, 0, 0), nullptr);
  delete End();
}

TEST_F(ZVScanTest, ErrorGivesUpThePictureAndBadRowsStoreNothing) {
  ASSERT_NE(Begin(2, 2, kZVPictTGA, 8), nullptr);
  uint8_t row[2] = {7, 7};
  // Height 2 allows rows 0 and 1, so -1 and 2 lie just outside at either end.
  ImageScanToSurface(kZVScanRow, row, -1, 2, 1, 8);
  ImageScanToSurface(kZVScanRow, row, 2, 2, 1, 8);  // past the last row
  ImageScanToSurface(kZVScanError, nullptr, 0, 0, 0, 0);
  // After the error call there is no picture left to hand over, so the end call returns null and
  // nothing needs deleting.
  EXPECT_EQ(End(), nullptr);
  // No picture without pixels.
  EXPECT_EQ(Begin(0, 2, kZVPictTGA, 8), nullptr);
}

TEST_F(ZVPictLoadTest, StdReaderConvertsBetweenTheSixteenBitLayouts) {
  ZVPictStdReader r;
  ASSERT_EQ(r.CreateDestination(kZVPictBMP, 2, 1, 3, nullptr, nullptr), 0);
  const uint16_t in[2] = {0x7FFF, 0x0421};
  // The last number is the layout of the incoming row, here 2 (1-5-5-5), while the destination was
  // created as 3 (5-6-5). The reader converts when the two differ.
  r.ReadScanline(reinterpret_cast<const uint8_t*>(in), 0, 2, 2, nullptr);
  ZVPict* p = r.ClaimPicture();
  ASSERT_NE(p, nullptr);
  const uint16_t* px = reinterpret_cast<const uint16_t*>(p->GetOffport()->GetSurfacePtr(0, 0));
  // 0x0421 has 1 in each channel. In 5-6-5 that is 0x0800 for red, 0x0040 for the doubled green
  // and 1 for blue, together 0x0841.
  EXPECT_EQ(px[0], 0xFFDF);
  EXPECT_EQ(px[1], 0x0841);
  delete p;

  // Claiming the picture left the reader free, so the same one can start a second destination.
  ASSERT_EQ(r.CreateDestination(kZVPictBMP, 1, 1, 2, nullptr, nullptr), 0);
  const uint16_t back = 0xFFDF;
  r.ReadScanline(reinterpret_cast<const uint8_t*>(&back), 0, 1, 3, nullptr);
  p = r.ClaimPicture();
  // The way back halves green from 62 to 31, so white survives the round trip.
  EXPECT_EQ(*reinterpret_cast<const uint16_t*>(p->GetOffport()->GetSurfacePtr(0, 0)), 0x7FFF);
  delete p;
  EXPECT_EQ(r.CreateDestination(kZVPictBMP, 0, 4, 1, nullptr, nullptr), 1);
}

}  // namespace
