// Script call entries: the name they own, and the calls they make by name
// with units (as references to their agents) and points, including which
// arguments CheckGPLCall passes for each flag value.

#include "scriptcallentry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ge_gplhost.h"
#include "gplrun_fixture.h"
#include "unit_fixture.h"

namespace {

// "One" to "UnitPoint" each pass their arguments to the built-in Note,
// which records one line per call: "u<agent>" for an agent reference,
// "c<x>,<y>" for a coordinate, separated by spaces.
const char* const kSource =
    "script One(u: agentref)\n"
    "  call $Note(u)\n"
    "end\n"
    "script Two(u: agentref, v: agentref)\n"
    "  call $Note(u, v)\n"
    "end\n"
    "script Point(p: coord)\n"
    "  call $Note(p)\n"
    "end\n"
    "script UnitPoint(u: agentref, p: coord)\n"
    "  call $Note(u, p)\n"
    "end\n";

class ScriptCallEntryTest : public GplRunTest {
 protected:
  void SetUp() override {
    GplRunTest::SetUp();
    sNotes.clear();
    Functions().RegisterFunction(ZVString("Note"), Note, NULLTYPE, nullptr, nullptr);
    Prepare(kSource);
    host = nullptr;  // the engine's host replaces the fake
    GE_GplHost_Install();
  }
  void TearDown() override {
    // Units leave as the level would let them: removed, without an agent.
    for (auto& unit : mUnits) {
      unit->SetAgentID(0);
      unit->_ForceRemovedFlag();
    }
    mUnits.clear();
    GplRunTest::TearDown();
  }

  // A unit outside any level whose agent identifier is the given one
  // (0: none); no agent object is needed to pass a reference to it.
  GenUnit* UnitWithAgent(int32_t agentID) {
    mUnits.push_back(std::make_unique<TestUnit>(nullptr, GEUNIT_KIND_VEHICLE));
    if (agentID != 0) mUnits.back()->SetAgentID(agentID);
    return mUnits.back().get();
  }

  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    std::string line;
    const auto& args = cells.std();
    for (size_t i = 1; i < args.size(); ++i) {
      GplType* value = *args[i];
      if (!line.empty()) line += ' ';
      if (value->isA() == AGENTREF) {
        line += "u" + std::to_string(value->asGplAgentRef().GetID());
      } else if (value->isA() == COORD) {
        const GplCoordPair& c = value->asCOORD();
        line += "c" + std::to_string(c.x) + "," + std::to_string(c.y);
      } else {
        line += "?";
      }
    }
    sNotes.push_back(line);
  }
  static inline std::vector<std::string> sNotes;

 private:
  std::vector<std::unique_ptr<TestUnit>> mUnits;
};

TEST_F(ScriptCallEntryTest, CallsRunTheNamedScriptWithTheirArguments) {
  GenUnit* a = UnitWithAgent(41);
  GenUnit* b = UnitWithAgent(42);
  const ZVPoint at{-96, 640};
  struct Case {
    const char* name;
    int form;  // 0 unit, 1 point, 2 two units, 3 unit and point
    const char* note;
  };
  const Case cases[] = {
      {"One", 0, "u41"},
      {"one", 0, "u41"},  // names compare without case
      {"Point", 1, "c-96,640"},
      {"Two", 2, "u41 u42"},
      {"UnitPoint", 3, "u41 c-96,640"},
  };
  for (const Case& c : cases) {
    sNotes.clear();
    ScriptCallEntry entry(0, 0, c.name);
    int32_t result = 0;
    switch (c.form) {
      case 0: result = entry.DoGPLCall(a); break;
      case 1: result = entry.DoGPLCall(at); break;
      case 2: result = entry.DoGPLCall(a, b); break;
      default: result = entry.DoGPLCall(a, at); break;
    }
    EXPECT_EQ(result, 1) << c.name;
    EXPECT_EQ(sNotes, std::vector<std::string>{c.note}) << c.name;
  }

  // A unit without an agent goes as a reference to agent 0, no unit as the
  // null reference.
  sNotes.clear();
  ScriptCallEntry two(0, 0, "Two");
  two.DoGPLCall(UnitWithAgent(0), nullptr);
  EXPECT_EQ(sNotes, std::vector<std::string>{"u0 u-1"});

  // A name no script has runs nothing, but a call was asked for.
  sNotes.clear();
  ScriptCallEntry absent(0, 0, "Absent");
  EXPECT_EQ(absent.DoGPLCall(a), 1);
  EXPECT_TRUE(sNotes.empty());
}

TEST_F(ScriptCallEntryTest, WithoutANameNothingRuns) {
  GenUnit* a = UnitWithAgent(41);
  ScriptCallEntry none;
  ScriptCallEntry empty(0, 0, "");
  ScriptCallEntry cleared(5, 6, "One");
  cleared.Clear();
  for (ScriptCallEntry* entry : {&none, &empty, &cleared}) {
    EXPECT_EQ(entry->DoGPLCall(a), 0);
    EXPECT_EQ(entry->DoGPLCall(ZVPoint{1, 2}), 0);
    EXPECT_EQ(entry->DoGPLCall(a, a), 0);
    EXPECT_EQ(entry->DoGPLCall(a, ZVPoint{1, 2}), 0);
    for (uint32_t flags = 0; flags < 4; ++flags) {
      entry->flags = flags;
      EXPECT_EQ(entry->CheckGPLCall(a, a, ZVPoint{1, 2}), 0);
    }
  }
  EXPECT_TRUE(sNotes.empty());
}

TEST_F(ScriptCallEntryTest, CheckPassesWhatTheFlagsAndAgentsAllow) {
  GenUnit* a = UnitWithAgent(41);
  GenUnit* b = UnitWithAgent(42);
  GenUnit* n = UnitWithAgent(0);
  const ZVPoint at{5, 7};
  struct Case {
    uint32_t flags;
    GenUnit* unit;
    GenUnit* other;
    const char* name;  // the procedure
    const char* note;  // what it was given; null: nothing ran
  };
  const Case cases[] = {
      // Both units, each with an agent.
      {0, a, b, "Two", "u41 u42"},
      {0, a, n, "Two", nullptr},
      {0, a, nullptr, "Two", nullptr},
      {0, n, b, "Two", nullptr},  // the acting unit has no agent
      {0, nullptr, b, "Two", nullptr},
      // The unit and the point.
      {1, a, nullptr, "UnitPoint", "u41 c5,7"},
      {1, a, n, "UnitPoint", "u41 c5,7"},
      {1, n, b, "UnitPoint", nullptr},
      {1, nullptr, b, "UnitPoint", nullptr},
      // The other unit alone, whatever the acting one.
      {2, n, b, "One", "u42"},
      {2, nullptr, b, "One", "u42"},
      {2, a, n, "One", nullptr},
      {2, a, nullptr, "One", nullptr},
      // The point alone, whatever the units.
      {3, nullptr, nullptr, "Point", "c5,7"},
      {3, a, b, "Point", "c5,7"},
  };
  for (const Case& c : cases) {
    sNotes.clear();
    ScriptCallEntry entry(0, 0, c.name);
    entry.flags = c.flags;
    const int32_t result = entry.CheckGPLCall(c.unit, c.other, at);
    const std::vector<std::string> expected = c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{};
    const std::string where = std::to_string(c.flags) + " " + c.name + " " + (c.note ? c.note : "-");
    EXPECT_EQ(result, c.note ? 1 : 0) << where;
    EXPECT_EQ(sNotes, expected) << where;
  }
}

TEST(ScriptCallEntry, OwnsItsName) {
  ScriptCallEntry source(0x1002, 7, "Effect");
  source.flags = 3;
  EXPECT_STREQ(source.GetGPLProc(), "Effect");
  EXPECT_EQ(source.cProcID, 0x1002u);
  EXPECT_EQ(source.scriptID, 7u);
  EXPECT_EQ(source.flags, 3u);

  // Copy then clear the source: the copy keeps everything.
  ScriptCallEntry copy(source);
  ScriptCallEntry assigned(1, 1, "Old");
  assigned = source;
  source.Clear();
  EXPECT_EQ(source.GetGPLProc(), nullptr);
  EXPECT_EQ(source.flags | source.cProcID | source.scriptID, 0u);
  for (const ScriptCallEntry* e : {&copy, &assigned}) {
    EXPECT_STREQ(e->GetGPLProc(), "Effect");
    EXPECT_EQ(e->cProcID, 0x1002u);
    EXPECT_EQ(e->scriptID, 7u);
    EXPECT_EQ(e->flags, 3u);
  }
  // Assigning an entry without a name leaves none.
  assigned = source;
  EXPECT_EQ(assigned.GetGPLProc(), nullptr);
  // Self-assignment and setting the entry's own name keep it.
  copy = *&copy;
  copy.SetGPLProc(copy.GetGPLProc());
  EXPECT_STREQ(copy.GetGPLProc(), "Effect");
  copy.SetGPLProc(nullptr);
  EXPECT_EQ(copy.GetGPLProc(), nullptr);
  // No name and an empty name are told apart; neither is a procedure.
  copy.SetGPLProc("");
  ASSERT_NE(copy.GetGPLProc(), nullptr);
  EXPECT_FALSE(copy.HasGPLProc());
  EXPECT_EQ(ScriptCallEntry(0, 0, nullptr).GetGPLProc(), nullptr);
}

}  // namespace
