#pragma once
// A unit's typed lists of child and linked units. The container type decides
// what membership means:
//   1-99     ownership: the member is a child of the owner (its parent
//            identifier is the owner's); adding takes it off the path grid,
//            taking it out (other than by detaching it first) deallocates it.
//   100/101  mutual links: a member of the owner's 100 has the owner in its
//            own 101 and the reverse; each side adds and removes the other.
//   others   plain lists.
// Entries hold unit pointers while in play and unit identifiers in the
// stored form (and between ConvertToIDs and ConvertToPointers, when no
// operation with side effects may run).
//
// Stored form (32-bit little-endian): list version 1, container count N,
// then per container: version 1, entry count M, type (as a four-character
// identifier), owner identifier, then M pairs (unit identifier, flags 1).
//
// Ownership: the list owns its containers; entries do not own units. The
// game's logic thread only.

#include <cstdint>

#include "rw/tvordvec.h"

class GE_Level;
class GenUnit;
class ibstream;
class obstream;

// One member: a unit pointer, or a unit identifier (identifier form, flag
// bit 0). The two are kept apart since a pointer does not fit 32 bits.
class UnitContainerEntry {
 public:
  static constexpr uint32_t kIdentifierForm = 0x1;

  UnitContainerEntry() = default;
  explicit UnitContainerEntry(GenUnit* unit) : mpUnit(unit) {}
  UnitContainerEntry(uint32_t id, uint32_t flags) : mID(id), mFlags(flags) {}

  bool IsIDForm() const { return (mFlags & kIdentifierForm) != 0; }
  GenUnit* GetUnit() const { return mpUnit; }  // pointer form
  uint32_t GetUnitID() const { return mID; }   // identifier form
  uint32_t GetFlags() const { return mFlags; }

  GenUnit* mpUnit = nullptr;
  uint32_t mID = 0;
  uint32_t mFlags = 0;
};

// Callback of ApplyTo: (unit, two values); true stops a walk.
using UnitContainerProc = bool (*)(GenUnit*, uint32_t, uint32_t);

class UnitContainer {
 public:
  using Entries = RWTValOrderedVector<UnitContainerEntry>;

  UnitContainer() = default;  // owner and type filled by Read
  UnitContainer(uint32_t type, GenUnit* owner) : mpOwner(owner), mType(type) {}
  // Copies type and entries; the owner stays null.
  UnitContainer(const UnitContainer& other);
  UnitContainer& operator=(const UnitContainer&) = delete;

  GenUnit* GetOwner() const { return mpOwner; }
  uint32_t GetOwnerID() const { return mOwnerID; }  // while in identifier form
  uint32_t GetType() const { return mType; }
  Entries& GetEntries() { return mEntries; }
  const Entries& GetEntries() const { return mEntries; }
  int32_t Count() const { return static_cast<int32_t>(mEntries.entries()); }

  // The first matching entry, or End().
  UnitContainerEntry* Find(GenUnit* unit);
  UnitContainerEntry* Find(uint32_t id);
  bool Exists(GenUnit* unit) { return Find(unit) != End(); }
  bool Exists(uint32_t id) { return Find(id) != End(); }
  UnitContainerEntry* FindObjType(uint32_t descID);
  bool FindObjType(uint32_t descID, RWTValOrderedVector<uint32_t>* ids);
  UnitContainerEntry* Begin();
  UnitContainerEntry* End();

  // Null does nothing (false). In an ownerless container (one made by
  // identifier alone) a child gets parent 0.
  bool Add(GenUnit* unit);
  bool Add(uint32_t id);
  void Remove(UnitContainerEntry* entry);
  void Remove(GenUnit* unit);
  void Remove(uint32_t id);
  void RemoveIndexedEntry(int32_t index);
  void RemoveIndexedEntries(int32_t first, int32_t last);
  void RemoveAll();

  bool ApplyTo(UnitContainerEntry* entry, UnitContainerProc proc, uint32_t a, uint32_t b);
  bool ApplyToAll(UnitContainerProc proc, uint32_t a, uint32_t b);

  void ConvertToIDs();
  void ConvertToPointers(GE_Level* level);
  int32_t Read(ibstream& in);
  int32_t Write(obstream& out);

 private:
  GenUnit* mpOwner = nullptr;
  uint32_t mOwnerID = 0;  // the owner while in identifier form
  uint32_t mType = 0;
  Entries mEntries;
};

class UnitContainerList {
 public:
  using Containers = RWTValOrderedVector<UnitContainer*>;

  UnitContainerList() = default;
  ~UnitContainerList();
  UnitContainerList(const UnitContainerList&) = delete;
  UnitContainerList& operator=(const UnitContainerList&) = delete;

  Containers* GetContainers() { return mpContainers; }  // null until the first container
  int32_t Count() const { return mpContainers ? static_cast<int32_t>(mpContainers->entries()) : 0; }

  bool AddList(uint32_t type, GenUnit* owner);
  // The index of the first container of that type, or -1.
  int32_t FindList(uint32_t type);
  UnitContainer* FindListPtr(uint32_t type);
  UnitContainer* FindOrAddList(uint32_t type, GenUnit* owner);

  bool Add(GenUnit* unit, GenUnit* owner, uint32_t type);
  bool Add(uint32_t id, uint32_t type);
  void Remove(GenUnit* unit);
  void Remove(GenUnit* unit, uint32_t type);
  void Remove(uint32_t id, uint32_t type);
  void RemoveFromOwnerLists(GenUnit* unit);
  void RemoveList(UnitContainer** container);
  void RemoveList(uint32_t type);
  void RemoveAll();

  bool ApplyToList(uint32_t type, UnitContainerProc proc, uint32_t a, uint32_t b);
  bool ApplyToAll(UnitContainerProc proc, uint32_t a, uint32_t b);
  GenUnit* FindObjType(uint32_t descID, uint32_t type);
  bool FindObjType(uint32_t descID, uint32_t type, RWTValOrderedVector<uint32_t>* ids);
  GenUnit* Find(GenUnit* unit, uint32_t type);

  void ConvertToIDs();
  void ConvertToPointers(GE_Level* level);
  // Read answers non-zero (with a log line) for a stream error, a count
  // below 0 or beyond what the stream holds (the stream's error is then
  // set, so later reads stop too), or an identifier the level does not
  // know: an unknown member is dropped, an unknown owner drops its
  // container, and the rest is read. A container whose reading failed is
  // not added. Entries read are always taken as identifiers.
  int32_t Read(GE_Level* level, ibstream& in);
  int32_t Write(GE_Level* level, obstream& out);

 private:
  Containers* mpContainers = nullptr;
};
