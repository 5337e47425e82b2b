#pragma once
// The game controller as the game objects see it: notices of changed
// objects, the in-game strings, the local player, the selected and
// highlighted unit. For now a stand-in that records what it is told, so
// tests can check the notices a rule sends and fill the strings it reads.
// One instance; game thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "zvstring.h"

class GenUnit;
class GS_Player;

enum STATE_CHANGE_OBJECT_TYPE : int32_t {
  STATE_CHANGE_PLAYER = 0,
  STATE_CHANGE_UNIT = 1,
};

// One object-change notice as it was sent.
struct GSObjectChange {
  uint32_t id;
  STATE_CHANGE_OBJECT_TYPE type;
  uint32_t code;
  uint32_t value;
  bool operator==(const GSObjectChange& o) const {
    return id == o.id && type == o.type && code == o.code && value == o.value;
  }
};

class GameController {
 public:
  static GameController* Instance();

  void ObjectChanged(uint32_t id, STATE_CHANGE_OBJECT_TYPE type, uint32_t code, uint32_t value);
  // Forgets the unit as the selected one.
  void UnitDeselected(GenUnit* unit);
  // When the unit is the highlighted one: no unit is highlighted any more.
  void UnitUnhighlighted(GenUnit* unit, bool redraw);
  // Empty when the table lacks the number.
  const ZVString& GetInGameString(int32_t index);
  GS_Player* GetLocalPlayer() { return mLocalPlayer; }

  GenUnit* mSelectedUnit = nullptr;
  GenUnit* mHighlightedUnit = nullptr;
  int32_t mHighlightKind = 0;

  // ---- stand-in state tests read and fill
  std::vector<GSObjectChange> mChanges;  // every notice, in order
  std::map<int32_t, ZVString> mStrings;  // the in-game string table
  GS_Player* mLocalPlayer = nullptr;
  // Back to no notices, strings, player, selection or highlight.
  void ResetStandIn();

 private:
  GameController() = default;
};
