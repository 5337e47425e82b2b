// Game description records and lists, as the engine reads them.

#include "gamedesc.h"

#include <cstring>

#include "flagbitmap.h"
#include "zvclock.h"

// Holds the game's description records in lists found through global pointers, and answers
// questions about unit footprints and sound limits. The pointers are null until the matching Init
// function runs and again after GE_DescManagers_Release; a list owns the records added to it. A
// unit's footprint rectangles, polygon and bitmap are worked out at the first request, and bits in
// mComputed tell which are current. Sounds share group counters: IncPlayCount and DecPlayCount
// keep them, and CanPlay tests them.
GE_UnitDescList* gpUnitTypeList = nullptr;
GameDescList* gpSoundTypeList = nullptr;
GameDescList* gpActionTypeList = nullptr;
GE_TerrainDescList* gpTerrainTypeList = nullptr;
GameDescList* gpMoveTypeList = nullptr;
GameDescList* gpExplosionTypeList = nullptr;
GameDescList* gpWeaponTypeList = nullptr;
GameDescList* gpFactionTypeList = nullptr;

// The buffer must hold the name's length plus one byte for the terminator, which the returned
// length leaves out.
int32_t GameDescData::GetShortName(char* buffer) const {
  const int32_t n = mShortName.length();
  std::memcpy(buffer, mShortName.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// ---- unit engine parts

CommonUnitDesc_Engine::~CommonUnitDesc_Engine() { delete mpFootprintBitmap; }

ZVLRect CommonUnitDesc_Engine::GetFootprintRect() {
  if ((mComputed & kFootprintRectComputed) == 0) RecalcFootprintRect();
  return mFootprintRect;
}

// One bit covers both rectangles because SetFootprint stores them together, so either getter may
// be the first to trigger the calculation.
ZVLRect CommonUnitDesc_Engine::GetFootprintPathGridRect() {
  if ((mComputed & kFootprintRectComputed) == 0) RecalcFootprintRect();
  return mFootprintPathGridRect;
}

const std::vector<ZVPoint>& CommonUnitDesc_Engine::GetFootprintPoly() {
  if ((mComputed & kFootprintPolyComputed) == 0) RecalcFootprintPoly();
  return mFootprintPoly;
}

const FlagBitmap* CommonUnitDesc_Engine::GetFootprintPolyBitmap() {
  if ((mComputed & kFootprintBitmapComputed) == 0) RecalcFootprintPolyBitmap();
  return mpFootprintBitmap;
}

// The polygon is the footprint rectangle's outline, clockwise from the
// top-left corner.
void CommonUnitDesc_Engine::RecalcFootprintPoly() {
  const ZVLRect r = GetFootprintRect();
  mFootprintPoly = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  mComputed |= kFootprintPolyComputed;
}

// Every path cell of the footprint is set.
void CommonUnitDesc_Engine::RecalcFootprintPolyBitmap() {
  const ZVLRect r = GetFootprintPathGridRect();
  delete mpFootprintBitmap;
  mpFootprintBitmap = nullptr;
  // Set before the early returns, so a footprint that yields no bitmap is not worked out again at
  // each request.
  mComputed |= kFootprintBitmapComputed;
  if (ZVRect_IsEmpty(r)) return;
  // Widened before subtracting, since corners at -2,000,000,000 and 2,000,000,000 are
  // 4,000,000,000 apart, more than 32 bits signed can hold.
  const int64_t w = static_cast<int64_t>(r.right) - r.left;
  const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
  if (w > 4096 || h > 4096) return;  // no footprint is that large
  mpFootprintBitmap = new FlagBitmap(static_cast<int32_t>(w), static_cast<int32_t>(h));
  if (mpFootprintBitmap->bits == nullptr) return;
  std::memset(mpFootprintBitmap->bits, 0xFF,
              static_cast<size_t>(mpFootprintBitmap->rowBytes) * static_cast<size_t>(mpFootprintBitmap->height));
  mpFootprintBitmap->originX = r.left;
  mpFootprintBitmap->originY = r.top;
}

void CommonUnitDesc_Engine::SetFootprint(const ZVLRect& world, const ZVLRect& pathCells) {
  mFootprintRect = world;
  mFootprintPathGridRect = pathCells;
  // A plain assignment drops the polygon and bitmap bits, so both are rebuilt from the new
  // rectangles when next asked for.
  mComputed = kFootprintRectComputed;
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
  // Stopping at zero keeps a surplus call from upsetting the limit test in CanPlay.
  if (g && g->mPlayCount > 0) --g->mPlayCount;
}

SoundDesc_General_Engine* SoundDesc::GetGeneral() const {
  return dynamic_cast<SoundDesc_General_Engine*>(GetEnginePart());
}

// A phase of no known group plays freely.
bool SoundDesc::CanPlay(uint32_t phase) {
  SoundDesc_General_Engine* e = GetGeneral();
  SoundPhase* p = e ? e->GetPhase(phase) : nullptr;
  if (p == nullptr) return false;
  GE_SoundGroupDesc* g = GE_SoundGroupDescList::Instance()->Find(p->mGroup);
  if (g == nullptr) return true;
  if (g->mPlayCount >= g->mMaxPlays) return false;
  // The first play skips the delay, as there is no earlier time to measure from. With mMinDelay
  // 500 and a last play at 10000, tick 10499 is refused and 10500 passes.
  return !g->mPlayed || ZVMilliTick() - g->mLastPlay >= g->mMinDelay;
}

bool SoundDesc::CanQueue(uint32_t phase) {
  SoundDesc_General_Engine* e = GetGeneral();
  SoundPhase* p = e ? e->GetPhase(phase) : nullptr;
  if (p == nullptr) return false;
  // Tested before the group lookup, so the flag also works for a phase without a known group,
  // which is otherwise refused here though CanPlay allows it.
  if (p->mFlags & SoundPhase::kAlwaysQueueable) return true;
  GE_SoundGroupDesc* g = GE_SoundGroupDescList::Instance()->Find(p->mGroup);
  return g && g->mQueue;
}

// ---- lists

void GameDescList::Add(GameDescData* record) {
  // The list takes ownership, and a record whose id is already present replaces the earlier one.
  if (record) mRecords[record->mID].reset(record);
}

GameDescData* GameDescList::Find(uint32_t id) const {
  // Looking up with find adds no empty entry for an unknown id; FindName relies on that, as it
  // dereferences the records it passes.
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
void MakeList(List*& list) {
  if (list == nullptr) list = new List;
}

template <typename List>
void DropList(List*& list) {
  delete list;
  // Nulling the pointer lets a later Init make a new list and a second release do nothing.
  list = nullptr;
}

}  // namespace

void GE_MoveDescManager_Init() { MakeList(gpMoveTypeList); }
void GE_ExplosionDescManager_Init() { MakeList(gpExplosionTypeList); }
void GE_WeaponDescManager_Init() { MakeList(gpWeaponTypeList); }
void GE_ActionDescManager_Init() { MakeList(gpActionTypeList); }
void GE_UnitDescManager_Init() { MakeList(gpUnitTypeList); }
void GE_TerrainDescManager_Init() { MakeList(gpTerrainTypeList); }
void GE_FactionDescManager_Init() { MakeList(gpFactionTypeList); }
void GE_SoundDescManager_Init() { MakeList(gpSoundTypeList); }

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
