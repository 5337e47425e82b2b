#pragma once
// Terrain descriptions: a terrain type names the texture set of a map and
// which terrain part stands in each of its 16 texture slots; a terrain part
// is one kind of ground with a script call of its own. Every subtype has
// an engine part.
//
// Stored "PRIM" records, version 1, little-endian:
//   part: part value, 16 zero bytes, script call (length 20 + the call's)
//   type: texture set identifier and its 16 name bytes as they are, 32 zero
//         bytes, script call, then the slot block "ATCH" (count 1) holding
//         the slot array "TPRT" (16 entries of value and part identifier);
//         the length is measured
// A type cut short keeps what was read (logged); its reader gives 0.
//
// The lists live in gpTerrainTypeList and gpTerrainPartList from
// GE_TerrainDescManager_Init to its release; the game's logic thread only.

#include <cstdint>

#include "gamedesc.h"
#include "scriptcallentry.h"
#include "zvlib.h"

class TerrainPartDesc_Engine : public GameDescSubPart {
 public:
  GameDescSubPart* Copy() const override { return new TerrainPartDesc_Engine(*this); }

  int32_t mValue = 0;  // stored, not used by the engine
  ScriptCallEntry mScriptCall;
};

class TerrainDesc_Engine : public GameDescSubPart {
 public:
  static constexpr int32_t kSlots = 16;

  GameDescSubPart* Copy() const override { return new TerrainDesc_Engine(*this); }

  ZVExID mTextureImage;  // the texture set; zero when not set
  ScriptCallEntry mScriptCall;
  GameDescEntry mParts[kSlots];  // slot i: the part of texture slot i
};

// The first slot holding the part: true and its index; false with the out
// value untouched when no slot has it.
bool TerrainDesc_Engine_FindPartIDIndex(const TerrainDesc_Engine* terrain, uint32_t partID, int32_t* index);

class GE_TerrainDescList : public GameDescList {
 public:
  // Registers the entries of both kinds (types and parts).
  GE_TerrainDescList();
  ~GE_TerrainDescList() override;
  int32_t Alloc_GE_Data(GameDescData* record) override;
  // Links the 16 slots with the part list.
  int32_t Link_GE_Data(GameDescData* record) override;
};

class GE_TerrainPartDescList : public GameDescList {
 public:
  GE_TerrainPartDescList();
  ~GE_TerrainPartDescList() override;
  int32_t Alloc_GE_Data(GameDescData* record) override;
};

extern GE_TerrainDescList* gpTerrainTypeList;
extern GE_TerrainPartDescList* gpTerrainPartList;

int32_t TerrainDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t TerrainDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record);
int32_t TerrainPartDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t);
int32_t TerrainPartDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record);

// The type list, then the part list (whose entries the type list
// registers); 1.
int32_t GE_TerrainDescManager_Init();
int32_t GE_TerrainDescManager_Release();
// The parts ("TPRT", "DTPT") and then the types ("TERN", "DTRN"), which
// link their slots as they are read: 1 when both loaded.
int32_t TerrainDesc_Load();
int32_t TerrainPartDesc_Load();
