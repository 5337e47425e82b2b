// The game's level: its fields, lists, factory, placeholders, periodic
// hit-point pass and the disabled-type record.

#include "game_level.h"

#include <algorithm>
#include <memory>

#include "bstream.h"
#include "gamesynctick.h"
#include "ge_globaldata.h"
#include "ge_gplhost.h"
#include "ge_managers.h"
#include "gamecontroller.h"
#include "gs_player.h"
#include "builddependencies.h"
#include "gpldispatcherhandle.h"
#include "gs_unit.h"
#include "zverror.h"
#include "zvimage.h"
#include "zvlibmanager.h"

namespace {

// The game controller's local player; the level's while it has none.
int32_t LocalPlayer(GE_Level* level) {
  if (GS_Player* player = GameController::Instance()->GetLocalPlayer()) return player->GetIndex();
  return level->GetLocalPlayerID();
}

}  // namespace

// ---------------------------------------------------------------- GS_Level

GS_Level::GS_Level(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light)
    : GE_Level(width, height, textureSetID, light) {
  InitObjectLists();
  LoadUnderlay(ZVMakeID("AVn1"), 1);
  LoadUnderlay(ZVMakeID("AVn2"), 2);
  LoadUnderlay(ZVMakeID("AVn8"), 3);
  LoadUnderlay(ZVMakeID("AVn9"), 4);
}

GS_Level::GS_Level() : GE_Level() {
  InitObjectLists();
  LoadUnderlay(ZVMakeID("AVn1"), 1);
}

GS_Level::~GS_Level() = default;

void GS_Level::LoadUnderlay(uint32_t imageID, uint32_t key) {
  // Without resource libraries (tools, tests) there is nothing to load.
  if (!ZVLibManager::IsActive()) return;
  // The level holds a reference for as long as it keeps the image: the
  // image cache's sweeps (the periodic collector, the flush, the LRU trim
  // when another image goes) pass over referenced entries only, and the
  // held image is read without touching its time stamp. ~GE_Level gives
  // the reference back. Data of the type that is no image is not held.
  ZVImage* image = ZVImage::Load(nullptr, imageID);
  if (image && !HeldData().Add(key, image)) ZVLibManager::Instance()->DisposeDataHandle(image, true);
}

GE_Player* GS_Level::CreatePlayer(int32_t index) {
  if (static_cast<uint32_t>(index) >= kMaxPlayers) return nullptr;
  delete mpPlayers[index];
  auto* player = new GS_Player;
  mpPlayers[index] = player;
  player->SetIndex(index);
  player->networkID = 0;
  return player;
}

GenUnit* GS_Level::AllocEmptyUnit(int32_t kind, uint32_t descID) { return GS_AllocEmptyUnit(this, kind, descID); }

void GS_Level::SetupUnitAI(bool force) {
  if (GS_CheckFlags(GSLEVEL_AI_SETUP) && !force) return;
  GE_Level::SetupUnitAI(false);
  GS_SetFlags(GSLEVEL_AI_SETUP);
}

GE_Level* GS_Level::Copy(COPY_TYPE type) {
  auto* copy = new GS_Level;
  CopyDataTo(copy, type);
  return copy;
}

void GS_Level::InitObjectLists() {
  goal = 0;
  goalValue = 0;
  lastHPDeltaTick = 0;
  hpDeltaCycle = 0;
  gsLevelFlags = 0;
  hpDeltaPeriod = 10000;
  poisonInterval = 5;
  healingInterval = 5;
  // The game's list of all units takes the engine's place first: the
  // engine's lists are fed from list 3 and must not keep the one replaced.
  if (!dynamic_cast<AllUnitsList*>(UnitList(GS_LIST_ALLUNITS))) InitUnitList(this);
  GE_Level::InitObjectLists();
  InitBuildingList(this);
  InitVehicleList(this);
  InitTerrainFeatureList(this);
  InitRewardFlagList(this);
  InitMessageFlagList(this);
  InitOffMapLairList(this);
  InitVisibleUnitsLists(this);
}


void GS_Level::InitHPDeltaPeriod() {
  lastHPDeltaTick = 0;
  hpDeltaCycle = 0;
  hpDeltaPeriod = GplExpressionHandle(ZVString("#PeriodicHPDeltaPeriod")).GetIntegerResult();
  poisonInterval = GplExpressionHandle(ZVString("#PoisonInterval")).GetIntegerResult();
  healingInterval = GplExpressionHandle(ZVString("#HealingInterval")).GetIntegerResult();
}

void GS_Level::PeriodicHPDelta() {
  const uint32_t now = gGameSyncTick;
  if (now - lastHPDeltaTick < static_cast<uint32_t>(hpDeltaPeriod)) return;
  lastHPDeltaTick = now;
  // Both intervals come from script constants: at least 1 keeps the modulo
  // defined whatever the data says.
  const int32_t modulo = std::max({poisonInterval, healingInterval, int32_t{1}});
  hpDeltaCycle = static_cast<int32_t>((static_cast<int64_t>(hpDeltaCycle) + 1) % modulo);
  for (uint32_t id : {uint32_t{GS_LIST_VEHICLES}, uint32_t{GS_LIST_BUILDINGS}}) {
    GEUnitList* list = UnitList(id);
    if (!list) continue;
    // A snapshot: a unit that dies of its poison leaves the lists.
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i)
      static_cast<GSUnit*>((*units)[i])->PeriodicHPDelta(hpDeltaCycle, poisonInterval, healingInterval);
  }
}

bool GS_Level::CheckDependencies(int32_t player, uint32_t type, ZVIDDependencyList& missing) {
  return BuildDependencies_UpdateExistingBuildings(player, type, missing);
}

GE_Level* GS_ServerLevel() {
  GE_Level* level = gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr;
  return level != nullptr ? level : GE_GplHost::GetServerLevel();
}

GE_Level* GS_ClientLevel() {
  GE_Level* level = gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr;
  return level != nullptr ? level : GS_ServerLevel();
}

GE_Level* GS_Level_Create(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light) {
  return new GS_Level(width, height, textureSetID, light);
}

void GS_Level_InstallFactory() { Level_SetFactory(GS_Level_Create); }

// ---------------------------------------------------------------- placeholders

// A placeholder exists on the sending machine only: it takes a local
// identifier, so the units every machine makes keep the same identifiers.
constexpr int32_t kPlaceholderFlags = GEUNIT_LOCAL_ID;

uint32_t GS_Level::GetGlobalUnitUniqueID() {
  // Each range holds 2^31 identifiers: the bound only keeps a level that
  // holds them all from looping for ever.
  uint32_t id = GE_Level::GetGlobalUnitUniqueID();
  for (uint32_t tries = 0; FindUnitID(id) != nullptr && tries < kLastGlobalUnitID; ++tries)
    id = GE_Level::GetGlobalUnitUniqueID();
  return id;
}

uint32_t GS_Level::GetLocalUnitUniqueID() {
  uint32_t id = GE_Level::GetLocalUnitUniqueID();
  for (uint32_t tries = 0; FindUnitID(id) != nullptr && tries < kLastGlobalUnitID; ++tries)
    id = GE_Level::GetLocalUnitUniqueID();
  return id;
}

uint32_t CreatePlaceholderBuilding(GE_Level* level, ZVPoint position) {
  auto* gsLevel = dynamic_cast<GS_Level*>(level);
  // One placeholder building at a time: a second request is refused before
  // anything is allocated.
  if (!gsLevel || gsLevel->GS_CheckFlags(GSLEVEL_PLACEHOLDER)) return 0;
  GenUnit* unit = level->AllocUnit(0, ZVMakeID("ABA0"), 0, 64, position, LocalPlayer(level), kPlaceholderFlags);
  if (!unit) return 0;
  gsLevel->GS_SetFlags(GSLEVEL_PLACEHOLDER);
  unit->SetupData(false);
  return unit->GetID();
}

uint32_t CreatePlaceholderSpell(GE_Level* level, ZVPoint position) {
  if (!level) return 0;
  GenUnit* unit = level->AllocUnit(1, ZVMakeID("XL00"), 0, 64, position, LocalPlayer(level), kPlaceholderFlags);
  if (!unit) return 0;
  unit->SetupData(false);
  return unit->GetID();
}

void DeletePlaceholder(GE_Level* level, uint32_t id) {
  if (!level || id == 0) return;
  GenUnit* unit = level->FindUnitID(id);
  if (!unit) return;
  if (unit->GetDescID() == ZVMakeID("ABA0")) {
    auto* gsLevel = dynamic_cast<GS_Level*>(level);
    if (!gsLevel || !gsLevel->GS_CheckFlags(GSLEVEL_PLACEHOLDER)) debugfail(__LINE__, "game_level");
    gsLevel->GS_ResetFlags(GSLEVEL_PLACEHOLDER);
  }
  unit->Dealloc();
}

// ---------------------------------------------------------------- the disabled-type record

int32_t GS_WriteDisabledUnitTypes(obstream* out, const GS_Level& level) {
  const std::set<uint32_t>& types = level.DisabledUnitTypes();
  int32_t err = out->WriteLONG(static_cast<int32_t>(types.size()));
  for (uint32_t type : types) {
    if (err) break;
    err = out->WriteZVID(type);
  }
  return err;
}

int32_t GS_ReadDisabledUnitTypes(ibstream* in, GS_Level* level) {
  if (!level) return 0;
  int32_t count = 0;
  int32_t err = in->ReadLONG(&count);
  if (err) return err;
  // A damaged save may claim any count: never loop past what the stream
  // still holds (the read then fails with the stream's own error).
  const int32_t size = in->size();
  const int32_t at = in->tellg();
  int64_t limit = count;
  if (size >= 0 && at >= 0) limit = std::min<int64_t>(count, (size - at) / 4 + 1);
  for (int64_t i = 0; i < limit; ++i) {
    uint32_t type = 0;
    err = in->ReadZVID(&type);
    if (err) return err;
    level->DisableUnitType(type);
  }
  return 0;
}
