/*
 * Checks the two directions of identifier text against each other, then the reading direction
 * alone on text that ZVIDToStr would not write.
 */
#include "zvidstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ZVIDStr, TextRoundTrip) {
  const struct {
    uint32_t id;
    const char* text;
  } cases[] = {
      {0x454C4954u, "TILE"},
      {0x41424331u, "'1CBA'"},
      {0x43424131u, "'1ABC'"},
      {5, "5"},
      {0xFFFFFFu, "16777215"},
      {0x204C4954u, "TIL "},
  };
  for (const auto& c : cases) {
    char buffer[11];
    // The filler makes a missing terminator show up in the string comparison below.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_STREQ(ZVIDToStr(c.id, buffer), c.text);
    EXPECT_EQ(StrToZVID(c.text), c.id) << c.text;
  }
  char buffer[11] = "junk";
  // All bits set is written as empty text, which reads back as 0. This value therefore cannot
  // stand in the round-trip table.
  EXPECT_STREQ(ZVIDToStr(0xFFFFFFFFu, buffer), "");
}

TEST(ZVIDStr, TextToIdentifier) {
  const struct {
    const char* text;
    uint32_t id;
  } cases[] = {
      {"TILE", 0x454C4954u},
      {"TILES", 0x454C4954u},  // the fifth character is ignored
      {"TIL", 0x204C4954u},
      {"123", 123},
      {"12ab", 12},
      {"''", 0x20202020u},
      {"\"T'I\"LE", 0x454C4954u},  // quotes do not count
      {"", 0},
      {"99999999999", 0x7FFFFFFFu},
      {"\xE9t\xE9", 0x20E974E9u},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToZVID(c.text), c.id) << c.text;
  EXPECT_EQ(StrToZVID(nullptr), 0u);
}
