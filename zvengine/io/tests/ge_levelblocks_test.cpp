// The engine level blocks one by one: the older record versions and the
// damaged levels a file may hold.

#include <cmath>
#include <limits>

#include "ge_levelblocks.h"
#include "levelfile_fixture.h"
#include "log_capture.h"

namespace {

// The vertex and cell records of a 2 by 1 map (6 vertices, 2 cells).
constexpr int32_t kVertices = 6;
// Vertices sit on the corners of the cells, so a map of w by h cells has (w + 1) * (h + 1) of
// them: here 3 * 2 = 6.
constexpr int32_t kCells = 2;

// Each record takes 9 bytes: a float height, one byte and a 32-bit visibility word. Only record 1,
// which is vertex (1, 0), gets the height, so a test can tell it from its neighbours. A count
// other than 6 makes an array that does not match the map.
std::string VertexRecords(float height, int32_t count = kVertices) {
  return StreamBytes([&](obstream& out) {
    for (int32_t i = 0; i < count; ++i) {
      out.WriteFLOAT(i == 1 ? height : 0.0f);
      out.WriteBYTE(0);
      out.WriteDWORD(0);
    }
  });
}

// The cells of every version hold the same texture for the second cell:
// pair 0x23 (or texture set 5: pair 125), part 7, variation 3, flag 1.
std::string CellRecords(int32_t version, int32_t count = kCells) {
  // The record size depends on the version: 5 bytes for versions 5 and 4, 4 for version 3, 8 for
  // version 2 and 32 for version 1. The length checks in DamagedLevelsAreRefused count on these
  // sizes, so a change to a record here must be followed there.
  return StreamBytes([&](obstream& out) {
    for (int32_t i = 0; i < count; ++i) {
      const bool painted = i == 1;
      switch (version) {
        case 5:
        case 4:
          // Version 5 holds the pair as two hex digits, version 4 as two decimal ones. Decimal 23
          // has tens 2 and ones 3, and the reader must turn it into 0x23, which is 35.
          out.WriteBYTE(painted ? (version == 5 ? 0x23 : 23) : 0);
          out.WriteBYTE(painted ? 7 : 0);
          out.WriteWORD(painted ? 3 : 0);
          out.WriteBYTE(painted ? 1 : 0);
          break;
        case 3:
          // Version 3 holds the same four values as version 4, but its variation takes one byte
          // instead of two.
          for (int b : {23, 7, 3, 1}) out.WriteBYTE(painted ? static_cast<uint8_t>(b) : 0);
          break;
        case 2:
          out.WriteDWORD(painted ? 5 : 0);
          out.WriteWORD(painted ? 0x0107 : 0);  // the cell takes the low byte
          out.WriteBYTE(painted ? 3 : 0);
          out.WriteBYTE(painted ? 1 : 0);
          break;
        case 1:
          // Each value is the low byte of its word: 0x105 gives 5, 0x207 gives 7, 0x303 gives 3
          // and 0x401 gives 1. The bits above it are set on purpose, so a reader that kept the
          // whole word would fail the comparison.
          for (uint32_t w : {0x105u, 0x207u, 0x303u, 0x401u}) out.WriteDWORD(painted ? w : 0);
          out.Write("sixteen unused b", 16);
          break;
        default:
          // Filler for a version the reader does not know. The bytes are not zero, so they would
          // show in the cells if they were taken as a record.
          out.Write("?????", 5);
      }
    }
  });
}

// The versions share the index, the faction and the type, and differ in what follows. Version 2
// adds the resources, and version 3 adds the names after them.
std::string PlayerRecord(int32_t version, int32_t index) {
  return StreamBytes([&](obstream& out) {
    out.WriteLONG(index);
    out.WriteZVID(ZVMakeID("FACT"));
    out.WriteLONG(4);
    // Version 1 ends with two plain numbers and has no attribute list, so a player read from it
    // must have no resources and a GOLD balance of 0.
    if (version == 1) {
      out.WriteLONG(-1);
      out.WriteLONG(-1);
      return;
    }
    ZVAttribList resources;
    resources.Insert(ZVMakeID("GOLD"), 77);
    resources.Write(out);
    // Only version 3 gets names. A record written as version 4 has the bytes of version 2, which
    // is enough because its block is to be passed over.
    if (version == 3) {
      ZVStringDictionary names;
      names.Set("Title", "Lord");
      names.Write(out);
    }
  });
}

// The version belongs to the inner "PRIM" block, which holds the record; the outer "PLYR" block
// has version 0 and counts one sub-block.
std::string PlayerBytes(int32_t version, int32_t index) {
  return BlockBytes("PLYR", 0, 1, BlockBytes("PRIM", version, 0, PlayerRecord(version, index)));
}

using LevelBlockTest = LevelFileTest;

// Each row puts one older or unknown record behind a good map block and lists what the level must
// then hold. Values a row does not touch stay at the new level's own, so a record that spills into
// a neighbouring array shows up as well. In the version 4 player row both records use index 1, and
// the one name expected proves that the version 3 record was the one read.
TEST_F(LevelBlockTest, OlderRecordsReadAsTheirVersionSays) {
  const std::string map2 = MapBlockBytes(2, 2, 1);
  const struct {
    const char* name;
    std::string bytes;
    uint32_t localSeed;
    int32_t resources, names;  // player 1's; -1 for no player
    int32_t pair, part, variation, flag;  // cell (1, 0)
    int32_t height;  // vertex (1, 0), 16.16
  } cases[] = {
      {"map version 1", MapBlockBytes(1, 2, 1), 0x7FFFFFFF, -1, -1, 0, 0, 0, 0, 0},
      {"map version 2", map2, 9, -1, -1, 0, 0, 0, 0, 0},
      {"player version 1", map2 + PlayerBytes(1, 1), 9, 0, 0, 0, 0, 0, 0, 0},
      {"player version 2", map2 + PlayerBytes(2, 1), 9, 1, 0, 0, 0, 0, 0, 0},
      {"player version 3", map2 + PlayerBytes(3, 1), 9, 1, 1, 0, 0, 0, 0, 0},
      {"player version 4 passed over", map2 + PlayerBytes(4, 1) + PlayerBytes(3, 1), 9, 1, 1, 0, 0, 0, 0, 0},
      {"cells version 5", map2 + TerrainBytes({ArrayBytes("MCEL", 5, kCells, CellRecords(5))}), 9, -1, -1, 0x23, 7,
       3, 1, 0},
      {"cells version 4", map2 + TerrainBytes({ArrayBytes("MCEL", 4, kCells, CellRecords(4))}), 9, -1, -1, 0x23, 7,
       3, 1, 0},
      {"cells version 3", map2 + TerrainBytes({ArrayBytes("MCEL", 3, kCells, CellRecords(3))}), 9, -1, -1, 0x23, 7,
       3, 1, 0},
      {"cells version 2", map2 + TerrainBytes({ArrayBytes("MCEL", 2, kCells, CellRecords(2))}), 9, -1, -1, 125, 7, 3,
       1, 0},
      {"cells version 1", map2 + TerrainBytes({ArrayBytes("MCEL", 1, kCells, CellRecords(1))}), 9, -1, -1, 125, 7, 3,
       1, 0},
      {"cells of an unknown version", map2 + TerrainBytes({ArrayBytes("MCEL", 9, kCells, CellRecords(9)),
                                                           ArrayBytes("MVTX", 2, kVertices, VertexRecords(1.5f))}),
       9, -1, -1, 0, 0, 0, 0, 0x18000},
      {"vertices version 1", map2 + TerrainBytes({ArrayBytes("MVTX", 1, kVertices, StreamBytes([](obstream& out) {
                                                               // A version 1 vertex takes 4 + 4 + 6 = 14 bytes, and
                                                               // its height comes second. The leading -1 would
                                                               // spoil the height of a reader that began at the
                                                               // wrong offset. The height -0.75 is -0.75 * 65536 =
                                                               // -49152, or -0xC000, in 16.16.
                                                               for (int i = 0; i < kVertices; ++i) {
                                                                 out.WriteLONG(-1);
                                                                 out.WriteFLOAT(i == 1 ? -0.75f : 0.0f);
                                                                 out.Write("unused", 6);
                                                               }
                                                             }))}),
       9, -1, -1, 0, 0, 0, 0, -0xC000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GE_Level> level;
    ASSERT_EQ(LoadBytes(c.bytes, &level), 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetMap()->CellXCount(), 2);
    EXPECT_EQ(level->GetGlobalUnitUniqueIDCurrentSeed(), 7u);
    // A version 1 map block leaves the level with the initial local seed 0x7FFFFFFF, while version
    // 2 brings the 9 from the file.
    EXPECT_EQ(level->GetLocalUnitUniqueIDCurrentSeed(), c.localSeed);
    EXPECT_FLOAT_EQ(level->GetLight().contrast, 1.25f);
    EXPECT_FLOAT_EQ(level->GetLight().vector.y, -0.25f);
    EXPECT_EQ(level->GetTerrainID(), ZVMakeID("GRAS"));
    GE_Player* player = level->GetPlayer(1);
    EXPECT_EQ(level->GetNumberOfPlayers(GE_Level::kAllPlayerTypes), c.resources >= 0 ? 1 : 0);
    // Rows without a player block have no player 1, and for them the count above is the whole
    // check.
    if (player) {
      EXPECT_EQ(player->GetFaction(), ZVMakeID("FACT"));
      EXPECT_EQ(player->GetType(), 4);
      EXPECT_EQ(player->Attributes().Count(), c.resources);
      // With one resource the balance must be the 77 that PlayerRecord wrote, and with none it
      // must be 0.
      EXPECT_EQ(player->Balance(ZVMakeID("GOLD")), c.resources ? 77 : 0);
      EXPECT_EQ(player->GetDictionary().Count(), c.names);
    }
    const MapCellTexture& t = level->GetMap()->Cell(1, 0)->texture;
    // Comparing the four fields as one vector makes a mismatch print all of them together.
    EXPECT_EQ((std::vector<int>{t.textureSet, t.part, t.variation, t.subIndex}),
              (std::vector<int>{c.pair, c.part, c.variation, c.flag}));
    // Heights are compared as raw 16.16 numbers: 1.5 * 65536 = 98304, which is 0x18000.
    EXPECT_EQ(level->GetMap()->GetVertexHeight({1, 0}).v, c.height);
  }
}

// The saved level has height 3.75 at vertex (1, 0). The file built from it keeps the map block but
// not the vertices, so a height of 0 proves that reading cells alone leaves the vertex array of
// the new map as it was.
TEST_F(LevelBlockTest, OnlyTheArrayABlockHoldsIsReplaced) {
  std::unique_ptr<GE_Level> level = MakeLevel();
  std::string file = SaveBytes(*level);
  // Drop everything after "MAP " and the players, then add cells only.
  std::unique_ptr<GE_Level> base;
  // The cut is a plain text search, so it holds only while the bytes "MTER" do not occur earlier,
  // in the map or player records.
  const std::string head = file.substr(0, file.find("MTER"));
  ASSERT_EQ(LoadBytes(head + TerrainBytes({ArrayBytes("MCEL", 5, kCells, CellRecords(5))}), &base), 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->GetMap()->Cell(1, 0)->texture.textureSet, 0x23);
  EXPECT_EQ(base->GetMap()->GetVertexHeight({1, 0}).v, 0);  // the new level's own heights
}

// The result and the level are checked apart, because many errors still hand back the level that
// the map block made. A refused map gives no level, and a refused second map also takes away the
// level that the first one made.
TEST_F(LevelBlockTest, DamagedLevelsAreRefused) {
  const std::string map2 = MapBlockBytes(2, 2, 1);
  // The length has only its top bit set, so as a signed number it is -2147483648. The reader must
  // refuse it by the header alone, with just four bytes behind it.
  const std::string gplHuge = StreamBytes([](obstream& out) {
    BLKHeaderEx header(out, ZVMakeID("GPL "), static_cast<int32_t>(0x80000000u), 1, 0);
    header.Write();
    out.Write("abcd", 4);
  });
  // The two bad heights fail for different reasons: NaN is no number, and 40000 * 65536 =
  // 2621440000 is more than a signed 32-bit value in 16.16 can hold, the limit being just under
  // 32768.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::string bytes;
    int32_t result;
    bool level;
    const char* logged;
  } cases[] = {
      {"vertex count one short", map2 + TerrainBytes({ArrayBytes("MVTX", 2, 5, VertexRecords(1, 5))}),
       kGELevelGeneralError, true, "5 vertex records for a map of 6"},
      {"vertex count one long", map2 + TerrainBytes({ArrayBytes("MVTX", 2, 7, VertexRecords(1, 7))}),
       kGELevelGeneralError, true, "7 vertex records"},
      {"cell count one short", map2 + TerrainBytes({ArrayBytes("MCEL", 5, 1, CellRecords(5, 1))}),
       kGELevelGeneralError, true, "1 cell records for a map of 2"},
      {"cell count one long", map2 + TerrainBytes({ArrayBytes("MCEL", 5, 3, CellRecords(5, 3))}),
       kGELevelGeneralError, true, "3 cell records"},
      {"cell count huge", map2 + TerrainBytes({ArrayBytes("MCEL", 5, 0x7FFFFFFF, CellRecords(5))}),
       kGELevelGeneralError, true, "2147483647 cell records"},
      {"map width 0", MapBlockBytes(2, 0, 1), kGELevelGeneralError, false, "map of 0 by 1 cells refused"},
      {"map height -1", MapBlockBytes(2, 2, -1), kGELevelGeneralError, false, "map of 2 by -1 cells refused"},
      {"map width 5000", MapBlockBytes(2, 5000, 5000), kGELevelGeneralError, false, "map of 5000 by 5000"},
      {"second map refused", map2 + MapBlockBytes(2, 0, 0), kGELevelGeneralError, false, "refused"},
      {"script state of 2^31 bytes", map2 + gplHuge, 30, true, "Bad block length"},
      {"height NaN", map2 + TerrainBytes({ArrayBytes("MVTX", 2, kVertices, VertexRecords(nan))}),
       kGELevelGeneralError, true, "vertex 1 has height nan"},
      {"height 40000", map2 + TerrainBytes({ArrayBytes("MVTX", 2, kVertices, VertexRecords(40000.0f))}),
       kGELevelGeneralError, true, "vertex 1 has height 40000"},
      {"player index 9", map2 + PlayerBytes(3, 9) + PlayerBytes(3, 1), 0, true, "player index 9 refused"},
      // Records that do not fill their sub-block: the cells one record
      // short would take the vertices' header as their second record.
      {"cell records one short of the count",
       map2 + TerrainBytes({ArrayBytes("MCEL", 5, kCells, CellRecords(5, 1)),
                            ArrayBytes("MVTX", 2, kVertices, VertexRecords(1.5f))}),
       kGELevelGeneralError, true, "5 bytes of cell records where 2 records take 10"},
      {"cell records of version 1 with a byte more",
       map2 + TerrainBytes({ArrayBytes("MCEL", 1, kCells, CellRecords(1) + "x")}), kGELevelGeneralError, true,
       "65 bytes of cell records where 2 records take 64"},
      {"vertex records a byte short",
       map2 + TerrainBytes({ArrayBytes("MVTX", 2, kVertices, VertexRecords(1.5f).substr(1))}), kGELevelGeneralError,
       true, "53 bytes of vertex records where 6 records take 54"},
      {"vertex records of version 1 as long as version 2",
       map2 + TerrainBytes({ArrayBytes("MVTX", 1, kVertices, VertexRecords(1.5f))}), kGELevelGeneralError, true,
       "54 bytes of vertex records where 6 records take 84"},
  };
  // The byte counts in the expected messages come from the record sizes: 2 cells take 2 * 5 = 10
  // bytes in version 5 and 2 * 32 = 64 in version 1, and 6 vertices take 6 * 9 = 54 in version 2
  // and 6 * 14 = 84 in version 1. A new row needs its numbers worked out the same way.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    std::unique_ptr<GE_Level> level;
    EXPECT_EQ(LoadBytes(c.bytes, &level), c.result);
    ASSERT_EQ(level != nullptr, c.level);
    EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
    if (!level) continue;
    // The map keeps its arrays; the record after a refused player is read.
    EXPECT_EQ(level->GetMap()->GetVertexHeight({1, 0}).v, 0);
    // Only the row with player index 9 expects result 0, and it is also the only one with a player
    // 1 in its bytes.
    EXPECT_EQ(level->GetPlayer(1) != nullptr, c.result == 0);
  }
  // Every pointer of the loop is gone by now, so a count above zero would mean that a refused load
  // left its level behind.
  EXPECT_EQ(CountedLevel::sAlive, 0);
}

// A light that is not a number gives the level the default light; the
// marks the running map keeps in a vertex's visibility word (bits 30 and 31)
// are neither read nor written, the players' bits are.
TEST_F(LevelBlockTest, LightAndVisibilityMarksFromTheFile) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The first light is sound, and the others each have one value that is not finite, at a
  // different place. A single bad value must replace the whole light: in the second row only the
  // first number is NaN, yet the default contrast is expected.
  const struct {
    std::vector<float> light;
    float contrast;  // the level's
  } lights[] = {
      {{0.5f, -0.25f, 1.0f, 1.25f, 0.3f}, 1.25f},
      {{nan, -0.25f, 1.0f, 1.25f, 0.3f}, gPlayDefaultLighting.contrast},
      {{0.5f, -0.25f, 1.0f, inf, 0.3f}, gPlayDefaultLighting.contrast},
      {{0.5f, -0.25f, 1.0f, 1.25f, -inf}, gPlayDefaultLighting.contrast},
  };
  const std::string visibility = StreamBytes([](obstream& out) {
    for (int32_t i = 0; i < kVertices; ++i) {
      out.WriteFLOAT(0.0f);
      out.WriteBYTE(0);
      // Vertex 1 has both marks and the value 5, the others have bit 30 and the value 2. With the
      // marks masked off, the map must show 5 and 2.
      out.WriteDWORD(i == 1 ? 0xC0000005u : 0x40000002u);
    }
  });
  for (const auto& c : lights) {
    SCOPED_TRACE(c.light[0]);
    LogCapture log;
    std::unique_ptr<GE_Level> level;
    ASSERT_EQ(LoadBytes(MapBlockBytes(2, 2, 1, 7, 9, c.light) +
                            TerrainBytes({ArrayBytes("MVTX", 2, kVertices, visibility)}),
                        &level),
              0);
    ASSERT_NE(level, nullptr);
    const GLLight& light = level->GetLight();
    EXPECT_FLOAT_EQ(light.contrast, c.contrast);
    // All five numbers are tested, so a reader that mended only the contrast would not pass.
    for (float f : {light.vector.x, light.vector.y, light.vector.z, light.contrast, light.ambient})
      EXPECT_TRUE(std::isfinite(f));
    // The expected contrast also tells whether the message is due, which works only while the
    // default contrast differs from 1.25.
    EXPECT_EQ(LogCapture::Text().find("default light") != std::string::npos, c.contrast != 1.25f)
        << LogCapture::Text();
    Map* map = level->GetMap();
    EXPECT_EQ(map->Vertex(1, 0)->visibility, 5u);
    EXPECT_EQ(map->Vertex(0, 0)->visibility, 2u);
    // A vertex that changes now enters the changed list.
    map->Vertex(2, 0)->visibility |= Map::kChangedMark;
    const std::string saved = SaveBytes(*level);
    const size_t records = saved.find("MVTX") + 16 + 16;  // its header, the "PRIM" header
    // Vertex (2, 0) is the third record, so it starts 2 * 9 bytes in, and its visibility word
    // follows the 4-byte height and one more byte. The value 2 shows that the mark set just above
    // did not reach the file.
    EXPECT_EQ(WordAt(saved, records + 2 * 9 + 5), 2u);
  }
}

// The block's length fits the shortened image, so only the contents are damaged and the next
// header is still found. The load must return 0 and go on to the player behind the script block.
TEST_F(LevelBlockTest, ADamagedScriptImageLeavesTheReadsResult) {
  std::vector<uint8_t> image = ScriptImage();
  image.resize(image.size() / 2);
  std::unique_ptr<GE_Level> level;
  EXPECT_EQ(LoadBytes(MapBlockBytes(2, 2, 1) + BlockBytes("GPL ", 1, 0, std::string(image.begin(), image.end())) +
                          PlayerBytes(3, 1),
                      &level),
            0);
  ASSERT_NE(level, nullptr);
  EXPECT_NE(level->GetPlayer(1), nullptr);
}

}  // namespace
