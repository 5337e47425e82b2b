// TGA reading: the calls the reader makes, run-length rows, colour maps and
// the files it refuses.

#include "zvtga.h"

#include "picture_fixture.h"
#include "picture_writer.h"
#include "zvoffport.h"
#include "zvpalette.h"

namespace {

// Records every call; code 0 answers a token so the reader goes on.
struct Call {
  int code, row, length, planes, bits;
  std::vector<uint8_t> data;
};
std::vector<Call> gCalls;
int gToken;
void* Recorder(int code, unsigned char* data, int row, int length, int planes, int bits) {
  Call c{code, row, length, planes, bits, {}};
  if (code == kZVScanRow && data) c.data.assign(data, data + length * planes);
  if (code == kZVScanPalette && data) c.data.assign(data, data + 3 * bits);
  gCalls.push_back(c);
  return code == kZVScanBegin || code == kZVScanEnd ? &gToken : nullptr;
}

class ZVTgaTest : public PictureTest {
 protected:
  void* Run(const pictw::Tga& t, void** palette = nullptr) {
    gCalls.clear();
    MemSource m(pictw::TgaBytes(t));
    return ReadTGA(m.src(), kMem, Recorder, palette);
  }
  std::vector<int> Codes() const {
    std::vector<int> v;
    for (const Call& c : gCalls) v.push_back(c.code);
    return v;
  }
};

TEST_F(ZVTgaTest, RowsArriveBottomUpUnlessStoredTopDown) {
  pictw::Tga t;
  t.width = 2, t.height = 2, t.depth = 24;
  t.data = pictw::Bytes({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
  ASSERT_EQ(Run(t), &gToken);
  ASSERT_EQ(Codes(), (std::vector<int>{kZVScanBegin, kZVScanRow, kZVScanRow, kZVScanEnd}));
  EXPECT_EQ(gCalls[0].row, 2);
  EXPECT_EQ(gCalls[0].length, 2);
  EXPECT_EQ(gCalls[0].planes, kZVPictTGA);
  EXPECT_EQ(gCalls[0].bits, 24);
  EXPECT_EQ(gCalls[1].row, 1);
  EXPECT_EQ(gCalls[1].length, 6);
  EXPECT_EQ(gCalls[1].data, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(gCalls[2].row, 0);

  t.descriptor = 0x20;
  Run(t);
  EXPECT_EQ(gCalls[1].row, 0);
  EXPECT_EQ(gCalls[1].data, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(gCalls[2].row, 1);
}

TEST_F(ZVTgaTest, RunLengthPackets) {
  pictw::Tga t;
  t.imageType = 10, t.width = 5, t.height = 1, t.depth = 24;
  t.data = pictw::Bytes({0x83, 7, 8, 9, 0x00, 1, 2, 3});
  Run(t);
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[1].length, 15);
  EXPECT_EQ(gCalls[1].data, (std::vector<uint8_t>{7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 1, 2, 3}));

  // One pixel too many: the picture is given up.
  t.data = pictw::Bytes({0x83, 7, 8, 9, 0x01, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(Run(t), nullptr);
  EXPECT_EQ(Codes(), (std::vector<int>{kZVScanBegin, kZVScanError}));
}

TEST_F(ZVTgaTest, ColourMapEntries) {
  pictw::Tga t;
  t.imageType = 1, t.colorMapType = 1, t.mapLength = 2, t.mapEntrySize = 16, t.width = 1, t.height = 1, t.depth = 8;
  t.map = pictw::Bytes({0xFF, 0x7F, 0x1F, 0x00});
  t.data = pictw::Bytes({1});
  void* pal = nullptr;
  Run(t, &pal);
  ASSERT_EQ(Codes(), (std::vector<int>{kZVScanBegin, kZVScanPalette, kZVScanRow, kZVScanEnd}));
  EXPECT_EQ(gCalls[1].bits, 2);
  // Red, green, blue: 0x7FFF gives F8 F8 F8; 0x001F is blue.
  EXPECT_EQ(gCalls[1].data, (std::vector<uint8_t>{0xF8, 0xF8, 0xF8, 0, 0, 0xF8}));

  // 32-bit entries drop their alpha; the image data follows them.
  t.mapEntrySize = 32;
  t.map = pictw::Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  t.data = pictw::Bytes({0x42});
  Run(t, &pal);
  EXPECT_EQ(gCalls[1].data, (std::vector<uint8_t>{3, 2, 1, 7, 6, 5}));
  EXPECT_EQ(gCalls[2].data, (std::vector<uint8_t>{0x42}));

  // Entry sizes the reader cannot place are refused.
  t.mapEntrySize = 8;
  EXPECT_EQ(Run(t, &pal), nullptr);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ZVTgaTest, WideAndShortFiles) {
  // 40000 pixels of 4 bytes: the row buffer is sized in 32 bits. The file
  // ends in the pixels: code 2 and no picture.
  pictw::Tga t;
  t.width = 40000, t.height = 1, t.depth = 32;
  t.data = std::string(1000, '\x11');
  EXPECT_EQ(Run(t), nullptr);
  EXPECT_EQ(Codes(), (std::vector<int>{kZVScanBegin, kZVScanError}));

  t.data = std::string(160000, '\x11');
  EXPECT_EQ(Run(t), &gToken);
  EXPECT_EQ(gCalls[1].length, 160000);

  t.depth = 40;  // more than 32 bits a pixel
  EXPECT_EQ(Run(t), nullptr);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ZVTgaTest, ThroughTheScanCallbackIntoAPicture) {
  pictw::Tga t;
  t.width = 2, t.height = 1, t.depth = 16;
  t.data = pictw::Bytes({0xFF, 0x7F, 0x1F, 0x00});
  MemSource m(pictw::TgaBytes(t));
  ZVPict* p = ZVPictManager::LoadPicture(m.src(), kMem, kZVPictTGA);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetOffport()->GetPixFormat(), 3);
  const uint16_t* px = reinterpret_cast<const uint16_t*>(p->GetOffport()->GetSurfacePtr(0, 0));
  EXPECT_EQ(px[0], 0xFFDF);
  EXPECT_EQ(px[1], 0x001F);
  delete p;
}

}  // namespace
