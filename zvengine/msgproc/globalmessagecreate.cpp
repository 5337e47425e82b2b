#include "globalmessagecreate.h"

#include <cstring>

#include "zvmempool.h"

UseCountedHandle<Message> GlobalMessageCreate(int32_t type) {
  if (type == StandInGameMessage::kTypeID) return UseCountedHandle<Message>(new StandInGameMessage);
  return UseCountedHandle<Message>();
}

MessageSerialBlock* StandInGameMessage::Serialize() {
  auto* block = new MessageSerialBlock(nullptr, 0, kTypeID, 1);
  if (!mPayload.empty()) {
    block->data = static_cast<uint8_t*>(AllocMPPtr(mPayload.size()));
    if (!block->data) {
      delete block;
      return nullptr;
    }
    std::memcpy(block->data, mPayload.data(), mPayload.size());
    block->length = static_cast<int32_t>(mPayload.size());
  }
  return block;
}

void StandInGameMessage::DeleteSerialBlock(MessageSerialBlock* block) { delete block; }

int32_t StandInGameMessage::Unserialize(MessageSerialBlock* block) {
  if (!block || block->length < 0 || (block->length > 0 && !block->data)) return -1;
  mPayload.assign(block->data, block->data + block->length);
  return 0;
}
