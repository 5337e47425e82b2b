#pragma once
// Shared set-up of the picture tests: memory offports as the default
// allocation, a 5-6-5 display, and reading from memory through the
// descriptor form of BReadStream.

#include <gtest/gtest.h>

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
