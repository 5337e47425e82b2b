/*
 * Keeps collections of id to value, ids alone, id to pointer and string to string, and moves all
 * but the pointer list to and from a binary stream. The two numeric lists share a header of
 * version and count ahead of their entries, while the string dictionary writes a count alone.
 * Reading adds to what a container already holds, and entries read before an error stay in it. The
 * pointer list hands its pointers back to the caller and does not free them.
 */
#include "zvattriblist.h"

#include "bstream.h"

namespace {

constexpr int32_t kListVersion = 1;
constexpr int32_t kGeneralError = 1;

// A stored count below 0, or one whose entries could not fit in any stream
// (32-bit positions), is refused before anything is read.
bool CountIsSane(int32_t count, int32_t entryBytes) {
  // Widening to 64 bits keeps the product from wrapping: with 8-byte entries a count of 268435455
  // passes (2147483640 bytes) and 268435456 is refused (2147483648).
  return count >= 0 && int64_t{count} * entryBytes <= INT32_MAX;
}

// Header of both list forms; false (the stream then in error) when the
// count is refused. The version is not checked: every version reads alike.
bool ReadListHeader(ibstream& in, int32_t entryBytes, int32_t* count) {
  int32_t version = 0;
  *count = 0;
  if (in.ReadLONG(&version) != 0 || in.ReadLONG(count) != 0) return false;
  if (!CountIsSane(*count, entryBytes)) {
    in.SetError(kGeneralError);
    return false;
  }
  return true;
}

}  // namespace

int32_t ZVAttrib::Write(obstream& out) const {
  out.WriteZVID(id);
  return out.WriteLONG(value);
}

int32_t ZVAttrib::Read(ibstream& in) {
  // Both halves go into locals first, so a failed read of the value leaves the pair as it was.
  uint32_t readId = 0;
  int32_t readValue = 0;
  in.ReadZVID(&readId);
  if (in.ReadLONG(&readValue) == 0) {
    id = readId;
    value = readValue;
  }
  return in.GetError();
}

bool ZVAttribList::Find(uint32_t id, int32_t* value) const {
  const auto it = mMap.find(id);
  if (it == mMap.end()) return false;
  // A null value pointer turns the call into a plain test for presence.
  if (value) *value = it->second;
  return true;
}

ZVAttribList::const_iterator ZVAttribList::GetIndexed(int32_t index) const {
  // A position outside 0 to Count() - 1 gives the end iterator, so callers compare with the end
  // before using the result.
  if (index < 0 || index >= Count()) return mMap.end();
  return std::next(mMap.begin(), index);
}

void ZVAttribList::InsertZT(const ZVAttrib* attribs) {
  // The entry with id 0 ends the array and is not inserted; a null array inserts nothing.
  for (; attribs && attribs->id != 0; ++attribs) Insert(*attribs);
}

void ZVAttribList::Insert(const ZVAttribList& other) {
  // Where both lists hold an id, the value from the other list wins.
  for (const auto& [id, value] : other.mMap) mMap[id] = value;
}

bool ZVAttribList::AddTo(uint32_t id, int32_t delta, int32_t flags, int32_t minimum,
                         int32_t maximum) {
  const auto it = mMap.find(id);
  if (it == mMap.end()) {
    // A missing id is refused unless ZVATTRIB_INSERT is set, and then it starts out with delta as
    // its value.
    if (!(flags & ZVATTRIB_INSERT)) return false;
    mMap[id] = delta;
    return true;
  }
  // Adding as unsigned wraps where signed overflow would be undefined: 2147483647 plus 1 becomes
  // -2147483648, and the limits below see that wrapped value.
  int32_t v = static_cast<int32_t>(static_cast<uint32_t>(it->second) + static_cast<uint32_t>(delta));
  if ((flags & ZVATTRIB_CLAMP_MIN) && v < minimum) v = minimum;
  // Tested after the minimum, so the maximum wins if both flags are set and the limits cross.
  if ((flags & ZVATTRIB_CLAMP_MAX) && v > maximum) v = maximum;
  it->second = v;
  return true;
}

int32_t ZVAttribList::Write(obstream& out) const {
  out.WriteLONG(kListVersion);
  out.WriteLONG(Count());
  for (auto it = mMap.begin(); it != mMap.end() && out.GetError() == 0; ++it)
    ZVAttrib{it->first, it->second}.Write(out);
  return out.GetError();
}

int32_t ZVAttribList::Read(ibstream& in) {
  int32_t count = 0;
  // Eight bytes an entry: a 32-bit id and a 32-bit value.
  if (!ReadListHeader(in, 8, &count)) return in.GetError();
  for (int32_t i = 0; i < count; ++i) {
    ZVAttrib a{0, 0};
    if (a.Read(in) != 0) break;  // an incomplete pair is not inserted
    Insert(a);
  }
  return in.GetError();
}

ZVIDList::const_iterator ZVIDList::GetIndexed(int32_t index) const {
  if (index < 0 || index >= Count()) return mSet.end();
  return std::next(mSet.begin(), index);
}

void ZVIDList::InsertZT(const uint32_t* ids) {
  for (; ids && *ids != 0; ++ids) Insert(*ids);
}

void ZVIDList::Insert(const ZVIDList& other) { mSet.insert(other.mSet.begin(), other.mSet.end()); }

int32_t ZVIDList::Write(obstream& out) const {
  out.WriteLONG(kListVersion);
  out.WriteLONG(Count());
  for (auto it = mSet.begin(); it != mSet.end() && out.GetError() == 0; ++it) out.WriteZVID(*it);
  return out.GetError();
}

int32_t ZVIDList::Read(ibstream& in) {
  int32_t count = 0;
  if (!ReadListHeader(in, 4, &count)) return in.GetError();
  for (int32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    if (in.ReadZVID(&id) != 0) break;
    Insert(id);
  }
  return in.GetError();
}

ZVDataList::ZVDataList() : mMap(new std::map<uint32_t, void*>) {}

// Frees the map but not the data; an owner who must free the data drains the list with Remove()
// first.
ZVDataList::~ZVDataList() { delete mMap; }

void* ZVDataList::Find(uint32_t id) const {
  const auto it = mMap->find(id);
  return it == mMap->end() ? nullptr : it->second;
}

bool ZVDataList::GetIndexed(int32_t index, uint32_t* id, void** data) const {
  if (index < 0 || index >= Count()) return false;
  const auto it = std::next(mMap->begin(), index);
  if (id) *id = it->first;
  if (data) *data = it->second;
  return true;
}

// An id already present keeps its first pointer; the false result tells the caller that the new
// pointer was not taken in.
bool ZVDataList::Add(uint32_t id, void* data) { return mMap->emplace(id, data).second; }

void* ZVDataList::Remove() {
  // A stored null pointer gives the same result as an empty list, so Count() is what tells them
  // apart. Entries leave in ascending id order.
  if (mMap->empty()) return nullptr;
  void* data = mMap->begin()->second;
  mMap->erase(mMap->begin());
  return data;
}

void* ZVDataList::Remove(uint32_t id) {
  const auto it = mMap->find(id);
  if (it == mMap->end()) return nullptr;
  void* data = it->second;
  mMap->erase(it);
  return data;
}

const ZVString* ZVStringDictionary::Find(const ZVString& key) const {
  const auto it = mMap.find(key);
  return it == mMap.end() ? nullptr : &it->second;
}

int32_t ZVStringDictionary::Write(obstream& out) const {
  out.WriteLONG(Count());
  for (auto it = mMap.begin(); it != mMap.end() && out.GetError() == 0; ++it) {
    it->first.serialize(out);
    it->second.serialize(out);
  }
  return out.GetError();
}

int32_t ZVStringDictionary::Read(ibstream& in) {
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0) return in.GetError();
  // Each entry takes at least two bytes, so the stream's end bounds the loop.
  for (int32_t i = 0; i < count && in.GetError() == 0; ++i) {
    ZVString key, value;
    key.unserialize(in);
    value.unserialize(in);
    // Stored only once both strings have been read; a repeated key takes the later value.
    if (in.GetError() == 0) mMap[key] = value;
  }
  return in.GetError();
}
