#pragma once
// ZVBufferBlock collects bytes and small values into one memory-pool block
// that grows in whole steps, then hands the block to its caller. The buffer
// owns its block until DetachBuffer; one thread at a time.

#include <cstdint>

class ZVBufferBlock {
 public:
  // A block of initialSize bytes is allocated now (none for 0). A step
  // below 1 counts as 1.
  ZVBufferBlock(int32_t growthStep, int32_t initialSize);
  ~ZVBufferBlock();
  ZVBufferBlock(const ZVBufferBlock&) = delete;
  ZVBufferBlock& operator=(const ZVBufferBlock&) = delete;

  int32_t GetLength() const { return mLength; }
  int32_t GetCapacity() const { return mCapacity; }
  const char* GetData() const { return mData; }

  // Makes room for n more bytes, growing by whole steps; true when the room
  // is there. A refused allocation keeps the old block and its bytes.
  bool _Expand(int32_t n);
  // Length 0; the block stays for reuse.
  void Reset() { mLength = 0; }

  // Each appends nothing and answers false when the room cannot be made.
  bool AppendData(const char* bytes, int32_t count);
  bool AppendBYTE(uint8_t value);
  bool AppendWORD(uint16_t value);   // host byte order
  bool AppendLONG(int32_t value);    // host byte order
  bool AppendZVID(uint32_t id);      // host byte order
  bool AppendGLTSTR(const char* text);  // the text and its NUL

  // Trims the block to the length and hands it over (the caller frees it
  // with DeallocMPPtr); the buffer is left empty. An empty buffer gives none.
  // The length goes through outLength when one is given.
  char* DetachBuffer(int32_t* outLength);

 private:
  int32_t mLength = 0;    // bytes used
  int32_t mCapacity = 0;  // bytes in the block
  int32_t mStep = 1;      // growth unit, at least 1
  char* mData = nullptr;  // pool block; none while the capacity is 0
};
