#pragma once
// Initial data: the named sets of key and value texts from which script
// agents get their starting attribute values, and the agent prototypes that
// list the attributes and their value types. Data sets come from the data
// section of the compiled script files; prototypes are built from the
// prototype tapes when the tape machines are built. The one table of the
// script engine outlives the build and serves every agent made while the
// scripts stay loaded.
//
// Data section of a compiled script file:
//   header(1) { int D; D times { text name; data set } }
// Data set: header(1) { text prototype name; int K; K times { text key;
//   text value } }
// header(v) is int size, int version v, the content and 8 closing bytes.
// An empty section is 20 bytes.
//
// Every name and key here compares without case; the first data set read
// under a name wins, within one file and across files, and the first pair
// read under a key wins within a set. Written in name order.
//
// Plain values owned by whoever holds them; one thread.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "gpltype_utils.h"
#include "zvstring.h"

class MemSerialBlock;

// A named set of key and value texts belonging to a prototype.
class GplDataSet {
 public:
  using PairMap = std::map<ZVString, ZVString, string_less_ci>;
  // A data set's pairs in the order they are written.
  using Pairs = std::vector<std::pair<ZVString, ZVString>>;

  GplDataSet() = default;
  GplDataSet(const GplDataSet&) = default;
  virtual ~GplDataSet() = default;
  GplDataSet& operator=(const GplDataSet&) = default;

  // Reading adds pairs (first key wins); writing writes them in key order.
  void SerUnserialize(MemSerialBlock& block);
  // Writes a data set of the given prototype name and pairs as they stand,
  // repeated keys included (the set's own writing goes through it).
  static void WriteSet(MemSerialBlock& block, const ZVString& prototypeName, const Pairs& pairs);

  // 1 when added; 0 when the key is present (the old value stays).
  int AddPair(const ZVString& key, const ZVString& value);
  // A copy of the value, or an empty text.
  ZVString Find(const ZVString& key) const;
  bool KeyExists(const ZVString& key) const { return mPairs.count(key) != 0; }
  void SetPrototypeName(const ZVString& name) { mPrototypeName = name; }
  ZVString GetPrototypeName() const { return mPrototypeName; }

  PairMap::const_iterator begin() const { return mPairs.begin(); }
  PairMap::const_iterator end() const { return mPairs.end(); }

 private:
  PairMap mPairs;
  ZVString mPrototypeName;
};

// The attributes of an agent prototype: name to (value type, default text).
class GplPrototypeData {
 public:
  using Entry = std::pair<GplTypeID, ZVString>;
  using EntryMap = std::map<ZVString, Entry, string_less_ci>;

  GplPrototypeData() = default;
  GplPrototypeData(const GplPrototypeData&) = default;
  GplPrototypeData& operator=(const GplPrototypeData&) = default;

  // 1 when added; 0 when the name is present (the old entry stays).
  int AddPair(const ZVString& name, GplTypeID type, const ZVString& defaultText);
  // The entry, or type 0 with an empty text.
  Entry Find(const ZVString& name) const;
  bool KeyExists(const ZVString& name) const { return mEntries.count(name) != 0; }
  void SetPrototypeName(const ZVString& name) { mPrototypeName = name; }
  ZVString GetPrototypeName() const { return mPrototypeName; }

  EntryMap::const_iterator begin() const { return mEntries.begin(); }
  EntryMap::const_iterator end() const { return mEntries.end(); }

 private:
  EntryMap mEntries;
  ZVString mPrototypeName;
};

class GplDataInitializationTable {
 public:
  using DataSetMap = std::map<ZVString, GplDataSet, string_less_ci>;
  using PrototypeMap = std::map<ZVString, GplPrototypeData, string_less_ci>;
  // A data section's sets in the order they are written.
  struct SetEntry {
    ZVString name;
    ZVString prototypeName;
    GplDataSet::Pairs pairs;
  };
  using Entries = std::vector<SetEntry>;

  GplDataInitializationTable() = default;
  virtual ~GplDataInitializationTable() = default;

  // Reading adds the section's data sets (first name wins); writing writes
  // every data set in name order.
  void SerUnserialize(MemSerialBlock& block);
  // Writes a data section of the given sets as they stand, repeated names
  // and keys included (the table's own writing goes through it).
  static void WriteSection(MemSerialBlock& block, const Entries& entries);

  // 1 when added empty; 0 when the name is present (nothing changes). An
  // added prototype's own name field stays empty.
  int AddDataSet(const ZVString& name);
  int AddPrototype(const ZVString& name);
  // Adds every data set and prototype of another table whose name is not
  // here yet.
  void Merge(const GplDataInitializationTable& other);

  // The set or prototype, or null.
  GplDataSet* AccessDataSet(const ZVString& name);
  GplPrototypeData* AccessPrototype(const ZVString& name);

  DataSetMap::iterator begin() { return mDataSets.begin(); }
  DataSetMap::iterator end() { return mDataSets.end(); }

 private:
  DataSetMap mDataSets;
  PrototypeMap mPrototypes;
};
