// Lookups of the stored tapes by position and by name.
#include "gpltapestorecontainer.h"

#include <gtest/gtest.h>

#include <string>

#include "gplfile_fixture.h"

namespace {

// A tape whose frames carry the given operator texts and lines 10, 11, ...
GplTapeStore* Tape(std::initializer_list<const char*> texts) {
  auto* tape = new GplTapeStore;
  int32_t line = 10;
  for (const char* text : texts) {
    GTS_OperatorNode op(opNop, 0);
    op.SetStr(ZVString(text));
    op.SetLine(line++);
    tape->push_back(GTS_Frame(op, GTS_OperandNode(), GTS_OperandNode(), GTS_OperandNode()));
  }
  return tape;
}

TEST(GplTapeStoreContainerTest, LookupsByPositionWalkInNameOrder) {
  GplTapeStoreContainer c;
  ASSERT_TRUE(c.Insert(ZVString("Beta"), Tape({"b.gpla", "Beta"})));
  ASSERT_TRUE(c.Insert(ZVString("alpha"), Tape({"a.gpla", "alpha"})));
  ASSERT_TRUE(c.Insert(ZVString("Gamma"), Tape({"g.gpla", "Gamma"})));

  // Each step is checked on its own; the two lookups keep separate positions.
  const struct {
    int32_t index;
    const char* name;
  } steps[] = {{0, "alpha"}, {1, "Beta"}, {2, "Gamma"}, {0, "alpha"}, {1, "Beta"},
               {3, ""},      {4, ""},     {1, "Beta"},  {-1, ""},    {2, "Gamma"}};
  for (const auto& s : steps) {
    EXPECT_EQ(Utf8(c.GetScriptName(s.index)), s.name) << s.index;
  }
  EXPECT_EQ(Utf8(c.GetSourceFileName(1)), "b.gpla");  // its own position
  EXPECT_EQ(Utf8(c.GetSourceFileName(2)), "g.gpla");

  // Adding a tape shifts the positions; the walk starts over.
  EXPECT_EQ(Utf8(c.GetScriptName(0)), "alpha");
  ASSERT_TRUE(c.Insert(ZVString("Aardvark"), Tape({"aa.gpla", "Aardvark"})));
  EXPECT_EQ(Utf8(c.GetScriptName(1)), "alpha");

  // A tape with too few frames gives an empty text, not a bounds error.
  ASSERT_TRUE(c.Insert(ZVString("Zulu"), Tape({"z.gpla"})));
  EXPECT_EQ(Utf8(c.GetSourceFileName(4)), "z.gpla");
  EXPECT_EQ(Utf8(c.GetScriptName(4)), "");
  EXPECT_THROW(c.FindTape("zulu")->GetScriptName(), std::out_of_range);  // the tape's own lookup
}

TEST(GplTapeStoreContainerTest, LookupsByName) {
  GplTapeStoreContainer c;
  ASSERT_TRUE(c.Insert(ZVString("Beta"), Tape({"b.gpla", "Beta", "x", "y"})));
  ASSERT_TRUE(c.Insert(ZVString("alpha"), Tape({"a.gpla", "alpha"})));
  GplTapeStore* other = Tape({"other"});
  EXPECT_FALSE(c.Insert(ZVString("BETA"), other));  // first name wins; the caller keeps it
  delete other;

  EXPECT_EQ(c.GetScriptIndex("ALPHA"), 0);
  EXPECT_EQ(c.GetScriptIndex("beta"), 1);
  EXPECT_EQ(c.GetScriptIndex("gamma"), -1);
  EXPECT_EQ(Utf8(c.GetSourceFileName(ZVString("bEtA"))), "b.gpla");
  EXPECT_EQ(c.GetScriptFirstLine("beta"), 10);
  EXPECT_EQ(c.GetScriptLastLine("beta"), 13);
  EXPECT_EQ(Utf8(c.GetScriptLineText("nothing", 5)), "<<end of file>>");
  EXPECT_FALSE(c.ScriptTimestampIsOutdated("beta"));
}

TEST(GplTapeStoreContainerDeathTest, NamesMustBePresent) {
  GplTapeStoreContainer c;
  EXPECT_DEATH(c.GetScriptFirstLine("missing"), "debug_chk");
}

}  // namespace
