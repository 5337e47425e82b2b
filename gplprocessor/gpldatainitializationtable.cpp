/*
 * Keeps named sets of key and value texts and named prototypes of typed default texts, and stores
 * the sets in a memory block. Only the sets are stored; prototypes are left out of SerUnserialize.
 * Writing goes through the static writers WriteSection and WriteSet, while reading fills the maps
 * directly, so a change to the layout has to be made on both sides. Adding never replaces: the
 * first entry under a name stays.
 */
#include "gpldatainitializationtable.h"

#include "gplreaderror.h"
#include "memserialblock.h"

namespace {

constexpr int32_t kDataVersion = 1;

}  // namespace

// ---- GplDataSet ---------------------------------------------------------------

void GplDataSet::SerUnserialize(MemSerialBlock& block) {
  if (!GplReading(block)) {
    WriteSet(block, mPrototypeName, Pairs(mPairs.begin(), mPairs.end()));
    return;
  }
  // Reading adds to the pairs the set already holds. It must follow the order WriteSet uses:
  // header, prototype name, count, then key and value in turn.
  block.Open_header(kDataVersion);
  block.Process_stl_string(mPrototypeName);
  int32_t count = 0;
  GplProcessCount(block, count, "pair");
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    ZVString key, value;
    block.Process_stl_string(key);
    block.Process_stl_string(value);
    // A pair is kept only if both of its texts were read without error; the pairs read before a
    // failure stay in the set.
    if (block.GetError() == 0) AddPair(key, value);
  }
  block.Close_header();
}

void GplDataSet::WriteSet(MemSerialBlock& block, const ZVString& prototypeName, const Pairs& pairs) {
  // The Process calls serve reading as well and so need something they can change, hence the
  // copies of the constant input.
  ZVString name(prototypeName);
  int32_t count = static_cast<int32_t>(pairs.size());
  block.Open_header(kDataVersion);
  block.Process_stl_string(name);
  block.Process_int(count);
  for (const auto& pair : pairs) {
    ZVString key(pair.first), value(pair.second);
    block.Process_stl_string(key);
    block.Process_stl_string(value);
  }
  block.Close_header();
}

// Returns 1 if the pair was added and 0 if the key was there already. Adding "a" with "1" and then
// "a" with "2" returns 1, then 0, and Find still gives "1".
int GplDataSet::AddPair(const ZVString& key, const ZVString& value) {
  return mPairs.emplace(key, value).second ? 1 : 0;
}

// A missing key and a key stored with an empty text give the same answer.
ZVString GplDataSet::Find(const ZVString& key) const {
  const auto it = mPairs.find(key);
  return it == mPairs.end() ? ZVString() : it->second;
}

// ---- GplPrototypeData ---------------------------------------------------------

int GplPrototypeData::AddPair(const ZVString& name, GplTypeID type, const ZVString& defaultText) {
  return mEntries.emplace(name, Entry(type, defaultText)).second ? 1 : 0;
}

GplPrototypeData::Entry GplPrototypeData::Find(const ZVString& name) const {
  const auto it = mEntries.find(name);
  // NULLTYPE marks a name that has no entry.
  return it == mEntries.end() ? Entry(NULLTYPE, ZVString()) : it->second;
}

// ---- GplDataInitializationTable -------------------------------------------------

void GplDataInitializationTable::SerUnserialize(MemSerialBlock& block) {
  if (!GplReading(block)) {
    Entries entries;
    for (const auto& set : mDataSets)
      entries.push_back({set.first, set.second.GetPrototypeName(),
                         GplDataSet::Pairs(set.second.begin(), set.second.end())});
    WriteSection(block, entries);
    return;
  }
  block.Open_header(kDataVersion);
  int32_t count = 0;
  GplProcessCount(block, count, "data set");
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    ZVString name;
    GplDataSet set;
    block.Process_stl_string(name);
    set.SerUnserialize(block);
    if (block.GetError() == 0) mDataSets.emplace(name, set);
  }
  block.Close_header();
}

void GplDataInitializationTable::WriteSection(MemSerialBlock& block, const Entries& entries) {
  int32_t count = static_cast<int32_t>(entries.size());
  block.Open_header(kDataVersion);
  block.Process_int(count);
  for (const SetEntry& entry : entries) {
    ZVString name(entry.name);
    block.Process_stl_string(name);
    GplDataSet::WriteSet(block, entry.prototypeName, entry.pairs);
  }
  block.Close_header();
}

int GplDataInitializationTable::AddDataSet(const ZVString& name) {
  return mDataSets.emplace(name, GplDataSet()).second ? 1 : 0;
}

int GplDataInitializationTable::AddPrototype(const ZVString& name) {
  return mPrototypes.emplace(name, GplPrototypeData()).second ? 1 : 0;
}

// Where both tables have the same name, this table's set or prototype stays whole; the pairs
// inside the two are not combined.
void GplDataInitializationTable::Merge(const GplDataInitializationTable& other) {
  for (const auto& set : other.mDataSets) mDataSets.emplace(set.first, set.second);
  for (const auto& prototype : other.mPrototypes) mPrototypes.emplace(prototype.first, prototype.second);
}

GplDataSet* GplDataInitializationTable::AccessDataSet(const ZVString& name) {
  const auto it = mDataSets.find(name);
  return it == mDataSets.end() ? nullptr : &it->second;
}

GplPrototypeData* GplDataInitializationTable::AccessPrototype(const ZVString& name) {
  const auto it = mPrototypes.find(name);
  return it == mPrototypes.end() ? nullptr : &it->second;
}
