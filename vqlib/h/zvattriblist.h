#pragma once
// Containers keyed by four-character identifiers. All of them order their
// keys as unsigned 32-bit numbers (the last character decides first, since
// the first character is the lowest byte), so their stored forms and their
// indexed walks are the same on every machine, as lock-step play needs.
// Used by the simulation thread only.

#include <cstdint>
#include <map>
#include <set>

#include "zvstring.h"

class ibstream;
class obstream;

// One identifier and its value; stored as 8 bytes (ID, value little-endian).
struct ZVAttrib {
  uint32_t id;
  int32_t value;

  int32_t Write(obstream& out) const;
  int32_t Read(ibstream& in);
};

// AddTo flags.
enum : int32_t {
  ZVATTRIB_CLAMP_MIN = 1,
  ZVATTRIB_CLAMP_MAX = 2,
  ZVATTRIB_INSERT = 4,  // add an absent ID with the delta as its value
};

// Identifier to signed 32-bit value: the attributes of units and players.
// Stored form: version 1, count, then the pairs in ascending ID order.
class ZVAttribList {
 public:
  using Map = std::map<uint32_t, int32_t>;
  using const_iterator = Map::const_iterator;

  int32_t Count() const { return static_cast<int32_t>(mMap.size()); }
  // false (out value untouched) when absent.
  bool Find(uint32_t id, int32_t* value) const;
  // The pair at that place in ID order; End() when index is out of range.
  const_iterator GetIndexed(int32_t index) const;
  const_iterator Begin() const { return mMap.begin(); }
  const_iterator End() const { return mMap.end(); }

  void Insert(uint32_t id, int32_t value) { mMap[id] = value; }
  void Insert(const ZVAttrib& attrib) { Insert(attrib.id, attrib.value); }
  // Every pair before the one whose ID is 0.
  void InsertZT(const ZVAttrib* attribs);
  // Every pair of the other list; its values win.
  void Insert(const ZVAttribList& other);
  // Adds delta (32-bit wrap-around) and clamps by the flags (the maximum wins
  // over the minimum); an absent ID is inserted unclamped only with
  // ZVATTRIB_INSERT. True when the list holds the ID afterwards.
  bool AddTo(uint32_t id, int32_t delta, int32_t flags, int32_t minimum, int32_t maximum);
  // false when absent.
  bool Remove(uint32_t id) { return mMap.erase(id) != 0; }

  // Each returns the stream's error code. Reading merges into the list; a
  // stream error keeps the pairs read before it.
  int32_t Write(obstream& out) const;
  int32_t Read(ibstream& in);

 private:
  Map mMap;
};

// An ordered set of identifiers with the same kind of stored form
// (version 1, count, the IDs ascending).
class ZVIDList {
 public:
  using const_iterator = std::set<uint32_t>::const_iterator;

  int32_t Count() const { return static_cast<int32_t>(mSet.size()); }
  bool Exists(uint32_t id) const { return mSet.count(id) != 0; }
  const_iterator GetIndexed(int32_t index) const;
  const_iterator Begin() const { return mSet.begin(); }
  const_iterator End() const { return mSet.end(); }

  void Insert(uint32_t id) { mSet.insert(id); }
  void InsertZT(const uint32_t* ids);  // up to the 0 terminator
  void Insert(const ZVIDList& other);

  int32_t Write(obstream& out) const;
  int32_t Read(ibstream& in);

 private:
  std::set<uint32_t> mSet;
};

// Identifier to a data pointer (or memory handle) that the list never owns:
// whoever adds data frees it. The list owns only its map.
class ZVDataList {
 public:
  ZVDataList();
  ~ZVDataList();
  ZVDataList(const ZVDataList&) = delete;
  ZVDataList& operator=(const ZVDataList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(mMap->size()); }
  void* Find(uint32_t id) const;  // none when absent
  bool Exists(uint32_t id) const { return mMap->count(id) != 0; }
  // false when index is out of range; else the entry at that place in ID
  // order. Callers copy a list by asking for 0, 1, 2, ... until false.
  bool GetIndexed(int32_t index, uint32_t* id, void** data) const;

  // false, and the old entry kept, when the ID is already present.
  bool Add(uint32_t id, void* data);
  bool Add(uint32_t id, char** handle) { return Add(id, static_cast<void*>(handle)); }
  // Removes the entry with the smallest ID and returns its data (none when
  // empty): used to drain a list while freeing its data.
  void* Remove();
  void* Remove(uint32_t id);  // none when absent

 private:
  std::map<uint32_t, void*>* mMap;
};

// Texts under texts, in the key order of ZVString's less-than (with case):
// a player's named texts.
class ZVStringDictionary {
 public:
  using Map = std::map<ZVString, ZVString>;
  using const_iterator = Map::const_iterator;

  ZVStringDictionary() = default;

  int32_t Count() const { return static_cast<int32_t>(mMap.size()); }
  // Null when absent.
  const ZVString* Find(const ZVString& key) const;
  const_iterator Begin() const { return mMap.begin(); }
  const_iterator End() const { return mMap.end(); }

  // The key's value, the key added with an empty value when absent.
  ZVString& operator[](const ZVString& key) { return mMap[key]; }
  void Set(const ZVString& key, const ZVString& value) { mMap[key] = value; }
  bool Remove(const ZVString& key) { return mMap.erase(key) != 0; }
  void Clear() { mMap.clear(); }

  // Stored form: a 32-bit count, then each key and its value in key order,
  // both in ZVString's binary form. Reading adds to what the dictionary
  // holds, a key read again taking the later value. Each returns the
  // stream's error code.
  int32_t Write(obstream& out) const;
  int32_t Read(ibstream& in);

 private:
  Map mMap;
};
