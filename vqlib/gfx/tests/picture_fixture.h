#pragma once
// Shared set-up of the picture tests: memory offports as the default
// allocation, a 5-6-5 display, and reading from memory through the
// descriptor form of BReadStream.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <string>

#include "breadstream.h"
#include "tempfolder_fixture.h"
#include "zvapp.h"
#include "zvoffportmanager.h"

// A memory source for open mode 4; keeps the bytes alive.
struct MemSource {
  explicit MemSource(std::string b) : bytes(std::move(b)) {
    record = {kBRSMemory, bytes.data(), static_cast<int32_t>(bytes.size())};
  }
  MemSource(const MemSource&) = delete;
  const void* src() const { return &record; }
  std::string bytes;
  BReadStreamSource record;
};
constexpr int32_t kMem = kBRSDescriptor;

// While it lives, fresh heap blocks come back full of old bytes, so pixels a
// reader never wrote show. The normal build uses glibc's perturb byte (the
// programme form of MALLOC_PERTURB_); the sanitizer ignores that but fills
// fresh blocks itself (malloc_fill_byte, the first max_malloc_fill_size
// bytes, 4 KB unless changed). Blocks above 1 KB bypass glibc's per-thread
// cache, which is not perturbed: keep checked pictures between 1 and 4 KB.
struct DirtyHeap {
  DirtyHeap() { mallopt(M_PERTURB, 0x5A); }
  ~DirtyHeap() { mallopt(M_PERTURB, 0); }
  DirtyHeap(const DirtyHeap&) = delete;
  DirtyHeap& operator=(const DirtyHeap&) = delete;
  // True when a fresh block of that size holds no zero byte: the check that
  // the heap really is dirty, so a clean result means something. Reading
  // the block unwritten is the point (unoptimised, GCC warns of it).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  static bool FreshBlockIsDirty(size_t bytes) {
    auto* p = static_cast<volatile unsigned char*>(std::malloc(bytes));
    if (!p) return false;
    bool dirty = true;
    for (size_t i = 0; i < bytes && dirty; ++i) dirty = p[i] != 0;
    std::free(const_cast<unsigned char*>(p));
    return dirty;
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
};

class PictureTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    mSavedType = ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
    mSavedFormat = glUsePixFormat;
    mSavedDepth = glUsePixDepth;
    glUsePixFormat = 3;
    glUsePixDepth = 16;
  }
  void TearDown() override {
    glUsePixFormat = mSavedFormat;
    glUsePixDepth = mSavedDepth;
    ZVOffportManager::SetAllocationType(mSavedType);
    TempHomeTest::TearDown();
  }
  ZVOffportManager::TYPES mSavedType{};
  int32_t mSavedFormat = 0, mSavedDepth = 0;
};
