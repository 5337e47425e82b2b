// The level as the unit code uses it: identifiers, allocation, the remove
// list, the object lists, the map and the path grid.

#include "ge_level.h"

#include "gamedesc.h"
#include "terraindesc.h"
#include "ge_unit.h"
#include "gplai.h"
#include "isodrawlist.h"
#include "isomap.h"
#include "objdrawlist.h"
#include "pathgrid.h"

GLLight gPlayDefaultLighting = {{0.9f, 0.9f, 1.0f}, 1.5f, 0.4f, {0.0f, 0.0f, 0.0f}, 0.0f};

namespace {

// Lists 0 to 2: the units of one kind.
class GE_KindList : public GEUnitList {
 public:
  GE_KindList(uint32_t id, int32_t kind) : GEUnitList(id, 1, nullptr), mKind(kind) {}
  bool Filter(uint32_t, void* object) override { return static_cast<GenUnit*>(object)->GetType() == mKind; }

 private:
  int32_t mKind;
};

// List 3: every unit.
class GE_AllUnitsList : public GEUnitList {
 public:
  GE_AllUnitsList() : GEUnitList(3, 1, nullptr) {}
};

// Lists 8 to 15: the units player (id - 8) sees.
class GE_PlayerVisibleList : public GEUnitList {
 public:
  explicit GE_PlayerVisibleList(int32_t player) : GEUnitList(8 + static_cast<uint32_t>(player), 1, nullptr), mPlayer(player) {}
  bool Filter(uint32_t, void* object) override {
    return static_cast<GenUnit*>(object)->GetVisibilityPercentage(mPlayer) > 0;
  }

 private:
  int32_t mPlayer;
};

int32_t CeilDiv(int32_t v, int32_t d) { return v <= 0 ? 0 : static_cast<int32_t>((int64_t{v} + d - 1) / d); }

}  // namespace

GE_Level::GE_Level() {
  SetupLighting(nullptr);
  mpObjLists = new ObjListList;
  mpObjLists->Add(new GE_KindList(0, GEUNIT_KIND_BUILDING));
  mpObjLists->Add(new GE_KindList(1, GEUNIT_KIND_VEHICLE));
  mpObjLists->Add(new GE_KindList(2, GEUNIT_KIND_TERRAIN_FEATURE));
  mpObjLists->Add(new GE_AllUnitsList);
  for (int32_t p = 0; p < 8; ++p) mpObjLists->Add(new GE_PlayerVisibleList(p));
  // Room for 1,500 entries before the pool grows.
  mpDrawList = new IsoDrawList(1500, 250);
}

GE_Level::GE_Level(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light) : GE_Level() {
  SetupLighting(light);
  mTerrainID = textureSetID;
  const int32_t cellsX = CeilDiv(width, 32);
  const int32_t cellsY = CeilDiv(height, 32);
  if (cellsX > 0 && cellsY > 0) {
    ZVExID texture;
    texture.id = textureSetID;
    SetMap(new IsoMap(cellsX, cellsY, &texture));
  }
  SetPathGrid(new PathGrid(CeilDiv(width, 16), CeilDiv(height, 16)));
}

bool GE_Level::ChangeTerrain(uint32_t terrainID) {
  GameDescData* desc = gpTerrainTypeList != nullptr ? gpTerrainTypeList->Find(terrainID) : nullptr;
  // A record without a terrain engine part names no image: as good as missing.
  auto* engine = desc != nullptr ? dynamic_cast<TerrainDesc_Engine*>(desc->GetEnginePart()) : nullptr;
  if (engine == nullptr) return false;
  mTerrainID = terrainID;
  if (mpMap != nullptr) mpMap->TextureTable().Load(&engine->mTextureImage);
  return true;
}

GE_Level::~GE_Level() {
  // No agent script runs while the units go: their agents are cut off
  // rather than deleted one by one.
  GplAI::classState &= ~GplAI::AI_ACTIVE;
  mRemoveList.clear();
  if (GEUnitList* all = UnitList()) all->DeallocAll();
  delete mpObjLists;
  mpObjLists = nullptr;
  delete mpMap;
  delete mpPathGrid;
  delete mpDrawList;  // after the units, whose parts leave it
}

// ---- units

GenUnit* GE_Level::FindUnitID(uint32_t id) {
  GEUnitList* all = id != 0 ? UnitList() : nullptr;
  return all ? static_cast<GenUnit*>(all->FindID(id)) : nullptr;
}

// The engine makes no units of its own; the game's level (and tests) do.
GenUnit* GE_Level::AllocEmptyUnit(int32_t, uint32_t) { return nullptr; }

GenUnit* GE_Level::AllocUnit(int32_t kind, uint32_t descID, uint32_t unitID, uint32_t imageID, netVec3 pos,
                             int32_t player, int32_t flags) {
  GenUnit* unit = AllocEmptyUnit(kind, descID);
  if (unit == nullptr) return nullptr;
  unit->Object().mFlags = static_cast<uint32_t>(flags) & ~GEUNIT_REMOVED;
  if (!unit->AttachDesc(descID)) {
    unit->Dealloc();
    return nullptr;
  }
  UNIT_ID_TYPE type = GLOBAL_ID;
  if (flags & GEUNIT_LOCAL_ID) type = LOCAL_ID;
  else if (flags & GEUNIT_GLOBAL_ID) type = GLOBAL_ID;
  else if (unitID != 0) type = GLOBAL_ID;
  else if (CommonUnitDesc_Engine* e = unit->GetEngineDescPtr(); e && (e->mEngineFlags & CommonUnitDesc_Engine::kAllocateLocalID))
    type = LOCAL_ID;
  AttachUnit(unit, type, unitID);
  uint32_t moveType = 0;
  if (unit->GetMovementDescIndexed(0, &moveType)) unit->SetMovementType(moveType);
  unit->ResetZPos(&pos);
  unit->ForcePos(pos);
  unit->SetPlayer(player);
  unit->SetupIMAG(imageID);
  unit->SetupAI(false);
  unit->_DoAllocationBirthScript();
  unit->Invalidate();
  unit->CreateDefaultAssociatedUnit();
  return unit;
}

GenUnit* GE_Level::AllocUnit(int32_t kind, uint32_t descID, uint32_t unitID, uint32_t imageID, ZVPoint point,
                             int32_t player, int32_t flags) {
  netVec3 pos;
  pos.x = zvFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(point.x) << 11));
  pos.y = zvFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(point.y) << 11));
  if (mpMap) {
    const LongPoint cell = Map::WorldToMap(&pos);
    if (cell.x >= 0 && cell.x < mpMap->CellXCount() - 1 && cell.y >= 0 && cell.y < mpMap->CellYCount() - 1)
      pos.z = mpMap->GetWorldHeightInterpolated(pos.x, pos.y);
  }
  return AllocUnit(kind, descID, unitID, imageID, pos, player, flags);
}

void GE_Level::AttachUnit(GenUnit* unit, UNIT_ID_TYPE type, uint32_t id) {
  if (unit == nullptr) return;
  GenObject& o = unit->Object();
  if (id != 0) {
    o.mUniqueID = id;
  } else if (type == GLOBAL_ID) {
    o.mUniqueID = GetGlobalUnitUniqueID();
    o.mFlags = (o.mFlags & ~GEUNIT_LOCAL_ID) | GEUNIT_GLOBAL_ID;
  } else {
    o.mUniqueID = GetLocalUnitUniqueID();
    o.mFlags = (o.mFlags & ~GEUNIT_GLOBAL_ID) | GEUNIT_LOCAL_ID;
  }
  o.mpLevel = this;
  if (mpObjLists) mpObjLists->AddToAllLists(o.mUniqueID, unit);
}

void GE_Level::AddToRemoveList(GenUnit* unit) {
  if (unit == nullptr || unit->IsRemoved()) return;
  unit->_ForceRemovedFlag();
  mRemoveList.append(unit);
}

// A unit deallocated here may put others on the list (its children go
// with it): the list is walked by index until it stays empty.
void GE_Level::DeallocRemoveList() {
  while (!mRemoveList.isEmpty()) {
    RWTValOrderedVector<GenUnit*> batch;
    batch.std().swap(mRemoveList.std());
    for (size_t i = 0; i < batch.entries(); ++i) batch[i]->Dealloc();
  }
}

void GE_Level::DisposeObject(GenUnit* unit) {
  RemoveObjectFromAllLists(unit);
  delete unit;
}

void GE_Level::RemoveObjectFromAllLists(GenUnit* unit) {
  if (mpObjLists && unit) mpObjLists->RemoveFromAllLists(unit->GetID());
}

void GE_Level::SetupUnitAI(bool) {
  GEUnitList* all = UnitList();
  if (all == nullptr) return;
  RWTValOrderedVector<GenUnit*>* units = all->GetUnitListVector();
  for (size_t i = 0; i < units->entries(); ++i) {
    GenUnit* u = (*units)[i];
    const bool hadNone = u->GetAgentID() == 0;
    u->SetupAI(false);
    if (u->CanHaveAI() && hadNone) u->_DoAllocationBirthScript();
  }
  delete units;
}

void GE_Level::UpdateState() {
  if (GEUnitList* all = UnitList()) {
    RWTValOrderedVector<GenUnit*>* units = all->GetUnitListVector();
    for (size_t i = 0; i < units->entries(); ++i) (*units)[i]->UpdateState();
    delete units;
  }
  if (mpMap) mpMap->ClearVisibilityDirty();
}

GenUnit* GE_Level::GetUnitIndexed(int32_t index) {
  GEUnitList* all = UnitList();
  return all ? all->GetIndexed_Deref(index) : nullptr;
}

// ---- identifiers

uint32_t GE_Level::GetGlobalUnitUniqueID() {
  ++mGlobalSeed;
  if (static_cast<int32_t>(mGlobalSeed) < 0) mGlobalSeed = 1;
  return mGlobalSeed;
}

uint32_t GE_Level::GetLocalUnitUniqueID() {
  ++mLocalSeed;
  if (mLocalSeed <= kLastGlobalUnitID) mLocalSeed = 0x80000000u;
  return mLocalSeed;
}

// ---- lists

GEUnitList* GE_Level::UnitList() { return UnitList(3); }

GEUnitList* GE_Level::UnitList(uint32_t id) {
  return mpObjLists ? dynamic_cast<GEUnitList*>(mpObjLists->FindID_Deref(id)) : nullptr;
}

bool GE_Level::AddObjList(ObjList* list) {
  if (mpObjLists == nullptr || list == nullptr) return false;
  if (ObjList* old = mpObjLists->FindID_Deref(list->GetID())) mpObjLists->Remove(old);
  return mpObjLists->Add(list);
}

// ---- world

void GE_Level::SetMap(Map* map) {
  if (map == mpMap) return;
  delete mpMap;
  mpMap = map;
}

void GE_Level::SetDrawList(ObjDrawList* list) {
  if (list == mpDrawList) return;
  delete mpDrawList;
  mpDrawList = list;
}

void GE_Level::SetPathGrid(PathGrid* grid) {
  if (grid == mpPathGrid) return;
  delete mpPathGrid;
  mpPathGrid = grid;
}

void GE_Level::SetupLighting(const GLLight* light) {
  mLight = light ? *light : gPlayDefaultLighting;
  GLLight_SetVector(&mLight, &mLight.vector);
}
