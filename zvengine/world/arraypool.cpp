#include "arraypool.h"

#include <cstring>
#include <exception>
#include <limits>

#include "zverror.h"
#include "zvmempool.h"

namespace {
constexpr int32_t kMaxArrays = std::numeric_limits<int32_t>::max();
}

// ---------------------------------------------------------------- stack

ArrayPoolStack::~ArrayPoolStack() { Reset(); }

void ArrayPoolStack::Overflow() { debugfail(__LINE__, "arraypoolstack"); }

int32_t ArrayPoolStack::Inflate(void* block, int32_t n, int32_t stride) {
  if (n <= 0 || mCapacity > kMaxArrays - n) return 0;
  const size_t capacity = static_cast<size_t>(mCapacity) + static_cast<size_t>(n);
  void** items = static_cast<void**>(AllocMPPtr(capacity * sizeof(void*)));
  if (items == nullptr) return 0;
  if (mCount > 0) std::memcpy(items, mpItems, static_cast<size_t>(mCount) * sizeof(void*));
  if (mpItems) DeallocMPPtr(mpItems);
  mpItems = items;
  mCapacity = static_cast<int32_t>(capacity);
  char* start = static_cast<char*>(block);
  for (int32_t i = 0; i < n; ++i) mpItems[mCount++] = start + static_cast<size_t>(i) * static_cast<size_t>(stride);
  return 1;
}

void ArrayPoolStack::Reset() {
  if (mpItems) DeallocMPPtr(mpItems);
  mpItems = nullptr;
  mCapacity = 0;
  mCount = 0;
}

// ---------------------------------------------------------------- pool

ArrayPool::ArrayPool(int32_t arraysPerBlock, int32_t arrayBytes)
    : mArrayBytes(arrayBytes), mArraysPerBlock(arraysPerBlock) {
  // Both below 2^31, so the product fits in 64 bits.
  if (arraysPerBlock > 0 && arrayBytes > 0)
    mBlockBytes = static_cast<size_t>(arraysPerBlock) * static_cast<size_t>(arrayBytes);
}

ArrayPool::~ArrayPool() {
  // A derived pool has freed its blocks in its own destructor; what is left
  // here is a fault of that pool and cannot be freed the way it was made.
  ZV_CHECK(mBlocks.empty());
}

void* ArrayPool::AllocArrayInflating() {
  if (Inflate() == 0) return nullptr;
  return mFree.Pop();
}

int32_t ArrayPool::Inflate() {
  if (mBlockBytes == 0) return 0;
  if (mFree.GetCapacity() > kMaxArrays - mArraysPerBlock) return 0;
  void* block = AllocBlock(mBlockBytes);
  if (block == nullptr) return 0;
  try {
    mBlocks.push_back(block);
  } catch (const std::exception&) {
    DeallocBlock(block);
    return 0;
  }
  // Without room on the stack the block stays listed (freed with the
  // others) but gives no arrays.
  if (mFree.Inflate(block, mArraysPerBlock, mArrayBytes) == 0) return 0;
  return 1;
}

void ArrayPool::DeallocAllBlocks() {
  mFree.Reset();
  for (void* block : mBlocks) DeallocBlock(block);
  mBlocks.clear();
}
