#include "gs_stringformat.h"

#include <gtest/gtest.h>

#include <string>

#include "log_capture.h"

namespace {

std::string FormatText(const ZVString& s) { return std::string(s.data(), s.length()); }

}  // namespace

// Formats come from data: only a format whose conversions match the
// arguments is filled; anything else comes back as it is and is logged.
TEST(GSStringFormat, FillsOnlyFormatsThatMatchTheirArguments) {
  const ZVString hero("Gorm");
  struct Case {
    const char* format;
    std::initializer_list<GS_FormatArg> args;
    const char* expected;
    bool filled;
  };
  const Case cases[] = {
      {"%s (%d)", {hero, 7}, "Gorm (7)", true},
      {"%-6s|%+04d|%x", {"ab", 5, 255}, "ab    |+005|ff", true},
      {"100%% of %d", {3}, "100% of 3", true},
      {"no conversions", {}, "no conversions", true},
      {"%s", {7}, "%s", false},                // text conversion, integer argument
      {"%d", {"seven"}, "%d", false},          // and the other way round
      {"%d %d", {7}, "%d %d", false},          // too few arguments
      {"%d", {7, 8}, "%d", false},             // too many
      {"%n", {7}, "%n", false},                // would write through the argument
      {"%*d", {7}, "%*d", false},              // width taken from the arguments
      {"%1$d", {7}, "%1$d", false},            // positional
      {"%.3d", {7}, "%.3d", false},            // a precision
      {"%ld", {7}, "%ld", false},              // a size
      {"%f", {7}, "%f", false},                // not an integer or text
      {"%p", {7}, "%p", false},
      {"ends in %", {}, "ends in %", false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    ZVString out("old");
    EXPECT_EQ(GS_FormatString(&out, ZVString(c.format), c.args), c.filled) << c.format;
    EXPECT_EQ(FormatText(out), c.expected) << c.format;
    EXPECT_EQ(LogCapture::Text().find(c.format) != std::string::npos, !c.filled) << c.format;
  }
}

// 16-bit in-game strings keep their characters; a 16-bit text argument
// is filled in whole.
TEST(GSStringFormat, KeepsWideCharacters) {
  const unsigned short format[] = {0x3042, ' ', '%', 's', ' ', '%', 'd', 0};
  const unsigned short name[] = {'H', 0x00E9, 0x4E2D, 0};
  const ZVString wideName(name);
  ZVString out = GS_FormatString(ZVString(format), {wideName, 12});
  ASSERT_TRUE(out.isWide());
  const unsigned short expected[] = {0x3042, ' ', 'H', 0x00E9, 0x4E2D, ' ', '1', '2', 0};
  EXPECT_TRUE(out == ZVString(expected));
}

// The string written into may be the format itself.
TEST(GSStringFormat, FormatsInPlace) {
  ZVString s("%d gold");
  EXPECT_TRUE(GS_FormatString(&s, s, {40}));
  EXPECT_EQ(FormatText(s), "40 gold");
}
