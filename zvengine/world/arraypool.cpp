#include "arraypool.h"

#include <limits>
#include <exception>

#include "zverror.h"

namespace {
constexpr size_t kMaxArrays = static_cast<size_t>(std::numeric_limits<int32_t>::max());
}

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

void* ArrayPool::AllocArray() {
  if (mFree.empty() && Inflate() == 0) return nullptr;
  if (mFree.empty()) return nullptr;
  void* array = mFree.back();
  mFree.pop_back();
  return array;
}

void ArrayPool::DeallocArray(void* array) {
  if (array == nullptr) return;
  if (mFree.size() >= mCapacity) debugfail(__LINE__, "arraypoolstack");
  mFree.push_back(array);  // room reserved when the block came
}

int32_t ArrayPool::Inflate() {
  if (mBlockBytes == 0) return 0;
  const size_t count = static_cast<size_t>(mArraysPerBlock);
  if (mCapacity > kMaxArrays - count) return 0;
  void* block = AllocBlock(mBlockBytes);
  if (block == nullptr) return 0;
  try {
    mBlocks.push_back(block);
  } catch (const std::exception&) {
    DeallocBlock(block);
    return 0;
  }
  // The stack must be able to take back every array of the pool; without
  // that room the block stays listed (freed with the others) but gives no
  // arrays.
  try {
    mFree.reserve(mCapacity + count);
  } catch (const std::exception&) {
    return 0;
  }
  mCapacity += count;
  // Pushed from the start, so the next pop gives the block's last array.
  char* start = static_cast<char*>(block);
  const size_t stride = static_cast<size_t>(mArrayBytes);
  for (size_t i = 0; i < count; ++i) mFree.push_back(start + i * stride);
  return 1;
}

void ArrayPool::DeallocAllBlocks() {
  mFree.clear();
  mCapacity = 0;
  for (void* block : mBlocks) DeallocBlock(block);
  mBlocks.clear();
}
