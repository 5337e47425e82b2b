/*
 * Pins down the byte format of versioned, nestable memory blocks and how their reader treats
 * damaged ones. A writer opens a header with a version, takes values, closes the header and is
 * committed to one piece of memory. A reader is given such memory and must make the same calls in
 * the same order, since the values carry no type marks. Small helpers build a block as a byte
 * vector, strip its framing or read it back. In files each block is a record with its length in
 * front, and several records can be read in turn through one handle.
 */
#include "memserialblock.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tempfolder_fixture.h"
#include "zvfilesystem.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Commit(MemSerialBlock& block) {
  // Commit makes a fresh pool block that the caller owns. It is copied into a vector and freed at
  // once, so the tests can compare and alter bytes without tracking that memory.
  void* mem = block.CommitToMemoryBlock();
  const int32_t size = block.GetMemoryBlockSize();
  Bytes out(static_cast<const uint8_t*>(mem), static_cast<const uint8_t*>(mem) + size);
  DeallocMPPtr(mem);
  return out;
}

// A one-header block holding whatever 'fill' writes.
template <typename Fill>
Bytes Write(int32_t version, Fill fill) {
  MemSerialBlock w(MemSerialBlock::SERIALIZER);
  // The outermost header has to be open before the first value and closed before the commit; the
  // writer stops the program on calls out of this order.
  w.Open_header(version);
  fill(w);
  w.Close_header();
  return Commit(w);
}

// Cuts off the 8 bytes of size and version in front and the 8 closing bytes behind. It needs a
// complete block of at least 16 bytes.
Bytes Body(const Bytes& block) { return Bytes(block.begin() + 8, block.end() - 8); }

TEST(MemSerialBlockTest, HeaderLayout) {
  const Bytes block = Write(1, [](MemSerialBlock& w) {
    int32_t five = 5;
    w.Process_long(five);
  });
  // 20 bytes in all: the size 0x14, the version, the value, then four zeros and four FF that close
  // the header. The size counts the framing as well as the value.
  EXPECT_EQ(block, (Bytes{0x14, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  MemSerialBlock w(MemSerialBlock::SERIALIZER);
  w.Open_header(3);
  ZVString empty;
  w.Process_stl_string(empty);
  // The empty text costs one byte, its NUL. While the header is open its size is 8 + 1 = 9: the
  // closing 8 bytes are not counted yet.
  EXPECT_EQ(w.Get_current_header_size(), 9);
  w.Open_header(4);
  EXPECT_EQ(w.Get_current_header_version(), 4);
  // The nested header is 8 + 4 + 8 = 20 bytes because a bool takes a whole 32-bit word. Once
  // closed, all 20 count towards the outer header.
  bool yes = true;
  w.Process_bool(yes);
  w.Close_header();
  EXPECT_EQ(w.Get_current_header_size(), 8 + 1 + 20);
  EXPECT_EQ(w.Get_current_header_version(), 3);
  w.Close_header();
  // 29 bytes plus the outer header's own closing 8.
  EXPECT_EQ(w.GetMemoryBlockSize(), 37);
  const Bytes b = Commit(w);
  ASSERT_EQ(b.size(), 37u);
  EXPECT_EQ(b[0], 37);
  // Offset 9 is odd: the nested header follows the 1-byte text directly, without padding. Readers
  // cannot assume aligned fields.
  EXPECT_EQ(b[9], 20);  // the nested header's size
  // Committing leaves the nodes alone.
  EXPECT_EQ(Commit(w), b);
}

TEST(MemSerialBlockTest, ValueEncodings) {
  struct Case {
    const char* what;
    Bytes body;
    Bytes expected;
  };
  // Answers only the bytes of the values, so that the table need not repeat the framing in each
  // row.
  auto enc = [](auto fill) { return Body(Write(1, fill)); };
  const Case cases[] = {
      {"c_str", enc([](MemSerialBlock& w) {
         char abc[] = "abc";
         w.Process_c_str(abc, sizeof abc);
       }),
       {0x61, 0x62, 0x63, 0}},
      {"c_str without text", enc([](MemSerialBlock& w) { w.Process_c_str(nullptr, 0); }), {0}},
      {"c_str bounded by its buffer", enc([](MemSerialBlock& w) {
         // With no NUL inside the given size, the last place is used for one: 'z' is lost, but the
         // stored text can always be read back.
         char unterminated[3] = {'x', 'y', 'z'};
         w.Process_c_str(unterminated, 3);
       }),
       {'x', 'y', 0}},
      {"short", enc([](MemSerialBlock& w) {
         int16_t v = -2;
         w.Process_short(v);
       }),
       {0xFE, 0xFF}},
      {"bool", enc([](MemSerialBlock& w) {
         // Each bool is a 32-bit word, 1 or 0, unlike the single byte used by the plain binary
         // stream.
         bool t = true, f = false;
         w.Process_bool(t);
         w.Process_bool(f);
       }),
       {1, 0, 0, 0, 0, 0, 0, 0}},
      {"float and double", enc([](MemSerialBlock& w) {
         // The double starts right behind the float at offset 4. Alignment as in a C++ struct
         // would have put four filler bytes between them.
         float f = 1.0f;
         double d = 1.0;
         w.Process_float(f);
         w.Process_double(d);
       }),
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"netFP", enc([](MemSerialBlock& w) {
         // The raw 32-bit value is stored as it is: -65536 is 0xFFFF0000, low byte first.
         zvFixed v = zvFixed::FromRaw(-65536);
         w.Process_netFP(v);
       }),
       {0, 0, 0xFF, 0xFF}},
      {"netVec3", enc([](MemSerialBlock& w) {
         // Three raw values in the order x, y, z, with no header of their own.
         netVec3 v;
         v.x = zvFixed::FromRaw(0x10000);
         v.y = zvFixed::FromRaw(0x20000);
         v.z = zvFixed::FromRaw(-0x10000);
         w.Process_netVec3(v);
       }),
       {0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF}},
      {"chars and words", enc([](MemSerialBlock& w) {
         char c = 'A';
         uint8_t u = 0xFE;
         uint16_t word = 0x1234;
         uint32_t dword = 0x89ABCDEF;
         w.Process_char(c);
         w.Process_uchar(u);
         w.Process_word(word);
         w.Process_dword(dword);
       }),
       {'A', 0xFE, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.body, c.expected) << c.what;
}

TEST(MemSerialBlockTest, RoundTrip) {
  Bytes block;
  {
    MemSerialBlock w(MemSerialBlock::SERIALIZER);
    // Set before the first header, so the writer has to enlarge its list again and again during
    // this test. The committed result must not show it.
    w.SetAllocationBlockSize(2);  // the list grows many times below
    w.Open_header(7);
    int32_t i = -7, l = 123456;
    int16_t s = -300;
    // Above the signed range, so a reader that went through a signed type of another width would
    // not give it back.
    uint32_t ui = 0xFFFFFFFEu, ul = 42;
    uint16_t us = 65535;
    float f = -2.5f;
    double d = 1e300;
    // One 8-bit character above 127. It takes two bytes in the block, but the length read back has
    // to be 4 again.
    ZVString text("caf\xE9");
    ZVString longText(std::string(100, 'q').c_str());
    netVec3 vec;
    vec.y = zvFixed::FromRaw(-5);
    w.Process_int(i);
    w.Process_long(l);
    w.Process_short(s);
    w.Open_header(2);
    w.Process_uint(ui);
    w.Process_ulong(ul);
    w.Process_ushort(us);
    w.Close_header();
    w.Process_float(f);
    w.Process_double(d);
    w.Process_stl_string(text);
    w.Process_stl_string(longText);
    w.Process_netVec3(vec);
    w.Close_header();
    block = Commit(w);
  }
  MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
  // The reader works on the caller's memory and does not take it over: GetMemoryBlock gives back
  // this same address. The vector therefore has to outlive the reader.
  r.SetMemoryBlock(block.data(), static_cast<int32_t>(block.size()));
  // Before a header is opened, the version query looks ahead at the next one, so a caller can
  // choose how to read it.
  EXPECT_EQ(r.Get_current_header_version(), 7);
  r.Open_header(7);
  // A reader knows the whole size from the start, closing bytes included, while an open header in
  // the writer reports only what was written so far.
  EXPECT_EQ(r.Get_current_header_size(), static_cast<int32_t>(block.size()));
  int32_t i = 0, l = 0;
  int16_t s = 0;
  uint32_t ui = 0, ul = 0;
  uint16_t us = 0;
  float f = 0;
  double d = 0;
  ZVString text, longText;
  netVec3 vec;
  r.Process_int(i);
  r.Process_long(l);
  r.Process_short(s);
  // The look ahead also works inside an open header. It consumes nothing, as the Open_header that
  // follows still finds the nested header.
  EXPECT_EQ(r.Get_current_header_version(), 2);
  r.Open_header(2);
  r.Process_uint(ui);
  r.Process_ulong(ul);
  r.Process_ushort(us);
  r.Close_header();
  r.Process_float(f);
  r.Process_double(d);
  r.Process_stl_string(text);
  r.Process_stl_string(longText);
  r.Process_netVec3(vec);
  r.Close_header();
  // One check after the last close is enough, because an error in any earlier step sticks until
  // then.
  EXPECT_EQ(r.GetError(), 0);
  EXPECT_EQ(vec.y.v, -5);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(l, 123456);
  EXPECT_EQ(s, -300);
  EXPECT_EQ(ui, 0xFFFFFFFEu);
  EXPECT_EQ(ul, 42u);
  EXPECT_EQ(us, 65535);
  EXPECT_EQ(f, -2.5f);
  EXPECT_EQ(d, 1e300);
  EXPECT_EQ(text.length(), 4);
  EXPECT_EQ(longText.length(), 100);
  EXPECT_EQ(r.GetMemoryBlock(), block.data());
}

TEST(MemSerialBlockTest, WideTextTravelsAsUTF8) {
  const unsigned short euro[] = {0x20AC, 'x', 0};
  ZVString wide(euro);
  const Bytes block = Write(1, [&](MemSerialBlock& w) { w.Process_stl_string(wide); });
  // 0x20AC becomes the three bytes E2 82 AC and 'x' stays one byte. The 16-bit form itself never
  // gets into the block.
  EXPECT_EQ(Body(block), (Bytes{0xE2, 0x82, 0xAC, 'x', 0}));
  MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
  Bytes copy = block;
  r.SetMemoryBlock(copy.data(), static_cast<int32_t>(copy.size()));
  r.Open_header(1);
  ZVString back;
  r.Process_stl_string(back);
  r.Close_header();
  EXPECT_EQ(r.GetError(), 0);
  // 0x20AC does not fit in 8 bits, so the text has to come back wide, with two characters and not
  // four.
  EXPECT_TRUE(back.isWide());
  EXPECT_EQ(back.length(), 2);
  EXPECT_EQ(back.charAt(0), 0x20AC);
}

// 8-bit text holds the characters 0 to 255: it goes out as UTF-8 and reads
// back the same, save after save.
TEST(MemSerialBlockTest, EightBitTextTravelsAsUTF8) {
  const char latin1[] = {'\xC9', 'o', 'w', '\xFF', 0};
  ZVString text(latin1);
  // The second round writes what the first one read. If the reader left UTF-8 bytes in the text,
  // they would be encoded again and the body would grow.
  for (int round = 0; round < 2; ++round) {
    Bytes block = Write(1, [&](MemSerialBlock& w) { w.Process_stl_string(text); });
    // Characters from 128 up take two bytes: C9 becomes C3 89 and FF becomes C3 BF.
    EXPECT_EQ(Body(block), (Bytes{0xC3, 0x89, 'o', 'w', 0xC3, 0xBF, 0})) << round;
    MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
    r.SetMemoryBlock(block.data(), static_cast<int32_t>(block.size()));
    r.Open_header(1);
    r.Process_stl_string(text);
    r.Close_header();
    ASSERT_EQ(r.GetError(), 0);
    // All characters fit in 8 bits, so the text must not turn wide just because it travelled as
    // UTF-8.
    EXPECT_FALSE(text.isWide());
    EXPECT_EQ(text.compareTo(ZVString(latin1)), 0) << round;
  }
}

TEST(MemSerialBlockTest, ReaderDetails) {
  // Any nonzero bool word is true.
  for (Bytes word : {Bytes{0, 0, 0, 1}, Bytes{1, 0, 0, 0}}) {
    // Built by hand because the writer only produces 0 and 1. In the first word just the highest
    // byte is set, so a test of the low byte alone would read it as false.
    Bytes block = {20, 0, 0, 0, 1, 0, 0, 0};
    block.insert(block.end(), word.begin(), word.end());
    block.insert(block.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
    r.SetMemoryBlock(block.data(), static_cast<int32_t>(block.size()));
    r.Open_header(1);
    bool v = false;
    r.Process_bool(v);
    r.Close_header();
    EXPECT_TRUE(v);
    EXPECT_EQ(r.GetError(), 0);
  }
  // A stored text longer than the caller's buffer is cut; the reader stays
  // in step.
  Bytes block = Write(1, [](MemSerialBlock& w) {
    // Seven bytes are stored, but the reader below offers only four. It must keep "abc" with a NUL
    // and still move on by seven, or the 99 would be read from the wrong place.
    char text[] = "abcdef";
    int32_t after = 99;
    w.Process_c_str(text, sizeof text);
    w.Process_int(after);
  });
  MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
  r.SetMemoryBlock(block.data(), static_cast<int32_t>(block.size()));
  r.Open_header(1);
  // Filled with ones, so the terminating NUL can only have come from the reader.
  char small[4] = {1, 1, 1, 1};
  int32_t after = 0;
  r.Process_c_str(small, sizeof small);
  r.Process_int(after);
  r.Close_header();
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(after, 99);
  EXPECT_EQ(r.GetError(), 0);
}

// The reader of a bad block: 'read' makes the same calls as the writer.
int32_t ReadBack(Bytes block, int32_t version, void (*read)(MemSerialBlock&)) {
  MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
  // An exact-size heap copy, so any read outside it is caught.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[block.size() ? block.size() : 1]);
  // An empty vector may have a null data pointer, which must not be handed to memcpy even for 0
  // bytes.
  if (!block.empty()) std::memcpy(exact.get(), block.data(), block.size());
  r.SetMemoryBlock(exact.get(), static_cast<int32_t>(block.size()));
  r.Open_header(version);
  // The calls go on even if opening the header failed. The reader has to get through them without
  // stopping the program and keep its error for the end.
  read(r);
  r.Close_header();
  return r.GetError();
}

// Makes the calls of Sample in the same order, nested header included; a change in one needs the
// same change in the other.
void ReadSample(MemSerialBlock& r) {
  int32_t v;
  ZVString s;
  char text[8];
  r.Process_int(v);
  r.Open_header(2);
  r.Process_stl_string(s);
  r.Process_c_str(text, sizeof text);
  r.Close_header();
  double d;
  r.Process_double(d);
}

// 54 bytes in all: 8 for the outer header, 4 for the int, 26 for the nested header with its two
// texts, 8 for the double and 8 to close.
Bytes Sample() {
  return Write(1, [](MemSerialBlock& w) {
    int32_t v = 1;
    ZVString s("hello");
    char text[] = "abc";
    double d = 2;
    w.Process_int(v);
    w.Open_header(2);
    w.Process_stl_string(s);
    w.Process_c_str(text, sizeof text);
    w.Close_header();
    w.Process_double(d);
  });
}

TEST(MemSerialBlockTest, BadBlocksAreRefusedWithoutStopping) {
  const Bytes good = Sample();
  EXPECT_EQ(ReadBack(good, 1, ReadSample), 0);
  // A version mismatch: reported and refused, not a stop.
  EXPECT_EQ(ReadBack(good, 2, ReadSample), MemSerialBlock::kErrorFormat);
  // Every cut of the block is refused and read only inside it.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_NE(ReadBack(Bytes(good.begin(), good.begin() + n), 1, ReadSample), 0) << n;
  // Reading a short where a long was written: the sizes disagree at close.
  EXPECT_EQ(ReadBack(Write(1,
                           [](MemSerialBlock& w) {
                             int32_t v = 5;
                             w.Process_long(v);
                           }),
                     1,
                     [](MemSerialBlock& r) {
                       int16_t s;
                       // Only two of the four bytes are used up, so at the close the reader is not
                       // where the header's size says it ends.
                       r.Process_short(s);
                     }),
            MemSerialBlock::kErrorFormat);
  // Header sizes that lie: too small, or larger than the block.
  for (uint8_t size : {0, 8, 15, 200}) {
    // The low byte of the outer size. The framing alone needs 16 bytes, so 0, 8 and 15 cannot be
    // true, and 200 goes far beyond the 54 bytes present.
    Bytes bad = good;
    bad[0] = size;
    EXPECT_NE(ReadBack(bad, 1, ReadSample), 0) << int(size);
  }
  // Texts without their NUL.
  Bytes noNul = {12, 0, 0, 0, 1, 0, 0, 0, 'a', 'b', 'c', 'd'};
  EXPECT_NE(ReadBack(noNul, 1, [](MemSerialBlock& r) {
              ZVString s;
              r.Process_stl_string(s);
            }), 0);
  EXPECT_NE(ReadBack(noNul, 1, [](MemSerialBlock& r) {
              // Larger than the four stored characters, so it is the end of the block that stops
              // the read and not the caller's buffer.
              char t[8];
              r.Process_c_str(t, sizeof t);
            }), 0);
}

TEST(MemSerialBlockTest, CallerMarkedErrorsAreStickyLikeTheBlocksOwn) {
  const Bytes block = Write(1, [](MemSerialBlock& w) {
    int32_t a = 7, b = 8;
    w.Process_int(a);
    w.Process_int(b);
  });
  MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
  r.SetMemoryBlock(const_cast<uint8_t*>(block.data()), static_cast<int32_t>(block.size()));
  r.Open_header(1);
  // Started at -1 because a refused read sets its value to 0. A caller cannot tell that from a
  // stored 0 without asking for the error.
  int32_t a = 0, b = -1;
  r.Process_int(a);
  r.SetError(0);  // not an error
  EXPECT_EQ(r.GetError(), 0);
  // Lets a caller that finds a value out of range fail the block in the same way as damaged data.
  r.SetError(MemSerialBlock::kErrorFormat);
  r.SetError(MemSerialBlock::kErrorEOF);  // only the first code is kept
  r.Process_int(b);
  r.Close_header();
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 0);  // nothing is read after the mark
  EXPECT_EQ(r.GetError(), MemSerialBlock::kErrorFormat);

  // A block that already failed on its own keeps its own code.
  MemSerialBlock cut(MemSerialBlock::UNSERIALIZER);
  // Four bytes hold the size but not the version, so opening the header already fails. The mark
  // set afterwards comes too late to replace that code.
  cut.SetMemoryBlock(const_cast<uint8_t*>(block.data()), 4);
  cut.Open_header(1);
  cut.SetError(MemSerialBlock::kErrorFormat);
  EXPECT_EQ(cut.GetError(), MemSerialBlock::kErrorEOF);
}

TEST(MemSerialBlockTest, ReaderVersionQueries) {
  Bytes block = Sample();
  MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
  EXPECT_EQ(r.Get_current_header_version(), 0);  // no block yet
  r.SetMemoryBlock(block.data(), static_cast<int32_t>(block.size()));
  // Asking needs only the memory, not an open header.
  EXPECT_EQ(r.Get_current_header_version(), 1);
  EXPECT_EQ(r.Get_serial_mode(), MemSerialBlock::UNSERIALIZER);
}

TEST(MemSerialBlockTest, OperationsOfTheOtherModeAreNeutral) {
  MemSerialBlock w(MemSerialBlock::SERIALIZER);
  EXPECT_EQ(w.Get_serial_mode(), MemSerialBlock::SERIALIZER);
  uint8_t dummy[4] = {};
  // A writer ignores memory offered to it and answers -1 to a file read, the same value as for a
  // file that cannot be opened.
  w.SetMemoryBlock(dummy, 4);
  EXPECT_EQ(w.GetMemoryBlock(), nullptr);
  EXPECT_EQ(w.ReadFile("x.dat", -1), -1);
  // The look at the next block type is asked of the two implementation classes directly, and both
  // answer the same fixed 2.
  MemSerialBlock_serialize_Imp ws;
  EXPECT_EQ(ws.Peek_next_block_type(), 2);

  MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
  // A reader has nothing to commit: it answers null and 0 here, where a writer with no finished
  // header would stop the program.
  EXPECT_EQ(r.CommitToMemoryBlock(), nullptr);
  EXPECT_EQ(r.GetMemoryBlockSize(), 0);
  EXPECT_FALSE(r.WriteFile("x.dat", MSB_FILE_REPLACE));
  r.SetAllocationBlockSize(5);
  MemSerialBlock_unserialize_Imp rs;
  EXPECT_EQ(rs.Peek_next_block_type(), 2);
}

using MemSerialBlockDeathTest = ::testing::Test;

TEST(MemSerialBlockDeathTest, WriterMisuseStops) {
  // A value needs an open header. Each misuse runs in a child process, so the stop does not end
  // the other tests.
  EXPECT_DEATH(
      {
        MemSerialBlock w(MemSerialBlock::SERIALIZER);
        int32_t v = 1;
        w.Process_int(v);
      },
      "");
  // The total size cannot be given while a header is open, since the closing bytes are still to
  // come.
  EXPECT_DEATH(
      {
        MemSerialBlock w(MemSerialBlock::SERIALIZER);
        w.Open_header(1);
        w.GetMemoryBlockSize();
      },
      "");
  // Without any header there is no block to measure, and the call stops instead of answering 0.
  EXPECT_DEATH(
      {
        MemSerialBlock w(MemSerialBlock::SERIALIZER);
        w.GetMemoryBlockSize();
      },
      "");
  EXPECT_DEATH(
      {
        MemSerialBlock w(MemSerialBlock::SERIALIZER);
        w.Close_header();
      },
      "");
  // With no header open there is no current size to report; a reader asked for the version at this
  // stage answers 0 instead.
  EXPECT_DEATH(
      {
        MemSerialBlock w(MemSerialBlock::SERIALIZER);
        w.Get_current_header_size();
      },
      "");
  // A block has exactly one outermost header. Further ones have to be nested inside it, or go into
  // a block of their own.
  EXPECT_DEATH(
      {
        MemSerialBlock w(MemSerialBlock::SERIALIZER);
        w.Open_header(1);
        w.Close_header();
        w.Open_header(1);  // a second outermost header
      },
      "");
  // The cast makes a mode that is neither of the two, and the constructor itself refuses it.
  EXPECT_DEATH({ MemSerialBlock w(static_cast<MemSerialBlock::SerialMode>(2)); }, "");
}

class MemSerialBlockFiles : public TempHomeTest {
 protected:
  static Bytes Record(const Bytes& block) {
    Bytes r = {static_cast<uint8_t>(block.size()), 0, 0, 0};
    r.insert(r.end(), block.begin(), block.end());
    return r;
  }
  // Writes one complete record: a header of version 1 with a single 32-bit value, which makes 20
  // bytes of block and 24 in the file.
  static bool WriteLong(const char* name, int32_t value, MemSerialBlockFileMode mode) {
    MemSerialBlock w(MemSerialBlock::SERIALIZER);
    w.Open_header(1);
    w.Process_long(value);
    w.Close_header();
    return w.WriteFile(name, mode);
  }
  // Asking for the descriptor flags fails with -1 once a handle is closed, and it does not disturb
  // the read position.
  static bool HandleIsOpen(int32_t handle) { return fcntl(handle, F_GETFD) != -1; }
};

TEST_F(MemSerialBlockFiles, WriteAndAppendRecords) {
  ASSERT_TRUE(WriteLong("rec.dat", 5, MSB_FILE_REPLACE));
  // The first 0x14 is the record's length and the second the block's own size. They are equal
  // because the record's length does not count its own four bytes.
  const Bytes first = {0x14, 0, 0, 0, 0x14, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ReadBytes("rec.dat"), first);
  ASSERT_TRUE(WriteLong("rec.dat", 6, MSB_FILE_APPEND));
  // Appending adds a second record of 24 bytes behind the first. The two stay separate blocks and
  // are not merged.
  EXPECT_EQ(ReadBytes("rec.dat").size(), 48u);
  EXPECT_FALSE(std::filesystem::exists(Path("rec.dat.tmp")));

  // Both records through one handle.
  MemSerialBlock r1(MemSerialBlock::UNSERIALIZER);
  // With -1 the reader opens the file itself and answers the handle, which stays open behind the
  // first record. From then on closing it is the caller's task.
  const int32_t handle = r1.ReadFile("rec.dat", -1);
  ASSERT_GT(handle, 0);
  MemSerialBlock r2(MemSerialBlock::UNSERIALIZER);
  // When a handle is passed in, the name plays no part and reading goes on where the last record
  // ended.
  EXPECT_EQ(r2.ReadFile("ignored", handle), handle);
  int32_t values[2] = {};
  MemSerialBlock* readers[2] = {&r1, &r2};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(readers[i]->Get_current_header_version(), 1);
    readers[i]->Open_header(1);
    readers[i]->Process_long(values[i]);
    readers[i]->Close_header();
    EXPECT_EQ(readers[i]->GetError(), 0);
    // Memory that came from ReadFile is pool memory the caller has to free, unlike memory passed
    // to SetMemoryBlock, which stays with whoever gave it.
    DeallocMPPtr(readers[i]->GetMemoryBlock());
  }
  EXPECT_EQ(values[0], 5);
  EXPECT_EQ(values[1], 6);
  // Nothing left: the third read is short and leaves the caller's handle open.
  MemSerialBlock r3(MemSerialBlock::UNSERIALIZER);
  // 0 means that no whole record could be read, while -1 stands for a file that did not open.
  EXPECT_EQ(r3.ReadFile("ignored", handle), 0);
  EXPECT_TRUE(HandleIsOpen(handle));
  ZVFileSystem::Instance()->Close(handle);
}

TEST_F(MemSerialBlockFiles, ShortMissingAndLyingRecords) {
  MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
  EXPECT_EQ(r.ReadFile("missing.dat", -1), -1);

  // Shorter than the four bytes of the length itself, so the read ends before a block size is even
  // known.
  WriteBytes("two.dat", {0x14, 0});
  EXPECT_EQ(r.ReadFile("two.dat", -1), 0);
  EXPECT_EQ(r.GetMemoryBlock(), nullptr);

  // Lengths that do not fit in the file: refused before any allocation.
  for (Bytes head : {Bytes{0xFF, 0xFF, 0xFF, 0x7F}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0x15, 0, 0, 0}}) {
    Bytes file = head;
    const Bytes block = Sample();
    // 20 bytes follow each length. The first two lengths are the largest int32 and -1; the third
    // is 21, just one byte more than there is.
    file.insert(file.end(), block.begin(), block.begin() + 20);
    WriteBytes("lie.dat", file);
    EXPECT_EQ(r.ReadFile("lie.dat", -1), 0);
    EXPECT_EQ(r.GetMemoryBlock(), nullptr);
    const int32_t handle = ZVFileSystem::Instance()->Open("lie.dat", 0);
    ASSERT_GE(handle, 0);
    // The same refusal through the caller's own handle. It must stay open, because only a handle
    // the reader opened itself is the reader's to close.
    EXPECT_EQ(r.ReadFile("lie.dat", handle), 0);
    EXPECT_TRUE(HandleIsOpen(handle));
    ZVFileSystem::Instance()->Close(handle);
  }

  // A record of length 0 reads, but holds no block.
  WriteBytes("zero.dat", {0, 0, 0, 0});
  // The length was read in full and nothing more was due, so this counts as a success with a
  // usable handle. A caller therefore has to look at the block or the error as well.
  const int32_t handle = r.ReadFile("zero.dat", -1);
  EXPECT_GT(handle, 0);
  EXPECT_EQ(r.GetMemoryBlock(), nullptr);
  r.Open_header(1);
  // Opening a header without a block gives an error and not a stop, so reading code needs no
  // special case for an empty record.
  EXPECT_NE(r.GetError(), 0);
  ZVFileSystem::Instance()->Close(handle);
}

TEST_F(MemSerialBlockFiles, FailedReplaceKeepsTheOldFile) {
  ASSERT_TRUE(WriteLong("keep.dat", 5, MSB_FILE_REPLACE));
  const Bytes before = ReadBytes("keep.dat");
  // The temporary file cannot be made: a folder sits in its place.
  std::filesystem::create_directory(Path("keep.dat.tmp"));
  // A replace goes through a file with ".tmp" added to the name. When that cannot be made the call
  // answers false, and the old file has not been touched.
  EXPECT_FALSE(WriteLong("keep.dat", 6, MSB_FILE_REPLACE));
  EXPECT_EQ(ReadBytes("keep.dat"), before);
  std::filesystem::remove(Path("keep.dat.tmp"));
  EXPECT_TRUE(WriteLong("keep.dat", 6, MSB_FILE_REPLACE));
  // Still one record of 24 bytes: the second write took the place of the first instead of being
  // added to it.
  EXPECT_EQ(ReadBytes("keep.dat").size(), 24u);
  EXPECT_NE(ReadBytes("keep.dat"), before);
}

}  // namespace
