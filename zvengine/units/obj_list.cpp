// Object lists: ObjList (insertion order plus search map), GEUnitList (the
// walks over units) and ObjListList (a level's lists in order).
#include "obj_list.h"

#include <algorithm>
#include <cstring>

#include "ge_level.h"
#include "ge_unit.h"
#include "map_support.h"

// ---- positions

ObjList::iterator::iterator(const ObjList* list, size_t index)
    : mpList(list), mIndex(index), mGeneration(list->mGeneration) {
  mIndex = list->NextPresent(index);
  mStamp = mIndex < list->mStamps.size() ? list->mStamps[mIndex] : kEndStamp;
}

size_t ObjList::iterator::Index() const {
  if (mGeneration != mpList->mGeneration) {
    // A compaction moved the elements: the stamp finds the place again (the
    // element itself, or where it would be had it stayed).
    const auto& stamps = mpList->mStamps;
    mIndex = static_cast<size_t>(std::lower_bound(stamps.begin(), stamps.end(), mStamp) - stamps.begin());
    mGeneration = mpList->mGeneration;
  }
  return mIndex;
}

ObjList::Pair ObjList::iterator::operator*() const {
  if (mpList == nullptr || mStamp == kEndStamp) return Pair{0, nullptr};
  const size_t i = Index();
  if (i >= mpList->mStamps.size() || mpList->mStamps[i] != mStamp) return Pair{0, nullptr};
  void* object = mpList->mObjects[i];
  if (object == Hole()) return Pair{0, nullptr};
  return Pair{mpList->mIDs[i], object};
}

ObjList::iterator& ObjList::iterator::operator++() {
  if (mpList == nullptr || mStamp == kEndStamp) return *this;
  size_t i = Index();
  // Stamps ascend: whatever follows the element's place joined after it.
  if (i < mpList->mStamps.size() && mpList->mStamps[i] == mStamp) ++i;
  mIndex = mpList->NextPresent(i);
  mStamp = mIndex < mpList->mStamps.size() ? mpList->mStamps[mIndex] : kEndStamp;
  return *this;
}

// ---- ObjList

ObjList::ObjList() = default;

ObjList::ObjList(uint32_t id, uint32_t subType, ObjList* source) : mID(id), mSubType(subType), mpSource(source) {}

ObjList::~ObjList() = default;

char ObjList::sHole = 0;

bool ObjList::Add(uint32_t id, void* object) {
  if (!Filter(id, object)) return false;
  return _Add(id, object);
}

bool ObjList::_Add(uint32_t id, void* object) {
  if (mSearch.try_emplace(id, Entry{object, mNextStamp}).second) {
    mStamps.push_back(mNextStamp++);
    mIDs.push_back(id);
    mObjects.push_back(object);
  }
  return true;
}

bool ObjList::Remove(uint32_t id) {
  auto where = mSearch.find(id);
  if (where == mSearch.end()) return true;
  const size_t i = IndexOfStamp(where->second.stamp);
  mSearch.erase(where);
  mObjects[i] = Hole();
  ++mHoles;
  // Squeeze the holes out once they outnumber the elements, so the arrays
  // stay within twice the list's size and the cost is spread over the
  // removals that made them.
  if (mHoles > 32 && mHoles > mSearch.size()) Compact();
  return true;
}

void ObjList::Build() {
  if (mpSource == nullptr || mpSource == this) return;
  // Add may run a filter that changes the source: walk by position.
  for (iterator it = mpSource->Begin(), end = mpSource->End(); it != end; ++it) {
    const Pair pair = *it;
    Add(pair.id, pair.object);
  }
}

bool ObjList::Filter(uint32_t, void*) { return true; }

void* ObjList::FindID(uint32_t id) const {
  auto where = mSearch.find(id);
  return where == mSearch.end() ? nullptr : where->second.object;
}

ObjList::iterator ObjList::FindID_InIncrementalList(uint32_t id) {
  auto where = mSearch.find(id);
  if (where == mSearch.end()) return End();
  return iterator(this, IndexOfStamp(where->second.stamp));
}

ObjList::iterator ObjList::GetIndexed(int32_t index) {
  if (index < 0 || index >= Size()) return End();
  if (mHoles == 0) return iterator(this, static_cast<size_t>(index));
  iterator it = Begin();
  for (int32_t i = 0; i < index; ++i) ++it;
  return it;
}

size_t ObjList::IndexOfStamp(uint64_t stamp) const {
  return static_cast<size_t>(std::lower_bound(mStamps.begin(), mStamps.end(), stamp) - mStamps.begin());
}

size_t ObjList::NextPresent(size_t i) const {
  const size_t n = mObjects.size();
  if (mHoles == 0) return std::min(i, n);
  void* const hole = Hole();
  while (i < n && mObjects[i] == hole) ++i;
  return i;
}

void ObjList::Compact() {
  // Without branches on the holes: every element is written to the next
  // free place, which only advances past one that is present.
  void* const hole = Hole();
  const size_t n = mObjects.size();
  uint64_t* stamps = mStamps.data();
  uint32_t* ids = mIDs.data();
  void** objects = mObjects.data();
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    void* const object = objects[i];
    stamps[out] = stamps[i];
    ids[out] = ids[i];
    objects[out] = object;
    out += object != hole ? 1 : 0;
  }
  mStamps.resize(out);
  mIDs.resize(out);
  mObjects.resize(out);
  mHoles = 0;
  ++mGeneration;
}

template <class T>
void ObjList::AppendObjectsAs(std::vector<T*>& out) {
  if (mHoles != 0) Compact();
  // Thousands of units per snapshot: one block copy of the stored words.
  // A void* and a T* of the same object have the same representation here
  // (checked below), so copying the bytes gives the T* values.
  static_assert(sizeof(T*) == sizeof(void*) && alignof(T*) == alignof(void*));
  const size_t start = out.size();
  out.resize(start + mObjects.size());
  if (!mObjects.empty()) std::memcpy(out.data() + start, mObjects.data(), mObjects.size() * sizeof(void*));
}

// ---- GEUnitList
// The walks read each element before acting on it and step on by stamp, so
// a unit's operations may add units to the list or take them out; a null
// object is passed over.

namespace {

GenUnit* AsUnit(const ObjList::Pair& pair) { return static_cast<GenUnit*>(pair.object); }

int32_t RecalcRectsProc(GenUnit* unit, uint32_t, uint32_t) {
  unit->Invalidate();
  unit->RecalcRects(true);
  unit->Invalidate();
  return 0;
}

// A world point on the map: x and y over 32 in 16.16, z the terrain height
// when the point's cell lies on the map (0 otherwise, or without a map),
// raised for movement type 4 as the unit's own placement does.
netVec3 GEWorldPointToMap(GenUnit* unit, const ZVPoint& point) {
  netVec3 pos = GE_WorldPointToMap(unit->GetLevel(), point);
  if (unit->GetMovementType() == 4) unit->ResetZPos(&pos);
  return pos;
}

}  // namespace

void GEUnitList::RecalcRects() { Enumerate(RecalcRectsProc, 0, 0); }

void GEUnitList::DeallocAll() {
  while (Size() > 0) {
    const Pair first = *Begin();
    if (first.object != nullptr) AsUnit(first)->Dealloc();
    // A level's lists lose the unit in Dealloc; a list the level does not
    // hold would keep the deleted unit and walk it again.
    Remove(first.id);
  }
}

void GEUnitList::DeallocSelected() {
  for (;;) {
    bool found = false;
    for (iterator it = Begin(), end = End(); it != end; ++it) {
      const Pair pair = *it;
      if (pair.object == nullptr || !AsUnit(pair)->IsSelected()) continue;
      AsUnit(pair)->Dealloc();
      Remove(pair.id);  // as in DeallocAll
      found = true;
      break;
    }
    if (!found) return;
  }
}

GenUnit* GEUnitList::GetSelected(GenUnit* after) {
  iterator it = Begin();
  const iterator end = End();
  if (after != nullptr) {
    // Units are kept under their identifiers; a list keyed otherwise is
    // searched by pointer.
    it = FindID_InIncrementalList(after->GetID());
    if (it == end || (*it).object != after) {
      it = Begin();
      while (it != end && (*it).object != after) ++it;
    }
    if (it == end) return nullptr;
    ++it;
  }
  for (; it != end; ++it) {
    GenUnit* unit = AsUnit(*it);
    if (unit != nullptr && unit->IsSelected()) return unit;
  }
  return nullptr;
}

void GEUnitList::Select() {
  for (iterator it = Begin(), end = End(); it != end; ++it) {
    GenUnit* unit = AsUnit(*it);
    if (unit == nullptr || unit->IsSelected()) continue;
    unit->Invalidate();
    unit->Select(true, true);
    unit->RefreshDisplayRect();
  }
}

void GEUnitList::Deselect(bool redraw) {
  for (iterator it = Begin(), end = End(); it != end; ++it) {
    GenUnit* unit = AsUnit(*it);
    if (unit == nullptr || !unit->IsSelected()) continue;
    if (redraw) unit->Invalidate();
    unit->Select(false, true);
    if (redraw) unit->RefreshDisplayRect();
  }
}

GenUnit* GEUnitList::FindID_Deref(int32_t id) { return static_cast<GenUnit*>(FindID(static_cast<uint32_t>(id))); }

GenUnit* GEUnitList::GetIndexed_Deref(int32_t index) {
  iterator it = GetIndexed(index);
  return it == End() ? nullptr : AsUnit(*it);
}

int32_t GEUnitList::Enumerate(GEUnitListProc proc, uint32_t a, uint32_t b) {
  for (iterator it = Begin(), end = End(); it != end; ++it) {
    GenUnit* unit = AsUnit(*it);
    // Null: an element a callback removed while the walk stood on it.
    if (unit == nullptr) continue;
    if (proc(unit, a, b) != 0) return 1;
  }
  return 0;
}

RWTValOrderedVector<GenUnit*>* GEUnitList::GetUnitListVector() {
  auto* units = new RWTValOrderedVector<GenUnit*>(static_cast<size_t>(Size()));
  AppendObjectsAs(units->std());
  return units;
}

void GEUnitList::SnapshotUnits(std::vector<GenUnit*>& out) {
  out.clear();
  AppendObjectsAs(out);
}

void GEUnitList::MoveSelected(int32_t dx, int32_t dy, bool redraw) {
  for (iterator it = Begin(), end = End(); it != end; ++it) {
    GenUnit* unit = AsUnit(*it);
    if (unit == nullptr || !unit->IsSelected()) continue;
    if (redraw) unit->Invalidate();
    // Wraps like the 32-bit words the positions are kept in, never overflows.
    ZVPoint point = unit->GetPos2D();
    point.x = static_cast<int32_t>(static_cast<uint32_t>(point.x) + static_cast<uint32_t>(dx));
    point.y = static_cast<int32_t>(static_cast<uint32_t>(point.y) + static_cast<uint32_t>(dy));
    unit->SetPos(GEWorldPointToMap(unit, point));
    if (redraw) unit->RefreshDisplayRect();
  }
}

// ---- ObjListList

ObjListList::~ObjListList() {
  for (ObjList* list : mLists) delete list;
}

bool ObjListList::Add(ObjList* list) {
  mLists.push_back(list);
  return true;
}

void ObjListList::Remove(ObjList* list) {
  mLists.remove(list);
  delete list;
}

ObjListList::iterator ObjListList::FindID(uint32_t id, iterator* start) {
  iterator it = start != nullptr ? *start : mLists.begin();
  for (; it != mLists.end(); ++it)
    if ((*it)->GetID() == id) return it;
  return it;
}

ObjList* ObjListList::FindID_Deref(uint32_t id, iterator* start) {
  iterator it = FindID(id, start);
  return it == mLists.end() ? nullptr : *it;
}

ObjListList::iterator ObjListList::FindSubType(uint32_t subType, iterator* start) {
  iterator it = start != nullptr ? *start : mLists.begin();
  if (subType == 0) return it;
  for (; it != mLists.end(); ++it)
    if ((*it)->GetSubType() == subType) return it;
  return it;
}

void ObjListList::AddToAllLists(uint32_t id, void* object) {
  for (ObjList* list : mLists) list->Add(id, object);
}

void ObjListList::AddToLists(uint32_t first, uint32_t last, uint32_t id, void* object) {
  if (last < first) return;
  // The count in 64 bits: first 0 and last 0xFFFFFFFF make 2^32 lists.
  uint64_t count = static_cast<uint64_t>(last - first) + 1;
  for (iterator it = FindID(first); it != mLists.end() && count > 0; ++it, --count) (*it)->Add(id, object);
}

void ObjListList::RemoveFromAllLists(uint32_t id) {
  for (ObjList* list : mLists) list->Remove(id);
}

void ObjListList::RemoveFromLists(uint32_t first, uint32_t last, uint32_t id) {
  if (last < first) return;
  uint64_t count = static_cast<uint64_t>(last - first) + 1;
  for (iterator it = FindID(first); it != mLists.end() && count > 0; ++it, --count) (*it)->Remove(id);
}
