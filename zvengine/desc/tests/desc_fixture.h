#pragma once
// Description lists for tests: a temporary home for libraries, the
// resource manager, a fresh description manager and the helpers that write
// a record's resource block and put resources into a library.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "gamedesc.h"
#include "tempfolder_fixture.h"
#include "zvclock.h"
#include "zvendian.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

// The unit list's tag.
inline constexpr uint32_t kDUNT = ZVMakeID("DUNT");

// Little-endian 32-bit words.
inline std::string DescWords(std::initializer_list<uint32_t> words) {
  std::string s;
  for (uint32_t w : words) {
    uint8_t b[4];
    ZVPutLE32(b, w);
    s.append(reinterpret_cast<char*>(b), 4);
  }
  return s;
}

// A block by hand: its header (the length of the data unless given) and
// the data as it is.
inline std::string DescBlock(uint32_t tag, int32_t version, int32_t count, const std::string& data,
                             int32_t length = -1) {
  std::ostringstream os;
  obstream out(os);
  BLKHeaderEx(out, tag, length < 0 ? static_cast<int32_t>(data.size()) : length, version, count).Write();
  out.Write(data.data(), static_cast<int32_t>(data.size()));
  return os.str();
}

// A record's resource block by hand, without names: the engine part's
// "PRIM" as given, its length field as the writers set it.
inline std::string DescRecord(uint32_t tag, uint32_t id, int32_t subType, int32_t version, const std::string& prim,
                              int32_t primLength) {
  const std::string head =
      DescBlock(ZVMakeID("HEAD"), 0, 0, DescWords({id, static_cast<uint32_t>(subType)}) + std::string(2, '\0'));
  return DescBlock(tag, 0, 1,
                   DescBlock(ZVMakeID("DATA"), 0, 2, head + DescBlock(ZVMakeID("PRIM"), version, 0, prim, primLength)));
}

// Reads a stream of resource blocks into the list.
inline int32_t DescReadInto(GameDescList* list, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  GameUnserializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &in);
  info.target = list;
  return info.Unserialize();
}

// The record's resource block as the writer gives it under the tag.
inline std::string StoredDesc(uint32_t tag, GameDescData* record) {
  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &out);
  EXPECT_EQ(info.SerializeBlock(tag, record), 0);
  return os.str();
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
