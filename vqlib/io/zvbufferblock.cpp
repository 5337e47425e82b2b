/*
 * Collects bytes in one pool block that grows by whole steps. The typed appends go through
 * AppendData, which has _Expand make room before it copies, so a refused append leaves the length
 * and contents as they were. DetachBuffer passes the block to the caller and clears the fields
 * that describe it, so the destructor frees only a block still held.
 */
#include "zvbufferblock.h"

#include <cstring>

#include "zvmempool.h"

ZVBufferBlock::ZVBufferBlock(int32_t growthStep, int32_t initialSize)
    : mStep(growthStep < 1 ? 1 : growthStep) {
  if (initialSize > 0) {
    mData = static_cast<char*>(AllocMPPtr(static_cast<size_t>(initialSize)));
    if (mData) mCapacity = initialSize;
  }
}

ZVBufferBlock::~ZVBufferBlock() { DeallocMPPtr(mData); }

bool ZVBufferBlock::_Expand(int32_t n) {
  if (n < 0) return false;
  // Working in 64 bits keeps the sum and the new capacity from overflowing before the INT32_MAX
  // check.
  const int64_t shortfall = int64_t{mLength} + n - mCapacity;
  if (shortfall > 0) {
    // Rounds up: a shortfall of 1025 with a step of 1024 gives 2048 / 1024 = 2 steps.
    const int64_t steps = (shortfall + mStep - 1) / mStep;
    const int64_t newCapacity = mCapacity + steps * mStep;
    if (newCapacity > INT32_MAX) return false;
    void* block = mData ? ResizeMPPtr(mData, static_cast<size_t>(newCapacity))
                        : AllocMPPtr(static_cast<size_t>(newCapacity));
    // A refusal leaves the old block as it was, so what was collected stays.
    if (!block) return false;
    mData = static_cast<char*>(block);
    mCapacity = static_cast<int32_t>(newCapacity);
  }
  // With no block yet, a request for zero bytes succeeds without allocating one.
  return mData != nullptr || n == 0;
}

bool ZVBufferBlock::AppendData(const char* bytes, int32_t count) {
  if (count < 0 || (count > 0 && !bytes)) return false;
  if (!_Expand(count)) return false;
  if (count > 0) {
    std::memcpy(mData + mLength, bytes, static_cast<size_t>(count));
    mLength += count;
  }
  return true;
}

bool ZVBufferBlock::AppendBYTE(uint8_t value) {
  return AppendData(reinterpret_cast<const char*>(&value), 1);
}

bool ZVBufferBlock::AppendWORD(uint16_t value) {
  return AppendData(reinterpret_cast<const char*>(&value), sizeof value);
}

bool ZVBufferBlock::AppendLONG(int32_t value) {
  return AppendData(reinterpret_cast<const char*>(&value), sizeof value);
}

bool ZVBufferBlock::AppendZVID(uint32_t id) {
  return AppendData(reinterpret_cast<const char*>(&id), sizeof id);
}

bool ZVBufferBlock::AppendGLTSTR(const char* text) {
  if (!text) return false;
  const size_t n = std::strlen(text) + 1;
  if (n > INT32_MAX) return false;
  return AppendData(text, static_cast<int32_t>(n));
}

// The caller owns the result and frees it with DeallocMPPtr. The step is kept, so the buffer can
// be filled again.
char* ZVBufferBlock::DetachBuffer(int32_t* outLength) {
  char* block = mData;
  const int32_t length = mLength;
  if (length == 0) {
    DeallocMPPtr(block);
    block = nullptr;
  } else if (mCapacity > length) {
    // A refused shrink keeps the larger block, which is still valid.
    if (void* trimmed = ResizeMPPtr(block, static_cast<size_t>(length)))
      block = static_cast<char*>(trimmed);
  }
  if (outLength) *outLength = length;
  mData = nullptr;
  mLength = 0;
  mCapacity = 0;
  return block;
}
