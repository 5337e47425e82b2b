// ZVLibTranslator: base loading and disposing of plain resource data, the
// LRU sweep and the cache policy answers.

#include "zvlibtranslator.h"

#include "zvclock.h"
#include "zverror.h"
#include "zvlibmanager.h"
#include "zvmempool.h"

// A single slot shared by the translators of the process; setting a new procedure replaces the one
// before.
ZVLibTranslatorNotifyProc gZVLibTranslatorNotifyProc = nullptr;

namespace {
bool WarningsOn() { return (GLErrLogLevel & GLERRLOG_WARNINGS) != 0; }
// A negative size counts as 0. Load and Dispose both measure with this, so an entry takes off the
// total what it added.
uint32_t EntrySize(const ZVLibDataEntry* e) { return e->GetDataSize() < 0 ? 0 : static_cast<uint32_t>(e->GetDataSize()); }
}  // namespace

ZVLibTranslator::~ZVLibTranslator() {
  // The entries outlive their translator when it is replaced; leave them
  // unlinked rather than pointing into a list that is gone.
  ZVLibDataEntry* e = mLRU.first;
  while (e) {
    // Read before the entry is unlinked, since its link may not survive that.
    ZVLibDataEntry* next = e->LRUNext();
    e->RemoveFromLRU(&mLRU);
    e = next;
  }
}

// Reads into a fresh block first and touches the entry only on success. A null entry or library,
// an unknown kind, a failed allocation or a failed read gives 0 and leaves the entry as it was.
int32_t ZVLibLoadDataByKind(ZVLibHeader* library, ZVLibDataEntry* entry, int32_t kind, const char* unknownKindWarning) {
  if (!entry || !library) return 0;
  // An empty resource still gets a block, so that loaded means "has data".
  const size_t size = entry->GetDataSize() > 0 ? static_cast<size_t>(entry->GetDataSize()) : 1;
  void* data = nullptr;
  void* dest = nullptr;
  if (kind == 0) {
    char** h = AllocMPHandle(size);
    data = h;
    dest = h ? *h : nullptr;
  } else if (kind == 1) {
    dest = data = AllocMPPtr(size);
  } else {
    if (WarningsOn()) WriteErrLog("%s", unknownKindWarning);
    return 0;
  }
  if (!data) return 0;  // nothing loaded is a failure
  if (library->LoadDataToPtr(entry->GetDataOffset(), entry->GetDataSize(), dest) != 0) {
    if (kind == 0)
      DeallocMPHandle(static_cast<char**>(data));
    else
      DeallocMPPtr(data);
    return 0;
  }
  // ClearData does not free what the entry held, so load only into an entry without data, as
  // GetDataHandle does.
  entry->ClearData();
  entry->SetData(data, kind);
  return 1;
}

// The entry still holds the old pointer afterwards, so the caller must call ClearData next. For an
// unknown kind nothing is freed.
void ZVLibFreeDataByKind(ZVLibDataEntry* entry) {
  switch (entry->GetDataKind()) {
    case 0:
      DeallocMPHandle(static_cast<char**>(entry->GetData()));
      break;
    case 1:
      DeallocMPPtr(entry->GetData());
      break;
    default:
      if (WarningsOn()) WriteErrLog("WARNING:ZVLib handle of unknown type dispose of.\r\n");
      break;
  }
}

int32_t ZVLibTranslator::Load(ZVLibHeader* library, uint32_t, ZVLibDataEntry* entry, int32_t message,
                              int32_t subtype) {
  if (message != ZVLIB_MSG_LOAD) return 0;
  if (!ZVLibLoadDataByKind(library, entry, subtype,
                           "WARNING:Default ZVLib translator ask to load unknown subtype\r\n"))
    return 0;
  // Adds the directory size, not the block size, so the one-byte block of an empty resource counts
  // as 0.
  AddToTotalLoaded(EntrySize(entry));
  return 1;
}

int32_t ZVLibTranslator::Dispose(ZVLibHeader*, uint32_t, ZVLibDataEntry* entry) {
  if (!entry || !entry->GetData()) return 1;
  ZVLibFreeDataByKind(entry);
  uint32_t size = EntrySize(entry);
  // Bytes moved in from another translator may not all have been counted.
  SubtractFromTotalLoaded(size > mTotalLoaded ? mTotalLoaded : size);
  entry->ClearData();
  return 1;
}

// Returns the change in loaded bytes, so freeing 2000 of 5000 gives -2000. The walk starts at the
// least recently stamped entry and stops at the size floor or at the first entry too young to go.
int32_t ZVLibTranslator::DisposeUnused(ZVLibHeader* library, uint32_t type, int32_t, int32_t method) {
  const uint32_t before = mTotalLoaded;
  const uint32_t now = ZVMilliTick();
  uint32_t ageLimit = mLRUTimeLimit;
  if (method == DISPOSE_PREFERRED) method = mPreferredMethod;

  bool byTotal = true;
  uint32_t floor = kNoLimit;
  switch (method) {
    case DISPOSE_LRU:
      byTotal = false;
      break;
    case DISPOSE_NONE:
      // With both limits at 0 no entry is too young, and the walk goes on until nothing is counted
      // as loaded.
      floor = 0;
      ageLimit = 0;
      break;
    case DISPOSE_MIN:
      // With a floor of 3000 and 5000 bytes in entries of 1500, two go: 5000, 3500, 2000, then the
      // walk stops.
      floor = mCacheLimitMin;
      break;
    case DISPOSE_MAX:
      floor = mCacheLimitMax;
      break;
    default:
      break;
  }

  ZVLibDataEntry* e = mLRU.first;
  while (e) {
    if (byTotal && mTotalLoaded <= floor) break;
    // Ends the walk instead of skipping the entry, which relies on the list being ordered by time
    // stamp: those after it are younger still.
    if (now - e->GetTimeStamp() < ageLimit) break;
    // Fetched before the disposal, which may take the entry off the list.
    ZVLibDataEntry* next = e->LRUNext();
    // Referenced entries are passed over, so the total can stay above the floor after a full walk.
    if ((!library || e->GetLibrary() == library) && e->GetData() && e->GetRefCount() == 0)
      Dispatch(e->GetLibrary(), type, e->ID(), e, ZVLIB_MSG_DISPOSE, 0, DISPOSE_NONE);
    e = next;
  }
  return static_cast<int32_t>(mTotalLoaded - before);
}

// Hands the block to the caller without freeing it. One reference is allowed, as it can be the
// caller's own; with more, the data is shared and the result is null.
void* ZVLibTranslator::Detach(ZVLibHeader*, uint32_t, ZVLibDataEntry* entry) {
  if (!entry || entry->GetRefCount() > 1) return nullptr;
  void* data = entry->GetData();
  entry->ClearData();
  return data;
}

void ZVLibTranslator::Touch(ZVLibHeader*, uint32_t, ZVLibDataEntry* entry) {
  if (entry) entry->SetTimeStamp();
}

void* ZVLibTranslator::Reference(ZVLibHeader*, uint32_t, ZVLibDataEntry* entry, bool add) {
  if (!entry) return nullptr;
  if (add) entry->AddRef(1);
  return entry->GetData();
}

int32_t ZVLibTranslator::Dispatch(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                  int32_t message, int32_t param, uint32_t extra) {
  // Data loaded before this translator (or this procedure) took the type
  // over is of the loader's kind: a font's translator must not free raw
  // bytes as a font, nor raw-free a font.
  ZVLibDispatchProc proc = mDispatcher;
  if (message == ZVLIB_MSG_DISPOSE && entry && entry->GetData()) proc = entry->GetLoader();
  const int32_t result =
      proc ? proc(library, type, id, entry, message, param, extra) : BaseDispatch(library, type, entry, message, param, extra);
  // Remembered only when data arrived, so the later dispose goes back to the same procedure. A
  // null loader stands for BaseDispatch.
  if ((message == ZVLIB_MSG_LOAD || message == ZVLIB_MSG_LOAD_ALTERNATE) && entry && entry->GetData())
    entry->SetLoader(mDispatcher);
  return result;
}

// Dispatch procedures pass messages they do not handle down to here. Unknown messages get 0, and
// for a sweep the extra value carries the method.
int32_t ZVLibTranslator::BaseDispatch(ZVLibHeader* library, uint32_t type, ZVLibDataEntry* entry, int32_t message,
                                      int32_t param, uint32_t extra) {
  switch (message) {
    case ZVLIB_MSG_DISPOSE:
      return Dispose(library, type, entry);
    case ZVLIB_MSG_LOAD:
    case ZVLIB_MSG_LOAD_ALTERNATE:
      return Load(library, type, entry, message, param);
    case ZVLIB_MSG_DISPOSE_UNUSED:
      return DisposeUnused(library, type, param, static_cast<int32_t>(extra));
    default:
      return 0;
  }
}

// Goes through the manager, which marks the collect phase around the sweep. With collect false the
// caller gets its answer and nothing is freed.
void ZVLibTranslator::Collect(uint32_t type, int32_t method, bool collect) {
  if (collect) ZVLibManager::Instance()->DisposeUnused(type, method);
}

// Answers 0 for let it go, 1 for keep it and 2 for over the limit, in which case a collection was
// run if asked for.
int ZVLibTranslator::KeepDataInCache(ZVLibDataEntry* entry, int32_t method, bool collect) {
  if (mInCollect || !entry) return 0;
  if (method == DISPOSE_PREFERRED) method = mPreferredMethod;
  const uint32_t type = entry->GetTypeEntry() ? entry->GetTypeEntry()->GetTypeID() : 0;
  switch (method) {
    case DISPOSE_NONE:
      return 0;
    case DISPOSE_LRU:
      // A set minimum limit comes before age. Without one, or below it, an entry stays while its
      // last stamp is younger than the time limit.
      if (mCacheLimitMin != kNoLimit && mTotalLoaded > mCacheLimitMin) {
        Collect(type, DISPOSE_LRU, collect);
        return 2;
      }
      return ZVMilliTick() - entry->GetTimeStamp() < mLRUTimeLimit ? 1 : 0;
    default: {
      const uint32_t limit = method == DISPOSE_MAX ? mCacheLimitMax : mCacheLimitMin;
      if (mTotalLoaded <= limit) return 1;
      Collect(type, method, collect);
      return 2;
    }
  }
}

// Asks whether size more bytes fit: with 900 loaded, a limit of 1000 and a size of 200, the trial
// total of 1100 starts a collection and the answer is 2. Otherwise it is 1.
int ZVLibTranslator::CheckDataCache(uint32_t type, int32_t size, int32_t method, bool collect) {
  if (mInCollect) return 1;
  if (method == DISPOSE_PREFERRED) method = mPreferredMethod;
  const uint32_t bytes = size < 0 ? 0 : static_cast<uint32_t>(size);
  mTotalLoaded += bytes;  // provisional, so a collection makes room for it
  int answer = 1;
  if (method == DISPOSE_LRU || method == DISPOSE_MIN || method == DISPOSE_MAX) {
    const uint32_t limit = method == DISPOSE_MAX ? mCacheLimitMax : mCacheLimitMin;
    if (!(method == DISPOSE_LRU && limit == kNoLimit) && mTotalLoaded > limit) {
      Collect(type, method, collect);
      answer = 2;
    }
  }
  // Taken off again because the load itself adds the bytes once it succeeds.
  mTotalLoaded -= bytes;
  return answer;
}

// Callers limit the amount first, as Dispose does, since a larger one would wrap the unsigned
// total.
void ZVLibTranslator::SubtractFromTotalLoaded(uint32_t bytes) {
  if (bytes > mTotalLoaded) debugfail(__LINE__, "zvlibtranslator");
  mTotalLoaded -= bytes;
}

void ZVLibTranslator::SetNotifyProc(ZVLibTranslatorNotifyProc proc) { gZVLibTranslatorNotifyProc = proc; }

// Clears the slot only if this procedure is still the one installed, so a late removal does not
// drop its successor.
void ZVLibTranslator::RemoveNotifyProc(ZVLibTranslatorNotifyProc proc) {
  if (gZVLibTranslatorNotifyProc == proc) gZVLibTranslatorNotifyProc = nullptr;
}

int ZVLibTranslator::CallNotifyProc(uint32_t type, int code) {
  return gZVLibTranslatorNotifyProc ? gZVLibTranslatorNotifyProc(type, code) : 0;
}
