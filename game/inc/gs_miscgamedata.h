#pragma once
// The saved game's own block: the game-side state that the engine's level
// blocks do not carry, gathered in one block of the block stream.
//
// Body, version 5 (32-bit little-endian values): view 0's position (2),
// view 1's position (2), the game tick, view 1's tracking state (two
// identifiers, a signed value, a bool, three values, four identifiers);
// then, from the level, its goal and goal value, the current quest, the
// disabled unit types, the quest items, the graves, the record of every
// player 0 to 7 the level has, the off-map lair registry, the level flags,
// the half-scale flag of view 0, the five values of the periodic hit-point
// pass, the attack and exploration rewards and the scripts' last music
// track. Written without a level, the goal, goal value and quest are
// three 0s and the block ends there, as the reader reads it.
//
// Versions read: 1 (no fields after the lairs, player records without
// their version word and team), 2 (adds the flags, half-scale flag and
// hit-point pass), 3 (adds the rewards and track) and 5. Any other version
// is refused before anything is read or changed.
//
// Reading stops at the first piece that fails and answers its error; what
// was read before stays applied. Reading without a level stops after the
// quest. After a whole read the music restarts: the current quest's
// template chooses the script run when the music stops, and the stored
// track (or track 3 for blocks without one) plays.
//
// One object is filled for one write or read; its view fields are what
// the caller restores the game views from. Game logic thread only.

#include <cstdint>

#include "zvpoint.h"

class GameSerializeInfo;
class GameUnserializeInfo;
class GS_Level;

class GSMiscSerializedGameData {
 public:
  static constexpr int32_t kVersion = 5;
  // The track played after reading a block that has none.
  static constexpr int32_t kDefaultMusicTrack = 3;

  // Every field 0.
  GSMiscSerializedGameData() = default;

  // Writes the block under the tag of the context's writer entry; the
  // header's failed write, or the final length rewrite's result.
  int32_t Serialize(GameSerializeInfo* info, GS_Level* level);
  // Reads the block whose header the context has just read into the
  // context's level (its target; none when that is not a game level).
  // kGSRecordUnknownVersion for a version it has no layout for.
  int32_t Unserialize(GameUnserializeInfo* info);

  // The view state, in the order of the bytes.
  LongPoint view0Position{0, 0};
  LongPoint view1Position{0, 0};
  int32_t gameTick = 0;
  uint32_t trackID = 0;
  uint32_t trackType = 0;
  int32_t trackOffset = 0;
  int32_t tracking = 0;  // 1 or 0
  uint32_t trackValues[3] = {};
  uint32_t trackIDs[4] = {};
  int32_t view0HalfScale = 0;  // 1 when view 0 is drawn at scale 0.5
};


// The block of the saved game being restored, which the game views read
// their state from; null when no saved game is being restored. The game's
// shut-down deletes it.
extern GSMiscSerializedGameData* gpGSMiscSerializedGameData;
