// FLIC files: the writer's form read back, each chunk kind, frame
// positioning, and malformed chunks.

#include "zvflic.h"

#include <sstream>

#include "bstream.h"
#include "picture_fixture.h"
#include "picture_writer.h"
#include "zvendian.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvpict.h"

namespace {

constexpr int kW = 6, kH = 3;

// Frame i: pixel (x, y) = (x * y + i) % 4 + 10 * i, with runs and literals;
// frame 0 carries a palette.
uint8_t Pixel(int i, int x, int y) { return static_cast<uint8_t>((x * y + i) % 4 + 10 * i); }
ZVOffport* MakeFrame(int32_t i, uintptr_t count) {
  if (i >= static_cast<int32_t>(count)) return nullptr;
  ZVOffport* o = new ZVOffport(kW, kH, 1);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) *o->GetSurfacePtr(x, y) = Pixel(i, x, y);
  if (i == 0) {
    ZVPalette* p = new ZVPalette(256);
    p->SetRGB(7, 1, 2, 3);
    o->SetPalette(p);
  }
  return o;
}

std::string WriteFlic(int frames) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_EQ(ZVPict_FLC_Write(out, kW, kH, MakeFrame, static_cast<uintptr_t>(frames)), 0);
  return os.str();
}

class ZVFlicTest : public PictureTest {
 protected:
  ZVPict* Load(const std::string& bytes) {
    source = std::make_unique<MemSource>(bytes);
    return ReadFLIC(source->src(), kMem);
  }
  // A one-frame file of the given chunks over a w × h frame.
  ZVPict* LoadFrame(const std::vector<std::string>& chunks, int w = 5, int h = 3) {
    return Load(pictw::FlicHeaderBytes(1, static_cast<uint16_t>(w), static_cast<uint16_t>(h)) +
                pictw::FlicFrame(chunks));
  }
  static std::vector<uint8_t> Row(ZVPict* p, int y) {
    const uint8_t* r = p->GetOffport()->GetSurfacePtr(0, y);
    return std::vector<uint8_t>(r, r + p->GetWidth());
  }
  static bool Shows(ZVPict* p, int frame) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (*p->GetOffport()->GetSurfacePtr(x, y) != Pixel(frame, x, y)) return false;
    return true;
  }
  std::unique_ptr<MemSource> source;
};

TEST_F(ZVFlicTest, WrittenFilesReadBackFrameForFrame) {
  const std::string bytes = WriteFlic(2);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(ZVGetLE32(b), bytes.size());
  EXPECT_EQ(ZVGetLE16(b + 4), 0xAF12);
  EXPECT_EQ(ZVGetLE16(b + 6), 2);
  EXPECT_EQ(ZVGetLE32(b + 80), 128u);
  const uint32_t second = 128 + ZVGetLE32(b + 128);
  EXPECT_EQ(ZVGetLE32(b + 84), second);
  EXPECT_EQ(ZVGetLE16(b + second + 4), 0xF1FA);

  ZVPict* p = Load(bytes);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetType(), kZVPictFLC);
  EXPECT_EQ(p->GetRate(), 100);
  int32_t current = -5;
  EXPECT_EQ(p->GetFrame(&current), 2);
  EXPECT_EQ(current, 0);
  EXPECT_TRUE(Shows(p, 0));
  EXPECT_EQ(p->GetOffport()->GetPalette()->IndexToRGB(7), 0x80010203u);
  EXPECT_EQ(p->DrawFrame(1), 1);
  EXPECT_TRUE(Shows(p, 1));
  delete p;
}

TEST_F(ZVFlicTest, FramesAfterALaterOneRewind) {
  ZVPict* p = Load(WriteFlic(6));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->DrawFrame(5), 1);
  EXPECT_TRUE(Shows(p, 5));
  // Frames 0 and 1 are decoded again; the caller's next expansion shows 2.
  ASSERT_EQ(SetFLICFramePos(p, 2), 1);
  int32_t current = 0;
  p->GetFrame(&current);
  EXPECT_EQ(current, 1);
  EXPECT_TRUE(Shows(p, 1));
  ASSERT_EQ(ExpandFLICFrame(p), 1);
  EXPECT_TRUE(Shows(p, 2));
  EXPECT_EQ(SetFLICFramePos(p, 6), 0);  // beyond the frame count
  EXPECT_EQ(SetFLICFramePos(p, 0), 1);
  EXPECT_EQ(ExpandFLICFrame(p), 1);
  EXPECT_TRUE(Shows(p, 0));
  delete p;
}

TEST_F(ZVFlicTest, ColourChunks) {
  // Packets (skip 0, count 2) and (skip 1, count 1): entries 0, 1 and 3.
  std::string c;
  pictw::LE16(c, 2);
  c += pictw::Bytes({0, 2, 10, 11, 12, 20, 21, 22, 1, 1, 30, 31, 32});
  ZVPict* p = LoadFrame({pictw::FlicChunk(kFlicColor256, c)});
  ASSERT_NE(p, nullptr);
  const ZVPalette* pal = p->GetOffport()->GetPalette();
  EXPECT_EQ(pal->IndexToRGB(0), 0x800A0B0Cu);
  EXPECT_EQ(pal->IndexToRGB(1), 0x80141516u);
  EXPECT_EQ(pal->IndexToRGB(2), ZVPalette(256).IndexToRGB(2));
  EXPECT_EQ(pal->IndexToRGB(3), 0x801E1F20u);
  delete p;

  std::string c64;
  pictw::LE16(c64, 1);
  c64 += pictw::Bytes({255, 3, 63, 0, 1, 1, 2, 3, 4, 5, 6});  // index 255, then two dropped
  p = LoadFrame({pictw::FlicChunk(kFlicColor64, c64)});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetOffport()->GetPalette()->IndexToRGB(255), 0x80FC0004u);
  delete p;
}

TEST_F(ZVFlicTest, PixelChunks) {
  // Byte run: the packet count is ignored; 3 × 7, then 1, 2 as they are.
  ZVPict* p = LoadFrame({pictw::FlicChunk(kFlicByteRun, pictw::Bytes({9, 3, 7, 0xFE, 1, 2}))}, 5, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Row(p, 0), (std::vector<uint8_t>{7, 7, 7, 1, 2}));
  delete p;

  // Literal after black.
  p = LoadFrame({pictw::FlicChunk(kFlicBlack, ""), pictw::FlicChunk(kFlicLiteral, pictw::Bytes({1, 2, 3, 4, 5, 6}))},
                3, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Row(p, 1), (std::vector<uint8_t>{4, 5, 6}));
  EXPECT_EQ(Row(p, 2), (std::vector<uint8_t>{0, 0, 0}));
  delete p;

  // Line delta: skip 1 row, change 1: move 1, copy 2; move 0, run 2 × 9.
  std::string lc;
  pictw::LE16(lc, 1);
  pictw::LE16(lc, 1);
  lc += pictw::Bytes({2, 1, 2, 5, 6, 0, 0xFE, 9});
  p = LoadFrame({pictw::FlicChunk(kFlicBlack, ""), pictw::FlicChunk(kFlicLineDelta, lc)}, 5, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Row(p, 0), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(Row(p, 1), (std::vector<uint8_t>{0, 5, 6, 9, 9}));
  delete p;

  // Word delta: one row that skips a row, sets its last pixel, then one
  // packet (move 1, one word copied) and one packet (run of two words).
  std::string wd;
  pictw::LE16(wd, 1);
  pictw::LE16(wd, 0xFFFF);           // skip 1 row
  pictw::LE16(wd, 0x8000 | 0x55);    // last pixel
  pictw::LE16(wd, 2);                // two packets
  wd += pictw::Bytes({1, 1, 0xAB, 0xCD, 0, 0xFF, 0x11, 0x22});
  p = LoadFrame({pictw::FlicChunk(kFlicBlack, ""), pictw::FlicChunk(kFlicWordDelta, wd)}, 6, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Row(p, 0), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Row(p, 1), (std::vector<uint8_t>{0, 0xAB, 0xCD, 0x11, 0x22, 0x55}));
  delete p;
}

TEST_F(ZVFlicTest, MalformedChunksNeitherHangNorWriteOutside) {
  const std::string header = pictw::FlicHeaderBytes(1, 4, 2);
  std::string zeroSub;  // a sub-chunk of size 0
  pictw::LE32(zeroSub, 0);
  pictw::LE16(zeroSub, kFlicByteRun);
  std::string zeroFrame;  // a frame chunk of size 0
  pictw::LE32(zeroFrame, 0);
  pictw::LE16(zeroFrame, 0xF1FA);
  zeroFrame.resize(16, '\0');
  std::string beyond;  // a sub-chunk longer than its frame
  pictw::LE32(beyond, 400);
  pictw::LE16(beyond, kFlicLiteral);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case refused[] = {
      {"sub-chunk of size 0", header + pictw::FlicFrame({zeroSub})},
      {"frame of size 0", header + zeroFrame},
      {"sub-chunk past its frame", header + pictw::FlicFrame({beyond + std::string(20, '\0')})},
      {"no frame count", pictw::FlicHeaderBytes(0, 4, 2) + pictw::FlicFrame({})},
      {"only a prefix chunk", header + pictw::FlicChunk(kFlicPrefix, "abc")},
      {"short header", header.substr(0, 100)},
      {"no pixels", pictw::FlicHeaderBytes(1, 0, 2) + pictw::FlicFrame({})},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.bytes), nullptr);
  }

  // Packets reaching past the frame are clipped to it (the sanitizer build
  // catches a write outside the offport).
  std::string lc;  // rows past the bottom, moves past the right edge
  pictw::LE16(lc, 1);
  pictw::LE16(lc, 5);
  lc += pictw::Bytes({2, 200, 100, 1, 1, 0x81, 9, 1, 3, 0x7F});
  std::string wd;
  pictw::LE16(wd, 3);
  pictw::LE16(wd, 1);
  wd += pictw::Bytes({3, 0x7F, 1, 2, 3, 4});
  pictw::LE16(wd, 0xC000);  // skip far below the frame
  pictw::LE16(wd, 1);
  wd += pictw::Bytes({0, 1, 5, 5});
  const std::vector<std::string> clipped = {
      pictw::FlicChunk(kFlicByteRun, pictw::Bytes({0, 100, 1, 0x80, 2})),
      pictw::FlicChunk(kFlicLineDelta, lc),
      pictw::FlicChunk(kFlicWordDelta, wd),
      pictw::FlicChunk(kFlicLiteral, std::string(100, '\x03')),
  };
  for (const std::string& chunk : clipped) {
    ZVPict* p = Load(header + pictw::FlicFrame({chunk}));
    ASSERT_NE(p, nullptr);
    delete p;
  }
}

TEST_F(ZVFlicTest, LoadsFromAFileThroughThePictureManager) {
  const ZVString name("anim.flc");
  ASSERT_EQ(ZVPict_FLC_Write(&name, kW, kH, MakeFrame, 3), 0);
  ZVPict* p = ZVPictManager::LoadPicture("anim.flc", kBRSFileName, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->DrawFrame(2), 1);
  EXPECT_TRUE(Shows(p, 2));
  delete p;
}

}  // namespace
