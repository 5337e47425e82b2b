/*
 * Packs the create and naming commands into big-endian byte blocks and reads them back. Serialize
 * takes a block from NewBlock, lets the base class write the leading fields and then adds the
 * kind's own; it answers null when there is no memory. Unserialize goes the other way and answers
 * -1 for a block too short for its header or for the count it carries, before a field of the
 * message changes. Both directions spell out the same byte offsets, so a change to one must be
 * made in the other. Blocks go back through DeleteSerialBlock of the kind.
 */
#include "gs_commandmessages.h"

#include <string>

#include "zvendian.h"
#include "zvmempool.h"

namespace {

// Bytes before the attribute keys of both create kinds.
constexpr int32_t kCreateHeaderSize = 36;

// The list's pair count at countAt, then every key, then every value from
// 36 on, ascending (the list's own order).
void WriteAttribs(uint8_t* data, int32_t countAt, const ZVAttribList& list) {
  // The block must hold 36 + 8 * n bytes. With two pairs the keys stand at 36 and 40, their values
  // at 44 and 48.
  const int32_t n = list.Count();
  ZVPutBE32(data + countAt, static_cast<uint32_t>(n));
  int32_t i = 0;
  for (auto it = list.Begin(); it != list.End(); ++it, ++i) {
    ZVPutBE32(data + kCreateHeaderSize + 4 * i, it->first);
    ZVPutBE32(data + kCreateHeaderSize + 4 * (n + i), static_cast<uint32_t>(it->second));
  }
}

// The list written by WriteAttribs; false when the block is shorter than
// the header or the pairs it counts.
bool ReadAttribs(const MessageSerialBlock* block, int32_t countAt, ZVAttribList* out) {
  if (!block || !block->data || block->length < kCreateHeaderSize) return false;
  // Read as unsigned, so a negative count becomes a huge one and fails the next test.
  const uint32_t n = ZVGetBE32(block->data + countAt);
  // Dividing the room avoids the overflow that 8 * n could give. A block of 52 bytes has room for
  // (52 - 36) / 8 = 2 pairs, so a count of 3 is refused; spare bytes at the end are accepted.
  if (n > static_cast<uint32_t>(block->length - kCreateHeaderSize) / 8) return false;
  // Built aside and assigned at the end, so a refused block leaves *out as it was, and an accepted
  // one replaces the old pairs instead of adding to them.
  ZVAttribList list;
  for (uint32_t i = 0; i < n; ++i)
    list.Insert(ZVGetBE32(block->data + kCreateHeaderSize + 4 * i),
                static_cast<int32_t>(ZVGetBE32(block->data + kCreateHeaderSize + 4 * (n + i))));
  *out = list;
  return true;
}

// A block of its own for a variable-size kind, or null without memory.
MessageSerialBlock* NewBlock(int32_t size, int32_t type) {
  auto* data = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(size)));
  // Serialize passes this null on to its own caller, which has to expect it.
  if (!data) return nullptr;
  return new MessageSerialBlock(data, size, static_cast<uint16_t>(type), 1);
}

}  // namespace

// ---- the bases

void CreateObjectMessage::SerializeToBuffer(uint8_t* buffer) {
  // Fills bytes 0 to 23. Bytes 24 to 35 belong to the kinds, which use them in different orders.
  ZVPutBE32(buffer, mUnitType);
  ZVPutBE32(buffer + 4, mImageSet);
  ZVPutBE32(buffer + 8, static_cast<uint32_t>(mPlayer));
  ZVPutBE32(buffer + 12, static_cast<uint32_t>(mFlags));
  ZVPutBE32(buffer + 16, static_cast<uint32_t>(mPos.x));
  ZVPutBE32(buffer + 20, static_cast<uint32_t>(mPos.y));
}

// Checks no length: the caller must already know that 24 bytes are there. In the create kinds
// ReadAttribs has proved at least 36.
void CreateObjectMessage::UnserializeFromBuffer(const uint8_t* buffer) {
  mUnitType = ZVGetBE32(buffer);
  mImageSet = ZVGetBE32(buffer + 4);
  mPlayer = static_cast<int32_t>(ZVGetBE32(buffer + 8));
  mFlags = static_cast<int32_t>(ZVGetBE32(buffer + 12));
  mPos.x = static_cast<int32_t>(ZVGetBE32(buffer + 16));
  mPos.y = static_cast<int32_t>(ZVGetBE32(buffer + 20));
}

// Takes the first 8 bytes, so a kind's own fields start at 8.
void ManipulateObjectMessage::SerializeToBuffer(uint8_t* buffer) {
  ZVPutBE32(buffer, mUnitID);
  ZVPutBE32(buffer + 4, static_cast<uint32_t>(mArgument));
}

void ManipulateObjectMessage::UnserializeFromBuffer(const uint8_t* buffer) {
  mUnitID = ZVGetBE32(buffer);
  mArgument = static_cast<int32_t>(ZVGetBE32(buffer + 4));
}

// ---- 1001

CreateBuildingMessage::CreateBuildingMessage(uint32_t unitType, uint32_t imageSet, ZVPoint pos, int32_t player,
                                             int32_t flags, int32_t constructBuffer, const ZVAttribList& attribs,
                                             uint32_t placeholderID)
    : CreateObjectMessage(unitType, imageSet, pos, player, flags),
      mPlaceholderID(placeholderID),
      mAttribs(attribs),
      mConstructBuffer(constructBuffer) {}

CreateBuildingMessage::~CreateBuildingMessage() = default;

MessageSerialBlock* CreateBuildingMessage::Serialize() {
  // The list must not change between this size and WriteAttribs, which counts it again and writes
  // that many pairs.
  MessageSerialBlock* block = NewBlock(kCreateHeaderSize + 8 * mAttribs.Count(), kTypeID);
  if (!block) return nullptr;
  SerializeToBuffer(block->data);
  // This kind keeps its buffer at 24, the pair count at 28 and the placeholder at 32.
  ZVPutBE32(block->data + 24, static_cast<uint32_t>(mConstructBuffer));
  ZVPutBE32(block->data + 32, mPlaceholderID);
  WriteAttribs(block->data, 28, mAttribs);
  return block;
}

void CreateBuildingMessage::DeleteSerialBlock(MessageSerialBlock* block) { delete block; }

int32_t CreateBuildingMessage::Unserialize(MessageSerialBlock* block) {
  // Comes first because it is also the length check for the reads below; on failure the message
  // keeps its old values.
  if (!ReadAttribs(block, 28, &mAttribs)) return -1;
  UnserializeFromBuffer(block->data);
  mConstructBuffer = static_cast<int32_t>(ZVGetBE32(block->data + 24));
  mPlaceholderID = ZVGetBE32(block->data + 32);
  return 0;
}

// ---- 1003

CreateVehicleMessage::CreateVehicleMessage(uint32_t unitType, uint32_t imageSet, ZVPoint pos, int32_t player,
                                           int32_t flags, int32_t buffer, const ZVAttribList& attribs,
                                           uint32_t parentID)
    : CreateObjectMessage(unitType, imageSet, pos, player, flags),
      mAttribs(attribs),
      mParentID(parentID),
      mBuffer(buffer) {}

CreateVehicleMessage::~CreateVehicleMessage() = default;

MessageSerialBlock* CreateVehicleMessage::Serialize() {
  MessageSerialBlock* block = NewBlock(kCreateHeaderSize + 8 * mAttribs.Count(), kTypeID);
  if (!block) return nullptr;
  SerializeToBuffer(block->data);
  // Unlike the building kind, the parent is at 24, the buffer at 28 and the pair count at 32.
  ZVPutBE32(block->data + 24, mParentID);
  ZVPutBE32(block->data + 28, static_cast<uint32_t>(mBuffer));
  WriteAttribs(block->data, 32, mAttribs);
  return block;
}

void CreateVehicleMessage::DeleteSerialBlock(MessageSerialBlock* block) { delete block; }

int32_t CreateVehicleMessage::Unserialize(MessageSerialBlock* block) {
  // The 32 must match the offset given to WriteAttribs, or another field would be taken for the
  // count.
  if (!ReadAttribs(block, 32, &mAttribs)) return -1;
  UnserializeFromBuffer(block->data);
  mParentID = ZVGetBE32(block->data + 24);
  mBuffer = static_cast<int32_t>(ZVGetBE32(block->data + 28));
  return 0;
}

// ---- 1012

namespace {

// Unit ID, argument and name length, four bytes each; the name's bytes follow.
constexpr int32_t kNameHeaderSize = 12;

// The name's 8-bit multibyte form up to its first zero byte. Where the
// system's multibyte form cannot hold a character, UTF-8 still carries it;
// a text even that refuses (a lone surrogate) is cut to 8 bits.
std::string NameBytes(const ZVString& name) {
  ZVString bytes;
  if (!name.copyToMBCS(bytes)) {
    bytes = name;
    bytes.toUTF8();
  }
  std::string text;
  for (int32_t i = 0; i < bytes.length(); ++i) {
    const auto c = static_cast<char>(bytes.charAt(i));
    // Unserialize reads the name as a C string, so bytes after a zero would be sent and counted
    // but lost there.
    if (c == 0) break;
    text += c;
  }
  return text;
}

}  // namespace

void SetUnitNameMessage::SetName(const ZVString& name) { mName.copyFrom(name); }

MessageSerialBlock* SetUnitNameMessage::Serialize() {
  // Converted before the block is made, since the size depends on the bytes of the converted text
  // and not on the characters of the name.
  const std::string text = NameBytes(mName);
  const auto n = static_cast<int32_t>(text.size());
  MessageSerialBlock* block = NewBlock(kNameHeaderSize + n, kTypeID);
  if (!block) return nullptr;
  ManipulateObjectMessage::SerializeToBuffer(block->data);
  // The length stands in for a terminator, which is not sent: "Ann" gives n = 3 and a block of 15
  // bytes.
  ZVPutBE32(block->data + 8, static_cast<uint32_t>(n));
  for (int32_t i = 0; i < n; ++i) block->data[kNameHeaderSize + i] = static_cast<uint8_t>(text[i]);
  return block;
}

void SetUnitNameMessage::DeleteSerialBlock(MessageSerialBlock* block) { delete block; }

int32_t SetUnitNameMessage::Unserialize(MessageSerialBlock* block) {
  if (!block || !block->data || block->length < kNameHeaderSize) return -1;
  const uint32_t n = ZVGetBE32(block->data + 8);
  // An empty name passes, with n = 0 in a block of 12 bytes.
  if (n > static_cast<uint32_t>(block->length - kNameHeaderSize)) return -1;
  ManipulateObjectMessage::UnserializeFromBuffer(block->data);
  // Up to the first zero byte, as the sender measured it.
  const std::string text(reinterpret_cast<const char*>(block->data + kNameHeaderSize), n);
  // The copy in text supplies the closing zero that the block lacks; reading straight from the
  // block could run past its end.
  mName.copyFromMBCS(reinterpret_cast<const unsigned char*>(text.c_str()));
  return 0;
}
