/*
 * Checks the C-string helpers with the GLT_ prefix and, for escape codes, sets them beside the
 * copyTo methods of ZVString. Tables drive the escape, search and append checks: a row holds an
 * input with the results wanted, and its input or name is printed on failure so the row can be
 * found. The copy checks use small arrays, one of them prefilled with 'z', so that a write past
 * the limit shows. The pool checks follow one pointer through allocation, replacement and
 * clearing, so their steps depend on the order they stand in.
 */
#include "glt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Text(const ZVString& s) { return s.data(); }

// The escape forms of ZVString against the GLT_ forms: the quoted form escapes
// quotes and backslashes; expanding drops a lone backslash where GLT_ doubles
// it, so only GLT_ expand-then-collapse round-trips every text.
TEST(GLTTest, EscapeFormsAgainstZVString) {
  struct Case {
    const char* input;
    const char* zvQuoted;
    const char* zvExpanded;
    const char* zvCollapsed;
    const char* gltExpanded;
    const char* gltCollapsed;
  };
  // The row a\"b shows why ZVString cannot round-trip a backslash: expanding drops it and then
  // escapes the quote, which gives a\"b again, and collapsing that yields a"b. GLT_ doubles the
  // backslash first, so its collapse restores the input.
  const Case cases[] = {
      {"a\tb\r\n", "\"a\\tb\\r\\n\"", "a\\tb\\r\\n", "a\tb\r\n", "a\\tb\\r\\n", "a\tb\r\n"},
      {"a\"b", "\"a\\\"b\"", "a\\\"b", "a\"b", "a\\\"b", "a\"b"},
      {"a\\b", "\"a\\\\b\"", "ab", "a\\b", "a\\\\b", "a\\b"},
      {"a\\\"b", "\"a\\\\\\\"b\"", "a\\\"b", "a\"b", "a\\\\\\\"b", "a\"b"},
      {"a\\n\\\\", "\"a\\\\n\\\\\\\\\"", "an", "a\n\\", "a\\\\n\\\\\\\\", "a\n\\"},
      {"a\\x", "\"a\\\\x\"", "ax", "a\\x", "a\\\\x", "a\\x"},
      {"ab\\", "\"ab\\\\\"", "ab", "ab\\", "ab\\\\", "ab\\"},
  };
  for (const Case& c : cases) {
    ZVString in(c.input), out;
    in.copyToQuoted(out);
    EXPECT_EQ(Text(out), c.zvQuoted) << c.input;
    in.copyToExpandCodes(out);
    EXPECT_EQ(Text(out), c.zvExpanded) << c.input;
    in.copyToCollapseCodes(out);
    EXPECT_EQ(Text(out), c.zvCollapsed) << c.input;

    // The GLT_ copies get no size argument here, yet further down they stop at the end of a
    // five-byte array. Pass them a real array, as the bound comes from its type.
    char expanded[64], collapsed[64];
    GLT_StrCpy_ExpandCodes(expanded, c.input);
    EXPECT_STREQ(expanded, c.gltExpanded) << c.input;
    GLT_StrCpy_CollapseCodes(collapsed, c.input);
    EXPECT_STREQ(collapsed, c.gltCollapsed) << c.input;
    GLT_StrCpy_CollapseCodes(collapsed, expanded);
    EXPECT_STREQ(collapsed, c.input) << "GLT_ round trip";
    // Without this guard the rows holding a backslash would fail, since expanding has already lost
    // it.
    if (!std::strchr(c.input, '\\')) {
      ZVString back;
      in.copyToExpandCodes(out);
      out.copyToCollapseCodes(back);
      EXPECT_EQ(Text(back), c.input) << "ZVString round trip";
    }
  }
  // The target keeps its type: a 16-bit target stays 16-bit.
  const unsigned short wide[] = {0x0141, 0};
  ZVString target(wide);
  ZVString("x").copyToExpandCodes(target);
  EXPECT_EQ(target.type(), ZVCHAR_16BIT);
  EXPECT_EQ(target.length(), 1);
}

TEST(GLTTest, SequencesAndSearch) {
  struct Case {
    const char* name;
    long got, want;
  };
  // The skip rows subtract the array start from the returned pointer, so they count characters
  // stepped over. CR LF counts as one line end (2), LF CR stops after the LF (1). The search rows
  // give a position counted from 1, which leaves 0 free for "absent".
  const char crlf[] = "\r\nx", lfcr[] = "\n\rx", crcr[] = "\r\rx", x[] = "x", nul[] = "";
  const ZVString abc("abc");
  const Case cases[] = {
      {"EOL CR", GLT_IsEOL("\r"), 1},
      {"EOL LF", GLT_IsEOL("\n"), 2},
      {"EOL a", GLT_IsEOL("a"), 0},
      {"EOF NUL", GLT_IsEOF(""), 1},
      {"sequence count 0", GLT_IsSequenceChar("\r", 0, glt_eol_sequence), 0},
      {"skip CR LF", GLT_SkipEOL(crlf) - crlf, 2},
      {"skip LF then CR is two lines", GLT_SkipEOL(lfcr) - lfcr, 1},
      {"skip CR CR", GLT_SkipEOL(crcr) - crcr, 1},
      {"skip nothing", GLT_SkipEOL(x) - x, 0},
      {"skip NUL reads no further", GLT_SkipSequence(nul, 1, glt_eof_sequence) - nul, 1},
      {"char in text", GLT_CharInStr('c', "abc"), 3},
      {"char absent", GLT_CharInStr('d', "abc"), 0},
      {"ZVChar in string", GLT_CharInStr(ZVChar('b'), &abc), 1},
      {"ZVChar 0", GLT_CharInStr(ZVChar(0), &abc), 0},
      {"prefix", GLT_StrInStr("ab", "abc"), 1},
      {"not prefix", GLT_StrInStr("abc", "ab"), 0},
      {"empty prefix", GLT_StrInStr("", "ab"), 1},
      {"equal without case", GLT_StrEqu("Hello", "hELLO"), 1},
      {"no locale folding", GLT_StrEqu("\xE9", "\xC9"), 0},
      {"upper", GLT_ToUpper('a'), 'A'},
      {"upper of E9", GLT_ToUpper('\xE9'), '\xE9'},
      {"byte size", GLT_ByteSize("abc"), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  // The result points just past the first NUL, which is how a run of texts packed one after
  // another is walked.
  const char packed[] = "ab\0cd";
  EXPECT_EQ(*GLT_Skip(packed), 'c');
}

TEST(GLTTest, CopiesAreBoundedByTheirDestination) {
  struct Case {
    const char* name;
    const char* start;
    int size;
    const char* want;
  };
  // The size is that of the whole buffer with its NUL, not the room left: "ab" in 4 bytes has
  // space for just one more character.
  const Case appends[] = {
      {"fits", "ab", 4, "abc"},
      {"full destination gets nothing", "abc", 4, "abc"},
      {"room for all", "ab", 10, "abcd"},
  };
  for (const Case& c : appends) {
    char dst[16];
    std::strcpy(dst, c.start);
    GLT_Append(dst, "cd", c.size);
    EXPECT_STREQ(dst, c.want) << c.name;
  }
  // A destination without a NUL inside its size is left alone.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  GLT_Append(unterminated, "x", 4);
  EXPECT_EQ(std::memcmp(unterminated, "abcd", 4), 0);

  // The limit counts the NUL as well, so 3 gives "he" and 1 gives an empty text. With 0 there is
  // no room even for the NUL, and the 'z' must survive.
  char dst[8];
  std::memset(dst, 'z', sizeof dst);
  GLT_StrCpyLimit(dst, "hello", 3);
  EXPECT_STREQ(dst, "he");
  EXPECT_EQ(dst[3], 'z');
  GLT_StrCpyLimit(dst, "hello", 1);
  EXPECT_STREQ(dst, "");
  std::memset(dst, 'z', sizeof dst);
  GLT_StrCpyLimit(dst, "hello", 0);
  EXPECT_EQ(dst[0], 'z');

  char small[5];
  GLT_StrCpy(small, "longer than five");
  EXPECT_STREQ(small, "long");
  // An escape code is never cut in half at the end of the destination.
  GLT_StrCpy_ExpandCodes(small, "abc\t");
  EXPECT_STREQ(small, "abc");
  // The unknown code \q stays two characters and would need six bytes with its NUL. In five the
  // pair is left out whole, so no lone backslash ends the text.
  GLT_StrCpy_CollapseCodes(small, "abc\\q");
  EXPECT_STREQ(small, "abc");
}

TEST(GLTTest, PoolTexts) {
  char* text = GLT_AllocStr(4);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(GLT_AllocStr(-1), nullptr);

  // From here on the text belongs to holder; text itself must not be used after the first attach,
  // which may replace the block it points to.
  char* holder = text;
  EXPECT_TRUE(GLT_AttachCopy(&holder, "abc"));
  EXPECT_STREQ(holder, "abc");
  EXPECT_TRUE(GLT_AttachCopy(&holder, holder));  // its own text as source
  EXPECT_STREQ(holder, "abc");
  EXPECT_FALSE(GLT_AttachCopy(&holder, nullptr));
  EXPECT_EQ(holder, nullptr);

  char* other = GLT_AllocStr(1);
  GLT_DeallocStrAndClear(&other);
  EXPECT_EQ(other, nullptr);
  // Clearing a pointer that is already null, or passing no pointer, must do nothing.
  GLT_DeallocStrAndClear(&other);
  GLT_DeallocStrAndClear(nullptr);
  GLT_DeallocStr(nullptr);
}

}  // namespace
