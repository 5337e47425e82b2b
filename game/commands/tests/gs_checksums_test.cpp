// The game-state checksum: what it covers and what it leaves out, a
// recorded game replayed against its per-frame checksums (unchanged, and
// with one unit's hit points changed on the way), the dump written when
// they part, and the checksum reports of other players.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "alterattributemessage.h"
#include "gs_commandlevel_fixture.h"
#include "gs_levelstate.h"
#include "gs_unitimg.h"
#include "gsnetworkdata.h"
#include "log_capture.h"
#include "map_support.h"
#include "memserialblock.h"
#include "playerresourcemessage.h"
#include "zvclock.h"
#include "zvcrc32.h"
#include "zvendian.h"
#include "zvfilesystem.h"
#include "zvlinuxglobals.h"
#include "zvmempool.h"

namespace {

constexpr int32_t kFrames = 160;
constexpr int32_t kChangedFrame = 100;

std::vector<int32_t> gStops;  // the frames the checksum stop was asked at

// A home folder of the test's own for the recording, the checksum file and
// the logs.
class TempHome {
 public:
  TempHome() {
    const char* base = getenv("WKP_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "checksums-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    home = pattern + "/";
    savedHome = pLinuxHomeDirectory;
    savedSave = pLinuxSavePath;
    savedData = pLinuxDataDirectory;
    pLinuxHomeDirectory = home.c_str();
    pLinuxSavePath = home.c_str();
    pLinuxDataDirectory = nullptr;
    ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
  }
  ~TempHome() {
    ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
    pLinuxHomeDirectory = savedHome;
    pLinuxSavePath = savedSave;
    pLinuxDataDirectory = savedData;
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(home + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(home + name); }

  std::string home;
  const char* savedHome = nullptr;
  const char* savedSave = nullptr;
  const char* savedData = nullptr;
};

class ChecksumTest : public CommandLevelTest {
 protected:
  void SetUp() override {
    CommandLevelTest::SetUp();
    savedRecorder = gNoRecorder;
    savedAutosave = gAutosaveConfig;
    savedAutosaveFrames = gFramesPerAutosave;
    savedStop = GS_SetChecksumStopProc([](int32_t frame) { gStops.push_back(frame); });
    savedEnd = SetReplayEndProc([] {});
    // The game's sight, as the game installs it: a placeholder uncovers
    // nothing.
    savedReveal = Unit_SetRevealMapCallback(GS_RevealMapCallbackProc);
    gStops.clear();
    InitMessageManagerInstance(manager);
    ZVMilliTick_SetTestTime(100000);
    // A bundle that never comes gives up instead of waiting for ever.
    controller->SetInterfacePass([] { ZVMilliTick_AdvanceTestTime(1000); });
  }
  void TearDown() override {
    controller->SetInterfacePass(nullptr);
    gpMessageManagerInstance = nullptr;
    ZVMilliTick_UseRealTime();
    SetReplayEndProc(savedEnd);
    Unit_SetRevealMapCallback(savedReveal);
    GS_SetChecksumStopProc(savedStop);
    gNoRecorder = savedRecorder;
    gAutosaveConfig = savedAutosave;
    gFramesPerAutosave = savedAutosaveFrames;
    GSNetworkData::ResetInstance();
    CommandLevelTest::TearDown();
  }

  uint32_t Sum() {
    ZVCRC32 crc;
    manager->CalculateSum(crc);
    return crc.GetCRC();
  }

  // A game from its start on a fresh level: gold for both players, three
  // heroes and a building of player 0, a hero of player 1.
  void NewGame(bool replaying) {
    manager->CleanUpMessageManager();
    manager->SetLevel(nullptr);
    gpRuntimeData->SetClientLevel(nullptr);
    GE_GplHost::SetServerLevel(nullptr);
    level.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
    GE_GplHost::SetServerLevel(level.get());
    gpRuntimeData->SetClientLevel(level.get());
    for (int32_t p : {0, 1}) {
      players[p] = static_cast<GS_Player*>(level->CreatePlayer(p));
      players[p]->Earn(ATTRIB_TotalGold, kStartGold);
    }
    heroes.clear();
    for (int32_t i = 0; i < 3; ++i) heroes.push_back(Alloc(GS_LIST_VEHICLES, kVehicle, 0, {64 + 96 * i, 96}));
    heroes.push_back(Alloc(GS_LIST_VEHICLES, kVehicle, 1, {480, 480}));
    for (GSUnit* hero : heroes) hero->Attributes().Insert(ATTRIB_HP, 40);
    Alloc(GS_LIST_BUILDINGS, kBuilding, 0, {320, 320})->Attributes().Insert(ATTRIB_HP, 90);
    manager->SetLevel(level.get());
    // A replay records nothing: the recording stays as it was.
    if (replaying) {
      gNoRecorder = 1;
      GSNetworkData::Instance()->SetPlayMode(2);
    }
    manager->InitMessageManager();
  }

  // What player 0 does in frame f (from frame 1 on, where the recording
  // restarts).
  void Commands(int32_t f) {
    if (f < 1 || f >= kFrames - 2) return;
    if (f % 3 == 0)
      manager->SendMessage(new AlterAttributeDeltaMessage(heroes[static_cast<size_t>(f % 3)]->GetID(), ATTRIB_HP,
                                                          f % 2 ? 1 : -1, 0, 0));
    if (f % 11 == 5) manager->SendMessage(new PlayerResourceMessage(0, ATTRIB_TotalGold, 7, PLAYERRESOURCE_SPEND));
    if (f % 17 == 2)
      manager->SendMessage(new AlterAttributeDeltaMessage(heroes[1]->GetID(), ZVMakeID("TSXP"), f, 0, 0));
  }

  // The frames in the frame loop's order: commands, bundles, the level,
  // the recording's restart in frame 1, the frame's checksum. change runs
  // before the checksum of its frame. The sums as CalculateSum gives them.
  std::vector<uint32_t> Play(bool recording, const std::function<void(int32_t)>& change = nullptr) {
    std::vector<uint32_t> sums;
    for (int32_t f = 0; f < kFrames; ++f) {
      manager->BeginFrame(f);
      if (!recording && f == manager->GetStartingFrameNum()) manager->ReadRecordings();
      manager->ProcessOBBundles();
      if (recording) Commands(f);
      manager->CollectBundles();
      level->Process();
      if (recording && f == 1) manager->ClearRecorder();
      if (f >= 1) {
        if (change) change(f);
        manager->DoRecorderChecksum();
        sums.push_back(Sum());
      }
      manager->EndFrame(false, 0);
      manager->SendBundles();
    }
    return sums;
  }

  // Records a game; the per-frame sums.
  std::vector<uint32_t> Record() {
    gNoRecorder = 0;
    NewGame(false);
    std::vector<uint32_t> sums = Play(true);
    manager->CleanUpMessageManager();  // closes the checksum file
    return sums;
  }

  std::vector<GSUnit*> heroes;
  int32_t savedRecorder = 1, savedAutosave = 0, savedAutosaveFrames = 0;
  GSChecksumStopProc savedStop = nullptr;
  ReplayEndProc savedEnd = nullptr;
  Unit_RevealMapProc savedReveal = nullptr;
};

// Each change of game state moves the sum; what is not lock-step state
// (a local-only unit, the views' marks on a vertex) does not; and taking
// the sum changes nothing.
TEST_F(ChecksumTest, TheSumCoversTheGameStateAndOnlyIt) {
  GSUnit* hero = Alloc(GS_LIST_VEHICLES, kVehicle, 0, {96, 96});
  GSUnit* building = Alloc(GS_LIST_BUILDINGS, kBuilding, 1, {320, 320});
  hero->Attributes().Insert(ATTRIB_HP, 10);
  const struct {
    const char* what;
    std::function<void()> change;
    bool moves;
  } cases[] = {
      {"a vertex seen", [&] { level->GetMap()->SetVisibilityFlags(3, 4, 0x2); }, true},
      {"a vertex's height", [&] { level->GetMap()->Vertex(5, 5)->height.v += 1; }, true},
      {"a player's gold", [&] { players[1]->Spend(ATTRIB_TotalGold, 1); }, true},
      {"a player's faction", [&] { players[0]->SetFaction(ZVMakeID("FACT")); }, true},
      {"hit points", [&] { hero->AlterAttribute(ATTRIB_HP, 11); }, true},
      {"an owner", [&] { building->SetPlayer(0); }, true},
      {"a place", [&] { hero->SetPos(ZVPoint{128, 96}); }, true},
      {"an order", [&] { hero->FollowPath(0, ZVPoint{300, 300}, 0, 0); }, true},
      {"a new unit", [&] { Alloc(GS_LIST_TERRAINFEATURES, kFeature, 0, {200, 200}); }, true},
      {"a local-only unit", [&] { CreatePlaceholderBuilding(level.get(), ZVPoint{400, 400}); }, false},
      {"a vertex's view marks", [&] { level->GetMap()->Vertex(2, 2)->visibility |= Map::kChangedMark | Map::kSmoothMark; },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t before = Sum();
    EXPECT_EQ(Sum(), before);
    const std::vector<std::string> state = LevelState(*level);
    Sum();
    EXPECT_EQ(LevelState(*level), state);
    c.change();
    if (c.moves)
      EXPECT_NE(Sum(), before);
    else
      EXPECT_EQ(Sum(), before);
  }
}

TEST_F(ChecksumTest, AnUnchangedReplayMatchesEveryRecordedChecksum) {
  TempHome home;
  std::vector<uint32_t> recorded;
  recorded = Record();
  ASSERT_EQ(recorded.size(), static_cast<size_t>(kFrames - 1));
  // The game moved, and the file holds each frame's sum as a little-endian
  // word.
  EXPECT_NE(recorded.front(), recorded.back());
  const std::string file = home.Read("recorder.chk");
  ASSERT_EQ(file.size(), recorded.size() * 4);
  for (size_t i = 0; i < recorded.size(); ++i)
    EXPECT_EQ(ZVGetLE32(reinterpret_cast<const uint8_t*>(file.data()) + 4 * i), recorded[i]) << i;

  LogCapture log;
  NewGame(true);
  ASSERT_EQ(manager->GetMode(), 2);
  EXPECT_EQ(Play(false), recorded);
  EXPECT_TRUE(gStops.empty());
  EXPECT_EQ(log.Text().find("differs"), std::string::npos);
  EXPECT_FALSE(home.Exists("err30.log"));
}

// The hero's hit points changed before the checksum of frame 100: the
// replay stops there, not before, and the dump log shows the hero with the
// changed value.
TEST_F(ChecksumTest, AChangedUnitStopsTheReplayAtItsFrameAndDumpsTheState) {
  TempHome home;
  const std::vector<uint32_t> recorded = Record();

  LogCapture log;
  NewGame(true);
  const std::vector<uint32_t> replayed = Play(false, [this](int32_t f) {
    if (f == kChangedFrame) heroes[3]->AlterAttribute(ATTRIB_HP, 12345);
  });
  ASSERT_FALSE(gStops.empty());
  EXPECT_EQ(gStops.front(), kChangedFrame);
  ASSERT_EQ(replayed.size(), recorded.size());
  for (size_t i = 0; i + 1 < static_cast<size_t>(kChangedFrame); ++i) EXPECT_EQ(replayed[i], recorded[i]) << i;
  EXPECT_NE(log.Text().find("Frame 100: checksum"), std::string::npos);

  const std::string dump = home.Read("err30.log");
  EXPECT_NE(dump.find("Block size="), std::string::npos);
  EXPECT_NE(dump.find("Players: 2"), std::string::npos);
  EXPECT_NE(dump.find("Buildings: 1"), std::string::npos);
  EXPECT_NE(dump.find("Vehicles: 4"), std::string::npos);
  EXPECT_NE(dump.find("vehicle " + std::to_string(heroes[3]->GetID()) + " "), std::string::npos);
  EXPECT_NE(dump.find("Value: 12345"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("damaged"), std::string::npos);
}

// A recording that ends before the replay does ends the checks, not the
// replay; one that cannot be found leaves the replay unchecked.
TEST_F(ChecksumTest, AShortOrMissingChecksumFileEndsOnlyTheChecks) {
  TempHome home;
  Record();
  const std::string file = home.Read("recorder.chk");
  for (const size_t keep : {size_t{40}, size_t{0}}) {
    SCOPED_TRACE(keep);
    if (keep == 0) {
      std::filesystem::remove(home.home + "recorder.chk");
    } else {
      std::ofstream(home.home + "recorder.chk", std::ios::binary).write(file.data(), static_cast<std::streamsize>(keep));
    }
    LogCapture log;
    NewGame(true);
    Play(false, [this](int32_t f) {
      if (f == 20) heroes[0]->AlterAttribute(ATTRIB_HP, 1);
    });
    EXPECT_TRUE(gStops.empty());
    EXPECT_NE(log.Text().find(keep ? "ends before frame 11" : "the replay is not checked"), std::string::npos)
        << log.Text();
  }
}

// The dump block cut anywhere: the log says how far it got and that the
// block is damaged, never reading past it.
TEST_F(ChecksumTest, ADumpOfACutBlockEndsAtTheCut) {
  TempHome home;
  {
    LogCapture on;
    Alloc(GS_LIST_VEHICLES, kVehicle, 0, {96, 96})->Attributes().Insert(ATTRIB_HP, 3);
    int32_t size = 0;
    void* data = manager->BuildCSFailureData(size);
    ASSERT_NE(data, nullptr);
    manager->DumpCSFailureData(data, size, 31);
    EXPECT_EQ(home.Read("err31.log").find("damaged"), std::string::npos);
    const std::vector<uint8_t> whole(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    DeallocMPPtr(data);
    for (int32_t cut = 0; cut < size; cut += 7) {
      std::filesystem::remove(home.home + "err32.log");
      std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
      manager->DumpCSFailureData(part.empty() ? nullptr : part.data(), cut, 32);
      const std::string text = home.Read("err32.log");
      EXPECT_NE(text.find("Block size=" + std::to_string(cut)), std::string::npos);
      if (cut > 0) {
        EXPECT_NE(text.find("damaged"), std::string::npos) << cut;
      }
    }
  }
}

// Reports of other players: kept per player of the game, a damaged one or
// one for a player not in the game dropped; the first player whose sum
// differs is named.
TEST_F(ChecksumTest, ChecksumReportsAreKeptPerPlayerOfTheGame) {
  manager->GetPlayerList() = {1, 2};
  auto report = [](uint32_t player, uint32_t sum, int32_t version) {
    MemSerialBlock block(MemSerialBlock::SERIALIZER);
    block.Open_header(version);
    block.Process_ulong(player);
    block.Process_ulong(sum);
    block.Close_header();
    const int32_t size = block.GetMemoryBlockSize();
    void* data = block.CommitToMemoryBlock();
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    DeallocMPPtr(data);
    return bytes;
  };
  LogCapture log;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t size;
  } reports[] = {
      {"player 2", report(2, 0xAB, 1), -1},
      {"player 1", report(1, 0xCD, 1), -1},
      {"not in the game", report(9, 0xEF, 1), -1},
      {"another version", report(2, 0x11, 2), -1},
      {"cut short", report(2, 0x22, 1), 10},
  };
  for (const auto& r : reports)
    manager->DoChecksumNetworkProcessing(r.bytes.data(), r.size < 0 ? static_cast<int32_t>(r.bytes.size()) : r.size);
  uint32_t sum = 0;
  EXPECT_TRUE(manager->GetPlayerChecksum(2, sum));
  EXPECT_EQ(sum, 0xABu);
  EXPECT_TRUE(manager->GetPlayerChecksum(1, sum));
  EXPECT_EQ(sum, 0xCDu);
  EXPECT_FALSE(manager->GetPlayerChecksum(9, sum));
  EXPECT_NE(log.Text().find("player 9, who is not in the game"), std::string::npos);

  int32_t failed = 0;
  manager->GetCSFailureMessage(0xCD, failed);
  EXPECT_EQ(failed, 2);
  manager->GetCSFailureMessage(0xAB, failed);
  EXPECT_EQ(failed, 1);
  const std::vector<uint8_t> agreeing = report(1, 0xAB, 1);
  manager->DoChecksumNetworkProcessing(agreeing.data(), static_cast<int32_t>(agreeing.size()));
  manager->GetCSFailureMessage(0xAB, failed);
  EXPECT_EQ(failed, -1);
}

}  // namespace
