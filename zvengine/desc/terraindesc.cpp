// Terrain type and terrain part descriptions.

#include "terraindesc.h"

#include <cstring>

#include "bstream.h"
#include "ge_managers.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvidstr.h"

// Holds the terrain types and the terrain parts they refer to, and reads and writes the engine
// part of both. A terrain has a fixed number of slots, and a slot is an entry naming a part that
// the part list links to its record. Parts are therefore loaded before terrains. Reading is
// lenient: a record that ends early is logged and keeps the values read so far, and only a
// negative result is passed on to the caller.
GE_TerrainDescList* gpTerrainTypeList = nullptr;
GE_TerrainPartDescList* gpTerrainPartList = nullptr;

namespace {

constexpr uint32_t kTagPRIM = ZVMakeID("PRIM");
constexpr uint32_t kTagATCH = ZVMakeID("ATCH");
constexpr uint32_t kTagTPRT = ZVMakeID("TPRT");

// Only a negative result goes on; a stream error keeps what was read.
int32_t Passed(int32_t result) { return result < 0 ? result : 0; }

void LogCut(const GameDescData* record, int32_t error) {
  char id[16];
  WriteErrLog("Terrain description %s cut short (0x%x): kept what was read\r\n", ZVIDToStr(record->GetID(), id),
              static_cast<unsigned>(error));
}

// The slot block: every array fills the slots from slot 0 again; only
// "TPRT" arrays are taken, their first 16 entries.
int32_t ReadSlots(ibstream& in, TerrainDesc_Engine* e) {
  // The zeros are placeholders that Read replaces with the stored header.
  BLKHeaderEx block(in, 0, 0, 0, 0);
  if (int32_t err = block.Read()) return err;
  for (int32_t a = 0; a < block.GetSubBlockCount(); ++a) {
    BLKHeaderEx array(in, 0, 0, 0, 0);
    if (int32_t err = array.Read()) return err;
    for (int32_t j = 0; j < array.GetSubBlockCount(); ++j) {
      GameDescEntry entry;
      // Entries that will not be used are read as well, because the next array header starts right
      // after the last entry.
      if (int32_t err = GameDescEntry_Unserialize(in, &entry)) return err;
      if (array.GetID() != kTagTPRT || j >= TerrainDesc_Engine::kSlots) continue;
      e->mParts[j] = entry;
      // Linked at once when the part list exists; Link_GE_Data can do the same for a record whose
      // slots are already filled.
      if (gpTerrainPartList) gpTerrainPartList->Link(e->mParts[j]);
    }
  }
  return 0;
}

}  // namespace

// Returns the first slot holding the id, so a part used twice reports its lower slot. The index
// may be null when just the yes or no matters, and it is left untouched when nothing matches.
bool TerrainDesc_Engine_FindPartIDIndex(const TerrainDesc_Engine* terrain, uint32_t partID, int32_t* index) {
  if (!terrain) return false;
  for (int32_t i = 0; i < TerrainDesc_Engine::kSlots; ++i) {
    if (terrain->mParts[i].mID == partID) {
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- readers and writers

int32_t TerrainPartDesc_Engine_Unserialize(BLKHeaderEx* header, void* object, void*, uint32_t) {
  auto* record = static_cast<GameDescData*>(object);
  auto* e = dynamic_cast<TerrainPartDesc_Engine*>(record->GetEnginePart());
  if (!e || header->GetVersion() != 1) return 0;
  ibstream& in = *header->In();
  // The first four of the 20 bytes carry a value. The rest are read so that the stream stands at
  // the script call, and the writer fills them with zeros.
  uint8_t fixed[20];
  if (int32_t err = in.Read(fixed, sizeof fixed)) {
    LogCut(record, err);
    // A positive stream error becomes 0 here, so the log line is its only trace.
    return Passed(err);
  }
  e->mValue = static_cast<int32_t>(ZVGetLE32(fixed));
  if (int32_t err = e->mScriptCall.Unserialize(in)) {
    LogCut(record, err);
    return Passed(err);
  }
  return 0;
}

int32_t TerrainPartDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* object) {
  auto* record = static_cast<GameDescData*>(object);
  const auto* e = dynamic_cast<TerrainPartDesc_Engine*>(record->GetEnginePart());
  if (!e) return 0;
  obstream& out = *enclosing->Out();
  // The script call can report its size beforehand, so the length is right from the start and the
  // header needs no second write.
  BLKHeaderEx header(out, kTagPRIM, 20 + e->mScriptCall.GetSerializeSize(), 1, 0);
  if (int32_t err = GameDesc_BeginPart(enclosing, header)) return err;
  uint8_t fixed[20] = {};
  ZVPutLE32(fixed, static_cast<uint32_t>(e->mValue));
  out.Write(fixed, sizeof fixed);
  return e->mScriptCall.Serialize(out);
}

int32_t TerrainDesc_Engine_Unserialize(BLKHeaderEx* header, void* object, void*, uint32_t) {
  auto* record = static_cast<GameDescData*>(object);
  auto* e = dynamic_cast<TerrainDesc_Engine*>(record->GetEnginePart());
  if (!e || header->GetVersion() != 1) return 0;
  ibstream& in = *header->In();
  // A 4-byte image id, then the name from offset 4. The name field must not grow beyond 48 bytes,
  // or the copies here and in the writer would run past the block.
  uint8_t fixed[52];
  int32_t err = in.Read(fixed, sizeof fixed);
  if (err == 0) {
    e->mTextureImage.id = ZVGetLE32(fixed);
    std::memcpy(e->mTextureImage.name, fixed + 4, sizeof e->mTextureImage.name);
    e->mScriptCall.Unserialize(in);  // its result is not looked at
    err = ReadSlots(in, e);
  }
  if (err != 0) LogCut(record, err);
  return Passed(err);
}

int32_t TerrainDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* object) {
  auto* record = static_cast<GameDescData*>(object);
  const auto* e = dynamic_cast<TerrainDesc_Engine*>(record->GetEnginePart());
  if (!e) return 0;
  obstream& out = *enclosing->Out();
  // Length 0 is a placeholder, since the size of the slot block is not known yet; the last line of
  // the function fills it in.
  BLKHeaderEx header(out, kTagPRIM, 0, 1, 0);
  if (int32_t err = GameDesc_BeginPart(enclosing, header)) return err;
  // Zeroed first so that the bytes after the name are the same on each write.
  uint8_t fixed[52] = {};
  ZVPutLE32(fixed, e->mTextureImage.id);
  std::memcpy(fixed + 4, e->mTextureImage.name, sizeof e->mTextureImage.name);
  out.Write(fixed, sizeof fixed);
  if (int32_t err = e->mScriptCall.Serialize(out)) return err;
  BLKHeaderEx slots(out, kTagATCH, 0, 0, 1);
  if (int32_t err = slots.Write()) return err;
  if (int32_t err = GameDescEntry_WriteArray(out, e->mParts, kTagTPRT, TerrainDesc_Engine::kSlots)) return err;
  // The inner block is closed before the outer one, after the slots have been written, so both
  // lengths can be worked out from finished data.
  if (int32_t err = slots.CalcLengthAndReWrite()) return err;
  return header.CalcLengthAndReWrite();
}

// ---------------------------------------------------------------- lists

GE_TerrainDescList::GE_TerrainDescList() {
  SetID(ZVMakeID("DTRN"));
  GameDesc_RegisterKind(ZVMakeID("TERN"), ZVMakeID("DTRN"), TerrainDesc_Engine_Unserialize,
                        TerrainDesc_Engine_Serialize);
  // The part kind is registered here too, not by the part list's constructor, so parts cannot be
  // read properly until a terrain list has been made.
  GameDesc_RegisterKind(ZVMakeID("TPRT"), ZVMakeID("DTPT"), TerrainPartDesc_Engine_Unserialize,
                        TerrainPartDesc_Engine_Serialize);
}

GE_TerrainDescList::~GE_TerrainDescList() { RemoveAll(); }

// The subtype is not looked at: each terrain record gets an engine part, unlike sounds, where just
// one subtype does.
int32_t GE_TerrainDescList::Alloc_GE_Data(GameDescData* record) {
  record->SetEnginePart(new TerrainDesc_Engine);
  return 0;
}

// Accepts a null record or one without a terrain part and does nothing for it. Without a part list
// the slots stay as they are.
int32_t GE_TerrainDescList::Link_GE_Data(GameDescData* record) {
  auto* e = record ? dynamic_cast<TerrainDesc_Engine*>(record->GetEnginePart()) : nullptr;
  if (e && gpTerrainPartList)
    for (GameDescEntry& slot : e->mParts) gpTerrainPartList->Link(slot);
  return 0;
}

GE_TerrainPartDescList::GE_TerrainPartDescList() { SetID(ZVMakeID("DTPT")); }

GE_TerrainPartDescList::~GE_TerrainPartDescList() { RemoveAll(); }

int32_t GE_TerrainPartDescList::Alloc_GE_Data(GameDescData* record) {
  record->SetEnginePart(new TerrainPartDesc_Engine);
  return 0;
}

// ---------------------------------------------------------------- managers and loaders

int32_t GE_TerrainDescManager_Init() {
  GE_LogManagerCall("GE_TerrainDescManager_Init");
  // Made first because its constructor registers the readers for both kinds.
  GameDesc_MakeList(gpTerrainTypeList);
  return GameDesc_MakeList(gpTerrainPartList);
}

int32_t GE_TerrainDescManager_Release() {
  // Terrains go before parts, as their slots can be linked to part records.
  GameDesc_DropList(gpTerrainTypeList);
  return GameDesc_DropList(gpTerrainPartList);
}

int32_t TerrainPartDesc_Load() { return GameDesc_LoadKind(gpTerrainPartList, ZVMakeID("TPRT")); }

int32_t TerrainDesc_Load() {
  // Without parts the slots could not be linked while reading, so a failed part load stops the
  // terrains as well.
  if (!TerrainPartDesc_Load()) return 0;
  return GameDesc_LoadKind(gpTerrainTypeList, ZVMakeID("TERN"));
}
