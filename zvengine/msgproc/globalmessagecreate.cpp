#include "globalmessagecreate.h"

// Weak: the game's factory, defined beside the game manager's dispatch,
// takes its place in every program that has the game's manager; programs
// without it (the engine's tests and tools) keep this one.
__attribute__((weak)) UseCountedHandle<Message> GlobalMessageCreate(int32_t type) {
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
