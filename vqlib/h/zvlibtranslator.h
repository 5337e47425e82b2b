#pragma once
// ZVLibTranslator: the loader and cache policy of one resource type. The
// resource manager owns every translator (one per registered type and a
// default one for the rest) and sends it numbered messages; a type with its
// own decoding installs a dispatcher procedure that receives them all and
// hands what it does not handle back to BaseDispatch.
//
// The translator counts the bytes of its type that are loaded and keeps the
// loaded entries in least-recently-used order; it does not own them (the
// library headers do). All limit and age comparisons are unsigned, so -1
// stands for an unset limit and tick differences survive the wrap of the
// millisecond counter. Game thread only.

#include <cstdint>

#include "zvlib.h"

// Messages of Dispatch.
enum : int32_t {
  ZVLIB_MSG_DISPOSE = 2,
  ZVLIB_MSG_LOAD = 3,
  ZVLIB_MSG_ADDREF = 4,
  ZVLIB_MSG_LOAD_ALTERNATE = 5,
  ZVLIB_MSG_DISPOSE_UNUSED = 7,
};

// Codes of the notification procedure.
enum : int32_t {
  ZVLIB_NOTIFY_REGISTERED = 1,
  ZVLIB_NOTIFY_REMOVED = 2,
  ZVLIB_NOTIFY_LOADED = 3,
  ZVLIB_NOTIFY_DISPOSED = 4,
};

// (library, type, id, entry, message, param, extra) -> result.
using ZVLibDispatchProc = int32_t (*)(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                      int32_t message, int32_t param, uint32_t extra);
using ZVLibTranslatorNotifyProc = int (*)(uint32_t type, int code);

// The process-wide notification procedure; none at start.
extern ZVLibTranslatorNotifyProc gZVLibTranslatorNotifyProc;

class ZVLibTranslator {
 public:
  // Cache limit methods; any other value sets no limit.
  enum DISPOSE_UNUSED_TYPE : int32_t {
    DISPOSE_PREFERRED = 0,  // the translator's preferred method
    DISPOSE_LRU = 1,        // keep while younger than the LRU time (min limit caps)
    DISPOSE_NONE = 2,       // keep nothing unreferenced
    DISPOSE_MIN = 3,        // keep while the total stays within the min limit
    DISPOSE_MAX = 4,        // keep while the total stays within the max limit
  };
  static constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

  ZVLibTranslator() = default;
  explicit ZVLibTranslator(ZVLibDispatchProc proc) : mDispatcher(proc) {}
  // Unlinks the entries still in the LRU list (their data stays with them).
  virtual ~ZVLibTranslator();
  ZVLibTranslator(const ZVLibTranslator&) = delete;
  ZVLibTranslator& operator=(const ZVLibTranslator&) = delete;

  // ---- base handling of the messages
  // Message 3 only: subtype 0 a memory handle, 1 a plain block; 1 when loaded.
  virtual int32_t Load(ZVLibHeader* library, uint32_t type, ZVLibDataEntry* entry, int32_t message, int32_t subtype);
  // Frees by data kind and clears the entry; always 1.
  virtual int32_t Dispose(ZVLibHeader* library, uint32_t type, ZVLibDataEntry* entry);
  // Sweeps the LRU list from its oldest entry; the change of the total (0 or
  // negative). A library restricts the sweep to its entries.
  virtual int32_t DisposeUnused(ZVLibHeader* library, uint32_t type, int32_t param, int32_t method);
  // The entry's data, handed to the caller (none while referenced twice).
  virtual void* Detach(ZVLibHeader* library, uint32_t type, ZVLibDataEntry* entry);
  virtual void Touch(ZVLibHeader* library, uint32_t type, ZVLibDataEntry* entry);
  virtual void* Reference(ZVLibHeader* library, uint32_t type, ZVLibDataEntry* entry, bool add);
  virtual int32_t Dispatch(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry, int32_t message,
                           int32_t param, uint32_t extra);
  virtual int32_t BaseDispatch(ZVLibHeader* library, uint32_t type, ZVLibDataEntry* entry, int32_t message,
                               int32_t param, uint32_t extra);
  virtual void SetDispatcher(ZVLibDispatchProc proc) { mDispatcher = proc; }

  // ---- cache settings
  virtual uint32_t GetCacheLimitMin() const { return mCacheLimitMin; }
  virtual void SetCacheLimitMin(uint32_t bytes) { mCacheLimitMin = bytes; }
  virtual uint32_t GetCacheLimitMax() const { return mCacheLimitMax; }
  virtual void SetCacheLimitMax(uint32_t bytes) { mCacheLimitMax = bytes; }
  virtual uint32_t GetLRUTimeLimit() const { return mLRUTimeLimit; }
  virtual void SetLRUTimeLimit(uint32_t ms) { mLRUTimeLimit = ms; }
  virtual int32_t GetPreferedCacheLimitMethod() const { return mPreferredMethod; }
  virtual void SetPreferedCacheLimitMethod(int32_t method) { mPreferredMethod = method; }

  // ---- cache policy
  // 0 dispose now, 1 keep, 2 keep although over the limit (collected when
  // collect is true).
  virtual int KeepDataInCache(ZVLibDataEntry* entry, int32_t method, bool collect);
  // 1 when size more bytes fit, 2 when not (after a collection when asked).
  virtual int CheckDataCache(uint32_t type, int32_t size, int32_t method, bool collect);
  virtual uint32_t GetTotalLoaded() const { return mTotalLoaded; }
  // More than the total is a fatal stop.
  virtual void SubtractFromTotalLoaded(uint32_t bytes);
  virtual void AddToTotalLoaded(uint32_t bytes) { mTotalLoaded += bytes; }
  virtual bool InGarbageCollectPhase() const { return mInCollect; }
  virtual bool InGarbageCollectPhase(bool on) {
    bool was = mInCollect;
    mInCollect = on;
    return was;
  }

  ZVLibDataEntry* GetLRUHead() const { return mLRU.first; }
  ZVLibLRUList* GetLRUList() { return &mLRU; }
  ZVLibDispatchProc GetDispatcher() const { return mDispatcher; }

  static void SetNotifyProc(ZVLibTranslatorNotifyProc proc);
  // Clears the procedure only when it is the installed one.
  static void RemoveNotifyProc(ZVLibTranslatorNotifyProc proc);
  static int CallNotifyProc(uint32_t type, int code);

 private:
  // The manager's collection of the type, when collect is true.
  static void Collect(uint32_t type, int32_t method, bool collect);

  uint32_t mTotalLoaded = 0;
  uint32_t mCacheLimitMin = kNoLimit;
  uint32_t mCacheLimitMax = kNoLimit;
  int32_t mPreferredMethod = DISPOSE_NONE;
  uint32_t mLRUTimeLimit = 0;
  ZVLibDispatchProc mDispatcher = nullptr;
  bool mInCollect = false;
  ZVLibLRUList mLRU;
};

// Shared by the base translator and the stock default translator of the
// manager. Loads an entry's bytes into a new handle (kind 0) or plain block
// (kind 1) and stores them in the entry: 1 when loaded, 0 for any other kind
// (unknownKindWarning is logged with the warnings topic), a failed
// allocation or a failed read.
int32_t ZVLibLoadDataByKind(ZVLibHeader* library, ZVLibDataEntry* entry, int32_t kind, const char* unknownKindWarning);
// Frees an entry's data by its kind (0 handle, 1 block; any other kind is
// logged and not freed). The entry is left as it was.
void ZVLibFreeDataByKind(ZVLibDataEntry* entry);
