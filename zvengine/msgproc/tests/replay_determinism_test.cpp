// A game recorded and replayed from its file: eight walkers and two
// buildings on a 64 x 64-cell grid, run for 300 frames by commands sent
// through the manager (paths, an action that fires a missile, attribute
// deltas, spends and earns, commands sent while paused). The replay, in a
// fresh process and twice, must give the recording's per-frame checksums
// bit for bit, and those are pinned in a golden file, so every build must
// agree too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "alterattributemessage.h"
#include "ge_player.h"
#include "msgtest_fixture.h"
#include "playerresourcemessage.h"
#include "unitmessages.h"
#include "walk_fixture.h"
#include "zvcrc32.h"

namespace replaydeterminism {

using walk::kPlainImage;
using walk::kWalkImage;
using walk::kWalkSet;

constexpr int32_t kFrames = 300;
constexpr uint32_t kBuilding = ZVMakeID("BLDG");
constexpr uint32_t kMissile = ZVMakeID("MSSL");
constexpr uint32_t kShoot = ZVMakeID("SHOT");
constexpr uint32_t kGold = ZVMakeID("GOLD");
constexpr uint32_t kWood = ZVMakeID("WOOD");
constexpr uint32_t kHealth = ZVMakeID("HLTH");

std::vector<std::string> Rows() {
  std::vector<std::string> rows(64, std::string(64, '.'));
  for (int32_t i = 10; i < 54; ++i) {
    if (i % 9 != 0) rows[static_cast<size_t>(i)][30] = '#';
    if (i % 7 != 2) rows[44][static_cast<size_t>(i)] = '#';
  }
  return rows;
}

class ReplayDeterminismTest : public walk::WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    GE_ActionDescManager_Init();
    auto* action = static_cast<ActionDesc*>(gpActionTypeList->AllocData(1));
    gpActionTypeList->Add(kShoot, action, true);
    ActionDesc_Std_Engine* shoot = action->GetStd();
    shoot->mIMAGID = kWalkSet;
    shoot->mRate = 50;
    shoot->mMissileID = kMissile;
    UnitDesc_Engine& missile = Desc(kMissile, kPlainImage, 0);
    auto* move = static_cast<MovementDesc_Linear_Engine*>(
        DescBuilder::Movement(missile, 0, 1, 0, 0, kMissile)->GetEnginePart());
    move->mMoveRate = 50;
    move->mStepDistance = 24;
    Desc(kBuilding, kPlainImage, CommonUnitDesc_Engine::kBlockGroundUnits)
        .SetFootprint({0, 0, 32, 32}, {0, 0, 2, 2});

    Map(Rows());
    for (const ZVPoint cell : {ZVPoint{20, 20}, ZVPoint{40, 14}})
      ASSERT_NE(level->AllocUnit(GEUNIT_KIND_BUILDING, kBuilding, 0, 0, At(cell), 0, 0), nullptr);
    const ZVPoint starts[8] = {{2, 2}, {4, 2}, {2, 4}, {60, 2}, {60, 60}, {58, 60}, {2, 60}, {34, 34}};
    for (int32_t i = 0; i < 8; ++i)
      walkers.push_back(Walker(starts[i], i % 3 ? kWalkImage : kPlainImage, 0, i % 2));
    for (int32_t p : {0, 1}) level->CreatePlayer(p)->Earn(kGold, 100);

    manager = std::make_unique<TestMessageManager>(0, std::vector<uint32_t>{0}, 1);
    manager->SetLevel(level.get());
    InitMessageManagerInstance(manager.get());
  }
  void TearDown() override {
    gpMessageManagerInstance = nullptr;
    manager.reset();
    WalkTest::TearDown();
  }

  // What the player does in frame f (paused: the how-many-th pause
  // iteration, else -1).
  void Script(int32_t f, int32_t paused) {
    GE_Level* l = level.get();
    auto to = [](int32_t x, int32_t y) { return World({x, y}); };
    if (paused == 0) SendFollowPath(l, walkers[6], 0, to(50, 8), 0, 0);
    if (paused == 1) SendPlayerResourceMessage(1, kWood, 7, PLAYERRESOURCE_EARN);
    if (paused >= 0) return;
    switch (f) {
      case 0:
        for (int32_t i = 0; i < 4; ++i) SendFollowPath(l, walkers[static_cast<size_t>(i)], 0, to(40 + i * 4, 56), 0, 0);
        break;
      case 10:
        for (int32_t i = 4; i < 8; ++i) SendFollowPath(l, walkers[static_cast<size_t>(i)], 0, to(6 + i, 6), 0, 0);
        break;
      case 15: {
        const LongPoint bounds{0, 100};
        // The last sent runs first: 50, then 60 would pass the bound.
        SendAlterAttributeDelta(l, walkers[2], kHealth, 60, &bounds);
        SendAlterAttributeDelta(l, walkers[2], kHealth, 50, &bounds);
        break;
      }
      case 20: SendAction(l, walkers[7], 0, kShoot, walkers[3], {}, 0, 0); break;
      case 25: SendPlayerResourceMessage(0, kGold, 30, PLAYERRESOURCE_SPEND); break;
      case 35: SendPlayerResourceMessage(1, kWood, 20, PLAYERRESOURCE_EARN); break;
      case 40:
        for (int32_t i = 0; i < 3; ++i) SendFollowPath(l, walkers[static_cast<size_t>(i)], 0, to(8, 30 + i * 3), 0, 0);
        break;
      case 60: SendAction(l, walkers[5], 0, kShoot, nullptr, to(30, 30), 0, 0); break;
      case 70: SendAlterAttributeDelta(l, walkers[5], kHealth, -25, nullptr); break;
      case 80: SendPlayerResourceMessage(0, kGold, 500, PLAYERRESOURCE_SPEND); break;  // cannot afford
      case 150: SendHalt(l, walkers[4], 0, 0); break;
      case 160: SendPlayerResourceMessage(0, kGold, 12, PLAYERRESOURCE_EARN); break;
      default: break;
    }
  }

  // Every unit (its orders, position and attributes) and every player's
  // resources.
  uint32_t Checksum() {
    ZVCRC32 crc;
    for (uint32_t id = 1; id <= level->GetGlobalUnitUniqueIDCurrentSeed(); ++id) {
      GenUnit* u = level->FindUnitID(id);
      if (!u) continue;
      crc.AddDWORD(id);
      u->ChecksumOrderStacks(&crc);
      const netVec3 pos = u->GetPos();
      for (int32_t v : {pos.x.v, pos.y.v, pos.z.v}) crc.AddDWORD(static_cast<uint32_t>(v));
      for (auto it = u->Attributes().Begin(); it != u->Attributes().End(); ++it) {
        crc.AddDWORD(it->first);
        crc.AddDWORD(static_cast<uint32_t>(it->second));
      }
    }
    for (int32_t p = 0; p < 8; ++p) {
      GE_Player* player = level->GetPlayer(p);
      if (!player) continue;
      for (auto it = player->Attributes().Begin(); it != player->Attributes().End(); ++it) {
        crc.AddDWORD(it->first);
        crc.AddDWORD(static_cast<uint32_t>(it->second));
      }
    }
    return crc.GetCRC();
  }

  // The 300 frames in the frame loop's order, the level running after the
  // bundles. Recording: the script runs, and frame 100 is first paused
  // twice. Replaying: the file's commands only.
  std::vector<uint32_t> Play(bool recording) {
    std::vector<uint32_t> sums;
    for (int32_t f = 0; f < kFrames; ++f) {
      if (recording && f == 100) {
        manager->SetGamePaused(1);
        for (int32_t i = 0; i < 2; ++i) manager->RunFrame(f, [&] { Script(f, i); });
        manager->SetGamePaused(0);
      }
      manager->RunFrame(f, [&] {
        if (recording) Script(f, -1);
      });
      Tick();
      sums.push_back(Checksum());
      missileFrames += MissileInFlight() ? 1 : 0;
    }
    return sums;
  }

  bool MissileInFlight() {
    for (uint32_t id = 1; id <= level->GetGlobalUnitUniqueIDCurrentSeed(); ++id)
      if (GenUnit* u = level->FindUnitID(id); u && u->GetDescID() == kMissile) return true;
    return false;
  }

  std::vector<walk::WalkUnit*> walkers;
  std::unique_ptr<TestMessageManager> manager;
  int32_t missileFrames = 0;
};

std::string Hex(uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

const char kGolden[] = WKP_MSGPROC_TEST_DIR "/replay_checksums.golden";

std::vector<std::string> ReadGolden() {
  std::ifstream in(kGolden);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST_F(ReplayDeterminismTest, AReplayInAFreshProcessGivesTheRecordedChecksums) {
  // Asked for by the parent below: replay the file named and print.
  if (const char* file = std::getenv("WKP_REPLAY_CHILD")) {
    std::filesystem::copy_file(file, Path("recorder.rcd"));
    ASSERT_TRUE(manager->StartReplay("recorder.rcd"));
    const std::vector<uint32_t> sums = Play(false);
    manager->CloseReplay();
    EXPECT_EQ(manager->LastReplayFrame(), kFrames);
    for (size_t f = 0; f < sums.size(); ++f) std::printf("replay %zu %s\n", f, Hex(sums[f]).c_str());
    return;
  }

  std::vector<uint32_t> recorded;
  {
    RecordingOn on(*manager);
    ASSERT_TRUE(manager->StartRecording("recorder.rcd"));
    recorded = Play(true);
  }
  std::vector<std::string> lines;
  for (uint32_t sum : recorded) lines.push_back(Hex(sum));
  // The game moved: the checksums change over the frames, missiles flew,
  // and every command took effect, those sent while paused too.
  EXPECT_GT(std::set<std::string>(lines.begin(), lines.end()).size(), 100u);
  EXPECT_GT(missileFrames, 0);
  EXPECT_EQ(level->GetPlayer(0)->Balance(kGold), 100 - 30 + 12);
  EXPECT_EQ(level->GetPlayer(1)->Balance(kWood), 7 + 20);
  EXPECT_EQ(walkers[2]->GetAttribDef(kHealth, 0), 50);
  EXPECT_EQ(walkers[5]->GetAttribDef(kHealth, 0), -25);
  EXPECT_EQ(walkers[6]->GetGridPos(), (ZVPoint{50, 8}));

  if (std::getenv("WKP_UPDATE_GOLDEN")) {
    std::ofstream out(kGolden);
    for (const std::string& line : lines) out << line << "\n";
  }
  EXPECT_EQ(ReadGolden(), lines) << "WKP_UPDATE_GOLDEN=1 rewrites " << kGolden;

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::string command = "WKP_REPLAY_CHILD=" + Path("recorder.rcd") + " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=ReplayDeterminismTest.*";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::vector<std::string> seen;
    char line[256];
    size_t frame = 0;
    char hex[16];
    while (std::fgets(line, sizeof line, child))
      if (std::sscanf(line, "replay %zu %15s", &frame, hex) == 2 && frame == seen.size()) seen.push_back(hex);
    EXPECT_EQ(pclose(child), 0);
    EXPECT_EQ(seen, lines);
  }
}

}  // namespace replaydeterminism
