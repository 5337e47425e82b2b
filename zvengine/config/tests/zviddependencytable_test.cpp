// The identifier dependency table: its text form, the postfix evaluation
// with the caller's procedure, and malformed expressions being "not met".

#include "zviddependencytable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "log_capture.h"
#include "tempfolder_fixture.h"
#include "zvstring.h"

namespace {

// The identifier written out by hand: first character lowest, blanks after.
uint32_t Id(const std::string& s) {
  uint32_t id = 0;
  for (size_t i = 0; i < 4; ++i) {
    const uint32_t c = i < s.size() ? static_cast<unsigned char>(s[i]) : 0x20u;
    id |= c << (8 * i);
  }
  return id;
}

std::vector<uint32_t> Ids(const std::vector<std::string>& tokens) {
  std::vector<uint32_t> ids;
  for (const std::string& t : tokens) ids.push_back(Id(t));
  return ids;
}

std::vector<uint32_t> ListOf(const ZVIDDependencyTable& table, const std::string& key) {
  ZVIDDependencyList list;
  if (!table.GetDependencies(Id(key), list)) return {0xDEADu};
  return std::vector<uint32_t>(list.begin(), list.end());
}

// Parses text as a buffer of exactly its length, with no zero byte after it.
uint32_t Parse(ZVIDDependencyTable& table, const std::string& text, bool stop) {
  std::vector<char> bytes(text.begin(), text.end());
  return table.UnSerialize_Buffer(bytes.data(), static_cast<int32_t>(bytes.size()), stop);
}

// A procedure answering from a set of met prerequisites; records the
// operands it was asked about.
struct Answers {
  std::set<uint32_t> met;
  std::vector<uint32_t> asked;
  ZVIDDependencyProc Proc() {
    return [this](const ZVIDDependencyList& list, ZVIDDependencyQueue& queue, int32_t index) {
      const uint32_t id = list[static_cast<size_t>(index)];
      asked.push_back(id);
      queue.append(met.count(id) ? DEP_TRUE : DEP_FALSE);
    };
  }
};

TEST(ZVIDDependencyTableTest, IdentifiersFromCharactersLowByteFirst) {
  struct Case {
    const char* token;
    bool ok;
    uint32_t id;
  };
  const Case cases[] = {
      {"AB", true, 0x20204241u},   {"&&", true, 0x20202626u}, {"||", true, 0x20207C7Cu},
      {"NOT", true, 0x20544F4Eu},  {"WXYZ", true, 0x5A595857u}, {"\xE9", true, 0x202020E9u},
      {"ABCDE", false, 0x1234u},
  };
  for (const Case& c : cases) {
    uint32_t id = 0x1234u;
    EXPECT_EQ(ZVIDDependencyTable::ParseZVID(c.token, &id), c.ok) << c.token;
    EXPECT_EQ(id, c.id) << c.token;
  }
}

TEST(ZVIDDependencyTableTest, LinesGiveKeysTheirLists) {
  ZVIDDependencyTable table;
  const std::string text =
      "# buildings\r\n"
      "B1 : A B && D ||   # (A and B) or D\r\n"
      "X : old\n"
      "\tX Y : Z\n"
      "E :\n"
      "ABCDE : A\n"  // too long: the line stores nothing, the rest goes on
      "no key here\n"
      "X :new more\n"
      "LAST : Q";  // no line end
  EXPECT_EQ(Parse(table, text, false), 0u);

  EXPECT_EQ(ListOf(table, "B1"), Ids({"A", "B", "&&", "D", "||"}));
  EXPECT_EQ(ListOf(table, "Y"), Ids({"Z"}));
  EXPECT_EQ(ListOf(table, "X"), Ids({"more"}));  // the later line replaced "old"
  EXPECT_EQ(ListOf(table, "E"), Ids({}));
  EXPECT_EQ(ListOf(table, "LAST"), Ids({"Q"}));
  EXPECT_EQ(table.GetTable().entries(), 5u);  // nothing for ABCD, A, "no"

  // A copy keeps its own lists.
  ZVIDDependencyTable copy(table);
  char line[] = "B1 : C";
  EXPECT_EQ(table.Parse_Line(line), 0u);
  EXPECT_EQ(ListOf(copy, "B1"), Ids({"A", "B", "&&", "D", "||"}));
  EXPECT_EQ(ListOf(table, "B1"), Ids({"C"}));
}

TEST(ZVIDDependencyTableTest, BuffersAndTheStopFlag) {
  struct Case {
    std::string text;
    bool stop;
    uint32_t result;
    std::vector<std::string> keys;  // stored afterwards
  };
  const Case cases[] = {
      {"", false, kZVIDDepDataError, {}},
      {"A : B\nLONGER : C\nD : E", false, 0u, {"A", "D"}},
      {"A : B\nLONGER : C\nD : E", true, kZVIDDepDataError, {"A"}},
      {"A : B\nD : LONGER", true, kZVIDDepDataError, {"A"}},  // the last line too
      {std::string("A : B\0D : E", 11), false, 0u, {"A"}},   // a zero byte ends the text
      {"\r\n\r\n  \n# only comments\n", true, 0u, {}},
      {"no key here\nD : E", true, 0u, {"D"}},  // a line without a colon is no error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZVIDDependencyTable table;
    EXPECT_EQ(Parse(table, c.text, c.stop), c.result);
    std::vector<uint32_t> keys;
    for (const auto& entry : table.GetTable()) keys.push_back(entry.first);
    EXPECT_EQ(keys, Ids(c.keys));
  }
  ZVIDDependencyTable table;
  EXPECT_EQ(table.UnSerialize_Buffer(nullptr, 10, false), kZVIDDepDataError);
}

TEST(ZVIDDependencyTableTest, PostfixEvaluation) {
  struct Case {
    const char* line;  // key "K"
    std::vector<std::string> met;
    bool result;
    bool wellFormed;
  };
  const Case cases[] = {
      {"K : A B && D ||", {"A", "B"}, true, true},
      {"K : A B && D ||", {"D"}, true, true},
      {"K : A B && D ||", {"A"}, false, true},
      {"K : A B && D ||", {"B", "D"}, true, true},
      {"K : Y NOT", {}, true, true},
      {"K : Y NOT", {"Y"}, false, true},
      {"K : A B || NOT", {"B"}, false, true},
      {"K : A B NOT &&", {"A"}, true, true},
      {"K : A", {"A"}, true, true},
      // Malformed: never met, whatever the answers.
      {"K : A &&", {"A"}, false, false},
      {"K : A B", {"A", "B"}, false, false},
      {"K : NOT", {}, false, false},
      {"K : A B && ||", {"A", "B"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ZVIDDependencyTable table;
    std::string line = c.line;
    ASSERT_EQ(table.Parse_Line(line.data()), 0u);
    Answers answers;
    for (const std::string& m : c.met) answers.met.insert(Id(m));
    ZVIDDependencyList work;
    const ZVIDDependencyResult r = table.CheckDependenciesEx(Id("K"), work, answers.Proc());
    EXPECT_EQ(r.met, c.result);
    EXPECT_EQ(r.wellFormed, c.wellFormed);
    EXPECT_EQ(table.CheckDependencies(Id("K"), work, answers.Proc()), c.result);

    // The work list is the key's list, and each operand was asked about in
    // order, by its place in that list.
    EXPECT_EQ(std::vector<uint32_t>(work.begin(), work.end()), ListOf(table, "K"));
    std::vector<uint32_t> operands;
    for (uint32_t id : work) {
      if (id != Id("&&") && id != Id("||") && id != Id("NOT")) operands.push_back(id);
    }
    operands.insert(operands.end(), operands.begin(), operands.end());  // asked twice
    EXPECT_EQ(answers.asked, operands);
  }
}

// The one-character operators mean the same as the two-character ones, and
// a procedure may append nothing for a marker token.
TEST(ZVIDDependencyTableTest, ShortOperatorsAndTokensWithoutValue) {
  struct Case {
    const char* line;  // key "K"; "M" is a marker the procedure skips
    std::vector<std::string> met;
    bool result;
    bool wellFormed;
  };
  const Case cases[] = {
      {"K : A B & D |", {"A", "B"}, true, true},
      {"K : A B & D |", {"A"}, false, true},
      {"K : A B & M", {"A", "B"}, true, true},
      {"K : M A NOT", {}, true, true},
      {"K : A M &", {"A"}, false, false},
      {"K : M", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ZVIDDependencyTable table;
    std::string line = c.line;
    ASSERT_EQ(table.Parse_Line(line.data()), 0u);
    std::set<uint32_t> met;
    for (const std::string& m : c.met) met.insert(Id(m));
    ZVIDDependencyList work;
    const ZVIDDependencyResult r = table.CheckDependenciesEx(
        Id("K"), work, [&](const ZVIDDependencyList& list, ZVIDDependencyQueue& queue, int32_t index) {
          const uint32_t id = list[static_cast<size_t>(index)];
          if (id != Id("M")) queue.append(met.count(id) ? DEP_TRUE : DEP_FALSE);
        });
    EXPECT_EQ(r.met, c.result);
    EXPECT_EQ(r.wellFormed, c.wellFormed);
  }
}

TEST(ZVIDDependencyTableTest, EmptyOrMissingListsHoldWithoutAsking) {
  ZVIDDependencyTable table;
  char line[] = "X :";
  ASSERT_EQ(table.Parse_Line(line), 0u);
  Answers answers;
  ZVIDDependencyList work;
  for (const char* key : {"X", "NONE"}) {
    const ZVIDDependencyResult r = table.CheckDependenciesEx(Id(key), work, answers.Proc());
    EXPECT_TRUE(r.met) << key;
    EXPECT_TRUE(r.wellFormed) << key;
  }
  EXPECT_TRUE(answers.asked.empty());
}

TEST(ZVIDDependencyTableTest, MalformedExpressionIsLoggedWithItsKey) {
  ZVIDDependencyTable table;
  char line[] = "KEY1 : A &&";
  ASSERT_EQ(table.Parse_Line(line), 0u);
  LogCapture log;
  Answers answers;
  answers.met.insert(Id("A"));
  ZVIDDependencyList work;
  EXPECT_FALSE(table.CheckDependencies(Id("KEY1"), work, answers.Proc()));
  EXPECT_NE(LogCapture::Text().find("KEY1"), std::string::npos) << LogCapture::Text();
  EXPECT_NE(LogCapture::Text().find("malformed"), std::string::npos);
}

class ZVIDDependencyFileTest : public TempHomeTest {};

TEST_F(ZVIDDependencyFileTest, FilesAreReadWholeAndGoOnPastBadLines) {
  WriteBytes("deps.txt", {'T', 'O', 'O', 'L', 'O', 'N', 'G', ':', '\n', 'A', ' ', ':', ' ', 'B'});
  ZVIDDependencyTable table;
  EXPECT_EQ(table.UnSerialize(ZVString("deps.txt")), 0u);
  EXPECT_EQ(ListOf(table, "A"), Ids({"B"}));
  EXPECT_EQ(table.UnSerialize(ZVString("missing.txt")), kZVIDDepFileError);
  WriteBytes("empty.txt", {});
  EXPECT_EQ(table.UnSerialize(ZVString("empty.txt")), kZVIDDepDataError);
}

}  // namespace
