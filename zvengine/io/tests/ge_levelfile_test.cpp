// Level files: the round trip, the file's layout, the order of blocks and
// the errors of a load, and the safe save.

#include <filesystem>

#include "ge_globaldata.h"
#include "ge_levelblocks.h"
#include "levelfile_fixture.h"

namespace {

// The top-level blocks of a file: tag, length, version, count and offset.
struct BlockInfo {
  std::string tag;
  uint32_t length, version, count;
  // The offset is that of the 16-byte header; the block's contents start at at + 16.
  size_t at;
};
// Steps from header to header by 16 plus the length, so sub-blocks are passed over as contents: a
// first block of length 56 puts the next one at 72. The walk stops when less than a whole header
// is left.
std::vector<BlockInfo> TopBlocks(const std::string& file) {
  std::vector<BlockInfo> blocks;
  for (size_t at = 0; at + 16 <= file.size(); at += 16 + WordAt(file, at + 4))
    blocks.push_back({file.substr(at, 4), WordAt(file, at + 4), WordAt(file, at + 8), WordAt(file, at + 12), at});
  return blocks;
}

TEST_F(LevelFileTest, ALevelComesBackEqualFromItsFile) {
  std::unique_ptr<GE_Level> level = MakeLevel();
  // A known seed goes into the script image before the save. Reseeding with 99 afterwards must
  // change the image, otherwise the later comparison would pass even if the load restored nothing.
  GetGplAI_Imp()->SeedRandomNumber(4321);
  const std::vector<uint8_t> image = ScriptImage();
  ASSERT_TRUE(GE_LevelManager::Instance()->SaveToName("quest.lvl", level.get()));
  GetGplAI_Imp()->SeedRandomNumber(99);
  ASSERT_NE(ScriptImage(), image);

  std::unique_ptr<GE_Level> read(GE_LevelManager::Instance()->LoadByName("quest.lvl"));
  ASSERT_NE(read, nullptr);
  ExpectSameLevel(*level, *read);
  EXPECT_EQ(read->GetMap()->GetVertexHeight({1, 0}).v, 245760);  // 3.75, fraction kept
  // -163840 / 65536 = -2.5, so a negative height keeps its fraction too.
  EXPECT_EQ(read->GetMap()->GetVertexHeight({2, 1}).v, -163840);
  EXPECT_EQ(ScriptImage(), image);
  // The saved level and the loaded one are both alive, and the save and the load have left no
  // others.
  EXPECT_EQ(CountedLevel::sAlive, 2);

  const std::vector<uint8_t> saved = ReadBytes("quest.lvl");
  const std::string file(saved.begin(), saved.end());
  const std::vector<BlockInfo> blocks = TopBlocks(file);
  ASSERT_EQ(blocks.size(), 5u);
  std::vector<std::string> tags;
  for (const BlockInfo& b : blocks) tags.push_back(b.tag);
  // The map must come first, because a player block ahead of it is read without effect, as the
  // "player before map" case below shows.
  EXPECT_EQ(tags, (std::vector<std::string>{"MAP ", "PLYR", "PLYR", "MTER", "GPL "}));
  // "MAP ": 56 bytes holding "PRIM" version 2 of 40.
  EXPECT_EQ(blocks[0].length, 56u);
  // The sub-block's own header takes 16 of the 56 bytes and its record the other 40. Its tag is at
  // 16, its length at 20 and its version at 24.
  EXPECT_EQ(blocks[0].count, 1u);
  EXPECT_EQ(file.substr(16, 4), "PRIM");
  EXPECT_EQ(WordAt(file, 20), 40u);
  EXPECT_EQ(WordAt(file, 24), 2u);
  // "PLYR" for player 0, then 2: the index opens the record.
  EXPECT_EQ(WordAt(file, blocks[1].at + 32), 0u);
  // A player's record starts 32 bytes into its block, behind the "PLYR" and "PRIM" headers of 16
  // bytes each. The record version is at 16 + 8 = 24, inside the second header.
  EXPECT_EQ(WordAt(file, blocks[2].at + 32), 2u);
  EXPECT_EQ(WordAt(file, blocks[1].at + 24), 3u);  // record version
  // "MTER": two sub-blocks, each holding one "PRIM" with its record count.
  const size_t t = blocks[3].at;
  EXPECT_EQ(blocks[3].count, 2u);
  EXPECT_EQ(file.substr(t + 16, 4), "MVTX");
  EXPECT_EQ(WordAt(file, t + 28), 1u);
  EXPECT_EQ(file.substr(t + 32, 4), "PRIM");
  // The words after the "PRIM" tag are its length, version and count: 6 records of 9 bytes make
  // 54.
  EXPECT_EQ((std::vector<uint32_t>{WordAt(file, t + 36), WordAt(file, t + 40), WordAt(file, t + 44)}),
            (std::vector<uint32_t>{6 * 9, 2, 6}));
  // Three headers take 48 bytes, and the 54 bytes of vertex records follow them. The cells' header
  // comes directly after, with no padding.
  const size_t c = t + 48 + 54;
  EXPECT_EQ(file.substr(c, 4), "MCEL");
  EXPECT_EQ(WordAt(file, c + 12), 1u);
  EXPECT_EQ((std::vector<uint32_t>{WordAt(file, c + 20), WordAt(file, c + 24), WordAt(file, c + 28)}),
            (std::vector<uint32_t>{2 * 5, 5, 2}));
  // Vertex (1, 0) is the second record: 3.75 as a float.
  EXPECT_EQ(WordAt(file, t + 48 + 9), 0x40700000u);
  // "GPL ": version 1, the image as it was.
  EXPECT_EQ(blocks[4].version, 1u);
  // The image is the direct contents of the block, with no "PRIM" header around it, so the two
  // lengths are equal.
  EXPECT_EQ(blocks[4].length, image.size());
}

// A local seed of 0 does not survive the round trip: the loaded level starts from 0x7FFFFFFF
// instead.
TEST_F(LevelFileTest, ALocalSeedOfZeroComesBackAsTheInitialOne) {
  std::unique_ptr<GE_Level> level = MakeLevel();
  level->SetLocalUnitUniqueID(0);
  std::unique_ptr<GE_Level> read;
  EXPECT_EQ(LoadBytes(SaveBytes(*level), &read), 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetLocalUnitUniqueIDCurrentSeed(), 0x7FFFFFFFu);
}

TEST_F(LevelFileTest, BlocksReadInTheOrderTheyComeAndErrorsEndTheLoad) {
  std::unique_ptr<GE_Level> level = MakeLevel();
  const std::string file = SaveBytes(*level);
  const std::vector<BlockInfo> b = TopBlocks(file);
  // Copies one block with its header, so the cases can reorder blocks of a real save: 0 is the
  // map, 1 and 2 are the players, 3 is the terrain and 4 is the script state.
  auto block = [&](size_t i) { return file.substr(b[i].at, 16 + b[i].length); };
  const std::string gplVersion2 = BlockBytes("GPL ", 2, 0, "xy");
  // A result of 0 does not promise a level: an empty file and one without a map both return 0 and
  // give none. After the version 2 script block the load ends, so the player behind it is missing.
  // In the terrain case, replace() sets the low byte of the "MVTX" length, making it 0x70 = 112
  // with no contents behind it.
  const struct {
    const char* name;
    std::string bytes;
    int32_t result;
    bool level;
    int32_t players;
  } cases[] = {
      {"empty", "", 0, false, 0},
      {"player before map", block(1) + block(0), 0, true, 0},
      {"player after map", block(0) + block(1), 0, true, 1},
      {"script state of version 2", block(0) + gplVersion2 + block(1), kGELevelGeneralError, true, 0},
      {"unknown block", BlockBytes("XTRA", 0, 0, "skip me") + block(0) + block(2), 0, true, 1},
      {"no map", block(1) + block(3) + block(4), 0, false, 0},
      // A sub-block claiming more than the file holds ends only its block.
      {"damaged terrain", block(0) + BlockBytes("MTER", 0, 1, BlockBytes("MVTX", 0, 1, "").replace(4, 1, "\x70")) +
                              block(1),
       0, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GE_Level> read;
    EXPECT_EQ(LoadBytes(c.bytes, &read), c.result);
    ASSERT_EQ(read != nullptr, c.level);
    if (read) {
      EXPECT_EQ(read->GetNumberOfPlayers(GE_Level::kAllPlayerTypes), c.players);
    }
  }
}

TEST_F(LevelFileTest, LoadingByNameGivesALevelOnlyWhenTheWholeFileWasRead) {
  std::unique_ptr<GE_Level> level = MakeLevel();
  const std::string file = SaveBytes(*level);
  // Drops the source level, so the count of live levels below covers loaded ones only.
  level.reset();
  const std::vector<BlockInfo> b = TopBlocks(file);
  GE_LevelManager* manager = GE_LevelManager::Instance();

  // No file: 110, no level.
  GE_Level* read = reinterpret_cast<GE_Level*>(1);
  // The pointer starts out as a non-null dummy, so finding it null afterwards proves that the
  // failed load cleared it.
  EXPECT_EQ(manager->LoadByName("missing.lvl", &read), 110);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(manager->LoadByName("missing.lvl"), nullptr);

  // Cut inside "GPL ": the level read so far goes.
  WriteBytes("cut.lvl", std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(b[4].at + 20)));
  // The file ends 4 bytes into the script image while the header still claims all of it. The form
  // that returns a pointer deletes the partial level and gives null; the form with an out pointer
  // reports the error and hands the level over.
  EXPECT_EQ(manager->LoadByName("cut.lvl"), nullptr);
  EXPECT_EQ(CountedLevel::sAlive, 0);
  EXPECT_NE(manager->LoadByName("cut.lvl", &read), 0);
  EXPECT_NE(read, nullptr);  // the caller's to delete
  delete read;

  // Cut inside "MTER" (its length made to fit what is left): the stream
  // error ends only that block, and the map keeps its arrays.
  std::string cut = file.substr(0, b[3].at + 60);
  // The cut keeps 60 bytes of the terrain block: 48 of headers, one vertex record of 9 and 3 bytes
  // of the next. The outer length becomes 60 - 16 = 44, written low byte first, while the inner
  // "PRIM" still claims 54.
  const uint32_t left = static_cast<uint32_t>(cut.size() - b[3].at - 16);
  for (int i = 0; i < 4; ++i) cut[b[3].at + 4 + static_cast<size_t>(i)] = static_cast<char>(left >> (8 * i));
  WriteBytes("terrain.lvl", std::vector<uint8_t>(cut.begin(), cut.end()));
  std::unique_ptr<GE_Level> partial(manager->LoadByName("terrain.lvl"));
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->GetMap()->GetVertexHeight({1, 0}).v, 0);
  // Both players stand before the terrain in the file, so the damage does not touch them.
  EXPECT_EQ(partial->GetNumberOfPlayers(GE_Level::kAllPlayerTypes), 2);
}

TEST_F(LevelFileTest, TheLoadedFileNameIsRecordedOnSuccessOnly) {
  // The name is recorded in this object, so it is installed before the first load and deleted at
  // the end of the test.
  GE_GlobalData::SetInstance(new GE_GlobalData);
  std::unique_ptr<GE_Level> level = MakeLevel();
  std::filesystem::create_directories(Path("maps"));
  ASSERT_TRUE(GE_LevelManager::Instance()->SaveToName("maps/good.lvl", level.get()));
  // A lone script block written by hand: length 2, version 2, count 0 and two bytes of contents.
  // Version 2 makes the load fail.
  WriteBytes("bad.lvl", {'G', 'P', 'L', ' ', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 'x', 'y'});
  std::unique_ptr<GE_Level> read(GE_LevelManager::Instance()->LoadByName("maps/good.lvl"));
  EXPECT_NE(read, nullptr);
  // The name is kept without its folder and extension: "maps/good.lvl" becomes "good". The two
  // failed loads that follow must leave it so.
  EXPECT_TRUE(gpZVEngineGlobalData->GetLoadedFileName() == ZVString("good"));
  EXPECT_EQ(GE_LevelManager::Instance()->LoadByName("bad.lvl"), nullptr);
  EXPECT_EQ(GE_LevelManager::Instance()->LoadByName("none.lvl"), nullptr);
  EXPECT_TRUE(gpZVEngineGlobalData->GetLoadedFileName() == ZVString("good"));
  GE_GlobalData::DeleteInstance();
}

// A manager whose stream fails after 100 bytes of a real save.
class FailingSaveManager : public GE_MapIOManager {
 public:
  // Runs the real save into memory first and passes on only the start of it, so the error comes
  // when part of the output has already been written.
  int32_t SaveToStream(obstream* out, GE_Level* level) override {
    const std::string whole = StreamBytes([&](obstream& o) { GE_MapIOManager::SaveToStream(&o, level); });
    out->Write(whole.data(), 100);
    return kBStreamErrWrite;
  }
};

TEST_F(LevelFileTest, AFailedSaveLeavesTheEarlierFileAsItWas) {
  std::unique_ptr<GE_Level> level = MakeLevel();
  ASSERT_TRUE(GE_LevelManager::Instance()->SaveToName("save.lvl", level.get()));
  const std::vector<uint8_t> before = ReadBytes("save.lvl");
  // The failing manager writes 100 bytes from a string of this size, so a shorter save would make
  // it read past the end.
  ASSERT_GT(before.size(), 100u);

  GE_MapIOManager::SetInstance(new FailingSaveManager);
  // The new seed makes this save differ from the earlier file. Without it, an overwritten file
  // could hold the same bytes and go unnoticed.
  level->SetGlobalUnitUniqueID(5555);
  EXPECT_FALSE(GE_LevelManager::Instance()->SaveToName("save.lvl", level.get()));
  EXPECT_EQ(ReadBytes("save.lvl"), before);
  // With the failing manager taken out, the same save succeeds and changes the file, which shows
  // that the refusal came from the stream error.
  GE_MapIOManager::SetInstance(nullptr);
  EXPECT_TRUE(GE_LevelManager::Instance()->SaveToName("save.lvl", level.get()));
  EXPECT_NE(ReadBytes("save.lvl"), before);

  // An empty name, or no level, writes nothing.
  EXPECT_FALSE(GE_LevelManager::Instance()->SaveToName("", level.get()));
  EXPECT_FALSE(GE_LevelManager::Instance()->SaveToName("none.lvl", nullptr));
  // The folder must hold nothing but the good file, so a failed save may not leave a partial or
  // temporary file behind.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(mHome)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"save.lvl"});
}

}  // namespace
