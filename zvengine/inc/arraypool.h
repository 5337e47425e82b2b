#pragma once
// ArrayPool: hands out equal fixed-size arrays carved from large blocks,
// keeping the free ones on a stack; it grows by one block whenever the
// stack runs dry and gives nothing back to the memory system until it is
// destroyed. Allocation and release are a pop and a push.
//
// The pool is abstract: a derived pool decides how a block is made and
// freed (AllocBlock, DeallocBlock; the draw list's entry pool and the path
// pools). Since a destructor cannot reach the derived class's DeallocBlock,
// every derived pool calls DeallocAllBlocks in its own destructor (a
// block still listed when the base is destroyed is a fatal check).
//
// Arrays lie array size apart in a block; a type's alignment divides its
// size, so an array of one type keeps the alignment of a block aligned as
// operator new aligns. Sizes come from the caller: a pool made with a count
// or size below 1 makes no block and answers null, and no block grows the
// pool past 2^31 - 1 arrays. Returning more arrays than the pool holds
// (one returned twice, or one from elsewhere) is a fatal check
// ("arraypoolstack"). One thread at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

class ArrayPool {
 public:
  ArrayPool(int32_t arraysPerBlock, int32_t arrayBytes);
  ArrayPool(const ArrayPool&) = delete;
  ArrayPool& operator=(const ArrayPool&) = delete;
  virtual ~ArrayPool();

  // Pops a free array, adding a block first when none is free; null when
  // no block could be made.
  void* AllocArray();
  // Pushes the array back; its contents stay as they are. Null is ignored.
  void DeallocArray(void* array);
  // Adds one block (callers may pre-fill a pool): 1, or 0 when none was made.
  int32_t Inflate();

  int32_t GetArraysPerBlock() const { return mArraysPerBlock; }
  int32_t GetArrayBytes() const { return mArrayBytes; }
  // Bytes of one block; 0 when the sizes are unusable.
  size_t GetBlockBytes() const { return mBlockBytes; }
  size_t GetBlockCount() const { return mBlocks.size(); }
  size_t GetFreeCount() const { return mFree.size(); }

 protected:
  // Makes one block of GetBlockBytes() bytes, aligned as operator new
  // aligns; null when it cannot.
  virtual void* AllocBlock(size_t bytes) = 0;
  virtual void DeallocBlock(void* block) = 0;
  // Frees every block through DeallocBlock and forgets the free arrays.
  void DeallocAllBlocks();

 private:
  int32_t mArrayBytes;
  int32_t mArraysPerBlock;
  size_t mBlockBytes = 0;
  std::vector<void*> mBlocks;  // in allocation order
  std::vector<void*> mFree;    // the free stack
  size_t mCapacity = 0;        // arrays the free stack can take back: all the pool's arrays
};
