// The saved game's own block: what it gathers from the views, the level,
// the quest list, the lair registry and the music, in each version it
// reads.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "blkheader.h"
#include "bstream.h"
#include "gameviewcontroller.h"
#include "ge_managers.h"
#include "ge_iotranslator.h"
#include "ge_musicmanager.h"
#include "gs_interfaceservices.h"
#include "gs_miscgamedata.h"
#include "gs_player.h"
#include "gs_recorderrors.h"
#include "gsnetworkdata.h"
#include "gslevel_fixture.h"
#include "isogameview.h"
#include "mainframe_views.h"
#include "namegeneratorimp.h"
#include "questdata.h"
#include "rgslairdata.h"
#include "rgsmissiontemplate.h"
#include "strtbl_writer.h"
#include "tempfolder_fixture.h"
#include "zvendian.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvoffportmanager.h"

namespace {

constexpr uint32_t kMiscTag = ZVMakeID("GMSC");
constexpr uint32_t kMiscQuest = ZVMakeID("Q001");
constexpr uint32_t kMiscFreeQuest = ZVMakeID("FREE");

// The music manager as the block drives it, call by call.
class MiscRecordingMusic : public GE_MusicManager {
 public:
  void Play(int32_t track, bool deferred) override {
    calls.push_back("Play " + std::to_string(track) + (deferred ? " deferred" : ""));
  }
  void SetGPLMusicStoppedCallback(const ZVString& name) override {
    calls.push_back("Stopped " + std::string(name.data(), name.length()));
    GE_MusicManager::SetGPLMusicStoppedCallback(name);
  }
  void SetGPLLastPlayTrack(int32_t track) override {
    calls.push_back("Last " + std::to_string(track));
    GE_MusicManager::SetGPLLastPlayTrack(track);
  }
  std::vector<std::string> calls;
};

// The home folder the quest list reads its records from.
class MiscHome : public TempHomeTest {
 public:
  void TestBody() override {}
  using TempHomeTest::SetUp;
  using TempHomeTest::TearDown;
  using TempHomeTest::Path;
};

std::string MiscBytes(const std::function<void(obstream&)>& write) {
  std::ostringstream os;
  {
    obstream out(os);
    write(out);
  }
  return os.str();
}

class MiscGameDataTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    home.SetUp();
    level->CreatePlayer(0);
    level->CreatePlayer(7);
    target = NewLevel();
    music = new MiscRecordingMusic;
    GE_MusicManager::SetInstance(music);
    RGSLairData::ClearLairs();
    gAttackReward = 0;
    gExploreReward = 0;
  }
  void TearDown() override {
    gGameviewControllerInstance = nullptr;
    gAttackReward = 0;
    gExploreReward = 0;
    RGSLairData::ClearLairs();
    GE_MusicManager::SetInstance(nullptr);
    DeleteQuestData();
    target.reset();
    GE_MapIOManager::Release();  // the tables as the engine makes them
    NameGeneratorManager::DeleteInstance();  // before its tables' library
    GSNetworkData::DeleteInstance();
    ZVLibManager::SetInstance(nullptr);
    home.TearDown();
    GSLevelTest::TearDown();
  }

  // The source level's every piece, with two lairs in the registry.
  void FillSource() {
    level->SetGoal(3);
    level->SetGoalValue(40);
    GetQuestData()->SetCurrentQuest(kMiscQuest);
    level->DisableUnitType(ZVMakeID("ABd2"));
    level->DisableUnitType(ZVMakeID("AVd1"));
    GSUnit* holder = Alloc(1, kVehicle);
    ASSERT_NE(holder, nullptr);
    level->GetQuestItemInventory()->PlaceNewItem(ZVMakeID('I', 'N', 'V', 4), holder, false);
    DeadHeroList heroes;
    heroes.append(DeadHero(ZVString("Olaf"), kVehicle, 6));
    level->GetGraves()->TransferList(heroes);
    Player(level.get(), 0)->GetMorgue().AddHero(ZVString("Brann"), kVehicle, 3);
    level->GetTeamAssignments()->SetPlayerTeamNumber(0, 2);
    level->GetTeamAssignments()->SetPlayerTeamNumber(7, 5);
    RGSLairData lair;
    lair.SetHitPoints(90);
    RGSLairData::SetLair(1001, lair);
    lair.SetHitPoints(15);
    RGSLairData::SetLair(2002, lair);
    level->GS_SetFlags(0x12);
    level->SetHPDeltaState(300, 4, 6, 1234, 2);
    gAttackReward = 25;
    gExploreReward = 40;
    GE_MusicManager::Instance()->SetGPLLastPlayTrack(7);
    gGameSyncTick = 5150;
    music->calls.clear();
  }
  // A game level with players 0 and 7, to read into.
  static std::unique_ptr<GS_Level> NewLevel() {
    std::unique_ptr<GS_Level> l(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
    l->CreatePlayer(0);
    l->CreatePlayer(7);
    return l;
  }
  static GS_Player* Player(GS_Level* l, int32_t index) { return static_cast<GS_Player*>(l->GetPlayer(index)); }

  std::string Write(GSMiscSerializedGameData& data, GS_Level* from) {
    GEIOTranslatorList list;
    GameSerializeTypeEntry entry{kMiscTag, nullptr, nullptr, nullptr};
    return MiscBytes([&](obstream& out) {
      GameSerializeInfo info(&list, &out);
      info.entry = &entry;
      EXPECT_EQ(data.Serialize(&info, from), 0);
    });
  }
  // Reads the block into the level; *atEnd tells whether the whole block
  // was read.
  int32_t Read(const std::string& bytes, GS_Level* into, GSMiscSerializedGameData* data, bool* atEnd = nullptr) {
    std::istringstream is(bytes);
    ibstream in(is);
    GEIOTranslatorList list;
    GameUnserializeInfo info(&list, &in);
    EXPECT_EQ(info.ReadIOHeader(), 0);
    info.target = into;
    const int32_t result = data->Unserialize(&info);
    if (atEnd) *atEnd = in.tellg() == static_cast<int32_t>(bytes.size());
    return result;
  }

  // The pieces of a level as their own writers store them.
  std::string Pieces(GS_Level* l) {
    GEIOTranslatorList list;
    return MiscBytes([&](obstream& out) {
      GameSerializeInfo info(&list, &out);
      GS_WriteDisabledUnitTypes(&out, *l);
      info << *l->GetQuestItemInventory();
      l->GetGraves()->Serialize(out);
      for (int32_t i : {0, 7}) Player(l, i)->Serialize(l, out);
    });
  }

  // A block of an older version from the source level: the same pieces,
  // player records without version word and team below 5, and the tail
  // each version has.
  std::string OldBlock(int32_t version, int32_t flags, int32_t halfScale, int32_t track) {
    GEIOTranslatorList list;
    return MiscBytes([&](obstream& out) {
      BLKHeaderEx header(out, kMiscTag, 0, version, 0);
      header.Write();
      for (int32_t i = 0; i < 16; ++i) out.WriteLONG(i + 1);  // fields 1 to 7
      out.WriteLONG(level->GetGoal());
      out.WriteLONG(level->GetGoalValue());
      out.WriteZVID(GetQuestData()->GetCurrentQuest());
      GameSerializeInfo info(&list, &out);
      GS_WriteDisabledUnitTypes(&out, *level);
      info << *level->GetQuestItemInventory();
      level->GetGraves()->Serialize(out);
      for (int32_t i : {0, 7}) {
        std::string record = MiscBytes([&](obstream& o) { Player(level.get(), i)->Serialize(level.get(), o); });
        if (version < 5) record = record.substr(4, record.size() - 8);
        out.Write(record.data(), static_cast<int32_t>(record.size()));
      }
      RGSLairData::Serialize(out);
      if (version >= 2) {
        out.WriteLONG(flags);
        out.WriteLONG(halfScale);
        for (int32_t v : {500, 7, 9, 77, 1}) out.WriteLONG(v);
      }
      if (version >= 3) {
        out.WriteLONG(60);
        out.WriteLONG(70);
        out.WriteLONG(track);
      }
      header.CalcLengthAndReWrite();
    });
  }

  // Writes a free-style template and a quest template as quest files and
  // lists them.
  void ListTemplates() {
    for (auto [id, kind] : {std::pair{kMiscFreeQuest, 1}, std::pair{kMiscQuest, 0}}) {
      RGSMissionTemplate mission;
      mission.SetQuestID(id);
      mission.SetKind(kind);
      const std::string bytes = MiscBytes([&](obstream& out) { out << mission; });
      std::filesystem::create_directories(home.Path("quests"));
      std::ofstream file(home.Path("quests/" + std::to_string(id) + ".q"), std::ios::binary);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(GetQuestData()->FillQuestList(ZVString("quests")), 2);
    ASSERT_TRUE(GetQuestData()->GetTemplate(kMiscFreeQuest)->IsFreestyleTemplate());
  }

  MiscHome home;
  std::unique_ptr<GS_Level> target;
  MiscRecordingMusic* music = nullptr;
};

TEST_F(MiscGameDataTest, Version5RoundTripsEveryPiece) {
  FillSource();
  // The views keep their landscape in memory offports.
  const ZVOffportManager::TYPES savedType = ZVOffportManager::GetAllocationType();
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
  struct Restore {
    ZVOffportManager::TYPES type;
    ~Restore() { ZVOffportManager::SetAllocationType(type); }
  } restore{savedType};
  MainFrameViews frame(level.get(), {{2003, {0, 0, 320, 240}}, {2002, {320, 0, 400, 60}}, {2001, {320, 60, 384, 124}}});
  GameviewController* views = frame.Make();
  ASSERT_NE(views, nullptr);
  auto* engine0 = static_cast<IsoGameView*>(views->FindID(0)->GetGameView());
  auto* engine1 = static_cast<IsoGameView*>(views->FindID(1)->GetGameView());
  engine0->SetViewScale(0.5f);
  engine0->ForceViewPos(33, 44);
  engine1->ForceViewPos(55, 66);
  // The mini view's tracking: a unit the level does not have keeps the
  // previous target when followed again, and cycling starts afterwards.
  GSGameView& mini = *views->FindID(1);
  mini.UnserializeTracking(901, ZVMakeID("TRAK"), -12, false, 5, 0xFFFFFFF0u, 0,
                           ZVMakeID("IDx0"), ZVMakeID("IDx1"), ZVMakeID("IDx2"), ZVMakeID("IDx3"));
  mini.StartCycling();

  GSMiscSerializedGameData written;
  std::string bytes = Write(written, level.get());
  ASSERT_GT(bytes.size(), 16u);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(ZVGetLE32(b), kMiscTag);
  EXPECT_EQ(ZVGetLE32(b + 4), bytes.size() - 16);
  EXPECT_EQ(ZVGetLE32(b + 8), 5u);
  // The tracking bool as any nonzero value.
  ASSERT_EQ(ZVGetLE32(b + 48), 1u);
  bytes[48] = 7;

  const std::string sourcePieces = Pieces(level.get());
  RGSLairData::ClearLairs();
  gAttackReward = gExploreReward = 0;
  GetQuestData()->SetCurrentQuest(ZVMakeID("OTHR"));
  GameviewController* saved = std::exchange(gGameviewControllerInstance, nullptr);

  GSMiscSerializedGameData read;
  bool atEnd = false;
  ASSERT_EQ(Read(bytes, target.get(), &read, &atEnd), 0);
  EXPECT_TRUE(atEnd);  // two player records, no more
  EXPECT_EQ(read.view0Position.x, 33);
  EXPECT_EQ(read.view0Position.y, 44);
  EXPECT_EQ(read.view1Position.x, 55);
  EXPECT_EQ(read.view1Position.y, 66);
  EXPECT_EQ(read.gameTick, 5150);
  EXPECT_EQ(read.trackID, 901u);
  EXPECT_EQ(read.trackType, ZVMakeID("TRAK"));
  EXPECT_EQ(read.trackOffset, -12);
  EXPECT_EQ(read.tracking, 1);
  EXPECT_EQ(read.trackValues[1], 0xFFFFFFF0u);
  EXPECT_EQ(read.trackIDs[3], ZVMakeID("IDx3"));
  EXPECT_EQ(read.view0HalfScale, 1);
  EXPECT_EQ(target->GetGoal(), 3);
  EXPECT_EQ(target->GetGoalValue(), 40);
  EXPECT_EQ(Pieces(target.get()), sourcePieces);  // types, items, graves, players
  EXPECT_EQ(target->GetTeamAssignments()->GetPlayerTeamNumber(7), 5);
  ASSERT_EQ(RGSLairData::LairCount(), 2);
  EXPECT_EQ(RGSLairData::GetLair(1001).GetHitPoints(), 90);
  EXPECT_EQ(RGSLairData::GetLair(2002).GetHitPoints(), 15);
  EXPECT_EQ(target->GS_GetFlags(), 0x12);
  EXPECT_EQ(target->GetHPDeltaPeriod(), 300);
  EXPECT_EQ(target->GetPoisonInterval(), 4);
  EXPECT_EQ(target->GetHealingInterval(), 6);
  EXPECT_EQ(target->GetLastHPDeltaTick(), 1234u);
  EXPECT_EQ(target->GetHPDeltaCycle(), 2);
  EXPECT_EQ(gAttackReward, 25);
  EXPECT_EQ(gExploreReward, 40);
  EXPECT_EQ(music->calls.back(), "Last 7");
  EXPECT_EQ(music->GetGPLLastPlayTrack(), 7);

  // A view scale only near 0.5 is not half scale.
  engine0->SetViewScale(0.5001f);
  gGameviewControllerInstance = saved;
  GSMiscSerializedGameData again;
  Write(again, level.get());
  EXPECT_EQ(again.view0HalfScale, 0);
}

TEST_F(MiscGameDataTest, WithoutViewsOrLevel) {
  FillSource();
  GSMiscSerializedGameData data;
  data.trackID = 1;
  data.trackType = 2;
  data.trackOffset = 3;
  data.tracking = 1;
  data.trackValues[0] = 5;
  data.trackValues[1] = 6;
  data.view0HalfScale = 1;
  data.view0Position = {8, 9};
  const std::string bytes = Write(data, level.get());
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data()) + 16;
  const int32_t expected[] = {0, 0, 0, 0, 5150, 0, 0, 3, 1, 0, 6};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(static_cast<int32_t>(ZVGetLE32(b + 4 * i)), expected[i]) << i;
  EXPECT_EQ(data.view0HalfScale, 0);

  // Reading without a level stops after the quest: nothing else changes.
  const std::string before = Pieces(target.get());
  GSMiscSerializedGameData read;
  bool atEnd = true;
  ASSERT_EQ(Read(bytes, nullptr, &read, &atEnd), 0);
  EXPECT_FALSE(atEnd);
  EXPECT_EQ(read.tracking, 1);
  EXPECT_EQ(read.trackValues[1], 6u);
  EXPECT_EQ(RGSLairData::LairCount(), 2);
  EXPECT_TRUE(music->calls.empty());
  EXPECT_EQ(Pieces(target.get()), before);

  // Written without a level: the three values the reader reads, then the
  // end of the block.
  GSMiscSerializedGameData bare;
  const std::string noLevel = Write(bare, nullptr);
  EXPECT_EQ(noLevel.size(), 16u + 4 * (5 + 11 + 3));
  ASSERT_EQ(Read(noLevel, nullptr, &read, &atEnd), 0);
  EXPECT_TRUE(atEnd);
  EXPECT_EQ(read.gameTick, 5150);
}

// Versions 2 and 3: the tail they have; without a track, track 3 plays and
// the scripts' last track is not touched.
TEST_F(MiscGameDataTest, Versions3And2) {
  FillSource();
  struct Case {
    int32_t version;
    int32_t attack, explore;
    std::vector<std::string> music;
  };
  const Case cases[] = {
      {3, 60, 70, {"Stopped Quest_Music_Stopped", "Play 9", "Last 9"}},
      {2, 0, 0, {"Stopped Quest_Music_Stopped", "Play 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::unique_ptr<GS_Level> into = NewLevel();
    into->GS_SetFlags(0x1);
    gAttackReward = gExploreReward = 99;
    music->calls.clear();
    GSMiscSerializedGameData read;
    bool atEnd = false;
    ASSERT_EQ(Read(OldBlock(c.version, 0x10, 5, 9), into.get(), &read, &atEnd), 0);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(read.trackOffset, 8);
    EXPECT_EQ(read.tracking, 1);
    EXPECT_EQ(into->GetGoal(), 3);
    EXPECT_EQ(into->GS_GetFlags(), 0x11);  // ORed in
    EXPECT_EQ(read.view0HalfScale, 1);
    EXPECT_EQ(into->GetHPDeltaPeriod(), 500);
    EXPECT_EQ(into->GetLastHPDeltaTick(), 77u);
    EXPECT_EQ(into->GetHPDeltaCycle(), 1);
    EXPECT_EQ(gAttackReward, c.attack);
    EXPECT_EQ(gExploreReward, c.explore);
    EXPECT_EQ(music->calls, c.music);
    // The player records, less their team, came back.
    EXPECT_EQ(Player(into.get(), 0)->GetMorgue().GetBodys().entries(), 1u);
  }
}

TEST_F(MiscGameDataTest, Version1TakesTheScriptConstants) {
  FillSource();
  Player(level.get(), 7)->GetMorgue().AddHero(ZVString("Vex"), kVehicle, 2);
  target->SetHPDeltaState(1, 1, 1, 5, 3);
  gAttackReward = gExploreReward = 99;
  GSMiscSerializedGameData read;
  read.view0HalfScale = 1;
  bool atEnd = false;
  ASSERT_EQ(Read(OldBlock(1, 0, 0, 0), target.get(), &read, &atEnd), 0);
  EXPECT_TRUE(atEnd);
  EXPECT_EQ(target->GS_GetFlags(), GSLEVEL_AI_SETUP);
  EXPECT_EQ(read.view0HalfScale, 0);
  EXPECT_EQ(target->GetHPDeltaPeriod(), 300);
  EXPECT_EQ(target->GetPoisonInterval(), 4);
  EXPECT_EQ(target->GetHealingInterval(), 6);
  EXPECT_EQ(gAttackReward, 0);
  EXPECT_EQ(gExploreReward, 0);
  EXPECT_EQ(music->calls, (std::vector<std::string>{"Stopped Quest_Music_Stopped", "Play 3"}));
  // Both unversioned players' morgues: a misread record would shift them.
  EXPECT_EQ(Player(target.get(), 7)->GetMorgue().GetBodys().entries(), 1u);
  EXPECT_EQ(Player(target.get(), 0)->GetMorgue().GetBodys().entries(), 1u);
}

// The stored quest's template picks the script; the quest list's current
// quest stays what it was.
TEST_F(MiscGameDataTest, MusicFollowsTheStoredQuestsTemplate) {
  ListTemplates();
  FillSource();
  struct Case {
    uint32_t stored;
    const char* script;
  };
  const Case cases[] = {
      {kMiscFreeQuest, "Stopped FreeStyle_Music_Stopped"},
      {kMiscQuest, "Stopped Quest_Music_Stopped"},
      {ZVMakeID("NOPE"), "Stopped Quest_Music_Stopped"},
  };
  for (const Case& c : cases) {
    GetQuestData()->SetCurrentQuest(c.stored);
    GSMiscSerializedGameData data;
    const std::string bytes = Write(data, level.get());
    GetQuestData()->SetCurrentQuest(c.stored == kMiscFreeQuest ? kMiscQuest : kMiscFreeQuest);
    const uint32_t current = GetQuestData()->GetCurrentQuest();
    music->calls.clear();
    RGSLairData::ClearLairs();
    GSMiscSerializedGameData read;
    ASSERT_EQ(Read(bytes, target.get(), &read), 0);
    ASSERT_FALSE(music->calls.empty());
    EXPECT_EQ(music->calls.front(), c.script);
    EXPECT_EQ(GetQuestData()->GetCurrentQuest(), current);
  }
}

// Versions without a layout, and blocks cut short: an error, never
// success; an unknown version changes nothing at all.
TEST_F(MiscGameDataTest, RefusedBlocks) {
  FillSource();
  GSMiscSerializedGameData data;
  std::string bytes = Write(data, level.get());
  const std::string before = Pieces(target.get());
  for (uint8_t version : {4, 6, 0}) {
    SCOPED_TRACE(version);
    std::string other = bytes;
    other[8] = static_cast<char>(version);
    RGSLairData::SetLair(3003, RGSLairData());
    GSMiscSerializedGameData read;
    EXPECT_EQ(Read(other, target.get(), &read), kGSRecordUnknownVersion);
    EXPECT_EQ(target->GetGoal(), 0);
    EXPECT_EQ(Pieces(target.get()), before);
    EXPECT_EQ(RGSLairData::LairCount(), 3);
    EXPECT_EQ(read.gameTick, 0);
    EXPECT_TRUE(music->calls.empty());
  }
  // Cut anywhere, the read fails and the music is left alone.
  for (size_t cut = 16; cut < bytes.size(); cut += 7) {
    SCOPED_TRACE(cut);
    std::unique_ptr<GS_Level> into = NewLevel();
    GSMiscSerializedGameData read;
    std::string shorter = bytes.substr(0, cut);
    const uint32_t length = static_cast<uint32_t>(cut - 16);
    std::memcpy(&shorter[4], &length, 4);  // the header must fit the data
    EXPECT_NE(Read(shorter, into.get(), &read), 0);
    EXPECT_TRUE(music->calls.empty());
  }
}

// As a save would: both blocks in the level tables under tags of their
// own, a level with players 0 and 7 saved by name through the level
// manager and loaded into a process state started afresh.
TEST_F(MiscGameDataTest, SavedAndLoadedThroughTheLevelManager) {
  ZVLibBuilder tables;
  for (int n = 1; n <= 64; ++n)
    tables.AddEntry(ZVMakeID("STRT"), ZVMakeID('H', 'N', '0' + n / 10, '0' + n % 10), "names",
                    ZVTestStrTblBytes({"ka", "lo", "rin"}));
  for (int n = 1; n <= 4; ++n)
    tables.AddEntry(ZVMakeID("STRT"), ZVMakeID('B', 'N', '0', '0' + n), "names", ZVTestStrTblBytes({"ur", "em"}));
  ASSERT_EQ(tables.WriteFile("names.vrk"), 0);
  ZVLibManager_InitCommonProcessing();
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("names.vrk"), nullptr);
  GSNetworkData::Instance()->SetRandomSeed(99);
  // Name generators an earlier test of the process made would count on.
  NameGeneratorManager::DeleteInstance();
  NameGeneratorManager* names = NameGeneratorManager::Instance();
  const uint32_t keys[] = {ZVMakeID("NM01"), ZVMakeID("NM09"), ZVMakeID("NM17")};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k <= i * 5; ++k) names->GetName(keys[i]);

  const GameSerializeTypeEntry writers[] = {
      {ZVMakeID("TGMD"),
       [](GameSerializeInfo* info, void* l) {
         GSMiscSerializedGameData data;
         return data.Serialize(info, static_cast<GS_Level*>(l));
       },
       nullptr, nullptr},
      {ZVMakeID("TNAM"), NameGeneratorManager_Serialize, nullptr, nullptr},
      {0, nullptr, nullptr, nullptr}};
  const GameUnserializeTypeEntry readers[] = {
      {ZVMakeID("TGMD"),
       [](GameUnserializeInfo* info) {
         GSMiscSerializedGameData data;
         return data.Unserialize(info);
       },
       nullptr, nullptr},
      {ZVMakeID("TNAM"), NameGeneratorManager_Unserialize, nullptr, nullptr},
      {0, nullptr, nullptr, nullptr}};
  ASSERT_TRUE(GE_MapIOManager::Instance()->AddSerializer(writers, -1));
  ASSERT_TRUE(GE_MapIOManager::Instance()->AddUnserializer(readers));

  FillSource();
  const std::string pieces = Pieces(level.get());
  ASSERT_TRUE(GE_LevelManager::Instance()->SaveToName(ZVString("game.sav"), level.get()));

  // Every piece of the old state would otherwise carry over.
  std::vector<int32_t> nextCodes;
  for (uint32_t key : keys) nextCodes.push_back(names->Find(key)->GetIMP()->GetNextName());
  NameGeneratorManager::DeleteInstance();
  RGSLairData::ClearLairs();
  gAttackReward = gExploreReward = 0;
  music = new MiscRecordingMusic;
  GE_MusicManager::SetInstance(music);

  GE_Level* read = nullptr;
  EXPECT_EQ(GE_LevelManager::Instance()->LoadByName(ZVString("game.sav"), &read), 0);
  std::unique_ptr<GS_Level> loaded(dynamic_cast<GS_Level*>(read));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetPlayer(0), nullptr);
  ASSERT_NE(loaded->GetPlayer(7), nullptr);
  EXPECT_EQ(Pieces(loaded.get()), pieces);
  EXPECT_EQ(loaded->GetGoal(), 3);
  EXPECT_EQ(loaded->GetLastHPDeltaTick(), 1234u);
  EXPECT_EQ(RGSLairData::LairCount(), 2);
  EXPECT_EQ(gAttackReward, 25);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(NameGeneratorManager::Instance()->Find(keys[i])->GetIMP()->GetNextName(), nextCodes[i]) << i;
  EXPECT_EQ(nextCodes[2], 11);
  EXPECT_EQ(music->GetGPLLastPlayTrack(), 7);

}

}  // namespace
