// The stored form of strings and the UTF-8 conversion.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "zvstring.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

// Takes its list by value because it adds the terminator that the constructor looks for.
ZVString Wide(Units units) {
  units.push_back(0);
  return ZVString(units.data());
}

Units UnitsOf(const ZVString& s) {
  Units u;
  for (int32_t i = 0; i < s.length(); ++i) u.push_back(s.charAt(i));
  return u;
}

// Goes through the static form of serialize, which accepts a null pointer, so that a missing
// string can be tested like the others. A return of 0 means success.
Bytes Stored(const ZVString* s) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_EQ(ZVString::serialize(s, out), 0);
  std::string b = os.str();
  return Bytes(b.begin(), b.end());
}

TEST(ZVStringStore, StoredForms) {
  ZVString abc("abc"), empty(""), wide = Wide({'A', 0x0141}), emptyWide = Wide({});
  // The literal is split because a hexadecimal escape takes as many hex digits as follow: written
  // in one piece, "a" and "b" would become part of the FE escape.
  ZVString marker("\xFF\xFE" "ab");
  struct Case {
    const char* what;
    const ZVString* s;
    Bytes want;
    int32_t storeSize;
  };
  // An 8-bit string is stored as its bytes and a zero byte. A 16-bit one begins with FF FE, then
  // has each unit low byte first and a two-byte zero: two units take 2 + 4 + 2 = 8 bytes. The text
  // that begins like the marker would be read back as 16-bit if stored plainly, so its four
  // characters take 2 + 8 + 2 = 12. A null pointer is stored like an empty string.
  const Case cases[] = {
      {"8-bit", &abc, {0x61, 0x62, 0x63, 0x00}, 4},
      {"empty", &empty, {0x00}, 1},
      {"null", nullptr, {0x00}, -1},
      {"16-bit", &wide, {0xFF, 0xFE, 0x41, 0x00, 0x41, 0x01, 0x00, 0x00}, 8},
      {"empty 16-bit", &emptyWide, {0xFF, 0xFE, 0x00, 0x00}, 4},
      // An 8-bit text that starts like the marker goes out 16-bit.
      {"8-bit FF FE", &marker, {0xFF, 0xFE, 0xFF, 0x00, 0xFE, 0x00, 0x61, 0x00, 0x62, 0x00, 0x00, 0x00}, 12},
  };
  for (const Case& c : cases) {
    Bytes got = Stored(c.s);
    EXPECT_EQ(got, c.want) << c.what;
    // A null pointer has no object to ask for its size.
    if (c.s) {
      EXPECT_EQ(c.s->binaryStoreSize(), static_cast<int32_t>(got.size())) << c.what;
    }
  }
}

TEST(ZVStringStore, ReadsBothKinds) {
  struct Case {
    std::string data;
    ZVCHAR_TYPE type;
    Units chars;
    int32_t posAfter;
  };
  // The lengths are given because the data holds zero bytes. FF alone is not a marker: when 41
  // follows instead of FE, both bytes belong to the text. The position afterwards shows that
  // reading ends right behind the terminator, with "xyz" or "z" still unread.
  const Case cases[] = {
      {std::string("\xFF\xFE\x41\x00\x00\x00", 6), ZVCHAR_16BIT, {'A'}, 6},
      {std::string("\xFF\x41\x00", 3), ZVCHAR_8BIT, {0xFF, 0x41}, 3},
      {std::string("\x00xyz", 4), ZVCHAR_8BIT, {}, 1},
      {std::string("q\x00z", 3), ZVCHAR_8BIT, {'q'}, 2},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.data);
    ibstream in(is);
    ZVString s("old");
    EXPECT_EQ(s.unserialize(in), 0);
    EXPECT_EQ(s.type(), c.type);
    EXPECT_EQ(UnitsOf(s), c.chars);
    EXPECT_EQ(in.tellg(), c.posAfter);
  }
}

TEST(ZVStringStore, RoundTripsAndStopsAfterTheTerminator) {
  ZVString longText;
  for (int i = 0; i < 600; ++i) longText.append(static_cast<char>('a' + i % 26));
  ZVString longWide = Wide(Units(700, 0x0416));
  ZVString marker("\xFF\xFE");
  for (const ZVString* s : {&longText, &longWide, &marker}) {
    std::ostringstream os;
    obstream out(os);
    s->serialize(out);
    // A number follows directly behind the string. If the reader took one byte too many or too
    // few, the value read back would be wrong.
    out.WriteLONG(0x12345678);
    std::istringstream is(os.str());
    ibstream in(is);
    ZVString back;
    EXPECT_EQ(back.unserialize(in), 0);
    // The string that looks like the marker comes back as 16-bit, so this equality has to compare
    // characters and not storage types.
    EXPECT_TRUE(back == *s);
    int32_t next = 0;
    EXPECT_EQ(in.ReadLONG(&next), 0);
    EXPECT_EQ(next, 0x12345678);
  }
}

TEST(ZVStringStore, CutDataLeavesTheStringEmpty) {
  // None of these has a complete terminator. In the 16-bit case a whole unit is present, yet the
  // text is still dropped.
  for (const std::string& data : {std::string("abc", 3), std::string("\xFF\xFE\x41\x00", 4), std::string("a", 1)}) {
    std::istringstream is(data);
    ibstream in(is);
    ZVString s("old");
    EXPECT_EQ(s.unserialize(in), kBStreamErrEOF);
    EXPECT_EQ(s.length(), 0);
  }
}

TEST(ZVStringStore, StoredTextLongerThanAStringCanHoldIsRefused) {
  // One character more than the limit, tried in both storage forms. The terminator is present, so
  // the failure is reported as a read error and not as the end of the data.
  const size_t tooLong = static_cast<size_t>(ZVString::kMaxCapacity) + 1;
  std::string wide("\xFF\xFE", 2);
  // The explicit count of 2 is needed to append the zero byte, the high half of the unit.
  for (size_t i = 0; i < tooLong; ++i) wide.append("a\0", 2);
  wide.append(2, '\0');
  for (const std::string& data : {std::string(tooLong, 'a') + '\0', wide}) {
    std::istringstream is(data);
    ibstream in(is);
    ZVString s("old");
    EXPECT_EQ(s.unserialize(in), kBStreamErrRead);
    EXPECT_EQ(s.length(), 0);
  }
}

TEST(ZVStringStore, UnserializeWide) {
  // The marker is optional here: with or without it the bytes are read as 16-bit units, so 41 00
  // is one 'A' and not the end of an 8-bit text.
  for (const std::string& data : {std::string("\xFF\xFE\x41\x00\x00\x00", 6), std::string("\x41\x00\x00\x00", 4)}) {
    std::istringstream is(data);
    ibstream in(is);
    ZVString s;
    EXPECT_EQ(s.unserializeWide(in), 0);
    EXPECT_TRUE(s.isWide());
    EXPECT_EQ(UnitsOf(s), Units{'A'});
  }
}

TEST(ZVStringStore, Utf8Table) {
  struct Case {
    Units units;
    Bytes utf8;
  };
  // The length of the encoded form follows the code: 0xE9 takes two bytes, 0x20AC three. The pair
  // D83D DE00 is one character, 0x1F600, and takes four, not three for each half.
  const Case cases[] = {
      {{0x00E9}, {0xC3, 0xA9}},
      {{0x20AC}, {0xE2, 0x82, 0xAC}},
      {{0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}},
      {{0xD800, 'A'}, {0xED, 0xA0, 0x80, 0x41}},  // a lone surrogate stands on its own
  };
  for (const Case& c : cases) {
    ZVString s = Wide(c.units);
    // Converts in place: the string now holds bytes in 8-bit storage and is marked as UTF-8.
    // fromUTF8 undoes both, and the units must match the ones it started from.
    s.toUTF8();
    EXPECT_TRUE(s.isUTF8());
    EXPECT_FALSE(s.isWide());
    EXPECT_EQ(Bytes(s.data(), s.data() + s.length()), c.utf8);
    EXPECT_TRUE(s.fromUTF8());
    EXPECT_FALSE(s.isUTF8());
    EXPECT_EQ(UnitsOf(s), c.units);
  }
  ZVString e("\xC3\xA9");
  // Decoding does not depend on an earlier toUTF8; it works on whatever bytes the string holds.
  e.fromUTF8();
  EXPECT_FALSE(e.isWide());  // back in 8-bit storage
  EXPECT_EQ(UnitsOf(e), Units{0xE9});
}

TEST(ZVStringStore, MalformedUtf8DecodesToReplacement) {
  struct Case {
    std::string bytes;
    Units want;
  };
  // Decoding goes on after a bad byte and still answers true. In E2 28 A1 only E2 is replaced; 28
  // is looked at again and kept as '(', and A1, with no lead byte before it, is replaced in turn.
  // The overlong C0 80 gives one replacement for each byte.
  const Case cases[] = {
      {"A\x80" "B", {'A', 0xFFFD, 'B'}},
      {"\xC0\x80", {0xFFFD, 0xFFFD}},            // overlong
      {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},   // missing continuation
      {"\xFF" "a", {0xFFFD, 'a'}},
  };
  for (const Case& c : cases) {
    ZVString s(c.bytes.c_str());
    EXPECT_TRUE(s.fromUTF8()) << c.bytes;
    EXPECT_EQ(UnitsOf(s), c.want) << c.bytes;
  }
  // A sequence that the end of the text cuts short leaves the text alone.
  ZVString cut("a\xE2\x82");
  EXPECT_FALSE(cut.fromUTF8());
  EXPECT_EQ(UnitsOf(cut), (Units{'a', 0xE2, 0x82}));
}

TEST(ZVStringStore, SerializeUtf8AndCharacters) {
  struct Case {
    ZVString s;
    Bytes utf8Form;
    Bytes chars;
  };
  // An 8-bit string is written with its bytes unchanged, so E9 stays one byte in both forms. The
  // bare characters have neither marker nor terminator, and 16-bit units go out low byte first:
  // 0x20AC becomes AC 20.
  const Case cases[] = {
      {Wide({0x20AC}), {0xE2, 0x82, 0xAC, 0x00}, {0xAC, 0x20}},
      {ZVString("\xE9"), {0xE9, 0x00}, {0xE9}},
      // Only the stored form guards the marker; the bare characters stay bytes.
      {ZVString("\xFF\xFE"), {0xFF, 0xFE, 0xFF, 0x00, 0xFE, 0x00, 0x00, 0x00}, {0xFF, 0xFE}},
  };
  for (const Case& c : cases) {
    std::ostringstream a, b;
    obstream outA(a), outB(b);
    EXPECT_EQ(c.s.serializeUTF8(outA), 0);
    EXPECT_EQ(c.s.serializeCharacters(outB), 0);
    std::string sa = a.str(), sb = b.str();
    EXPECT_EQ(Bytes(sa.begin(), sa.end()), c.utf8Form);
    EXPECT_EQ(Bytes(sb.begin(), sb.end()), c.chars);
  }
  std::istringstream is(std::string("\xE2\x82\xAC\x00", 4));
  ibstream in(is);
  ZVString s;
  EXPECT_EQ(s.unserializeUTF8(in), 0);
  EXPECT_EQ(UnitsOf(s), Units{0x20AC});
}

TEST(ZVStringStore, QuotedCharactersEscapeQuoteAndBackslash) {
  struct Case {
    const char* text;
    const char* want;
  };
  // The surrounding quotes are part of the output. A tab becomes a backslash and a t, and each
  // quote or backslash gets a backslash in front: the six characters of the last text become nine,
  // eleven with the quotes.
  const Case cases[] = {
      {"a\tb", "\"a\\tb\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\x\\\"", "\"C:\\\\x\\\\\\\"\""},
  };
  for (const Case& c : cases) {
    std::ostringstream os;
    obstream out(os);
    EXPECT_EQ(ZVString(c.text).serializeQuotedCharacters(out), 0);
    EXPECT_EQ(os.str(), c.want) << c.text;
  }
}

TEST(ZVStringStore, ConverterResultCodes) {
  const uint8_t cut[] = {0xE2, 0x82};
  const uint8_t* src = cut;
  uint16_t units[4];
  uint16_t* dst = units;
  // The converters move the caller's pointers past what they handled. A sequence cut short by the
  // end is not consumed, so the source still points at its first byte and a caller can continue
  // from there with more data.
  EXPECT_EQ(ConvertUTF8toUTF16(&src, cut + 2, &dst, units + 4), sourceExhausted);
  EXPECT_EQ(src, cut);

  const uint16_t pair[] = {0xD83D, 0xDE00};
  const uint16_t* src16 = pair;
  uint8_t bytes[3];
  uint8_t* dst8 = bytes;
  // The pair needs four bytes and only three are offered. No part of the character may be written,
  // so the target pointer stays at the start.
  EXPECT_EQ(ConvertUTF16toUTF8(&src16, pair + 2, &dst8, bytes + 3), targetExhausted);
  EXPECT_EQ(dst8, bytes);

  const uint32_t big[] = {0x1F600, 0x110000};
  const uint32_t* src32 = big;
  uint16_t out[4];
  dst = out;
  // 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00. 0x110000 lies past the last valid code and becomes FFFD without making the call
  // fail.
  EXPECT_EQ(ConvertUCS4toUTF16(&src32, big + 2, &dst, out + 4), conversionOK);
  EXPECT_EQ(Units(out, dst), (Units{0xD83D, 0xDE00, 0xFFFD}));

  const uint16_t back[] = {0xD83D, 0xDE00, 'x'};
  src16 = back;
  uint32_t cps[3];
  uint32_t* dst32 = cps;
  EXPECT_EQ(ConvertUTF16toUCS4(&src16, back + 3, &dst32, cps + 3), conversionOK);
  // The advanced target pointer marks the end of the output: three units give two codes, because
  // the pair is joined.
  EXPECT_EQ(std::vector<uint32_t>(cps, dst32), (std::vector<uint32_t>{0x1F600, 'x'}));

  const uint32_t one[] = {0x20AC};
  src32 = one;
  uint8_t eb[4];
  dst8 = eb;
  EXPECT_EQ(ConvertUCS4toUTF8(&src32, one + 1, &dst8, eb + 4), conversionOK);
  const uint8_t* s8 = eb;
  dst32 = cps;
  // Takes the end of the previous output as the end of its input, so just the bytes written there
  // are decoded.
  EXPECT_EQ(ConvertUTF8toUCS4(&s8, dst8, &dst32, cps + 3), conversionOK);
  EXPECT_EQ(cps[0], 0x20ACu);
}

}  // namespace
