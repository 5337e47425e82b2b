// The path grid block: its bytes, reading it back against the level's
// units, the checksum and the refusals.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ge_levelblocks.h"
#include "log_capture.h"
#include "pathgrid.h"
#include "tempfolder_fixture.h"
#include "unit_fixture.h"
#include "zvcrc32.h"

namespace {

constexpr uint32_t kGridTag = ZVMakeID("PGRD");  // the tests' own: no table has one

// A level whose grid is columns x rows cells, with units attached under
// chosen identifiers.
class GridLevel : public GE_Level {
 public:
  // A grid cell is 16 level units wide and high, so a grid of 9 by 2 cells needs a level of 144 by
  // 32.
  GridLevel(int32_t columns, int32_t rows) : GE_Level(columns * 16, rows * 16, 0, nullptr) { InitObjectLists(); }
  GenUnit* AddUnit(uint32_t id) {
    auto* unit = new TestUnit(this, GEUNIT_KIND_VEHICLE);
    // The unit is attached under its global identifier, which is the number the grid block stores
    // and looks up again on reading.
    EXPECT_TRUE(AttachUnit(unit, GLOBAL_ID, id));
    return unit;
  }
};

class PathGridBlockTest : public TempHomeTest {
 protected:
  void TearDown() override {
    // The list is static and would carry over into the next test if it were not emptied here.
    TestUnit::sDestroyed.clear();
    TempHomeTest::TearDown();
  }

  // The list knows just the grid's writer, so the result is exactly one block, with its header at
  // byte 0.
  static std::string Save(GE_Level& level) {
    GEIOTranslatorList list;
    list.AddSerializer(kGridTag, PathGrid_Serialize, nullptr, nullptr, -1);
    std::ostringstream bytes;
    obstream out(bytes);
    GameSerializeInfo info(&list, &out);
    EXPECT_EQ(info.SerializeBlock(kGridTag, &level), 0);
    return bytes.str();
  }
  static int32_t Load(GE_Level& level, const std::string& bytes) {
    GEIOTranslatorList list;
    list.AddUnserializer(kGridTag, PathGrid_Unserialize, nullptr, nullptr);
    std::istringstream data(bytes);
    ibstream in(data);
    GameUnserializeInfo info(&list, &in);
    // The reader needs the level before it starts: the block's size is checked against it and
    // identifiers are resolved to its units.
    info.target = &level;
    return info.Unserialize();
  }
  // Builds the value from the highest byte down, as words are stored low byte first: 4D 00 00 00
  // gives 0x4D, or 77.
  static uint32_t Word(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
  }
  // Makes a block with any version and size, whether or not they fit the level. The length is 8
  // bytes for width and height plus the rest.
  static std::string Block(int32_t version, int32_t width, int32_t height, const std::string& rest) {
    std::ostringstream bytes;
    obstream out(bytes);
    BLKHeaderEx header(out, kGridTag, 8 + static_cast<int32_t>(rest.size()), version, 0);
    header.Write();
    out.WriteLONG(width);
    out.WriteLONG(height);
    out.Write(rest.data(), static_cast<int32_t>(rest.size()));
    return bytes.str();
  }
};

TEST_F(PathGridBlockTest, AnEmptyGridWritesItsSizeAndAZeroBitmap) {
  GridLevel level(16, 16);
  const std::string bytes = Save(level);
  // The header takes 16 bytes, the size 8 and the bitmap 16 rows of 2 bytes. The stored length
  // leaves the header out: 56 - 16 = 40.
  ASSERT_EQ(bytes.size(), 16u + 8u + 32u);
  EXPECT_EQ(Word(bytes, 0), kGridTag);
  EXPECT_EQ(Word(bytes, 4), 40u);  // length
  EXPECT_EQ(Word(bytes, 8), 2u);   // version
  EXPECT_EQ(Word(bytes, 12), 0u);  // sub-blocks
  EXPECT_EQ(Word(bytes, 16), 16u);
  EXPECT_EQ(Word(bytes, 20), 16u);
  EXPECT_EQ(bytes.substr(24), std::string(32, '\0'));

  ZVCRC32 crc, expected;
  level.GetPathGrid()->Checksum(&level, crc);
  // With no units the checksum covers only the width and the height, two words or 8 bytes.
  expected.AddDWORD(16);
  expected.AddDWORD(16);
  EXPECT_EQ(crc.GetCRC(), expected.GetCRC());
  EXPECT_EQ(crc.GetCount(), 8u);
}

TEST_F(PathGridBlockTest, RowsRoundUpToWholeBytesWithTheSpareBitsClear) {
  GridLevel level(9, 2);
  GenUnit* unit = level.AddUnit(77);
  level.GetPathGrid()->AddUnitListGrid(8, 1, unit);
  const std::string bytes = Save(level);
  // Two bytes a row; cell (8, 1) is bit 0 of the second byte of row 1.
  EXPECT_EQ(bytes.substr(24, 4), std::string("\0\0\0\x01", 4));
  // Behind the 4 bitmap bytes comes the list of the one occupied cell: a 16-bit count of 1, then
  // the identifier 77, which is 0x4D, in 32 bits.
  EXPECT_EQ(bytes.substr(28), std::string("\x01\x00" "\x4D\0\0\0", 6));
  EXPECT_EQ(Word(bytes, 4), static_cast<uint32_t>(bytes.size() - 16));
}

TEST_F(PathGridBlockTest, EightUnitsOfACellComeBackInOrder) {
  GridLevel level(16, 16);
  std::vector<GenUnit*> units;
  for (uint32_t id = 101; id <= 108; ++id) {
    units.push_back(level.AddUnit(id));
    level.GetPathGrid()->AddUnitListGrid(3, 4, units.back());
  }
  const std::string bytes = Save(level);
  ASSERT_EQ(bytes.size(), 16u + 8u + 32u + 2u + 32u);
  // A row of 16 cells takes 2 bytes, so row 4 starts 8 bytes into the bitmap, and column 3 is bit
  // 3, 0x08. The list starts at 24 + 32 = 56 with its 16-bit count, and the identifiers follow
  // from 58.
  EXPECT_EQ(static_cast<uint8_t>(bytes[24 + 4 * 2]), 0x08);  // row 4, bit 3
  EXPECT_EQ(bytes.substr(56, 2), std::string("\x08\x00", 2));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Word(bytes, 58 + 4 * static_cast<size_t>(i)), 101u + static_cast<uint32_t>(i));

  PathGrid fresh(16, 16);
  // Read_Ver2 starts at the bitmap, so the 16 bytes of the header and the 8 of the size are cut
  // off. The separate grid shows what was read, since the level's own grid already holds these
  // units.
  std::istringstream data(bytes.substr(24));
  ibstream in(data);
  EXPECT_EQ(fresh.Read_Ver2(&level, in), 0);
  GenUnit** list = fresh.GetGridList(3, 4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::vector<GenUnit*>(list, list + 8), units);
  // Read through the block reader as well: the level's grid stays as it was.
  EXPECT_EQ(Load(level, bytes), 0);
  EXPECT_EQ(level.GetPathGrid()->GetGridUnit(3, 4), units[0]);
}

TEST_F(PathGridBlockTest, IdentifiersOfNoUnitAreSkipped) {
  GridLevel level(8, 1);
  GenUnit* unit = level.AddUnit(101);
  // Cell (2, 0): three identifiers, of which only 101 names a unit.
  std::string rest("\x04", 1);
  // The count is 3 and the identifiers are 0x3E7 = 999, 101 and 0. The reader must take in all
  // three to stay in step with the data, even though it keeps one.
  rest += std::string("\x03\x00", 2) + std::string("\xE7\x03\0\0" "\x65\0\0\0" "\0\0\0\0", 12);
  PathGrid fresh(8, 1);
  std::istringstream data(rest);
  ibstream in(data);
  EXPECT_EQ(fresh.Read_Ver2(&level, in), 0);
  GenUnit** list = fresh.GetGridList(2, 0);
  ASSERT_NE(list, nullptr);
  // The unit found moves up to the first slot, with no gap for the skipped 999, and a null ends
  // the list.
  EXPECT_EQ(list[0], unit);
  EXPECT_EQ(list[1], nullptr);
}

TEST_F(PathGridBlockTest, TheChecksumFollowsListOrder) {
  GridLevel level(4, 4);
  GenUnit* a = level.AddUnit(5);
  GenUnit* b = level.AddUnit(6);
  PathGrid ab(4, 4), ba(4, 4), ab2(4, 4);
  // Two grids get the units in the same order and one gets them reversed, so the checksum must
  // match for the first pair and differ for the other.
  for (auto [grid, first, second] : {std::tuple{&ab, a, b}, {&ba, b, a}, {&ab2, a, b}}) {
    grid->AddUnitListGrid(1, 2, first);
    grid->AddUnitListGrid(1, 2, second);
  }
  ZVCRC32 crcAB, crcBA, crcAB2, expected;
  ab.Checksum(&level, crcAB);
  ba.Checksum(&level, crcBA);
  ab2.Checksum(&level, crcAB2);
  EXPECT_NE(crcAB.GetCRC(), crcBA.GetCRC());
  EXPECT_EQ(crcAB.GetCRC(), crcAB2.GetCRC());
  // The words summed are the width, the height, the cell's count and then its identifiers in list
  // order: 4, 4, 2, 5, 6. The cell's position is not among them.
  for (uint32_t w : {4u, 4u, 2u, 5u, 6u}) expected.AddDWORD(w);
  EXPECT_EQ(crcAB.GetCRC(), expected.GetCRC());

  LogCapture log;
  ab.DumpData(0);
  // The whole text is compared, so line breaks and spaces are part of what DumpData must keep.
  EXPECT_EQ(LogCapture::Text(), "\r\nPath Grid (4,4)\r\n (1,2): 5 6");
}

// Version 1 and a wrong size return an error with a message, while version 3 is passed over with
// result 0. The huge case has only 32 bytes behind a claimed width and height of 0x7FFFFFFF each,
// so the size must be refused before it is used to read or reserve anything.
TEST_F(PathGridBlockTest, AnOldFormOrAnotherSizeIsAnErrorNotAStop) {
  GridLevel level(16, 16);
  const struct {
    const char* name;
    int32_t version, width, height;
    int32_t result;
    const char* logged;
  } cases[] = {
      {"version 1", 1, 16, 16, kGELevelGeneralError, "Can't read Version 1 Pathgrid"},
      {"too wide", 2, 17, 16, kGELevelGeneralError, "Path grid block of 17 by 16"},
      {"huge", 2, 0x7FFFFFFF, 0x7FFFFFFF, kGELevelGeneralError, "Path grid block of"},
      {"another version", 3, 16, 16, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(Load(level, Block(c.version, c.width, c.height, std::string(32, '\0'))), c.result);
    EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
  }
}

}  // namespace
