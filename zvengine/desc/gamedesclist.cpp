// Description records, their lists, the description manager and the
// stored form of records in the data libraries.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bstream.h"
#include "gamedesc.h"
#include "ge_managers.h"
#include "zvcrc32.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvidstr.h"
#include "zvlibmanager.h"
#include "zvmempool.h"
#include "zvstrtbl.h"

namespace {

// A stored record nests its blocks: one block with the kind's tag, in it a "DATA" block for each
// record, and in that a "HEAD" block followed by the part blocks. "DESC" is no block tag here but
// a resource type: Load looks up a resource of that type whose id is the kind's tag.
constexpr uint32_t kTagDESC = ZVMakeID("DESC");
constexpr uint32_t kTagDATA = ZVMakeID("DATA");
constexpr uint32_t kTagHEAD = ZVMakeID("HEAD");
// Any open library; one more reference on the data.
constexpr uint32_t kDescLoadFlags = 0x80000001u;

std::unique_ptr<ZVString> CopyName(const ZVString* name) {
  return name ? std::make_unique<ZVString>(*name) : nullptr;
}

std::unique_ptr<ZVString> CopyName(const char* name) { return name ? std::make_unique<ZVString>(name) : nullptr; }

// Gives the length of the name, 0 for none. No buffer size is passed, so the caller must supply
// room for the whole name; with no name the buffer still becomes an empty string.
int32_t CopyOut(const ZVString* name, char* buffer) {
  if (!name) {
    buffer[0] = '\0';
    return 0;
  }
  name->copyTo(reinterpret_cast<unsigned char*>(buffer));
  return name->length();
}

// A name of the "HEAD" record at p with n bytes left: 8-bit text to its 0
// byte, or FF FE and UTF-16 units to a zero unit, the way ZVString stores
// it; either ends at the end of the record when the terminator is missing.
// Returns the bytes it took; an empty name gives none.
size_t ReadHeadName(const uint8_t* p, size_t n, std::unique_ptr<ZVString>* out) {
  out->reset();
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    std::vector<unsigned short> units;
    size_t i = 2;
    for (; i + 1 < n; i += 2) {
      // Units are stored low byte first. The bytes FF FE 41 00 00 00 give the unit 0x0041, then
      // the zero unit ends the loop with i at 6, so the terminator counts as taken and the next
      // name starts right after it.
      const unsigned short u = static_cast<unsigned short>(p[i] | p[i + 1] << 8);
      if (u == 0) {
        i += 2;
        break;
      }
      units.push_back(u);
    }
    if (i > n) i = n;
    if (!units.empty()) {
      // The constructor gets no length, so the units need their own zero at the end.
      units.push_back(0);
      *out = std::make_unique<ZVString>(units.data());
    }
    return i;
  }
  const void* nul = std::memchr(p, 0, n);
  const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : n;
  if (length > 0) *out = std::make_unique<ZVString>(reinterpret_cast<const char*>(p), static_cast<int>(length));
  // "abc" and its 0 byte take 4 bytes. A lone 0 byte takes 1 and leaves the name null, which is
  // how a missing name is stored.
  return nul ? length + 1 : n;
}

// Library description entries made for libraries written but never opened:
// records point at them as their source, so they live as long as the
// process.
std::vector<std::unique_ptr<ZVLibDescEntry>>& SavedLibraryEntries() {
  // Made on first use and shared by all saves. The entries are held by pointer, so growth of the
  // vector does not move an entry that records already point at.
  static std::vector<std::unique_ptr<ZVLibDescEntry>> entries;
  return entries;
}

}  // namespace

// ---------------------------------------------------------------- records

uint32_t DescriptionHeader::CalculateCRC(uint32_t crc) const {
  // The numbers go in high byte first, whatever the machine's byte order, so the sum is the same
  // everywhere: an mID of 0x01020304 is summed as 01 02 03 04.
  const uint8_t numbers[8] = {static_cast<uint8_t>(mID >> 24),     static_cast<uint8_t>(mID >> 16),
                              static_cast<uint8_t>(mID >> 8),      static_cast<uint8_t>(mID),
                              static_cast<uint8_t>(mSubType >> 24), static_cast<uint8_t>(mSubType >> 16),
                              static_cast<uint8_t>(mSubType >> 8), static_cast<uint8_t>(mSubType)};
  crc = DoBufferCRC(8, crc, numbers);
  if (mpShortName) {
    // toUTF8 converts the string in place, so it works on a copy and the record keeps its name as
    // it was.
    ZVString text(*mpShortName);
    text.toUTF8();
    // The extra byte takes in the terminator, which marks where the name ends before the sums of
    // the parts follow. The long name is not summed, so a translation does not change the result.
    crc = DoBufferCRC(text.length() + 1, crc, text.data());
  }
  return crc;
}

GameDescData::GameDescData(uint32_t id, int32_t subType, const char* shortName) {
  mID = id;
  mSubType = subType;
  mpShortName = CopyName(shortName);
}

// A deep copy: names and parts are duplicated, so either record can be deleted alone. The library
// entry is not carried over here. The engine part goes through SetEnginePart so that
// mpParticleSystemDesc points at the new part and not at the other record's.
GameDescData::GameDescData(const GameDescData& other) {
  mID = other.mID;
  mSubType = other.mSubType;
  mpShortName = CopyName(other.mpShortName.get());
  mpLongName = CopyName(other.mpLongName.get());
  if (other.mpEngine) SetEnginePart(other.mpEngine->Copy());
  if (other.mpGame) mpGame.reset(other.mpGame->Copy());
}

GameDescData::~GameDescData() = default;

void GameDescData::SetEnginePart(GameDescSubPart* part) {
  // The particle system the units read goes with the part it is.
  if (mpParticleSystemDesc && static_cast<GameDescSubPart*>(mpParticleSystemDesc) == mpEngine.get())
    mpParticleSystemDesc = nullptr;
  // The record owns the part from here on and the old one is deleted, which is why the comparison
  // with mpParticleSystemDesc has to come first. A null part just empties the slot, since
  // dynamic_cast of null gives null.
  mpEngine.reset(part);
  if (auto* system = dynamic_cast<ParticleSystemDesc_Engine*>(part)) mpParticleSystemDesc = system;
}

uint32_t GameDescData::CalculateCRC(uint32_t crc) const {
  crc = DescriptionHeader::CalculateCRC(crc);
  if (mpEngine) crc = mpEngine->CalculateCRC(crc);
  if (mpGame) crc = mpGame->CalculateCRC(crc);
  return crc;
}

bool GameDescData::SerializeLongNameToTXT(obstream& out) const {
  // A record without a long name writes no line and still counts as success.
  if (mpLongName) {
    out.WriteStr("LABEL=");
    out.WriteZVIDStr(mID);
    out.WriteStr(",");
    mpLongName->serializeCharacters(out);
    out.WriteRETURN();
  }
  return out.GetError() == 0;
}

GameDescData* GameDescData::Copy() const { return new GameDescData(*this); }

const ZVString& GameDescData::GetShortNameString() const {
  static const ZVString kNone;
  // The shared empty string lets callers hold a reference even when there is no name. A reference
  // to a real name is good only until the short name is set again or the record goes.
  return mpShortName ? *mpShortName : kNone;
}

int32_t GameDescData::GetShortName(char* buffer) const { return CopyOut(mpShortName.get(), buffer); }
int32_t GameDescData::GetLongName(char* buffer) const { return CopyOut(mpLongName.get(), buffer); }
void GameDescData::SetShortName(const char* name) { mpShortName = CopyName(name); }
void GameDescData::SetShortName(const ZVString* name) { mpShortName = CopyName(name); }
void GameDescData::SetLongName(const char* name) { mpLongName = CopyName(name); }
void GameDescData::SetLongName(const ZVString* name) { mpLongName = CopyName(name); }

bool GameDescData::IsFromZVLib(const ZVLibHeader* library) const {
  // An entry's header can be null while its library is not open. Without the test of the argument,
  // a null library would match the records of such an entry.
  return mpLibDesc != nullptr && library != nullptr && mpLibDesc->header == library;
}

bool GameDescData::IsFromZVLib(const ZVString& name) const {
  return mpLibDesc != nullptr && mpLibDesc->path.compareTo(name) == 0;
}

bool GameDescData::IsFromZVLib(const ZVLibDescEntry* desc) const { return mpLibDesc != nullptr && mpLibDesc == desc; }

// A template is a record whose short name starts with "t_", in lower case only. The length test
// comes before the characters are read, so a null record, no name or a one-letter name gives
// false.
bool IsGameDescTemplate(const GameDescData* record) {
  const ZVString* name = record ? record->GetShortName() : nullptr;
  return name && name->length() > 1 && name->charAt(0) == 't' && name->charAt(1) == '_';
}

int32_t GameDescEntry_WriteArray(obstream& out, const GameDescEntry* entries, uint32_t tag, int32_t count) {
  // Each entry takes 8 bytes, a 4-byte value and then a 4-byte id, so 3 entries announce 24 bytes.
  // The length is exact from the start and the header is not rewritten; a change to the entry's
  // layout must change this factor and GameDescEntry_Unserialize too.
  BLKHeaderEx header(out, tag, 8 * count, 0, count);
  if (int32_t e = header.Write()) return e;
  for (int32_t i = 0; i < count; ++i) {
    out.WriteDWORD(entries[i].mValue);
    if (int32_t e = out.WriteZVID(entries[i].mID)) return e;
  }
  return out.GetError();
}

int32_t GameDescEntry_Unserialize(ibstream& in, GameDescEntry* entry) {
  in.ReadDWORD(&entry->mValue);
  in.ReadZVID(&entry->mID);
  return in.GetError();
}

// ---------------------------------------------------------------- lists

GameDescList::~GameDescList() { RemoveAll(); }

// The list owns the record only when this returns true; after false the caller still has to free
// it. With replace, a record under the same id is removed and freed first, so pointers to it go
// stale.
bool GameDescList::Add(uint32_t id, GameDescData* record, bool replace) {
  if (!record) return false;
  auto it = mRecords.find(id);
  if (it != mRecords.end()) {
    if (!replace) return false;
    // The record is already in place. Going on would free it through Remove and then store the
    // dead pointer.
    if (it->second.get() == record) return true;
    Remove(it);
  }
  // The record's own id is made to agree with its key; the removal and detaching by record look it
  // up through mID and rely on this.
  record->mID = id;
  mRecords[id].reset(record);
  mChanged = true;
  return true;
}

bool GameDescList::Add(GameDescData* record, bool replace) { return record && Add(record->mID, record, replace); }

void GameDescList::Remove(Position position) {
  if (position == mRecords.end()) return;
  // The pointer is released before the erase, because the map would otherwise delete the record
  // itself and DeallocData could not take its parts down first.
  GameDescData* record = position->second.release();
  mRecords.erase(position);
  DeallocData(record);
  mChanged = true;
}

void GameDescList::Remove(GameDescData* record) {
  // The pointer must be the very record stored under that id. Another record that merely has the
  // same id, such as a copy, leaves the list alone.
  if (record && FindID(record->mID) == record) Remove(mRecords.find(record->mID));
}

// An unknown id yields the end position, which the removal by position ignores.
void GameDescList::Remove(uint32_t id) { Remove(mRecords.find(id)); }

void GameDescList::RemoveAll() {
  while (!mRecords.empty()) Remove(mRecords.begin());
}

// Unlike Remove, this hands the record to the caller with its parts intact, and the caller must
// free it. Null means there was nothing at the position.
GameDescData* GameDescList::Detach(Position position) {
  if (position == mRecords.end()) return nullptr;
  GameDescData* record = position->second.release();
  mRecords.erase(position);
  mChanged = true;
  return record;
}

GameDescData* GameDescList::Detach(GameDescData* record) {
  return record && FindID(record->mID) == record ? Detach(mRecords.find(record->mID)) : nullptr;
}

GameDescData* GameDescList::Detach(uint32_t id) { return Detach(mRecords.find(id)); }

GameDescData* GameDescList::FindID(uint32_t id) const {
  auto it = mRecords.find(id);
  return it == mRecords.end() ? nullptr : it->second.get();
}

GameDescList::Position GameDescList::GetIndexed(int32_t index) {
  if (index < 0 || index >= Count()) return mRecords.end();
  // Walks from the start, so a loop over all indexes costs quadratic time; the iterators do it in
  // one pass. Indexes shift when records are added or removed.
  return std::next(mRecords.begin(), index);
}

GameDescData* GameDescList::FindIndexed(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return std::next(mRecords.begin(), index)->second.get();
}

namespace {

// The low byte of the code decides how much of an id must agree. Code 0x4142 matches ids whose low
// 16 bits are 0x4142, while 0x4100 matches every id with 0x41 in its second lowest byte.
uint32_t TypeMask(uint32_t code) { return (code & 0xFF) != 0 ? 0xFFFFu : 0xFF00u; }

}  // namespace

int32_t GameDescList::CountType(uint32_t code) const {
  const uint32_t mask = TypeMask(code);
  int32_t n = 0;
  for (const auto& r : mRecords)
    if ((r.first & mask) == (code & mask)) ++n;
  return n;
}

GameDescData* GameDescList::FindTypeIndexed(uint32_t code, int32_t index) const {
  const uint32_t mask = TypeMask(code);
  // The index counts down only on a match, since the mask test comes first. Index 1 drops to 0 at
  // the first match and the second one is returned.
  for (const auto& r : mRecords)
    if ((r.first & mask) == (code & mask) && index-- == 0) return r.second.get();
  return nullptr;
}

GameDescData* GameDescList::FindName(const char* name) const {
  if (!name) return nullptr;
  for (const auto& r : mRecords) {
    const ZVString* shortName = r.second->GetShortName();
    // Case is ignored, and if several records share a name the first in map order is the one
    // found. Nameless records are passed over.
    if (shortName && shortName->compareTo(name, ZVString::ignoreCase) == 0) return r.second.get();
  }
  return nullptr;
}

GameDescData* GameDescList::FindName(const ZVString& name) const {
  for (const auto& r : mRecords) {
    const ZVString* shortName = r.second->GetShortName();
    if (shortName && shortName->compareTo(name, ZVString::ignoreCase) == 0) return r.second.get();
  }
  return nullptr;
}

uint32_t GameDescList::NameToID(const char* name) const {
  GameDescData* r = FindName(name);
  // 0 stands for "no such name", so callers cannot tell it from a record whose id is 0.
  return r ? r->mID : 0;
}

uint32_t GameDescList::NameToID(const ZVString& name) const {
  GameDescData* r = FindName(name);
  return r ? r->mID : 0;
}

// ---- virtual operations

bool GameDescList::SetLongNames(const ZVStrTbl* table) {
  if (!table) return false;
  // The text is copied into the record, so the table may go afterwards. A record the table does
  // not mention keeps its long name, and the result is true even if nothing matched.
  for (auto& r : mRecords)
    if (const ZVString* text = table->FindID(r.first)) r.second->SetLongName(text);
  return true;
}

bool GameDescList::SerializeLongNamesToTXT(const char* fileName) {
  if (!fileName) return false;
  ZVString native;
  ZVFileSystem::Instance()->PCToNativeFilename(ZVString(fileName), &native);
  obstream out(native);
  if (!out.is_open()) return false;
  out.WriteStr("# Long Names from a description list\r\n");
  out.WriteStr("# Translator note: Only translate text after LABEL=xxxx,\r\n\r\n");
  for (auto& r : mRecords) {
    if (out.GetError()) break;
    r.second->SerializeLongNameToTXT(out);
  }
  return out.GetError() == 0;
}

// Starts from all ones and inverts at the end, as is usual for CRC-32; an empty list gives 0. The
// overload with a parameter leaves both steps out, so that one sum can run on through several
// lists.
uint32_t GameDescList::CalculateCRC() { return ~CalculateCRC(0xFFFFFFFFu); }

uint32_t GameDescList::CalculateCRC(uint32_t crc) {
  for (auto& r : mRecords) crc = r.second->CalculateCRC(crc);
  return crc;
}

// The one place where a list's records are freed. The parts go first through the two Dealloc
// hooks, then the record, so a list with its own kind of part can undo what its Alloc hooks set
// up.
void GameDescList::DeallocData(GameDescData* record) {
  if (!record) return;
  Dealloc_GE_Data(record);
  Dealloc_GS_Data(record);
  delete record;
}

GameDescData* GameDescList::AllocData(int32_t subType) {
  return AllocRecord<GameDescData>(subType);
}

int32_t GameDescList::Dealloc_GE_Data(GameDescData* record) {
  record->SetEnginePart(nullptr);
  return 0;
}

int32_t GameDescList::Alloc_GE_Data(GameDescData*) { return 0; }

int32_t GameDescList::Dealloc_GS_Data(GameDescData* record) {
  record->SetGamePart(nullptr);
  return 0;
}

int32_t GameDescList::Alloc_GS_Data(GameDescData*) { return 0; }
int32_t GameDescList::Link_GE_Data(GameDescData*) { return 0; }
int32_t GameDescList::Link_GS_Data(GameDescData*) { return 0; }

bool GameDescList::Link(GameDescEntry& entry) const {
  // The entry only borrows the pointer. It must be linked again once the record is removed or
  // replaced, and an id that is not found leaves null and not the old pointer.
  entry.mpDesc = FindID(entry.mID);
  return entry.mpDesc != nullptr;
}

void GameDescList::LinkData(GameDescData* record) {
  Link_GE_Data(record);
  Link_GS_Data(record);
}

void GameDescList::LinkAll() {
  for (auto& r : mRecords) LinkData(r.second.get());
}

ZVLibDescEntry* GameDescList::GetHighestPriorityZVLib() const {
  ZVLibManager* libs = ZVLibManager::Instance();
  ZVLibDescEntry* best = nullptr;
  int32_t bestIndex = -1;
  for (const auto& r : mRecords) {
    ZVLibDescEntry* desc = r.second->GetZVLibDesc();
    if (!desc) continue;
    const int32_t index = libs->FindDescEntryIndex(desc);
    // The entry with the greatest index in the library manager wins. The test for no best yet lets
    // the first entry through even if its index is -1, the same as the starting value.
    if (!best || index > bestIndex) {
      best = desc;
      bestIndex = index;
    }
  }
  return best;
}

// ---- loading

int32_t GameDescList::LoadResource(void* data, ZVLibDataEntry* entry) {
  // The pool rounds its blocks up: the directory entry knows the size.
  int32_t size = static_cast<int32_t>(GetMPPtrSize(data));
  if (entry && entry->GetDataSize() >= 0 && entry->GetDataSize() < size) size = entry->GetDataSize();
  ZVMemReadBuf buffer(data, static_cast<size_t>(size));
  std::istream is(&buffer);
  ibstream in(is);
  GameUnserializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &in);
  info.target = this;
  const int32_t result = info.UnserializeBlock();
  ZVLibHeader* library = entry ? entry->GetLibrary() : nullptr;
  if (info.lastDesc && library) info.lastDesc->SetZVLibDesc(library->GetDescEntry());
  // Adding the records has set mChanged; it is cleared because a list fresh from its library has
  // nothing to save.
  mChanged = false;
  mLoaded = true;
  return result;
}

int32_t GameDescList::Load(GameUnserializeTypeEntry* entry) {
  if (!entry) return 0;
  ZVLibManager* libs = ZVLibManager::Instance();
  int32_t result = 0;
  auto readOne = [&](uint32_t type, uint32_t id) {
    ZVLibDataEntry* dataEntry = nullptr;
    // The null library leaves the search to the flags. A resource that does not exist is simply
    // skipped and leaves the result as it was.
    void* data = libs->GetDataHandle(nullptr, type, ZVLibKey(id), ZVLIB_BY_ID, kDescLoadFlags, &dataEntry);
    if (!data) return;
    result = LoadResource(data, dataEntry);
    // Running past the end of the data is not logged, though it still becomes the result.
    if (result != 0 && result != kGEIOPastEOF) {
      char typeText[16];
      char idText[16];
      WriteErrLog("Description resource %s %s not read (result 0x%x)\r\n", ZVIDToStr(type, typeText),
                  ZVIDToStr(id, idText), static_cast<unsigned>(result));
    }
    libs->DisposeDataHandle(data, true);
  };
  // The resource that holds the kind as a whole is read before the single ones. Records are added
  // with replace, so a single resource wins over a record of the same id read earlier.
  readOne(kTagDESC, entry->tag);
  ZVExID id;
  for (int32_t index = 0; libs->GetIndexedDataID(nullptr, entry->tag, index, &id); ++index) readOne(entry->tag, id.id);
  return result;
}

int32_t GameDescList::Load(uint32_t tag) {
  // Tag 0 means the list's own kind. An unregistered tag finds no entry, and Load then does
  // nothing and returns 0.
  return Load(GameDescManager::Instance()->GetTranslatorList().FindUnserializerByID(tag ? tag : mTag));
}

int32_t GameDescList::Header_Unserialize(ibstream& in, GameDescData** record) {
  *record = nullptr;
  BLKHeaderEx head(in, 0, 0, 0, 0);
  if (int32_t e = head.Read()) return e;
  const int32_t size = head.GetDataSize();
  // The id and the subtype, 4 bytes each, must be there. Below 8 the name length computed further
  // down would wrap round to a huge size.
  if (size < 8) {
    WriteErrLog("Description header of %d bytes\r\n", size);
    return kBStreamErrEOF;
  }
  auto* data = static_cast<uint8_t*>(head.GetBlock());
  if (!data) return in.GetError() ? in.GetError() : kBStreamErrOutOfMemory;
  GameDescData* made = AllocData(static_cast<int32_t>(ZVGetLE32(data + 4)));
  // A list may have no record for a subtype. That is no read error: the block is still freed and
  // the call returns 0 with a null record, which the caller must test for.
  if (made) {
    made->mID = ZVGetLE32(data);
    const size_t n = static_cast<size_t>(size) - 8;
    const size_t took = ReadHeadName(data + 8, n, &made->mpShortName);
    // The long name starts where the short one stopped. In a block of 20 bytes 12 are left for
    // names; a short name "abc" takes 4 of them and the long name gets the other 8.
    ReadHeadName(data + 8 + took, n - took, &made->mpLongName);
  }
  DeallocMPPtr(data);
  *record = made;
  return 0;
}

// ---------------------------------------------------------------- stored form

int32_t GameDesc_Std_Unserialize(GameUnserializeInfo* info) {
  auto* list = static_cast<GameDescList*>(info->target);
  info->lastDesc = nullptr;
  // Nothing to read into: pass over the block rather than read its data
  // as headers.
  if (!list) return info->header.Skip();
  const int32_t count = info->header.GetSubBlockCount();
  int32_t result = 0;
  for (int32_t i = 0; i < count && result == 0; ++i) {
    BLKHeaderEx data(*info->in, 0, 0, 0, 0);
    if ((result = data.Read()) != 0) break;
    GameDescData* record = nullptr;
    if ((result = list->Header_Unserialize(*info->in, &record)) != 0) break;
    if (record) {
      const int32_t parts = data.GetSubBlockCount();  // "HEAD" is the first
      // Header_Unserialize has already consumed "HEAD", so a count of 3 leaves 2 parts to read.
      result = info->UnserializeSubBlocks(parts > 0 ? parts - 1 : 0, record);
      // The record is added even when one of its parts failed, so the list owns it and nothing
      // leaks; the error then ends the loop.
      list->Add(record, true);
    } else {
      ErrorMsg("The VRK file has inconsistent versioning.  Use an previous version of the VRK and re-save the entities.");
      result = 1;
    }
    info->lastDesc = record;
  }
  return result;
}

int32_t GameDesc_Header_Serialize(obstream& out, const GameDescData* record) {
  // A missing name takes 1 byte, so a record with neither name has a block of 10. The sizes must
  // agree with what is written below, because this header is not rewritten.
  auto size = [](const ZVString* s) { return s ? s->binaryStoreSize() : 1; };
  BLKHeaderEx head(out, kTagHEAD, 8 + size(record->GetShortName()) + size(record->GetLongName()), 0, 0);
  if (int32_t e = head.Write()) return e;
  out.WriteDWORD(record->mID);
  out.WriteLONG(record->mSubType);
  ZVString::serialize(record->GetShortName(), out);
  ZVString::serialize(record->GetLongName(), out);
  return out.GetError();
}

int32_t GameDesc_Std_Serialize(GameSerializeInfo* info, void* object) {
  auto* record = static_cast<GameDescData*>(object);
  if (!record) return 0;
  BLKHeaderEx block(*info->out, info->entry->tag, 0, 0, 0);
  if (int32_t e = block.Write()) return e;
  BLKHeaderEx data(*info->out, kTagDATA, 0, 0, 0);
  if (int32_t e = data.Write()) return e;
  if (int32_t e = GameDesc_Header_Serialize(*info->out, record)) return e;
  // Counts "HEAD" as the first block inside "DATA", the one the reader subtracts again.
  data.IncSubBlockCount();
  if (int32_t e = info->SerializeSubBlocks(&data, record)) return e;
  block.IncSubBlockCount();
  return block.CalcLengthAndReWrite();
}

// ---------------------------------------------------------------- libraries

bool GameDesc_SaveVRK(GameDescList* const* lists, const char* fileName, bool onlyFromLib, bool withoutLib) {
  ZVLibManager* libs = ZVLibManager::Instance();
  GEIOTranslatorList& tables = GameDescManager::Instance()->GetTranslatorList();
  ZVString name;
  if (fileName) {
    name = fileName;
  } else {
    ZVLibDescEntry* best = nullptr;
    for (GameDescList* const* l = lists; *l; ++l) {
      ZVLibDescEntry* desc = (*l)->GetHighestPriorityZVLib();
      if (desc) best = best ? libs->GetHigherPriority(best, desc) : desc;
    }
    if (!best) return false;
    name = best->path;
  }
  // Decides which records go into the library: all of them, or with onlyFromLib those that came
  // from this library, plus those with no library when withoutLib is set. It is asked once to
  // count and once to write, and both passes must agree or the directory entries would not match
  // the records.
  auto selected = [&](const GameDescData* r) {
    return !onlyFromLib || r->IsFromZVLib(name) || (r->GetZVLibDesc() == nullptr && withoutLib);
  };

  ZVLibHeader library;
  bool any = false;
  for (GameDescList* const* l = lists; *l; ++l) {
    if (!tables.FindSerializerByID((*l)->GetID())) continue;
    int32_t n = 0;
    for (auto it = (*l)->Begin(); it != (*l)->End(); ++it) n += selected(it->second.get()) ? 1 : 0;
    if (n == 0) continue;
    library.AddType((*l)->GetID(), 0);
    // Reserves one directory entry for each selected record. They are filled in by index while the
    // records are written.
    library.AddData((*l)->GetID(), n);
    any = true;
  }
  if (!any) return false;

  // The library is written beside the old one and put in its place only
  // when all of it was written: a failed save leaves the old one intact.
  ZVLibDescEntry* desc = libs->FindDescEntry(name);
  const bool wasOpen = desc && desc->header;
  // The open library is closed before its file is replaced, and it is opened again at the end
  // whether or not the save worked.
  if (wasOpen) libs->CloseLibrary(desc->header);
  ZVFileSystem* fs = ZVFileSystem::Instance();
  ZVString native;
  fs->PCToNativeFilename(name, &native);
  ZVString temporary(native);
  temporary.append(".tmp");
  bool written = false;
  {
    obstream out(temporary);
    if (!out.is_open()) {
      ErrorMsg("Error saving: %s couldn't be opened. EXIT THE EDITOR before checking out this VRK from VSS!!",
               native._trueDataPtr());
    } else {
      // This first pass puts the directory at the front with its entries still blank, so the
      // position after it is the offset of the first record.
      library.Serialize(out);
      if (!desc) {
        ZVLibDescEntry* made = libs->AddDescEntry(name, false);
        if (libs->FindDescEntryIndex(made) < 0) SavedLibraryEntries().emplace_back(made);
        desc = made;
      }
      int32_t offset = out.tellp();
      GameSerializeInfo info(&tables, &out);
      // A record that cannot be written fails the whole save: the directory
      // would name a block that is not there.
      bool failed = false;
      for (GameDescList* const* l = lists; *l && !failed; ++l) {
        const uint32_t tag = (*l)->GetID();
        if (!tables.FindSerializerByID(tag)) continue;
        int32_t index = 0;
        for (auto it = (*l)->Begin(); it != (*l)->End() && !failed; ++it) {
          GameDescData* r = it->second.get();
          if (!selected(r)) continue;
          if (info.SerializeBlock(tag, r) != 0 || out.GetError() != 0) {
            char id[16];
            WriteErrLog("Description %s not written\r\n", ZVIDToStr(r->mID, id));
            failed = true;
            break;
          }
          const int32_t size = out.tellp() - offset;
          // A record that had no library belongs to this one from now on. It must come after the
          // selection test, which looks at that very field.
          if (!r->GetZVLibDesc()) r->SetZVLibDesc(desc);
          ZVLibDataEntry* e = library.GetIndexedDataEntry(tag, index++);
          char shortName[256] = "";
          if (r->GetShortName()) r->GetShortName()->copyTo(shortName, sizeof shortName);
          e->SetID(r->mID);
          e->SetName(shortName);
          e->SetDataOffset(offset);
          e->SetDataSize(size);
          // The blocks lie end to end. If the directory ends at 100 and the first block at 160,
          // that record gets offset 100 and size 60, and the next one starts at 160.
          offset += size;
        }
      }
      // Only now are the offsets and sizes known, so the directory is written a second time over
      // the first.
      out.seekp(0);
      library.Serialize(out);
      written = !failed && out.GetError() == 0;
    }
  }
  // The inner scope has ended and closed the stream, so the whole file is flushed before it takes
  // the old one's name.
  if (written) written = fs->Rename(temporary, native) == 0;
  if (!written) {
    fs->Delete(temporary);
    WriteErrLog("Description library %s not saved\r\n", native._trueDataPtr());
  }
  if (wasOpen) libs->AddLibrary(desc->path);
  return written;
}

// ---------------------------------------------------------------- kinds

void GameDesc_RegisterKind(uint32_t oldTag, uint32_t tag, GEPartReader reader, GEPartWriter writer) {
  GEIOTranslatorList& tables = GameDescManager::Instance()->GetTranslatorList();
  // The engine's entries give no game part: 0, not "keep".
  const GameUnserializeTypeEntry readers[] = {{oldTag, GameDesc_Std_Unserialize, reader, nullptr},
                                              {tag, GameDesc_Std_Unserialize, reader, nullptr},
                                              {0, nullptr, nullptr, nullptr}};
  tables.AddUnserializer(readers);
  tables.AddSerializer(tag, GameDesc_Std_Serialize, writer, nullptr, -1);
}

int32_t GameDesc_LoadKind(GameDescList* list, uint32_t oldTag) {
  if (!list) return 0;
  if (list->IsLoaded()) return 1;
  list->Load(oldTag);
  // The old tag is read first, so that records under the current tag replace older ones with the
  // same id; only this second result counts. The typed zero picks the overload that takes a tag,
  // as a plain 0 could also be a null entry pointer.
  return list->Load(uint32_t{0}) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- manager

GameDescManager* GameDescManager::Instance() {
  if (sInstance == nullptr) {
    GE_LogManagerCall("GameDescManager made");
    sInstance = new GameDescManager;
  }
  return sInstance;
}

// Takes ownership of the manager, which must come from new. Setting the same one again is a no-op,
// as it would otherwise be deleted while installed.
void GameDescManager::SetInstance(GameDescManager* manager) {
  if (manager == sInstance) return;
  // The new manager is in place before the old one is destroyed, so code run by the old destructor
  // that calls Instance does not get the dying object.
  delete std::exchange(sInstance, manager);
}
