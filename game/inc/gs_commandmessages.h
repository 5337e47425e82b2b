#pragma once
// The game's command messages (types 1001 to 1013 but 1011): every change a
// player makes to the game travels as one of them through the lock-step
// manager and runs on the frame it is due, on every machine alike. A
// sender builds the message and hands it to the manager; the manager's
// decoder checks the sending player's rights and calls the executor.
//
// Payload words are big-endian, byte by byte. An attribute list travels as
// its pair count, then every key, then every value, in ascending key
// order. Fixed-size kinds own one block; the variable-size kinds (create
// building, create recruit, unit name) make a block on every Serialize,
// freed by DeleteSerialBlock. Unserialize never reads past the block and
// refuses a payload that does not fit the kind.

#include <cstdint>

#include "fixedsizemessage.h"
#include "zvattriblist.h"
#include "zvpoint.h"
#include "zvstring.h"

// The fields of a command that creates a unit. Payload: unit type, image
// set, player, flags, x, y (the position comes last although it precedes
// the player here).
class CreateObjectMessage : public Message {
 public:
  static constexpr int32_t kBaseSize = 24;

  uint32_t GetUnitType() const { return mUnitType; }
  uint32_t GetImageSet() const { return mImageSet; }
  ZVPoint GetPos() const { return mPos; }
  int32_t GetPlayer() const { return mPlayer; }
  int32_t GetFlags() const { return mFlags; }

 protected:
  CreateObjectMessage() = default;
  CreateObjectMessage(uint32_t unitType, uint32_t imageSet, ZVPoint pos, int32_t player, int32_t flags)
      : mUnitType(unitType), mImageSet(imageSet), mPos(pos), mPlayer(player), mFlags(flags) {}
  void SerializeToBuffer(uint8_t* buffer);
  void UnserializeFromBuffer(const uint8_t* buffer);

  uint32_t mUnitType = 0;
  uint32_t mImageSet = 0;
  ZVPoint mPos{0, 0};
  int32_t mPlayer = 0;
  int32_t mFlags = 0;
};

// The fields of a command on an existing unit: its identifier, then an
// argument each kind gives its own meaning.
class ManipulateObjectMessage {
 public:
  static constexpr int32_t kBaseSize = 8;

  uint32_t GetUnitID() const { return mUnitID; }
  int32_t GetArgument() const { return mArgument; }

 protected:
  ManipulateObjectMessage() = default;
  ManipulateObjectMessage(uint32_t unitID, int32_t argument) : mUnitID(unitID), mArgument(argument) {}
  void SerializeToBuffer(uint8_t* buffer);
  void UnserializeFromBuffer(const uint8_t* buffer);

  uint32_t mUnitID = 0;
  int32_t mArgument = 0;
};

// The five 8-byte commands on a unit: the identifier and the argument.
template <int32_t Type>
class UnitCommandMessage : public FixedSizeMessage, public ManipulateObjectMessage {
 public:
  static constexpr int32_t kTypeID = Type;
  static constexpr int32_t kPayloadSize = 8;

  UnitCommandMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  UnitCommandMessage(uint32_t unitID, int32_t argument)
      : FixedSizeMessage(kTypeID, kPayloadSize), ManipulateObjectMessage(unitID, argument) {}

 private:
  void Words(PayloadWords& w) override { w(mUnitID)(mArgument); }
};

using DestroyBuildingMessage = UnitCommandMessage<1002>;
using DestroyVehicleMessage = UnitCommandMessage<1004>;
// The argument is the research item; 0 asks for the building's upgrade.
using UpgradeBuildingMessage = UnitCommandMessage<1005>;
using DestroyRewardFlagMessage = UnitCommandMessage<1007>;
using DestroyEventFlagMessage = UnitCommandMessage<1013>;

// 1001. Payload 36 + 8 per attribute pair: the base, construct buffer at
// 24, pair count at 28, placeholder at 32, keys then values from 36.
class CreateBuildingMessage : public CreateObjectMessage {
 public:
  static constexpr int32_t kTypeID = 1001;
  // Flags: placed by a player (placement mode 3), free of cost.
  enum : int32_t { kFlagPlaced = 1, kFlagFree = 4 };

  CreateBuildingMessage() = default;
  CreateBuildingMessage(uint32_t unitType, uint32_t imageSet, ZVPoint pos, int32_t player, int32_t flags,
                        int32_t constructBuffer, const ZVAttribList& attribs, uint32_t placeholderID);
  ~CreateBuildingMessage() override;

  MessageSerialBlock* Serialize() override;
  void DeleteSerialBlock(MessageSerialBlock* block) override;
  int32_t Unserialize(MessageSerialBlock* block) override;
  int32_t GetMessageTypeID() override { return kTypeID; }

  uint32_t GetPlaceholderID() const { return mPlaceholderID; }
  ZVAttribList GetAttribList() const { return mAttribs; }
  int32_t GetConstructBuffer() const { return mConstructBuffer; }

 private:
  uint32_t mPlaceholderID = 0;
  ZVAttribList mAttribs;
  int32_t mConstructBuffer = 0;
};

// 1003. Payload 36 + 8 per attribute pair: the base, recruiting building at
// 24, buffer at 28, pair count at 32, keys then values from 36.
class CreateVehicleMessage : public CreateObjectMessage {
 public:
  static constexpr int32_t kTypeID = 1003;
  // Flags: the delayed recruit.
  enum : int32_t { kFlagDelayed = 2 };

  CreateVehicleMessage() = default;
  CreateVehicleMessage(uint32_t unitType, uint32_t imageSet, ZVPoint pos, int32_t player, int32_t flags,
                       int32_t buffer, const ZVAttribList& attribs, uint32_t parentID);
  ~CreateVehicleMessage() override;

  MessageSerialBlock* Serialize() override;
  void DeleteSerialBlock(MessageSerialBlock* block) override;
  int32_t Unserialize(MessageSerialBlock* block) override;
  int32_t GetMessageTypeID() override { return kTypeID; }

  ZVAttribList GetAttribList() const { return mAttribs; }
  uint32_t GetParent() const { return mParentID; }
  int32_t GetBuffer() const { return mBuffer; }

 private:
  ZVAttribList mAttribs;
  uint32_t mParentID = 0;
  int32_t mBuffer = 0;
};

// 1006. Payload 32: the base, target at 24, reward at 28.
class CreateRewardFlagMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 1006;
  static constexpr int32_t kPayloadSize = 32;
  // Flags: select the new flag on the owner's machine.
  enum : int32_t { kFlagSelect = 1 };

  CreateRewardFlagMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  CreateRewardFlagMessage(uint32_t flagType, uint32_t imageSet, ZVPoint pos, int32_t player, int32_t flags,
                          uint32_t parentID, int32_t cost)
      : FixedSizeMessage(kTypeID, kPayloadSize),
        mUnitType(flagType),
        mImageSet(imageSet),
        mPos(pos),
        mPlayer(player),
        mFlags(flags),
        mParentID(parentID),
        mCost(cost) {}

  uint32_t GetUnitType() const { return mUnitType; }
  uint32_t GetImageSet() const { return mImageSet; }
  ZVPoint GetPos() const { return mPos; }
  int32_t GetPlayer() const { return mPlayer; }
  int32_t GetFlags() const { return mFlags; }
  uint32_t GetParentID() const { return mParentID; }
  int32_t GetCost() const { return mCost; }

 private:
  void Words(PayloadWords& w) override { w(mUnitType)(mImageSet)(mPlayer)(mFlags)(mPos)(mParentID)(mCost); }

  uint32_t mUnitType = 0;
  uint32_t mImageSet = 0;
  ZVPoint mPos{0, 0};
  int32_t mPlayer = 0;
  int32_t mFlags = 0;
  uint32_t mParentID = 0;
  int32_t mCost = 0;
};

// 1008. Payload 8: code, argument (a player, or a unit for codes 8 and 9).
class CheatCodeMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 1008;
  static constexpr int32_t kPayloadSize = 8;

  CheatCodeMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  CheatCodeMessage(int32_t code, int32_t argument) : FixedSizeMessage(kTypeID, kPayloadSize), mCode(code), mArg(argument) {}

  int32_t GetCode() const { return mCode; }
  int32_t GetPlayerID() const { return mArg; }

 private:
  void Words(PayloadWords& w) override { w(mCode)(mArg); }

  int32_t mCode = 0;
  int32_t mArg = 0;
};

// 1009. Payload 28: spell, placeholder, player, x, y, target, cost.
class PlayerSpellMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 1009;
  static constexpr int32_t kPayloadSize = 28;

  PlayerSpellMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  PlayerSpellMessage(uint32_t spell, uint32_t placeholderID, int32_t player, int32_t x, int32_t y,
                     uint32_t targetID, int32_t cost)
      : FixedSizeMessage(kTypeID, kPayloadSize),
        mSpell(spell),
        mPlaceholderID(placeholderID),
        mPlayer(player),
        mX(x),
        mY(y),
        mTargetID(targetID),
        mCost(cost) {}

  uint32_t GetID() const { return mSpell; }
  uint32_t GetPlaceholderID() const { return mPlaceholderID; }
  int32_t GetPlayerID() const { return mPlayer; }
  int32_t GetX() const { return mX; }
  int32_t GetY() const { return mY; }
  uint32_t GetTargetID() const { return mTargetID; }
  int32_t GetCost() const { return mCost; }

 private:
  void Words(PayloadWords& w) override { w(mSpell)(mPlaceholderID)(mPlayer)(mX)(mY)(mTargetID)(mCost); }

  uint32_t mSpell = 0;
  uint32_t mPlaceholderID = 0;
  int32_t mPlayer = 0;
  int32_t mX = 0;
  int32_t mY = 0;
  uint32_t mTargetID = 0;
  int32_t mCost = 0;
};

// 1010. Payload 16: action code, unit, x, y.
class GuildActionMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 1010;
  static constexpr int32_t kPayloadSize = 16;

  GuildActionMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  GuildActionMessage(int32_t code, uint32_t unitID, ZVPoint pos)
      : FixedSizeMessage(kTypeID, kPayloadSize), mCode(code), mUnitID(unitID), mPos(pos) {}

  int32_t GetCode() const { return mCode; }
  uint32_t GetUnitID() const { return mUnitID; }
  ZVPoint GetPos() const { return mPos; }

 private:
  void Words(PayloadWords& w) override { w(mCode)(mUnitID)(mPos); }

  int32_t mCode = 0;
  uint32_t mUnitID = 0;
  ZVPoint mPos{0, 0};
};

// 1012. Payload 12 + L: unit, argument 0, L, then the name's L bytes in
// its 8-bit form, without terminator.
class SetUnitNameMessage : public Message, public ManipulateObjectMessage {
 public:
  static constexpr int32_t kTypeID = 1012;

  SetUnitNameMessage() = default;
  explicit SetUnitNameMessage(uint32_t unitID) : ManipulateObjectMessage(unitID, 0) {}

  MessageSerialBlock* Serialize() override;
  void DeleteSerialBlock(MessageSerialBlock* block) override;
  int32_t Unserialize(MessageSerialBlock* block) override;
  int32_t GetMessageTypeID() override { return kTypeID; }

  const ZVString& GetName() const { return mName; }
  void SetName(const ZVString& name);

 private:
  ZVString mName;
};
