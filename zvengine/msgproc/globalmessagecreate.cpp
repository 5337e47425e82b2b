#include "globalmessagecreate.h"

UseCountedHandle<Message> GlobalMessageCreate(int32_t type) {
  if (type == StandInGameMessage::kTypeID) return UseCountedHandle<Message>(new StandInGameMessage);
  return UseCountedHandle<Message>();
}

MessageSerialBlock* StandInGameMessage::Serialize() {
  mBlock.data = mPayload.data();
  mBlock.length = static_cast<int32_t>(mPayload.size());
  mBlock.type = kTypeID;
  mBlock.ownsData = 0;
  return &mBlock;
}

void StandInGameMessage::DeleteSerialBlock(MessageSerialBlock*) {}

int32_t StandInGameMessage::Unserialize(MessageSerialBlock* block) {
  if (!block || block->length < 0 || (block->length > 0 && !block->data)) return -1;
  mPayload.assign(block->data, block->data + block->length);
  return 0;
}
