/*
 * Serializes messages whose payload is a fixed run of 32-bit words. Words lists the fields once,
 * and PayloadWords either writes or reads them in that order, so both directions share one layout.
 */
#include "fixedsizemessage.h"

#include "zvendian.h"
#include "zvmempool.h"

PayloadWords& PayloadWords::operator()(uint32_t& v) {
  if (mWriting)
    ZVPutBE32(mP, v);
  else
    v = ZVGetBE32(mP);
  mP += 4;
  return *this;
}

PayloadWords& PayloadWords::operator()(int32_t& v) {
  uint32_t u = static_cast<uint32_t>(v);
  (*this)(u);
  v = static_cast<int32_t>(u);
  return *this;
}

FixedSizeMessage::FixedSizeMessage(int32_t type, int32_t size) : mType(type), mSize(size) {
  mBlock.data = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(size)));
  if (mBlock.data) mBlock.length = size;
  mBlock.type = static_cast<uint16_t>(type);
  mBlock.ownsData = 1;
}

MessageSerialBlock* FixedSizeMessage::Serialize() {
  if (!mBlock.data) return nullptr;
  PayloadWords words(mBlock.data, true);
  Words(words);
  // The block belongs to the message: it must not outlive it, and serializing again overwrites the
  // same bytes.
  return &mBlock;
}

int32_t FixedSizeMessage::Unserialize(MessageSerialBlock* block) {
  if (!block || !block->data || block->length < mSize) return -1;
  PayloadWords words(block->data, false);
  Words(words);
  return 0;
}
