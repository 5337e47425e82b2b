// Chunk headers: written lengths, nesting, reading and refused lengths.

#include "blkheader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "breadstream.h"
#include "tempfolder_fixture.h"
#include "zvfourcc.h"
#include "zvmempool.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const std::ostringstream& os) {
  std::string s = os.str();
  return Bytes(s.begin(), s.end());
}

TEST(BLKHeader, EmptyBlock) {
  std::ostringstream os;
  obstream out(os);
  // An empty block is the bare 8-byte header: the four letters of the id in reading order, then a
  // 32-bit length of 0.
  BLKHeader h(out, ZVMakeID("MAP "), 0);
  EXPECT_EQ(h.Write(), 0);
  EXPECT_EQ(h.CalcLengthAndReWrite(), 0);
  EXPECT_EQ(BytesOf(os), (Bytes{0x4D, 0x41, 0x50, 0x20, 0, 0, 0, 0}));
}

TEST(BLKHeader, NestedExtendedBlocks) {
  std::ostringstream os;
  obstream out(os);
  out.WriteLONG(0x55555555);  // the block does not start at 0
  // Expected layout: 4 bytes of lead-in, a 16-byte extended header, the first inner block of 8 + 4
  // bytes and the second of 16 + 10. The data ends at 58, and the closing byte makes 59.
  BLKHeaderEx outer(out, ZVMakeID("PLYR"), 0, 2, 0);
  outer.Write();
  BLKHeader inner(out, ZVMakeID("PRIM"), 0);
  inner.Write();
  out.WriteLONG(7);
  // The size is counted from behind the block's own header to the write position, so the one LONG
  // gives 4 and not 12.
  EXPECT_EQ(inner.GetWriteSize(), 4);
  inner.CalcLengthAndReWrite();
  // The count is raised only in the object here. It reaches the stream when the outer header is
  // written again at the end, which is why that call has to come after the last inner block.
  outer.IncSubBlockCount();
  BLKHeaderEx second(out, ZVMakeID("SECD"), 0, 3, 0);
  second.Write();
  out.Write("0123456789", 10);
  second.CalcLengthAndReWrite();
  outer.IncSubBlockCount();
  // Inner blocks are closed before the outer one. The outer length is 12 + 26 = 38: it takes in
  // the inner headers but not its own 16 bytes.
  EXPECT_EQ(outer.CalcLengthAndReWrite(), 0);
  // The position is kept: what follows goes behind the data.
  EXPECT_EQ(out.tellp(), 4 + 16 + 12 + 26);
  out.WriteBYTE(0xEE);

  Bytes b = BytesOf(os);
  ASSERT_EQ(b.size(), 59u);
  // The four fields in stream order are id, length 38, version 2 and sub-block count 2.
  EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 20),
            (Bytes{'P', 'L', 'Y', 'R', 38, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(Bytes(b.begin() + 20, b.begin() + 28), (Bytes{'P', 'R', 'I', 'M', 4, 0, 0, 0}));
  EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 48),
            (Bytes{'S', 'E', 'C', 'D', 10, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(b.back(), 0xEE);

  // Read back: the outer header, skip the first inner block, take the second.
  std::istringstream is(os.str());
  ibstream in(is);
  in.seekg(4);
  // The zeros are placeholders that Read replaces with the stored fields.
  BLKHeaderEx r(in, 0, 0, 0, 0);
  EXPECT_EQ(r.Read(), 0);
  EXPECT_EQ(r.GetID(), ZVMakeID("PLYR"));
  EXPECT_EQ(r.GetDataSize(), 38);
  EXPECT_EQ(r.GetSubBlockCount(), 2);
  BLKHeader skip(in, 0, 0);
  EXPECT_EQ(skip.Read(), 0);
  // Skip steps over the 4 data bytes behind the header just read, which puts the stream on the
  // SECD header at offset 32.
  EXPECT_EQ(skip.Skip(), 0);
  BLKHeaderEx take(in, 0, 0, 0, 0);
  EXPECT_EQ(take.Read(), 0);
  EXPECT_EQ(take.GetVersion(), 3);
  // GetBlock hands over pool memory that the caller must free. It holds just the 10 data bytes, so
  // the text below is built with an explicit length.
  char* data = static_cast<char*>(take.GetBlock());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(data, 10), "0123456789");
  DeallocMPPtr(data);
}

TEST(BLKHeader, GetBlockOfSizeZeroLeavesOutOfMemory) {
  std::istringstream is(std::string("TAG \0\0\0\0", 8));
  ibstream in(is);
  BLKHeader h(in, 0, 0);
  EXPECT_EQ(h.Read(), 0);
  // A length of 0 passes Read, yet GetBlock answers null and leaves an error in the stream. A null
  // result is therefore no proof that memory ran short.
  EXPECT_EQ(h.GetBlock(), nullptr);
  EXPECT_EQ(in.GetError(), kBStreamErrOutOfMemory);
}

TEST(BLKHeader, ImpossibleLengthsAreRefused) {
  struct Case {
    const char* what;
    std::string data;
    int32_t want;
  };
  // The lengths are -16, then 16 with only 4 bytes behind the header, then the largest int32,
  // which would overflow if it were simply added to the position 8.
  const Case cases[] = {
      {"negative", std::string("TAG \xF0\xFF\xFF\xFF", 8) + std::string(20, 'x'), kBStreamErrRead},
      {"beyond the file", std::string("TAG \x10\x00\x00\x00", 8) + std::string(4, 'x'), kBStreamErrEOF},
      {"huge", std::string("TAG \xFF\xFF\xFF\x7F", 8), kBStreamErrEOF},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.data);
    ibstream in(is);
    BLKHeader h(in, 0, 0);
    EXPECT_EQ(h.Read(), c.want) << c.what;
    // The error from Read sticks, so Skip answers the same code and GetBlock gives nothing, both
    // without moving the stream from the end of the header.
    EXPECT_EQ(h.Skip(), c.want) << c.what;
    EXPECT_EQ(h.GetBlock(), nullptr) << c.what;
    EXPECT_EQ(in.tellg(), 8) << c.what;  // no seek backwards or past the end
  }
  // Inside a window the window is the bound: 8 data bytes in a 12-byte block.
  std::istringstream is(std::string("TAG \x08\x00\x00\x00", 8) + std::string(30, 'x'));
  ibstream in(is);
  // The window ends at 12 and the header takes 8, which leaves 4 for a stated length of 8. The 30
  // bytes really present in the stream do not count.
  in.SetSubStream(0, 12, false);
  BLKHeader h(in, 0, 0);
  EXPECT_EQ(h.Read(), kBStreamErrEOF);

  std::istringstream is2(std::string("TAG \xFF\xFF\xFF\xFF", 8));
  ibstream in2(is2);
  BLHeader rec;
  EXPECT_EQ(BLHeader_Unserialize(&rec, in2), kBStreamErrRead);
}

TEST(BLKHeader, RecordsAndVersion) {
  std::ostringstream os;
  obstream out(os);
  BLHeaderEx ex{ZVMakeID("GPL "), 0, 2, 3};
  int32_t pos = -1;
  EXPECT_EQ(BLHeaderEx_Serialize(&ex, out, &pos), 0);
  EXPECT_EQ(pos, 0);
  // A null record answers 1 and writes nothing: the total checked below is still 16 + 256.
  EXPECT_EQ(BLVersion_Serialize(nullptr, out), 1);
  BLVersion v{};
  v.area1[0] = 'V';
  v.words[4] = 0x01020304;
  v.area2[107] = 'Z';
  EXPECT_EQ(BLVersion_Serialize(&v, out), 0);
  Bytes b = BytesOf(os);
  ASSERT_EQ(b.size(), 16u + 256u);
  // words[4] lies 144 bytes into the record, so the 4-byte words start at 128. The value goes out
  // low byte first.
  EXPECT_EQ(Bytes(b.begin() + 16 + 144, b.begin() + 16 + 148), (Bytes{4, 3, 2, 1}));

  std::istringstream is(os.str());
  ibstream in(is);
  BLHeaderEx exBack{};
  EXPECT_EQ(BLHeaderEx_Unserialize(&exBack, in), 0);
  EXPECT_EQ(exBack.id, ex.id);
  EXPECT_EQ(exBack.subBlockCount, 3);
  BLVersion vBack{};
  EXPECT_EQ(BLVersion_Unserialize(&vBack, in), 0);
  EXPECT_EQ(vBack.area1[0], 'V');
  EXPECT_EQ(vBack.words[4], 0x01020304);
  EXPECT_EQ(vBack.area2[107], 'Z');
}

class BLFileHandle : public TempHomeTest {};

TEST_F(BLFileHandle, HeaderLengthSetAfterData) {
  int fd = ::open(Path("blocks.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  std::vector<char> pad(100, 'p');
  ASSERT_EQ(::write(fd, pad.data(), pad.size()), 100);
  BLHeader h{ZVMakeID("MTER"), 0};
  // The answer is the offset at which the header was put, not a byte count. It is needed later to
  // find the header again.
  EXPECT_EQ(BLWriteHeader(fd, &h), 100);
  std::vector<char> data(20, 'd');
  EXPECT_EQ(BLWrite(fd, data.data(), 20), 108);
  // 128, where the handle stands, less the header's start at 100 and its 8 bytes leaves 20 data
  // bytes.
  EXPECT_EQ(BLGetWriteSize(fd, 100, 8), 20);
  EXPECT_EQ(BLSetHeaderLength(fd, &h, 100), 20);
  EXPECT_EQ(h.length, 20);
  // The rewrite goes back to 108 and then restores the position, so the handle still stands behind
  // the data at 128.
  EXPECT_EQ(BLReWrite(fd, "DD", 2, 108), 2);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 128);

  ::lseek(fd, 100, SEEK_SET);
  // A handle stream begins at the handle's current offset, so the seek to 100 is what makes the
  // header the first thing read.
  BReadStream* s = BReadStream::Open(&fd, kBRSFileHandle);
  ASSERT_NE(s, nullptr);
  BLHeader back{};
  EXPECT_EQ(BLReadHeader(s, &back), 8);
  EXPECT_EQ(back.id, ZVMakeID("MTER"));
  EXPECT_EQ(back.length, 20);
  // The first data byte is the rewritten capital letter, which shows that the patch landed just
  // behind the header.
  EXPECT_EQ(s->GetBYTE(), 'D');
  s->Close(false);
  ::close(fd);
}

}  // namespace
