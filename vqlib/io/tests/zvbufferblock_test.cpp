/*
 * Checks how a growable byte buffer sizes its block, stores values and gives the block away. The
 * tests compare the length (bytes stored) with the capacity (bytes allocated) after different
 * mixes of appends. Later ones cover reuse after a reset and the handover of the block, which the
 * receiver must free with DeallocMPPtr.
 */
#include "zvbufferblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zvfourcc.h"
#include "zvmempool.h"

namespace {

TEST(ZVBufferBlockTest, GrowsInWholeSteps) {
  ZVBufferBlock buf(1024, 0);
  EXPECT_EQ(buf.GetCapacity(), 0);
  EXPECT_EQ(buf.GetData(), nullptr);
  ASSERT_TRUE(buf.AppendGLTSTR("ab"));
  EXPECT_EQ(buf.GetLength(), 3);
  EXPECT_EQ(buf.GetCapacity(), 1024);
  std::vector<char> filler(1021, 'x');
  // The terminator counts, so 3 + 1021 fills the block exactly and must not grow it; the next
  // single byte does.
  ASSERT_TRUE(buf.AppendData(filler.data(), 1021));
  EXPECT_EQ(buf.GetCapacity(), 1024);
  ASSERT_TRUE(buf.AppendBYTE(1));
  EXPECT_EQ(buf.GetCapacity(), 2048);
  // A shortfall of 1025 adds two steps at once.
  std::vector<char> more(2048, 'y');
  ASSERT_TRUE(buf.AppendData(more.data(), static_cast<int32_t>(more.size())));
  EXPECT_EQ(buf.GetLength(), 1025 + 2048);
  EXPECT_EQ(buf.GetCapacity(), 4096);
  EXPECT_EQ(std::memcmp(buf.GetData(), "ab", 3), 0);
}

TEST(ZVBufferBlockTest, CapacityAfterAppends) {
  struct Case {
    int32_t step, initial;
    std::vector<int32_t> appends;
    int32_t capacity;
  };
  // Growth adds steps to the initial size instead of rounding the total to a multiple: 101 bytes
  // into 100 fall short by 1, giving 100 + 1024 = 1124.
  const Case cases[] = {
      {1024, 0, {3, 1024, 1}, 2048},
      {1024, 0, {1}, 1024},
      {1024, 0, {1024}, 1024},
      {1024, 0, {1025}, 2048},
      {1024, 100, {50}, 100},
      {1024, 100, {101}, 1124},
      {0, 0, {5}, 5},  // a step below 1 counts as 1
  };
  for (const auto& c : cases) {
    ZVBufferBlock buf(c.step, c.initial);
    int32_t total = 0;
    for (int32_t n : c.appends) {
      std::vector<char> bytes(static_cast<size_t>(n), 'b');
      ASSERT_TRUE(buf.AppendData(bytes.data(), n));
      total += n;
    }
    EXPECT_EQ(buf.GetLength(), total);
    EXPECT_EQ(buf.GetCapacity(), c.capacity) << "step " << c.step;
  }
}

TEST(ZVBufferBlockTest, ValuesInHostOrder) {
  ZVBufferBlock buf(16, 4);
  EXPECT_EQ(buf.GetCapacity(), 4);
  const uint32_t tile = ZVMakeID("TILE");
  ASSERT_TRUE(buf.AppendZVID(tile));
  ASSERT_TRUE(buf.AppendWORD(0x1234));
  ASSERT_TRUE(buf.AppendLONG(-2));
  ASSERT_EQ(buf.GetLength(), 10);
  uint32_t id;
  uint16_t w;
  int32_t l;
  std::memcpy(&id, buf.GetData(), 4);
  std::memcpy(&w, buf.GetData() + 4, 2);
  // This value starts at offset 6, which is not a multiple of four, so it is copied out rather
  // than read through a cast pointer.
  std::memcpy(&l, buf.GetData() + 6, 4);
  EXPECT_EQ(id, tile);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(l, -2);
  EXPECT_FALSE(buf.AppendData(nullptr, 3));
  EXPECT_FALSE(buf.AppendData("x", -1));
  EXPECT_EQ(buf.GetLength(), 10);
}

TEST(ZVBufferBlockTest, ResetWritesAtTheStartOfTheOldBlock) {
  ZVBufferBlock buf(8, 0);
  buf.AppendGLTSTR("hello");
  const char* block = buf.GetData();
  buf.Reset();
  EXPECT_EQ(buf.GetLength(), 0);
  buf.AppendBYTE('J');
  EXPECT_EQ(buf.GetData(), block);
  // Only the J is new; "ello" is left over from before the reset and lies past the current length
  // of 1.
  EXPECT_EQ(std::memcmp(buf.GetData(), "Jello", 5), 0);
}

TEST(ZVBufferBlockTest, DetachHandsOverATrimmedBlockOnce) {
  ZVBufferBlock buf(1024, 0);
  buf.AppendGLTSTR("ab");
  int32_t length = -1;
  char* block = buf.DetachBuffer(&length);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(length, 3);
  EXPECT_GE(GetMPPtrSize(block), 3u);
  EXPECT_LT(GetMPPtrSize(block), 1024u);
  EXPECT_STREQ(block, "ab");
  EXPECT_EQ(buf.GetLength(), 0);
  EXPECT_EQ(buf.GetCapacity(), 0);
  DeallocMPPtr(block);

  EXPECT_EQ(buf.DetachBuffer(&length), nullptr);
  EXPECT_EQ(length, 0);
  // An allocated but unused block detaches as none too (and is not leaked).
  ZVBufferBlock unused(16, 64);
  // 64 bytes were reserved but the length is 0, and a null length pointer is allowed.
  EXPECT_EQ(unused.DetachBuffer(nullptr), nullptr);
}

}  // namespace
