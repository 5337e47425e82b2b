#pragma once
// IsoDrawList: the isometric world's draw list, a doubly linked list of
// entries ordered by a depth key (a 16.16 world y: further north is drawn
// first). An entry stands for one part of one unit: part 0 for the whole
// unit, any other index for a part sorted on its own (a particle, or a
// part whose set carries a depth offset). The level keeps one list for all
// its units, whose parts link to their entries (IsoUnitIMGPartEntry::
// GetYSort); each view keeps another of copies, linked from nothing.
//
// Ordering: an added entry goes after the entries of an equal key; a moved
// entry goes after equal keys when its key shrank and before them when it
// grew, and shifts only past the neighbours it overtakes, so a unit that
// moves a little moves a step or two.
//
// Memory: entries come from the list's own pool, grown by whole blocks
// taken from the memory pool and never returned before the list goes, so
// a warm list adds and moves without calling the allocator. Deleting the
// list frees every entry; parts still linked to it would point into freed
// memory, so the level deletes its list after its units. An entry holds
// the unit and the part index, not the part: when a unit's part array
// grows the parts move, and the index (and the link, which moves with the
// part) stays right.
//
// Game thread only.

#include <cstddef>
#include <cstdint>

#include "arraypool.h"
#include "objdrawlist.h"

class GenUnit;
class IsoUnitIMGPartEntry;
class UnitIMGPartEntry;

// One entry of an IsoDrawList.
class IsoObjYEntry {
 public:
  IsoObjYEntry* GetPrev() const { return mpPrev; }
  IsoObjYEntry* GetNext() const { return mpNext; }
  int32_t GetYKey() const { return mYKey; }
  int32_t GetPartIndex() const { return mPartIndex; }
  GenUnit* GetUnit() const { return mpUnit; }

  // ---- data, in this order
  IsoObjYEntry* mpPrev = nullptr;  // null for the first
  IsoObjYEntry* mpNext = nullptr;  // null for the last
  int32_t mYKey = 0;               // 16.16 world y, view depth offset included
  int32_t mPartIndex = 0;          // in the unit's image
  GenUnit* mpUnit = nullptr;
};

// The pool's arrays are the entry itself: sized by the type, never by a
// count of 32-bit words.
static_assert(sizeof(IsoObjYEntry) == 3 * sizeof(void*) + 2 * sizeof(int32_t));

// The entry pool: an ArrayPool of entries whose blocks come from the
// memory pool (AllocMPPtr) and go back with the pool.
class IsoDrawEntryMemPool : public ArrayPool {
 public:
  explicit IsoDrawEntryMemPool(int32_t entriesPerBlock);
  ~IsoDrawEntryMemPool() override;

  // A cleared entry, or null when no block could be made.
  IsoObjYEntry* NewIsoObjYEntry();
  // Null is ignored.
  void DeleteIsoObjYEntry(IsoObjYEntry* entry);

 protected:
  void* AllocBlock(size_t bytes) override;
  void DeallocBlock(void* block) override;
};

class IsoDrawList : public ObjDrawList {
 public:
  // An empty list whose pool makes blocks of entriesPerBlock entries, with
  // expectedCount / 250 blocks made at once (a negative count counts as
  // 1000): the level's (1500, 250) starts with six, a view's (100, 50)
  // with none.
  IsoDrawList(int32_t expectedCount, int32_t entriesPerBlock);
  // Frees every entry with the pool; parts' links are not touched.
  ~IsoDrawList() override;

  // ---- the ObjDrawList interface
  // Returns every entry to the pool without touching parts' links: for
  // lists of copies (the views'), never for one that parts link to.
  void Clear() override;
  // Unlinks the part's entry and clears the link; nothing without one.
  void Remove(UnitIMGPartEntry* part) override;
  // AddPart for every part of the unit's image, in order.
  void Add(GenUnit* unit) override;
  // Lists the part at its depth key after the entries of an equal key and
  // links the part to the entry. The key is the y of the unit's position
  // (of the part's own offset when it is placed absolutely) plus its set's
  // depth offset: view pixels over the camera's depth factor sy, left out
  // without a camera or while sy is 0. A part other than 0 whose set has
  // a non-zero offset becomes a separate layer. Nothing happens for a unit
  // hidden from the isometric view or a part that is invalid, beyond the
  // parts or without a set; a part other than 0 is listed only when its
  // set has the depth-offset flag or it already is a separate layer, and
  // otherwise its link is cleared.
  void AddPart(GenUnit* unit, int32_t partIndex) override;
  // AddPart for a part without a link; otherwise moves the entry to the
  // part's new key (nothing for an unchanged key).
  void UpdatePart(GenUnit* unit, int32_t partIndex) override;
  // UpdatePart for every part of the unit's image, in order.
  void Update(GenUnit* unit) override;
  // Fatal ("isodrawlist") when a key is below its predecessor's.
  void Validate() override;

  // ---- queries and copies
  IsoObjYEntry* First() const { return mpFirst; }
  IsoObjYEntry* Last() const { return mpLast; }
  int32_t Count() const { return mCount; }
  const IsoDrawEntryMemPool& Pool() const { return mPool; }
  // Lists a copy of the entry (key, part index, unit) after the entries of
  // an equal key; no part links to it.
  void Add(IsoObjYEntry* from);

 private:
  // What the depth key rules make of a part.
  enum class Keyed { kNothing, kUnlisted, kKey };
  Keyed PartKey(GenUnit* unit, int32_t partIndex, IsoUnitIMGPartEntry** part, int32_t* key);
  // A new entry for the part at the key, linked from the part.
  void AddKeyed(GenUnit* unit, int32_t partIndex, IsoUnitIMGPartEntry* part, int32_t key);
  // Links a new entry after every entry whose key is not greater.
  void InsertByKey(IsoObjYEntry* entry);
  void Unlink(IsoObjYEntry* entry);
  // Links the entry directly before `next`; at the end for null.
  void LinkBefore(IsoObjYEntry* entry, IsoObjYEntry* next);
  // Links the entry directly after `prev`; at the front for null.
  void LinkAfter(IsoObjYEntry* entry, IsoObjYEntry* prev);

  // ---- data, in this order
  IsoObjYEntry* mpFirst = nullptr;
  IsoObjYEntry* mpLast = nullptr;
  IsoDrawEntryMemPool mPool;
  int32_t mCount = 0;
};
