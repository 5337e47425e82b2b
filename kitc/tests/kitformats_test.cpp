// Format lists: kitc refuses a string table whose entries the game's
// formatter would not fill with the listed arguments.

#include <gtest/gtest.h>

#include "kit_fixture.h"

namespace {

// A table of 90 entries after one comment line, so entry i is on line
// i + 2: 3 takes two integers, 86 one text, the rest are plain.
std::string Table(int32_t changed = -1, const std::string& text = "") {
  std::string t = "# in-game strings\n";
  for (int32_t i = 0; i < 90; ++i) {
    std::string entry = "Text " + std::to_string(i);
    if (i == 3) entry = "HP %d/%d";
    if (i == 86) entry = "Version %s";
    t += (i == changed ? text : entry) + "\n";
  }
  return t;
}

const char kList[] = "# formats\n3: int int\n86: text\n";

class KitFormatsTest : public KitFolderTest {
 protected:
  void SetUp() override {
    KitFolderTest::SetUp();
    Put("kit.txt", "library data/ui.vrk libs/ui.txt\n");
    Put("libs/ui.txt", "STRT GMTX - text/gmtx.str\n");
    Put("text/gmtx.str", Table());
    Put("text/gmtx.fmt", kList);
  }
};

TEST_F(KitFormatsTest, RefusesWhatTheGamesFormatterWouldNotFill) {
  const Run first = RunKitc();
  ASSERT_EQ(first.status, 0) << first.output;
  const auto before = Snapshot(mOut);
  const struct {
    const char* file;
    std::string text;
    const char* where;
  } cases[] = {
      // Entries against the list: at the entry's own line.
      {"text/gmtx.str", Table(86, "Version"), "text/gmtx.str:88: "},
      {"text/gmtx.str", Table(86, "Version %d"), "text/gmtx.str:88: "},
      {"text/gmtx.str", Table(3, "HP %d/%d %d"), "text/gmtx.str:5: "},
      {"text/gmtx.str", Table(3, "HP %d/%.2d"), "text/gmtx.str:5: "},
      {"text/gmtx.str", Table(10, "All 100% sure"), "text/gmtx.str:12: "},
      {"text/gmtx.str", Table(10, "100%% sure"), "text/gmtx.str:12: "},
      // The list itself: at its line.
      {"text/gmtx.fmt", std::string(kList) + "90: int\n", "text/gmtx.fmt:4: "},
      {"text/gmtx.fmt", std::string(kList) + "3: int int\n", "text/gmtx.fmt:4: "},
      {"text/gmtx.fmt", std::string(kList) + "7:\n", "text/gmtx.fmt:4: "},
      {"text/gmtx.fmt", std::string(kList) + "7: float\n", "text/gmtx.fmt:4: "},
      {"text/gmtx.fmt", std::string(kList) + "x7: int\n", "text/gmtx.fmt:4: "},
      {"text/gmtx.fmt", std::string(kList) + "99999999999: int\n", "text/gmtx.fmt:4: "},
      // No list: no entry is a format.
      {"text/gmtx.fmt", "", "text/gmtx.str:5: "},
  };
  for (const auto& c : cases) ExpectRefused(c.file, c.text, c.where, before);
}

}  // namespace
