#pragma once
// The player messages: earn or spend a resource (type 11) and set an
// entry of a player's string dictionary (type 13).
//
// Payloads (32-bit words):
//   11 PlayerResource          16  player, resource, amount, type
//                                  (0 earn, 1 spend)
//   13 AlterPlayerDictionary   12 + K + V  player, K, V, the key's K
//                                  bytes and the value's V bytes, each
//                                  8-bit text ending in its NUL
// Reading refuses a key or value that leaves the payload or does not end
// in a NUL. A wide key or value travels as its UTF-8 bytes, since the
// payload carries 8-bit text only.

#include <cstdint>

#include "fixedsizemessage.h"
#include "zvstring.h"

class GE_Level;

enum : int32_t {
  PLAYERRESOURCE_EARN = 0,
  PLAYERRESOURCE_SPEND = 1,
};

class PlayerResourceMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 11;
  static constexpr int32_t kPayloadSize = 16;

  PlayerResourceMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  PlayerResourceMessage(int32_t playerNum, uint32_t resourceID, int32_t amount, int32_t type)
      : FixedSizeMessage(kTypeID, kPayloadSize),
        mPlayerNum(playerNum),
        mResourceID(resourceID),
        mAmount(amount),
        mType(type) {}

  int32_t GetPlayerNum() const { return mPlayerNum; }
  uint32_t GetResourceID() const { return mResourceID; }
  int32_t GetAmount() const { return mAmount; }
  int32_t GetType() const { return mType; }

 private:
  void Words(PayloadWords& w) override { w(mPlayerNum)(mResourceID)(mAmount)(mType); }

  int32_t mPlayerNum = 0;
  uint32_t mResourceID = 0;
  int32_t mAmount = 0;
  int32_t mType = 0;
};

class AlterPlayerDictionaryMessage : public Message {
 public:
  static constexpr int32_t kTypeID = 13;
  static constexpr int32_t kHeaderSize = 12;

  AlterPlayerDictionaryMessage() = default;
  AlterPlayerDictionaryMessage(int32_t playerID, const ZVString& key, const ZVString& value)
      : mPlayerID(playerID), mKey(key), mValue(value) {}

  // A fresh block each time, freed by DeleteSerialBlock; null without memory.
  MessageSerialBlock* Serialize() override;
  void DeleteSerialBlock(MessageSerialBlock* block) override;
  int32_t Unserialize(MessageSerialBlock* block) override;
  int32_t GetMessageTypeID() override { return kTypeID; }

  int32_t GetPlayerID() const { return mPlayerID; }
  ZVString GetDataKey() const { return mKey; }
  ZVString GetDataValue() const { return mValue; }

 private:
  int32_t mPlayerID = 0;
  ZVString mKey;
  ZVString mValue;
};

// Senders; the level is not used.
void SendPlayerResourceMessage(int32_t playerNum, uint32_t resourceID, int32_t amount, int32_t type);
void SendAlterPlayerDictionaryMessage(GE_Level* level, int32_t playerID, const ZVString& key, const ZVString& value);
