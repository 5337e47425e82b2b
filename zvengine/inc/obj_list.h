#pragma once
// Object lists: a level keeps its units in many overlapping lists (all
// units, buildings, vehicles, the units each player sees, the game's own).
// An ObjList is an identified set of objects keyed by their identifiers
// that also remembers the order in which they joined; its Filter decides
// what it accepts, so the level offers every unit to every list.
// GEUnitList is the list of GenUnits, with selection, deallocation,
// enumeration and snapshots. ObjListList holds a level's lists in the order
// they were added and owns them.
//
// An identifier occurs at most once: adding it again keeps the first
// object; a unit taken out and offered again goes to the end of the
// insertion order. Lists never own their objects. The game's logic thread
// only.
//
// Representation: the level re-offers units to the per-player lists every
// tick and snapshots lists of thousands of units, so the insertion order is
// kept in arrays rather than a linked list. Each element carries a stamp
// that grows with every append; a removed element leaves a hole that a
// later compaction squeezes out (once holes outnumber the elements, and
// before a snapshot, which then is one block copy). The search map gives
// an identifier's object and stamp, and the stamp finds the element by
// binary search, so neither Remove nor FindID walks the list.
//
// Positions (iterator) remember the stamp of their element, so they stay
// usable while the list changes under them, as a walk whose callback adds
// or removes units needs: stepping on goes to the first element that joined
// after the current one and is still present; an element removed under a
// position reads as a null object.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <vector>

#include "rw/tvordvec.h"

class GenUnit;

class ObjList {
 public:
  struct Pair {
    uint32_t id;
    void* object;
  };
  // The search map's value: the object and the stamp of its element.
  struct Entry {
    void* object;
    uint64_t stamp;
  };
  using SearchMap = std::map<uint32_t, Entry>;
  // ->first the identifier, ->second.object the object.
  using search_iterator = SearchMap::const_iterator;

  // A position in the insertion order (see the opening block).
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Pair;
    using difference_type = std::ptrdiff_t;
    using pointer = const Pair*;
    using reference = Pair;
    struct Arrow {
      Pair pair;
      const Pair* operator->() const { return &pair; }
    };

    iterator() = default;
    Pair operator*() const;
    Arrow operator->() const { return Arrow{**this}; }
    iterator& operator++();
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& o) const { return mpList == o.mpList && mStamp == o.mStamp; }
    bool operator!=(const iterator& o) const { return !(*this == o); }

   private:
    friend class ObjList;
    static constexpr uint64_t kEndStamp = UINT64_MAX;
    iterator(const ObjList* list, size_t index);
    // The element's index now (its old index unless the list was compacted).
    size_t Index() const;

    const ObjList* mpList = nullptr;
    uint64_t mStamp = kEndStamp;
    mutable size_t mIndex = 0;
    mutable uint32_t mGeneration = 0;
  };

  ObjList();
  ObjList(uint32_t id, uint32_t subType, ObjList* source);
  virtual ~ObjList();
  ObjList(const ObjList&) = delete;
  ObjList& operator=(const ObjList&) = delete;

  // ---- the virtual interface, in slot order
  // Filter first; false (nothing changed) when refused.
  virtual bool Add(uint32_t id, void* object);
  // True whether or not the identifier was there.
  virtual bool Remove(uint32_t id);
  // Offers every pair of the source list, in its order, to Add.
  virtual void Build();
  // Accepts everything.
  virtual bool Filter(uint32_t id, void* object);

  uint32_t GetID() const { return mID; }
  uint32_t GetSubType() const { return mSubType; }
  int32_t Size() const { return static_cast<int32_t>(mSearch.size()); }
  ObjList* GetSource() const { return mpSource; }

  // Adds without asking the filter; an identifier already present keeps
  // its object. True either way.
  bool _Add(uint32_t id, void* object);
  void* FindID(uint32_t id) const;
  // The position of the first pair with that identifier, End() when none.
  iterator FindID_InIncrementalList(uint32_t id);
  // The element of that index (0 first); End() for a negative index or
  // one at or past the end.
  iterator GetIndexed(int32_t index);
  iterator Begin() { return iterator(this, 0); }
  iterator End() { return iterator(this, mIDs.size()); }
  search_iterator _searchListBegin() const { return mSearch.begin(); }
  search_iterator _searchListEnd() const { return mSearch.end(); }

 protected:
  // The objects in insertion order, appended to out (GEUnitList's
  // snapshot; defined beside it). Squeezes the holes out first.
  template <class T>
  void AppendObjectsAs(std::vector<T*>& out);

 private:
  // The index of the element with that stamp (it must be there).
  size_t IndexOfStamp(uint64_t stamp) const;
  // The first index at or after i whose element is present (size when none).
  size_t NextPresent(size_t i) const;
  void Compact();
  // Its address marks a removed element; no caller can hold it.
  static char sHole;
  static void* Hole() { return &sHole; }

  uint32_t mID = 0;
  uint32_t mSubType = 0;
  // The insertion order, one element per index across the three arrays;
  // a removed element keeps its stamp and identifier, its object is Hole().
  std::vector<uint64_t> mStamps;  // ascending
  std::vector<uint32_t> mIDs;
  std::vector<void*> mObjects;
  size_t mHoles = 0;
  uint64_t mNextStamp = 0;
  uint32_t mGeneration = 0;  // counts compactions, which move elements
  SearchMap mSearch;
  ObjList* mpSource = nullptr;
};

// Callback of Enumerate: (unit, two values); non-zero stops the walk.
using GEUnitListProc = int32_t (*)(GenUnit*, uint32_t, uint32_t);

class GEUnitList : public ObjList {
 public:
  GEUnitList() = default;
  GEUnitList(uint32_t id, uint32_t subType, ObjList* source) : ObjList(id, subType, source) {}

  // ---- slots added after ObjList's, in order
  virtual void RecalcRects();
  // Both deallocate one unit at a time and start again from the front,
  // since a deallocated unit leaves every list of its level.
  virtual void DeallocAll();
  virtual void DeallocSelected();
  // The first selected unit after the given one (from the start for null);
  // null when none, or when the given unit is not in the list.
  virtual GenUnit* GetSelected(GenUnit* after);
  virtual void Select();
  virtual void Deselect(bool redraw);
  virtual GenUnit* FindID_Deref(int32_t id);
  virtual GenUnit* GetIndexed_Deref(int32_t index);
  // 1 when a callback stopped the walk, 0 when every unit was visited.
  virtual int32_t Enumerate(GEUnitListProc proc, uint32_t a, uint32_t b);
  // A new snapshot in insertion order; the caller deletes it.
  virtual RWTValOrderedVector<GenUnit*>* GetUnitListVector();
  // The same snapshot into the caller's vector (cleared first), for walks
  // run often enough that a fresh allocation each time shows.
  void SnapshotUnits(std::vector<GenUnit*>& out);
  virtual void MoveSelected(int32_t dx, int32_t dy, bool redraw);
};

class ObjListList {
 public:
  // A linked list, so that positions held by callers of FindID survive
  // lists being added or removed.
  using Lists = std::list<ObjList*>;
  using iterator = Lists::iterator;

  ObjListList() = default;
  ~ObjListList();
  ObjListList(const ObjListList&) = delete;
  ObjListList& operator=(const ObjListList&) = delete;

  bool Add(ObjList* list);
  // Takes every occurrence out and deletes the list.
  void Remove(ObjList* list);
  // From the start (inclusive; the beginning for null): the first list with
  // that identifier, End() when none.
  iterator FindID(uint32_t id, iterator* start = nullptr);
  ObjList* FindID_Deref(uint32_t id, iterator* start = nullptr);
  // Sub-type 0 matches the first list from the start.
  iterator FindSubType(uint32_t subType, iterator* start = nullptr);
  iterator Begin() { return mLists.begin(); }
  iterator End() { return mLists.end(); }
  int32_t Count() const { return static_cast<int32_t>(mLists.size()); }

  void AddToAllLists(uint32_t id, void* object);
  // The list with the first identifier and the lists after it, (last -
  // first + 1) in all (none when last < first, unsigned).
  void AddToLists(uint32_t first, uint32_t last, uint32_t id, void* object);
  void RemoveFromAllLists(uint32_t id);
  void RemoveFromLists(uint32_t first, uint32_t last, uint32_t id);

 private:
  Lists mLists;
};
