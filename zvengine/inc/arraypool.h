#pragma once
// ArrayPool: hands out equal fixed-size arrays carved from large blocks,
// keeping the free ones on a stack (ArrayPoolStack); it grows by one block
// whenever the stack runs dry and gives nothing back to the memory system
// until it is destroyed. Allocation and release are a pop and a push.
//
// The pool is abstract: a derived pool decides how a block is made and
// freed (AllocBlock, DeallocBlock; the draw list's entry pool and the path
// pools below). Since a destructor cannot reach the derived class's
// DeallocBlock, every derived pool calls DeallocAllBlocks in its own
// destructor (a block still listed when the base is destroyed is a fatal
// check).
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

class GenUnit;
struct PathNode;

// The free arrays of a pool. Its capacity is every array the pool has, so
// it can always take them all back; the item array comes from the memory
// pool, the arrays it points to are not its own.
class ArrayPoolStack {
 public:
  ArrayPoolStack() = default;
  ~ArrayPoolStack();
  ArrayPoolStack(const ArrayPoolStack&) = delete;
  ArrayPoolStack& operator=(const ArrayPoolStack&) = delete;

  // The top array, taken off; null when the stack is empty.
  void* Pop() { return mCount > 0 ? mpItems[--mCount] : nullptr; }
  // A push beyond the capacity is fatal ("arraypoolstack").
  void Push(void* array) {
    if (mCount >= mCapacity) Overflow();
    mpItems[mCount++] = array;
  }
  // Grows the capacity by n and pushes the block's n arrays from its start,
  // stride bytes apart, so the next Pop gives the last. 1, or 0 with the
  // stack unchanged when the larger item array cannot be had.
  int32_t Inflate(void* block, int32_t n, int32_t stride);
  // Empty, capacity 0, item array freed.
  void Reset();

  int32_t GetCapacity() const { return mCapacity; }
  int32_t GetCount() const { return mCount; }

 private:
  [[noreturn]] static void Overflow();

  int32_t mCapacity = 0;
  int32_t mCount = 0;
  void** mpItems = nullptr;
};

class ArrayPool {
 public:
  ArrayPool(int32_t arraysPerBlock, int32_t arrayBytes);
  ArrayPool(const ArrayPool&) = delete;
  ArrayPool& operator=(const ArrayPool&) = delete;
  virtual ~ArrayPool();

  // Pops a free array, adding a block first when none is free; null when
  // no block could be made. Inline: every step of every unit takes and
  // gives back cell lists.
  void* AllocArray() {
    if (void* array = mFree.Pop()) return array;
    return AllocArrayInflating();
  }
  // Pushes the array back; its contents stay as they are. Null is ignored.
  void DeallocArray(void* array) {
    if (array != nullptr) mFree.Push(array);
  }
  // Adds one block (callers may pre-fill a pool): 1, or 0 when none was made.
  int32_t Inflate();

  int32_t GetArraysPerBlock() const { return mArraysPerBlock; }
  int32_t GetArrayBytes() const { return mArrayBytes; }
  // Bytes of one block; 0 when the sizes are unusable.
  size_t GetBlockBytes() const { return mBlockBytes; }
  size_t GetBlockCount() const { return mBlocks.size(); }
  size_t GetFreeCount() const { return static_cast<size_t>(mFree.GetCount()); }
  const ArrayPoolStack& GetStack() const { return mFree; }

 protected:
  // Makes one block of GetBlockBytes() bytes, aligned as operator new
  // aligns; null when it cannot.
  virtual void* AllocBlock(size_t bytes) = 0;
  virtual void DeallocBlock(void* block) = 0;
  // Frees every block through DeallocBlock and forgets the free arrays.
  void DeallocAllBlocks();

 private:
  void* AllocArrayInflating();

  int32_t mArrayBytes;
  int32_t mArraysPerBlock;
  size_t mBlockBytes = 0;
  std::vector<void*> mBlocks;  // in allocation order
  ArrayPoolStack mFree;
};

// The path grid's cell lists: arrays of unit references, zeroed when their
// block is made.
class PathGridArrayPool : public ArrayPool {
 public:
  PathGridArrayPool(int32_t arraysPerBlock, int32_t entriesPerArray);
  ~PathGridArrayPool() override;

  GenUnit** AllocList() { return static_cast<GenUnit**>(AllocArray()); }
  int32_t GetEntriesPerArray() const { return mEntriesPerArray; }

 protected:
  void* AllocBlock(size_t bytes) override;
  void DeallocBlock(void* block) override;

 private:
  int32_t mEntriesPerArray;
};

// Search nodes of the position finder, 1000 to a block, zeroed when their
// block is made.
class PathNodeArrayPool : public ArrayPool {
 public:
  static constexpr int32_t kNodesPerBlock = 1000;

  PathNodeArrayPool();
  ~PathNodeArrayPool() override;

  PathNode* AllocEntry() { return static_cast<PathNode*>(AllocArray()); }
  void DeallocEntry(PathNode* node) { DeallocArray(node); }

 protected:
  void* AllocBlock(size_t bytes) override;
  void DeallocBlock(void* block) override;
};
