/*
 * Checks a reader that scans INI text in place and hands back pointers into it. One parameterised
 * suite asks the same questions of one sample text under three line ends. The plain tests after it
 * take the scanner in smaller steps: numbers, words on a line, bounded copies, copies with quotes
 * and joined lines, and moves from line to line. Running out of text shows as a null pointer, so
 * the tests assert that a pointer is not null before they read through it.
 */
#include "zvini.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text must use bare "\n", since each one becomes the whole of eol: with "\r\n", "a\nb" turns
// into "a\r\nb".
std::string WithLineEnds(const std::string& text, const char* eol) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += eol;
    else out += c;
  }
  return out;
}

// Mixes both ways to part a key from its value, "=" and a blank, and puts a comment and an empty
// line among the entries. The last heading has nothing after it, so a search there runs into the
// end of the text.
const char* const kVideo =
    "[Video]\n"
    "Width=640\n"
    "# a comment\n"
    "Height 480\n"
    "\n"
    "[Sound]\n"
    "Music TRUE\n"
    "Voices False\n"
    "Gain -7\n"
    "[Empty]\n";

// The same answers for DOS, Unix and old Mac line ends.
class IniLineEnds : public ::testing::TestWithParam<const char*> {};

TEST_P(IniLineEnds, HeadingsEntriesAndValues) {
  const std::string text = WithLineEnds(kVideo, GetParam());
  const char* t = text.c_str();

  int32_t value = 0;
  EXPECT_TRUE(INIFindHeaderNumVal(t, "[video]", "height", &value));
  EXPECT_EQ(value, 480);
  EXPECT_TRUE(INIFindHeaderNumVal(t, "[VIDEO]", "width", &value));
  EXPECT_EQ(value, 640);
  EXPECT_FALSE(INIFindHeaderNumVal(t, "[Video]", "Music", &value));  // next heading's key
  EXPECT_FALSE(INIFindHeaderNumVal(t, "[Missing]", "Width", &value));

  // Comment and empty lines do not count, which leaves Width and Height for the first heading.
  EXPECT_EQ(INIGetHeaderEntryCount(t, "[Video]"), 2);
  EXPECT_EQ(INIGetHeaderEntryCount(t, "[Sound]"), 3);
  EXPECT_EQ(INIGetHeaderEntryCount(t, "[Empty]"), 0);
  // Indexes start at 0, so 1 is the second entry. The result points into the text and is not cut
  // off after the key, hence the copy of exactly six characters.
  const char* height = INIFindHeaderEntryIndex(t, "[Video]", 1);
  ASSERT_NE(height, nullptr);
  EXPECT_EQ(std::string(height, 6), "Height");
  EXPECT_EQ(INIFindHeaderEntryIndex(t, "[Video]", 2), nullptr);

  EXPECT_EQ(INIGetHeadingCount(t), 3);
  ASSERT_NE(INIFindHeaderIndex(t, 2), nullptr);
  EXPECT_EQ(std::string(INIFindHeaderIndex(t, 2), 7), "[Empty]");
  EXPECT_EQ(INIFindHeaderIndex(t, 3), nullptr);

  EXPECT_TRUE(INIFindHeaderNumVal(t, "[Sound]", "music", &value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(INIFindHeaderNumVal(t, "[Sound]", "voices", &value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(INIFindHeaderNumVal(t, "[Sound]", "gain", &value));
  EXPECT_EQ(value, -7);

  // Searches the other way round, from a number to the entry that holds it: -7 leads back to the
  // Gain line.
  const char* gain = INIFindHeaderStrDesc(t, "[Sound]", -7);
  ASSERT_NE(gain, nullptr);
  EXPECT_TRUE(INICompareEntryStr(gain, "GAIN"));
}

INSTANTIATE_TEST_SUITE_P(Eol, IniLineEnds, ::testing::Values("\r\n", "\n", "\r"));

TEST(IniScan, EntryValues) {
  const struct {
    const char* word;
    int32_t value;
  } cases[] = {
      {"TRUE", 1}, {"False", 0}, {"-7", -7}, {"+12x", 12}, {"abc", 0},
      {"= 33", 33}, {"99999999999999999999", INT32_MAX}, {"-99999999999999999999", INT32_MIN},
  };
  // Digits are read up to the first other character, so "+12x" gives 12 and "abc" gives 0. A
  // leading "=" is passed over, and numbers too large for 32 bits stop at the nearest limit.
  for (const auto& c : cases) EXPECT_EQ(INIGetEntryNumVal(c.word), c.value) << c.word;
  EXPECT_EQ(INIGetEntryNumVal(nullptr), 0);
}

TEST(IniScan, WordsOnALine) {
  const char* line = "key = value  more # note\r\nnext";
  const char* w = ININextWord(line);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::string(w, 5), "value");
  w = ININextWord(w);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::string(w, 4), "more");
  EXPECT_EQ(ININextWord(w), nullptr);  // a comment follows
  EXPECT_EQ(ININextWord("last"), nullptr);

  const char* s = ININextWordS("a:b", ':');
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(*s, 'b');
  // The set replaces "=", which becomes a word character.
  const char* set = "a=b c";
  // A blank still parts words under the new set, so "a=b" is one word and the next starts at
  // offset 4.
  EXPECT_EQ(ININextWordSS(set, ","), set + 4);
}

TEST(IniScan, CopyWordsAreBounded) {
  char small[4];
  const char* text = "  abcdefgh=next";
  // Four bytes hold three characters and the terminator. The result is where the word starts in
  // the source, after two blanks, not where the copy stopped.
  EXPECT_EQ(INICopyWord(text, small), text + 2);
  EXPECT_STREQ(small, "abc");

  char buf[32];
  INICopyWordS("=path;rest", buf, ';');
  EXPECT_STREQ(buf, "path");
  INICopyWordSS(" a=b,c", buf, ",");
  EXPECT_STREQ(buf, "a=b");
  // A null source must still empty the buffer, or "a=b" from the call before would pass for a
  // result.
  EXPECT_EQ(INICopyWord(nullptr, buf), nullptr);
  EXPECT_STREQ(buf, "");
}

TEST(IniScan, CopyWordEx) {
  const struct {
    const char* text;
    const char* word;
    const char* rest;  // null: the copy reached the end of the text
  } cases[] = {
      {"\"a b\" c", "a b", " c"},
      {"\"a,b\" c", "a", ",b\" c"},
      {"plain word", "plain", " word"},
      {"long\\\r\n  # skipped\r\nword rest", "longword", " rest"},
      {"unix\\\nword", "unixword", nullptr},
      {"end\\\r\n", "end", nullptr},
  };
  // Quotes keep blanks in a word but do not shield a separator from the given set, so the second
  // case ends at the comma. A backslash at a line's end joins the next line, with comment lines
  // between them skipped.
  for (const auto& c : cases) {
    char buf[32];
    const char* rest = INICopyWordExSS(c.text, buf, ",");
    EXPECT_STREQ(buf, c.word) << c.text;
    if (c.rest) {
      ASSERT_NE(rest, nullptr) << c.text;
      EXPECT_STREQ(rest, c.rest);
    } else {
      EXPECT_EQ(rest, nullptr) << c.text;
    }
  }
  char tiny[3];
  INICopyWordExSS("\"abcdef\"", tiny, ",");
  EXPECT_STREQ(tiny, "ab");
}

TEST(IniScan, LinesAndCharacters) {
  const char* text = "one\r\n\r\n   \r\n# c\r\n = \r\ntwo\r\n";
  // Passes over empty, blank and comment lines, and also the line that holds nothing but a
  // separator.
  const char* two = ININextLine(text);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(std::string(two, 3), "two");
  EXPECT_EQ(ININextLine(two), nullptr);
  const char* commented = "  # c\r\n  x";
  // Offset 7 is the start of the line after the comment; the two blanks before "x" are not
  // skipped.
  EXPECT_EQ(INIStartWord(commented), commented + 7);

  const char* last = "ab";
  const char* p = last + 1;
  INISkipChar(&p);
  EXPECT_EQ(p, nullptr);
  const char* empty = "";
  p = empty;
  INISkipChar(&p);  // never moves past the end
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(ININextChar("a#"), nullptr);
  EXPECT_EQ(ININextChar(""), nullptr);

  const char* words = "a,\r\n ,b";
  // Unlike the searches that stop at a line's end, this one goes on across it to reach "b".
  const char* b = ININextWordSSL(words, ",");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(*b, 'b');
  EXPECT_EQ(ININextWordSSL(b, ","), nullptr);
  const char* lead = " ,x";
  EXPECT_EQ(INIStartWordSSL(lead, ","), lead + 2);
  EXPECT_EQ(INIStartWordSSL(lead + 2, ","), lead + 2);
}

}  // namespace
