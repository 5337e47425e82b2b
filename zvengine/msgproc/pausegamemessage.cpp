/*
 * Packs a pause message into a flat big-endian payload and reads it back: five 32-bit words, the
 * name's byte length at offset 20, then the name's bytes without a NUL. Serialize allocates the
 * block that DeleteSerialBlock later deletes, and Unserialize checks both lengths before it
 * changes a field, so a refused block leaves the message as it was.
 */
#include "pausegamemessage.h"

#include <cstring>

#include "zvendian.h"
#include "zvmempool.h"

MessageSerialBlock* PauseGameMessage::Serialize() {
  ZVString name(mFilename);
  name.toUTF8();
  // Measured after toUTF8, so it counts bytes: a wide U+00E9 gives 2.
  const int32_t nameLength = name.length();
  const int32_t size = kHeaderSize + nameLength;
  auto* data = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(size)));
  if (!data) return nullptr;
  ZVPutBE32(data, static_cast<uint32_t>(mAction));
  ZVPutBE32(data + 4, mSenderID);
  ZVPutBE32(data + 8, mFlags);
  ZVPutBE32(data + 12, mFrameRate);
  ZVPutBE32(data + 16, mFramesPerAutosave);
  ZVPutBE32(data + 20, static_cast<uint32_t>(nameLength));
  if (nameLength > 0) std::memcpy(data + kHeaderSize, name.data(), static_cast<size_t>(nameLength));
  return new MessageSerialBlock(data, size, kTypeID, 1);
}

void PauseGameMessage::DeleteSerialBlock(MessageSerialBlock* block) { delete block; }

int32_t PauseGameMessage::Unserialize(MessageSerialBlock* block) {
  if (!block || !block->data || block->length < kHeaderSize) return -1;
  const uint8_t* data = block->data;
  const uint32_t nameLength = ZVGetBE32(data + 20);
  // Compared unsigned, so a length of 0xFFFFFFFF is refused here instead of becoming -1 in the
  // cast below.
  if (nameLength > static_cast<uint32_t>(block->length - kHeaderSize)) return -1;
  mAction = static_cast<PAUSEGAME_ACTION>(static_cast<int32_t>(ZVGetBE32(data)));
  mSenderID = ZVGetBE32(data + 4);
  mFlags = ZVGetBE32(data + 8);
  mFrameRate = ZVGetBE32(data + 12);
  mFramesPerAutosave = ZVGetBE32(data + 16);
  if (nameLength > 0) {
    mFilename = ZVString(reinterpret_cast<const char*>(data + kHeaderSize), static_cast<int>(nameLength));
    mFilename.fromUTF8();
  } else {
    mFilename = ZVString();
  }
  return 0;
}
