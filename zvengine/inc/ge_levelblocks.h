#pragma once
// The engine's level blocks, as the level-file manager's tables register
// them, and the path grid's block, which no table registers.
//
// "MAP "  block (version 0, one sub-block) holding "PRIM" version 2, 40
//         bytes: width and height in cells (1 to 1024), texture set, the
//         light (x, y, z, contrast, ambient as floats), the global and the
//         local unit identifier seeds. Version 1 is the first 36 bytes.
//         Reading it creates the level (GE_LevelManager::Create); a second
//         one replaces the first.
// "PLYR"  one per player, players 0 to 7: "PRIM" version 3: index,
//         faction, type, resource list, string dictionary (version 2
//         lacks the dictionary, version 1 has two unused words instead).
//         A record whose index the level refuses is passed over.
// "MTER"  "MVTX" and "MCEL", each holding one "PRIM" whose count field is
//         its number of records: vertices (9 bytes in version 2: height
//         as a float in world units, light byte, visibility word) and
//         cells (5 bytes in version 5). A count other than the map's is
//         refused; the arrays are installed only when read whole.
// "GPL "  version 1: the script state image (GplAI::SaveGameState).
//
// Heights are 16.16 in memory and floats on disk: value x 65536 each way,
// so a fraction survives a save and load; a height that is not finite or
// does not fit 16.16 refuses its record.
//
// Results follow the block streams: 0, stream codes (positive), and the
// severe codes below, which end a load. Positive read errors inside
// "PLYR" and "MTER" end only that block.

#include <cstdint>

#include "ge_iotranslator.h"

class GE_Level;

constexpr int32_t kGELevelGeneralError = static_cast<int32_t>(0xC0000001u);
constexpr int32_t kGELevelOutOfMemory = static_cast<int32_t>(0xC000000Eu);
// The largest map side a level file may give, in cells.
constexpr int32_t kGELevelMaxCells = 1024;

int32_t MapBlock_Unserialize(GameUnserializeInfo* info);
int32_t MapBlock_Engine_Unserialize(BLKHeaderEx* header, void* levelPlace, void* extra, uint32_t tag);
int32_t MapBlock_Serialize(GameSerializeInfo* info, void* level);
int32_t MapBlock_Engine_Serialize(BLKHeaderEx* enclosing, void* level);

int32_t PlayerBlock_Unserialize(GameUnserializeInfo* info);
int32_t PlayerBlock_Engine_Unserialize(BLKHeaderEx* header, void* level, void* playerPlace, uint32_t tag);
int32_t PlayerBlock_Serialize(GameSerializeInfo* info, void* level);
int32_t PlayerBlock_Engine_Serialize(BLKHeaderEx* enclosing, void* player);

int32_t MapTerrainArray_Unserialize(GameUnserializeInfo* info);
int32_t MapCellOrVertex_Engine_Unserialize(BLKHeaderEx* header, void* arrays, void* extra, uint32_t tag);
int32_t MapTerrainArray_Serialize(GameSerializeInfo* info, void* level);
int32_t MapCellOrVertex_Engine_Serialize(BLKHeaderEx* enclosing, void* map);

int32_t GPLGameState_Unserialize(GameUnserializeInfo* info);
int32_t GPLGameState_Serialize(GameSerializeInfo* info, void* level);

// The engine's level tables, 0-ended, in writer order.
extern const GameUnserializeTypeEntry kGELevelReaders[];
extern const GameSerializeTypeEntry kGELevelWriters[];

// The path grid block (version 2): the writer entry's tag, the grid's
// width and height, then what PathGrid::Write stores. Reading needs the
// level's units (the context's target is the level) and a block of the
// level's grid size; it builds a grid and drops it again. Version 1 and
// another size are refused with kGELevelGeneralError; other versions are
// passed over.
int32_t PathGrid_Serialize(GameSerializeInfo* info, void* level);
int32_t PathGrid_Unserialize(GameUnserializeInfo* info);
