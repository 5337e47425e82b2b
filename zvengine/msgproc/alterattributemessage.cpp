/*
 * Packs a unit's attribute changes into a big-endian block and reads them back, and wraps both
 * kinds of attribute change as messages for the manager.
 */
#include "alterattributemessage.h"

#include "ge_unit.h"
#include "messagemanager.h"
#include "zvendian.h"
#include "zvmempool.h"

MessageSerialBlock* AlterAttributeMessage::Serialize() {
  const int32_t n = mAttributes.Count();
  // Two header words, then all keys, then all values: with 3 attributes the keys start at byte 8,
  // the values at byte 20, and the block is 32 bytes long.
  const int32_t size = 8 + 8 * n;
  auto* data = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(size)));
  if (!data) return nullptr;
  ZVPutBE32(data, mUnitID);
  ZVPutBE32(data + 4, static_cast<uint32_t>(n));
  int32_t i = 0;
  for (auto it = mAttributes.Begin(); it != mAttributes.End(); ++it, ++i) {
    ZVPutBE32(data + 8 + 4 * i, it->first);
    ZVPutBE32(data + 8 + 4 * n + 4 * i, static_cast<uint32_t>(it->second));
  }
  return new MessageSerialBlock(data, size, kTypeID, 1);
}

void AlterAttributeMessage::DeleteSerialBlock(MessageSerialBlock* block) { delete block; }

int32_t AlterAttributeMessage::Unserialize(MessageSerialBlock* block) {
  if (!block || !block->data || block->length < 8) return -1;
  const uint8_t* data = block->data;
  const auto n = static_cast<int32_t>(ZVGetBE32(data + 4));
  // Dividing the length avoids the overflow that multiplying an untested count could cause.
  if (n > (block->length - 8) / 8) return -1;
  mUnitID = ZVGetBE32(data);
  for (int32_t i = 0; i < n; ++i)
    mAttributes.Insert(ZVGetBE32(data + 8 + 4 * i), static_cast<int32_t>(ZVGetBE32(data + 8 + 4 * n + 4 * i)));
  return 0;
}

void SendAlterAttribute(GE_Level*, GenUnit* unit, const ZVAttribList* attributes) {
  gpMessageManagerInstance->SendMessage(new AlterAttributeMessage(unit->GetID(), *attributes));
}

void SendAlterAttributeDelta(GE_Level*, GenUnit* unit, uint32_t attribID, int32_t delta, const LongPoint* bounds) {
  // Null bounds become 0 and 0; the decoder takes equal bounds as no limit.
  gpMessageManagerInstance->SendMessage(new AlterAttributeDeltaMessage(
      unit->GetID(), attribID, delta, bounds ? bounds->x : 0, bounds ? bounds->y : 0));
}
