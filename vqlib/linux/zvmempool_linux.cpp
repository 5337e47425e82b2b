// Memory pools over the process heap.

#include "zvmempool.h"

#include "zverror.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Serves a pool-and-handle memory interface straight from the process heap, so a pool holds no
// blocks, only a callback and a hint. The active pool matters when malloc fails: its callback
// decides whether AllocMPPtr tries again. A handle is a small heap cell that points to a
// separately allocated data block, so a resize may move the data while the handle itself keeps its
// address. Sizes are not recorded but read back from the heap, which is why they can exceed what
// was asked for.
int32_t MPFreeHint = 0;

namespace {

// Null is a valid state: allocation still works, but a failed malloc is then final.
MemPool* sgpActivePool = nullptr;

const char* SourceName() {
  const char* slash = std::strrchr(__FILE__, '/');
  return slash ? slash + 1 : __FILE__;
}

// Console message prefix of the platform layer.
void MPConsole(const char* operation, int line, const char* text) {
  std::printf("%s [%s:%d]: ", operation, SourceName(), line);
  std::fputs(text, stdout);
}

void MPStub(const char* operation, int line) {
  std::printf("STUB: %s:%d %s()\n", SourceName(), line, operation);
}

// Never asks the heap for 0 bytes: realloc(p, 0) may free the block, and a
// caller shrinking to nothing still expects a valid block back.
size_t HeapSize(size_t size) { return size ? size : 1; }

// Sizes are reported as the heap's usable size, so the slack past the
// requested size reaches writers that copy whole blocks into files; clear it
// so they never write stale heap bytes. Kept out of line: inlined, the
// compiler knows only the requested size and takes the slack for an overrun.
__attribute__((noinline)) void* ClearSlack(void* block, size_t size) {
  if (block) {
    size_t usable = malloc_usable_size(block);
    // With 20 bytes asked for and 24 usable, bytes 20 to 23 are cleared. Bytes below the requested
    // size are left alone, so what a growing resize adds there is uninitialised.
    if (usable > size) std::memset(static_cast<char*>(block) + size, 0, usable - size);
  }
  return block;
}

}  // namespace

void* AllocMPPtr(size_t size) {
  if (size == 0) {
    MPConsole("AllocMPPtr", __LINE__, "Allocating 0 bytes?!?\n");
    return nullptr;
  }
  // Nonzero from the callback means "try again", so it must have released something, or the loop
  // repeats without progress. The active pool is looked up afresh on each pass, as the callback
  // may change it.
  for (;;) {
    if (void* block = std::malloc(size)) return ClearSlack(block, size);
    if (!sgpActivePool || !sgpActivePool->userFreeProc) return nullptr;
    if (sgpActivePool->userFreeProc(size) == 0) return nullptr;
  }
}

void DeallocMPPtr(void* ptr) { std::free(ptr); }

void* ResizeMPPtr(void* ptr, size_t size) {
  if (!ptr) return nullptr;
  // On failure the result is null and the old block still belongs to the caller. Unlike
  // AllocMPPtr, this never asks the pool's callback for memory.
  return ClearSlack(std::realloc(ptr, HeapSize(size)), HeapSize(size));
}

size_t GetMPPtrSize(const void* ptr) {
  return ptr ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}

char** AllocMPHandle(size_t size) {
  char** handle = static_cast<char**>(AllocMPPtr(sizeof(char*)));
  if (!handle) return nullptr;
  *handle = static_cast<char*>(AllocMPPtr(size));
  // Size 0 ends here too, since AllocMPPtr refuses it; the cell must go back to the heap or it
  // would leak.
  if (!*handle) {
    DeallocMPPtr(handle);
    return nullptr;
  }
  return handle;
}

void DeallocMPHandle(char** handle) {
  if (!handle) return;
  // Data first: the cell holds the pointer to it and can't be read once freed.
  DeallocMPPtr(*handle);
  DeallocMPPtr(handle);
}

// Locking pins nothing: the returned pointer goes stale as soon as a resize moves the data.
char* LockMPHandle(char** handle, bool lock) { return lock && handle ? *handle : nullptr; }

int32_t ResizeMPHandle(char** handle, size_t size) {
  if (!handle) return -1;
  char* data = static_cast<char*>(ResizeMPPtr(*handle, size));
  if (!data) return -1;  // the old block stays in the cell
  *handle = data;
  return 0;
}

size_t GetMPHandleSize(char** handle) { return handle ? GetMPPtrSize(*handle) : 0; }

char** MPDuplicateHandle(char** handle) {
  if (!handle || !*handle) return nullptr;
  return CopyToMPHandle(*handle, GetMPHandleSize(handle));
}

char** CopyToMPHandle(const void* source, size_t length) {
  if (length == 0 || !source) return nullptr;
  char** handle = AllocMPHandle(length);
  if (handle) std::memcpy(*handle, source, length);
  return handle;
}

int32_t InsertMPHandle(char** handle, size_t offset, size_t count) {
  if (!handle) return 0;
  size_t oldSize = GetMPHandleSize(handle);
  // Comparing with SIZE_MAX - oldSize keeps the sum from wrapping round. An offset equal to
  // oldSize is allowed and appends.
  if (offset > oldSize || count > SIZE_MAX - oldSize) return 0;
  if (ResizeMPHandle(handle, oldSize + count) != 0) return 0;
  // The resize may have moved the data, hence the fresh *handle. With 24 old bytes, offset 8 and
  // count 4, 16 bytes move from 8 to 12, and the gap at 8 to 11 keeps its old contents.
  std::memmove(*handle + offset + count, *handle + offset, oldSize - offset);
  return 1;
}

MemPool* AllocNewMemPool(size_t, size_t) {
  MemPool* pool = new (std::nothrow) MemPool{};
  if (!pool) return nullptr;
  sgpActivePool = pool;
  if (GLErrLogLevel & GLERRLOG_STARTUP) WriteErrLog("Native memory manager memory pool inited.\r\n");
  return pool;
}

void DeallocMemPool(MemPool* pool) {
  if (!pool) pool = sgpActivePool;
  if (!pool) return;
  // Allocation would otherwise look for its callback in a deleted pool.
  if (pool == sgpActivePool) sgpActivePool = nullptr;
  delete pool;
}

MemPool* ActivateMemPool(MemPool* pool) {
  MemPool* previous = sgpActivePool;
  sgpActivePool = pool;
  return previous;
}

MemPool* GetActiveMemPool() { return sgpActivePool; }

MPUserFreeProc MPSetUserFreeProc(MPUserFreeProc proc) {
  // The callback belongs to a pool, so with none active it is dropped, and null comes back just as
  // for a pool without one.
  if (!sgpActivePool) return nullptr;
  MPUserFreeProc previous = sgpActivePool->userFreeProc;
  sgpActivePool->userFreeProc = proc;
  return previous;
}

int32_t MPSetFreeHint(int32_t hint) {
  int32_t previous = MPFreeHint;
  MPFreeHint = hint;
  if (sgpActivePool) sgpActivePool->freeHint = hint;
  return previous;
}

int32_t InitGLMMgr(size_t, size_t) { return 1; }

void ShutDownGLMem() {}

namespace {
uint64_t sgMaxMemTotal = 0x40000000u;
uint64_t sgMaxMemAvailable = 0x40000000u;
}  // namespace

uint64_t ExGetMaxMem(int32_t flag) {
  if (flag == 0) return 0;
  // Any flag other than 0 and 1, negative ones included, gives the total.
  return flag == 1 ? sgMaxMemAvailable : sgMaxMemTotal;
}

void ExSetMaxMem(uint64_t total, uint64_t available) {
  sgMaxMemTotal = total;
  sgMaxMemAvailable = available;
}

void MoveMPHandleLow(char**) { MPStub("MoveMPHandleLow", __LINE__); }

void SetMPHandlePurgeState(char**, int32_t) { MPStub("SetMPHandlePurgeState", __LINE__); }

void SetMPHandleUserInfo(char**, int32_t) { MPStub("SetMPHandleUserInfo", __LINE__); }

void AddRefMPRefHandle(MPRefType) { MPStub("AddRefMPRefHandle", __LINE__); }

void GetMPReport(MemPool*, MemPoolReport*) { MPStub("GetMPReport", __LINE__); }

int32_t CompactMP(MemPool*) {
  MPStub("CompactMP", __LINE__);
  return 0;
}

int32_t GetMPHandleUserInfo(char**) {
  MPStub("GetMPHandleUserInfo", __LINE__);
  return 0;
}

int32_t DeallocMPRefHandle(MPRefType) {
  MPStub("DeallocMPRefHandle", __LINE__);
  return 0;
}

int32_t SetMPRefHandleCount(MPRefType, int32_t) {
  MPStub("SetMPRefHandleCount", __LINE__);
  return 0;
}

int32_t GetMPRefHandleCount(MPRefType) {
  MPStub("GetMPRefHandleCount", __LINE__);
  return 0;
}

int32_t GetMPHandlePurgeState(char**) {
  MPStub("GetMPHandlePurgeState", __LINE__);
  return 1;
}

uint32_t GetLargestMPBlock() {
  MPStub("GetLargestMPBlock", __LINE__);
  MPStub("GetLargestMPBlock", __LINE__);
  return 0x4000000u;
}
