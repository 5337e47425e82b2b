// The engine's level blocks: "MAP ", "PLYR", "MTER" and "GPL ".

#include "ge_levelblocks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>

#include "ge_level.h"
#include "ge_managers.h"
#include "ge_player.h"
#include "gplai.h"
#include "map_support.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvmempool.h"

namespace {

constexpr uint32_t kTagMap = ZVMakeID("MAP ");
constexpr uint32_t kTagPlayer = ZVMakeID("PLYR");
constexpr uint32_t kTagTerrain = ZVMakeID("MTER");
constexpr uint32_t kTagGpl = ZVMakeID("GPL ");
constexpr uint32_t kTagPrim = ZVMakeID("PRIM");
constexpr uint32_t kTagVertices = ZVMakeID("MVTX");
constexpr uint32_t kTagCells = ZVMakeID("MCEL");

constexpr int32_t kMapRecordVersion = 2;
constexpr int32_t kMapRecordBytes = 40;
constexpr int32_t kPlayerRecordVersion = 3;
constexpr int32_t kVertexRecordVersion = 2;
constexpr int32_t kVertexRecordBytes = 9;
constexpr int32_t kCellRecordVersion = 5;
constexpr int32_t kCellRecordBytes = 5;
constexpr int32_t kGplVersion = 1;
constexpr uint32_t kInitialLocalSeed = 0x7FFFFFFFu;
constexpr double kFixedOne = 65536.0;

// The level the context holds is replaced (the earlier one deleted), so a
// second "MAP " block leaves no level behind unowned.
void ReplaceLevel(void* place, GE_Level* level) {
  auto* slot = static_cast<void**>(place);
  auto* old = static_cast<GE_Level*>(*slot);
  if (old != level) delete old;
  *slot = level;
}

// A stream error inside "PLYR" or "MTER" ends only that block: the code
// parked by a refused header is dropped and reading goes on after the
// block, whose length the stream has checked. A severe code ends the load.
int32_t EndBlockOnStreamError(GameUnserializeInfo* info, int32_t dataStart, int32_t result) {
  if (result <= 0) return result;
  info->in->SetError(0);
  info->in->seekg(dataStart + info->header.GetDataSize());
  return 0;
}

// ---- "MTER"

// The arrays read from one "MTER" block, installed over the map only when
// the whole block was read.
struct TerrainArrays {
  Map* map;
  std::unique_ptr<MapVertexData[]> vertices;
  std::unique_ptr<MapCellData[]> cells;
};

// A record count other than the map's would install an array of the wrong
// size under the map; it is refused before anything is allocated.
bool CountMatches(const char* what, int32_t count, int32_t expected) {
  if (count == expected) return true;
  WriteErrLog("Level file: %d %s records for a map of %d\r\n", count, what, expected);
  return false;
}

// The records must fill their sub-block exactly: a shorter sub-block would
// have its last records read from whatever follows it, a longer one leave
// bytes that the next header would be read from.
bool LengthMatches(const char* what, const BLKHeaderEx& header, int32_t recordBytes) {
  const int64_t expected = int64_t{header.GetSubBlockCount()} * recordBytes;
  if (header.GetDataSize() == expected) return true;
  WriteErrLog("Level file: %d bytes of %s records where %d records take %lld\r\n",
              static_cast<int>(header.GetDataSize()), what, static_cast<int>(header.GetSubBlockCount()),
              static_cast<long long>(expected));
  return false;
}

// 16.16 from world units; false for a value that is not finite or does not fit.
bool HeightToFixed(float value, zvFixed* out) {
  const double scaled = static_cast<double>(value) * kFixedOne;
  if (!std::isfinite(scaled) || scaled < static_cast<double>(INT32_MIN) || scaled >= -static_cast<double>(INT32_MIN))
    return false;
  *out = zvFixed::FromRaw(static_cast<int32_t>(scaled));
  return true;
}

int32_t ReadVertices(BLKHeaderEx* header, TerrainArrays* arrays) {
  const int32_t count = header->GetSubBlockCount();
  if (!CountMatches("vertex", count, arrays->map->TotalVertices())) return kGELevelGeneralError;
  const int32_t version = header->GetVersion();
  if ((version == 1 || version == 2) && !LengthMatches("vertex", *header, version == 2 ? kVertexRecordBytes : 14))
    return kGELevelGeneralError;
  std::unique_ptr<MapVertexData[]> vertices(new (std::nothrow) MapVertexData[static_cast<size_t>(count)]());
  if (!vertices) return kGELevelOutOfMemory;
  ibstream& in = *header->In();
  if (version == 1 || version == 2) {
    for (int32_t i = 0; i < count; ++i) {
      MapVertexData& v = vertices[static_cast<size_t>(i)];
      float height = 0;
      int32_t unused = 0;
      if (version == 2) {
        in.ReadFLOAT(&height);
        in.ReadBYTE(&v.light);
        in.ReadDWORD(&v.visibility);
        // Bits 30 and 31 mark a vertex queued by the running map (smoothing,
        // the changed list); stored, they would keep it out of both.
        v.visibility &= ~(Map::kSmoothMark | Map::kChangedMark);
      } else {
        uint8_t rest[6];
        in.ReadLONG(&unused);
        in.ReadFLOAT(&height);
        in.Read(rest, sizeof rest);
      }
      if (int32_t e = in.GetError()) return e;
      if (!HeightToFixed(height, &v.height)) {
        WriteErrLog("Level file: vertex %d has height %g\r\n", i, static_cast<double>(height));
        return kGELevelGeneralError;
      }
    }
  }
  // Another version keeps the zeroed records; its data is passed over.
  arrays->vertices = std::move(vertices);
  return 0;
}

// A type pair stored as two decimal digits (23: types 2 and 3) in nibbles.
uint8_t DecimalPair(uint8_t value) { return static_cast<uint8_t>((value / 10) * 16 + value % 10); }
// A texture set number as a type pair, the rule the map uses for a whole set.
uint8_t SetNumberPair(uint32_t number) { return static_cast<uint8_t>(number + 120); }

int32_t ReadCell(ibstream& in, int32_t version, MapCellTexture* t) {
  uint8_t pair = 0, part = 0, variation = 0, flag = 0;
  uint16_t wide = 0;
  uint32_t set = 0, partWord = 0, variationWord = 0, flagWord = 0;
  uint8_t unused[16];
  switch (version) {
    case 5:
    case 4:
      in.ReadBYTE(&pair);
      in.ReadBYTE(&part);
      in.ReadWORD(&wide);
      in.ReadBYTE(&flag);
      variation = static_cast<uint8_t>(wide);
      if (version == 4) pair = DecimalPair(pair);
      break;
    case 3:
      in.ReadBYTE(&pair);
      in.ReadBYTE(&part);
      in.ReadBYTE(&variation);
      in.ReadBYTE(&flag);
      pair = DecimalPair(pair);
      break;
    case 2:
      in.ReadDWORD(&set);
      in.ReadWORD(&wide);
      in.ReadBYTE(&variation);
      in.ReadBYTE(&flag);
      pair = SetNumberPair(set);
      part = static_cast<uint8_t>(wide);
      break;
    case 1:
      in.ReadDWORD(&set);
      in.ReadDWORD(&partWord);
      in.ReadDWORD(&variationWord);
      in.ReadDWORD(&flagWord);
      in.Read(unused, sizeof unused);
      pair = SetNumberPair(set);
      part = static_cast<uint8_t>(partWord);
      variation = static_cast<uint8_t>(variationWord);
      flag = static_cast<uint8_t>(flagWord);
      break;
    default:
      return 0;
  }
  if (int32_t e = in.GetError()) return e;
  t->textureSet = pair;
  t->part = part;
  t->variation = variation;
  t->subIndex = flag;
  return 0;
}

int32_t ReadCells(BLKHeaderEx* header, TerrainArrays* arrays) {
  const int32_t count = header->GetSubBlockCount();
  if (!CountMatches("cell", count, arrays->map->TotalCells())) return kGELevelGeneralError;
  // Record sizes of versions 1 to 5.
  static constexpr int32_t kCellBytes[] = {32, 8, 4, 5, kCellRecordBytes};
  const int32_t version = header->GetVersion();
  if (version >= 1 && version <= 5 && !LengthMatches("cell", *header, kCellBytes[version - 1]))
    return kGELevelGeneralError;
  std::unique_ptr<MapCellData[]> cells(new (std::nothrow) MapCellData[static_cast<size_t>(count)]());
  if (!cells) return kGELevelOutOfMemory;
  if (version >= 1 && version <= 5) {
    for (int32_t i = 0; i < count; ++i)
      if (int32_t e = ReadCell(*header->In(), version, &cells[static_cast<size_t>(i)].texture)) return e;
  }
  arrays->cells = std::move(cells);
  return 0;
}

void InstallTerrain(GE_Level* level, TerrainArrays& arrays) {
  Map* map = arrays.map;
  // The map's arrays are contiguous, row by row, as the records are.
  if (arrays.vertices) std::copy_n(arrays.vertices.get(), map->TotalVertices(), map->Vertex(0, 0));
  if (arrays.cells) std::copy_n(arrays.cells.get(), map->TotalCells(), map->Cell(0, 0));
  map->CalculateIntensities(&level->GetLight(), nullptr);
  map->CalculateAllAverageHeights();
}

}  // namespace

// ---------------------------------------------------------------- "MAP "

int32_t MapBlock_Unserialize(GameUnserializeInfo* info) {
  return info->UnserializeSubBlocks(info->header.GetSubBlockCount(), &info->target);
}

int32_t MapBlock_Engine_Unserialize(BLKHeaderEx* header, void* levelPlace, void*, uint32_t) {
  const int32_t version = header->GetVersion();
  if (version != 1 && version != 2) {
    ReplaceLevel(levelPlace, nullptr);
    return 0;
  }
  ibstream& in = *header->In();
  int32_t width = 0, height = 0;
  uint32_t textureSet = 0, globalSeed = 0, localSeed = 0;
  GLLight light{};
  in.ReadLONG(&width);
  in.ReadLONG(&height);
  in.ReadZVID(&textureSet);
  in.ReadFLOAT(&light.vector.x);
  in.ReadFLOAT(&light.vector.y);
  in.ReadFLOAT(&light.vector.z);
  in.ReadFLOAT(&light.contrast);
  in.ReadFLOAT(&light.ambient);
  in.ReadDWORD(&globalSeed);
  if (version == 2) in.ReadDWORD(&localSeed);
  if (int32_t e = in.GetError()) return e;
  // A light that is not a number lights nothing sensibly (and NaN never
  // compares, so no clamp holds it): the level gets the default light.
  const float lightValues[] = {light.vector.x, light.vector.y, light.vector.z, light.contrast, light.ambient};
  if (!std::all_of(std::begin(lightValues), std::end(lightValues), [](float f) { return std::isfinite(f); })) {
    WriteErrLog("Level file: light (%g, %g, %g), contrast %g, ambient %g refused, the default light is used\r\n",
                static_cast<double>(light.vector.x), static_cast<double>(light.vector.y),
                static_cast<double>(light.vector.z), static_cast<double>(light.contrast),
                static_cast<double>(light.ambient));
    light = gPlayDefaultLighting;
  }
  // The generator's maps are 128 cells; a side outside 1 to 1024 is damage
  // (and would ask the map for any amount of memory).
  if (width < 1 || width > kGELevelMaxCells || height < 1 || height > kGELevelMaxCells) {
    WriteErrLog("Level file: map of %d by %d cells refused\r\n", width, height);
    ReplaceLevel(levelPlace, nullptr);
    return kGELevelGeneralError;
  }
  GE_Level* level = GE_LevelManager::Instance()->Create(width * 32, height * 32, textureSet, &light);
  if (level) {
    level->SetGlobalUnitUniqueID(globalSeed);
    if (version == 2) level->SetLocalUnitUniqueID(localSeed != 0 ? localSeed : kInitialLocalSeed);
    level->InvalidateCalculatedViewData();
  }
  ReplaceLevel(levelPlace, level);
  return 0;
}

int32_t MapBlock_Serialize(GameSerializeInfo* info, void* level) {
  if (!level) return 0;
  return info->SerializeSubBlocks(info->entry->tag, level);
}

int32_t MapBlock_Engine_Serialize(BLKHeaderEx* enclosing, void* object) {
  auto* level = static_cast<GE_Level*>(object);
  obstream& out = *enclosing->Out();
  enclosing->IncSubBlockCount();
  BLKHeaderEx header(out, kTagPrim, kMapRecordBytes, kMapRecordVersion, 0);
  if (int32_t e = header.Write()) return e;
  Map* map = level->GetMap();
  const GLLight& light = level->GetLight();
  out.WriteLONG(map ? map->CellXCount() : 0);
  out.WriteLONG(map ? map->CellYCount() : 0);
  out.WriteZVID(level->GetTerrainID());
  out.WriteFLOAT(light.vector.x);
  out.WriteFLOAT(light.vector.y);
  out.WriteFLOAT(light.vector.z);
  out.WriteFLOAT(light.contrast);
  out.WriteFLOAT(light.ambient);
  out.WriteDWORD(level->GetGlobalUnitUniqueIDCurrentSeed());
  return out.WriteDWORD(level->GetLocalUnitUniqueIDCurrentSeed());
}

// ---------------------------------------------------------------- "PLYR"

int32_t PlayerBlock_Unserialize(GameUnserializeInfo* info) {
  GE_Level* level = static_cast<GE_Level*>(info->target);
  if (!level) return 0;
  GE_Player* player = nullptr;
  const int32_t start = info->in->tellg();
  return EndBlockOnStreamError(info, start,
                               info->UnserializeSubBlocks(info->header.GetSubBlockCount(), level, &player));
}

int32_t PlayerBlock_Engine_Unserialize(BLKHeaderEx* header, void* object, void* playerPlace, uint32_t) {
  const int32_t version = header->GetVersion();
  if (version < 1 || version > kPlayerRecordVersion) return 0;
  auto* level = static_cast<GE_Level*>(object);
  ibstream& in = *header->In();
  const int32_t start = in.tellg();
  int32_t index = 0, type = 0, unused = 0;
  uint32_t faction = 0;
  in.ReadLONG(&index);
  in.ReadDWORD(&faction);
  in.ReadLONG(&type);
  if (version == 1) {
    in.ReadLONG(&unused);
    in.ReadLONG(&unused);
  }
  if (int32_t e = in.GetError()) return e;
  GE_Player* player = level->CreatePlayer(index);
  *static_cast<GE_Player**>(playerPlace) = player;
  if (!player) {
    // Nothing to give the rest to: the record is passed over.
    WriteErrLog("Level file: player index %d refused\r\n", index);
    in.seekg(start + header->GetDataSize());
    return in.GetError();
  }
  player->SetFaction(faction);
  player->SetType(type);
  if (version >= 2) player->Attributes().Read(in);
  if (version == 3) player->GetDictionary().Read(in);
  return in.GetError();
}

int32_t PlayerBlock_Serialize(GameSerializeInfo* info, void* object) {
  auto* level = static_cast<GE_Level*>(object);
  if (!level) return 0;
  int32_t result = 0;
  for (int32_t i = 0; i < GE_Level::kMaxPlayers && result == 0; ++i)
    if (GE_Player* player = level->GetPlayer(i)) result = info->SerializeSubBlocks(info->entry->tag, player);
  return result;
}

int32_t PlayerBlock_Engine_Serialize(BLKHeaderEx* enclosing, void* object) {
  auto* player = static_cast<GE_Player*>(object);
  obstream& out = *enclosing->Out();
  enclosing->IncSubBlockCount();
  BLKHeaderEx header(out, kTagPrim, 0, kPlayerRecordVersion, 0);
  if (int32_t e = header.Write()) return e;
  out.WriteLONG(player->GetIndex());
  out.WriteDWORD(player->GetFaction());
  out.WriteLONG(player->GetType());
  player->Attributes().Write(out);
  if (int32_t e = player->GetDictionary().Write(out)) return e;
  return header.CalcLengthAndReWrite();
}

// ---------------------------------------------------------------- "MTER"

int32_t MapTerrainArray_Unserialize(GameUnserializeInfo* info) {
  GE_Level* level = static_cast<GE_Level*>(info->target);
  if (!level) return 0;
  if (!level->GetMap()) return info->header.Skip();
  TerrainArrays arrays{level->GetMap(), nullptr, nullptr};
  const int32_t start = info->in->tellg();
  int32_t result = 0;
  const int32_t count = info->header.GetSubBlockCount();
  for (int32_t i = 0; i < count && result == 0; ++i) {
    BLKHeaderEx sub(*info->in, 0, 0, 0, 0);
    result = sub.Read();
    if (result != 0) break;
    if (sub.GetID() == kTagVertices || sub.GetID() == kTagCells)
      result = info->UnserializeSubBlocks(sub.GetSubBlockCount(), &arrays, sub.GetID());
    else
      result = sub.Skip();
  }
  // The map keeps its arrays unless the whole block was read.
  if (result != 0) return EndBlockOnStreamError(info, start, result);
  InstallTerrain(level, arrays);
  return 0;
}

int32_t MapCellOrVertex_Engine_Unserialize(BLKHeaderEx* header, void* arrays, void*, uint32_t tag) {
  if (tag == kTagVertices) return ReadVertices(header, static_cast<TerrainArrays*>(arrays));
  if (tag == kTagCells) return ReadCells(header, static_cast<TerrainArrays*>(arrays));
  return 0;
}

int32_t MapTerrainArray_Serialize(GameSerializeInfo* info, void* object) {
  auto* level = static_cast<GE_Level*>(object);
  if (!level || !level->GetMap()) return 0;
  BLKHeaderEx header(*info->out, info->entry->tag, 0, 0, 0);
  if (int32_t e = header.Write()) return e;
  for (uint32_t tag : {kTagVertices, kTagCells}) {
    if (int32_t e = info->SerializeSubBlocks(tag, level->GetMap())) return e;
    header.IncSubBlockCount();
  }
  return header.CalcLengthAndReWrite();
}

int32_t MapCellOrVertex_Engine_Serialize(BLKHeaderEx* enclosing, void* object) {
  auto* map = static_cast<Map*>(object);
  obstream& out = *enclosing->Out();
  if (enclosing->GetID() == kTagVertices) {
    const int32_t count = map->TotalVertices();
    enclosing->IncSubBlockCount();
    BLKHeaderEx header(out, kTagPrim, count * kVertexRecordBytes, kVertexRecordVersion, count);
    if (int32_t e = header.Write()) return e;
    const MapVertexData* v = map->Vertex(0, 0);
    for (int32_t i = 0; i < count && out.GetError() == 0; ++i) {
      out.WriteFLOAT(static_cast<float>(v[i].height.v / kFixedOne));
      out.WriteBYTE(v[i].light);
      out.WriteDWORD(v[i].visibility & ~(Map::kSmoothMark | Map::kChangedMark));
    }
    return out.GetError();
  }
  if (enclosing->GetID() == kTagCells) {
    const int32_t count = map->TotalCells();
    enclosing->IncSubBlockCount();
    BLKHeaderEx header(out, kTagPrim, count * kCellRecordBytes, kCellRecordVersion, count);
    if (int32_t e = header.Write()) return e;
    const MapCellData* c = map->Cell(0, 0);
    for (int32_t i = 0; i < count && out.GetError() == 0; ++i) {
      const MapCellTexture& t = c[i].texture;
      out.WriteBYTE(t.textureSet);
      out.WriteBYTE(t.part);
      out.WriteWORD(t.variation);
      out.WriteBYTE(t.subIndex);
    }
    return out.GetError();
  }
  return 0;
}

// ---------------------------------------------------------------- "GPL "

int32_t GPLGameState_Unserialize(GameUnserializeInfo* info) {
  if (info->header.GetVersion() != kGplVersion) return kGELevelGeneralError;
  // The header's read refused a length beyond the data left, so the
  // buffer is no larger than the file.
  const int32_t length = info->header.GetDataSize();
  // The pool refuses 0 bytes; an empty image still goes to the scripts.
  void* image = AllocMPPtr(static_cast<size_t>(length > 0 ? length : 1));
  if (!image) return kGELevelOutOfMemory;
  const int32_t result = length > 0 ? info->in->Read(image, length) : 0;
  // A damaged image is logged and resets the scripts; the read stands.
  if (result == 0) GetGplAI()->RestoreGameState(image, length);
  DeallocMPPtr(image);
  return result;
}

int32_t GPLGameState_Serialize(GameSerializeInfo* info, void*) {
  void* image = nullptr;
  int32_t size = 0;
  GetGplAI()->SaveGameState(image, size);
  BLKHeaderEx header(*info->out, info->entry->tag, size, kGplVersion, 0);
  int32_t result = header.Write();
  if (result == 0 && size > 0) result = info->out->Write(image, size);
  DeallocMPPtr(image);
  return result;
}

// ---------------------------------------------------------------- tables

const GameUnserializeTypeEntry kGELevelReaders[] = {
    {kTagMap, MapBlock_Unserialize, MapBlock_Engine_Unserialize, nullptr},
    {kTagPlayer, PlayerBlock_Unserialize, PlayerBlock_Engine_Unserialize, nullptr},
    {kTagTerrain, MapTerrainArray_Unserialize, MapCellOrVertex_Engine_Unserialize, nullptr},
    {kTagGpl, GPLGameState_Unserialize, nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};

const GameSerializeTypeEntry kGELevelWriters[] = {
    {kTagMap, MapBlock_Serialize, MapBlock_Engine_Serialize, nullptr},
    {kTagPlayer, PlayerBlock_Serialize, PlayerBlock_Engine_Serialize, nullptr},
    {kTagTerrain, MapTerrainArray_Serialize, MapCellOrVertex_Engine_Serialize, nullptr},
    {kTagGpl, GPLGameState_Serialize, nullptr, nullptr},
    {0, nullptr, nullptr, nullptr},
};
