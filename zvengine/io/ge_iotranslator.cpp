// Block-stream translator tables and the reading and writing contexts.

#include "ge_iotranslator.h"

#include <new>

#include "zverror.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kTagPrim = ZVMakeID("PRIM");
constexpr uint32_t kTagSecd = ZVMakeID("SECD");
constexpr int32_t kHeaderBytes = 16;

template <class Fn>
void TakeUnlessKeep(Fn& stored, Fn given) {
  if (!GEIOIsKeep(given)) stored = given;
}

template <class Fn>
Fn NullIfKeep(Fn given) {
  return GEIOIsKeep(given) ? nullptr : given;
}

template <class Entry>
Entry* FindByTag(const std::vector<std::unique_ptr<Entry>>& list, uint32_t tag) {
  for (const auto& e : list)
    if (e->tag == tag) return e.get();
  return nullptr;
}

// Registers a 0-ended array: a known tag takes the fields that are not
// "keep"; a new one is copied with its "keep" fields null, appended
// (position -1) or inserted from position on in array order.
template <class Entry>
bool Register(std::vector<std::unique_ptr<Entry>>& list, const Entry* entries, int32_t position) {
  bool any = false;
  for (const Entry* e = entries; e && e->tag != 0; ++e) {
    if (Entry* known = FindByTag(list, e->tag)) {
      TakeUnlessKeep(known->blockProc, e->blockProc);
      TakeUnlessKeep(known->engineProc, e->engineProc);
      TakeUnlessKeep(known->gameProc, e->gameProc);
      any = true;
      continue;
    }
    std::unique_ptr<Entry> copy(
        new (std::nothrow) Entry{e->tag, NullIfKeep(e->blockProc), NullIfKeep(e->engineProc), NullIfKeep(e->gameProc)});
    if (!copy) continue;
    if (position == -1) {
      list.push_back(std::move(copy));
    } else {
      list.insert(list.begin() + position, std::move(copy));
      ++position;
    }
    any = true;
  }
  return any;
}



}  // namespace

// ---------------------------------------------------------------- GEIOTranslatorList

bool GEIOTranslatorList::AddUnserializer(const GameUnserializeTypeEntry* entries) {
  return Register(mReaders, entries, -1);
}

bool GEIOTranslatorList::AddUnserializer(uint32_t tag, GEBlockReader blockProc, GEPartReader engineProc,
                                         GEPartReader gameProc) {
  const GameUnserializeTypeEntry entries[2] = {{tag, blockProc, engineProc, gameProc}, {0, nullptr, nullptr, nullptr}};
  return AddUnserializer(entries);
}

bool GEIOTranslatorList::AddSerializer(const GameSerializeTypeEntry* entries, int32_t position) {
  if (position != -1 && (position < 0 || position > GetSerializerCount())) {
    WriteErrLog("Writer table: position %d out of bounds (%d entries)\r\n", position, GetSerializerCount());
    return false;
  }
  return Register(mWriters, entries, position);
}

bool GEIOTranslatorList::AddSerializer(uint32_t tag, GEBlockWriter blockProc, GEPartWriter engineProc,
                                       GEPartWriter gameProc, int32_t position) {
  const GameSerializeTypeEntry entries[2] = {{tag, blockProc, engineProc, gameProc}, {0, nullptr, nullptr, nullptr}};
  return AddSerializer(entries, position);
}

GameUnserializeTypeEntry* GEIOTranslatorList::FindUnserializerByID(uint32_t tag) const {
  return FindByTag(mReaders, tag);
}

GameSerializeTypeEntry* GEIOTranslatorList::FindSerializerByID(uint32_t tag) const { return FindByTag(mWriters, tag); }

GameSerializeTypeEntry* GEIOTranslatorList::FindSerializerByIndex(int32_t index) const {
  if (index < 0 || index >= GetSerializerCount()) return nullptr;
  return mWriters[static_cast<size_t>(index)].get();
}

// ---------------------------------------------------------------- GameUnserializeInfo

GameUnserializeInfo::GameUnserializeInfo(GEIOTranslatorList* list) : list(list), in(nullptr), header(0, 0, 0, 0) {}

GameUnserializeInfo::GameUnserializeInfo(GEIOTranslatorList* list, ibstream* in)
    : list(list), in(in), header(0, 0, 0, 0) {
  header.In(in);
}

int32_t GameUnserializeInfo::ReadIOHeader() {
  header.In(in);
  const int32_t result = header.Read();
  entry = result == 0 ? GetUnserializer(header.GetID()) : nullptr;
  return result;
}

GEPartReader GameUnserializeInfo::GetUnserializerProc(uint32_t tag) const {
  if (!entry) return nullptr;
  if (tag == kTagPrim) return entry->engineProc;
  if (tag == kTagSecd) return entry->gameProc;
  return nullptr;
}

int32_t GameUnserializeInfo::SubBlocks(int32_t count, void* object, void* extra, uint32_t tag) {
  int32_t result = 0;
  for (int32_t i = 0; i < count && result == 0; ++i) {
    // A header of its own: the current block's stays as its reader read it.
    BLKHeaderEx sub(*in, 0, 0, 0, 0);
    if (int32_t e = sub.Read()) return e;
    GEPartReader proc = GetUnserializerProc(sub.GetID());
    if (!proc) {
      result = sub.Skip();
      continue;
    }
    const int32_t dataStart = in->tellg();
    result = proc(&sub, object, extra, tag);
    // A reader that refused the sub-block (a version or subtype it does not
    // know) left its data unread: pass over it, or the next header would be
    // read from its bytes. One that read something decides where reading
    // goes on (some records declare only their fixed part's length).
    if (result == 0 && in->tellg() == dataStart) result = sub.Skip();
  }
  return result;
}

int32_t GameUnserializeInfo::UnserializeSubBlocks(int32_t count, void* object) {
  return SubBlocks(count, object, nullptr, 0);
}

int32_t GameUnserializeInfo::UnserializeSubBlocks(int32_t count, void* object, void* extra) {
  return SubBlocks(count, object, extra, 0);
}

int32_t GameUnserializeInfo::UnserializeSubBlocks(int32_t count, void* pointer, uint32_t tag) {
  return SubBlocks(count, pointer, nullptr, tag);
}

int32_t GameUnserializeInfo::UnserializeCachedBlock() {
  if (entry && entry->blockProc) return entry->blockProc(this);
  return header.Skip();
}

int32_t GameUnserializeInfo::UnserializeBlock() {
  const int32_t left = BLBytesLeft(*in);
  const int32_t result = ReadIOHeader();
  if (result == kBStreamErrEOF) {
    // Only a header cut short ends the stream; a whole header whose length
    // runs past the data is a truncated block. A stream that cannot tell
    // its size has no length check, so its end is always a cut header.
    if (left < kHeaderBytes) return kGEIOPastEOF;
    return result;
  }
  if (result) return result;
  return UnserializeCachedBlock();
}

int32_t GameUnserializeInfo::Unserialize() {
  int32_t result;
  do {
    result = UnserializeBlock();
  } while (result == 0);
  return result == kGEIOPastEOF ? 0 : result;
}

// ---------------------------------------------------------------- GameSerializeInfo

GameSerializeInfo::GameSerializeInfo(GEIOTranslatorList* list, obstream* out) : list(list), out(out) {}

uint32_t GameSerializeInfo::GetSerializerID(int32_t index) const {
  const GameSerializeTypeEntry* e = list->FindSerializerByIndex(index);
  return e ? e->tag : 0;
}

GEPartWriter GameSerializeInfo::GetSerializerProc(int32_t which) const {
  if (!entry) return nullptr;
  if (which == 0) return entry->engineProc;
  if (which == 1) return entry->gameProc;
  return nullptr;
}

int32_t GameSerializeInfo::SerializeSubBlocks(BLKHeaderEx* header, void* object) {
  for (int32_t which = 0; which < 2; ++which) {
    GEPartWriter proc = GetSerializerProc(which);
    if (!proc) continue;
    if (int32_t e = proc(header, object)) return e;
  }
  return header->CalcLengthAndReWrite();
}

int32_t GameSerializeInfo::SerializeSubBlocks(uint32_t tag, void* object) {
  BLKHeaderEx header(*out, tag, 0, 0, 0);
  if (int32_t e = header.Write()) return e;
  return SerializeSubBlocks(&header, object);
}

int32_t GameSerializeInfo::SerializeBlock(uint32_t tag, void* object) {
  if (!object) return 0;
  GameSerializeTypeEntry* e = GetSerializer(tag);
  if (!e) return 0;
  entry = e;
  return e->blockProc ? e->blockProc(this, object) : 0;
}
