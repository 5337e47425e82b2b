#pragma once
// The unit lifetime messages: allocate a unit (type 6) and deallocate one
// (type 7). Both are local only: they have no serialized form, so they
// run only in the process that sent them, from a manager that executes
// its own bundles without recording or transmitting them. Serializing
// one is a programming error (fatal check); a record of either type read
// from outside is refused, which refuses its bundle.

#include <cstdint>

#include "message.h"
#include "zvpoint.h"

class GE_Level;
class GenUnit;

// Base of the two: no serialized form.
class LocalOnlyMessage : public Message {
 public:
  MessageSerialBlock* Serialize() final;
  void DeleteSerialBlock(MessageSerialBlock* block) final;
  // Always refused.
  int32_t Unserialize(MessageSerialBlock* block) final;
};

// The arguments of the level's world-point AllocUnit; info is carried but
// not used.
class AllocUnitMessage : public LocalOnlyMessage {
 public:
  static constexpr int32_t kTypeID = 6;

  AllocUnitMessage() = default;
  AllocUnitMessage(int32_t listType, uint32_t objType, uint32_t unitID, uint32_t setID, ZVPoint origPos,
                   int32_t player, int32_t info)
      : mListType(listType),
        mObjType(objType),
        mUnitID(unitID),
        mSetID(setID),
        mOrigPos(origPos),
        mPlayer(player),
        mInfo(info) {}

  int32_t GetMessageTypeID() override { return kTypeID; }
  int32_t GetListType() const { return mListType; }
  uint32_t GetObjType() const { return mObjType; }
  uint32_t GetUnitID() const { return mUnitID; }
  uint32_t GetSetID() const { return mSetID; }
  ZVPoint GetOrigPos() const { return mOrigPos; }
  int32_t GetPlayer() const { return mPlayer; }
  int32_t GetInfo() const { return mInfo; }

 private:
  int32_t mListType = 0;
  uint32_t mObjType = 0;
  uint32_t mUnitID = 0;  // 0: the level chooses one
  uint32_t mSetID = 0;
  ZVPoint mOrigPos;
  int32_t mPlayer = 0;
  int32_t mInfo = 0;
};

class DeallocUnitMessage : public LocalOnlyMessage {
 public:
  static constexpr int32_t kTypeID = 7;

  DeallocUnitMessage() = default;
  DeallocUnitMessage(uint32_t unitID, int32_t info) : mUnitID(unitID), mInfo(info) {}

  int32_t GetMessageTypeID() override { return kTypeID; }
  uint32_t GetUnitID() const { return mUnitID; }
  int32_t GetInfo() const { return mInfo; }

 private:
  uint32_t mUnitID = 0;
  int32_t mInfo = 0;
};

// Senders; the level is not used, the unit must not be null.
void SendAllocUnit(GE_Level* level, int32_t listType, uint32_t objType, uint32_t unitID, uint32_t setID,
                   ZVPoint position, int32_t player, int32_t info);
void SendDeallocUnit(GE_Level* level, GenUnit* unit, int32_t info);

// The executor of type 6: the level allocates the unit (flags 0), which is
// then moved to the free position nearest its own. Where no free position
// is found the unit stays where the level put it.
void AllocUnit(GE_Level* level, int32_t listType, uint32_t objType, uint32_t unitID, uint32_t setID,
               ZVPoint position, int32_t player, int32_t info);
