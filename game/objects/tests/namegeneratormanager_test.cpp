// The manager of the seventeen name generators: their tables and seed, the
// record's key order, the block, and keys it does not know.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "blkheader.h"
#include "bstream.h"
#include "ge_iotranslator.h"
#include "gs_seamlog.h"
#include "log_capture.h"
#include "namegen_fixture.h"
#include "namegeneratorimp.h"
#include "packedchar.h"
#include "zvendian.h"

namespace {

uint32_t Key(int n) { return ZVMakeID('N', 'M', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)); }

std::string Name(uint32_t id) { return std::string(reinterpret_cast<const char*>(&id), 4); }

// Every table of the game data, three strings each naming their table:
// 81 codes per generator.
class NameManagerTest : public NameTablesTest {
 protected:
  void SetUp() override {
    NameTablesTest::SetUp();
    std::map<uint32_t, std::vector<std::string>> tables;
    for (int n = 1; n <= 64; ++n) AddTable(&tables, ZVMakeID('H', 'N', '0' + n / 10, '0' + n % 10));
    for (int n = 1; n <= 4; ++n) AddTable(&tables, ZVMakeID('B', 'N', '0', '0' + n));
    OpenTables(tables);
    GSNetworkData::Instance()->SetRandomSeed(4321);
  }
  static void AddTable(std::map<uint32_t, std::vector<std::string>>* tables, uint32_t id) {
    (*tables)[id] = {Name(id) + "a", Name(id) + "b", Name(id) + "c"};
  }
  NameGeneratorManager* M() { return NameGeneratorManager::Instance(); }
};

TEST_F(NameManagerTest, SeventeenKeysOverTheirTablesFromTheGameSeed) {
  GS_ClearSeamCallLog();
  M();
  // Each generator comes from the interface's factory.
  EXPECT_EQ(GS_SeamCallLog(), std::vector<std::string>(17, "MakeNameGenerator 4"));
  for (int k = 1; k <= 17; ++k) {
    std::string expected;
    for (int i = 0; i < 4; ++i) {
      const int n = k < 17 ? (k - 1) * 4 + i + 1 : i + 1;
      expected += (k < 17 ? "HN" : "BN") + std::string(n < 10 ? "0" : "") + std::to_string(n) + (i == 2 ? "b" : "a");
    }
    EXPECT_EQ(NameText(M()->DecodeName(PackedChar(0, 0, 1, 0).GetLong(), Key(k))), expected) << k;
  }
  NameGeneratorIMP same(ZVMakeID("HN17"), ZVMakeID("HN18"), ZVMakeID("HN19"), ZVMakeID("HN20"), 4321);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(M()->GetName(Key(5)), same.GetName()) << i;

  // Unknown keys: code 0 and the empty name, never a stale one.
  EXPECT_EQ(M()->GetName(ZVMakeID("NM18")), 0);
  EXPECT_EQ(M()->GetName(0), 0);
  EXPECT_FALSE(NameText(M()->DecodeName(0, Key(1))).empty());
  EXPECT_EQ(NameText(M()->DecodeName(0, ZVMakeID("HN01"))), "");
}

TEST_F(NameManagerTest, RecordRunsInKeyOrderAndRestoresEveryGenerator) {
  // Generator NMk hands out k codes, so each record tells its key.
  for (int k = 1; k <= 17; ++k)
    for (int i = 0; i < k; ++i) M()->GetName(Key(k));

  GEIOTranslatorList list;
  GameSerializeTypeEntry entry{ZVMakeID("NAMS"), nullptr, nullptr, nullptr};
  std::ostringstream os;
  {
    obstream out(os);
    GameSerializeInfo info(&list, &out);
    info.entry = &entry;
    EXPECT_EQ(NameGeneratorManager_Serialize(&info, nullptr), 0);
    EXPECT_EQ(os.str().size(), 0u);
    int flag = 1;
    ASSERT_EQ(NameGeneratorManager_Serialize(&info, &flag), 0);
  }
  const std::string bytes = os.str();
  ASSERT_EQ(bytes.size(), 16u + 17 * 8);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(ZVGetLE32(b), ZVMakeID("NAMS"));
  EXPECT_EQ(ZVGetLE32(b + 4), 17u * 8);
  EXPECT_EQ(ZVGetLE32(b + 8), 1u);   // version
  EXPECT_EQ(ZVGetLE32(b + 12), 0u);  // no sub-blocks

  const int order[] = {10, 1, 11, 2, 12, 3, 13, 4, 14, 5, 15, 6, 16, 7, 17, 8, 9};
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(static_cast<int32_t>(ZVGetLE32(b + 16 + i * 8)), 4321) << i;
    EXPECT_EQ(static_cast<int32_t>(ZVGetLE32(b + 20 + i * 8)), order[i]) << i;
  }

  M()->InitNameGenerators(77);
  EXPECT_EQ(M()->Find(Key(3))->GetIMP()->GetSeed(), 77);
  // More names handed out since the save: each resumes where it was saved.
  for (int k = 1; k <= 17; ++k)
    for (int i = 0; i < 20 - k; ++i) M()->GetName(Key(k));
  std::istringstream is(bytes);
  ibstream in(is);
  GameUnserializeInfo info(&list, &in);
  ASSERT_EQ(info.ReadIOHeader(), 0);
  ASSERT_EQ(NameGeneratorManager_Unserialize(&info), 0);
  NameGeneratorIMP probe(ZVMakeID("HN05"), ZVMakeID("HN06"), ZVMakeID("HN07"), ZVMakeID("HN08"), 4321);
  for (int i = 0; i < 2; ++i) probe.GetName();
  for (int k = 1; k <= 17; ++k) {
    EXPECT_EQ(M()->Find(Key(k))->GetIMP()->GetSeed(), 4321) << k;
    EXPECT_EQ(M()->Find(Key(k))->GetIMP()->GetNextName(), k) << k;
  }
  EXPECT_EQ(M()->GetName(Key(2)), probe.GetName());
}

TEST_F(NameManagerTest, StoredPositionBeyondTheListIsClamped) {
  std::ostringstream os;
  {
    obstream out(os);
    for (int i = 0; i < 17; ++i) {
      out.WriteLONG(9);
      out.WriteLONG(i == 0 ? 1000000 : i == 16 ? 81 : i);
    }
  }
  LogCapture log;
  std::istringstream is(os.str());
  ibstream in(is);
  BLKHeaderEx header(in, ZVMakeID("NAMS"), 17 * 8, 1, 0);
  ASSERT_EQ(M()->Unserialize(&header), 0);
  // The first record is NM10's, the last NM09's.
  EXPECT_EQ(M()->Find(Key(10))->GetIMP()->GetNextName(), 80);
  EXPECT_EQ(M()->Find(Key(1))->GetIMP()->GetNextName(), 1);
  EXPECT_EQ(M()->Find(Key(9))->GetIMP()->GetNextName(), 80);  // 81 is one past the end
  EXPECT_NE(log.Text().find("1000000"), std::string::npos);
}

}  // namespace
