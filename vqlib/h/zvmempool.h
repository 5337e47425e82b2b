#pragma once
// Memory pools: the allocation interface every layer uses. It was designed
// for relocatable memory; here it is a thin layer over the process heap.
//
// - A pool pointer is a heap block (null means none).
// - A memory handle (char**) is a heap cell holding the address of a separate
//   data block; locking returns that address. The data block only moves when
//   the handle is resized.
// - A pool record only keeps the low-memory procedure that allocation asks
//   before giving up.
//
// Whoever allocates frees, with the matching call. The active pool and the
// free hint are process-wide and belong to the game thread.

#include <cstddef>
#include <cstdint>

// Asked with the requested size when the heap refuses a block: nonzero means
// memory was freed and the allocation should be retried, 0 gives up.
using MPUserFreeProc = int32_t (*)(size_t size);

struct MemPool {
  uint32_t memory[4];           // describe the pool's own memory; all 0 here
  MPUserFreeProc userFreeProc;  // none at first
  int32_t freeHint;
};

// A reference-counted handle; nothing fills or reads its count here.
using MPRefType = char**;
// Pool statistics; nothing fills them here.
struct MemPoolReport {};

extern int32_t MPFreeHint;  // the last free hint set

// Pointers.
void* AllocMPPtr(size_t size);  // 0 bytes is refused with a console message
void DeallocMPPtr(void* ptr);
// Null on failure, and then the old block stays valid and unchanged.
void* ResizeMPPtr(void* ptr, size_t size);
size_t GetMPPtrSize(const void* ptr);

// Handles.
char** AllocMPHandle(size_t size);
void DeallocMPHandle(char** handle);
char* LockMPHandle(char** handle, bool lock);
// 0 on success; -1 for a null handle or when the heap refuses, and then the
// handle keeps its old data block.
int32_t ResizeMPHandle(char** handle, size_t size);
size_t GetMPHandleSize(char** handle);
char** MPDuplicateHandle(char** handle);
char** CopyToMPHandle(const void* source, size_t length);
// Grows the data by count bytes and opens a gap of count bytes at offset;
// 1, or 0 when the offset lies past the data or the resize fails.
int32_t InsertMPHandle(char** handle, size_t offset, size_t count);

// Pools.
MemPool* AllocNewMemPool(size_t size, size_t blockSize);
void DeallocMemPool(MemPool* pool);  // none: the active pool
MemPool* ActivateMemPool(MemPool* pool);
MemPool* GetActiveMemPool();
MPUserFreeProc MPSetUserFreeProc(MPUserFreeProc proc);
int32_t MPSetFreeHint(int32_t hint);

// Manager switches.
int32_t InitGLMMgr(size_t size, size_t blockSize);
void ShutDownGLMem();
// Physical memory: 1 asks what is available, any other nonzero flag the
// total, 0 answers 0. Bytes, in 64 bits since a machine may well hold more
// than 4 GiB; this platform answers 1 GiB to both unless a test set others.
uint64_t ExGetMaxMem(int32_t flag);
// Test hook: the answers ExGetMaxMem gives from now on.
void ExSetMaxMem(uint64_t total, uint64_t available);

// Without effect on this platform: each prints its "STUB: " line.
void MoveMPHandleLow(char** handle);
void SetMPHandlePurgeState(char** handle, int32_t state);
void SetMPHandleUserInfo(char** handle, int32_t info);
void AddRefMPRefHandle(MPRefType ref);
void GetMPReport(MemPool* pool, MemPoolReport* report);
int32_t CompactMP(MemPool* pool);
int32_t GetMPHandleUserInfo(char** handle);
int32_t DeallocMPRefHandle(MPRefType ref);
int32_t SetMPRefHandleCount(MPRefType ref, int32_t count);
int32_t GetMPRefHandleCount(MPRefType ref);
int32_t GetMPHandlePurgeState(char** handle);
uint32_t GetLargestMPBlock();
