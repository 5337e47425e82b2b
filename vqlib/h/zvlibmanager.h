#pragma once
// ZVLibManager: the process-wide service through which every resource is
// found, loaded, referenced, streamed and freed. It keeps the ordered list of
// known libraries (a position is a priority, later ones higher) and one
// translator per resource type. Clients hold references and give them back;
// they never free resource data themselves.
//
// Two search orders, on purpose: GetDataHandle without a library takes the
// first hit from the library added FIRST, while GetDataEntry, GetStream,
// GetIndexedDataID and the other searches start at the library added LAST.
// Both are relied on by the data loading of later layers.
//
// The library list and the translator registry are process-wide, shared by
// every manager instance; the singleton owns the libraries and translators
// and releases them when it is destroyed. No locking: game thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "zvlib.h"
#include "zvlibtranslator.h"

using ZVLibGarbageCollectorProc = void (*)();

// Load flags of GetDataHandle.
constexpr uint32_t kZVLibLoadSubtypeMask = 0xFFu;
constexpr uint32_t kZVLibLoadAlternate = 0x40000000u;  // message 5 instead of 3
constexpr uint32_t kZVLibLoadAddRef = 0x80000000u;     // one more reference

class ZVLibManager {
 public:
  // The manager, creating the default kind on first use.
  static ZVLibManager* Instance();
  // Deletes the current manager (if any) and installs the given one (none
  // allowed: that is how the shell shuts it down).
  static void SetInstance(ZVLibManager* manager);
  static bool IsActive();

  ZVLibManager();
  virtual ~ZVLibManager();
  ZVLibManager(const ZVLibManager&) = delete;
  ZVLibManager& operator=(const ZVLibManager&) = delete;

  // Searches every open library (last first) for the entry holding data.
  virtual bool FindDataHandleID(const void* data, uint32_t* typeID, uint32_t* resID);
  virtual bool GetIndexedDataID(ZVLibHeader* library, uint32_t typeID, int32_t index, ZVExID* out);
  // The listed descriptor for the path (ignoring case), else a new unlisted
  // one that the caller owns; none when mustExist and the file cannot open.
  virtual ZVLibDescEntry* AddDescEntry(const ZVString& path, bool mustExist);
  virtual ZVLibDescEntry* FindDescEntry(const ZVLibHeader* library);
  virtual ZVLibDescEntry* FindDescEntry(const ZVString& path);
  virtual int32_t FindDescEntryIndex(const ZVLibDescEntry* desc);
  virtual ZVLibDescEntry* GetDescEntryIndexed(int32_t index);
  virtual ZVLibDescEntry* GetHigherPriority(ZVLibDescEntry* a, ZVLibDescEntry* b);
  virtual int32_t GetLibraryCount();
  virtual ZVLibHeader* GetLibraryIndexed(int32_t index);
  virtual int32_t AddDataHandleRef(const void* data, int32_t count);
  virtual void* DetachDataHandle(void* data);
  // The loaded data or none; see the header comment for the search order.
  virtual void* GetDataHandle(ZVLibHeader* library, uint32_t typeID, const ZVLibKey& key, int32_t mode,
                              uint32_t loadFlags, ZVLibDataEntry** outEntry);
  // A new stream on the resource's bytes sharing the library's file
  // position; the caller deletes it.
  virtual ibstream* GetStream(ZVLibHeader* library, uint32_t typeID, uint32_t resID, ZVLibDataEntry** outEntry);
  // Data that no entry holds is refused (0), never freed here.
  virtual int32_t DisposeDataHandle(void* data, bool release);
  virtual void DisposeUnused(uint32_t typeID, int32_t method);
  virtual ZVLibDataEntry* GetDataEntry(ZVLibHeader* library, uint32_t typeID, const ZVLibKey& key, int32_t mode,
                                       ZVLibHeader** outLibrary);
  virtual void ClearDataEntryNames(uint32_t typeID);
  virtual int32_t GetTranslatorCount();
  virtual ZVLibTranslator* GetTranslator(uint32_t typeID);
  virtual ZVLibTranslator* GetTranslatorIndexed(int32_t index, uint32_t* typeID);
  virtual int32_t RegisterTranslator(uint32_t typeID, ZVLibDispatchProc proc);
  virtual int32_t RegisterTranslator(uint32_t typeID, ZVLibTranslator* translator);
  virtual int32_t TranslatorDispatch(ZVLibHeader* library, uint32_t typeID, uint32_t resID, ZVLibDataEntry* entry,
                                     int32_t message, int32_t param, uint32_t extra);
  virtual void AttachTranslators();
  virtual uint32_t GetTimeStamp();
  // The library's header, or none when the file cannot be opened or its
  // directory cannot be read (logged).
  virtual ZVLibHeader* AddLibrary(const ZVString& path);
  virtual int32_t RemoveLibrary(ZVLibHeader* library);
  // As RemoveLibrary, but the descriptor keeps its place for a reopen.
  virtual int32_t CloseLibrary(ZVLibHeader* library);
  virtual void DumpReport(ZVLibHeader* library, uint32_t flags);
  virtual int32_t InitCriticalLock() { return 1; }
  virtual void ReleaseCriticalLock() {}
  virtual ZVLibGarbageCollectorProc SetGarbageCollectorProc(ZVLibGarbageCollectorProc proc);
  virtual uint32_t SetGarbageCollectionInterval(uint32_t ms);

  ZVLibTranslator* GetDefaultTranslator() { return mDefault; }

 private:
  ZVLibDataEntry* FindEntryHolding(const void* data);
  void CloseDesc(ZVLibDescEntry* desc);

  uint32_t mInterval = 0;
  uint32_t mLastCollection = 0;
  ZVLibGarbageCollectorProc mCollector = nullptr;
  ZVLibTranslator* mDefault = nullptr;
};

// Creates the manager and registers the common translators.
void ZVLibManager_InitCommonProcessing();
void ZVLibManager_AddCommonTranslators();

// Stock procedures for plain data (registered by clients that want them).
int32_t ZVLibDefTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry, int32_t message,
                           int32_t param, uint32_t extra);
// Shared data: a memory handle whose first two bytes count the extra
// references (message 4 adds one); the data follows them.
int32_t ZVLibDefRefTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                              int32_t message, int32_t param, uint32_t extra);
