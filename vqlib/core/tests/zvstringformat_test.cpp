/*
 * Checks the printf-like formatter of ZVString, which writes into the string itself and returns
 * the number of characters it produced. A table covers single directives, each formatted over old
 * text and compared by result and count. The later tests cover full-width pointers, limits on
 * sizes taken from the format, 16-bit text and formats, and calls where the target is also the
 * format or an argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zvstring.h"

namespace {

// Keeps only the low byte of each unit, so tests that expect a 16-bit character look at charAt
// directly.
std::string Narrow(const ZVString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i));
  return out;
}

struct FormatCase {
  const char* name;
  ZVString result;
  int32_t count;
  const char* want;
};

template <class... Args>
FormatCase Fmt(const char* name, const char* want, const char* format, Args... args) {
  // The old text must be gone afterwards, which shows that printTo replaces the content rather
  // than adding to it.
  ZVString s("old text");
  int32_t count = s.printTo(format, args...);
  return {name, s, count, want};
}

TEST(ZVStringFormatTest, Directives) {
  // The h size keeps the low 16 bits of the argument: 65535 prints as -1 with %hd, and 65537 as 1
  // with %hu. A character that cannot continue a directive ends it and is printed as text, as in
  // "%5*d", which gives "*d". B and Z are the exception: they are consumed and print nothing.
  const FormatCase cases[] = {
      Fmt("mixed", "42-abc", "%d-%s", 42, "abc"),
      Fmt("width", "   42", "%5d", 42),
      Fmt("left", "42   |", "%-5d|", 42),
      Fmt("zero pad keeps the sign first", "-0042", "%05d", -42),
      Fmt("plus", "+7", "%+d", 7),
      Fmt("space sign", " 7", "% d", 7),
      Fmt("precision", "007", "%.3d", 7),
      Fmt("precision 0 of 0", "", "%.0d", 0),
      Fmt("precision cancels zero pad", "  007", "%05.3d", 7),
      Fmt("star width, negative is left", "7  |", "%*d|", -3, 7),
      Fmt("hex", "ff", "%x", 255),
      Fmt("hex alternate", "0XFF", "%#X", 255),
      Fmt("alternate drops 0x for zero", "0", "%#x", 0),
      Fmt("octal alternate", "010", "%#o", 8),
      Fmt("16-bit signed", "-1", "%hd", 65535),
      Fmt("16-bit unsigned", "1", "%hu", 65537),
      Fmt("64-bit", "-1234567890123", "%I64d", -1234567890123LL),
      Fmt("64-bit unsigned hex", "ffffffffffffffff", "%I64x", ~0ULL),
      Fmt("most negative", "-2147483648", "%d", INT32_MIN),
      Fmt("I not 64 is literal", "I32d", "%I32d", 5),
      Fmt("null text", "(null)", "%s", static_cast<const char*>(nullptr)),
      Fmt("text precision", "he", "%.2s", "hello"),
      Fmt("char low byte", "A", "%c", 0x141),
      Fmt("percent", "100%", "100%%"),
      Fmt("unknown ends directive", "t", "%t"),
      Fmt("star after width", "*d", "%5*d", 3),
      Fmt("float precision honoured", "3.14", "%.2f", 3.14159),
      Fmt("float default", "3.141590", "%f", 3.14159),
      Fmt("float sign before zeros", "-0001.500000", "%012f", -1.5),
      Fmt("float width", "   -1.500000", "%12f", -1.5),
      Fmt("float exponent", "1.50E+00", "%.2E", 1.5),
      Fmt("no conversion of their own", "[]", "[%5B%Z]"),
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Narrow(c.result), c.want) << c.name;
    EXPECT_EQ(c.count, static_cast<int32_t>(std::string(c.want).size())) << c.name;
  }
}

TEST(ZVStringFormatTest, PointersAreFullWidth) {
  ZVString s;
  // Pointers are written with at least eight hexadecimal digits, in capitals.
  s.printTo("%p", reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(Narrow(s), "00001234");
  // Needs more than 32 bits on purpose: cut to 32 bits it would print as 3456789A.
  void* high = reinterpret_cast<void*>(static_cast<uintptr_t>(0x123456789AULL));
  s.printTo("%#p", high);
  EXPECT_EQ(Narrow(s), "0X123456789A");
}

TEST(ZVStringFormatTest, DirectivesFromDataStayInBounds) {
  ZVString s;
  // Precisions and widths are clamped: no buffer overrun, no huge string.
  EXPECT_EQ(s.printTo("%.600d", 7), 500);
  // The precision of 600 is held to 500, so 499 zeros come before the 7. The floating-point case
  // adds one digit and the point to its 500 places, hence 502.
  EXPECT_EQ(s.charAt(499), '7');
  EXPECT_EQ(s.printTo("%.600f", 1.0), 502);
  EXPECT_EQ(s.printTo("%99999999999d", 1), 4096);
  // A negative star width means left alignment with the width made positive, but INT32_MIN has no
  // positive counterpart in 32 bits. The result must still be held to 4096.
  EXPECT_EQ(s.printTo("%*d", INT32_MIN, 1), 4096);
  // %n writes nothing through its argument and prints nothing.
  int32_t sink = 12345;
  EXPECT_EQ(s.printTo("ab%nc", &sink), 3);
  EXPECT_EQ(Narrow(s), "abc");
  EXPECT_EQ(sink, 12345);
  // A format that ends inside a directive or a size stops cleanly.
  EXPECT_EQ(s.printTo("x%"), 1);
  EXPECT_EQ(s.printTo("x%I6"), 3);
  EXPECT_EQ(Narrow(s), "xI6");
}

TEST(ZVStringFormatTest, SixteenBitText) {
  const unsigned short wideText[] = {0x0141, 0};
  ZVString wide(wideText);
  ZVString s;
  // One wide argument makes the whole result 16-bit, the brackets from the 8-bit format included.
  s.printTo("[%s]", wide._trueDataPtr());
  EXPECT_EQ(s.type(), ZVCHAR_16BIT);
  EXPECT_EQ(s.length(), 3);
  EXPECT_EQ(s.charAt(1), 0x0141);

  const unsigned short abText[] = {'a', 'b', 0};
  ZVString ab(abText);
  s.printTo("%5s", ab._trueDataPtr());
  // The string was 16-bit after the previous call. Since each unit of the new text fits in a byte,
  // the result is 8-bit again.
  EXPECT_EQ(s.type(), ZVCHAR_8BIT);
  EXPECT_EQ(Narrow(s), "   ab");

  // A 16-bit format: every unit is a character, the I64 size included.
  const unsigned short format[] = {0x0141, '%', 'I', '6', '4', 'd', 0};
  ZVString wideFormat(format);
  EXPECT_EQ(s.printTo(&wideFormat, 5LL), 2);
  EXPECT_EQ(s.charAt(0), 0x0141);
  EXPECT_EQ(s.charAt(1), '5');
}

TEST(ZVStringFormatTest, TargetsAndFormatsMayOverlap) {
  ZVString s("x=");
  EXPECT_EQ(s.printToAppended("%d", 5), 1);
  EXPECT_EQ(Narrow(s), "x=5");
  // The argument is the string's own text, "x=5", which must be read before the append changes or
  // moves it. Only the 20 characters added are counted: 17 spaces and the text.
  EXPECT_EQ(s.printToAppended("%20s", s._trueDataPtr()), 20);  // its own buffer as argument
  EXPECT_EQ(Narrow(s), "x=5                 x=5");
  ZVString f("<%d>");
  // The format has to be read in full although the result replaces it.
  EXPECT_EQ(f.printTo(&f, 9), 3);  // the string is its own format
  EXPECT_EQ(Narrow(f), "<9>");
  // A null format writes nothing, returns 0 and, unlike an empty result, leaves the old text in
  // place.
  EXPECT_EQ(f.printTo(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(Narrow(f), "<9>");
}

}  // namespace
