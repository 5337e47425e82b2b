// The level: players, identifiers, allocation, the remove list, the
// object lists, the map, the path grid and copying a level.

#include "ge_level.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "gamedesc.h"
#include "ge_orders.h"
#include "zv3dparticles.h"
#include "terraindesc.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "gplai.h"
#include "isodrawlist.h"
#include "isomap.h"
#include "objdrawlist.h"
#include "pathgrid.h"
#include "zverror.h"
#include "zvlibmanager.h"

GLLight gPlayDefaultLighting = {{0.9f, 0.9f, 1.0f}, 1.5f, 0.4f, {0.0f, 0.0f, 0.0f}, 0.0f};

namespace {

// Divides rounding up, so a partly covered cell still counts: 33 over 32 gives (33 + 31) / 32 = 2,
// while 32 gives 1. The sum is made in 64 bits so a large v cannot overflow; zero and negative
// sizes give 0.
int32_t CeilDiv(int32_t v, int32_t d) { return v <= 0 ? 0 : static_cast<int32_t>((int64_t{v} + d - 1) / d); }

}  // namespace

// ---- the engine's lists

bool HasOrdersList::Filter(uint32_t, void* object) {
  auto* unit = static_cast<GenUnit*>(object);
  if (!unit->HasOrders()) return false;
  // The mark goes on as the unit is admitted; CleanupUnitLists takes it off again when the orders
  // have run out.
  unit->SetOnQuickList(kMark);
  return true;
}

bool LocalOnlyList::Filter(uint32_t, void* object) { return static_cast<GenUnit*>(object)->IsLocalOnly(); }

// The new list is built over the all-units list, so InitCommon must have run first; without that
// list nothing is allocated and the result is false.
bool InitHasOrdersList(GE_Level* level) {
  GEUnitList* all = level ? level->UnitList() : nullptr;
  return all != nullptr && level->AddObjList(new HasOrdersList(all));
}

bool InitLocalOnlyList(GE_Level* level) {
  GEUnitList* all = level ? level->UnitList() : nullptr;
  return all != nullptr && level->AddObjList(new LocalOnlyList(all));
}

void Level_Unit_Deselect(GE_Level* level, int32_t invalidate) {
  if (GEUnitList* all = level ? level->UnitList() : nullptr) all->Deselect(invalidate != 0);
}

int32_t Level_Unit_Enumerate(GE_Level* level, GEUnitListProc proc, uint32_t a, uint32_t b) {
  return level ? level->EnumerateUnits(proc, a, b) : 0;
}

// ---- construction

GE_Level::GE_Level() { SetupLighting(nullptr); }

GE_Level::GE_Level(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light) {
  // Levels made with a texture image rather than a terrain description
  // find it through the map's texture table and this identifier.
  mTerrainID = textureSetID;
  // The order matters: InitCommon resets the lighting to the default, so the caller's light goes
  // in after it, and CreateMap computes the map's intensities from that light, so it comes last.
  if (InitCommon() != 0) {
    SetupLighting(light);
    // Map cells are 32 units wide and path cells 16: a width of 100 gives 4 map cells and 7 path
    // columns. No path grid is made when the map is refused.
    if (CreateMap(width, height, textureSetID) != 0) CreatePathGrid(CeilDiv(width, 16), CeilDiv(height, 16));
  }
  mCalculatedViewDataValid = 1;
}

// Puts the level in its empty starting state and reports whether the all-units list went in. The
// old draw list, object lists, path grid and map are freed, but player pointers are only cleared,
// so it is meant for a level that holds no players.
int32_t GE_Level::InitCommon() {
  // Room for 1,500 entries before the pool grows.
  SetDrawList(new IsoDrawList(1500, 250));
  RemoveAllObjLists();
  mpObjLists = new ObjListList;
  SetPathGrid(nullptr);
  mpDragUnit = nullptr;
  for (GE_Player*& p : mpPlayers) p = nullptr;
  mLocalPlayerID = 0;
  // One below the local range, so the first local identifier is 0x80000000; the global seed of 0
  // likewise makes the first global one 1.
  mLocalSeed = 0x7FFFFFFFu;
  mGlobalSeed = 0;
  SetupLighting(nullptr);
  mCalculatedViewDataValid = 1;
  SetMap(nullptr);
  return AddObjList(new GE_AllUnitsList) ? 1 : 0;
}

// InitCommon adds the all-units list alone. Until the orders list is added too, ProcessUnitOrders
// finds no list and does nothing.
void GE_Level::InitObjectLists() {
  InitHasOrdersList(this);
  InitLocalOnlyList(this);
}

GE_Level::~GE_Level() {
  for (GE_Player*& p : mpPlayers) {
    delete p;
    p = nullptr;
  }
  // No agent script runs while the units go: their agents are cut off
  // rather than deleted one by one.
  GplAI::classState &= ~GplAI::AI_ACTIVE;
  if (GenUnit* drag = mpDragUnit) {
    // Cleared before the call, so nothing reached from Dealloc sees the dying unit as the drag
    // unit.
    mpDragUnit = nullptr;
    drag->Dealloc();
  }
  // The queue is dropped, not drained: the next call deallocates units through the all-units list,
  // and pointers kept here would outlive them. The lists themselves can go only after that call,
  // which needs them to find the units.
  mRemoveList.clear();
  DeallocAllUnits();
  RemoveAllObjLists();
  if (mHeldData.Count() > 0) {
    ZVLibManager* manager = ZVLibManager::Instance();
    while (void* data = mHeldData.Remove()) manager->DisposeDataHandle(data, true);
  }
  delete mpMap;
  delete mpPathGrid;
  delete mpDrawList;  // after the units, whose parts leave it
}

// ---- players

GE_Player* GE_Level::CreatePlayer(int32_t index) {
  // The cast turns a negative index into a huge one (-1 becomes 4294967295), so a single
  // comparison rejects both ends.
  if (static_cast<uint32_t>(index) >= kMaxPlayers) return nullptr;
  // An earlier player in the slot is destroyed, which leaves pointers obtained from GetPlayer for
  // that index stale.
  delete mpPlayers[index];
  auto* player = new GE_Player;
  mpPlayers[index] = player;
  player->SetIndex(index);
  return player;
}

GE_Player* GE_Level::GetPlayer(int32_t index) {
  return static_cast<uint32_t>(index) < kMaxPlayers ? mpPlayers[index] : nullptr;
}

int32_t GE_Level::GetNumberOfPlayers(PlayerType type) const {
  int32_t n = 0;
  for (GE_Player* p : mpPlayers) n += p != nullptr && (type == kAllPlayerTypes || p->GetType() == type);
  return n;
}

const ZVString& GE_Level::GetGameName() const {
  static const ZVString kNone;
  return kNone;
}

// ---- units

GenUnit* GE_Level::FindUnitID(uint32_t id) {
  // Identifier 0 means no unit, so it is answered without a search.
  GEUnitList* all = id != 0 ? UnitList() : nullptr;
  return all ? static_cast<GenUnit*>(all->FindID(id)) : nullptr;
}

// The engine makes no units of its own; the game's level (and tests) do.
GenUnit* GE_Level::AllocEmptyUnit(int32_t, uint32_t) { return nullptr; }

// Makes a unit, gives it a description and identifier, files it in the lists, then places it and
// starts its agent. A failure before the placing steps deallocates the unit and returns null, so
// callers never get a half-made one.
GenUnit* GE_Level::AllocUnit(int32_t kind, uint32_t descID, uint32_t unitID, uint32_t imageID, netVec3 pos,
                             int32_t player, int32_t flags) {
  GenUnit* unit = AllocEmptyUnit(kind, descID);
  if (unit == nullptr) return nullptr;
  // A removed flag passed in by the caller is stripped: AddToRemoveList ignores units that carry
  // it, so the new unit could never be queued.
  unit->Object().mFlags = static_cast<uint32_t>(flags) & ~GEUNIT_REMOVED;
  if (!unit->AttachDesc(descID)) {
    unit->Dealloc();
    return nullptr;
  }
  // The first match decides: the local flag, the global flag, a given identifier, then the
  // description's own wish. With no flags and unitID 0, a description with kAllocateLocalID gives
  // a local unit. The description must be attached by now, as its engine part is read here.
  UNIT_ID_TYPE type = GLOBAL_ID;
  if (flags & GEUNIT_LOCAL_ID) type = LOCAL_ID;
  else if (flags & GEUNIT_GLOBAL_ID) type = GLOBAL_ID;
  else if (unitID != 0) type = GLOBAL_ID;
  else if (CommonUnitDesc_Engine* e = unit->GetEngineDescPtr(); e && (e->mEngineFlags & CommonUnitDesc_Engine::kAllocateLocalID))
    type = LOCAL_ID;
  if (!AttachUnit(unit, type, unitID)) {
    unit->Dealloc();
    return nullptr;
  }
  uint32_t moveType = 0;
  if (unit->GetMovementDescIndexed(0, &moveType)) unit->SetMovementType(moveType);
  unit->ResetZPos(&pos);
  unit->ForcePos(pos);
  unit->SetPlayer(player);
  unit->SetupIMAG(imageID);
  // The agent is set up before the birth script is run, the same order as in SetupUnitAI.
  unit->SetupAI(false);
  unit->_DoAllocationBirthScript();
  unit->Invalidate();
  unit->CreateDefaultAssociatedUnit();
  return unit;
}

GenUnit* GE_Level::AllocUnit(int32_t kind, uint32_t descID, uint32_t unitID, uint32_t imageID, ZVPoint point,
                             int32_t player, int32_t flags) {
  netVec3 pos;
  // A shift by 11 turns a point coordinate into raw fixed-point: 32 becomes 65536. It is done
  // unsigned because shifting a negative value left was not always defined in C++.
  pos.x = zvFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(point.x) << 11));
  pos.y = zvFixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(point.y) << 11));
  if (mpMap) {
    const LongPoint cell = Map::WorldToMap(&pos);
    // The last column and row are left out, so the interpolation has a neighbouring cell on each
    // axis: with 10 columns, cells 0 to 8 qualify.
    if (cell.x >= 0 && cell.x < mpMap->CellXCount() - 1 && cell.y >= 0 && cell.y < mpMap->CellYCount() - 1)
      pos.z = mpMap->GetWorldHeightInterpolated(pos.x, pos.y);
  }
  return AllocUnit(kind, descID, unitID, imageID, pos, player, flags);
}

// Gives the unit its identifier and files it in the object lists. A non-zero id is stored as it
// is, with the type and the local and global flags left alone; with id 0 the type picks the number
// range and sets the flags to match.
bool GE_Level::AttachUnit(GenUnit* unit, UNIT_ID_TYPE type, uint32_t id) {
  if (unit == nullptr) return false;
  if (id != 0) {
    GenUnit* holder = FindUnitID(id);
    // The unit itself may already hold the id, so attaching it again under the same number is
    // allowed.
    if (holder != nullptr && holder != unit) {
      WriteErrLog("GE_Level: unit identifier %u is held already; the new unit is refused\n", id);
      return false;
    }
  }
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
  // Level and identifier are in place before the lists take the unit, since they file it under
  // that identifier.
  o.mpLevel = this;
  if (mpObjLists) mpObjLists->AddToAllLists(o.mUniqueID, unit);
  return true;
}

int32_t GE_Level::EnumerateUnits(GEUnitListProc proc, uint32_t a, uint32_t b) {
  GEUnitList* all = UnitList();
  return all ? all->Enumerate(proc, a, b) : 0;
}

// Paints the terrain part named by partID under a unit whose description asks for it. The terrain
// record translates the part into a texture slot; a footprint bitmap is painted cell by cell, and
// without one the unit's base rectangle is used.
void GE_Level::SetMapTextureUnderUnit(GenUnit* unit, uint32_t partID) {
  CommonUnitDesc_Engine* engine = unit ? unit->GetEngineDescPtr() : nullptr;
  if (engine == nullptr || !engine->ModifyTerrainTextureOnPlacement() || mpMap == nullptr) return;
  GameDescData* desc = gpTerrainTypeList ? gpTerrainTypeList->Find(mTerrainID) : nullptr;
  auto* terrain = desc ? dynamic_cast<TerrainDesc_Engine*>(desc->GetEnginePart()) : nullptr;
  int32_t slot = 0;
  if (terrain == nullptr || !TerrainDesc_Engine_FindPartIDIndex(terrain, partID, &slot)) return;
  const ZVPoint at = unit->GetGridPos();
  ZVLRect changed{};
  if (const FlagBitmap* footprint = unit->GetFootprintPolyBitmap(0)) {
    mpMap->SetAreaToTexture(at.x, at.y, footprint, slot, &changed);
  } else {
    if (mpPathGrid == nullptr) return;
    ZVLRect base;
    mpPathGrid->TransformUnitBase(at, unit, &base);
    // A base hanging over the edge is cut to the grid: left -2 and right 3 become 0 and 3, painted
    // as cells 0 to 2 after the step below. One wholly outside collapses to nothing and is
    // dropped, a test that must come before the edges are moved.
    base.left = std::clamp(base.left, 0, mpPathGrid->GetWidth());
    base.right = std::clamp(base.right, 0, mpPathGrid->GetWidth());
    base.top = std::clamp(base.top, 0, mpPathGrid->GetHeight());
    base.bottom = std::clamp(base.bottom, 0, mpPathGrid->GetHeight());
    if (base.right <= base.left || base.bottom <= base.top) return;
    // The base rectangle ends before its right and bottom edges; the map
    // paints its rectangle through them.
    base.right -= 1;
    base.bottom -= 1;
    mpMap->SetAreaToTexture(&base, slot, &changed);
  }
  // The rectangle starts zeroed, so the loop does nothing if the map reports no change. Unlike the
  // painted rectangle, it is read as ending before its right and bottom edges.
  for (int32_t y = changed.top; y < changed.bottom; ++y)
    for (int32_t x = changed.left; x < changed.right; ++x) mpMap->VisibilityChanged(x, y);
}

// Queues a unit for deallocation instead of doing it at once, so pointers in a snapshot being
// walked stay valid until CleanupUnitLists. The removed flag doubles as the guard against queuing
// a unit twice.
void GE_Level::AddToRemoveList(GenUnit* unit) {
  if (unit == nullptr || unit->IsRemoved()) return;
  unit->_ForceRemovedFlag();
  mRemoveList.append(unit);
}

// A unit deallocated here may queue others (its children go with it):
// they are taken in the same loop.
void GE_Level::DeallocRemoveList() {
  constexpr uint32_t kDeletedUnitID = 0xDDDDDDDDu;
  while (!mRemoveList.isEmpty()) {
    // Taken off the list before Dealloc, which may append more. With A and B queued and B queuing
    // C, the order is B, C, A.
    GenUnit* unit = mRemoveList.removeLast();
    if (!unit->IsRemoved()) debugfail(__LINE__, "ge_level_orders");
    if (unit->GetID() == kDeletedUnitID) debugfail(__LINE__, "ge_level_orders");
    unit->Dealloc();
  }
}

// ---- the tick

namespace {

GE_DoGplsProc sgDoGplsProc = nullptr;

}  // namespace

void DoGpls() {
  if (sgDoGplsProc) sgDoGplsProc();
}

// Returns the previous procedure so a caller can put it back; null turns DoGpls into a no-op.
GE_DoGplsProc GE_SetDoGplsProc(GE_DoGplsProc proc) { return std::exchange(sgDoGplsProc, proc); }

// One tick. Units removed by orders are gone before particles, scripts and state updates run;
// those queued by the scripts in DoGpls stay until the next tick's cleanup, so UpdateState still
// visits them.
void GE_Level::Process() {
  ProcessUnitOrders();
  CleanupUnitLists();
  if (gpParticleManager) gpParticleManager->Update();
  DoGpls();
  UpdateState();
}

void GE_Level::ProcessUnitOrders() {
  if (GEUnitList* list = UnitList(HasOrdersList::kID)) ProcessUnitOrders(list);
}

void GE_Level::ProcessUnitOrders(GEUnitList* list) {
  if (list == nullptr) return;
  // A snapshot, owned here, is walked because orders may add units to the live list or take them
  // off.
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
  for (size_t i = 0; i < units->entries(); ++i) (*units)[i]->ProcessAllOrderStacks();
}

void GE_Level::CleanupUnitLists() {
  // Must come first: the snapshot taken below would otherwise hold units that this call frees.
  DeallocRemoveList();
  GEUnitList* ordr = UnitList(HasOrdersList::kID);
  if (ordr == nullptr || ordr->Size() == 0) return;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(ordr->GetUnitListVector());
  for (size_t i = 0; i < units->entries(); ++i) {
    GenUnit* u = (*units)[i];
    if (u->HasOrders()) continue;
    u->ClearOnQuickList(HasOrdersList::kMark);
    u->RemoveFromList(HasOrdersList::kID);
  }
}

void GE_Level::DeallocAllUnits() {
  if (GEUnitList* all = UnitList()) all->DeallocAll();
}

void GE_Level::CallUnitListScript(ObjList* list, int32_t script, int32_t reason) {
  auto* units = dynamic_cast<GEUnitList*>(list);
  if (units == nullptr) return;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> snapshot(units->GetUnitListVector());
  ScriptCallEntry* entry = GE_OrderProcessor::GetBuiltInUnitScript(script);
  for (size_t i = 0; i < snapshot->entries(); ++i)
    GE_OrderProcessor::CallUnitScript(this, (*snapshot)[i], entry, reason);
}

// Does its work once, then the flag makes later calls return at once. The result is 1 in every
// case.
int32_t GE_Level::RestoreCalculatedViewData() {
  if (mCalculatedViewDataValid) return 1;
  if (GEUnitList* all = UnitList()) {
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(all->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i) (*units)[i]->_RestoreCalculatedViewData();
  }
  mCalculatedViewDataValid = 1;
  return 1;
}

void GE_Level::DisposeObject(GenUnit* unit) {
  // Before the delete, because the lists are searched by the identifier read from the unit.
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
    // Noted before SetupAI can give the unit an agent, so the birth script runs for units that had
    // none and is not repeated for the rest.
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
  // Cleared after the units have updated, so they can still see which cells changed during the
  // tick.
  if (mpMap) mpMap->ClearVisibilityDirty();
}

GenUnit* GE_Level::GetUnitIndexed(int32_t index) {
  GEUnitList* all = UnitList();
  return all ? all->GetIndexed_Deref(index) : nullptr;
}

// ---- identifiers

uint32_t GE_Level::GetGlobalUnitUniqueID() {
  ++mGlobalSeed;
  // Global identifiers run from 1 to 0x7FFFFFFF; the next step would set the top bit, so counting
  // restarts at 1, skipping 0, which means no unit.
  if (static_cast<int32_t>(mGlobalSeed) < 0) mGlobalSeed = 1;
  return mGlobalSeed;
}

uint32_t GE_Level::GetLocalUnitUniqueID() {
  ++mLocalSeed;
  // After 0xFFFFFFFF the seed wraps to 0, which falls in the global range and is sent back to
  // 0x80000000.
  if (mLocalSeed <= kLastGlobalUnitID) mLocalSeed = 0x80000000u;
  return mLocalSeed;
}

// ---- lists

GEUnitList* GE_Level::UnitList() { return UnitList(3); }

GEUnitList* GE_Level::UnitList(uint32_t id) {
  // Null also when the identifier belongs to a list that does not hold units, so callers need just
  // the one check.
  return mpObjLists ? dynamic_cast<GEUnitList*>(mpObjLists->FindID_Deref(id)) : nullptr;
}

bool GE_Level::AddObjList(ObjList* list) {
  if (mpObjLists == nullptr || list == nullptr) return false;
  // A list with the same identifier is taken out first, so a lookup by identifier cannot find the
  // old one.
  if (ObjList* old = mpObjLists->FindID_Deref(list->GetID())) mpObjLists->Remove(old);
  return mpObjLists->Add(list);
}

void GE_Level::RemoveObjList(ObjList* list) {
  if (mpObjLists && list) mpObjLists->Remove(list);
}

void GE_Level::RemoveObjList(uint32_t id) {
  if (ObjList* list = mpObjLists ? mpObjLists->FindID_Deref(id) : nullptr) mpObjLists->Remove(list);
}

// Takes lists out one at a time, asking for the first afresh because each removal changes the
// container. Afterwards UnitList returns null until InitCommon makes a new container.
void GE_Level::RemoveAllObjLists() {
  if (mpObjLists == nullptr) return;
  while (mpObjLists->Count() > 0) mpObjLists->Remove(*mpObjLists->Begin());
  delete mpObjLists;
  mpObjLists = nullptr;
}

// ---- copying

int32_t GE_Level::CopyDataTo(GE_Level* target, COPY_TYPE type) {
  if (type != COPY_ALL || target == nullptr) return 1;
  // Lighting goes first because copying the map computes its intensities from the target's light.
  // The units come last, when the map and path grid they stand on exist.
  target->SetupLighting(&mLight);
  target->CopyMapFrom(mpMap, mTerrainID);
  target->CopyPathGridFrom(mpPathGrid);
  target->CopyObjListsFrom(mpObjLists);
  return 1;
}

// The caller owns the result. For a type other than COPY_ALL it is an initialised but empty level.
GE_Level* GE_Level::Copy(COPY_TYPE type) {
  auto* copy = new GE_Level;
  // The copied units need list 3 and the draw list to land in.
  copy->InitCommon();
  CopyDataTo(copy, type);
  return copy;
}

int32_t GE_Level::CopyMapFrom(Map* map, uint32_t textureSetID) {
  if (map == nullptr) return 0;
  SetMap(new IsoMap(map));
  // With 0 no terrain is looked up, so mTerrainID is set by hand below.
  InitMap(0);
  mTerrainID = textureSetID;
  return 1;
}

int32_t GE_Level::CopyPathGridFrom(PathGrid* grid) {
  // Only the dimensions are taken over; the target gets a newly built grid.
  return grid ? CreatePathGrid(grid->GetWidth(), grid->GetHeight()) : 0;
}

int32_t GE_Level::CopyObjListsFrom(ObjListList* lists) {
  auto* all = lists ? dynamic_cast<GEUnitList*>(lists->FindID_Deref(kAllUnitsListID)) : nullptr;
  if (all == nullptr) return 1;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(all->GetUnitListVector());
  for (size_t i = 0; i < units->entries(); ++i) {
    // Each copy is filed under the identifier it came with, not a new one. Unlike in AllocUnit, no
    // birth script is run; a unit that yields no copy is skipped.
    GenUnit* copy = (*units)[i]->Copy();
    if (copy == nullptr) continue;
    copy->Object().mpLevel = this;
    copy->RecalcRects(true);
    if (mpDrawList) mpDrawList->Update(copy);
    if (mpObjLists) mpObjLists->AddToAllLists(copy->GetID(), copy);
    copy->AttachDesc(copy->Object().mDescID);
    copy->SetupIMAG(0xFFFFFFFFu);
    copy->SetupAI(false);
  }
  return 1;
}

// ---- world

int32_t GE_Level::CreateMap(int32_t width, int32_t height, uint32_t textureSetID) {
  const int32_t cellsX = CeilDiv(width, 32);
  const int32_t cellsY = CeilDiv(height, 32);
  // A map needs a cell; none is a fatal check of the map.
  if (cellsX <= 0 || cellsY <= 0) return 0;
  // The table carries the identifier, so a level made with a texture image
  // rather than a terrain description can load it.
  ZVExID texture;
  texture.id = textureSetID;
  SetMap(new IsoMap(cellsX, cellsY, &texture));
  InitMap(textureSetID);
  return 1;
}

int32_t GE_Level::InitMap(uint32_t textureSetID) {
  if (mpMap == nullptr) return 0;
  // Both 0 and 0xFFFFFFFF mean that no terrain is named. The result of ChangeTerrain is not
  // needed: on failure it leaves the texture table alone.
  if (textureSetID != 0 && textureSetID != 0xFFFFFFFFu) ChangeTerrain(textureSetID);
  else mpMap->TextureTable().Load(nullptr);
  mpMap->CalculateIntensities(&mLight, nullptr);
  return 1;
}

int32_t GE_Level::CreatePathGrid(int32_t columns, int32_t rows) {
  SetPathGrid(new PathGrid(columns, rows));
  return 1;
}

bool GE_Level::ChangeTerrain(uint32_t terrainID) {
  GameDescData* desc = gpTerrainTypeList != nullptr ? gpTerrainTypeList->Find(terrainID) : nullptr;
  // A record without a terrain engine part names no image: as good as missing.
  auto* engine = desc != nullptr ? dynamic_cast<TerrainDesc_Engine*>(desc->GetEnginePart()) : nullptr;
  if (engine == nullptr) return false;
  // Written only once the record has proved usable, so a failed change leaves the level as it was.
  // Without a map the identifier alone is kept.
  mTerrainID = terrainID;
  if (mpMap != nullptr) mpMap->TextureTable().Load(&engine->mTextureImage);
  return true;
}


void GE_Level::SetMap(Map* map) {
  // The level owns its map; setting the same pointer again must not delete it. The draw list and
  // path grid setters keep the same rule.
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
  // The light is copied, so the caller's may go away. An existing map keeps its intensities until
  // they are calculated again, as InitMap does.
  mLight = light ? *light : gPlayDefaultLighting;
  GLLight_SetVector(&mLight, &mLight.vector);
}
