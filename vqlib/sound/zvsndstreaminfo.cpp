// Sources of sample bytes: a byte range of a read stream and a block queue.
#include <algorithm>
#include <cstring>

#include "breadstream.h"
#include "zverror.h"
#include "zvsndbuffer.h"

// ---- Byte range of a read stream -------------------------------------------------

ZVSndBRStreamInfo::ZVSndBRStreamInfo(BReadStream* stream, int32_t start, int32_t size, bool closeHandle) {
  mStart = start;
  mSize = size;
  // The stream is shared with the copies made by Copy and is closed when the last holder lets go,
  // with the closeHandle chosen here. A null stream leaves mStream empty, which the methods below
  // test for.
  if (stream) mStream.reset(stream, [closeHandle](BReadStream* s) { s->Close(closeHandle); });
}

int32_t ZVSndBRStreamInfo::GetRemainingSize() {
  if (!mStream) return 0;
  // Unsigned, so a position before the start counts as past the end.
  const uint32_t p = static_cast<uint32_t>(mStream->GetPos()) - static_cast<uint32_t>(mStart);
  // With start 100 and size 50, position 120 gives p = 20 and 30 bytes left; position 90 wraps to
  // a huge p and gives 0.
  if (p > static_cast<uint32_t>(mSize)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(mSize) - p);
}

int32_t ZVSndBRStreamInfo::Read(uint8_t* destination, uint32_t count) {
  if (!mStream || !destination) return 0;
  // Limits the read to the range, as the stream may hold other data after it.
  const uint32_t n = std::min(count, static_cast<uint32_t>(GetRemainingSize()));
  if (n == 0) return 0;
  const int32_t r = mStream->Read(destination, static_cast<int32_t>(n));
  return r < 0 ? 0 : r;
}

// This is the stream's own position, not one counted from mStart; GetRemainingSize does that
// subtraction.
int32_t ZVSndBRStreamInfo::GetPos() { return mStream ? mStream->GetPos() : 0; }

int32_t ZVSndBRStreamInfo::SetPos(int32_t position) { return mStream ? mStream->SetPos(position, 0) : -1; }

ZVSndStreamInfo* ZVSndBRStreamInfo::Copy() {
  ZVSndBRStreamInfo* copy = new ZVSndBRStreamInfo;
  // Both objects read through one stream and so share its position: reading from one moves the
  // other.
  copy->mStream = mStream;
  copy->mStart = mStart;
  copy->mSize = mSize;
  copy->mMark = mMark;
  return copy;
}

// ---- Block queue -----------------------------------------------------------------

wavehdr_tag::wavehdr_tag(const uint8_t* bytes, uint32_t length)
    : lpData(new uint8_t[length ? length : 1]), dwBufferLength(length) {
  // At least one byte is allocated even for length 0. With null bytes the storage is left
  // uninitialised for the caller to fill.
  if (length && bytes) std::memcpy(lpData, bytes, length);
}

ZVSndBlockStreamInfo::ZVSndBlockStreamInfo(int32_t start, int32_t size) {
  mStart = start;
  mSize = size;
}

void ZVSndBlockStreamInfo::Lock() {
  // The lock belongs to the sound buffer; while none is attached, the queue is used without
  // locking.
  if (mBuffer) mBuffer->WaitForSndLock(0xFFFFFFFFu);
}

void ZVSndBlockStreamInfo::Unlock() {
  if (mBuffer) mBuffer->ReleaseSndLock();
}

void ZVSndBlockStreamInfo::Append(wavehdr_tag* block) {
  if (!block) return;
  Lock();
  // The queue keeps the block itself, not a copy, and Read shifts its bytes and shortens it, so
  // the caller must not go on using it.
  mBlocks.emplace_back(block);
  // The size is a 32-bit word; it wraps rather than overflows.
  mSize = static_cast<int32_t>(static_cast<uint32_t>(mSize) + block->dwBufferLength);
  Unlock();
}

int32_t ZVSndBlockStreamInfo::GetRemainingSize() {
  Lock();
  // mSize counts what was appended and is not reduced by reading. From a size of 0, appending 100
  // and 50 bytes and reading 120 leaves 30.
  const int32_t left = static_cast<int32_t>(static_cast<uint32_t>(mSize) - static_cast<uint32_t>(mConsumed));
  Unlock();
  return left;
}

int32_t ZVSndBlockStreamInfo::GetPos() {
  Lock();
  const int32_t consumed = mConsumed;
  Unlock();
  return consumed;
}

int32_t ZVSndBlockStreamInfo::Read(uint8_t* destination, uint32_t count) {
  if (!destination) return 0;
  Lock();
  uint32_t copied = 0;
  // Delivers what is queued and returns a short count when the queue runs dry; it does not wait
  // for more.
  while (copied < count && !mBlocks.empty()) {
    wavehdr_tag& front = *mBlocks.front();
    const uint32_t n = std::min(front.dwBufferLength, count - copied);
    if (n) std::memcpy(destination + copied, front.lpData, n);
    copied += n;
    // Also true for an empty block, where n is 0; it is removed, and the loop cannot stall on it.
    if (n == front.dwBufferLength) {
      mBlocks.pop_front();
    } else {
      // The regions can overlap, which memcpy does not allow. Moving the rest down keeps lpData at
      // the next unread byte.
      std::memmove(front.lpData, front.lpData + n, front.dwBufferLength - n);
      front.dwBufferLength -= n;
    }
  }
  mConsumed = static_cast<int32_t>(static_cast<uint32_t>(mConsumed) + copied);
  Unlock();
  return static_cast<int32_t>(copied);
}

int32_t ZVSndBlockStreamInfo::SetPos(int32_t position) {
  // Bytes already read are gone, so 0 is the only position accepted, and it discards the blocks
  // still waiting.
  if (position != 0) debugfail(__LINE__, "zvsndstreaminfo");
  Lock();
  mBlocks.clear();
  Unlock();
  return 0;
}

ZVSndStreamInfo* ZVSndBlockStreamInfo::Copy() { fatal("ZVSndBlockStreamInfo::Copy, can't do that\r\n"); }
