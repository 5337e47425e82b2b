#pragma once
// Description lists for tests: a temporary home for libraries, the
// resource manager, a fresh description manager and the helpers that write
// a record's resource block and put resources into a library.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "desc_blocks.h"
#include "gamedesc.h"
#include "tempfolder_fixture.h"
#include "zvclock.h"
#include "zvendian.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

// The record's resource block as the writer gives it under the tag.
inline std::string StoredDesc(uint32_t tag, GameDescData* record) {
  int32_t result = 0;
  std::string block = DescStoredBlock(tag, record, &result);
  EXPECT_EQ(result, 0);
  return block;
}

class DescTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVMilliTick_SetTestTime(50000);
    ZVLibManager_InitCommonProcessing();
    GameDescManager::SetInstance(nullptr);
  }
  void TearDown() override {
    ReleaseLists();
    GameDescManager::SetInstance(nullptr);
    ZVLibManager::SetInstance(nullptr);
    ZVMilliTick_UseRealTime();
    TempHomeTest::TearDown();
  }
  // Lists a test made, released before the managers go.
  virtual void ReleaseLists() {}

  static std::string Stored(uint32_t tag, GameDescData* record) { return StoredDesc(tag, record); }

  struct Resource {
    uint32_t type;
    uint32_t id;
    std::string bytes;
  };
  // Writes a library of the resources and opens it.
  ZVLibHeader* OpenLibrary(const char* name, const std::vector<Resource>& resources) {
    ZVLibBuilder b;
    for (const Resource& r : resources) b.AddEntry(r.type, r.id, nullptr, r.bytes);
    EXPECT_EQ(b.WriteFile(name), 0);
    ZVLibHeader* lib = ZVLibManager::Instance()->AddLibrary(name);
    EXPECT_NE(lib, nullptr);
    return lib;
  }
};
