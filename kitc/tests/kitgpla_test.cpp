// Compiled script files from script assembly: the kit's constants read back
// and reach the reward settings; the script loads of the game data name
// them; refusals keep their line.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "gplai.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gpldispatcherhandle.h"
#include "gplsymbols.h"
#include "gpltapestorecontainer.h"
#include "gs_interfaceservices.h"
#include "kit_fixture.h"
#include "tempfolder_fixture.h"
#include "zvstring.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The constants a script source defines ("const #Name = value").
std::map<std::string, int32_t> SourceConstants(const std::string& source) {
  std::map<std::string, int32_t> constants;
  const std::regex line(R"(^\s*const\s+(#\w+)\s*=\s*(-?\d+)\s*$)");
  std::smatch m;
  for (size_t start = 0; start < source.size();) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    const std::string text = source.substr(start, end - start);
    if (std::regex_match(text, m, line)) constants[m[1]] = static_cast<int32_t>(std::stol(m[2]));
    start = end + 1;
  }
  return constants;
}

class KitScriptTreeTest : public TempHomeTest {
 protected:
  void TearDown() override {
    GplAI::DeleteInstance();
    GplAI::classState = GplAI::AI_ACTIVE;
    gAttackReward = 0;
    gExploreReward = 0;
    sgDefaultReward = 100;
    gRewardDelta = 1;
    TempHomeTest::TearDown();
  }
};

TEST_F(KitScriptTreeTest, RewardConstantsReadBackAndSetTheRewards) {
  std::string sourcePath = KITC_SOURCES, treePath = KITC_TREE;
  sourcePath += "/scripts/kit.gpla";
  treePath += "/data/kit.gpl";
  const auto constants = SourceConstants(ReadText(sourcePath));
  ASSERT_EQ(constants.count("#RewardInitial"), 1u);
  ASSERT_EQ(constants.count("#RewardDelta"), 1u);
  const int32_t initial = constants.at("#RewardInitial");
  const int32_t delta = constants.at("#RewardDelta");
  // The kit's values differ from the settings' values before the first read
  // and from each other, so each assignment below shows.
  ASSERT_NE(initial, delta);
  ASSERT_NE(initial, 0);
  ASSERT_NE(delta, 1);

  GplTapeStoreContainer tapes;
  GplSymbols symbols;
  GplDataInitializationTable data;
  ASSERT_TRUE(GplUnserializeGplBytecode(ZVString(treePath.c_str()), tapes, symbols, data));
  for (const auto& [name, value] : constants) {
    ASSERT_TRUE(symbols.SymbolExists(ZVString(name.c_str()))) << name;
    EXPECT_EQ(static_cast<int32_t>(symbols.AccessSymbol(ZVString(name.c_str())).GetType()), 1) << name;
    GplTapeStore* tape = tapes.FindTape(ZVString(name.c_str()));
    ASSERT_NE(tape, nullptr) << name;
    ASSERT_EQ(tape->size(), 2) << name;
    EXPECT_EQ(tape->at(1).GetCell(ROW_RESULT).GetOffset(), value) << name;
  }

  // Loaded and built as the game data's script load does it.
  ASSERT_TRUE(GplAI::Instance()->LoadBytecode(ZVString(treePath.c_str())));
  GplAI::Instance()->CreateRuntimeGplCode();
  EXPECT_EQ(GplExpressionHandle(ZVString("#RewardInitial")).GetIntegerResult(), initial);
  EXPECT_EQ(GplExpressionHandle(ZVString("#RewardDelta")).GetIntegerResult(), delta);
  SetRewardFlagCost();
  EXPECT_EQ(gAttackReward, initial);
  EXPECT_EQ(gExploreReward, initial);
  EXPECT_EQ(sgDefaultReward, initial);
  EXPECT_EQ(gRewardDelta, delta);

  // The tree lists the file, and the common data group loads it.
  std::string list = KITC_TREE;
  EXPECT_NE(ReadText(list + "/kit.lst").find("data/kit.gpl "), std::string::npos);
  std::string xml = KITC_SOURCES;
  EXPECT_NE(ReadText(xml + "/xml/commondata.xml").find("<LoadGPL>kit.gpl</LoadGPL>"),
            std::string::npos);
}

// A kit of one script file and a data text that loads it.
class KitScriptBuildTest : public KitFolderTest {
 protected:
  void SetUp() override {
    KitFolderTest::SetUp();
    Put("kit.txt",
        "library data/m.vrk libs/m.txt\n"
        "script data/s.gpl scripts/s.gpla\n"
        "script other/t.gpl scripts/s.gpla\n"
        "script data/sub/v.gpl scripts/s.gpla\n");
    Put("libs/m.txt", "DATA XML1 - xml/d.xml\n");
    Put("xml/d.xml", "<Root>\n  <LoadGPL>s.gpl</LoadGPL>\n</Root>\n");
    Put("scripts/s.gpla", "; constants\nconst #A = 5\nscript Walk\n  opReturn\nend\n");
  }
};

TEST_F(KitScriptBuildTest, WritesTheScriptFileAndRefusesFaultsAtTheirLine) {
  ASSERT_EQ(RunKitc().status, 0);
  const auto before = Snapshot(mOut);
  ASSERT_EQ(before.count("data/s.gpl"), 1u);
  EXPECT_NE(before.at("kit.lst").find("data/s.gpl "), std::string::npos);
  const struct {
    const char* file;
    const char* text;
    const char* where;  // the message's beginning
  } cases[] = {
      // The assembler's own line.
      {"scripts/s.gpla", "const #A = 5\n\nscript Walk\n  opBogus\nend\n", "scripts/s.gpla:4: "},
      // Names of a game and of an engine built-in, in any case.
      {"scripts/s.gpla", "const #A = 5\nscript spawnunit\n  opReturn\nend\n", "scripts/s.gpla:2: "},
      {"scripts/s.gpla", "script SQRT\n  opReturn\nend\n", "scripts/s.gpla:1: "},
      // A script load naming a kit file that is no script, a script outside
      // data/ or in a folder of it (the game would drop the folder), none at
      // all; the line passes over a comment holding a load.
      {"xml/d.xml", "<Root>\n  <LoadGPL>s.gpl</LoadGPL>\n  <LoadGPL>m.vrk</LoadGPL>\n</Root>\n", "xml/d.xml:3: "},
      {"xml/d.xml", "<Root>\n  <!-- <LoadGPL>x</LoadGPL>\n  -->\n  <loadgpl>t.gpl</loadgpl>\n</Root>\n",
       "xml/d.xml:4: "},
      {"xml/d.xml", "<Root>\n\n  <LoadGPL>sub/v.gpl</LoadGPL>\n</Root>\n", "xml/d.xml:3: "},
      {"xml/d.xml", "<Root><A>\n<B/><LoadGPL/></A>\n</Root>\n", "xml/d.xml:2: "},
      {"kit.txt", "library data/m.vrk libs/m.txt\n", "xml/d.xml:2: "},
      // A script whose output is no .gpl file.
      {"kit.txt", "library data/m.vrk libs/m.txt\nscript data/s.gpl scripts/s.gpla\nscript data/u.bin scripts/s.gpla\n",
       "kit.txt:3: "},
  };
  for (const auto& c : cases) ExpectRefused(c.file, c.text, c.where, before);
}

}  // namespace
