// Whole generations from the shared map world (testsupport/rgsmapgen_world.h):
// with both streams seeded, a template always gives the same level, byte
// for byte, in this process and in a fresh one. The checksums and draw
// counts are golden values: every saved quest seed's map depends on them,
// so a change needs a stated reason.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game_level.h"
#include "ge_level.h"
#include "glrandom.h"
#include "gs_seamlog.h"
#include "map_support.h"
#include "questdata.h"
#include "rgsmapgen_world.h"
#include "rgsrnd.h"
#include "zvcrc32.h"

namespace {

// Set in the child process this file's test starts.
const char* const kMapgenChildVariable = "RGSMAPGEN_CHILD";
const char* const kMapgenChildLine = "MAPDIGEST";

void PutWord(std::vector<uint8_t>& bytes, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The map bytes in three parts, all little-endian: every vertex height and
// every cell's texture bytes, rows outer; every unit's id, kind, type,
// owner, 16.16 position and attributes, in id order.
struct MapBytes {
  std::vector<uint8_t> heights, textures, units;
  std::vector<uint8_t> All() const {
    std::vector<uint8_t> all = heights;
    all.insert(all.end(), textures.begin(), textures.end());
    all.insert(all.end(), units.begin(), units.end());
    return all;
  }
};

MapBytes ReadMapBytes(GS_Level& level) {
  MapBytes out;
  Map* map = level.GetMap();
  for (int32_t y = 0; y < map->VertexYCount(); ++y)
    for (int32_t x = 0; x < map->VertexXCount(); ++x)
      PutWord(out.heights, static_cast<uint32_t>(map->GetVertexHeight(LongPoint{x, y}).v));
  for (int32_t y = 0; y < map->CellYCount(); ++y)
    for (int32_t x = 0; x < map->CellXCount(); ++x) {
      const MapCellTexture& t = map->Cell(x, y)->texture;
      out.textures.insert(out.textures.end(), {t.variation, t.textureSet, t.part, t.subIndex});
    }
  std::vector<uint8_t>& bytes = out.units;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(level.UnitList()->GetUnitListVector());
  std::vector<GenUnit*> sorted;
  for (size_t i = 0; i < units->entries(); ++i) sorted.push_back((*units)[i]);
  std::sort(sorted.begin(), sorted.end(), [](GenUnit* a, GenUnit* b) { return a->GetID() < b->GetID(); });
  for (GenUnit* u : sorted) {
    const GenObject& o = u->Object();
    PutWord(bytes, u->GetID());
    PutWord(bytes, static_cast<uint32_t>(o.mType));
    PutWord(bytes, o.mDescID);
    PutWord(bytes, static_cast<uint32_t>(o.mPlayer));
    const netVec3 pos = u->GetPos();
    PutWord(bytes, static_cast<uint32_t>(pos.x.v));
    PutWord(bytes, static_cast<uint32_t>(pos.y.v));
    PutWord(bytes, static_cast<uint32_t>(pos.z.v));
    const ZVAttribList& attributes = u->Attributes();
    PutWord(bytes, static_cast<uint32_t>(attributes.Count()));
    for (auto a = attributes.Begin(); a != attributes.End(); ++a) {
      PutWord(bytes, a->first);
      PutWord(bytes, static_cast<uint32_t>(a->second));
    }
  }
  return out;
}

struct MapCase {
  const char* name;
  int32_t side;
  bool freeStyle;
  int32_t seed;
};

const MapCase kMapCases[] = {
    {"quest 64", 64, false, 1},        {"quest 64", 64, false, 20261215},
    {"quest 128", 128, false, 1},      {"quest 128", 128, false, 20261215},
    {"quest 256", 256, false, 1},      {"quest 256", 256, false, 20261215},
    {"free-style 128", 128, true, 1},  {"free-style 128", 128, true, 20261215},
};

struct MapDigest {
  uint32_t crc = 0;
  int32_t draws = 0;  // through RGSRnd
  int32_t units = 0;
  MapBytes bytes;
};

// One generation of the case after SetSeed and GLRnd().Seed with its seed
// (GLRnd with glSeed when given); the world must stand.
MapDigest Generate(const MapCase& c, int64_t glSeed = -1) {
  RGSMissionTemplate mission = rgsmapgen::QuestTemplate(c.side, c.freeStyle);
  GetQuestData()->SetCurrentQuest(QuestData::kNoQuest);
  mission.SetSeed(c.seed);
  GLRnd().Seed(static_cast<uint32_t>(glSeed < 0 ? c.seed : glSeed));
  RGSRnd_ResetTestHook();
  std::unique_ptr<GS_Level> level(mission.GenerateRandomMap());
  MapDigest d;
  d.draws = RGSRnd_DrawCount();
  RGSRnd_ResetTestHook();
  if (!level) {
    ADD_FAILURE() << c.name << ": no level";
    return d;
  }
  d.bytes = ReadMapBytes(*level);
  const std::vector<uint8_t> all = d.bytes.All();
  d.crc = DoBufferCRC(static_cast<int32_t>(all.size()), 0xFFFFFFFFu, all.data());
  d.units = level->UnitList()->Size();
  return d;
}

// The digests a fresh process of this program prints: it runs the
// disabled child test below with the variable set, and this reads its
// lines "MAPDIGEST case crc draws". No shell takes part.
std::vector<std::pair<uint32_t, int32_t>> ChildDigests() {
  std::vector<std::pair<uint32_t, int32_t>> digests(std::size(kMapCases));
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  environment.push_back(std::string(kMapgenChildVariable) + "=1");
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=RGSMapgenDeterminismTest.DISABLED_ChildPrintsDigests";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (spawned != 0) return {};
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  size_t found = 0;
  for (size_t at = output.find(kMapgenChildLine); at != std::string::npos;
       at = output.find(kMapgenChildLine, at + 1)) {
    unsigned index = 0, crc = 0;
    int draws = 0;
    if (sscanf(output.c_str() + at, "MAPDIGEST %u %x %d", &index, &crc, &draws) == 3 && index < digests.size()) {
      digests[index] = {crc, draws};
      ++found;
    }
  }
  if (found != digests.size()) return {};
  return digests;
}

class RGSMapgenDeterminismTest : public ::testing::Test {
 protected:
  void TearDown() override { GS_ClearSeamCallLog(); }
  rgsmapgen::World world;
};

// Run only in the child process ChildDigests starts.
TEST_F(RGSMapgenDeterminismTest, DISABLED_ChildPrintsDigests) {
  if (getenv(kMapgenChildVariable) == nullptr) GTEST_SKIP() << "run by the determinism test";
  for (size_t i = 0; i < std::size(kMapCases); ++i) {
    const MapDigest d = Generate(kMapCases[i]);
    printf("%s %zu %08x %d\n", kMapgenChildLine, i, d.crc, static_cast<int>(d.draws));
  }
  fflush(stdout);
}

TEST_F(RGSMapgenDeterminismTest, SameBytesTwiceHereAndInAFreshProcessMatchingTheGoldenValues) {
  // Set once the generation's tests passed; a change needs a stated reason.
  const struct {
    uint32_t crc;
    int32_t draws;
  } golden[] = {
      {0xd7f2bcbeu, 46080},  {0x1eb76a6fu, 46048},   // quest 64
      {0x79176caeu, 186462}, {0xa8996e4au, 186193},  // quest 128
      {0x56dbca23u, 811161}, {0x63588e6bu, 813818},  // quest 256
      {0x93d1d4f3u, 184951}, {0x75c4d3beu, 186278},  // free-style 128
  };
  static_assert(std::size(golden) == std::size(kMapCases));
  const std::vector<std::pair<uint32_t, int32_t>> child = ChildDigests();
  ASSERT_EQ(child.size(), std::size(kMapCases)) << "the child process gave no digests";
  for (size_t i = 0; i < std::size(kMapCases); ++i) {
    const MapCase& c = kMapCases[i];
    SCOPED_TRACE(testing::Message() << c.name << ", seed " << c.seed);
    const MapDigest first = Generate(c);
    const MapDigest second = Generate(c);
    EXPECT_GT(first.units, 0);
    EXPECT_TRUE(first.bytes.heights == second.bytes.heights);
    EXPECT_TRUE(first.bytes.textures == second.bytes.textures);
    EXPECT_TRUE(first.bytes.units == second.bytes.units);
    EXPECT_EQ(first.draws, second.draws);
    EXPECT_EQ(child[i].first, first.crc);
    EXPECT_EQ(child[i].second, first.draws);
    EXPECT_EQ(first.crc, golden[i].crc) << std::hex << first.crc;
    EXPECT_EQ(first.draws, golden[i].draws);
  }
}

TEST_F(RGSMapgenDeterminismTest, TheCoreStreamOnlyVariesTheTextures) {
  // Another GLRnd seed: the heights, the units and the RGSRnd draws stay,
  // the texture variations change.
  const MapCase& c = kMapCases[2];
  const MapDigest a = Generate(c, 5);
  const MapDigest b = Generate(c, 6);
  EXPECT_EQ(a.draws, b.draws);
  EXPECT_TRUE(a.bytes.heights == b.bytes.heights);
  EXPECT_TRUE(a.bytes.units == b.bytes.units);
  EXPECT_FALSE(a.bytes.textures == b.bytes.textures);
  // Only the variation byte (first of each cell) differs.
  ASSERT_EQ(a.bytes.textures.size(), b.bytes.textures.size());
  for (size_t i = 0; i < a.bytes.textures.size(); ++i) {
    if (i % 4 != 0) {
      ASSERT_EQ(a.bytes.textures[i], b.bytes.textures[i]) << "byte " << i;
    }
  }
}

}  // namespace
