#include "obj_container.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "bstream.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "zverror.h"

namespace {

constexpr int32_t kListVersion = 1;
constexpr int32_t kContainerVersion = 1;
// Bytes a stored container takes before its entries, and per entry.
constexpr int32_t kContainerHeadSize = 16;
constexpr int32_t kEntrySize = 8;

bool IsOwnerType(uint32_t type) { return type >= 1 && type <= 99; }

// The unit with that identifier, or null (also for 0 and without a level).
GenUnit* Lookup(GE_Level* level, uint32_t id) { return (level && id != 0) ? level->FindUnitID(id) : nullptr; }

// Whether `count` records of `size` bytes can follow in the stream. A
// stream that cannot tell its size is read until it runs dry instead.
bool StreamCanHold(ibstream& in, int32_t count, int32_t size) {
  const int32_t total = in.size();
  const int32_t at = in.tellg();
  if (total < 0 || at < 0) return true;
  const int64_t left = static_cast<int64_t>(total) - at;
  return static_cast<int64_t>(count) * size <= left;
}

}  // namespace

// ---- UnitContainer

UnitContainer::UnitContainer(const UnitContainer& other) : mType(other.mType), mEntries(other.mEntries) {}

UnitContainerEntry* UnitContainer::Begin() { return mEntries.data(); }

UnitContainerEntry* UnitContainer::End() { return mEntries.data() + mEntries.entries(); }

UnitContainerEntry* UnitContainer::Find(GenUnit* unit) {
  for (UnitContainerEntry* e = Begin(); e != End(); ++e) {
    if (!e->IsIDForm() && e->mpUnit == unit) return e;
  }
  return End();
}

UnitContainerEntry* UnitContainer::Find(uint32_t id) {
  for (UnitContainerEntry* e = Begin(); e != End(); ++e) {
    if (e->IsIDForm() ? e->mID == id : (e->mpUnit && e->mpUnit->GetID() == id)) return e;
  }
  return End();
}

UnitContainerEntry* UnitContainer::FindObjType(uint32_t descID) {
  for (UnitContainerEntry* e = Begin(); e != End(); ++e) {
    if (!e->IsIDForm() && e->mpUnit && e->mpUnit->GetDescID() == descID) return e;
  }
  return End();
}

bool UnitContainer::FindObjType(uint32_t descID, RWTValOrderedVector<uint32_t>* ids) {
  for (UnitContainerEntry* e = Begin(); e != End(); ++e) {
    if (!e->IsIDForm() && e->mpUnit && e->mpUnit->GetDescID() == descID) ids->append(e->mpUnit->GetID());
  }
  return !ids->isEmpty();
}

bool UnitContainer::Add(GenUnit* unit) {
  if (!unit) return false;
  // A child has one parent: it leaves the old one (without being
  // deallocated) before it joins.
  if (IsOwnerType(mType)) unit->DetachFromParent();
  mEntries.append(UnitContainerEntry(unit));
  if (mType == 100 || mType == 101) {
    // The other side finds this one already added and stops there.
    const uint32_t reverse = mType == 100 ? 101 : 100;
    UnitContainer* other = unit->UnitContainers().FindOrAddList(reverse, unit);
    if (!other->Exists(mpOwner)) other->Add(mpOwner);
  }
  if (IsOwnerType(mType)) {
    unit->RemoveFromGrid();
    // A container made by identifier alone has no owner: no parent then.
    unit->SetParentID(mpOwner ? mpOwner->GetID() : 0);
  }
  return true;
}

bool UnitContainer::Add(uint32_t id) {
  mEntries.append(UnitContainerEntry(id, UnitContainerEntry::kIdentifierForm));
  return true;
}

void UnitContainer::Remove(UnitContainerEntry* entry) {
  // Only an entry of this container (End() included, which does nothing).
  if (!entry || std::less<>()(entry, Begin()) || !std::less<>()(entry, End())) return;
  // The side effects below may reach this container again: work on a copy
  // of the entry, erased first.
  const UnitContainerEntry gone = *entry;
  mEntries.removeAt(static_cast<size_t>(entry - Begin()));
  GenUnit* unit = gone.mpUnit;
  if (gone.IsIDForm() || !unit) return;
  if (mType == 100) {
    unit->UnitContainers().Remove(mpOwner, 101);
  } else if (mType == 101) {
    unit->UnitContainers().Remove(mpOwner, 100);
  } else if (IsOwnerType(mType)) {
    // A child detached first has parent 0 and stays alive.
    if (unit->GetParentID() != 0) {
      unit->SetParentID(0);
      if (!unit->IsRemoved()) unit->Dealloc();
    }
  }
}

void UnitContainer::Remove(GenUnit* unit) {
  if (unit) Remove(Find(unit));
}

void UnitContainer::Remove(uint32_t id) { Remove(Find(id)); }

void UnitContainer::RemoveIndexedEntry(int32_t index) {
  if (index >= 0 && index < Count()) Remove(Begin() + index);
}

void UnitContainer::RemoveIndexedEntries(int32_t first, int32_t last) {
  if (last == -1) last = Count() - 1;
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, Count() - 1);
  // In order from the smaller index: each removal moves the next entry there.
  for (int32_t n = last - first + 1; n > 0; --n) RemoveIndexedEntry(first);
}

void UnitContainer::RemoveAll() {
  while (!mEntries.isEmpty()) Remove(Begin());
}

bool UnitContainer::ApplyTo(UnitContainerEntry* entry, UnitContainerProc proc, uint32_t a, uint32_t b) {
  if (entry->IsIDForm()) return false;
  return proc(entry->mpUnit, a, b);
}

bool UnitContainer::ApplyToAll(UnitContainerProc proc, uint32_t a, uint32_t b) {
  // A copy, since the callback may add members or take them out.
  Entries walk = mEntries;
  for (UnitContainerEntry& e : walk) {
    if (ApplyTo(&e, proc, a, b)) return true;
  }
  return false;
}

void UnitContainer::ConvertToIDs() {
  // Twice in a row keeps the identifiers of the first.
  if (mpOwner) mOwnerID = mpOwner->GetID();
  mpOwner = nullptr;
  for (UnitContainerEntry& e : mEntries) {
    if (e.IsIDForm()) continue;
    if (!e.mpUnit) fatal("UnitContainer::ConvertToIDs, Unit pointer invalid.\r\n");
    e.mID = e.mpUnit->GetID();
    e.mpUnit = nullptr;
    e.mFlags |= UnitContainerEntry::kIdentifierForm;
  }
}

void UnitContainer::ConvertToPointers(GE_Level* level) {
  // An owner already in pointer form stays; identifier 0 is a container
  // made by identifier alone, which has no owner.
  if (!mpOwner) {
    mpOwner = Lookup(level, mOwnerID);
    if (mOwnerID != 0 && !mpOwner) fatal("UnitContainer::ConvertToPointers, Can't find ID in unit list.\r\n");
  }
  mOwnerID = 0;
  for (UnitContainerEntry& e : mEntries) {
    if (!e.IsIDForm()) continue;
    GenUnit* unit = Lookup(level, e.mID);
    if (!unit) fatal("UnitContainer::ConvertToPointers, Can't find ID in unit list.\r\n");
    e.mpUnit = unit;
    e.mID = 0;
    e.mFlags &= ~UnitContainerEntry::kIdentifierForm;
  }
}

int32_t UnitContainer::Read(ibstream& in) {
  int32_t version = 0;
  int32_t count = 0;
  in.ReadLONG(&version);  // every version reads as the first
  in.ReadLONG(&count);
  in.ReadZVID(&mType);
  in.ReadDWORD(&mOwnerID);
  mpOwner = nullptr;
  if (int32_t e = in.GetError()) return e;
  if (count < 0 || !StreamCanHold(in, count, kEntrySize)) {
    WriteErrLog("UnitContainer::Read, %d entries refused\r\n", static_cast<int>(count));
    in.SetError(kBStreamErrRead);
    return in.GetError();
  }
  for (int32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    uint32_t flags = 0;
    in.ReadDWORD(&id);
    if (in.ReadDWORD(&flags) != 0) break;
    // The stored form holds identifiers only: never take a value for a pointer.
    mEntries.append(UnitContainerEntry(id, flags | UnitContainerEntry::kIdentifierForm));
  }
  return in.GetError();
}

int32_t UnitContainer::Write(obstream& out) {
  out.WriteLONG(kContainerVersion);
  out.WriteLONG(Count());
  out.WriteZVID(mType);
  out.WriteDWORD(mOwnerID);
  for (const UnitContainerEntry& e : mEntries) {
    out.WriteDWORD(e.mID);
    if (out.WriteDWORD(e.mFlags) != 0) break;
  }
  return out.GetError();
}

// ---- UnitContainerList

UnitContainerList::~UnitContainerList() {
  // Only the memory: the unit's Dealloc has already ended every membership.
  if (!mpContainers) return;
  for (UnitContainer* c : *mpContainers) delete c;
  delete mpContainers;
}

bool UnitContainerList::AddList(uint32_t type, GenUnit* owner) {
  if (!mpContainers) mpContainers = new Containers;
  mpContainers->append(new UnitContainer(type, owner));
  return true;
}

int32_t UnitContainerList::FindList(uint32_t type) {
  for (int32_t i = 0; i < Count(); ++i) {
    if ((*mpContainers)[i]->GetType() == type) return i;
  }
  return -1;
}

UnitContainer* UnitContainerList::FindListPtr(uint32_t type) {
  const int32_t i = FindList(type);
  return i < 0 ? nullptr : (*mpContainers)[i];
}

UnitContainer* UnitContainerList::FindOrAddList(uint32_t type, GenUnit* owner) {
  if (UnitContainer* c = FindListPtr(type)) return c;
  AddList(type, owner);
  UnitContainer* c = FindListPtr(type);
  if (!c) debugfail(__LINE__, "obj_container");
  return c;
}

bool UnitContainerList::Add(GenUnit* unit, GenUnit* owner, uint32_t type) {
  if (type == 0) return false;
  FindOrAddList(type, owner)->Add(unit);
  return true;
}

bool UnitContainerList::Add(uint32_t id, uint32_t type) {
  if (type == 0) return false;
  FindOrAddList(type, nullptr)->Add(id);
  return true;
}

// The walks over every container index afresh each step: a removal's side
// effects may add a container to this list (a unit linked to itself).
void UnitContainerList::Remove(GenUnit* unit) {
  for (int32_t i = 0; i < Count(); ++i) (*mpContainers)[i]->Remove(unit);
}

void UnitContainerList::Remove(GenUnit* unit, uint32_t type) {
  if (UnitContainer* c = FindListPtr(type)) c->Remove(unit);
}

void UnitContainerList::Remove(uint32_t id, uint32_t type) {
  if (type != 0) {
    if (UnitContainer* c = FindListPtr(type)) c->Remove(id);
    return;
  }
  for (int32_t i = 0; i < Count(); ++i) (*mpContainers)[i]->Remove(id);
}

void UnitContainerList::RemoveFromOwnerLists(GenUnit* unit) {
  for (int32_t i = 0; i < Count(); ++i) {
    UnitContainer* c = (*mpContainers)[i];
    if (IsOwnerType(c->GetType())) c->Remove(unit);
  }
}

void UnitContainerList::RemoveList(UnitContainer** container) {
  if (!container || !mpContainers || !mpContainers->contains(*container)) return;
  UnitContainer* c = *container;
  c->RemoveAll();
  // Looked up again: the removals may have grown the vector.
  mpContainers->remove(c);
  delete c;
}

void UnitContainerList::RemoveList(uint32_t type) {
  UnitContainer* c = FindListPtr(type);
  if (c) RemoveList(&c);
}

void UnitContainerList::RemoveAll() {
  if (!mpContainers) return;
  while (Count() > 0) {
    UnitContainer* c = (*mpContainers)[0];
    RemoveList(&c);
  }
  delete mpContainers;
  mpContainers = nullptr;
}

bool UnitContainerList::ApplyToList(uint32_t type, UnitContainerProc proc, uint32_t a, uint32_t b) {
  UnitContainer* c = FindListPtr(type);
  return c ? c->ApplyToAll(proc, a, b) : false;
}

bool UnitContainerList::ApplyToAll(UnitContainerProc proc, uint32_t a, uint32_t b) {
  for (int32_t i = 0; i < Count(); ++i) {
    if ((*mpContainers)[i]->ApplyToAll(proc, a, b)) return true;
  }
  return false;
}

GenUnit* UnitContainerList::FindObjType(uint32_t descID, uint32_t type) {
  if (type != 0) {
    UnitContainer* c = FindListPtr(type);
    UnitContainerEntry* e = c ? c->FindObjType(descID) : nullptr;
    return (c && e != c->End()) ? e->mpUnit : nullptr;
  }
  for (int32_t i = 0; i < Count(); ++i) {
    UnitContainer* c = (*mpContainers)[i];
    UnitContainerEntry* e = c->FindObjType(descID);
    if (e != c->End()) return e->mpUnit;
  }
  return nullptr;
}

bool UnitContainerList::FindObjType(uint32_t descID, uint32_t type, RWTValOrderedVector<uint32_t>* ids) {
  if (!mpContainers) return false;
  if (type != 0) {
    if (UnitContainer* c = FindListPtr(type)) c->FindObjType(descID, ids);
  } else {
    for (int32_t i = 0; i < Count(); ++i) (*mpContainers)[i]->FindObjType(descID, ids);
  }
  return !ids->isEmpty();
}

GenUnit* UnitContainerList::Find(GenUnit* unit, uint32_t type) {
  if (type != 0) {
    UnitContainer* c = FindListPtr(type);
    return (c && c->Exists(unit)) ? unit : nullptr;
  }
  for (int32_t i = 0; i < Count(); ++i) {
    if ((*mpContainers)[i]->Exists(unit)) return unit;
  }
  return nullptr;
}

void UnitContainerList::ConvertToIDs() {
  for (int32_t i = 0; i < Count(); ++i) (*mpContainers)[i]->ConvertToIDs();
}

void UnitContainerList::ConvertToPointers(GE_Level* level) {
  for (int32_t i = 0; i < Count(); ++i) (*mpContainers)[i]->ConvertToPointers(level);
}

int32_t UnitContainerList::Read(GE_Level* level, ibstream& in) {
  int32_t version = 0;
  int32_t count = 0;
  in.ReadLONG(&version);  // every version reads as the first
  in.ReadLONG(&count);
  if (int32_t e = in.GetError()) return e;
  if (count < 0 || !StreamCanHold(in, count, kContainerHeadSize)) {
    WriteErrLog("UnitContainerList::Read, %d containers refused\r\n", static_cast<int>(count));
    in.SetError(kBStreamErrRead);
    return in.GetError();
  }
  // The level must know every unit named; an unknown one is dropped (with
  // its container when it is the owner) and makes the result non-zero.
  bool unknown = false;
  for (int32_t i = 0; i < count; ++i) {
    auto* c = new UnitContainer;
    if (c->Read(in) != 0) {
      delete c;
      break;
    }
    if (c->GetOwnerID() != 0 && !Lookup(level, c->GetOwnerID())) {
      WriteErrLog("UnitContainerList::Read, owner %08X unknown, container dropped\r\n",
                  static_cast<unsigned>(c->GetOwnerID()));
      unknown = true;
      delete c;
      continue;
    }
    UnitContainer::Entries& entries = c->GetEntries();
    for (size_t k = entries.entries(); k-- > 0;) {
      if (Lookup(level, entries[k].mID)) continue;
      WriteErrLog("UnitContainerList::Read, unit %08X unknown, entry dropped\r\n",
                  static_cast<unsigned>(entries[k].mID));
      unknown = true;
      entries.removeAt(k);
    }
    if (!mpContainers) mpContainers = new Containers;
    mpContainers->append(c);
    c->ConvertToPointers(level);
  }
  if (int32_t e = in.GetError()) return e;
  return unknown ? kBStreamErrRead : 0;
}

int32_t UnitContainerList::Write(GE_Level* level, obstream& out) {
  ConvertToIDs();
  out.WriteLONG(kListVersion);
  out.WriteLONG(Count());
  for (int32_t i = 0; i < Count(); ++i) {
    if ((*mpContainers)[i]->Write(out) != 0) break;
  }
  ConvertToPointers(level);
  return out.GetError();
}
