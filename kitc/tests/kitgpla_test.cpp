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
#include "kitform.h"
#include "tempfolder_fixture.h"
#include "zvfourcc.h"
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

// The constants the game reads, each a line, with good values; a line
// naming `replaced` is taken out and `with` put in its place.
std::string GameConstants(const std::string& replaced = "", const std::string& with = "") {
  static const char* const kLines[] = {
      "const #RewardInitial = 100",       "const #RewardDelta = 10",
      "const #advisor_timeout_low_treasury = 1",
      "const #advisor_trigger_amount_low_treasury = 1",
      "const #advisor_timeout_need_heroes = 1",
      "const #advisor_timeout_elves_available = 1",
      "const #advisor_timeout_dwarves_available = 1",
      "const #RageOfKrolmCost = 1",        "const #AssemblyCost = 1",
      "const #MoveCampCost = 1",           "const #miniview_cycle_rate = 1",
      "const #MessageBoxScrollSpeed = 0",  "const #PeriodicHPDeltaPeriod = 1",
      "const #PoisonInterval = 1",         "const #HealingInterval = 1",
      "const #construction_minpercent_notblocked = 0",
      "const #Wiz_Tower_Enchantment_Duration = 1",
      "const #WizTowerUpgradeCost = 1",
      "const #SpellCastRange = 1",
      "const #LevelSpellRangeBonus = 0",
  };
  std::string text;
  for (const char* line : kLines) {
    const std::string l = line;
    if (!replaced.empty() && l.find(replaced + " ") != std::string::npos) {
      text += with;
      continue;
    }
    text += l + "\n";
  }
  return text;
}

// The game's constants: each missing, not an integer, or with a value the
// game cannot use, is refused at its line (the file's last when missing).
TEST(KitScriptConstantsTest, RefusesWhatTheGameCannotRead) {
  const KitForm* form = KitFindForm(".gpla");
  ASSERT_NE(form, nullptr);
  const std::string head = "; the head\nscript Walk\n  opReturn\nend\n";  // 4 lines
  const struct {
    const char* name;
    std::string with;
    int32_t line;  // 0: accepted
  } cases[] = {
      {"", "", 0},
      {"#PoisonInterval", "", 23},
      {"#construction_minpercent_notblocked", "", 23},
      {"#SpellCastRange", "", 23},
      {"#miniview_cycle_rate", "const #miniview_cycle_rate = 0\n", 15},
      {"#miniview_cycle_rate", "const #miniview_cycle_rate = -5\n", 0},
      {"#RewardDelta", "const #RewardDelta = 0\n", 6},
      {"#PeriodicHPDeltaPeriod", "const #PeriodicHPDeltaPeriod = 0\n", 17},
      {"#PoisonInterval", "const #PoisonInterval = -1\n", 18},
      {"#HealingInterval", "const #HealingInterval = 0\n", 19},
      {"#HealingInterval", "const #HealingInterval = 1000\n", 0},
      // A raw tape of the name holds no integer constant.
      {"#MoveCampCost",
       "tape \"#MoveCampCost\"\n  frame opNop 0 14 \"x\" () [0 0 0 \"\" 0] [0 0 0 \"\" 0] [0 0 0 \"\" 0]\nend\n", 14},
  };
  for (const auto& c : cases) {
    KitSource src;
    src.path = "scripts/k.gpla";
    src.text = head + GameConstants(c.name, c.with);
    std::string out;
    KitDiag diag;
    const bool ok = form->compileFile(src, out, diag);
    EXPECT_EQ(ok, c.line == 0) << c.name << " " << c.with << diag.Text();
    if (c.line != 0) {
      EXPECT_EQ(diag.file + ":" + std::to_string(diag.line), "scripts/k.gpla:" + std::to_string(c.line))
          << c.name << " " << c.with << diag.Text();
    }
  }
}

// A lookup that holds one resource, or none.
class OneResource : public KitLookup {
 public:
  explicit OneResource(uint32_t type = 0, uint32_t id = 0) : type_(type), id_(id) {}
  const std::string* Find(uint32_t type, uint32_t id) const override {
    return type_ != 0 && type == type_ && id == id_ ? &bytes_ : nullptr;
  }

 private:
  uint32_t type_, id_;
  std::string bytes_ = "x";
};

// Ending the game at a map point makes the game place a marker unit of type
// "MVa3" there: without that type in the kit only a literal (0, 0) passes,
// and a victory without a point (at the palace) does not.
TEST(KitScriptConstantsTest, RefusesAGameEndAtAPointWithoutTheMarkerType) {
  const KitForm* form = KitFindForm(".gpla");
  ASSERT_NE(form, nullptr);
  const struct {
    const char* body;  // the lines of script End(p: agentref), from line 2
    int32_t line;      // 0: accepted; else the line refused without "MVa3"
  } cases[] = {
      {"  at = call $MakeCoord(0, 0)\n  call $DeclareVictory(0, at)\n", 0},
      {"  call $DeclareLoss(0)\n", 0},
      {"  at = call $MakeCoord(0, 0)\n  call $declareloss(p, at)\n", 0},
      {"  at = call $MakeCoord(0, 1)\n  call $DeclareVictory(0, at)\n", 3},
      {"  at = call $MakeCoord(-1, 0)\n  call $DeclareLoss(0, at)\n", 3},
      {"  call $DeclareVictory(0)\n", 2},
      {"  call $DECLAREVICTORY(0, p)\n", 2},
      {"  call $DeclareVictory(0, 5)\n", 2},
  };
  const OneResource none, marker(ZVMakeID("DUNT"), ZVMakeID("MVa3"));
  for (const auto& c : cases) {
    KitSource src;
    src.path = "scripts/k.gpla";
    src.text = std::string("script End(p: agentref)\n") + c.body + "end\n" + GameConstants();
    for (const KitLookup* lookup : {static_cast<const KitLookup*>(&none), static_cast<const KitLookup*>(&marker)}) {
      src.lookup = lookup;
      std::string out;
      KitDiag diag;
      const bool refused = lookup == &none && c.line != 0;
      EXPECT_EQ(form->compileFile(src, out, diag), !refused) << c.body << diag.Text();
      if (refused) { EXPECT_EQ(diag.file + ":" + std::to_string(diag.line), "scripts/k.gpla:" + std::to_string(c.line)); }
    }
  }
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
    Put("scripts/s.gpla", "; constants\nconst #A = 5\nscript Walk\n  opReturn\nend\n" + GameConstants());
    Put("scripts/end.gpla", "; the end\nscript End(p: agentref)\n  at = call $MakeCoord(32, 32)\n"
                            "  call $DeclareVictory(0, at)\nend\n");
  }
};

TEST_F(KitScriptBuildTest, WritesTheScriptFileAndRefusesFaultsAtTheirLine) {
  ASSERT_EQ(RunKitc().status, 0);
  const auto before = Snapshot(mOut);
  ASSERT_EQ(before.count("data/s.gpl"), 1u);
  EXPECT_NE(before.at("kit.lst").find("data/s.gpl "), std::string::npos);
  const struct {
    const char* file;
    std::string text;
    const char* where;  // the message's beginning
  } cases[] = {
      // The assembler's own line.
      {"scripts/s.gpla", "const #A = 5\n\nscript Walk\n  opBogus\nend\n" + GameConstants(), "scripts/s.gpla:4: "},
      // Names of a game and of an engine built-in, in any case.
      {"scripts/s.gpla", "const #A = 5\nscript spawnunit\n  opReturn\nend\n" + GameConstants(), "scripts/s.gpla:2: "},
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
      // Joined sources: a fault in the second is at its own line there; a
      // victory at a point, without the marker type in the kit.
      {"kit.txt",
       "library data/m.vrk libs/m.txt\nscript data/s.gpl scripts/s.gpla scripts/end.gpla\n"
       "script other/t.gpl scripts/s.gpla\nscript data/sub/v.gpl scripts/s.gpla\n",
       "scripts/end.gpla:4: "},
      // A script whose output is no .gpl file.
      {"kit.txt", "library data/m.vrk libs/m.txt\nscript data/s.gpl scripts/s.gpla\nscript data/u.bin scripts/s.gpla\n",
       "kit.txt:3: "},
  };
  for (const auto& c : cases) ExpectRefused(c.file, c.text, c.where, before);
}

// Includes in the kit: read from the kit's script folder, also from the
// second of joined sources; a fault in an included file is at its own line
// there; a path out of the folder, and names that bind to nothing, are
// refused.
TEST_F(KitScriptBuildTest, IncludesStayInTheScriptFolder) {
  Put("kit.txt",
      "library data/m.vrk libs/m.txt\n"
      "script data/s.gpl scripts/s.gpla scripts/two.gpla\n");
  Put("scripts/s.gpla", "; constants\ninclude \"common/c.gpla\"\n" + GameConstants());
  Put("scripts/common/c.gpla", "const #A = 5\n");
  // #ATTRIB_AgentID: a game attribute's name, which the game binds too.
  Put("scripts/two.gpla", "include \"common/c.gpla\"\nscript Walk\n  call $Step(#A)\n  call $Step(#ATTRIB_AgentID)\nend\n"
                          "script Step(n: integer)\nend\n");
  Put("secret.gpla", "const #S = 1\n");
  const Run built = RunKitc();
  ASSERT_EQ(built.status, 0) << built.output;
  const auto before = Snapshot(mOut);
  const struct {
    const char* file;
    std::string text;
    const char* where;
  } cases[] = {
      {"scripts/common/c.gpla", "const #A = 5\nconst #B = #C\n", "scripts/common/c.gpla:2: '#C' is no constant"},
      {"scripts/two.gpla", "\ninclude \"../secret.gpla\"\n", "scripts/two.gpla:2: include '../secret.gpla' leads out"},
      {"scripts/two.gpla", "include \"common/missing.gpla\"\n", "scripts/two.gpla:1: cannot read include"},
      {"scripts/common/c.gpla", "include \"../s.gpla\"\n", "scripts/common/c.gpla:1: include '../s.gpla' closes a cycle"},
      {"scripts/two.gpla", "script Walk\n  call $Stpe(1)\nend\n", "scripts/two.gpla:2: '$Stpe' names no script"},
      {"scripts/two.gpla", "script Walk\n  call $Step(#ATTRIB_AgentId)\n  call $Step(#AA)\nend\nscript Step(n: integer)\nend\n",
       "scripts/two.gpla:3: '#AA' names no constant and no attribute"},
      {"scripts/two.gpla", "script Walk\n  call $Step(1, 2)\nend\nscript Step(n: integer)\nend\n",
       "scripts/two.gpla:2: the call of '$Step' gives 2 arguments"},
  };
  for (const auto& c : cases) ExpectRefused(c.file, c.text, c.where, before);
}

}  // namespace
