/*
 * Holds the shared parts of messages: the serialized block that may own its data, the use counter
 * behind the handles, and the list of messages in a compound one. The list stores handles, so
 * copying it shares the messages.
 */
#include "message.h"

#include <cstdlib>

#include "zvmempool.h"

MessageSerialBlock::~MessageSerialBlock() {
  if (ownsData && data) DeallocMPPtr(data);
  data = nullptr;
}

bool UseCount::Reattach(const UseCount& other) {
  // Increment before decrement, so sharing one's own counter frees nothing.
  int32_t* previous = mpCount;
  mpCount = other.mpCount;
  ++*mpCount;
  // True means the old counter had no other user, so what it counted has no holder left.
  if (--*previous != 0) return false;
  delete previous;
  return true;
}

void CompoundMessage::PushMessage(UseCountedHandle<Message> message) {
  mpList->pushBack(message);
  ++mCount;
}

// Takes the message pushed last, so a loop of pops runs in reverse order of pushing.
int32_t CompoundMessage::PopMessage(UseCountedHandle<Message>* out) {
  if (mpList->isEmpty()) return 0;
  *out = mpList->popBack();
  --mCount;
  return 1;
}

namespace {
UseCountedHandle<Message>* gpNullHandle = nullptr;
void DeleteNullHandle() {
  delete gpNullHandle;
  gpNullHandle = nullptr;
}
}  // namespace

const UseCountedHandle<Message>& CompoundMessage::GetIndexed(int32_t index) const {
  // Unsigned, so a negative index is out of range too.
  if (static_cast<uint32_t>(index) < mpList->entries()) return (*mpList)[static_cast<size_t>(index)];
  if (!gpNullHandle) {
    gpNullHandle = new UseCountedHandle<Message>;
    std::atexit(DeleteNullHandle);
  }
  return *gpNullHandle;
}

void CompoundMessage::ClearMessageList() {
  while (!mpList->isEmpty()) mpList->popBack();
  mCount = 0;
}

void CompoundMessage::Copy(const CompoundMessage& other) {
  // When both share one list, clearing it would empty the source too.
  if (other.mpList != mpList) {
    ClearMessageList();
    for (const UseCountedHandle<Message>& h : *other.mpList) mpList->pushBack(h);
  }
  mCount = other.mCount;
}
