/*
 * Keeps one class-wide set of attributes, each a name with a four-character ID packed into 32
 * bits. The set is made on first need by Begin, End or FindOrInsert and lasts until
 * DeleteInstance, which frees the entries too. Pointers and iterators handed out are valid only
 * until then.
 */
#include "genattribute.h"

#include <cstdio>

GenAttribute::GenAttributeSet* GenAttribute::classGenAttributeSet = nullptr;

// The first character goes into the lowest byte: 'G', 'O', 'L', 'D' gives 0x444C4F47. Each value
// should be within 0 to 255, as higher bits run into the neighbouring characters.
uint32_t GenAttribute::MakeZVID(int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
  return static_cast<uint32_t>(c0) | (static_cast<uint32_t>(c1) << 8) | (static_cast<uint32_t>(c2) << 16) |
         (static_cast<uint32_t>(c3) << 24);
}

GenAttribute::GenAttribute(const uint32_t& zvid, const ZVString& name) : mZVID(zvid), mName(name) {}

GenAttribute::GenAttribute(int32_t c0, int32_t c1, int32_t c2, int32_t c3) : mZVID(MakeZVID(c0, c1, c2, c3)) {}

GenAttribute::GenAttribute(int32_t c0, int32_t c1, int32_t c2, int32_t c3, const ZVString& name)
    : mZVID(MakeZVID(c0, c1, c2, c3)), mName(name) {}

void GenAttribute::SetZVID(const uint32_t& zvid, const ZVString& name) {
  mZVID = zvid;
  mName = name;
}

void GenAttribute::SetZVID(int32_t c0, int32_t c1, int32_t c2, int32_t c3, const ZVString& name) {
  SetZVID(MakeZVID(c0, c1, c2, c3), name);
}

void GenAttribute::SetZVID(const uint32_t& zvid) { mZVID = zvid; }

// Unpacks in the order MakeZVID packs, lowest byte first. A zero byte ends the text early.
ZVString GenAttribute::GetZVIDString() const {
  char text[5];
  std::snprintf(text, sizeof text, "%c%c%c%c", static_cast<int>(mZVID & 0xFF), static_cast<int>((mZVID >> 8) & 0xFF),
                static_cast<int>((mZVID >> 16) & 0xFF), static_cast<int>(mZVID >> 24));
  return ZVString(text);
}

// Makes the set if needed, so that Begin and End belong to the same set even before the first
// insert.
GenAttribute::GenAttributeSet::const_iterator GenAttribute::Begin() {
  if (classGenAttributeSet == nullptr) classGenAttributeSet = new GenAttributeSet;
  return classGenAttributeSet->begin();
}

GenAttribute::GenAttributeSet::const_iterator GenAttribute::End() {
  if (classGenAttributeSet == nullptr) classGenAttributeSet = new GenAttributeSet;
  return classGenAttributeSet->end();
}

GenAttribute* GenAttribute::Find(const uint32_t& zvid) {
  if (classGenAttributeSet == nullptr) return nullptr;
  // The set holds pointers, so the search needs an entry to point at; a temporary one with an
  // empty name does.
  GenAttribute key(zvid, ZVString());
  const auto it = classGenAttributeSet->find(&key);
  return it == classGenAttributeSet->end() ? nullptr : *it;
}

// Walks the whole set, ignoring case. If two IDs share a name, the first in set order is returned.
GenAttribute* GenAttribute::Find(const ZVString& name) {
  if (classGenAttributeSet == nullptr) return nullptr;
  for (GenAttribute* entry : *classGenAttributeSet) {
    if (entry->mName.compareTo(name, ZVString::ignoreCase) == 0) return entry;
  }
  return nullptr;
}

// An ID already present keeps its old name and the given one is ignored. With an empty name
// nothing is inserted, so an unknown ID returns null.
GenAttribute* GenAttribute::FindOrInsert(const ZVString& name, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
  if (classGenAttributeSet == nullptr) classGenAttributeSet = new GenAttributeSet;
  const uint32_t zvid = MakeZVID(c0, c1, c2, c3);
  if (Find(zvid) == nullptr && !name.isEmpty()) classGenAttributeSet->insert(new GenAttribute(zvid, name));
  return Find(zvid);
}

void GenAttribute::DeleteInstance() {
  if (classGenAttributeSet == nullptr) return;
  for (GenAttribute* entry : *classGenAttributeSet) delete entry;
  delete classGenAttributeSet;
  // Back to null, so that a later Begin, End or FindOrInsert starts a new set.
  classGenAttributeSet = nullptr;
}
