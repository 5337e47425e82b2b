/*
 * Drives the tokenizer over text from plain strings, sized buffers, wide strings and streams, and
 * then the table that turns words into numbers. A token object keeps its place in the source: each
 * read moves on and replaces the string that GetStr returns, and an empty string means that no
 * token was found. Most tests loop until that happens, with a bound so that a reader that fails to
 * advance cannot hang them. Separators, comments and the handling of line ends are chosen anew at
 * each read.
 */
#include "zvtoken.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"

namespace {

// Keeps only the low byte of each character: 0x263A would come out as ":", so wide characters are
// checked through charAt instead.
std::string Narrow(const ZVString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i));
  return out;
}

// Every token up to the end of the text, joined with "|".
std::string AllTokens(const char* text, const char* seps, const char* comments, bool restOfLine = false,
                      bool noEscapes = false) {
  ZVString sepSet(seps), commentSet(comments);
  ZVToken token(text, 0);
  std::string out;
  for (int guard = 0; guard < 100; ++guard) {
    // A null set leaves the reader to its default separators or to no comments. The four flags
    // are, in order: stop at the line end, invert the set, take the rest of the line, and leave
    // escapes alone.
    token.Read(seps ? &sepSet : nullptr, comments ? &commentSet : nullptr, false, false, restOfLine, noEscapes);
    if (token.GetStr().length() == 0) break;
    if (!out.empty()) out += "|";
    out += Narrow(token.GetStr());
  }
  // Catches a loop that ended early, on an empty token in mid-text or at the bound.
  EXPECT_TRUE(token.IsEOF()) << text;
  return out;
}

TEST(Tokenizer, Tokens) {
  const struct {
    const char* text;
    const char* seps;
    const char* comments;
    bool restOfLine;
    bool noEscapes;
    const char* tokens;
  } cases[] = {
      {"a=b", nullptr, nullptr, false, false, "a=b"},
      {"a=b", " ,\t\r\n=", nullptr, false, false, "a|b"},
      {"one, two  three", nullptr, nullptr, false, false, "one|two|three"},
      {"\"hello, world\" next", nullptr, nullptr, false, false, "hello, world|next"},
      {"\"\" after", nullptr, nullptr, false, false, "after"},
      {"x\\ny\\tz\\101", nullptr, nullptr, false, false, "x\ny\tzA"},
      {"a\\qb \\\"c\\\\", nullptr, nullptr, false, false, "aqb|\"c\\"},
      {"a\\b", nullptr, nullptr, false, true, "a\\b"},
      {"# skipped line\r\nkept # tail\r\nlast", nullptr, "#", false, false, "kept|last"},
      {"two words\r\nnext line", nullptr, nullptr, true, false, "two words|next line"},
      {"long\\\r\n\r\ntoken", nullptr, nullptr, false, false, "longtoken"},
      {"abc", "abc", nullptr, false, false, ""},
  };
  // By default "=" belongs to a word. Escapes include octal, so \101 is 65, the letter A, while an
  // unknown one such as \q just loses its backslash. An escaped quote is a plain character and
  // opens no quoted token. Empty quotes yield no token, and the read goes on to the next word.
  for (const auto& c : cases) {
    EXPECT_EQ(AllTokens(c.text, c.seps, c.comments, c.restOfLine, c.noEscapes), c.tokens) << c.text;
  }
}

TEST(Tokenizer, InvertedSetsEndAtTheEnd) {
  ZVString letters("abc");
  ZVToken token("xxab-ca", 0);
  std::string out;
  for (int guard = 0; guard < 10; ++guard) {
    // Inverted, the set names the characters that make up a token and everything else separates:
    // "xx" is skipped, "ab" ends at the dash, and "ca" ends with the text.
    token.Read(&letters, nullptr, false, true);
    if (token.GetStr().length() == 0) break;
    out += Narrow(token.GetStr()) + "|";
  }
  EXPECT_EQ(out, "ab|ca|");
}

TEST(Tokenizer, StopAtLineEnd) {
  ZVToken token("a b\r\nc d", 0);
  const char* expected[] = {"a", "b", ""};
  for (const char* e : expected) {
    token.Read(nullptr, nullptr, true);
    EXPECT_EQ(Narrow(token.GetStr()), e);
  }
  EXPECT_TRUE(token.IsEOL());
  token.Read(nullptr, nullptr, true);  // stays at the line end
  EXPECT_EQ(token.GetStr().length(), 0);
  // Without the stop flag the same token object crosses the line end and clears its end-of-line
  // state.
  token.Read();
  EXPECT_EQ(Narrow(token.GetStr()), "c");
  EXPECT_FALSE(token.IsEOL());
}

TEST(Tokenizer, LineCounter) {
  const struct {
    const char* text;
    int32_t lines;
  } cases[] = {
      {"a\r\nb\r\nc", 3},
      {"a\nb\nc", 3},
      {"a\rb\rc", 3},
      {"# one\r\n# two\r\nc", 3},
      {"\n\n\nc", 4},
  };
  for (const auto& c : cases) {
    ZVToken token(c.text, 0);
    const ZVString hash("#");
    do {
      token.Read(nullptr, &hash);
    } while (token.GetStr().length() > 0 && !(token == "c"));
    EXPECT_EQ(token.GetLineCount(), c.lines) << c.text;
  }
}

TEST(Tokenizer, Sources) {
  // FF FE: 16-bit characters from the third byte on, low byte first.
  const char wide[] = {'\xFF', '\xFE', 'h', 0, 'i', 0, ' ', 0, 0x3A, 0x26, 0, 0};
  // After the two mark bytes the pairs are h, i, a blank and 0x3A 0x26, which makes 0x263A; a zero
  // pair ends the text.
  ZVToken fromBuffer(wide, sizeof wide);
  EXPECT_TRUE(fromBuffer.IsWide());
  fromBuffer.Read();
  EXPECT_EQ(Narrow(fromBuffer.GetStr()), "hi");
  fromBuffer.Read();
  ASSERT_EQ(fromBuffer.GetStr().length(), 1);
  EXPECT_EQ(fromBuffer.GetStr().charAt(0), 0x263A);

  const char bounded[] = {'a', ' ', 'b', 'X', 'Y'};
  // The buffer has no terminator, so the length alone must end the token before "X". A length of
  // 0, as used elsewhere here, reads up to the terminator.
  ZVToken cut(bounded, 3);
  cut.Read();
  cut.Read();
  EXPECT_EQ(Narrow(cut.GetStr()), "b");

  const unsigned short units[] = {'k', 0x263A, ' ', 'v', 0};
  ZVToken fromString(ZVString(units), 0);
  fromString.Read();
  EXPECT_EQ(fromString.GetStr().charAt(1), 0x263A);
  fromString.Read();
  EXPECT_EQ(Narrow(fromString.GetStr()), "v");

  std::istringstream text("first  second");
  ibstream in(text);
  ZVToken fromStream(&in, 4, ZVCHAR_8BIT);
  fromStream.Read();
  EXPECT_EQ(Narrow(fromStream.GetStr()), "first");
  // Peek leaves the character in place: the blank that ended the token is still there, and
  // skipping separators then passes both blanks.
  EXPECT_EQ(fromStream.Peek(), ' ');
  fromStream.SkipSeparators(nullptr, nullptr, false, false);
  EXPECT_EQ(fromStream.SkipChar(), 's');
}

TEST(Tokenizer, StreamExtraction) {
  std::istringstream text("  alpha, \"two words\"\r\nlast");
  ZVString s;
  std::vector<std::string> words;
  while (text >> s) words.push_back(Narrow(s));
  EXPECT_EQ(words, (std::vector<std::string>{"alpha", "two words", "last"}));
}

TEST(KeywordTable, Lookups) {
  // The entry with a null word ends the table. Two words share the value 1 so that the way back,
  // from value to word, has a choice to make.
  static const ZVTokenTranslateEntry kTable[] = {{"HELLO", 1}, {"x12", 5}, {"again", 1}, {nullptr, 0}};
  ZVTokenTranslateList list(kTable);
  const struct {
    const char* text;
    bool found;
    int32_t value;
  } cases[] = {
      {"hello", true, 1}, {"-12", true, -12}, {"+7", true, 7}, {"x12", true, 5},
      {"0x1F", true, 0},  {"nothing", false, 99}, {"99999999999", true, INT32_MAX},
  };
  // The table is tried as well as the number, so "x12" gives 5. Reading "0x1F" as decimal stops at
  // the x and gives 0, still as found. A word that is neither leaves the caller's 99 untouched.
  for (const auto& c : cases) {
    int32_t value = 99;
    EXPECT_EQ(list.TranslateTokenOrValue(c.text, &value), c.found) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  int32_t value = 0;
  // This lookup knows the table only, so a number is not accepted.
  EXPECT_FALSE(list.TranslateToken("-12", &value));
  ZVToken token("Hello", 0);
  token.Read();
  EXPECT_TRUE(list.TranslateToken(token, &value));

  // Of several words with one value, the first in the table is given.
  EXPECT_STREQ(list.MatchValue(1), "HELLO");
  EXPECT_EQ(list.MatchValue(3), nullptr);
  std::ostringstream written;
  {
    obstream out(written);
    // No word has the value 3, so nothing is written, and that is not an error; the text holds
    // only the word for 5.
    EXPECT_EQ(list.Write(out, 3), 0);
    EXPECT_EQ(list.Write(out, 5), 0);
  }
  EXPECT_EQ(written.str(), "x12");
}

}  // namespace
