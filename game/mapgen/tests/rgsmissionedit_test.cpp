// Editing a mission template (forces, units and the lairs and players that
// refer to them), listing where patterns are used, the label texts of a
// free-style template going out as "LABEL=" files and coming back from
// string tables, and the template's library and path forms.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bstream.h"
#include "rgsmissiontemplate.h"
#include "strtbl_writer.h"
#include "tempfolder_fixture.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace rgsmissionedit_test {

const uint32_t A = ZVMakeID("UPAa"), B = ZVMakeID("UPBb"), C = ZVMakeID("UPCc");
const uint32_t kForces = ZVMakeID("FRC1");

RGSLayoutPattern Pattern(uint32_t id, const char* name, const std::vector<uint32_t>& types) {
  RGSLayoutPattern p;
  p.SetID(id);
  p.SetName(name);
  for (uint32_t type : types) p.AddNode(RGSLayoutNode("node", type, 1, 0));
  return p;
}

RGSLairData Lair(int32_t hitPoints) {
  RGSLairData lair;
  lair.SetHitPoints(hitPoints);
  return lair;
}

// Unit patterns A (3 entries), B (1, a palace) and C (2); force pattern
// FRC1 of the nodes A, B, C; one region pattern over one region.
RGSMissionTemplate Mission() {
  RGSMissionTemplate m;
  m.GetUnitPatterns().AddPattern(Pattern(A, "three", {1, 2, 3}));
  RGSLayoutPattern palace = Pattern(B, "palace", {4});
  palace.SetPatternType(1);
  m.GetUnitPatterns().AddPattern(palace);
  m.GetUnitPatterns().AddPattern(Pattern(C, "two", {5, 6}));
  m.GetForcePatterns().AddPattern(Pattern(kForces, "North", {A, B, C}));
  EXPECT_EQ(m.SetForcePatternID(kForces), 1);
  RGSDistributionPattern regions;
  regions.SetID(ZVMakeID("RPAT"));
  regions.SetName("Lands");
  regions.AddNode(RGSDistNode(ZVMakeID("MRSH"), 1, 1, 1, false));
  m.AddRegionPattern(regions.GetID(), regions);
  m.SetRegionPatternID(regions.GetID());
  RGSRegion marsh(ZVMakeID("MRSH"), "marsh", 1, 0, ZVMakeID("TERR"), ZVMakeID("LAND"), ZVMakeID("FRAC"));
  m.AddRegion(ZVMakeID("MRSH"), marsh);
  return m;
}

// Lair keys and each lair's hit points, in key order.
std::vector<std::pair<uint32_t, int32_t>> Lairs(const RGSMissionTemplate::LairMap& lairs) {
  std::vector<std::pair<uint32_t, int32_t>> out;
  for (const auto& [key, lair] : lairs) out.emplace_back(key, lair.GetHitPoints());
  return out;
}
using LairList = std::vector<std::pair<uint32_t, int32_t>>;

std::vector<int32_t> Forces(const RGSPlayer& player) {
  std::vector<int32_t> out;
  for (int32_t f = 0; f < 8; ++f)
    if (player.Owns(f)) out.push_back(f);
  return out;
}

std::string Stored(const RGSMissionTemplate& m) {
  std::ostringstream os;
  os << m;
  return os.str();
}

std::vector<std::string> Texts(const RWTValOrderedVector<ZVString>& list) {
  std::vector<std::string> out;
  for (size_t i = 0; i < list.entries(); ++i) out.emplace_back(list[i]._trueDataPtr());
  return out;
}

TEST(RGSMissionEditTest, RemoveUnitMovesTheForcesLaterLairsDown) {
  RGSMissionTemplate m = Mission();
  // Force node 0 (A) holds three lairs, node 2 (C) one.
  m.GetLairs() = {{0, Lair(10)}, {1, Lair(11)}, {2, Lair(12)}, {2000, Lair(20)}};
  const LairList before = Lairs(m.GetLairs());

  // A type no force node has, and units outside the pattern, change nothing.
  for (auto [type, unit] : {std::pair{ZVMakeID("NOPE"), 0}, std::pair{A, 3}, std::pair{A, -1}, std::pair{A, 1000}}) {
    m.RemoveUnit(type, unit);
    EXPECT_EQ(Lairs(m.GetLairs()), before) << unit;
  }

  m.RemoveUnit(A, 0);
  EXPECT_EQ(Lairs(m.GetLairs()), (LairList{{0, 11}, {1, 12}, {2000, 20}}));
  m.RemoveUnit(C, 0);
  EXPECT_EQ(Lairs(m.GetLairs()), (LairList{{0, 11}, {1, 12}}));
}

TEST(RGSMissionEditTest, RemoveUnitPatternDropsTheForceFromPlayersAndLairs) {
  RGSMissionTemplate m = Mission();
  m.GetLairs() = {{0, Lair(10)}, {2, Lair(12)}, {1000, Lair(20)}, {2000, Lair(30)}, {2001, Lair(31)}};
  m.GetPlayer(0).AddForce(0);
  m.GetPlayer(0).AddForce(2);
  m.GetPlayer(3).AddForce(1);

  m.RemoveUnitPattern(ZVMakeID("NOPE"));
  EXPECT_EQ(m.GetLairs().size(), 5u);

  // Removing force 1 (B, one entry): force 2 (C, two entries) moves down
  // whole, its second lair too.
  m.RemoveUnitPattern(B);
  EXPECT_EQ(Lairs(m.GetLairs()), (LairList{{0, 10}, {2, 12}, {1000, 30}, {1001, 31}}));
  EXPECT_EQ(Forces(m.GetPlayer(0)), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Forces(m.GetPlayer(3)), (std::vector<int32_t>{}));
  EXPECT_EQ(m.GetOwner(1), 0);

  // Removing force 0 (A, three entries) drops all three of its keys and
  // moves forces 1 and 2 down.
  RGSMissionTemplate n = Mission();
  n.GetLairs() = {{0, Lair(10)}, {1, Lair(11)}, {2, Lair(12)}, {1000, Lair(20)}, {2000, Lair(30)}, {2001, Lair(31)}};
  n.RemoveForceFromLairs(0);
  EXPECT_EQ(Lairs(n.GetLairs()), (LairList{{0, 20}, {1000, 30}, {1001, 31}}));
  // A force outside the pattern changes nothing.
  n.RemoveForceFromLairs(7);
  n.RemoveForceFromLairs(-1);
  EXPECT_EQ(Lairs(n.GetLairs()), (LairList{{0, 20}, {1000, 30}, {1001, 31}}));
}

TEST(RGSMissionEditTest, UsersOfPatternsAndPalaces) {
  RGSMissionTemplate m = Mission();
  m.GetForcePatterns().AddPattern(Pattern(ZVMakeID("FRC2"), "South", {C, C}));
  EXPECT_EQ(Texts(m.GetDepUnits(C)), (std::vector<std::string>{"Force Pattern: North Node # 2",
                                                               "Force Pattern: South Node # 0",
                                                               "Force Pattern: South Node # 1"}));
  EXPECT_TRUE(Texts(m.GetDepUnits(ZVMakeID("NOPE"))).empty());
  EXPECT_EQ(Texts(m.GetDepRegions(ZVMakeID("MRSH"))), (std::vector<std::string>{"Region Pattern: Lands Node # 0"}));
  EXPECT_TRUE(Texts(m.GetDepRegions(ZVMakeID("NOPE"))).empty());

  // B, force node 1, is the only palace.
  EXPECT_EQ(m.GetNextPalace(-1), 1);
  EXPECT_EQ(m.GetNextPalace(0), 1);
  EXPECT_EQ(m.GetNextPalace(1), 3);
}

// A layout pattern keeps its own lairs in step with its nodes, each node
// counted by the template's unit pattern of its type.
TEST(RGSMissionEditTest, LayoutPatternLairsFollowTheirNodesWithATemplate) {
  RGSMissionTemplate m = Mission();
  RGSLayoutPattern p = Pattern(ZVMakeID("LAY1"), "layout", {A, C, A});
  p.GetLairs() = {{0, Lair(1)}, {1000, Lair(10)}, {1001, Lair(11)}, {2000, Lair(20)}, {2002, Lair(22)}};

  RGSLayoutPattern same = p;
  EXPECT_FALSE(same.RemoveNode(&m, 5));
  EXPECT_EQ(Lairs(same.GetLairs()), Lairs(p.GetLairs()));
  EXPECT_EQ(same.GetSize(), 3);

  ASSERT_TRUE(p.RemoveNode(&m, 1));
  EXPECT_EQ(Lairs(p.GetLairs()), (LairList{{0, 1}, {1000, 20}, {1002, 22}}));

  RGSLayoutPattern q = Pattern(ZVMakeID("LAY2"), "merged", {B});
  q.GetLairs() = {{0, Lair(5)}};
  q.Merge(&m, p);
  EXPECT_EQ(q.GetSize(), 3);
  EXPECT_EQ(Lairs(q.GetLairs()), (LairList{{0, 5}, {1000, 1}, {2000, 20}, {2002, 22}}));
}

class RGSMissionFilesTest : public TempHomeTest {
 protected:
  void TearDown() override {
    RGSMissionTemplate::SetLabelFolder(ZVString());
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }

  // The file as the file system names it (its native form).
  static std::string Slurp(const std::string& path) {
    ZVString native;
    ZVFileSystem::Instance()->PCToNativeFilename(ZVString(path.c_str()), &native);
    std::ifstream in(native._trueDataPtr(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A free-style template whose texts need every rule of the exports.
  static RGSMissionTemplate Freestyle(uint32_t release) {
    RGSMissionTemplate m = Mission();
    m.SetKind(1);
    m.SetRelease(release);
    m.GetForcePatterns() = RGSSetOfLayoutPatterns();
    RGSLayoutPattern big = Pattern(ZVMakeID("1ABC"), "Big \"Red\"", {A});
    big.SetDesc("Holds the \"keep\"\r\nand the gate\r\n");
    m.GetForcePatterns().AddPattern(big);
    RGSLayoutPattern small = Pattern(7, "Small", {B});
    small.SetDesc("Waits\n");
    m.GetForcePatterns().AddPattern(small);
    // The files are 8-bit: a unit beyond 8 bits goes out as '?'.
    const unsigned short wide[] = {'M', 0xE9, 0x263A, 0};
    m.GetRegionPattern(ZVMakeID("RPAT")).SetName(ZVString(wide));
    return m;
  }
};

TEST_F(RGSMissionFilesTest, LabelExportsWriteIntoTheChosenFolder) {
  const std::string folder = Path("labels/");
  std::filesystem::create_directories(folder);
  struct Case {
    uint32_t release;
    const char* prefix;
  };
  for (const Case& c : {Case{RGSMissionTemplate::kFirstRelease, ""}, Case{RGSMissionTemplate::kDownloadableRelease, "qx_"}}) {
    SCOPED_TRACE(c.prefix);
    const RGSMissionTemplate m = Freestyle(c.release);
    RGSMissionTemplate::SetLabelFolder(ZVString(folder.c_str()));
    m.SerializeForceNames();
    m.SerializeForceDescs();
    m.SerializeRegionPatternNames();
    const std::string p = folder + c.prefix;
    EXPECT_EQ(Slurp(p + "ForceNm.txt"), "LABEL=   7,Small\r\nLABEL=1ABC,Big xRedx\r\n");
    EXPECT_EQ(Slurp(p + "ForceDe.txt"), "LABEL=   7,Waits\r\nLABEL=1ABC,Holds the xkeepx\\nand the gate\r\n");
    EXPECT_EQ(Slurp(p + "LandNm.txt"), "LABEL=RPAT,M\xE9?\r\n");
  }
  EXPECT_EQ(Slurp(Path("ForceNm.txt")), "");

  // Without a folder they go to the home folder; a quest file of a
  // free-style template writes them too.
  RGSMissionTemplate::SetLabelFolder(ZVString());
  std::ostringstream bytes;
  bytes << Freestyle(RGSMissionTemplate::kFirstRelease);
  for (const char* name : {"ForceNm.txt", "ForceDe.txt", "LandNm.txt"})
    EXPECT_EQ(Slurp(Path(name)), Slurp(folder + name)) << name;
}

TEST_F(RGSMissionFilesTest, LabelImportsReadTheStringTables) {
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("STRT"), ZVMakeID("FNTX"), "names", ZVTestLabelledStrTblBytes({{ZVMakeID("1ABC"), "Red Guard"}}));
  b.AddEntry(ZVMakeID("STRT"), ZVMakeID("FDTX"), "descs", ZVTestLabelledStrTblBytes({{7, "Waits at the ford"}}));
  b.AddEntry(ZVMakeID("STRT"), ZVMakeID("LNTX"), "lands", ZVTestLabelledStrTblBytes({{ZVMakeID("RPAT"), "Marshes"}}));
  ASSERT_EQ(b.WriteFile("texts.vrk"), 0);
  ZVLibManager_InitCommonProcessing();
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("texts.vrk"), nullptr);

  // Read through the quest file, as the quest list does.
  std::stringstream file;
  file << Freestyle(RGSMissionTemplate::kFirstRelease);
  RGSMissionTemplate m;
  ASSERT_TRUE(file >> m);
  RGSLayoutPattern red, small;
  ASSERT_EQ(m.GetForcePatterns().GetPatternConst(ZVMakeID("1ABC"), red), 1);
  ASSERT_EQ(m.GetForcePatterns().GetPatternConst(7, small), 1);
  EXPECT_STREQ(red.GetName()._trueDataPtr(), "Red Guard");
  EXPECT_STREQ(red.GetDesc()._trueDataPtr(), "NO Desc! PleaseFix!");
  EXPECT_STREQ(small.GetName()._trueDataPtr(), "NO NAME! PleaseFix!");
  EXPECT_STREQ(small.GetDesc()._trueDataPtr(), "Waits at the ford");
  EXPECT_STREQ(m.GetRegionPattern(ZVMakeID("RPAT")).GetName()._trueDataPtr(), "Marshes");
}

TEST_F(RGSMissionFilesTest, LibraryFormReadsBackEqual) {
  RGSMissionTemplate m = Mission();
  m.SetSeed(77);
  m.GetLairs() = {{1000, Lair(3)}};
  std::ostringstream os;
  {
    obstream out(os);
    ASSERT_EQ(m.Serialize(out, 0), 1);
  }
  const std::string library = os.str();
  WriteBytes("mission.vrk", std::vector<uint8_t>(library.begin(), library.end()));
  ZVLibManager_InitCommonProcessing();

  RGSMissionTemplate back;
  ASSERT_EQ(back.UnserializeFromVRK(Path("mission.vrk").c_str()), 1);
  EXPECT_EQ(Stored(back), Stored(m));
  EXPECT_EQ(back.UnserializeFromVRK(Path("missing.vrk").c_str()), 0);

  // Each set's own entries read back too.
  ZVLibHeader* opened = ZVLibManager::Instance()->AddLibrary(Path("mission.vrk").c_str());
  ASSERT_NE(opened, nullptr);
  RGSSetOfLayoutPatterns forces, units;
  RGSSetOfDistPatterns regionPatterns;
  RGSSetOfRegions regions;
  EXPECT_EQ(forces.Unserialize(ZVMakeID("RgLF"), opened), 1);
  EXPECT_EQ(units.Unserialize(ZVMakeID("RgLU"), opened), 1);
  EXPECT_EQ(regionPatterns.Unserialize(ZVMakeID("RgDR"), opened), 1);
  EXPECT_EQ(regions.Unserialize(ZVMakeID("RgRN"), opened), 1);
  auto bytes = [](const auto& set) {
    std::ostringstream s;
    obstream out(s);
    out << set;
    return s.str();
  };
  EXPECT_EQ(bytes(forces), bytes(m.GetForcePatterns()));
  EXPECT_EQ(bytes(units), bytes(m.GetUnitPatterns()));
  EXPECT_EQ(bytes(regionPatterns), bytes(m.GetRegionPatterns()));
  EXPECT_EQ(bytes(regions), bytes(m.GetRegions()));
}

TEST_F(RGSMissionFilesTest, PathFormAnswersWhetherItRead) {
  RGSMissionTemplate m = Mission();
  m.SetGoal(4);
  ASSERT_EQ(m.Serialize(Path("quest.q").c_str()), 1);
  RGSMissionTemplate back;
  EXPECT_EQ(back.Unserialize(Path("quest.q").c_str()), 1);
  EXPECT_EQ(Stored(back), Stored(m));

  // A missing file and a file cut short answer 0 and leave it alone.
  const std::string whole = Stored(m);
  WriteBytes("short.q", std::vector<uint8_t>(whole.begin(), whole.begin() + 40));
  for (const char* name : {"missing.q", "short.q"}) {
    SCOPED_TRACE(name);
    RGSMissionTemplate left = Mission();
    left.SetGoal(9);
    EXPECT_EQ(left.Unserialize(Path(name).c_str()), 0);
    EXPECT_EQ(left.GetGoal(), 9);
  }
}

}  // namespace rgsmissionedit_test
