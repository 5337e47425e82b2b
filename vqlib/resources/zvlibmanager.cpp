// ZVLibManager: the library list, the translator registry and the get,
// reference, stream and dispose operations on resource data.

#include "zvlibmanager.h"

#include <cstring>

#include "bstream.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvidstr.h"
#include "zvimage.h"
#include "zvmempool.h"
#include "zvpalette.h"
#include "zvspritemanager.h"
#include "zvstrtbl.h"

namespace {

// Process-wide, shared by every manager instance (the list position of a
// descriptor is its priority).
std::vector<ZVLibDescEntry*> gLibraries;
// Ordered by the type ID as an unsigned value.
std::map<uint32_t, ZVLibTranslator*> gTranslators;
// Filled by the first Instance() call or by SetInstance, and set back to null by the destructor of
// the manager it points to.
ZVLibManager* gManager = nullptr;

bool LogOn(uint32_t topic) { return (GLErrLogLevel & topic) != 0; }

// Compares the text of the paths, ignoring case. A relative and an absolute path to one file
// therefore count as two libraries.
bool SamePath(const ZVString& a, const ZVString& b) { return a.compareTo(b, ZVString::ignoreCase) == 0; }

}  // namespace

// Creates the manager on first use. Code that must not bring one to life tests IsActive() first,
// as IsHandleZVLib does.
ZVLibManager* ZVLibManager::Instance() {
  if (!gManager) gManager = new ZVLibManager;
  return gManager;
}

// Takes ownership of the new manager and deletes the old one; null just shuts the old one down.
// Deleting the old manager empties the shared library list and translator map, so add libraries
// and translators after this call, not before.
void ZVLibManager::SetInstance(ZVLibManager* manager) {
  if (manager == gManager) return;
  delete gManager;
  gManager = manager;
}

bool ZVLibManager::IsActive() { return gManager != nullptr; }

// Null is accepted because the lookups take it to mean a search over the whole list. Another
// pointer is only compared with the listed headers and not dereferenced, so a header that is
// already closed can be asked about.
bool IsHandleZVLib(const ZVLibHeader* library) {
  if (!library) return true;
  return ZVLibManager::IsActive() && ZVLibManager::Instance()->FindDescEntry(library) != nullptr;
}

ZVLibManager::ZVLibManager() {
  gLibraries.clear();  // dropped, not deleted: they belong to an older manager
  if (LogOn(GLERRLOG_STARTUP)) WriteErrLog("ZVLib Manager inited\r\n");
  InitCriticalLock();
  // Answers for type IDs that have no entry in the registry, see GetTranslator.
  mDefault = new ZVLibTranslator;
}

// Libraries go before translators, so their data handles are disposed of while the registry is
// still filled.
ZVLibManager::~ZVLibManager() {
  while (!gLibraries.empty()) {
    ZVLibDescEntry* desc = gLibraries.back();
    CloseDesc(desc);
    gLibraries.pop_back();
    delete desc;
  }
  delete mDefault;
  mDefault = nullptr;
  for (auto& [type, t] : gTranslators) delete t;
  gTranslators.clear();
  ReleaseCriticalLock();
  if (gManager == this) gManager = nullptr;  // deleted without SetInstance
}

// ---- descriptors ----------------------------------------------------------------

ZVLibDescEntry* ZVLibManager::AddDescEntry(const ZVString& path, bool mustExist) {
  // A descriptor already listed is returned as it is, without looking at the file, even when
  // mustExist is set.
  if (ZVLibDescEntry* d = FindDescEntry(path)) return d;
  if (mustExist) {
    // Opened and closed at once, purely to test that the file can be opened.
    int32_t h = ZVFileSystem::Instance()->Open(path, 0);
    if (h < 0) return nullptr;
    ZVFileSystem::Instance()->Close(h);
  }
  ZVLibDescEntry* d = new ZVLibDescEntry;
  d->path = path;
  return d;
}

ZVLibDescEntry* ZVLibManager::FindDescEntry(const ZVLibHeader* library) {
  // Closed libraries stay listed with a null header, so a search for null would wrongly match one
  // of them.
  if (!library) return nullptr;
  for (size_t i = gLibraries.size(); i-- > 0;)
    if (gLibraries[i]->header == library) return gLibraries[i];
  return nullptr;
}

// Finds closed descriptors as well as open ones, which lets AddLibrary reopen a library in its old
// slot.
ZVLibDescEntry* ZVLibManager::FindDescEntry(const ZVString& path) {
  for (size_t i = gLibraries.size(); i-- > 0;)
    if (SamePath(gLibraries[i]->path, path)) return gLibraries[i];
  return nullptr;
}

// The index doubles as the priority: a larger one overrides a smaller one. An unlisted or null
// descriptor gives -1.
int32_t ZVLibManager::FindDescEntryIndex(const ZVLibDescEntry* desc) {
  for (size_t i = 0; i < gLibraries.size(); ++i)
    if (gLibraries[i] == desc) return static_cast<int32_t>(i);
  return -1;
}

ZVLibDescEntry* ZVLibManager::GetDescEntryIndexed(int32_t index) {
  if (index < 0 || index >= GetLibraryCount()) return nullptr;
  return gLibraries[index];
}

// With a at index 0 and b at index 2 the result is b. An unlisted descriptor counts as -1 and
// loses to a listed one; on a tie a is returned.
ZVLibDescEntry* ZVLibManager::GetHigherPriority(ZVLibDescEntry* a, ZVLibDescEntry* b) {
  return FindDescEntryIndex(a) < FindDescEntryIndex(b) ? b : a;
}

int32_t ZVLibManager::GetLibraryCount() { return static_cast<int32_t>(gLibraries.size()); }

// Null means either a bad index or a closed library that still has its slot, so a loop up to
// GetLibraryCount() has to test each result.
ZVLibHeader* ZVLibManager::GetLibraryIndexed(int32_t index) {
  ZVLibDescEntry* d = GetDescEntryIndexed(index);
  return d ? d->header : nullptr;
}

// ---- libraries ------------------------------------------------------------------

ZVLibHeader* ZVLibManager::AddLibrary(const ZVString& path) {
  // Adding an open library again returns the same header and leaves its priority alone. A match
  // with a null header is a closed library, which is reopened below.
  ZVLibDescEntry* found = FindDescEntry(path);
  if (found && found->header) return found->header;

  ZVFileSystem* fs = ZVFileSystem::Instance();
  int32_t h = fs->Open(path, 0);
  if (h < 0) return nullptr;
  ZVLibHeader* header = new ZVLibHeader;
  // The directory is read before the list or the descriptor changes, so a failure leaves both as
  // they were.
  int32_t err = header->Unserialize(h);
  if (err != 0) {
    // A library whose directory cannot be trusted is not opened at all.
    WriteErrLog("ZVLib:Cannot read library %s (error 0x%08x)\r\n", path._trueDataPtr(), static_cast<unsigned>(err));
    delete header;
    fs->Close(h);
    return nullptr;
  }
  // A reopened library keeps its old position and with it its old priority; only a path not yet
  // listed goes to the end.
  ZVLibDescEntry* desc = found;
  if (!desc) {
    desc = new ZVLibDescEntry;
    gLibraries.push_back(desc);  // the newest library has the highest priority
  }
  desc->path = path;
  desc->header = header;
  desc->priority = 0;
  desc->fileHandle = h;
  desc->OpenInputStream();
  if (LogOn(GLERRLOG_STARTUP)) WriteErrLog("Library added: %s\r\n", path._trueDataPtr());
  // This back link is how FindEntryHolding gets from a piece of data to a list position; data of a
  // header without it is skipped as unlisted.
  header->SetDescEntry(desc);
  return header;
}

// Closes the file and deletes the header but leaves the descriptor, with its path, to the caller.
// A descriptor that is already closed has a null header and is left alone.
void ZVLibManager::CloseDesc(ZVLibDescEntry* desc) {
  ZVLibHeader* header = desc->header;
  if (!header) return;
  header->CloseFile();
  // Done while header and descriptor still point at each other, because lookups by data or by
  // header depend on both links.
  header->DisposeAllDataHandles();
  header->SetDescEntry(nullptr);
  delete header;
  desc->header = nullptr;
  desc->CloseInputStream();
  if (desc->fileHandle >= 0) {
    ZVFileSystem::Instance()->Close(desc->fileHandle);
    desc->fileHandle = -1;
  }
}

// Closes the library and gives up its slot, so later libraries move down one index but keep their
// relative order. The result is 0 whether or not the library was listed.
int32_t ZVLibManager::RemoveLibrary(ZVLibHeader* library) {
  ZVLibDescEntry* desc = FindDescEntry(library);
  if (!library || !desc) return 0;
  if (LogOn(GLERRLOG_STARTUP)) WriteErrLog("Library closed: %s\r\n", desc->path._trueDataPtr());
  CloseDesc(desc);
  // CloseDesc has deleted the header, so from here the library pointer must not be used; the
  // position is looked up by descriptor instead.
  gLibraries.erase(gLibraries.begin() + FindDescEntryIndex(desc));
  delete desc;
  return 0;
}

// Unlike RemoveLibrary, this keeps the descriptor and its slot. With A, B and C listed, closing B
// and adding its path again puts it back at index 1, between A and C.
int32_t ZVLibManager::CloseLibrary(ZVLibHeader* library) {
  ZVLibDescEntry* desc = FindDescEntry(library);
  if (!library || !desc) return 0;
  if (LogOn(GLERRLOG_STARTUP)) WriteErrLog("Library closed: %s\r\n", desc->path._trueDataPtr());
  CloseDesc(desc);
  return 0;
}

// With a null library the whole list is reported, highest priority first. A closed library shows
// only its path.
void ZVLibManager::DumpReport(ZVLibHeader* library, uint32_t flags) {
  auto dump = [&](ZVLibDescEntry* d) {
    WriteErrLog("ZVLib: %s\r\n", d->path._trueDataPtr());
    if (d->header) d->header->DumpDataReport(flags);
  };
  if (library) {
    if (ZVLibDescEntry* d = FindDescEntry(library)) dump(d);
    return;
  }
  for (size_t i = gLibraries.size(); i-- > 0;) dump(gLibraries[i]);
}

// ---- translators ----------------------------------------------------------------

int32_t ZVLibManager::GetTranslatorCount() { return static_cast<int32_t>(gTranslators.size()); }

// Falls back to the default translator instead of null, so TranslatorDispatch can call through the
// result without a test.
ZVLibTranslator* ZVLibManager::GetTranslator(uint32_t typeID) {
  auto it = gTranslators.find(typeID);
  return it != gTranslators.end() ? it->second : mDefault;
}

// The index follows the unsigned order of the type IDs, not the order of registration, so adding
// or removing a type can shift the indexes of others.
ZVLibTranslator* ZVLibManager::GetTranslatorIndexed(int32_t index, uint32_t* typeID) {
  if (index < 0 || index >= GetTranslatorCount()) return nullptr;
  auto it = gTranslators.begin();
  std::advance(it, index);
  if (typeID) *typeID = it->first;
  return it->second;
}

// A new type gets its own translator, a known type has its procedure swapped in place, and a null
// procedure removes the type. The notify procedure hears of additions and removals but not of a
// swap. The result is 1 in each case.
int32_t ZVLibManager::RegisterTranslator(uint32_t typeID, ZVLibDispatchProc proc) {
  auto it = gTranslators.find(typeID);
  if (it == gTranslators.end()) {
    if (proc) {
      gTranslators[typeID] = new ZVLibTranslator(proc);
      ZVLibTranslator::CallNotifyProc(typeID, ZVLIB_NOTIFY_REGISTERED);
    }
  } else if (proc) {
    it->second->SetDispatcher(proc);  // the cache state stays
  } else {
    ZVLibTranslator* old = it->second;
    gTranslators.erase(it);
    AttachTranslators();  // the entries leave the old translator first
    delete old;
    ZVLibTranslator::CallNotifyProc(typeID, ZVLIB_NOTIFY_REMOVED);
  }
  AttachTranslators();
  return 1;
}

// The registry takes ownership of the translator and deletes it on replacement or shutdown, so one
// object must not be registered under two types. Null removes the type. The notify procedure is
// not called here.
int32_t ZVLibManager::RegisterTranslator(uint32_t typeID, ZVLibTranslator* translator) {
  auto it = gTranslators.find(typeID);
  // Registering the same object again must not delete it, hence the pointer comparison.
  if (it != gTranslators.end() && it->second != translator) {
    ZVLibTranslator* old = it->second;
    gTranslators.erase(it);
    AttachTranslators();
    delete old;
  }
  if (translator) gTranslators[typeID] = translator;
  AttachTranslators();
  return 1;
}

int32_t ZVLibManager::TranslatorDispatch(ZVLibHeader* library, uint32_t typeID, uint32_t resID,
                                         ZVLibDataEntry* entry, int32_t message, int32_t param, uint32_t extra) {
  return GetTranslator(typeID)->Dispatch(library, typeID, resID, entry, message, param, extra);
}

// Has to run after each change to the registry, so that the open libraries do not go on using a
// translator that was replaced or removed.
void ZVLibManager::AttachTranslators() {
  for (size_t i = gLibraries.size(); i-- > 0;)
    if (gLibraries[i]->header) gLibraries[i]->header->AttachTranslators();
}

uint32_t ZVLibManager::GetTimeStamp() { return ZVMilliTick(); }

// Returns the former procedure so the caller can restore it. With null set, GetDataHandle still
// notes the time of a due collection but calls nothing.
ZVLibGarbageCollectorProc ZVLibManager::SetGarbageCollectorProc(ZVLibGarbageCollectorProc proc) {
  ZVLibGarbageCollectorProc old = mCollector;
  mCollector = proc;
  return old;
}

// An interval of 0 turns timed collection off. The interval is checked only inside GetDataHandle,
// so nothing is collected while no data is asked for.
uint32_t ZVLibManager::SetGarbageCollectionInterval(uint32_t ms) {
  uint32_t old = mInterval;
  mInterval = ms;
  return old;
}

// ---- data -----------------------------------------------------------------------

ZVLibDataEntry* ZVLibManager::FindEntryHolding(const void* data) {
  // The entries holding the data come from the map the entries keep.
  // Entries of headers the manager does not list are not found; among
  // several (one object shared by entries), the one a search from the last
  // library, last type and last entry would meet first wins.
  ZVLibDataEntry* best = nullptr;
  // Lower than any list index, so the first entry from a listed library is accepted.
  int32_t bestLib = -1;
  for (ZVLibDataEntry* e = ZVLibDataEntry::FirstHolding(data); e; e = e->NextHolding()) {
    ZVLibTypeEntry* type = e->GetTypeEntry();
    ZVLibHeader* lib = type ? type->GetLibrary() : nullptr;
    ZVLibDescEntry* desc = lib ? lib->GetDescEntry() : nullptr;
    // Passes only entries whose header is the one its descriptor currently has open.
    if (!desc || desc->header != lib) continue;
    const int32_t libAt = FindDescEntryIndex(desc);
    if (libAt < 0 || libAt < bestLib) continue;
    if (best && libAt == bestLib) {
      ZVLibTypeEntry* bestType = best->GetTypeEntry();
      if (type == bestType) {
        if (e->GetPosition() < best->GetPosition()) continue;
      } else {
        // The type listed later wins: stop at whichever comes first from the end.
        int32_t t = lib->GetTypeCount() - 1;
        while (t >= 0 && lib->GetTypeEntry(t) != type && lib->GetTypeEntry(t) != bestType) --t;
        // Keeps the present best unless the scan met the type of e first. With types X, Y listed
        // in that order, best in X and e in Y, the scan starts at Y, matches e and lets it win.
        if (t < 0 || lib->GetTypeEntry(t) != type) continue;
      }
    }
    best = e;
    bestLib = libAt;
  }
  return best;
}

// The outputs may be null and are left untouched when the data is not found. GetTypeEntry() needs
// no test, because FindEntryHolding skips entries without a type.
bool ZVLibManager::FindDataHandleID(const void* data, uint32_t* typeID, uint32_t* resID) {
  ZVLibDataEntry* e = FindEntryHolding(data);
  if (!e) return false;
  if (typeID) *typeID = e->GetTypeEntry()->GetTypeID();
  if (resID) *resID = e->ID();
  return true;
}

// A negative count releases references. Data that no listed library holds gives 0, the same answer
// as an entry whose count has dropped to 0.
int32_t ZVLibManager::AddDataHandleRef(const void* data, int32_t count) {
  ZVLibDataEntry* e = FindEntryHolding(data);
  return e ? e->AddRef(count) : 0;
}

// Whatever comes back belongs to the caller. Data that no entry holds is returned as it is, and a
// null result for non-null data means that no copy could be made.
void* ZVLibManager::DetachDataHandle(void* data) {
  if (!data) return nullptr;
  ZVLibDataEntry* e = FindEntryHolding(data);
  if (!e) return data;
  if (e->GetRefCount() == 0) {
    // ClearData makes the entry forget the pointer without freeing it, so the block passes to the
    // caller and the next GetDataHandle loads a new one.
    e->ClearData();
    return data;
  }
  // The entry keeps its data; the caller gets a copy. Only the two memory
  // kinds can be copied: an object a translator made is not duplicated.
  switch (e->GetDataKind()) {
    case 0:
      return MPDuplicateHandle(static_cast<char**>(data));
    case 1: {
      size_t size = GetMPPtrSize(data);
      void* copy = size ? AllocMPPtr(size) : nullptr;
      if (copy) std::memcpy(copy, data, size);
      return copy;
    }
    default:
      return nullptr;
  }
}

void* ZVLibManager::GetDataHandle(ZVLibHeader* library, uint32_t typeID, const ZVLibKey& key, int32_t mode,
                                  uint32_t loadFlags, ZVLibDataEntry** outEntry) {
  // Collection runs before the lookup, so it cannot throw out the data this call is about to
  // return.
  if (mInterval != 0) {
    uint32_t now = ZVMilliTick();
    // Unsigned subtraction stays right when the tick counter wraps: a last collection at
    // 0xFFFFFF00 and a now of 0x00000100 give 512 ms.
    if (now - mLastCollection > mInterval) {
      // Stored before the collector runs, so a collector that itself calls GetDataHandle does not
      // start another collection at once.
      mLastCollection = now;
      if (mCollector) mCollector();
    }
  }
  if (gLibraries.empty()) return nullptr;

  ZVLibKey k = key;
  // Declared outside the block below because the key is built from a pointer to it and is used in
  // the searches that follow.
  char name[kZVLibNameSize];
  if (mode == ZVLIB_BY_EXID && key.exID && key.exID->id == kZVExIDByName) {
    std::memcpy(name, key.exID->name, kZVLibNameSize - 1);
    name[kZVLibNameSize - 1] = 0;
    k = ZVLibKey(static_cast<const char*>(name));
    mode = ZVLIB_BY_NAME;
  }

  // First added first: the opposite of every other search here. Data shared
  // by several libraries comes from the base library, while GetDataEntry
  // and GetStream let a later library override a directory entry.
  ZVLibDataEntry* e = nullptr;
  // Ends up as the library that owns the entry. The translator needs it to read the bytes from the
  // right file when the caller passed null.
  ZVLibHeader* where = library;
  if (library) {
    e = library->FindDataEntry(typeID, k, mode);
  } else {
    for (ZVLibDescEntry* d : gLibraries) {
      if (d->header && (e = d->header->FindDataEntry(typeID, k, mode))) {
        where = d->header;
        break;
      }
    }
  }
  if (!e) return nullptr;

  // Data already in memory is returned without going to the translator again.
  if (!e->GetData()) {
    if (LogOn(GLERRLOG_RESOURCE_TRACE)) {
      char typeText[16], idText[16];
      WriteErrLog("ZVLib:Loading type ID %s, data ID %s (%s)\r\n", ZVIDToStr(typeID, typeText),
                  ZVIDToStr(e->ID(), idText), e->Name() ? e->Name() : "");
    }
    // The subtype bits travel as the message parameter. The plain loader reads them as the memory
    // kind: 0 for a handle, 1 for a pointer block.
    const int32_t message = (loadFlags & kZVLibLoadAlternate) ? ZVLIB_MSG_LOAD_ALTERNATE : ZVLIB_MSG_LOAD;
    TranslatorDispatch(where, typeID, e->ID(), e, message, static_cast<int32_t>(loadFlags & kZVLibLoadSubtypeMask),
                       0);
  }
  // A failed load adds no reference, so the caller has none to give back.
  if (e->GetData() && (loadFlags & kZVLibLoadAddRef)) e->AddRef(1);
  e->SetTimeStamp();  // a failed load is stamped too
  // Also set when the load failed: a null result with an entry means found but not loaded. If no
  // entry was found, the output is not written.
  if (outEntry) *outEntry = e;
  return e->GetData();
}

// Finds the directory entry only: nothing is loaded, referenced or time-stamped. The library
// output is written only on success.
ZVLibDataEntry* ZVLibManager::GetDataEntry(ZVLibHeader* library, uint32_t typeID, const ZVLibKey& key, int32_t mode,
                                           ZVLibHeader** outLibrary) {
  ZVLibKey k = key;
  char name[kZVLibNameSize];
  // An extended ID is reduced to a plain name or a plain number here, so the searches below see
  // only those two forms.
  if (mode == ZVLIB_BY_EXID) {
    if (!key.exID) return nullptr;
    if (key.exID->id == kZVExIDByName) {
      std::memcpy(name, key.exID->name, kZVLibNameSize - 1);
      name[kZVLibNameSize - 1] = 0;
      k = ZVLibKey(static_cast<const char*>(name));
      mode = ZVLIB_BY_NAME;
    } else {
      k = ZVLibKey(key.exID->id);
      mode = ZVLIB_BY_ID;
    }
  }
  if (library) {
    ZVLibDataEntry* e = library->FindDataEntry(typeID, k, mode);
    if (e && outLibrary) *outLibrary = library;
    return e;
  }
  // Last added first: a later library overrides an earlier one.
  for (size_t i = gLibraries.size(); i-- > 0;) {
    ZVLibHeader* lib = gLibraries[i]->header;
    if (!lib) continue;
    if (ZVLibDataEntry* e = lib->FindDataEntry(typeID, k, mode)) {
      if (outLibrary) *outLibrary = lib;
      return e;
    }
  }
  return nullptr;
}

ibstream* ZVLibManager::GetStream(ZVLibHeader* library, uint32_t typeID, uint32_t resID, ZVLibDataEntry** outEntry) {
  ZVLibHeader* where = nullptr;
  ZVLibDataEntry* e = GetDataEntry(library, typeID, resID, ZVLIB_BY_ID, &where);
  if (!e) return nullptr;
  // Looked up through the library the entry was found in, since the caller may have passed null.
  ZVLibDescEntry* desc = FindDescEntry(where);
  if (!desc || !desc->stream || !desc->input) return nullptr;
  // A fail flag left by an earlier read would make the seek fail, so the state is cleared first.
  desc->input->clear();
  desc->input->seekg(e->GetDataOffset());
  if (!*desc->input) return nullptr;
  if (outEntry) *outEntry = e;
  // The caller owns the new stream. It starts at the first byte of the data but is given no size,
  // so the reader takes the length from the entry.
  return new ibstream(*desc->input);
}

// The data goes only when no references are left. With a count of 2 and release set, the first
// call lowers it to 1 and stops; the second reaches 0 and disposes. Without release, referenced
// data is not touched.
int32_t ZVLibManager::DisposeDataHandle(void* data, bool release) {
  if (!data) return 0;
  ZVLibDataEntry* e = FindEntryHolding(data);
  if (!e) {
    // Not ours: freeing it as a handle could free memory of another kind.
    if (LogOn(GLERRLOG_WARNINGS)) WriteErrLog("WARNING:ZVLib asked to dispose of data it does not hold.\r\n");
    return 0;
  }
  if (e->GetRefCount() > 0) {
    if (!release) return 0;
    if (e->AddRef(-1) > 0) return 0;
  }
  return TranslatorDispatch(e->GetLibrary(), e->GetTypeEntry()->GetTypeID(), e->ID(), e, ZVLIB_MSG_DISPOSE, 0, 0);
}

// With no library given, the entries of the type are numbered through the open libraries, last
// added first. If the last library has 3 and the one before it 5, index 4 becomes 4 - 3 = 1, the
// second entry of the earlier library.
bool ZVLibManager::GetIndexedDataID(ZVLibHeader* library, uint32_t typeID, int32_t index, ZVExID* out) {
  if (index < 0) return false;
  ZVLibDataEntry* e = nullptr;
  if (library) {
    e = library->GetIndexedDataEntry(typeID, index);
  } else {
    for (size_t i = gLibraries.size(); i-- > 0 && !e;) {
      ZVLibHeader* lib = gLibraries[i]->header;
      ZVLibTypeEntry* t = lib ? lib->FindType(typeID) : nullptr;
      if (!t) continue;
      if (index < t->GetEntryCount()) {
        e = t->GetEntry(index);
      } else {
        index -= t->GetEntryCount();
      }
    }
  }
  if (!e) return false;
  if (out) e->GetID(out);
  return true;
}

void ZVLibManager::DisposeUnused(uint32_t typeID, int32_t method) {
  auto sweep = [&](ZVLibTranslator* t, uint32_t type) {
    // The former state is put back afterwards instead of plain false, so a sweep started inside
    // another does not end the outer phase early.
    bool was = t->InGarbageCollectPhase(true);
    t->Dispatch(nullptr, type, 0, nullptr, ZVLIB_MSG_DISPOSE_UNUSED, -1, static_cast<uint32_t>(method));
    t->InGarbageCollectPhase(was);
  };
  // Type 0 sweeps the registered translators; the default translator is reached only by naming a
  // type that has none of its own.
  if (typeID != 0) {
    sweep(GetTranslator(typeID), typeID);
    return;
  }
  for (auto it = gTranslators.rbegin(); it != gTranslators.rend(); ++it) sweep(it->second, it->first);
}

void ZVLibManager::ClearDataEntryNames(uint32_t typeID) {
  for (ZVLibDescEntry* d : gLibraries)
    if (d->header) d->header->ClearDataEntryNames(typeID);
}

// ---- free functions ---------------------------------------------------------------

void ZVLibManager_InitCommonProcessing() {
  ZVLibManager::Instance();
  ZVLibManager_AddCommonTranslators();
}

// Calling this again adds no second translator, but it puts these procedures back in place of
// others set for the same types.
void ZVLibManager_AddCommonTranslators() {
  ZVLibManager::Instance()->RegisterTranslator(ZVMakeID("TILE"), ZVSpriteManager::ZVLibTILETranslator);
  ZVLibManager::Instance()->RegisterTranslator(ZVMakeID("IMAG"), ZVImage::ZVLibIMGTranslator);
  ZVLibManager::Instance()->RegisterTranslator(ZVMakeID("PALT"), ZVLibPALTTranslator);
  ZVLibManager::Instance()->RegisterTranslator(ZVMakeID("SPLT"), ZVSpriteManager::ZVLibSPLTTranslator);
  ZVLibManager::Instance()->RegisterTranslator(ZVMakeID("STRT"), ZVStrManager::ZVLibSTRTTranslator);
}

namespace {

// Goes to BaseDispatch because Dispatch would call the registered procedure again and recurse
// without end.
int32_t BaseOfType(ZVLibHeader* library, uint32_t type, ZVLibDataEntry* entry, int32_t message, int32_t param,
                   uint32_t extra) {
  if (!ZVLibManager::IsActive()) return 1;
  return ZVLibManager::Instance()->GetTranslator(type)->BaseDispatch(library, type, entry, message, param, extra);
}

}  // namespace

// An alternate load is not handled here; it passes to the base, where ZVLibTranslator::Load
// answers 0.
int32_t ZVLibDefTranslator(ZVLibHeader* library, uint32_t type, uint32_t, ZVLibDataEntry* entry, int32_t message,
                           int32_t param, uint32_t extra) {
  switch (message) {
    case ZVLIB_MSG_DISPOSE:
      if (entry && entry->GetData()) {
        ZVLibFreeDataByKind(entry);
        entry->ClearData();
      }
      return 1;
    case ZVLIB_MSG_LOAD:
      return ZVLibLoadDataByKind(library, entry, param,
                                 "WARNING:Default ZVLib translator ask to load unknow subtype\r\n");
    default:
      return BaseOfType(library, type, entry, message, param, extra);
  }
}

// Keeps a 16-bit count, low byte first, in the two bytes before the data, so users find the data
// at *h + 2. The count holds the extra users: 0 after loading, 1 after one ADDREF. One DISPOSE
// then brings it back to 0 and the next frees the block.
int32_t ZVLibDefRefTranslator(ZVLibHeader* library, uint32_t type, uint32_t, ZVLibDataEntry* entry,
                              int32_t message, int32_t param, uint32_t extra) {
  switch (message) {
    case ZVLIB_MSG_LOAD: {
      if (!entry || !library) return 0;
      const size_t size = static_cast<size_t>(entry->GetDataSize() > 0 ? entry->GetDataSize() : 0);
      char** h = AllocMPHandle(size + 2);
      if (!h) return 0;
      (*h)[0] = 0;
      (*h)[1] = 0;
      if (library->LoadDataToPtr(entry->GetDataOffset(), entry->GetDataSize(), *h + 2) != 0) {
        DeallocMPHandle(h);
        return 0;
      }
      // The entry is changed only after the read has succeeded; a failed load frees just the new
      // block.
      entry->ClearData();
      entry->SetData(h, 0);
      return 1;
    }
    case ZVLIB_MSG_DISPOSE:
      if (entry && entry->GetData()) {
        char** h = static_cast<char**>(entry->GetData());
        // The uint8_t casts stop a byte of 0x80 or more from being sign-extended: a low byte of
        // 0x80 could otherwise turn the count into 0xFF80.
        uint16_t count = static_cast<uint16_t>(static_cast<uint8_t>((*h)[0]) | static_cast<uint8_t>((*h)[1]) << 8);
        if (count > 0) {
          --count;
          (*h)[0] = static_cast<char>(count & 0xFF);
          (*h)[1] = static_cast<char>(count >> 8);
        } else {
          DeallocMPHandle(h);
          entry->ClearData();
        }
      }
      return 1;
    case ZVLIB_MSG_ADDREF:
      if (entry && entry->GetData()) {
        char** h = static_cast<char**>(entry->GetData());
        uint16_t count = static_cast<uint16_t>(static_cast<uint8_t>((*h)[0]) | static_cast<uint8_t>((*h)[1]) << 8);
        // The count stops at 0xFFFF. Wrapping round to 0 would let the next DISPOSE free data
        // still in use.
        if (count < 0xFFFF) ++count;
        (*h)[0] = static_cast<char>(count & 0xFF);
        (*h)[1] = static_cast<char>(count >> 8);
      }
      return 1;
    default:
      return BaseOfType(library, type, entry, message, param, extra);
  }
}
