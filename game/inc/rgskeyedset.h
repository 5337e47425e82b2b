#pragma once
// The one design behind the generator's four keyed pattern sets: an ordered
// map from a four-character key to one element held by value, with fresh
// identifiers made from names, a stream form and a resource-library form.
// The named sets (RGSSetOfDistPatterns and its three siblings) each hold one
// of these and give its operations their own names; the traits type says
// what differs between them (which "NONE" entries a form drops, the key an
// element is written under, the log's ending, how names become keys).
//
// Keys order by their unsigned 32-bit value, so the fourth character
// weighs most; every by-index access, writer and log follows that order.
// References the getters return stay valid until that entry is removed or
// the set is emptied, assigned or destroyed (std::map keeps its nodes).
//
// Stream form (no header; little-endian): count (LONG), then per entry the
// key (identifier) and the element's own stored form. The elements are read
// in the forms their class-wide read versions name, which the reader of the
// enclosing file sets. Readers empty the set first, refuse a count that the
// bytes left cannot hold, and stop at the first stream error (the entry cut
// short is not kept); the error stays on the stream for the caller.
//
// Library form: one data entry per element of the resource type the owner
// names, in key order, the element's stored form as its data.
//
// Members are defined, and instantiated for the four sets, in
// rgskeyedset.cpp. Game logic thread only.

#include <cstdint>
#include <map>

#include "zvstring.h"

class ibstream;
class obstream;
class ZVLibHeader;
class ZVLibOutputHelper;

template <class Element, class Traits>
class RGSKeyedSet {
 public:
  using Map = std::map<uint32_t, Element>;

  // ---- queries
  int32_t Size() const { return static_cast<int32_t>(mEntries.size()); }
  bool Contains(uint32_t key) const { return mEntries.count(key) != 0; }
  const Map& Entries() const { return mEntries; }
  // The entry at the index in key order; an index outside [0, Size()) is a
  // programming fault (std::out_of_range).
  Element& AtIndex(int32_t index);
  // Copies the entry at the index out; false, and nothing copied, outside.
  bool CopyAtIndex(int32_t index, Element& out) const;
  // The entry under the key, or none.
  Element* Find(uint32_t key);
  // An identifier made from the name that no entry uses; "ERR " when all
  // of its candidates are taken.
  uint32_t MakeID(const ZVString& name) const;

  // ---- changes
  // Stores a copy under the element's own key, replacing what was there.
  void Add(const Element& element);
  // The entry under the key, a default element stored first when absent.
  Element& GetOrAdd(uint32_t key) { return mEntries[key]; }
  void Remove(uint32_t key) { mEntries.erase(key); }
  void Clear() { mEntries.clear(); }

  // ---- stored forms
  void Write(obstream& out) const;
  void Read(ibstream& in);
  // True when the stream has no error.
  bool Serialize(uint32_t type, ZVLibOutputHelper& helper) const;
  // False when an element's data could not be read (the set then holds the
  // entries read before it).
  bool Unserialize(uint32_t type, ZVLibHeader* library);

  // " num nodes: %d", the elements' logs in key order, then the traits'
  // ending.
  void LogIt();

 private:
  Map mEntries;
};
