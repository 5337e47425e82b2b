/*
 * Exercises ZVString from the outside: how its storage grows, widens from 8-bit to 16-bit and is
 * shared or kept apart between strings, and how text is compared, converted, cut and copied out.
 * Two helpers carry most checks: one builds 16-bit strings from units, the other reads any string
 * back unit by unit, so results of both types compare against the same kind of list. Buffer
 * addresses are compared where the point is whether a string kept, replaced or copied its storage.
 * Misuse that ends the process is checked last, in death tests.
 */
#include "zvstring.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "rw/cstring.h"

namespace {

// The characters of a string, whatever its type.
std::vector<ZVChar> Chars(const ZVString& s) {
  // Reads through charAt because data() stops the process on a 16-bit string.
  std::vector<ZVChar> out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(s.charAt(i));
  return out;
}

// Adds the terminator that the constructor needs to find the end of the text, since it gets only a
// pointer. A zero among the units would end the string early.
ZVString Wide(std::initializer_list<ZVChar> units) {
  std::vector<unsigned short> v(units);
  v.push_back(0);
  return ZVString(v.data());
}

TEST(ZVStringTest, GrowthAndWidening) {
  ZVString s;
  EXPECT_EQ(s.type(), ZVCHAR_8BIT);
  EXPECT_EQ(s.capacity(), 0);
  // Appending takes spare room: 3 characters get a capacity of 15. The next 13 bring the length to
  // 16, which no longer fits, and the capacity becomes 30. The terminator is not counted in either
  // number.
  s.append("abc");
  EXPECT_EQ(s.length(), 3);
  EXPECT_EQ(s.capacity(), 15);
  s.append("defghijklmnop");
  EXPECT_EQ(s.length(), 16);
  EXPECT_EQ(s.capacity(), 30);

  ZVString narrow("ab");
  // 0x00E9 still fits in one byte, so the string stays 8-bit; 0x0141 does not, and converts the
  // characters already there as well.
  narrow.append(ZVChar(0x00E9));
  EXPECT_EQ(narrow.type(), ZVCHAR_8BIT);
  ZVString widened("ab");
  widened.append(ZVChar(0x0141));
  EXPECT_EQ(widened.type(), ZVCHAR_16BIT);
  EXPECT_EQ(Chars(widened), (std::vector<ZVChar>{'a', 'b', 0x0141}));

  s = "hello";  // assignment sizes the buffer exactly
  EXPECT_EQ(s.capacity(), 5);
  const char* buffer = s._trueDataPtr();
  s = "world";
  EXPECT_EQ(s._trueDataPtr(), buffer);  // same length and type: same buffer
}

TEST(ZVStringTest, AppendForms) {
  // Static so that the lambdas below can use it without a capture; only a lambda that captures
  // nothing converts to the plain function pointer in Case.
  static const unsigned char zeros[] = {'a', 0, 'b', 0};
  struct Case {
    const char* name;
    ZVString (*make)();
    std::vector<ZVChar> want;
  };
  // The two numbers of a ranged append are a start and an end, not a count. From 2 to 10 in
  // "abcdef" gives "cdef", because the end is held to the text; 4 to 2 gives nothing; a start of
  // -5 is taken as 0.
  const Case cases[] = {
      {"counted drops a final zero", [] { return ZVString().append(reinterpret_cast<const unsigned char*>("ab"), 3); },
       {'a', 'b'}},
      {"counted keeps inner zeros", [] { return ZVString().append(zeros, 4); }, {'a', 0, 'b'}},
      {"ranged", [] { return ZVString().append(reinterpret_cast<const unsigned char*>("abcdef"), 2, 10); },
       {'c', 'd', 'e', 'f'}},
      {"ranged empty", [] { return ZVString().append(reinterpret_cast<const unsigned char*>("abcdef"), 4, 2); }, {}},
      {"ranged negative start", [] { return ZVString().append(reinterpret_cast<const unsigned char*>("abc"), -5, 2); },
       {'a', 'b'}},
      {"repeated char", [] { return ZVString("x").append('-', 3); }, {'x', '-', '-', '-'}},
      {"repeated char none", [] { return ZVString("x").append('-', -2); }, {'x'}},
      {"8-bit into 16-bit", [] { return Wide({0x0141}).append("ab"); }, {0x0141, 'a', 'b'}},
  };
  for (const Case& c : cases) EXPECT_EQ(Chars(c.make()), c.want) << c.name;
}

TEST(ZVStringTest, SixteenBitTextWidensByTheWholeText) {
  const unsigned short text[] = {'a', 'b', 'c', 'd', 0x0400, 0};
  ZVString part("x");
  part.append(text, 0, 2);  // only units below 256 appended...
  EXPECT_EQ(part.type(), ZVCHAR_16BIT);  // ...but the text holds a wide one
  EXPECT_EQ(Chars(part), (std::vector<ZVChar>{'x', 'a', 'b'}));

  const unsigned short small[] = {'a', 'b', 0};
  ZVString narrow("x");
  narrow.append(small);  // bare 16-bit text that fits goes in as bytes...
  EXPECT_EQ(narrow.type(), ZVCHAR_8BIT);
  narrow.append(ZVString(small));  // ...but a 16-bit string always widens
  EXPECT_EQ(narrow.type(), ZVCHAR_16BIT);
  EXPECT_EQ(Chars(narrow), (std::vector<ZVChar>{'x', 'a', 'b', 'a', 'b'}));

  // A counted append never loses a wide unit behind an inner zero.
  const unsigned short hidden[] = {'a', 0, 0x0141};
  ZVString counted;
  counted.append(hidden, 3);
  EXPECT_EQ(Chars(counted), (std::vector<ZVChar>{'a', 0, 0x0141}));
}

TEST(ZVStringTest, AppendingOwnTextSurvivesGrowth) {
  ZVString s("abcdefghijklmnop");  // capacity 16: the append must grow
  // The source lies in the buffer that this append has to replace, so the characters must be taken
  // before the old buffer is given up.
  s.append(s.data(), 4);
  EXPECT_STREQ(s.data(), "abcdefghijklmnopabcd");
  // Source and target overlap here: the 17 characters from index 3 on move to the front of the
  // same string.
  s.copyFrom(s.data() + 3);
  EXPECT_STREQ(s.data(), "defghijklmnopabcd");
}

TEST(ZVStringTest, CompareAndSearch) {
  const ZVString abc("abc"), hello("hello"), e9("\xE9"), helloWide = Wide({'h', 'e', 'l', 'l', 'o'});
  struct Case {
    const char* name;
    int got, want;
  };
  // Comparison answers -1, 0 or 1, and a search answers a position or -1. Without ignoreCase the
  // codes decide, so "Abc" (0x41) sorts before "abc" (0x61). With it only the letters A to Z are
  // folded: E9 and C9 stay different. An empty pattern is found at the start position itself, and
  // a negative start finds nothing.
  const Case cases[] = {
      {"ignore case abc/ABD", abc.compareTo("ABD", ZVString::ignoreCase), -1},
      {"longer sorts after", abc.compareTo("ab"), 1},
      {"prefix sorts first", ZVString("ab").compareTo("abc"), -1},
      {"exact case", ZVString("Abc").compareTo("abc"), -1},
      {"no locale: E9 vs C9", e9.compareTo("\xC9", ZVString::ignoreCase), 1},
      {"equal ignoring case", ZVString("HeLLo").compareTo(hello, ZVString::ignoreCase), 0},
      {"16-bit vs 8-bit", helloWide.compareTo(hello), 0},
      {"index lo", hello.index("lo"), 3},
      {"index lo from 4", hello.index("lo", 4), -1},
      {"index LO ignoring case", hello.index("LO", 0, ZVString::ignoreCase), 3},
      {"index empty pattern", hello.index("", 2), 2},
      {"index negative start", hello.index("h", -1), -1},
      {"index in 16-bit", helloWide.index("lo"), 3},
      {"first l", hello.first('l'), 2},
      {"first none", hello.first('z'), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  // The low byte of 0x0141 is 0x41, the code of 'A'. A comparison that narrowed the unit first
  // would call the two equal.
  const unsigned short wideL[] = {0x0141, 0};
  EXPECT_FALSE(ZVString("A") == wideL);
  EXPECT_TRUE(helloWide == hello);
  const unsigned short wideA[] = {0x0141, 0};
  // The search starts right at the 'A' that the low byte of the pattern would match.
  EXPECT_EQ(ZVString("xA").index(wideA, 1), -1);  // a wide pattern never matches a byte
}

TEST(ZVStringTest, TypeConversionAndCase) {
  ZVString s = Wide({'A', 0x0141});
  // False reports a lost character, not a refusal: the string is converted all the same, and
  // 0x0141 keeps only its low byte 0x41, giving "AA". The second call finds the string already
  // 8-bit and loses nothing.
  EXPECT_FALSE(s.setType(ZVCHAR_8BIT));
  EXPECT_EQ(std::string(s.data()), "AA");
  EXPECT_TRUE(s.setType(ZVCHAR_8BIT));

  ZVString mixed = Wide({'a', 0x0101, 0xE9});
  // Case conversion changes ASCII letters only, so neither 0x0101 nor 0xE9 is touched, whatever
  // the storage type.
  mixed.toUpper();
  EXPECT_EQ(Chars(mixed), (std::vector<ZVChar>{'A', 0x0101, 0xE9}));
  EXPECT_EQ(ZVString::towupper(0x0101), 0x0101);
  EXPECT_EQ(ZVString::towupper(0x61), 0x41);
  ZVString upper("MiXed");
  upper.toLower();
  EXPECT_STREQ(upper.data(), "mixed");
}

TEST(ZVStringTest, ResizeRemoveShift) {
  ZVString s("abc");
  // Growing fills the new places with spaces, and shrinking cuts the text at the new length.
  s.resize(6);
  EXPECT_STREQ(s.data(), "abc   ");
  s.resize(1);
  EXPECT_STREQ(s.data(), "a");

  ZVString r("abcd");
  // A count that runs past the end removes just what is there. Without a count one character goes,
  // and a position outside the text, 7 or -1 below, changes nothing.
  r.remove(1, 10);
  EXPECT_STREQ(r.data(), "a");
  ZVString r1("abcd");
  r1.remove(1);
  EXPECT_STREQ(r1.data(), "acd");
  r1.remove(7);
  r1.remove(-1);
  EXPECT_STREQ(r1.data(), "acd");

  ZVString g("abcd");
  // Room has to be made first, because shift does not grow the buffer; without enough room it
  // stops the process.
  g.capacity(10);
  // Four units move from index 1 to index 3: "bcd" and the terminator, which lands at index 6 and
  // so sets the length. Moving the same four back puts it at index 4 again.
  g.shift(1, 3, 4);  // opens a gap of two (the terminator moves along)
  EXPECT_EQ(g.length(), 6);
  g.shift(3, 1, 4);  // and closes it again
  EXPECT_STREQ(g.data(), "abcd");
}

TEST(ZVStringTest, CopyingOut) {
  ZVString hello("hello");
  unsigned char bytes[8];
  // The size counts the terminator, so 4 leaves room for "hel". Cutting the text short still
  // answers true.
  EXPECT_TRUE(hello.copyTo(bytes, 4));
  EXPECT_STREQ(reinterpret_cast<char*>(bytes), "hel");
  // Overwrites the 'h' so that the zero found afterwards must come from the next call, which has
  // room for the terminator alone.
  bytes[0] = 'x';
  hello.copyTo(bytes, 1);
  EXPECT_EQ(bytes[0], 0);

  ZVString wide = Wide({'A', 0x0141});
  // Here false means that a unit did not fit into a byte; the size of 8 would have been enough.
  EXPECT_FALSE(wide.copyTo(bytes, 8));
  unsigned short units[3];
  EXPECT_TRUE(hello.copyTo(units, 3));
  EXPECT_EQ(units[0], 'h');
  EXPECT_EQ(units[2], 0);

  RWCString kit;
  EXPECT_FALSE(wide.copyTo(kit));
  // The copy is made even though it answers false: both characters arrive, one of them damaged.
  EXPECT_EQ(kit.length(), 2u);
  ZVString fromKit(RWCString("kit"));
  EXPECT_STREQ(fromKit.data(), "kit");

  std::ostringstream out;
  // Width applies to the next item only and is then reset, so the bar is not padded and the width
  // has to be set again for the second string. Alignment stays until it is changed.
  out.width(6);
  out << ZVString("ab") << '|';
  out << std::left;
  out.width(4);
  out << ZVString("cd") << '|';
  EXPECT_EQ(out.str(), "    ab|cd  |");
}

TEST(ZVStringTest, ConcatenationAndCopies) {
  const unsigned short wideL[] = {0x0141, 0};
  // Each half comes with its own type, and its length counts characters, not bytes: the single
  // unit 0x0141 has length 1. One 16-bit half makes the whole result 16-bit, with a capacity of
  // exactly 2 + 1.
  ZVString joined(reinterpret_cast<const char*>("ab"), 2, ZVCHAR_8BIT, reinterpret_cast<const char*>(wideL), 1,
                  ZVCHAR_16BIT);
  EXPECT_EQ(joined.type(), ZVCHAR_16BIT);
  EXPECT_EQ(joined.capacity(), 3);
  EXPECT_EQ(Chars(joined), (std::vector<ZVChar>{'a', 'b', 0x0141}));
  EXPECT_STREQ((ZVString("ab") + "cd").data(), "abcd");

  // The cast selects the constructor that takes a pointer to a string; a null pointer gives an
  // empty 8-bit string.
  ZVString copy(static_cast<const ZVString*>(nullptr));
  EXPECT_EQ(copy.type(), ZVCHAR_8BIT);
  EXPECT_TRUE(copy.isEmpty());
  ZVString wide(wideL), target("x");
  // Copying to another string hands over the type along with the text, so the 8-bit target becomes
  // 16-bit.
  wide.copyTo(target);
  EXPECT_EQ(target.type(), ZVCHAR_16BIT);
  ZVString moved(std::move(target));
  EXPECT_EQ(Chars(moved), (std::vector<ZVChar>{0x0141}));
}

TEST(ZVStringTest, Identifiers) {
  ZVString s;
  s.assignZVID(0x454C4954);
  EXPECT_STREQ(s.data(), "TILE");
  // An identifier whose top byte is zero is written as a decimal number.
  s.assignZVID(42);
  EXPECT_STREQ(s.data(), "42");
  // All bits set stands for no text: appending it adds nothing, while assigning it empties the
  // string.
  s.appendZVID(0xFFFFFFFF);
  EXPECT_STREQ(s.data(), "42");
  s.assignZVID(0xFFFFFFFF);
  EXPECT_TRUE(s.isEmpty());

  struct Case {
    ZVString text;
    uint32_t want;
  };
  // Quotes are skipped and short text is filled with spaces, so 'TIL' gets 0x20 as its top byte.
  // Text that starts with a digit is read as a number up to the first other character and stops at
  // 0x7FFFFFFF. A 16-bit string gives the same value as its 8-bit twin.
  const Case cases[] = {
      {ZVString("'TIL'"), 0x204C4954}, {ZVString("0042abc"), 42},         {ZVString(""), 0},
      {ZVString("AB"), 0x20204241},    {ZVString("'ABCD'"), 0x44434241},  {ZVString("99999999999"), 0x7FFFFFFF},
      {Wide({'T', 'I', 'L', 'E'}), 0x454C4954},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text.toZVID(), c.want) << c.text;
}

TEST(ZVStringTest, MultibyteCopy) {
  ZVString target("keep");
  EXPECT_TRUE(Wide({'a', 'b'}).copyToMBCS(target));
  EXPECT_EQ(target.type(), ZVCHAR_8BIT);
  EXPECT_STREQ(target.data(), "ab");
  // The process keeps the "C" locale, which refuses characters above 127.
  target = "keep";
  // Unlike copyTo, a failed conversion must leave the target as it was.
  EXPECT_FALSE(Wide({'a', 0x0141}).copyToMBCS(target));
  EXPECT_STREQ(target.data(), "keep");
}

using ZVStringDeathTest = ::testing::Test;

// A lent buffer is used in place and never freed (the sanitizer build would
// report freeing one), and no string takes it away from its lender.
TEST(ZVStringTest, LentBuffersStayWithTheirLender) {
  char buffer[8];
  {
    ZVString s;
    // Only 7 of the 8 bytes are offered as room; the last one is left for the terminator.
    s._lendBuffer(buffer, 7);
    s.append("abc");
    EXPECT_EQ(s._trueDataPtr(), buffer);
    s.append("defg");  // exactly the room
    EXPECT_EQ(s._trueDataPtr(), buffer);
    EXPECT_STREQ(s.data(), "abcdefg");
    s.append("h");  // past the room: a buffer of its own
    EXPECT_NE(s._trueDataPtr(), buffer);
    EXPECT_STREQ(s.data(), "abcdefgh");
  }
  {
    ZVString s;
    s._lendBuffer(buffer, 7);
    s.append("ab");
    // Moving normally passes the buffer on, but this one belongs to the lender and may be reused
    // at once, as the code below does. The new string therefore has to copy the text, and the
    // source still ends up empty.
    ZVString moved(std::move(s));
    EXPECT_NE(moved._trueDataPtr(), buffer);
    EXPECT_STREQ(moved.data(), "ab");
    EXPECT_EQ(s.length(), 0);
    ZVString assigned("xyz");
    ZVString again;
    again._lendBuffer(buffer, 7);
    again.append("cd");
    // Move assignment has to follow the same rule as the move constructor.
    assigned = std::move(again);
    EXPECT_NE(assigned._trueDataPtr(), buffer);
    EXPECT_STREQ(assigned.data(), "cd");
  }
  {
    ZVString s;
    s._lendBuffer(buffer, 7);
    s.append("ab");
    s.append(ZVChar(0x0141));  // widening moves the text out as well
    EXPECT_EQ(Chars(s), (std::vector<ZVChar>{'a', 'b', 0x0141}));
    ZVString source;
    source._lendBuffer(buffer, 7);
    source.append("q");
    ZVString copy(source);
    EXPECT_NE(copy._trueDataPtr(), buffer);
    EXPECT_STREQ(copy.data(), "q");
  }
}

TEST(ZVStringDeathTest, ProgrammingErrorsStop) {
  ZVString s("abc"), wide = Wide({0x0141});
  // Each death statement runs in a child process, so the strings are still intact for the next
  // one. Appending a string to itself stops, whereas appending a pointer into its own text is
  // allowed.
  EXPECT_DEATH(s.append(s), "debug_chk");
  EXPECT_DEATH(s.copyToQuoted(s), "debug_chk");
  EXPECT_DEATH((void)wide.data(), "debug_chk");
  // Four units moved to index 10 would reach index 13, past the buffer of a three-character
  // string.
  EXPECT_DEATH(s.shift(0, 10, 4), "debug_chk");  // the caller did not make room
}

}  // namespace
