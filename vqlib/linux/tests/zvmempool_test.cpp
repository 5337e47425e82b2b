#include "zvmempool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

// The low-memory tests need the heap to refuse; under AddressSanitizer a
// refused request must come back as null instead of stopping the test.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// More than any address space holds, yet below the sizes a compiler warns of.
constexpr size_t kRefusedSize = size_t{1} << 60;

int gFreeProcCalls = 0;
size_t gFreeProcSize = 0;
int32_t FreesTwice(size_t size) {
  gFreeProcSize = size;
  return ++gFreeProcCalls <= 2 ? 1 : 0;
}

// Each test starts and ends without an active pool.
class MemPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ActivateMemPool(nullptr); }
  void TearDown() override { ActivateMemPool(nullptr); }
};

TEST_F(MemPoolTest, ZeroSizedPointerIsRefusedWithAMessage) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(AllocMPPtr(0), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(out, std::regex(R"(AllocMPPtr \[zvmempool_linux\.cpp:[0-9]+\]: Allocating 0 bytes\?!\?\n)")))
      << out;

  void* p = AllocMPPtr(1);
  ASSERT_NE(p, nullptr);
  EXPECT_GE(GetMPPtrSize(p), 1u);
  EXPECT_EQ(GetMPPtrSize(nullptr), 0u);
  DeallocMPPtr(p);
  DeallocMPPtr(nullptr);
}

TEST_F(MemPoolTest, LowMemoryProcedureGetsItsChances) {
  MemPool* pool = AllocNewMemPool(0x1F4000, 0x800);
  ASSERT_EQ(GetActiveMemPool(), pool);
  EXPECT_EQ(MPSetUserFreeProc(FreesTwice), nullptr);
  gFreeProcCalls = 0;
  // Nonzero twice, then 0: each answer follows one refusal of the heap.
  EXPECT_EQ(AllocMPPtr(kRefusedSize), nullptr);
  EXPECT_EQ(gFreeProcCalls, 3);
  EXPECT_EQ(gFreeProcSize, kRefusedSize);

  EXPECT_EQ(MPSetUserFreeProc(nullptr), FreesTwice);
  gFreeProcCalls = 0;
  EXPECT_EQ(AllocMPPtr(kRefusedSize), nullptr);
  EXPECT_EQ(AllocMPHandle(kRefusedSize), nullptr);
  EXPECT_EQ(gFreeProcCalls, 0);
  DeallocMemPool(nullptr);
  EXPECT_EQ(GetActiveMemPool(), nullptr);
  EXPECT_EQ(AllocMPPtr(kRefusedSize), nullptr);  // no pool: nobody to ask
}

TEST_F(MemPoolTest, PoolRecords) {
  MemPool* first = AllocNewMemPool(0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->userFreeProc, nullptr);
  EXPECT_EQ(first->freeHint, 0);
  MemPool* second = AllocNewMemPool(0, 0);
  EXPECT_EQ(ActivateMemPool(first), second);

  int32_t before = MPSetFreeHint(7);
  EXPECT_EQ(MPSetFreeHint(-3), 7);
  EXPECT_EQ(first->freeHint, -3);
  EXPECT_EQ(second->freeHint, 0);
  MPSetFreeHint(before);

  DeallocMemPool(second);  // not active: the active one stays
  EXPECT_EQ(GetActiveMemPool(), first);
  DeallocMemPool(first);
  EXPECT_EQ(GetActiveMemPool(), nullptr);
  DeallocMemPool(nullptr);  // nothing active: nothing happens
  EXPECT_EQ(MPSetUserFreeProc(FreesTwice), nullptr);
  EXPECT_EQ(InitGLMMgr(0x1F4000, 0x800), 1);
  EXPECT_EQ(ExGetMaxMem(1), 0x40000000u);
  EXPECT_EQ(ExGetMaxMem(0), 0u);
}

TEST_F(MemPoolTest, HandleLocksCopiesAndDuplicates) {
  const char bytes[] = {1, 2, 3, 4};
  char** h = CopyToMPHandle(bytes, sizeof bytes);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LockMPHandle(h, true), *h);
  EXPECT_EQ(LockMPHandle(h, false), nullptr);
  EXPECT_GE(GetMPHandleSize(h), sizeof bytes);
  EXPECT_EQ(std::memcmp(*h, bytes, sizeof bytes), 0);

  char** copy = MPDuplicateHandle(h);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(*copy, *h);
  EXPECT_EQ(std::memcmp(*copy, bytes, sizeof bytes), 0);
  EXPECT_EQ(GetMPHandleSize(copy), GetMPHandleSize(h));

  EXPECT_EQ(CopyToMPHandle(bytes, 0), nullptr);
  EXPECT_EQ(MPDuplicateHandle(nullptr), nullptr);
  EXPECT_EQ(GetMPHandleSize(nullptr), 0u);
  DeallocMPHandle(copy);
  DeallocMPHandle(h);
  DeallocMPHandle(nullptr);
}

// Block sizes are the heap's usable sizes; whatever lies past the requested
// bytes is zero, so writing a whole block never writes stale heap contents.
TEST_F(MemPoolTest, SlackPastTheRequestedBytesIsZero) {
  for (size_t n : {40u, 100u, 200u}) {
    // Dirty a block of this size so the heap hands the same bytes back.
    char* dirty = static_cast<char*>(AllocMPPtr(n));
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0x5A, GetMPPtrSize(dirty));
    DeallocMPPtr(dirty);

    char* p = static_cast<char*>(AllocMPPtr(n - 8));
    ASSERT_NE(p, nullptr);
    for (size_t i = n - 8; i < GetMPPtrSize(p); ++i) EXPECT_EQ(p[i], 0) << n << " at " << i;
    p = static_cast<char*>(ResizeMPPtr(p, n - 16));
    ASSERT_NE(p, nullptr);
    for (size_t i = n - 16; i < GetMPPtrSize(p); ++i) EXPECT_EQ(p[i], 0) << n << " resized, at " << i;
    DeallocMPPtr(p);
  }
}

TEST_F(MemPoolTest, InsertOpensAGap) {
  const char bytes[] = {1, 2, 3, 4};
  char** h = CopyToMPHandle(bytes, sizeof bytes);
  ASSERT_NE(h, nullptr);
  size_t oldSize = GetMPHandleSize(h);
  ASSERT_EQ(InsertMPHandle(h, 2, 3), 1);
  EXPECT_GE(GetMPHandleSize(h), oldSize + 3);
  EXPECT_EQ((*h)[0], 1);
  EXPECT_EQ((*h)[1], 2);
  EXPECT_EQ((*h)[5], 3);
  EXPECT_EQ((*h)[6], 4);

  // An offset past the data, or a size that cannot be had, changes nothing.
  size_t size = GetMPHandleSize(h);
  char* data = *h;
  EXPECT_EQ(InsertMPHandle(h, size + 1, 1), 0);
  EXPECT_EQ(InsertMPHandle(h, 0, kRefusedSize), 0);
  EXPECT_EQ(InsertMPHandle(h, 0, SIZE_MAX), 0);
  EXPECT_EQ(*h, data);
  EXPECT_EQ(GetMPHandleSize(h), size);
  EXPECT_EQ(InsertMPHandle(h, size, 2), 1);  // at the very end
  EXPECT_EQ(InsertMPHandle(nullptr, 0, 1), 0);
  DeallocMPHandle(h);
}

// A refused resize must keep the old block and say so; reporting success
// with a lost block would leave callers writing through a dead pointer.
TEST_F(MemPoolTest, FailedResizeKeepsTheOldBlock) {
  const char bytes[] = "keep me";
  char** h = CopyToMPHandle(bytes, sizeof bytes);
  ASSERT_NE(h, nullptr);
  char* data = *h;
  EXPECT_NE(ResizeMPHandle(h, kRefusedSize), 0);
  EXPECT_EQ(*h, data);
  EXPECT_STREQ(*h, bytes);
  EXPECT_EQ(ResizeMPHandle(nullptr, 8), -1);

  EXPECT_EQ(ResizeMPHandle(h, 4096), 0);
  EXPECT_GE(GetMPHandleSize(h), 4096u);
  EXPECT_STREQ(*h, bytes);
  EXPECT_EQ(ResizeMPHandle(h, 0), 0);  // still a valid block
  EXPECT_NE(*h, nullptr);
  DeallocMPHandle(h);

  void* p = AllocMPPtr(16);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, bytes, sizeof bytes);
  EXPECT_EQ(ResizeMPPtr(p, kRefusedSize), nullptr);
  EXPECT_STREQ(static_cast<char*>(p), bytes);
  p = ResizeMPPtr(p, 64);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(static_cast<char*>(p), bytes);
  DeallocMPPtr(p);
  EXPECT_EQ(ResizeMPPtr(nullptr, 8), nullptr);
}

TEST_F(MemPoolTest, OperationsWithoutEffectSayStub) {
  char** h = AllocMPHandle(4);
  ASSERT_NE(h, nullptr);
  const struct {
    const char* name;
    std::function<int64_t()> call;
    int64_t result;
    int lines;
  } cases[] = {
      {"MoveMPHandleLow", [&] { MoveMPHandleLow(h); return 0; }, 0, 1},
      {"SetMPHandlePurgeState", [&] { SetMPHandlePurgeState(h, 1); return 0; }, 0, 1},
      {"SetMPHandleUserInfo", [&] { SetMPHandleUserInfo(h, 1); return 0; }, 0, 1},
      {"AddRefMPRefHandle", [&] { AddRefMPRefHandle(h); return 0; }, 0, 1},
      {"GetMPReport", [&] { MemPoolReport r; GetMPReport(nullptr, &r); return 0; }, 0, 1},
      {"CompactMP", [&] { return CompactMP(nullptr); }, 0, 1},
      {"GetMPHandleUserInfo", [&] { return GetMPHandleUserInfo(h); }, 0, 1},
      {"DeallocMPRefHandle", [&] { return DeallocMPRefHandle(h); }, 0, 1},
      {"SetMPRefHandleCount", [&] { return SetMPRefHandleCount(h, 3); }, 0, 1},
      {"GetMPRefHandleCount", [&] { return GetMPRefHandleCount(h); }, 0, 1},
      {"GetMPHandlePurgeState", [&] { return GetMPHandlePurgeState(h); }, 1, 1},
      {"GetLargestMPBlock", [&] { return GetLargestMPBlock(); }, 0x4000000, 2},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.call(), c.result) << c.name;
    std::string out = testing::internal::GetCapturedStdout();
    std::string line = "STUB: zvmempool_linux\\.cpp:[0-9]+ " + std::string(c.name) + "\\(\\)\n";
    std::string expected;
    for (int i = 0; i < c.lines; ++i) expected += line;
    EXPECT_TRUE(std::regex_match(out, std::regex(expected))) << out;
  }
  DeallocMPHandle(h);
}

}  // namespace
