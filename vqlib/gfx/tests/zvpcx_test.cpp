// PCX pictures and palettes, RIFF palettes.

#include "zvpcx.h"

#include "picture_fixture.h"
#include "picture_writer.h"
#include "zvoffport.h"
#include "zvpalette.h"

namespace {

// One call made by the reader. The numbers change meaning with the code: at the beginning row and
// length carry the picture's height and width and planes its kind, and for a palette bits is the
// number of colours. The bytes are copied so that they can be checked after the reader has
// returned.
struct Call {
  int code, row, length, planes, bits;
  std::vector<uint8_t> data;
};
std::vector<Call> gCalls;
// Only its address matters: a non-null handle the tests can recognise when the reader passes it
// back.
int gToken;
void* Recorder(int code, unsigned char* data, int row, int length, int planes, int bits) {
  Call c{code, row, length, planes, bits, {}};
  // Three bytes for each colour, as bits holds the colour count here.
  if (code == kZVScanPalette && data) c.data.assign(data, data + 3 * bits);
  // A row covers all its planes, so four planes of one byte are recorded as 4 bytes.
  if (code == kZVScanRow && data) c.data.assign(data, data + length * planes);
  gCalls.push_back(c);
  return code == kZVScanBegin || code == kZVScanEnd || code == kZVScanPalette ? &gToken : nullptr;
}

class ZVPcxTest : public PictureTest {
 protected:
  void* Run(const std::string& bytes, void** palette) {
    // Cleared for each run, so indexes into gCalls start at the beginning call and an empty list
    // means the file was refused before any call.
    gCalls.clear();
    MemSource m(bytes);
    return ReadPCX(m.src(), kMem, Recorder, palette);
  }
  // An 8-bit picture whose line y holds bytes (x + y) & 0x3F.
  static pictw::Pcx Picture(int w, int h) {
    pictw::Pcx p;
    // PCX edges are inclusive, hence one less than the size.
    p.xmax = static_cast<uint16_t>(w - 1), p.ymax = static_cast<uint16_t>(h - 1);
    p.bytesPerLine = static_cast<uint16_t>(w);
    for (int y = 0; y < h; ++y) {
      std::vector<uint8_t> line(static_cast<size_t>(w));
      for (int x = 0; x < w; ++x) line[static_cast<size_t>(x)] = static_cast<uint8_t>((x / 8 + y) & 0x3F);
      p.data += pictw::PcxEncode(line);
    }
    p.tail = true;
    // Colour n is the grey (n, n, n), so the last byte, 767, is 255.
    for (int i = 0; i < 768; ++i) p.tailColours[static_cast<size_t>(i)] = static_cast<char>(i / 3);
    return p;
  }
};

TEST_F(ZVPcxTest, AFullPictureMakesEveryCall) {
  void* pal = nullptr;
  ASSERT_EQ(Run(pictw::PcxBytes(Picture(640, 480)), &pal), &gToken);
  EXPECT_EQ(pal, &gToken);
  // One beginning, 480 rows, one palette and one end.
  ASSERT_EQ(gCalls.size(), 483u);
  EXPECT_EQ(gCalls[0].code, kZVScanBegin);
  EXPECT_EQ(gCalls[0].row, 480);
  EXPECT_EQ(gCalls[0].length, 640);
  EXPECT_EQ(gCalls[0].planes, kZVPictPCX);
  EXPECT_EQ(gCalls[0].bits, 8);
  for (int y = 0; y < 480; ++y) {
    ASSERT_EQ(gCalls[1 + y].code, kZVScanRow);
    ASSERT_EQ(gCalls[1 + y].row, y);
    ASSERT_EQ(gCalls[1 + y].data[639], (79 + y) & 0x3F);
  }
  EXPECT_EQ(gCalls[481].code, kZVScanPalette);
  EXPECT_EQ(gCalls[481].bits, 256);
  EXPECT_EQ(gCalls[481].data[767], 255);
  EXPECT_EQ(gCalls[482].code, kZVScanEnd);

  // Without the marker 769 bytes before the end there is no palette call.
  pictw::Pcx p = Picture(16, 4);
  // PCX announces the palette at the end of the file with the byte 12. With any other value the
  // 768 bytes after it are not taken as colours.
  p.marker = 11;
  Run(pictw::PcxBytes(p), &pal);
  EXPECT_EQ(gCalls.back().code, kZVScanEnd);
  EXPECT_EQ(gCalls[gCalls.size() - 2].code, kZVScanRow);
}

TEST_F(ZVPcxTest, RunsContinueOnTheNextLine) {
  // A byte with its two top bits set is a run length: 0xC5 repeats the following 7 five times. The
  // other bytes stand for themselves. Two of the sevens fit on the first line and three carry over
  // to the second.
  const std::string data = pictw::Bytes({1, 2, 0xC5, 7, 9});
  MemSource m(data);
  BReadStream* s = BReadStream::Open(m.src(), kMem);
  ASSERT_NE(s, nullptr);
  // The unfinished run is kept between calls, outside the stream, so it has to be cleared before a
  // new picture is decoded.
  PcxResetRunState();
  uint8_t line[4];
  ASSERT_EQ(PcxDecodeScanLine(line, 4, s), 4);
  EXPECT_EQ(std::vector<uint8_t>(line, line + 4), (std::vector<uint8_t>{1, 2, 7, 7}));
  ASSERT_EQ(PcxDecodeScanLine(line, 4, s), 4);
  EXPECT_EQ(std::vector<uint8_t>(line, line + 4), (std::vector<uint8_t>{7, 7, 7, 9}));
  EXPECT_EQ(PcxDecodeScanLine(line, 4, s), 0);  // the data has ended
  s->Close(false);
}

TEST_F(ZVPcxTest, BrokenFilesGiveNoPicture) {
  // Cut in the pixels: the error call, no picture.
  pictw::Pcx p = Picture(16, 4);
  p.tail = false;
  // The palette is left out first, so the three missing bytes are pixel data and the last line
  // can't be completed.
  p.data.resize(p.data.size() - 3);
  void* pal = nullptr;
  EXPECT_EQ(Run(pictw::PcxBytes(p), &pal), nullptr);
  EXPECT_EQ(gCalls.back().code, kZVScanError);

  // Edges the wrong way round, or another maker: no calls at all.
  p = Picture(16, 4);
  // The right edge is 15, so the left edge now lies beyond it.
  p.xmin = 20;
  EXPECT_EQ(Run(pictw::PcxBytes(p), &pal), nullptr);
  EXPECT_TRUE(gCalls.empty());
  std::string bytes = pictw::PcxBytes(Picture(16, 4));
  bytes[0] = 11;
  EXPECT_EQ(Run(bytes, &pal), nullptr);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(Run(bytes.substr(0, 100), &pal), nullptr);
}

TEST_F(ZVPcxTest, SixteenColourPicturesPassTheHeaderPalette) {
  pictw::Pcx p;
  // Eight pixels at one bit per plane need one byte for each of the four planes.
  p.version = 3, p.bitsPerPlane = 1, p.planes = 4, p.xmax = 7, p.ymax = 0, p.bytesPerLine = 1;
  for (int i = 0; i < 48; ++i) p.palette16[static_cast<size_t>(i)] = static_cast<char>(100 + i);
  // Each byte is below 0xC0 and so stands for itself. The leftmost pixel has its bit set in planes
  // 0 and 2, which makes index 1 + 4 = 5.
  p.data = pictw::Bytes({0x80, 0x00, 0x80, 0x00});
  void* pal = nullptr;
  Run(pictw::PcxBytes(p), &pal);
  ASSERT_EQ(gCalls.size(), 4u);
  EXPECT_EQ(gCalls[1].data, (std::vector<uint8_t>{0x80, 0x00, 0x80, 0x00}));
  EXPECT_EQ(gCalls[1].planes, 4);
  EXPECT_EQ(gCalls[2].code, kZVScanPalette);
  EXPECT_EQ(gCalls[2].bits, 16);
  EXPECT_EQ(gCalls[2].data[0], 100);
  EXPECT_EQ(gCalls[2].data[47], 147);

  // Through the picture manager: pixel 0 takes index 5.
  MemSource m(pictw::PcxBytes(p));
  ZVPict* pict = ZVPictManager::LoadPicture(m.src(), kMem, kZVPictPCX);
  ASSERT_NE(pict, nullptr);
  EXPECT_EQ(*pict->GetOffport()->GetSurfacePtr(0, 0), 5);
  // Colour 1 is bytes 3 to 5 of the header palette: 103, 104 and 105.
  EXPECT_EQ(pict->GetOffport()->GetPalette()->IndexToRGB(1), 0x80000000u | 103u << 16 | 104u << 8 | 105u);
  delete pict;
}

TEST_F(ZVPcxTest, PcxPalettes) {
  MemSource five(pictw::PcxBytes(Picture(16, 2)));
  ZVPalette* p = ReadPCXPalette(five.src(), kMem);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetCount(), 256);
  EXPECT_EQ(p->IndexToRGB(255), 0x80FFFFFFu);
  delete p;
  pictw::Pcx three = Picture(16, 2);
  // The colours are still at the end of the file, but with version 3 they are not read and the
  // result is null.
  three.version = 3;
  MemSource m3(pictw::PcxBytes(three));
  EXPECT_EQ(ReadPCXPalette(m3.src(), kMem), nullptr);
}

TEST_F(ZVPcxTest, RiffPalettes) {
  std::string entries;
  // Four bytes an entry: red, green, blue and flags. Entry 15 is therefore (15, 30, 45).
  for (int i = 0; i < 16; ++i) entries += pictw::Bytes({i, 2 * i, 3 * i, 0xFF});
  struct Case {
    const char* what;
    std::string bytes;
    int count;
  };
  // A count of 0 stands for a null result. In the last case the header promises 17 colours and
  // only 16 follow, which refuses the whole palette and doesn't give a shorter one.
  const Case cases[] = {
      {"sixteen", pictw::RiffPalBytes(16, entries), 16},
      {"none", pictw::RiffPalBytes(0, ""), 0},
      {"not RIFF", pictw::RiffPalBytes(16, entries, "RIFX"), 0},
      {"short", pictw::RiffPalBytes(17, entries), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemSource m(c.bytes);
    ZVPalette* p = ReadRIFFPal(m.src(), kMem);
    ASSERT_EQ(p != nullptr, c.count > 0);
    if (!p) continue;
    EXPECT_EQ(p->GetCount(), c.count);
    EXPECT_EQ(p->IndexToRGB(15), 0x80000000u | 15u << 16 | 30u << 8 | 45u);
    EXPECT_EQ(p->GetEntry(15)[3], 0);  // the file's flags are not taken
    delete p;
  }
}

}  // namespace
