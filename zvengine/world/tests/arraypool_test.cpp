// The array pool: reuse of returned arrays, growth by whole blocks, the
// order arrays come out of a block, failing block allocation, unusable
// sizes, and the fatal check on returning more arrays than the pool holds.

#include "arraypool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

namespace {

// Blocks from operator new, counted; refuses blocks above the limit.
class CountingPool : public ArrayPool {
 public:
  CountingPool(int32_t arraysPerBlock, int32_t arrayBytes, size_t limit = 1 << 20)
      : ArrayPool(arraysPerBlock, arrayBytes), mLimit(limit) {}
  ~CountingPool() override { DeallocAllBlocks(); }

  std::vector<size_t> requested;  // bytes asked for, one per AllocBlock
  int32_t live = 0;               // this pool's blocks made and not yet freed
  static inline int32_t sLive = 0;  // the same over every pool
  std::vector<char*> blocks;

 protected:
  void* AllocBlock(size_t bytes) override {
    requested.push_back(bytes);
    if (bytes > mLimit) return nullptr;
    ++live;
    ++sLive;
    blocks.push_back(static_cast<char*>(::operator new(bytes)));
    return blocks.back();
  }
  void DeallocBlock(void* block) override {
    --live;
    --sLive;
    ::operator delete(block);
  }

 private:
  size_t mLimit;
};

TEST(ArrayPool, GrowsByBlocksAndReusesReturnedArrays) {
  CountingPool pool(3, 20);
  EXPECT_EQ(pool.GetBlockCount(), 0u);  // nothing made ahead
  std::vector<char*> got;
  for (int i = 0; i < 3; ++i) got.push_back(static_cast<char*>(pool.AllocArray()));
  ASSERT_EQ(pool.GetBlockCount(), 1u);
  EXPECT_EQ(pool.requested, std::vector<size_t>{60});
  // The block's arrays come out last first, 20 bytes apart.
  char* b = pool.blocks[0];
  EXPECT_EQ(got, (std::vector<char*>{b + 40, b + 20, b}));
  // Every array is writable over its whole size (the sanitizer build
  // catches an overlap with the block's end).
  for (char* a : got) std::fill(a, a + 20, 'x');

  // A returned array is the next one handed out; no new block.
  pool.DeallocArray(got[1]);
  EXPECT_EQ(pool.AllocArray(), got[1]);
  EXPECT_EQ(pool.GetBlockCount(), 1u);

  // Dry: one more block, whose arrays are new.
  char* fourth = static_cast<char*>(pool.AllocArray());
  EXPECT_EQ(pool.GetBlockCount(), 2u);
  EXPECT_EQ(fourth, pool.blocks[1] + 40);
  EXPECT_EQ(pool.GetFreeCount(), 2u);

  // Inflate ahead of time adds a block of free arrays.
  EXPECT_EQ(pool.Inflate(), 1);
  EXPECT_EQ(pool.GetFreeCount(), 5u);
  EXPECT_EQ(pool.GetBlockCount(), 3u);

  // Every array back: the stack takes them all.
  for (char* a : got) pool.DeallocArray(a);
  pool.DeallocArray(fourth);
  EXPECT_EQ(pool.GetFreeCount(), 9u);
  pool.DeallocArray(nullptr);  // ignored
  EXPECT_EQ(pool.GetFreeCount(), 9u);
  std::set<void*> distinct;
  for (int i = 0; i < 9; ++i) distinct.insert(pool.AllocArray());
  EXPECT_EQ(distinct.size(), 9u);
  EXPECT_EQ(pool.GetBlockCount(), 3u);
  EXPECT_EQ(pool.live, 3);
}

TEST(ArrayPool, DerivedPoolFreesEveryBlock) {
  CountingPool::sLive = 0;
  {
    CountingPool pool(4, 8);
    pool.AllocArray();
    pool.Inflate();
    EXPECT_EQ(CountingPool::sLive, 2);
  }
  EXPECT_EQ(CountingPool::sLive, 0);

  // Freed while in use: an empty pool that grows again.
  struct Emptied : CountingPool {
    using CountingPool::CountingPool;
    void FreeAll() { DeallocAllBlocks(); }
  };
  Emptied pool(2, 8);
  pool.AllocArray();
  pool.FreeAll();
  EXPECT_EQ(CountingPool::sLive, 0);
  EXPECT_EQ(pool.GetFreeCount(), 0u);
  EXPECT_EQ(pool.GetBlockCount(), 0u);
  EXPECT_NE(pool.AllocArray(), nullptr);
  EXPECT_EQ(CountingPool::sLive, 1);
}

TEST(ArrayPool, UnusableSizesAndFailedBlocksGiveNull) {
  struct Case {
    int32_t perBlock;
    int32_t bytes;
    bool asks;  // whether the pool asks for a block at all
  };
  const Case cases[] = {
      {0, 16, false},       {-1, 16, false},           {16, 0, false},
      {16, -8, false},      {INT_MIN, INT_MIN, false}, {INT_MAX, INT_MAX, true},  // 2^62 bytes: refused by the maker
      {1 << 20, 4096, true},                                                     // 4 GiB: above the test limit
  };
  for (const Case& c : cases) {
    CountingPool pool(c.perBlock, c.bytes);
    EXPECT_EQ(pool.AllocArray(), nullptr) << c.perBlock << " x " << c.bytes;
    EXPECT_EQ(pool.Inflate(), 0);
    EXPECT_EQ(pool.GetBlockCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_EQ(pool.requested.empty(), !c.asks);
    if (c.asks) {
      EXPECT_EQ(pool.requested[0], static_cast<size_t>(c.perBlock) * static_cast<size_t>(c.bytes));
    }
  }
}

TEST(ArrayPoolDeathTest, ReturningMoreThanThePoolHoldsStops) {
  EXPECT_DEATH(
      {
        CountingPool pool(2, 8);
        void* a = pool.AllocArray();
        pool.DeallocArray(a);
        pool.DeallocArray(a);
        pool.DeallocArray(a);  // three on a stack of two
      },
      "arraypoolstack");
  int local = 0;
  EXPECT_DEATH(
      {
        CountingPool pool(2, 8);
        pool.DeallocArray(&local);  // no block yet: no room
      },
      "arraypoolstack");
}

}  // namespace
