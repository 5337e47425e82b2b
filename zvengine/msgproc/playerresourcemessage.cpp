#include "playerresourcemessage.h"

#include <cstring>

#include "messagemanager.h"
#include "zvendian.h"
#include "zvmempool.h"

namespace {

// The 8-bit text a payload carries; a wide text as its UTF-8 bytes.
ZVString Narrow(const ZVString& text) {
  ZVString narrow(text);
  if (narrow.isWide()) narrow.toUTF8();
  return narrow;
}

// The byte count of the 8-bit text with its NUL.
int32_t StoredSize(const ZVString& narrow) { return narrow.length() + 1; }

}  // namespace

MessageSerialBlock* AlterPlayerDictionaryMessage::Serialize() {
  const ZVString key = Narrow(mKey), value = Narrow(mValue);
  const int32_t k = StoredSize(key), v = StoredSize(value);
  const int32_t size = kHeaderSize + k + v;
  auto* data = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(size)));
  if (!data) return nullptr;
  ZVPutBE32(data, static_cast<uint32_t>(mPlayerID));
  ZVPutBE32(data + 4, static_cast<uint32_t>(k));
  ZVPutBE32(data + 8, static_cast<uint32_t>(v));
  // The texts' own bytes; the NUL after each is written, not borrowed.
  std::memcpy(data + kHeaderSize, key.data(), static_cast<size_t>(k - 1));
  data[kHeaderSize + k - 1] = 0;
  std::memcpy(data + kHeaderSize + k, value.data(), static_cast<size_t>(v - 1));
  data[kHeaderSize + k + v - 1] = 0;
  return new MessageSerialBlock(data, size, kTypeID, 1);
}

void AlterPlayerDictionaryMessage::DeleteSerialBlock(MessageSerialBlock* block) { delete block; }

int32_t AlterPlayerDictionaryMessage::Unserialize(MessageSerialBlock* block) {
  if (!block || !block->data || block->length < kHeaderSize) return -1;
  const uint8_t* data = block->data;
  const uint32_t room = static_cast<uint32_t>(block->length - kHeaderSize);
  const uint32_t k = ZVGetBE32(data + 4), v = ZVGetBE32(data + 8);
  // Each text needs at least its NUL, and must end in it inside the payload.
  if (k == 0 || v == 0 || k > room || v > room - k) return -1;
  const uint8_t* key = data + kHeaderSize;
  const uint8_t* value = key + k;
  if (key[k - 1] != 0 || value[v - 1] != 0) return -1;
  mPlayerID = static_cast<int32_t>(ZVGetBE32(data));
  mKey = ZVString(reinterpret_cast<const char*>(key));
  mValue = ZVString(reinterpret_cast<const char*>(value));
  return 0;
}

void SendPlayerResourceMessage(int32_t playerNum, uint32_t resourceID, int32_t amount, int32_t type) {
  gpMessageManagerInstance->SendMessage(new PlayerResourceMessage(playerNum, resourceID, amount, type));
}

void SendAlterPlayerDictionaryMessage(GE_Level*, int32_t playerID, const ZVString& key, const ZVString& value) {
  gpMessageManagerInstance->SendMessage(new AlterPlayerDictionaryMessage(playerID, key, value));
}
