#pragma once
// The engine's commands to one unit: stop (type 1), move or follow (2),
// act (3), enter a building (4), leave it (5). A sender builds the message
// and hands it to the message manager; on its frame the manager's decoder
// looks the unit up by identifier and calls the unit's command, which
// gives the order. Identifiers are the level's (0: no unit); script ID
// and info pass through to the order untouched.
//
// Payloads (32-bit words; the point travels last):
//   1 Halt          12  unit, script, info
//   2 Move          40  unit, script, target, min range, max range,
//                       action, action part, info, point x, point y
//   3 Action        32  unit, script, target, action, action part, info,
//                       point x, point y
//   4 EnterBuilding 16  unit, script, building, info
//   5 ExitBuilding  12  unit, script, info

#include <cstdint>

#include "fixedsizemessage.h"

class GE_Level;
class GenUnit;

// The unit, script ID and info that a halt and a leave-building command
// both carry, in that order.
template <int32_t Type>
class UnitScriptInfoMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = Type;
  static constexpr int32_t kPayloadSize = 12;

  UnitScriptInfoMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  UnitScriptInfoMessage(uint32_t unitID, uint32_t scriptID, int32_t info)
      : FixedSizeMessage(kTypeID, kPayloadSize), mUnitID(unitID), mScriptID(scriptID), mInfo(info) {}

  uint32_t GetUnitID() const { return mUnitID; }
  uint32_t GetScriptID() const { return mScriptID; }
  int32_t GetInfo() const { return mInfo; }

 private:
  void Words(PayloadWords& w) override { w(mUnitID)(mScriptID)(mInfo); }

  uint32_t mUnitID = 0;
  uint32_t mScriptID = 0;
  int32_t mInfo = 0;
};

class HaltMessage : public UnitScriptInfoMessage<1> {
 public:
  using UnitScriptInfoMessage::UnitScriptInfoMessage;
};

class MoveMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 2;
  static constexpr int32_t kPayloadSize = 40;

  MoveMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  MoveMessage(uint32_t unitID, uint32_t scriptID, uint32_t targetID, ZVPoint targetPt, int32_t minRange,
              int32_t maxRange, uint32_t actionID, int32_t info, int32_t actionPart)
      : FixedSizeMessage(kTypeID, kPayloadSize),
        mUnitID(unitID),
        mScriptID(scriptID),
        mTargetID(targetID),
        mTargetPt(targetPt),
        mMinRange(minRange),
        mMaxRange(maxRange),
        mActionID(actionID),
        mActionPart(actionPart),
        mInfo(info) {}

  uint32_t GetUnitID() const { return mUnitID; }
  uint32_t GetScriptID() const { return mScriptID; }
  uint32_t GetTargetID() const { return mTargetID; }
  ZVPoint GetTargetPt() const { return mTargetPt; }
  int32_t GetMinRange() const { return mMinRange; }
  int32_t GetMaxRange() const { return mMaxRange; }
  uint32_t GetActionID() const { return mActionID; }
  int32_t GetActionPart() const { return mActionPart; }
  int32_t GetInfo() const { return mInfo; }

 private:
  void Words(PayloadWords& w) override {
    w(mUnitID)(mScriptID)(mTargetID)(mMinRange)(mMaxRange)(mActionID)(mActionPart)(mInfo)(mTargetPt);
  }

  uint32_t mUnitID = 0;
  uint32_t mScriptID = 0;
  uint32_t mTargetID = 0;
  ZVPoint mTargetPt;
  int32_t mMinRange = 0;
  int32_t mMaxRange = 0;
  uint32_t mActionID = 0;
  int32_t mActionPart = 0;
  int32_t mInfo = 0;
};

class ActionMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 3;
  static constexpr int32_t kPayloadSize = 32;

  ActionMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  ActionMessage(uint32_t unitID, uint32_t scriptID, uint32_t targetID, ZVPoint targetPt, uint32_t actionID,
                int32_t info, int32_t actionPart)
      : FixedSizeMessage(kTypeID, kPayloadSize),
        mUnitID(unitID),
        mScriptID(scriptID),
        mTargetID(targetID),
        mTargetPt(targetPt),
        mActionID(actionID),
        mActionPart(actionPart),
        mInfo(info) {}

  uint32_t GetUnitID() const { return mUnitID; }
  uint32_t GetScriptID() const { return mScriptID; }
  uint32_t GetTargetID() const { return mTargetID; }
  ZVPoint GetTargetPt() const { return mTargetPt; }
  uint32_t GetActionID() const { return mActionID; }
  int32_t GetActionPart() const { return mActionPart; }
  int32_t GetInfo() const { return mInfo; }

 private:
  void Words(PayloadWords& w) override { w(mUnitID)(mScriptID)(mTargetID)(mActionID)(mActionPart)(mInfo)(mTargetPt); }

  uint32_t mUnitID = 0;
  uint32_t mScriptID = 0;
  uint32_t mTargetID = 0;
  ZVPoint mTargetPt;
  uint32_t mActionID = 0;
  int32_t mActionPart = 0;
  int32_t mInfo = 0;
};

class EnterBuildingMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 4;
  static constexpr int32_t kPayloadSize = 16;

  EnterBuildingMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  EnterBuildingMessage(uint32_t unitID, uint32_t scriptID, uint32_t bldgID, int32_t info)
      : FixedSizeMessage(kTypeID, kPayloadSize), mUnitID(unitID), mScriptID(scriptID), mBldgID(bldgID), mInfo(info) {}

  uint32_t GetUnitID() const { return mUnitID; }
  uint32_t GetScriptID() const { return mScriptID; }
  uint32_t GetBldgID() const { return mBldgID; }
  int32_t GetInfo() const { return mInfo; }

 private:
  void Words(PayloadWords& w) override { w(mUnitID)(mScriptID)(mBldgID)(mInfo); }

  uint32_t mUnitID = 0;
  uint32_t mScriptID = 0;
  uint32_t mBldgID = 0;
  int32_t mInfo = 0;
};

class ExitBuildingMessage : public UnitScriptInfoMessage<5> {
 public:
  using UnitScriptInfoMessage::UnitScriptInfoMessage;
};

// Senders: the level is not used; the unit must not be null, a null target
// or building sends identifier 0. Each message goes to the manager's
// SendMessage, which takes it over.
void SendHalt(GE_Level* level, GenUnit* unit, uint32_t scriptID, int32_t info);
void SendFollowPath(GE_Level* level, GenUnit* unit, uint32_t scriptID, ZVPoint point, int32_t minRange,
                    int32_t info);
void SendFollowUnit(GE_Level* level, GenUnit* unit, uint32_t scriptID, GenUnit* target, int32_t minRange,
                    int32_t maxRange, int32_t info);
void SendFollowUnitWithAction(GE_Level* level, GenUnit* unit, uint32_t scriptID, GenUnit* target,
                              uint32_t actionID, int32_t info, int32_t actionPart);
void SendAction(GE_Level* level, GenUnit* unit, uint32_t scriptID, uint32_t actionID, GenUnit* target,
                ZVPoint point, int32_t info, int32_t actionPart);
void SendEnterBuilding(GE_Level* level, GenUnit* unit, uint32_t scriptID, GenUnit* building, int32_t info);
void SendExitBuilding(GE_Level* level, GenUnit* unit, uint32_t scriptID, int32_t info);
