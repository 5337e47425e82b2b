// Game description records and lists, as the engine reads them.

#include "gamedesc.h"

#include <cstring>
#include <utility>

#include "flagbitmap.h"
#include "footprintrectmanager.h"
#include "ge_managers.h"
#include "zvclock.h"
#include "zverror.h"

GE_UnitDescList* gpUnitTypeList = nullptr;
GameDescList* gpSoundTypeList = nullptr;
GameDescList* gpActionTypeList = nullptr;
GE_TerrainDescList* gpTerrainTypeList = nullptr;
GameDescList* gpMoveTypeList = nullptr;
GameDescList* gpExplosionTypeList = nullptr;
GameDescList* gpWeaponTypeList = nullptr;
GameDescList* gpFactionTypeList = nullptr;

int32_t GameDescData::GetShortName(char* buffer) const {
  const int32_t n = mShortName.length();
  std::memcpy(buffer, mShortName.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// ---- unit engine parts

namespace {

constexpr uint32_t kFootprintImageSet = 8;

// World units to path cells (16 units), rounding down and up.
int32_t CellDown(int32_t v) {
  const int64_t w = v;
  return static_cast<int32_t>(w >= 0 ? w / 16 : -((-w + 15) / 16));
}
int32_t CellUp(int32_t v) {
  const int64_t w = v;
  return static_cast<int32_t>(w >= 0 ? (w + 15) / 16 : -(-w / 16));
}

}  // namespace

CommonUnitDesc_Engine::~CommonUnitDesc_Engine() {
  delete mpFootprintBitmap;
  delete[] mpDestinationPolys;
}

ZVLRect CommonUnitDesc_Engine::GetFootprintRect() {
  if (!FootprintRectValid()) RecalcFootprintRect();
  return mFootprintRect;
}

ZVLRect CommonUnitDesc_Engine::GetFootprintPathGridRect() {
  if (!FootprintRectValid()) RecalcFootprintRect();
  return mFootprintPathGridRect;
}

const ZVImagePointArray& CommonUnitDesc_Engine::GetFootprintPoly() {
  if (!FootprintPolyValid()) RecalcFootprintPoly();
  return mFootprintPoly;
}

const FlagBitmap* CommonUnitDesc_Engine::GetFootprintPolyBitmap() {
  if (!FootprintPolyBitmapValid()) RecalcFootprintPolyBitmap();
  return mpFootprintBitmap;
}

int32_t CommonUnitDesc_Engine::GetDestinationPolyCount() {
  if (!DestinationPolyValid()) RecalcDestinationPoly();
  return mDestinationPolyCount;
}

const ZVImagePointArray& CommonUnitDesc_Engine::GetDestinationPoly(int32_t index) {
  if (!DestinationPolyValid()) RecalcDestinationPoly();
  if ((mEngineFlags & IsDirectionless) == 0) return mpDestinationPolys[0];
  if (index < 0 || index >= mDestinationPolyCount) debugfail(215, "commonunit_desc");
  return mpDestinationPolys[index];
}

// The image stays the one source: with no point set the polygon is empty.
void CommonUnitDesc_Engine::RecalcFootprintPoly() {
  mFootprintPoly = ZVImagePointArray();
  FootprintRectManager::Instance()->PointArrayFromIMAGID(mImageID, &mFootprintPoly, kFootprintImageSet, 0,
                                                         ZVImageFrameList::RECT_0);
  mValid |= kFootprintPolyValid;
}

void CommonUnitDesc_Engine::RecalcFootprintRect() {
  if (!FootprintPolyValid()) RecalcFootprintPoly();
  // A missing image leaves the rectangle as it was.
  if (mFootprintPoly.GetCount() > 0)
    mFootprintPoly.GetBounds(&mFootprintRect);
  else
    FootprintRectManager::Instance()->RectFromIMAGID(mImageID, &mFootprintRect, kFootprintImageSet, 0);
  mFootprintPathGridRect = ZVLRect{CellDown(mFootprintRect.left), CellDown(mFootprintRect.top),
                                   CellUp(mFootprintRect.right), CellUp(mFootprintRect.bottom)};
  mValid |= kFootprintRectValid;
}

void CommonUnitDesc_Engine::RecalcFootprintPolyBitmap() {
  if (!FootprintPolyValid()) RecalcFootprintPoly();
  if (mFootprintPoly.GetCount() > 0) {
    FootprintRectManager::Instance()->BitmapFromPointArray(mFootprintPoly, mpFootprintBitmap);
  } else {
    delete mpFootprintBitmap;
    mpFootprintBitmap = nullptr;
  }
  mValid |= kFootprintPolyBitmapValid;
}

void CommonUnitDesc_Engine::RecalcDestinationPoly() {
  FootprintRectManager* manager = FootprintRectManager::Instance();
  delete[] mpDestinationPolys;
  mpDestinationPolys = nullptr;
  if ((mEngineFlags & IsDirectionless) == 0) {
    mpDestinationPolys = new ZVImagePointArray[1];
    mDestinationPolyCount = 1;
    manager->PointArrayFromIMAGID(mImageID, mpDestinationPolys, kFootprintImageSet, 0, ZVImageFrameList::RECT_1);
  } else {
    mDestinationPolyCount =
        manager->PointArrayFromIMAGID(mImageID, &mpDestinationPolys, kFootprintImageSet, ZVImageFrameList::RECT_1);
  }
  mValid |= kDestinationPolyValid;
}

void CommonUnitDesc_Engine::SetFootprint(const ZVLRect& world, const ZVLRect& pathCells) {
  mFootprintRect = world;
  mFootprintPathGridRect = pathCells;
  mValid |= kFootprintRectValid;
}

ParticleSystemDesc_Engine::ParticleSystemDesc_Engine() : mProperties(ZV3D_PS_Properties_t::Defaults()) {}

// ---- sounds

SoundPhase* SoundDesc_General_Engine::GetPhase(uint32_t id) {
  for (SoundPhase& p : mPhases)
    if (p.mID == id) return &p;
  return nullptr;
}

SoundPhase* SoundDesc_General_Engine::GetIndexedPhase(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(mPhases.size())) return nullptr;
  return &mPhases[static_cast<size_t>(index)];
}

namespace {
GE_SoundGroupDescList* gSoundGroups = nullptr;
}  // namespace

GE_SoundGroupDescList* GE_SoundGroupDescList::Instance() {
  if (gSoundGroups == nullptr) gSoundGroups = new GE_SoundGroupDescList;
  return gSoundGroups;
}

void GE_SoundGroupDescList::DeleteInstance() {
  delete gSoundGroups;
  gSoundGroups = nullptr;
}

GE_SoundGroupDesc* GE_SoundGroupDescList::Find(uint32_t id) {
  auto it = mGroups.find(id);
  return it == mGroups.end() ? nullptr : &it->second;
}

void GE_SoundGroupDescList::IncPlayCount(uint32_t id) {
  GE_SoundGroupDesc* g = Find(id);
  if (g == nullptr) return;
  ++g->mPlayCount;
  g->mLastPlay = ZVMilliTick();
  g->mPlayed = true;
}

void GE_SoundGroupDescList::DecPlayCount(uint32_t id) {
  GE_SoundGroupDesc* g = Find(id);
  if (g && g->mPlayCount > 0) --g->mPlayCount;
}

SoundDesc* SoundDesc::Find(uint32_t id) {
  if (id == 0 || gpSoundTypeList == nullptr) return nullptr;
  return dynamic_cast<SoundDesc*>(gpSoundTypeList->Find(id));
}

SoundDesc_General_Engine* SoundDesc::GetGeneral() const {
  return dynamic_cast<SoundDesc_General_Engine*>(GetEnginePart());
}

SoundPhase* SoundDesc::FindPhase(uint32_t phase) const {
  SoundDesc_General_Engine* e = GetGeneral();
  if (e == nullptr) return nullptr;
  return phase == 0 ? e->GetIndexedPhase(0) : e->GetPhase(phase);
}

bool SoundDesc::CanPlay(uint32_t phase) {
  SoundPhase* p = FindPhase(phase);
  if (p == nullptr) return false;
  GE_SoundGroupDesc* g = GE_SoundGroupDescList::Instance()->Find(p->mGroup);
  if (g == nullptr) return true;
  if (g->mPlayCount >= g->mMaxPlays) return false;
  return !g->mPlayed || ZVMilliTick() - g->mLastPlay >= g->mMinDelay;
}

bool SoundDesc::CanQueue(uint32_t phase) {
  SoundPhase* p = FindPhase(phase);
  if (p == nullptr) return false;
  if (p->mFlags & SoundPhase::kAlwaysQueueable) return true;
  GE_SoundGroupDesc* g = GE_SoundGroupDescList::Instance()->Find(p->mGroup);
  return g && g->mQueue;
}

// ---- lists

void GameDescList::Add(GameDescData* record) {
  if (record) mRecords[record->mID].reset(record);
}

GameDescData* GameDescList::Find(uint32_t id) const {
  auto it = mRecords.find(id);
  return it == mRecords.end() ? nullptr : it->second.get();
}

GameDescData* GameDescList::FindName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& r : mRecords)
    if (r.second->mShortName.compareTo(name, ZVString::ignoreCase) == 0) return r.second.get();
  return nullptr;
}

namespace {

template <typename List>
void MakeList(List*& list, const char* name) {
  GE_LogManagerCall(name);
  if (list == nullptr) list = new List;
}

template <typename List>
void DropList(List*& list) {
  delete list;
  list = nullptr;
}

}  // namespace

void GE_MoveDescManager_Init() { MakeList(gpMoveTypeList, "GE_MoveDescManager_Init"); }
void GE_ExplosionDescManager_Init() { MakeList(gpExplosionTypeList, "GE_ExplosionDescManager_Init"); }
void GE_WeaponDescManager_Init() { MakeList(gpWeaponTypeList, "GE_WeaponDescManager_Init"); }
void GE_ActionDescManager_Init() { MakeList(gpActionTypeList, "GE_ActionDescManager_Init"); }
void GE_UnitDescManager_Init() { MakeList(gpUnitTypeList, "GE_UnitDescManager_Init"); }
void GE_TerrainDescManager_Init() { MakeList(gpTerrainTypeList, "GE_TerrainDescManager_Init"); }
void GE_FactionDescManager_Init() { MakeList(gpFactionTypeList, "GE_FactionDescManager_Init"); }
void GE_SoundDescManager_Init() { MakeList(gpSoundTypeList, "GE_SoundDescManager_Init"); }

void GE_DescManagers_Release() {
  DropList(gpMoveTypeList);
  DropList(gpExplosionTypeList);
  DropList(gpWeaponTypeList);
  DropList(gpActionTypeList);
  DropList(gpUnitTypeList);
  DropList(gpTerrainTypeList);
  DropList(gpFactionTypeList);
  DropList(gpSoundTypeList);
  GE_SoundGroupDescList::DeleteInstance();
}

GameDescManager* GameDescManager::Instance() {
  if (sInstance == nullptr) {
    GE_LogManagerCall("GameDescManager made");
    sInstance = new GameDescManager;
  }
  return sInstance;
}

void GameDescManager::SetInstance(GameDescManager* manager) {
  if (manager == sInstance) return;
  delete std::exchange(sInstance, manager);
}
