// Resource library objects: data entries, type entries, the library header
// with its file access and data life cycle, and the library descriptor.

#include <climits>
#include <cstring>
#include <sstream>

#include "bstream.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvidstr.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlibtranslator.h"

namespace {

// Fatal stops of the entry bookkeeping name this source.
constexpr const char* kEntrySource = "zvlibdataentry";

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldCase(*a) != FoldCase(*b)) return false;
    if (*a == 0) return true;
  }
}

// The manager only when one exists: headers outside the manager (writers,
// images read in memory) must not create one on their way out.
ZVLibManager* ActiveManager() { return ZVLibManager::IsActive() ? ZVLibManager::Instance() : nullptr; }

// A read-only stream buffer over a file-system handle that it owns.
class ZVLibFileReadBuf : public std::streambuf {
 public:
  explicit ZVLibFileReadBuf(int32_t handle) : mHandle(handle) { setg(mBuf, mBuf, mBuf); }
  ~ZVLibFileReadBuf() override {
    if (mHandle >= 0) ZVFileSystem::Instance()->Close(mHandle);
  }

 protected:
  int_type underflow() override {
    int32_t n = ZVFileSystem::Instance()->Read(mHandle, mBuf, static_cast<int32_t>(sizeof(mBuf)));
    if (n <= 0) return traits_type::eof();
    setg(mBuf, mBuf, mBuf + n);
    return traits_type::to_int_type(mBuf[0]);
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    int32_t origin = 0;
    if (dir == std::ios_base::cur) {
      origin = kZVSeekCurrent;
      off -= egptr() - gptr();  // the file stands after the unread bytes
    } else if (dir == std::ios_base::end) {
      origin = kZVSeekEnd;
    }
    if (off < INT32_MIN || off > INT32_MAX) return pos_type(off_type(-1));
    setg(mBuf, mBuf, mBuf);
    int32_t r = ZVFileSystem::Instance()->Seek(mHandle, static_cast<int32_t>(off), origin);
    return r < 0 ? pos_type(off_type(-1)) : pos_type(off_type(r));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  int32_t mHandle;
  char mBuf[8192];
};

uint32_t GetLE32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

void DecodeHeader(const uint8_t* b, ZVLibHeader_Saved* s) {
  s->magic = GetLE32(b);
  s->platform = GetLE32(b + 4);
  s->version = static_cast<int32_t>(GetLE32(b + 8));
  s->typeCount = static_cast<int32_t>(GetLE32(b + 12));
  s->dirSize = static_cast<int32_t>(GetLE32(b + 16));
}

void DecodeDirHeader(const uint8_t* b, ZVLibDataHeader_Saved* s) {
  s->count = static_cast<int32_t>(GetLE32(b));
  s->flags = GetLE32(b + 4);
}

void DecodeEntry(const uint8_t* b, ZVLibDataEntry_Saved* s) {
  s->id = GetLE32(b);
  std::memcpy(s->name, b + 4, kZVLibNameSize);
  s->offset = static_cast<int32_t>(GetLE32(b + 20));
  s->size = static_cast<int32_t>(GetLE32(b + 24));
}

// Byte sources of the directory reader: Read answers the count delivered or
// a negative error of the file system.
struct FileSource {
  int32_t handle;
  int32_t Read(void* buffer, int32_t count) { return ZVFileSystem::Instance()->Read(handle, buffer, count); }
};

struct MemorySource {
  const uint8_t* bytes;
  size_t size;
  size_t pos = 0;
  int32_t Read(void* buffer, int32_t count) {
    size_t n = size - pos < static_cast<size_t>(count) ? size - pos : static_cast<size_t>(count);
    if (n) std::memcpy(buffer, bytes + pos, n);
    pos += n;
    return static_cast<int32_t>(n);
  }
};

}  // namespace

bool ZvLibSaved_Validate(const ZVLibHeader_Saved& saved) {
  return saved.magic == kZVLibMagic && saved.platform == kZVLibPlatformPC && saved.version > 0xFFFF;
}

// ---- ZVLibOutputHelper --------------------------------------------------------

ZVLibOutputHelper::ZVLibOutputHelper(obstream& o, ZVLibHeader& l) : out(o), library(l), offset(o.tellp()) {}

ZVLibOutputHelper::ZVLibOutputHelper(obstream& o, ZVLibHeader& l, int32_t startOffset)
    : out(o), library(l), offset(startOffset) {}

int32_t ZVLibOutputHelper::CalcSize(int32_t blockStart) {
  int32_t size = out.tellp() - blockStart;
  if (size < 0) size = 0;
  offset += size;
  return size;
}

// ---- ZVLibDataEntry -----------------------------------------------------------

ZVLibDataEntry::~ZVLibDataEntry() {
  ZVLibTranslator* t = GetTranslator();
  if (t && (mData || mPrev || mNext)) RemoveFromLRU(t->GetLRUList());
}

void ZVLibDataEntry::SetID(uint32_t id) {
  mID = id;
  if (mType) mType->InvalidateIndex();
}

void ZVLibDataEntry::GetID(ZVExID* out) const {
  if (!out) return;
  out->id = mID;
  std::memset(out->name, 0, sizeof(out->name));
  if (mName) std::strncpy(out->name, mName.get(), kZVLibNameSize - 1);
}

bool ZVLibDataEntry::IsNameEQU(const char* name) const {
  if (!mName) return !name || !*name;
  return name && EqualNoCase(mName.get(), name);
}

void ZVLibDataEntry::SetName(const char* name) {
  mName.reset();
  if (!name) return;
  size_t n = std::strlen(name);
  mName.reset(new char[n + 1]);
  std::memcpy(mName.get(), name, n + 1);
}

void ZVLibDataEntry::ClearID() {
  SetID(0);
  mName.reset();
}

ZVLibHeader* ZVLibDataEntry::GetLibrary() const { return mType ? mType->GetLibrary() : nullptr; }

ZVLibTranslator* ZVLibDataEntry::GetTranslator() const { return mType ? mType->GetTranslator() : nullptr; }

void ZVLibDataEntry::ClearData() {
  mData = nullptr;
  mRefCount = 0;
  mKind = 0;
  mTimeStamp = 0;
  if (ZVLibTranslator* t = GetTranslator()) RemoveFromLRU(t->GetLRUList());
}

void ClearZvLibDataHandle(ZVLibDataEntry* entry) {
  if (entry) entry->ClearData();
}

void ZVLibDataEntry::SetTimeStamp() {
  mTimeStamp = ZVMilliTick();
  if (ZVLibTranslator* t = GetTranslator()) {
    RemoveFromLRU(t->GetLRUList());
    if (mData) AppendToLRU(t->GetLRUList());
  }
}

void ZVLibDataEntry::Release() {
  if (!mData) debugfail(__LINE__, kEntrySource);
  if (--mRefCount < 1) {
    mRefCount = 0;
    ZVLibManager::Instance()->TranslatorDispatch(GetLibrary(), mType ? mType->GetTypeID() : 0, mID, this,
                                                 ZVLIB_MSG_DISPOSE, 0, 0);
  }
}

void ZVLibDataEntry::RemoveFromLRU(ZVLibLRUList* list) {
  if (!list) return;
  if (!mPrev) {
    if (list->first != this) {
      if (!mNext) return;  // in no list
      debugfail(__LINE__, kEntrySource);
    }
    list->first = mNext;
  } else {
    mPrev->mNext = mNext;
  }
  if (!mNext) {
    if (list->last != this) debugfail(__LINE__, kEntrySource);
    list->last = mPrev;
  } else {
    mNext->mPrev = mPrev;
  }
  mPrev = mNext = nullptr;
}

void ZVLibDataEntry::AppendToLRU(ZVLibLRUList* list) {
  if (!list) return;
  mNext = nullptr;
  mPrev = list->last;
  if (list->last)
    list->last->mNext = this;
  else
    list->first = this;
  list->last = this;
}

void ZVLibDataEntry::InsertInLRU(ZVLibLRUList* list, ZVLibDataEntry* before) {
  if (!list) return;
  if (!before) {
    AppendToLRU(list);
    return;
  }
  mNext = before;
  mPrev = before->mPrev;
  if (mPrev)
    mPrev->mNext = this;
  else
    list->first = this;
  before->mPrev = this;
}

void ZVLibDataEntry::MoveToLRUEnd(ZVLibLRUList* list) {
  RemoveFromLRU(list);
  if (mData) AppendToLRU(list);
}

void ZVLibDataEntry::AddToLRU(ZVLibLRUList* list) {
  if (!list) return;
  ZVLibDataEntry* e = list->first;
  while (e && e->mTimeStamp <= mTimeStamp) e = e->mNext;
  InsertInLRU(list, e);
}

void ZVLibDataEntry::AddToLRU(ZVLibLRUList* list, uint32_t timeStamp) {
  mTimeStamp = timeStamp;
  AddToLRU(list);
}

void ZVLibDataEntry::Unserialize(const ZVLibDataEntry_Saved& saved) {
  SetID(saved.id);
  mName.reset();
  if (saved.name[0]) {
    // The field need not hold a NUL: at most 15 characters are names.
    char name[kZVLibNameSize];
    std::memcpy(name, saved.name, kZVLibNameSize - 1);
    name[kZVLibNameSize - 1] = 0;
    SetName(name);
  }
  mOffset = saved.offset;
  mSize = saved.size;
}

int32_t ZVLibDataEntry::Serialize(obstream& out) const {
  ZVExID x;
  GetID(&x);
  out.WriteZVID(mID);
  out.Write(x.name, kZVLibNameSize);
  out.WriteLONG(mOffset);
  return out.WriteLONG(mSize);
}

void ZVLibDataEntry::PreWriteDataBlock(ZVLibOutputHelper& helper, uint32_t id, const char* name) {
  ClearID();
  SetID(id);
  SetName(name);
  PreWriteDataBlock(helper);
}

void ZVLibDataEntry::PreWriteDataBlock(ZVLibOutputHelper& helper) {
  mOffset = helper.offset;
  mBlockStart = helper.out.tellp();
}

void ZVLibDataEntry::PostWriteDataBlock(ZVLibOutputHelper& helper) { mSize = helper.CalcSize(mBlockStart); }

// ---- ZVLibTypeEntry -----------------------------------------------------------

ZVLibTypeEntry& ZVLibTypeEntry::operator=(const ZVLibTypeEntry& other) {
  if (this == &other) return *this;
  mTypeID = other.mTypeID;
  mFlags = other.mFlags;
  mTranslator = other.mTranslator;
  ResizeDataEntries(other.GetEntryCount());
  for (int32_t i = 0; i < other.GetEntryCount(); ++i) {
    const ZVLibDataEntry& from = *other.mEntries[i];
    ZVLibDataEntry& to = *mEntries[i];
    to.SetID(from.mID);
    to.SetName(from.Name());
    to.mOffset = from.mOffset;
    to.mSize = from.mSize;
  }
  return *this;
}

void ZVLibTypeEntry::SetTranslator(ZVLibTranslator* translator) {
  if (translator == mTranslator) return;
  ZVLibTranslator* old = mTranslator;
  if (old)
    for (auto& e : mEntries) e->RemoveFromLRU(old->GetLRUList());
  mTranslator = translator;
  for (auto& e : mEntries) {
    if (!e->mData) continue;
    // The loaded bytes move with the entry, so neither total goes wrong.
    if (old) {
      uint32_t size = static_cast<uint32_t>(e->mSize < 0 ? 0 : e->mSize);
      if (size > old->GetTotalLoaded()) size = old->GetTotalLoaded();
      old->SubtractFromTotalLoaded(size);
      if (translator) translator->AddToTotalLoaded(size);
    }
    if (translator && e->mTimeStamp) e->AddToLRU(translator->GetLRUList());
  }
}

ZVLibDataEntry* ZVLibTypeEntry::GetEntry(int32_t index) const {
  if (index < 0 || index >= GetEntryCount()) return nullptr;
  return mEntries[index].get();
}

ZVLibDataEntry* ZVLibTypeEntry::FindDataEntryID(uint32_t id) const {
  if ((mFlags & kZVLibIndexFlag) && (id >> 24) == 0) {
    return id < static_cast<uint32_t>(GetEntryCount()) ? mEntries[id].get() : nullptr;
  }
  if (!mIndexValid) {
    mIndex.clear();
    mIndex.reserve(mEntries.size());
    for (int32_t i = 0; i < GetEntryCount(); ++i) mIndex[mEntries[i]->mID] = i;  // later ones win
    mIndexValid = true;
  }
  auto it = mIndex.find(id);
  return it == mIndex.end() ? nullptr : mEntries[it->second].get();
}

ZVLibDataEntry* ZVLibTypeEntry::FindDataEntryByName(const char* name) const {
  if (!name) return nullptr;
  for (int32_t i = GetEntryCount() - 1; i >= 0; --i)
    if (mEntries[i]->IsNameEQU(name)) return mEntries[i].get();
  return nullptr;
}

ZVLibDataEntry* ZVLibTypeEntry::FindDataEntryByExID(const ZVExID& key) const {
  char name[kZVLibNameSize];
  std::memcpy(name, key.name, kZVLibNameSize - 1);
  name[kZVLibNameSize - 1] = 0;
  if ((mFlags & kZVLibIndexFlag) && (key.id >> 24) == 0) {
    ZVLibDataEntry* e = GetEntry(static_cast<int32_t>(key.id));
    return e && e->IsNameEQU(name) ? e : nullptr;
  }
  for (int32_t i = GetEntryCount() - 1; i >= 0; --i) {
    ZVLibDataEntry* e = mEntries[i].get();
    if (e->mID == key.id && e->IsNameEQU(name)) return e;
  }
  return nullptr;
}

void ZVLibTypeEntry::ResizeDataEntries(int32_t count) {
  if (count < 0) count = 0;
  mEntries.resize(static_cast<size_t>(count));
  for (auto& e : mEntries) {
    if (!e) e = std::make_unique<ZVLibDataEntry>();
    e->mType = this;
  }
  mIndexValid = false;
}

void ZVLibTypeEntry::ClearDataEntryNames() {
  for (auto& e : mEntries) e->mName.reset();
}

int32_t ZVLibTypeEntry::Serialize(obstream& out, int32_t directoryOffset) const {
  out.WriteZVID(mTypeID);
  return out.WriteLONG(directoryOffset);
}

int32_t ZVLibTypeEntry::SerializeDirectory(obstream& out) const {
  out.WriteLONG(GetEntryCount());
  int32_t err = out.WriteDWORD(mFlags);
  for (const auto& e : mEntries) {
    if (err) break;
    err = e->Serialize(out);
  }
  return err;
}

// ---- ZVLibDescEntry -----------------------------------------------------------

ZVLibDescEntry::~ZVLibDescEntry() {
  CloseInputStream();
  if (fileHandle >= 0) ZVFileSystem::Instance()->Close(fileHandle);
}

bool ZVLibDescEntry::OpenInputStream() {
  if (stream) return true;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  ZVString native;
  fs->PCToNativeFilename(path, &native);
  int32_t h = fs->Open(native, 0);
  if (h < 0) return false;
  mBuf = std::make_unique<ZVLibFileReadBuf>(h);
  mInput = std::make_unique<std::istream>(mBuf.get());
  mStream = std::make_unique<ibstream>(*mInput);
  input = mInput.get();
  stream = mStream.get();
  return true;
}

void ZVLibDescEntry::CloseInputStream() {
  stream = nullptr;
  input = nullptr;
  mStream.reset();
  mInput.reset();
  mBuf.reset();  // closes its handle
}

// ---- ZVLibHeader --------------------------------------------------------------

ZVLibHeader::ZVLibHeader() : mMagic(kZVLibMagic), mPlatform(kZVLibPlatformPC) {}

ZVLibHeader::ZVLibHeader(int32_t fileHandle) : mMagic(kZVLibMagic), mPlatform(kZVLibPlatformPC) {
  Unserialize(fileHandle);
}

ZVLibHeader::~ZVLibHeader() {
  CloseFile();
  DisposeAllDataHandles();
  mTypes.clear();
}

ZVLibTypeEntry* ZVLibHeader::GetTypeEntry(int32_t index) const {
  if (index < 0 || index >= GetTypeCount()) return nullptr;
  return mTypes[index].get();
}

ZVLibTypeEntry* ZVLibHeader::FindType(uint32_t typeID) const {
  for (int32_t i = GetTypeCount() - 1; i >= 0; --i)
    if (mTypes[i]->mTypeID == typeID) return mTypes[i].get();
  return nullptr;
}

bool ZVLibHeader::GetIndexedTypeID(int32_t index, uint32_t* typeID) const {
  ZVLibTypeEntry* t = GetTypeEntry(index);
  if (!t) return false;
  if (typeID) *typeID = t->mTypeID;
  return true;
}

ZVLibDataEntry* ZVLibHeader::FindDataEntry(const ZVLibTypeEntry* type, const ZVLibKey& key, int32_t mode) const {
  if (!type) return nullptr;
  switch (mode) {
    case ZVLIB_BY_ID:
      return type->FindDataEntryID(key.id);
    case ZVLIB_BY_NAME:
      return type->FindDataEntryByName(key.name);
    case ZVLIB_BY_EXID:
      return key.exID ? type->FindDataEntryByExID(*key.exID) : nullptr;
    default:
      return nullptr;
  }
}

ZVLibDataEntry* ZVLibHeader::FindDataEntry(uint32_t typeID, const ZVLibKey& key, int32_t mode) const {
  return FindDataEntry(FindType(typeID), key, mode);
}

ZVLibDataEntry* ZVLibHeader::GetIndexedDataEntry(uint32_t typeID, int32_t index) const {
  ZVLibTypeEntry* t = FindType(typeID);
  return t ? t->GetEntry(index) : nullptr;
}

void ZVLibHeader::ClearDataEntryNames(uint32_t typeID) {
  if (ZVLibTypeEntry* t = FindType(typeID)) t->ClearDataEntryNames();
}

int32_t ZVLibHeader::CreateFilePointer(bool writable) {
  if (!mDesc) return -1;
  int32_t h = ZVFileSystem::Instance()->Open(mDesc->path, writable ? 1 : 0);
  return h < 0 ? -1 : h;
}

int32_t ZVLibHeader::OpenFile() {
  if (!mDesc) return -1;
  if (mDesc->fileHandle < 0) {
    int32_t h = CreateFilePointer(false);
    if (h < 0) return -1;
    mDesc->fileHandle = h;
    mDesc->OpenInputStream();
  }
  return mDesc->fileHandle;
}

ibstream* ZVLibHeader::OpenStream() {
  if (!mDesc) return nullptr;
  OpenFile();
  return mDesc->stream;
}

int32_t ZVLibHeader::CloseFile() {
  if (mDesc && mDesc->fileHandle >= 0) {
    ZVFileSystem::Instance()->Close(mDesc->fileHandle);
    mDesc->fileHandle = -1;
    mDesc->CloseInputStream();
  }
  return 0;
}

int32_t ZVLibHeader::LoadDataToPtr(int32_t offset, int32_t size, void* buffer) {
  int32_t h = OpenFile();
  if (h < 0) return 1;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  if (offset != -1 && fs->Seek(h, offset, 0) != offset) return 1;
  int32_t n = size > 0 ? fs->Read(h, buffer, size) : 0;
  if (size < 0 || n != size) {
    SetGLError(kBStreamErrEOF);
    return kBStreamErrEOF;
  }
  return 0;
}

void ZVLibHeader::ResetDataHandles() {
  for (auto& t : mTypes)
    for (auto& e : t->mEntries) e->ClearData();
}

void ZVLibHeader::AttachTranslators() {
  ZVLibManager* m = ActiveManager();
  if (!m) return;
  for (auto& t : mTypes) t->SetTranslator(m->GetTranslator(t->mTypeID));
}

void ZVLibHeader::DisposeDataID(uint32_t typeID, const ZVLibKey& key, int32_t mode) {
  ZVLibDataEntry* e = FindDataEntry(typeID, key, mode);
  if (!e || !e->GetData() || e->GetRefCount() != 0) return;
  ZVLibManager::Instance()->TranslatorDispatch(this, typeID, e->ID(), e, ZVLIB_MSG_DISPOSE, 0, 0);
}

void ZVLibHeader::DisposeUnused(uint32_t typeID, int32_t method) {
  ZVLibManager* m = ActiveManager();
  if (!m) return;
  auto sweep = [&](ZVLibTranslator* t, uint32_t type) {
    bool was = t->InGarbageCollectPhase(true);
    t->Dispatch(this, type, 0, nullptr, ZVLIB_MSG_DISPOSE_UNUSED, -1, static_cast<uint32_t>(method));
    t->InGarbageCollectPhase(was);
  };
  if (typeID != 0) {
    sweep(m->GetTranslator(typeID), typeID);
    return;
  }
  for (int32_t i = m->GetTranslatorCount() - 1; i >= 0; --i) {
    uint32_t type = 0;
    if (ZVLibTranslator* t = m->GetTranslatorIndexed(i, &type)) sweep(t, type);
  }
}

void ZVLibHeader::DisposeAllDataHandles() {
  for (int32_t i = GetTypeCount() - 1; i >= 0; --i) {
    ZVLibTypeEntry* t = mTypes[i].get();
    for (int32_t j = t->GetEntryCount() - 1; j >= 0; --j) {
      ZVLibDataEntry* e = t->mEntries[j].get();
      if (!e->GetData()) continue;
      ZVLibManager* m = ActiveManager();
      if (!m) return;
      m->TranslatorDispatch(this, t->mTypeID, e->ID(), e, ZVLIB_MSG_DISPOSE, 0, ZVLibTranslator::DISPOSE_NONE);
    }
  }
}

void ZVLibHeader::DumpDataReport(uint32_t flags) const {
  char idText[16];
  char typeText[16];
  for (const auto& t : mTypes) {
    WriteErrLog("TYPE: %s\r\n", ZVIDToStr(t->mTypeID, typeText));
    // Entries may share bytes, so the sums can pass 2^31: add wide, show clamped.
    int64_t loaded = 0;
    int64_t total = 0;
    for (const auto& e : t->mEntries) {
      total += e->GetDataSize();
      if (!e->GetData()) continue;
      loaded += e->GetDataSize();
      if (flags & 1)
        WriteErrLog("LOADED: %s (%s), size = %d, refCount = %d\r\n", ZVIDToStr(e->ID(), idText),
                    e->Name() ? e->Name() : "", e->GetDataSize(), e->GetRefCount());
    }
    WriteErrLog("Loaded size = %d\r\n", static_cast<int32_t>(loaded > INT32_MAX ? INT32_MAX : loaded));
    WriteErrLog("Total size  = %d\r\n", static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total));
  }
}

// ---- reading ------------------------------------------------------------------

template <class Source>
int32_t ZVLibHeader::ReadDirectory(Source& source, int64_t fileSize) {
  mTypes.clear();
  auto fail = [&](int32_t code) {
    mTypes.clear();
    SetGLError(code);
    return code;
  };

  uint8_t head[kZVLibHeaderSize];
  int32_t n = source.Read(head, kZVLibHeaderSize);
  if (n != kZVLibHeaderSize) return fail(n < 0 ? n : kBStreamErrEOF);
  ZVLibHeader_Saved saved;
  DecodeHeader(head, &saved);
  if (!ZvLibSaved_Validate(saved)) return fail(kBStreamErrEOF);
  mMagic = saved.magic;
  mPlatform = saved.platform;

  // Every count is held against the bytes the file can still hold before
  // anything is allocated: a type needs its record and its directory header.
  int64_t pos = kZVLibHeaderSize;
  const int64_t types = saved.typeCount < 0 ? 0 : saved.typeCount;
  if (pos + types * (kZVLibTypeRecordSize + kZVLibDirHeaderSize) > fileSize) return fail(kBStreamErrEOF);
  ResizeTypeEntries(static_cast<int32_t>(types));

  std::vector<uint8_t> buf(static_cast<size_t>(types) * kZVLibTypeRecordSize);
  if (types && source.Read(buf.data(), static_cast<int32_t>(buf.size())) != static_cast<int32_t>(buf.size()))
    return fail(kBStreamErrEOF);
  pos += static_cast<int64_t>(buf.size());
  for (int64_t i = 0; i < types; ++i) mTypes[i]->mTypeID = GetLE32(&buf[i * kZVLibTypeRecordSize]);

  for (int64_t i = 0; i < types; ++i) {
    ZVLibTypeEntry* t = mTypes[i].get();
    uint8_t dh[kZVLibDirHeaderSize];
    if (source.Read(dh, kZVLibDirHeaderSize) != kZVLibDirHeaderSize) return fail(kBStreamErrEOF);
    pos += kZVLibDirHeaderSize;
    ZVLibDataHeader_Saved dir;
    DecodeDirHeader(dh, &dir);
    const int64_t count = dir.count < 0 ? 0 : dir.count;
    // The directory headers of the types still to come must fit as well.
    const int64_t later = (types - 1 - i) * kZVLibDirHeaderSize;
    if (pos + count * kZVLibEntrySize + later > fileSize) return fail(kBStreamErrEOF);
    t->mFlags = dir.flags;
    t->ResizeDataEntries(static_cast<int32_t>(count));
    buf.resize(static_cast<size_t>(count) * kZVLibEntrySize);
    if (count && source.Read(buf.data(), static_cast<int32_t>(buf.size())) != static_cast<int32_t>(buf.size()))
      return fail(kBStreamErrEOF);
    pos += static_cast<int64_t>(buf.size());
    for (int64_t j = 0; j < count; ++j) {
      ZVLibDataEntry_Saved s;
      DecodeEntry(&buf[j * kZVLibEntrySize], &s);
      if (s.offset < 0 || s.size < 0 || static_cast<int64_t>(s.offset) + s.size > fileSize)
        return fail(kBStreamErrEOF);
      t->mEntries[j]->Unserialize(s);
    }
  }
  ResetDataHandles();
  AttachTranslators();
  return 0;
}

int32_t ZVLibHeader::Unserialize(int32_t fileHandle) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  int64_t size = fs->Size(fileHandle);
  if (size < 0) {
    mTypes.clear();
    SetGLError(kBStreamErrEOF);
    return kBStreamErrEOF;
  }
  FileSource source{fileHandle};
  return ReadDirectory(source, size);
}

int32_t ZVLibHeader::UnserializeMemory(const void* bytes, size_t size) {
  MemorySource source{static_cast<const uint8_t*>(bytes), bytes ? size : 0};
  const int64_t limit = static_cast<int64_t>(size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : size);
  return ReadDirectory(source, bytes ? limit : 0);
}

// ---- writing ------------------------------------------------------------------

ZVLibTypeEntry* ZVLibHeader::AddType(uint32_t typeID, uint32_t flags) {
  if (ZVLibTypeEntry* t = FindType(typeID)) return t;
  ResizeTypeEntries(GetTypeCount() + 1);
  ZVLibTypeEntry* t = mTypes.back().get();
  t->mTypeID = typeID;
  t->mFlags = flags;
  return t;
}

bool ZVLibHeader::AddData(uint32_t typeID, int32_t count) {
  ZVLibTypeEntry* t = AddType(typeID, 0);
  if (count > 0) t->ResizeDataEntries(t->GetEntryCount() + count);
  return true;
}

void ZVLibHeader::ResizeTypeEntries(int32_t count) {
  if (count < 0) count = 0;
  mTypes.resize(static_cast<size_t>(count));
  for (auto& t : mTypes) {
    if (!t) t = std::make_unique<ZVLibTypeEntry>();
    t->mLibrary = this;
  }
}

bool ZVLibHeader::Serialize(obstream& out) const {
  const int32_t types = GetTypeCount();
  int32_t entries = 0;
  for (const auto& t : mTypes) entries += t->GetEntryCount();
  out.WriteZVID(mMagic);
  out.WriteZVID(mPlatform);
  out.WriteZVID(static_cast<uint32_t>(kZVLibVersion));
  out.WriteLONG(types);
  // The per-type directory headers are not counted: existing files carry
  // exactly this value.
  int32_t err = out.WriteLONG(kZVLibTypeRecordSize * types + kZVLibEntrySize * entries);
  int32_t dirOffset = kZVLibHeaderSize + kZVLibTypeRecordSize * types;
  for (const auto& t : mTypes) {
    if (err) return false;
    err = t->Serialize(out, dirOffset);
    dirOffset += kZVLibDirHeaderSize + kZVLibEntrySize * t->GetEntryCount();
  }
  for (const auto& t : mTypes) {
    if (err) return false;
    err = t->SerializeDirectory(out);
  }
  return err == 0;
}

void ZVLibHeader::_AdjustOffsets(int32_t from, int32_t delta) {
  for (auto& t : mTypes)
    for (auto& e : t->mEntries)
      if (e->GetDataOffset() >= from) e->SetDataOffset(e->GetDataOffset() + delta);
}

// ---- ZVLibBuilder -------------------------------------------------------------

ZVLibBuilder::Type& ZVLibBuilder::Find(uint32_t typeID, uint32_t flags) {
  for (auto& t : mTypes)
    if (t.id == typeID) return t;
  mTypes.push_back(Type{typeID, flags, {}});
  return mTypes.back();
}

void ZVLibBuilder::AddType(uint32_t typeID, uint32_t flags) { Find(typeID, flags); }

void ZVLibBuilder::AddEntry(uint32_t typeID, uint32_t id, const char* name, const void* bytes, size_t size) {
  Resource r{id, name ? name : "", name != nullptr,
             bytes ? std::string(static_cast<const char*>(bytes), size) : std::string()};
  Find(typeID, 0).resources.push_back(std::move(r));
}

int32_t ZVLibBuilder::Write(obstream& out) const {
  ZVLibHeader lib;
  for (const auto& t : mTypes) {
    lib.AddType(t.id, t.flags);
    lib.AddData(t.id, static_cast<int32_t>(t.resources.size()));
  }
  out.seekp(0);
  lib.Serialize(out);
  ZVLibOutputHelper helper(out, lib);
  for (const auto& t : mTypes) {
    for (size_t i = 0; i < t.resources.size(); ++i) {
      const Resource& r = t.resources[i];
      ZVLibDataEntry* e = lib.GetIndexedDataEntry(t.id, static_cast<int32_t>(i));
      e->PreWriteDataBlock(helper, r.id, r.hasName ? r.name.c_str() : nullptr);
      out.Write(r.bytes.data(), static_cast<int32_t>(r.bytes.size()));
      e->PostWriteDataBlock(helper);
    }
  }
  out.seekp(0);
  lib.Serialize(out);
  return out.GetError();
}

std::string ZVLibBuilder::ToBytes() const {
  std::ostringstream os;
  {
    obstream out(os);
    Write(out);
  }
  return os.str();
}

int32_t ZVLibBuilder::WriteFile(const ZVString& name) const {
  obstream out(name);
  if (!out.is_open()) return kBStreamErrWrite;
  return Write(out);
}
