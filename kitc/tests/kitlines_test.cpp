#include "kitlines.h"

#include <gtest/gtest.h>

namespace {

// Each line as "<number>:" then its words, a quoted word in brackets.
std::string Show(const std::vector<KitLine>& lines) {
  std::string s;
  for (const KitLine& l : lines) {
    s += std::to_string(l.line) + ":";
    for (const KitWord& w : l.words) s += w.quoted ? " [" + w.text + "]" : " " + w.text;
    s += ";";
  }
  return s;
}

TEST(KitLines, WordsQuotesCommentsAndLineNumbers) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"PALT TTIP dialog a.pal\n", "1: PALT TTIP dialog a.pal;"},
      {"a b\n\n  \t\nc\n", "1: a b;4: c;"},
      {"a\r\nb\rc\nd", "1: a;2: b;3: c;4: d;"},          // CR LF, CR and LF each end one line
      {"# only a comment\nx # after\n", "2: x;"},          // comments run to the line end
      {"x#y z\n", "1: x;"},                                // an unquoted # ends the word too
      {"\"RED \" \"1ABC\" \"a#b\"\n", "1: [RED ] [1ABC] [a#b];"},
      {"a\\#b \\\"q\n", "1: a#b \"q;"},                     // escapes keep # and "
      {"\"two words\"x\n", "1: [two words] x;"},  // a closing quotation mark ends the word
      {"comma,kept\ttab\n", "1: comma,kept tab;"},
      {"trail\\\nnext\n", "1: trail;2: next;"},             // no line carries over into the next
      {"", ""},
  };
  for (const auto& c : cases) {
    std::vector<KitLine> lines;
    KitDiag diag;
    ASSERT_TRUE(KitReadLines("t.txt", c.text, lines, diag)) << c.text << ": " << diag.Text();
    EXPECT_EQ(Show(lines), c.want) << c.text;
  }
}

TEST(KitLines, RawTextKeepsInkRows) {
  std::vector<KitLine> lines;
  KitDiag diag;
  ASSERT_TRUE(KitReadLines("g.glyphs", "row ##..#\n", lines, diag));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].raw, "row ##..#");
  EXPECT_EQ(KitSplitRawLines("a\r\n\nb\r"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(KitLines, RefusesZeroBytesAndOpenQuotes) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {std::string("ok\nbad\0rest\n", 12), "t.txt:2: a 00 byte in the text"},
      {"ok\n\"open quote\n", "t.txt:2: a quotation mark is not closed"},
      {"a \\\"b\" c\n", "t.txt:1: a quotation mark is not closed"},
  };
  for (const auto& c : cases) {
    std::vector<KitLine> lines;
    KitDiag diag;
    EXPECT_FALSE(KitReadLines("t.txt", c.text, lines, diag)) << c.text;
    EXPECT_EQ(diag.Text(), c.want);
  }
  // An escaped quotation mark opens nothing; a # inside quotes is text.
  std::vector<KitLine> lines;
  KitDiag diag;
  EXPECT_TRUE(KitReadLines("t.txt", "a \\\" \"#\"\n", lines, diag)) << diag.Text();
}

}  // namespace
