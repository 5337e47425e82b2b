#pragma once
// The unit attribute messages: set a list of attributes (type 8) and
// change one by a delta within bounds (type 12).
//
// Payloads (32-bit words):
//   8  AlterAttribute       8 + 8n  unit, n, the n identifiers in the
//                                   list's order, then the n values
//   12 AlterAttributeDelta  20      unit, attribute, delta, lower bound,
//                                   upper bound
// Reading refuses a type 8 payload whose n pairs do not fit in it.

#include <cstdint>

#include "fixedsizemessage.h"
#include "zvattriblist.h"

class GE_Level;
class GenUnit;

class AlterAttributeMessage : public Message {
 public:
  static constexpr int32_t kTypeID = 8;

  AlterAttributeMessage() = default;
  AlterAttributeMessage(uint32_t unitID, const ZVAttribList& attributes) : mAttributes(attributes), mUnitID(unitID) {}

  // A fresh block each time, freed by DeleteSerialBlock; null without memory.
  MessageSerialBlock* Serialize() override;
  void DeleteSerialBlock(MessageSerialBlock* block) override;
  // Adds the pairs read to the list held.
  int32_t Unserialize(MessageSerialBlock* block) override;
  int32_t GetMessageTypeID() override { return kTypeID; }

  ZVAttribList GetAttribList() const { return mAttributes; }
  uint32_t GetUnitID() const { return mUnitID; }

 private:
  ZVAttribList mAttributes;
  uint32_t mUnitID = 0;
};

// Equal bounds mean no bounds; otherwise a result outside them is dropped
// whole, not clamped.
class AlterAttributeDeltaMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 12;
  static constexpr int32_t kPayloadSize = 20;

  AlterAttributeDeltaMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  AlterAttributeDeltaMessage(uint32_t unitID, uint32_t attribID, int32_t delta, int32_t lowerBound,
                             int32_t upperBound)
      : FixedSizeMessage(kTypeID, kPayloadSize),
        mUnitID(unitID),
        mAttribID(attribID),
        mDelta(delta),
        mLowerBound(lowerBound),
        mUpperBound(upperBound) {}

  uint32_t GetUnitID() const { return mUnitID; }
  uint32_t GetAttribID() const { return mAttribID; }
  int32_t GetDelta() const { return mDelta; }
  int32_t GetLowerBound() const { return mLowerBound; }
  int32_t GetUpperBound() const { return mUpperBound; }

 private:
  void Words(PayloadWords& w) override { w(mUnitID)(mAttribID)(mDelta)(mLowerBound)(mUpperBound); }

  uint32_t mUnitID = 0;
  uint32_t mAttribID = 0;
  int32_t mDelta = 0;
  int32_t mLowerBound = 0;
  int32_t mUpperBound = 0;
};

// Senders; the level is not used, the unit must not be null.
void SendAlterAttribute(GE_Level* level, GenUnit* unit, const ZVAttribList* attributes);
// bounds: x the lower, y the upper; null for none (both 0).
void SendAlterAttributeDelta(GE_Level* level, GenUnit* unit, uint32_t attribID, int32_t delta,
                             const LongPoint* bounds);
