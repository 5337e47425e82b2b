/*
 * Converts a bundle of messages to and from one big-endian block: a header with player, frame, OB
 * and record count, then a length, a type and a payload for each message. Serialize gathers every
 * message's form before it sizes the block; Unserialize checks all the records, builds the
 * messages aside, and only then changes the bundle.
 */
#include "messagebundle.h"

#include <cstring>
#include <new>

#include "enginemessagecreate.h"
#include "globalmessagecreate.h"
#include "zvclock.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvmempool.h"

namespace {

// The engine's own kinds (1 to 13, but 10) first; every other type is the
// game factory's.
UseCountedHandle<Message> CreateMessageForType(uint32_t type) {
  // Type 10 falls in the engine's range but has no class there, so it yields a null handle and is
  // never offered to the game's factory.
  if (type >= 1 && type <= 13) return EngineMessageCreate(static_cast<int32_t>(type));
  return GlobalMessageCreate(static_cast<int32_t>(type));
}

// An empty payload may have a null data pointer; any other length needs data.
bool UsableForm(const MessageSerialBlock* form) {
  return form && form->length >= 0 && (form->length == 0 || form->data);
}

}  // namespace

MessageSerialBlock* MessageBundle::Serialize() {
  // The list keeps every message alive while its form is out: nothing
  // else runs on this thread meanwhile, so plain pointers do.
  struct Form {
    Message* message;
    MessageSerialBlock* block;
  };
  const int32_t n = GetMessageCount();
  Form* forms = nullptr;
  if (n > 0) {
    forms = new (std::nothrow) Form[static_cast<size_t>(n)];
    if (!forms) return nullptr;
  }

  // The sum is kept in 64 bits so that many large payloads cannot wrap it; a total above INT32_MAX
  // gets no buffer, and the result is null.
  int64_t size = kHeaderSize;
  int32_t written = 0;
  for (int32_t i = 0; i < n; ++i) {
    Form& f = forms[i];
    f.message = GetIndexed(i).get();
    f.block = f.message ? f.message->Serialize() : nullptr;
    if (!UsableForm(f.block)) {
      // Counted, the record would leave the count overstating the block.
      if (f.message) {
        WriteErrLog("MessageBundle: message type %d gave no serialized form; left out\r\n",
                    f.message->GetMessageTypeID());
        // This form is released here because the clearing of f.block below hides it from the
        // release loop at the end.
        if (f.block) f.message->DeleteSerialBlock(f.block);
      }
      f.block = nullptr;
      continue;
    }
    size += kRecordHeaderSize + f.block->length;
    ++written;
  }

  MessageSerialBlock* block = nullptr;
  uint8_t* buffer = size <= INT32_MAX ? static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(size))) : nullptr;
  if (buffer) {
    block = new MessageSerialBlock(buffer, static_cast<int32_t>(size), kTypeID, 1);
    ZVPutBE32(buffer, mPlayerID);
    ZVPutBE32(buffer + 4, static_cast<uint32_t>(mFrameNum));
    ZVPutBE32(buffer + 8, static_cast<uint32_t>(mOB));
    // The number of records written, not n: with 5 messages of which one gave no form, the header
    // says 4, and the reader finds exactly 4 records.
    ZVPutBE32(buffer + 12, static_cast<uint32_t>(written));
    uint8_t* p = buffer + kHeaderSize;
    for (int32_t i = 0; i < n; ++i) {
      const MessageSerialBlock* form = forms[i].block;
      if (!form) continue;
      ZVPutBE32(p, static_cast<uint32_t>(form->length));
      ZVPutBE32(p + 4, form->type);
      if (form->length > 0) std::memcpy(p + 8, form->data, static_cast<size_t>(form->length));
      p += kRecordHeaderSize + form->length;
    }
  }

  // The forms go back to their messages whether or not the buffer was obtained, and only after
  // their bytes have been copied.
  for (int32_t i = 0; i < n; ++i)
    if (forms[i].block) forms[i].message->DeleteSerialBlock(forms[i].block);
  delete[] forms;
  return block;
}

void MessageBundle::DeleteSerialBlock(MessageSerialBlock* block) { delete block; }

int32_t MessageBundle::Unserialize(MessageSerialBlock* block) {
  if (!block || !block->data || block->length < kHeaderSize) {
    WriteErrLog("MessageBundle: block shorter than its header; bundle refused\r\n");
    return -1;
  }
  const uint8_t* data = block->data;
  const uint32_t size = static_cast<uint32_t>(block->length);
  const uint32_t count = ZVGetBE32(data + 12);

  // Every record must lie inside the block before any message is built, so
  // a refused bundle appends nothing.
  uint32_t cursor = kHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    // The cursor never passes size, so this unsigned subtraction cannot wrap. The check on the
    // length below keeps that true for the next round.
    if (size - cursor < kRecordHeaderSize) {
      WriteErrLog("MessageBundle: count %u but only %u records; bundle refused\r\n", count, i);
      return -1;
    }
    const uint32_t length = ZVGetBE32(data + cursor);
    // Comparing with the space left avoids adding an untested length to the cursor, which could
    // wrap. With 16 payload bytes left, a length of 16 passes and 17 is refused.
    if (length > size - cursor - kRecordHeaderSize) {
      WriteErrLog("MessageBundle: record %u of length %u runs past the block; bundle refused\r\n", i, length);
      return -1;
    }
    cursor += kRecordHeaderSize + length;
  }

  // Built aside: a record its kind refuses refuses the whole bundle, since
  // running the rest without it would not be the sender's frame.
  MessageList built;
  cursor = kHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t length = ZVGetBE32(data + cursor);
    const uint32_t type = ZVGetBE32(data + cursor + 4);
    // A borrowed view: the payload stays in the caller's buffer.
    MessageSerialBlock view(block->data + cursor + kRecordHeaderSize, static_cast<int32_t>(length),
                            static_cast<uint16_t>(type), 0);
    UseCountedHandle<Message> message = CreateMessageForType(type);
    cursor += kRecordHeaderSize + length;
    // An unknown type is only skipped, while a known type that rejects its payload refuses the
    // whole bundle.
    if (message.IsNull()) {
      WriteErrLog("MessageBundle: record %u of unknown type %u and length %u skipped\r\n", i, type, length);
      continue;
    }
    if (message->Unserialize(&view) != 0) {
      WriteErrLog("MessageBundle: record %u of type %u and length %u refused; bundle refused\r\n", i, type, length);
      return -1;
    }
    built.pushBack(message);
  }

  // Nothing of the bundle has changed up to here, so each failure above leaves it as it was. The
  // new messages are added after those it already holds.
  mPlayerID = ZVGetBE32(data);
  mFrameNum = static_cast<int32_t>(ZVGetBE32(data + 4));
  mOB = static_cast<int32_t>(ZVGetBE32(data + 8));
  for (const UseCountedHandle<Message>& message : built) PushMessage(message);
  return 0;
}

void MessageBundle::LogBundle() {
  // PopMessage removes what it returns, so the listing is made from a copy.
  MessageBundle copy(*this);
  WriteErrLog("\n\r\tBundle: playerID=%d frameNum=%d fOB=%d numMessages=%d", static_cast<int>(mPlayerID),
              static_cast<int>(mFrameNum), static_cast<int>(mOB), static_cast<int>(GetMessageCount()));
  WriteErrLog("\n\r\t\tIndividual messages follow:");
  UseCountedHandle<Message> message;
  while (copy.PopMessage(&message))
    if (!message.IsNull()) WriteErrLog("MessageTypeID=%d, ", static_cast<int>(message->GetMessageTypeID()));
}

namespace {
uint32_t gLastElapseTick = 0;
}

void ElapseLog(int32_t frame, int32_t refNum) {
  const uint32_t now = ZVMilliTick();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives 32
  // ms. The first call measures from tick 0.
  WriteErrLog("\r\nframe %d ref_num %d at time = %d   Elapsed Since Last Call %dms", static_cast<int>(frame),
              static_cast<int>(refNum), static_cast<int>(now), static_cast<int>(now - gLastElapseTick));
  gLastElapseTick = now;
}
