#pragma once
// The members of RGSKeyedSet, included by the source of each named set,
// which defines its traits and instantiates the template. Traits give:
//   KeyOf(element)                 the key Add stores an element under
//   Writes(key)                    whether the stream writer writes the entry
//   WrittenID(key, element)        the identifier both writers write it under
//   Keeps(key, element)            whether the stream reader keeps an entry
//   kLettersOnly                   MakeID turns non-letters into "x"
//   kLogEnd                        what the log writes after the elements
//   kMinStored                     the fewest bytes one element's form takes
//   kWhat                          the set's name in the error log

#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "blkheader.h"
#include "bstream.h"
#include "rgskeyedset.h"
#include "rgsstoredcount.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

constexpr uint32_t kRGSNoneID = ZVMakeID('N', 'O', 'N', 'E');

template <class E, class T>
E& RGSKeyedSet<E, T>::AtIndex(int32_t index) {
  if (index < 0 || index >= Size()) throw std::out_of_range("RGSKeyedSet index");
  return std::next(mEntries.begin(), index)->second;
}

template <class E, class T>
bool RGSKeyedSet<E, T>::CopyAtIndex(int32_t index, E& out) const {
  if (index < 0 || index >= Size()) return false;
  out = std::next(mEntries.begin(), index)->second;
  return true;
}

template <class E, class T>
E* RGSKeyedSet<E, T>::Find(uint32_t key) {
  auto it = mEntries.find(key);
  return it == mEntries.end() ? nullptr : &it->second;
}

template <class E, class T>
void RGSKeyedSet<E, T>::Add(const E& element) {
  mEntries[T::KeyOf(element)] = element;
}

template <class E, class T>
uint32_t RGSKeyedSet<E, T>::MakeID(const ZVString& name) const {
  ZVString copy(name);
  if (copy.length() <= 4) copy.append("xxxx");
  char four[4];
  for (int32_t i = 0; i < 4; ++i) {
    ZVChar c = copy.charAt(i);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if ((T::kLettersOnly && !letter) || c > 0xFF) c = 'x';
    four[i] = static_cast<char>(c);
  }
  const uint32_t base = ZVString(four, 4).toZVID();
  if (!Contains(base)) return base;
  // The last position first, so a name keeps its start as long as it can.
  for (int32_t pos = 3; pos >= 0; --pos) {
    const uint32_t shift = 8u * static_cast<uint32_t>(pos);
    for (uint32_t letter = 'a'; letter <= 'y'; ++letter) {
      const uint32_t candidate = (base & ~(0xFFu << shift)) | (letter << shift);
      if (!Contains(candidate)) return candidate;
    }
  }
  return ZVMakeID('E', 'R', 'R', ' ');
}

template <class E, class T>
void RGSKeyedSet<E, T>::Write(obstream& out) const {
  int32_t count = 0;
  for (const auto& [key, element] : mEntries)
    if (T::Writes(key)) ++count;
  out.WriteLONG(count);
  for (const auto& [key, element] : mEntries) {
    if (!T::Writes(key)) continue;
    out.WriteZVID(T::WrittenID(key, element));
    out << element;
  }
}

template <class E, class T>
void RGSKeyedSet<E, T>::Read(ibstream& in) {
  mEntries.clear();
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0) return;
  if (!RGSCountFits(in, count, 4 + T::kMinStored, T::kWhat)) return;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t key = 0;
    E element;
    in.ReadZVID(&key);
    in >> element;
    if (in.GetError() != 0) return;
    if (T::Keeps(key, element)) mEntries[key] = element;
  }
}

template <class E, class T>
bool RGSKeyedSet<E, T>::Serialize(uint32_t type, ZVLibOutputHelper& helper) const {
  int32_t index = 0;
  for (const auto& [key, element] : mEntries) {
    ZVLibDataEntry* entry = helper.library.GetIndexedDataEntry(type, index++);
    if (!entry) {
      // The owner added too few entries for this type: a writer's fault,
      // reported like a stream error rather than written past.
      WriteErrLog("%s: no directory entry %d for the library form\r\n", T::kWhat, index - 1);
      return false;
    }
    entry->PreWriteDataBlock(helper, T::WrittenID(key, element), nullptr);
    helper.out << element;
    entry->PostWriteDataBlock(helper);
  }
  return helper.out.GetError() == 0;
}

template <class E, class T>
bool RGSKeyedSet<E, T>::Unserialize(uint32_t type, ZVLibHeader* library) {
  mEntries.clear();
  ZVLibManager* manager = ZVLibManager::Instance();
  ZVExID id;
  for (int32_t i = 0; manager->GetIndexedDataID(library, type, i, &id); ++i) {
    ZVLibDataEntry* entry = nullptr;
    std::unique_ptr<ibstream> in(manager->GetStream(library, type, id.id, &entry));
    if (!in) continue;
    // The element's counts are bounded by its own entry, not the file.
    if (entry) in->SetSubStream(0, static_cast<uint32_t>(entry->GetDataSize()), true);
    const bool fresh = !Contains(id.id);
    E& element = mEntries[id.id];
    *in >> element;
    // The stream runs on into the next entry's bytes: an element that
    // needed them was cut short.
    const bool overran = entry && in->tellg() > entry->GetDataSize();
    if (in->GetError() != 0 || overran) {
      WriteErrLog("%s: entry %d of the library cannot be read\r\n", T::kWhat, i);
      if (fresh) mEntries.erase(id.id);
      return false;
    }
  }
  return true;
}

template <class E, class T>
void RGSKeyedSet<E, T>::LogIt() {
  WriteErrLog(" num nodes: %d", Size());
  for (auto& [key, element] : mEntries) element.LogIt();
  if (*T::kLogEnd) WriteErrLog("%s", T::kLogEnd);
}

// The standard-stream forms of a set: a binary stream laid over the given
// one for the call; an error marks the given stream failed, so a caller
// that only has the standard stream still sees it.
template <class Set>
std::ostream& RGSWriteStandard(std::ostream& os, const Set& set) {
  obstream out(os);
  out << set;
  if (out.GetError() != 0) os.setstate(std::ios_base::badbit);
  return os;
}

template <class Set>
std::istream& RGSReadStandard(std::istream& is, Set& set) {
  ibstream in(is);
  in >> set;
  if (in.GetError() != 0) is.setstate(std::ios_base::failbit);
  return is;
}
