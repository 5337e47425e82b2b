#include "isodrawlist.h"

#include <algorithm>
#include <limits>
#include <new>

#include "gamedesc.h"
#include "ge_classcast.h"
#include "ge_unit.h"
#include "isocamera.h"
#include "isounitimg.h"
#include "zverror.h"
#include "zvimageset.h"
#include "zvmempool.h"

namespace {

// Keys come from positions and from image data: the sum saturates rather
// than wraps, so an absurd offset still sorts to an end.
int32_t AddKey(int32_t key, int32_t offset) {
  const int64_t sum = int64_t{key} + offset;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// View pixels to 16.16 cells along y. A camera whose scale is not set yet
// has no depth factor; dividing by it would send every offset part to an
// end of the list.
int32_t DepthOffsetKey(int32_t viewPixels) {
  const float sy = gpIsoCamera ? gpIsoCamera->projection.sy : 0.0f;
  if (sy == 0.0f) return 0;
  return IsoTruncate(static_cast<float>(viewPixels) / sy * 65536.0f);
}

}  // namespace

// ---------------------------------------------------------------- pool

IsoDrawEntryMemPool::IsoDrawEntryMemPool(int32_t entriesPerBlock)
    : ArrayPool(entriesPerBlock, static_cast<int32_t>(sizeof(IsoObjYEntry))) {}

IsoDrawEntryMemPool::~IsoDrawEntryMemPool() { DeallocAllBlocks(); }

IsoObjYEntry* IsoDrawEntryMemPool::NewIsoObjYEntry() {
  void* array = AllocArray();
  return array ? new (array) IsoObjYEntry : nullptr;
}

// The entry is trivially destructible: the array goes back as it is.
void IsoDrawEntryMemPool::DeleteIsoObjYEntry(IsoObjYEntry* entry) { DeallocArray(entry); }

void* IsoDrawEntryMemPool::AllocBlock(size_t bytes) { return AllocMPPtr(bytes); }

void IsoDrawEntryMemPool::DeallocBlock(void* block) { DeallocMPPtr(block); }

// ---------------------------------------------------------------- list

IsoDrawList::IsoDrawList(int32_t expectedCount, int32_t entriesPerBlock) : mPool(entriesPerBlock) {
  if (expectedCount < 0) expectedCount = 1000;
  for (int32_t i = expectedCount / 250; i > 0; --i) mPool.Inflate();
}

IsoDrawList::~IsoDrawList() = default;

void IsoDrawList::Clear() {
  for (IsoObjYEntry* e = mpFirst; e;) {
    IsoObjYEntry* next = e->mpNext;
    mPool.DeleteIsoObjYEntry(e);
    e = next;
  }
  mpFirst = mpLast = nullptr;
  mCount = 0;
}

void IsoDrawList::Remove(UnitIMGPartEntry* part) {
  auto* iso = GE_ClassCast<IsoUnitIMGPartEntry>(part);
  IsoObjYEntry* entry = iso ? iso->GetYSort() : nullptr;
  if (!entry) return;
  Unlink(entry);
  --mCount;
  mPool.DeleteIsoObjYEntry(entry);
  iso->SetYSort(nullptr);
}

void IsoDrawList::Add(GenUnit* unit) {
  UnitIMG* image = unit ? unit->GetIMG() : nullptr;
  if (!image) return;
  for (int32_t i = 0; i < image->GetPartCount(); ++i) AddPart(unit, i);
}

void IsoDrawList::Update(GenUnit* unit) {
  UnitIMG* image = unit ? unit->GetIMG() : nullptr;
  if (!image) return;
  for (int32_t i = 0; i < image->GetPartCount(); ++i) UpdatePart(unit, i);
}

IsoDrawList::Keyed IsoDrawList::PartKey(GenUnit* unit, int32_t partIndex, IsoUnitIMGPartEntry** part,
                                        int32_t* key) {
  if (!unit) return Keyed::kNothing;
  const CommonUnitDesc_Engine* engine = unit->GetEngineDescPtr();
  if (engine && (engine->mEngineFlags & CommonUnitDesc_Engine::kNotVisibleInIsoGameView)) return Keyed::kNothing;
  // Only the isometric image's parts can hold a link.
  auto* image = GE_ClassCast<IsoUnitIMG>(unit->GetIMG());
  if (!image || partIndex < 0 || partIndex >= image->GetPartCount()) return Keyed::kNothing;
  auto* p = static_cast<IsoUnitIMGPartEntry*>(image->PartEntryIndexed(partIndex));
  if (!p->IsValid()) return Keyed::kNothing;
  const ZVImageSet* set = p->GetIMAGSet();
  if (!set) return Keyed::kNothing;
  *part = p;
  *key = (p->IsPosAbsolute() ? p->GetPosOffset() : unit->GetPos()).y.v;
  if (set->GetFlags() & ZVImageSet::kFlagDepthOffset) {
    if (const int32_t offset = set->GetDepthOffset(); offset != 0) {
      *key = AddKey(*key, DepthOffsetKey(offset));
      if (partIndex != 0) p->SeparateLayer(true);
    }
  } else if (partIndex != 0 && !p->IsSeparateLayer()) {
    return Keyed::kUnlisted;
  }
  return Keyed::kKey;
}

void IsoDrawList::AddPart(GenUnit* unit, int32_t partIndex) {
  IsoUnitIMGPartEntry* part = nullptr;
  int32_t key = 0;
  const Keyed keyed = PartKey(unit, partIndex, &part, &key);
  if (keyed == Keyed::kUnlisted) part->SetYSort(nullptr);
  if (keyed == Keyed::kKey) AddKeyed(unit, partIndex, part, key);
}

void IsoDrawList::AddKeyed(GenUnit* unit, int32_t partIndex, IsoUnitIMGPartEntry* part, int32_t key) {
  IsoObjYEntry* entry = mPool.NewIsoObjYEntry();
  if (!entry) return;
  entry->mYKey = key;
  entry->mPartIndex = partIndex;
  entry->mpUnit = unit;
  InsertByKey(entry);
  part->SetYSort(entry);
}

// A listed part that lost its reason to stand apart (a new display set
// without a depth offset) keeps its entry and follows the unit: the
// entry goes when the part's data is released.
void IsoDrawList::UpdatePart(GenUnit* unit, int32_t partIndex) {
  IsoUnitIMGPartEntry* part = nullptr;
  int32_t key = 0;
  const Keyed keyed = PartKey(unit, partIndex, &part, &key);
  if (keyed == Keyed::kNothing) return;
  IsoObjYEntry* entry = part->GetYSort();
  if (!entry) {
    // What AddPart would do, without working the key out again.
    if (keyed == Keyed::kKey) AddKeyed(unit, partIndex, part, key);
    return;
  }
  if (key == entry->mYKey) return;
  const bool shrank = key < entry->mYKey;
  entry->mYKey = key;
  if (shrank) {
    // After the nearest entry behind whose key is not greater.
    IsoObjYEntry* prev = entry->mpPrev;
    if (!prev || prev->mYKey <= key) return;
    while (prev && prev->mYKey > key) prev = prev->mpPrev;
    Unlink(entry);
    LinkAfter(entry, prev);
  } else {
    // Before the nearest entry ahead whose key is not less.
    IsoObjYEntry* next = entry->mpNext;
    if (!next || next->mYKey >= key) return;
    while (next && next->mYKey < key) next = next->mpNext;
    Unlink(entry);
    LinkBefore(entry, next);
  }
}

void IsoDrawList::Add(IsoObjYEntry* from) {
  if (!from) return;
  IsoObjYEntry* entry = mPool.NewIsoObjYEntry();
  if (!entry) return;
  entry->mYKey = from->mYKey;
  entry->mPartIndex = from->mPartIndex;
  entry->mpUnit = from->mpUnit;
  InsertByKey(entry);
}

void IsoDrawList::Validate() {
  for (const IsoObjYEntry* e = mpFirst; e && e->mpNext; e = e->mpNext)
    if (e->mpNext->mYKey < e->mYKey) debugfail(__LINE__, "isodrawlist");
}

// ---------------------------------------------------------------- links

// The entries of a greater key are the list's tail: walking it from the
// back finds the same place as walking the rest from the front, and the
// views, which copy the level's entries in order, find it at once.
void IsoDrawList::InsertByKey(IsoObjYEntry* entry) {
  IsoObjYEntry* prev = mpLast;
  while (prev && prev->mYKey > entry->mYKey) prev = prev->mpPrev;
  LinkAfter(entry, prev);
  ++mCount;
}

void IsoDrawList::Unlink(IsoObjYEntry* entry) {
  (entry->mpPrev ? entry->mpPrev->mpNext : mpFirst) = entry->mpNext;
  (entry->mpNext ? entry->mpNext->mpPrev : mpLast) = entry->mpPrev;
  entry->mpPrev = entry->mpNext = nullptr;
}

void IsoDrawList::LinkBefore(IsoObjYEntry* entry, IsoObjYEntry* next) {
  IsoObjYEntry* prev = next ? next->mpPrev : mpLast;
  entry->mpPrev = prev;
  entry->mpNext = next;
  (prev ? prev->mpNext : mpFirst) = entry;
  (next ? next->mpPrev : mpLast) = entry;
}

void IsoDrawList::LinkAfter(IsoObjYEntry* entry, IsoObjYEntry* prev) {
  LinkBefore(entry, prev ? prev->mpNext : mpFirst);
}
