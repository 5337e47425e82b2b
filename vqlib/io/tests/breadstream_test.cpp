// Buffered read stream, whole-source reads and picture file types.

#include "breadstream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "tempfolder_fixture.h"
#include "zvmempool.h"

namespace {

// Counts the platform reads and their sizes.
class CountingFileSystem : public ZVLinuxFileSystem {
 public:
  int32_t Read(int32_t handle, void* buffer, int32_t count) override {
    // The size asked for is recorded, not the size delivered, so a read at the end of the file
    // still shows the full request.
    reads.push_back(count);
    return ZVLinuxFileSystem::Read(handle, buffer, count);
  }
  std::vector<int32_t> reads;
};

class BReadStreamFile : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    mFs = new CountingFileSystem;
    // Put in place before a test opens its stream, so the stream's platform reads pass through the
    // counter.
    ZVFileSystem::SetInstance(mFs);
    std::vector<uint8_t> bytes(10000);
    // Each byte is its offset modulo 256, so a value read back tells whether it came from the
    // right place.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    WriteBytes("big.bin", bytes);
  }
  CountingFileSystem* mFs = nullptr;
};

TEST_F(BReadStreamFile, ReadsThroughOneBufferAndBypassesItForLargeBlocks) {
  BReadStream* s = BReadStream::Open("big.bin", kBRSFileName);
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> dst(9000);
  EXPECT_EQ(s->Read(dst.data(), 100), 100);
  // A request for 100 bytes fills the whole buffer of 8192, while GetPos reports what the caller
  // has consumed and not how far the file was read.
  EXPECT_EQ(mFs->reads, std::vector<int32_t>{8192});
  EXPECT_EQ(s->GetPos(), 100);
  EXPECT_EQ(dst[99], 99);

  EXPECT_EQ(s->SetPos(0, 0), 0);
  mFs->reads.clear();
  EXPECT_EQ(s->Read(dst.data(), 9000), 9000);
  // 9000 bytes do not fit the buffer, so they go straight to the destination in one platform read
  // instead of a buffer load and a rest.
  EXPECT_EQ(mFs->reads, std::vector<int32_t>{9000});
  EXPECT_EQ(dst[8999], static_cast<uint8_t>(8999));
  EXPECT_EQ(s->RemainingSize(), 1000);
  // The second argument picks the origin: 0 is the start, 1 the current position and 2 the end.
  // Here 10000 - 4 = 9996, whose byte is 12.
  EXPECT_EQ(s->SetPos(-4, 2), 9996);
  EXPECT_EQ(s->GetBYTE(), static_cast<uint8_t>(9996));
  s->Close(false);
}

TEST_F(BReadStreamFile, HandleStreamStartsWhereTheHandleStands) {
  int fd = ::open(Path("big.bin").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 512, SEEK_SET), 512);
  BReadStream* s = BReadStream::Open(&fd, kBRSFileHandle);
  ASSERT_NE(s, nullptr);
  s->GetLDWORD();
  // Positions are file offsets, but the stream's start is the lower bound: asking for 0 gives 512.
  EXPECT_EQ(s->SetPos(0, 0), 512);
  EXPECT_EQ(s->GetPos(), 512);
  s->SetLength(1000);
  // The length counts from where the stream starts. Counted from the start of the file, only 488
  // bytes would remain.
  EXPECT_EQ(s->RemainingSize(), 1000);
  s->Close(false);  // the caller's handle stays open
  // Closing leaves the handle at the stream's own position, although data was read through it
  // before the seek back.
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 512);
  ::close(fd);
}

TEST_F(BReadStreamFile, WholeFileToHandle) {
  // The last argument asks for one 16-bit word in front of the data. It holds 1, the file's bytes
  // start at offset 2, and 10000 bytes need at least 10002.
  char** h = BReadToHandle("big.bin", kBRSFileName, 0, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_GE(GetMPHandleSize(h), 10002u);
  uint16_t word;
  std::memcpy(&word, *h, 2);
  EXPECT_EQ(word, 1);
  EXPECT_EQ(static_cast<uint8_t>((*h)[2 + 300]), static_cast<uint8_t>(300));
  DeallocMPHandle(h);
  // More than the file holds: nothing half-read is handed out.
  EXPECT_EQ(BReadToHandle("big.bin", kBRSFileName, 20000, 0), nullptr);
  EXPECT_EQ(BReadToHandle("missing.bin", kBRSFileName, 0, 0), nullptr);
  EXPECT_EQ(BReadStream::Open("missing.bin", kBRSFileName), nullptr);
}

TEST_F(BReadStreamFile, PictureTypes) {
  struct Case {
    const char* name;
    int32_t picture;
    int32_t palette;
  };
  // Extensions match in any case and behind a folder name. An unknown or absent one gives 0, and
  // the two tables are separate: lbm is 2 as a picture and 4 as a palette.
  const Case cases[] = {
      {"x.Flc", 4, 0}, {"a.jpg", 0, 0}, {"dir\\P.BMP", 8, 0}, {"p.act", 0, 2}, {"m.lbm", 2, 4}, {"noext", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPictureTypeFromExt(c.name), c.picture) << c.name;
    EXPECT_EQ(GetPaletteTypeFromExt(c.name), c.palette) << c.name;
  }
  char out[4] = "zzz";
  // An unknown type must leave the caller's text as it was. The buffer of 4 is just enough for
  // three letters and the NUL.
  for (int32_t t : {9, 0, -1}) EXPECT_EQ(GetPictureExtFromType(t, out), 0);
  EXPECT_STREQ(out, "zzz");
  EXPECT_EQ(GetPictureExtFromType(8, out), 1);
  EXPECT_STREQ(out, "BMP");
}

TEST(BReadStreamMemory, WordReaders) {
  struct Case {
    uint8_t bytes[2];
    bool bigEndian;
    int16_t want;
  };
  const Case cases[] = {
      {{0xFF, 0x7F}, false, 32767},
      {{0x00, 0x80}, false, -32768},
      {{0x80, 0x00}, true, -32768},
      {{0x12, 0x34}, true, 0x1234},
  };
  for (const Case& c : cases) {
    BReadStreamSource src{kBRSMemory, c.bytes, 2};
    BReadStream* s = BReadStream::Open(&src, kBRSDescriptor);
    ASSERT_NE(s, nullptr);
    // The pairs sit at the edges of the signed range: 0x7FFF stays positive and 0x8000 becomes
    // -32768, whichever byte comes first.
    EXPECT_EQ(c.bigEndian ? s->GetBWORD() : s->GetLWORD(), c.want);
    EXPECT_EQ(s->GetLWORD(), 0);  // nothing left: no read past the block
    s->Close(false);
  }
}

TEST(BReadStreamMemory, ReadsAndSeeksStayInsideTheBlock) {
  const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
  // The block has 6 bytes but only 4 are declared. A read that went too far would bring back the 5
  // and the 6.
  BReadStreamSource src{kBRSMemory, block, 4};
  BReadStream* s = BReadStream::Open(&src, kBRSDescriptor);
  ASSERT_NE(s, nullptr);
  uint8_t dst[10] = {};
  EXPECT_EQ(s->Read(dst, 10), 4);
  // Seeks are clamped to the block instead of failing: 100 stops at 4, 100 back from there stops
  // at 0, and one before the end is 3.
  EXPECT_EQ(s->SetPos(100, 0), 4);
  EXPECT_EQ(s->SetPos(-100, 1), 0);
  EXPECT_EQ(s->SetPos(-1, 2), 3);
  EXPECT_EQ(s->RemainingSize(), 1);
  uint32_t v = 9;
  // One byte is left where four are needed. The result is 0 and the destination is cleared, so the
  // 9 does not survive.
  EXPECT_EQ(s->ReadLDWORD(&v), 0);
  EXPECT_EQ(v, 0u);  // the data ended first
  s->Close(false);

  // Without a length the block's end is unknown: nothing is read.
  BReadStream* open = BReadStream::Open(block, kBRSMemory);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->RemainingSize(), BReadStream::kUnknownLength);
  EXPECT_EQ(open->Read(dst, 2), 0);
  EXPECT_EQ(BReadToHandle(block, kBRSMemory, 0, 0), nullptr);
  // The descriptor carries the length 4 that the bare pointer lacks, so 3 bytes can be delivered,
  // while a request for 5 is refused as a whole.
  char** h = BReadToHandle(&src, kBRSDescriptor, 3, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ((*h)[2], 3);
  DeallocMPHandle(h);
  EXPECT_EQ(BReadToHandle(&src, kBRSDescriptor, 5, 0), nullptr);
  // A seek from an unknown end stops the program. The death test runs it in a child process, so
  // the stream is still there to be closed below.
  EXPECT_DEATH(open->SetPos(0, 2), "debug_chk");
  open->Close(false);
}

}  // namespace
