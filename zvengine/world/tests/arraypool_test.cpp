// The array pool: reuse of returned arrays, growth by whole blocks, the
// order arrays come out of a block, failing block allocation, unusable
// sizes, and the fatal check on returning more arrays than the pool holds;
// the free stack on its own; the path code's two pools and the open list's
// order of search nodes.

#include "arraypool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "pathgrid.h"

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
  EXPECT_DEATH(
      {
        ArrayPoolStack stack;
        char block[8];
        stack.Inflate(block, 2, 4);
        stack.Pop();
        stack.Push(block);
        stack.Push(block);  // a third on a stack of two
      },
      "arraypoolstack");
}

// ---- the free stack

TEST(ArrayPoolStack, InflatePushesABlockInOrderAndPopGivesItsLast) {
  ArrayPoolStack stack;
  EXPECT_EQ(stack.Pop(), nullptr);
  char first[30], second[20];
  ASSERT_EQ(stack.Inflate(first, 3, 10), 1);
  EXPECT_EQ(stack.GetCapacity(), 3);
  EXPECT_EQ(stack.GetCount(), 3);
  EXPECT_EQ(stack.Pop(), first + 20);
  // A second block lands on top of what is left of the first.
  ASSERT_EQ(stack.Inflate(second, 2, 10), 1);
  EXPECT_EQ(stack.GetCapacity(), 5);
  stack.Push(first + 20);
  const std::vector<void*> popped = {stack.Pop(), stack.Pop(), stack.Pop(), stack.Pop(), stack.Pop(), stack.Pop()};
  EXPECT_EQ(popped, (std::vector<void*>{first + 20, second + 10, second, first + 10, first, nullptr}));

  // Refused growth leaves the stack as it was.
  stack.Push(first);
  for (int32_t n : {0, -1, INT32_MAX - 4}) {
    EXPECT_EQ(stack.Inflate(second, n, 10), 0) << n;
    EXPECT_EQ(stack.GetCapacity(), 5);
    EXPECT_EQ(stack.GetCount(), 1);
  }
  EXPECT_EQ(stack.Pop(), first);
  stack.Reset();
  EXPECT_EQ(stack.GetCapacity(), 0);
  EXPECT_EQ(stack.Pop(), nullptr);
}

// ---- the path code's pools

// Fresh blocks must be zeroed by the pool, not by luck: each round fills
// every array before the pool goes, so the next pool's block, which the
// allocator tends to carve from the same memory, starts out dirty.
template <typename Pool, typename Take>
void ExpectZeroedBlocks(int32_t perBlock, size_t arrayBytes, Take take) {
  for (int round = 0; round < 3; ++round) {
    auto pool = std::make_unique<Pool>();
    std::vector<unsigned char*> arrays;
    for (int32_t i = 0; i < perBlock; ++i) arrays.push_back(reinterpret_cast<unsigned char*>(take(*pool)));
    ASSERT_EQ(pool->GetBlockCount(), 1u);
    EXPECT_EQ(pool->GetArrayBytes(), static_cast<int32_t>(arrayBytes));
    EXPECT_EQ(pool->GetArraysPerBlock(), perBlock);
    // One block, arrays side by side; the first handed out is the last.
    const auto [lo, hi] = std::minmax_element(arrays.begin(), arrays.end());
    EXPECT_EQ(static_cast<size_t>(*hi - *lo), (perBlock - 1) * arrayBytes);
    EXPECT_EQ(arrays.front(), *hi);
    size_t dirty = 0;
    for (unsigned char* a : arrays) dirty += std::any_of(a, a + arrayBytes, [](unsigned char c) { return c != 0; });
    EXPECT_EQ(dirty, 0u) << "round " << round;
    // A returned array comes back next, as its user left it.
    std::memset(arrays[5], 0x5A, arrayBytes);
    pool->DeallocArray(arrays[5]);
    EXPECT_EQ(take(*pool), static_cast<void*>(arrays[5]));
    EXPECT_EQ(arrays[5][arrayBytes - 1], 0x5A);
    for (unsigned char* a : arrays) std::memset(a, 0xA5, arrayBytes);
    // One more makes the second block.
    EXPECT_NE(take(*pool), nullptr);
    EXPECT_EQ(pool->GetBlockCount(), 2u);
  }
}

struct GridListPool : PathGridArrayPool {
  GridListPool() : PathGridArrayPool(PathGrid::kListsPerBlock, PathGrid::kUnitsPerCell) {}
};

TEST(PathPools, BlocksHoldZeroedListsAndNodes) {
  // The grid's own pool: lists of eight unit references, 4096 to a block.
  PathGrid grid(4, 4);
  EXPECT_EQ(grid.GetPool().GetArraysPerBlock(), 4096);
  EXPECT_EQ(grid.GetPool().GetEntriesPerArray(), 8);
  EXPECT_EQ(grid.GetPool().GetArrayBytes(), static_cast<int32_t>(8 * sizeof(GenUnit*)));
  ExpectZeroedBlocks<GridListPool>(4096, 8 * sizeof(GenUnit*), [](GridListPool& p) { return p.AllocList(); });
  ExpectZeroedBlocks<PathNodeArrayPool>(1000, sizeof(PathNode), [](PathNodeArrayPool& p) { return p.AllocEntry(); });
}

TEST(PathPools, CompareNodesPutsTheSmallestTotalCostFirst) {
  const struct {
    int32_t a, b;
    bool greater;
  } cases[] = {{5, 3, true}, {3, 5, false}, {4, 4, false}, {-1, -2, true}, {INT32_MIN, INT32_MAX, false}};
  for (const auto& c : cases) {
    // Only the total cost counts; the other keys say the opposite.
    PathNode a{c.a, 0, 0, 0, 0, nullptr, 0}, b{c.b, 9, 9, 1, 1, nullptr, 0};
    EXPECT_EQ(PathNode::CompareNodes(&a, &b), c.greater) << c.a << " vs " << c.b;
  }
  // As the open list uses it: a heap whose front is the cheapest node.
  PathNodeArrayPool pool;
  std::vector<PathNode*> open;
  for (int32_t cost : {7, 2, 9, 4, 2}) {
    PathNode* n = pool.AllocEntry();
    n->totalCost = cost;
    open.push_back(n);
    std::push_heap(open.begin(), open.end(), PathNode::CompareNodes);
  }
  std::vector<int32_t> order;
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), PathNode::CompareNodes);
    order.push_back(open.back()->totalCost);
    pool.DeallocEntry(open.back());
    open.pop_back();
  }
  EXPECT_EQ(order, (std::vector<int32_t>{2, 2, 4, 7, 9}));
}

}  // namespace
