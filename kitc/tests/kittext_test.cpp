#include <gtest/gtest.h>

#include "ge_playdata.h"
#include "gsinifile.h"
#include "kitdriver.h"
#include "questdata.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"
#include "zvxml.h"
#include "zvxmlparser.h"

namespace {

constexpr uint32_t kDATA = ZVMakeID("DATA");
constexpr uint32_t kSTRT = ZVMakeID("STRT");

bool Compile(const std::string& path, uint32_t type, const std::string& text, std::string& bytes, KitDiag& diag) {
  KitResourceSet none;
  KitSource src;
  src.path = path;
  src.text = text;
  src.type = type;
  src.id = 1;
  src.lookup = &none;
  std::vector<KitResource> out;
  if (!KitCompileResources(src, out, diag)) return false;
  EXPECT_EQ(out.size(), 1u);
  bytes = out.empty() ? "" : out[0].bytes;
  return true;
}

std::string Compiled(const std::string& path, uint32_t type, const std::string& text) {
  std::string bytes;
  KitDiag diag;
  EXPECT_TRUE(Compile(path, type, text, bytes, diag)) << diag.Text();
  return bytes;
}

std::string WithZero(const std::string& text) { return text + std::string(1, '\0'); }

TEST(KitTexts, IniTextGetsCrLfAndOneZeroAndReadsWithTheGameReader) {
  // Compiling runs the reader, which sets what it reads: put back after.
  const int32_t savedWidth = gPlayWidth, savedHeight = gPlayHeight, savedDepth = gPlayDepth;
  const ZVString savedQuests = QuestData::GetQuestDirectory();
  // Line feeds only, the last line without one; "=" parts a key from its
  // value, quotes keep a blank.
  const std::string bytes =
      Compiled("o.ini", kDATA, "PixWidth 640\nPixHeight=480\n# note\nQuestDirectory \"my quests\"");
  EXPECT_EQ(bytes, WithZero("PixWidth 640\r\nPixHeight=480\r\n# note\r\nQuestDirectory \"my quests\"\r\n"));
  gPlayWidth = 1;
  gPlayHeight = 1;
  QuestData::SetQuestDirectory("none");
  GSINIFile reader;
  reader.Parse_Buffer(bytes.c_str());
  EXPECT_EQ(gPlayWidth, 640);
  EXPECT_EQ(gPlayHeight, 480);
  EXPECT_TRUE(QuestData::GetQuestDirectory() == ZVString("my quests"));
  // CR LF and CR sources come out alike.
  EXPECT_EQ(Compiled("o.ini", kDATA, "PixWidth 1\r\nPixHeight 2\rPixDepth 8\r\n"),
            WithZero("PixWidth 1\r\nPixHeight 2\r\nPixDepth 8\r\n"));
  gPlayWidth = savedWidth;
  gPlayHeight = savedHeight;
  gPlayDepth = savedDepth;
  QuestData::SetQuestDirectory(savedQuests);
}

// The game's reader passes over what it does not know: each of these would
// leave a setting at its default without a word.
TEST(KitTexts, IniTextRefusesWhatTheGameReaderWouldPassOver) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"PixWidth 640\nPixHieght 480\n", "o.ini:2: unknown INI key \"PixHieght\""},
      {"PixWidth 640 480\n", "o.ini:1: the game's INI reader passes over \"480\": no key takes it"},
      {"PixWidth 640\n\nPixDepth 15\n", "o.ini:3: the game's INI reader refuses the value of \"PixDepth\""},
      // The key without a value takes the next line's key for it.
      {"PixWidth\nPixHeight 480\n", "o.ini:1: the game's INI reader refuses the value of \"PixWidth\""},
      {"QuestDirectory\nPixHeight 480\n", "o.ini:2: the game's INI reader passes over \"480\": no key takes it"},
      {"PixHeight 480\nPixWidth", "o.ini:2: the key \"PixWidth\" has no value"},
      // The reader skips comments only after a line end: this one would set
      // the width.
      {"# PixWidth 800\nPixHeight 480\n",
       "o.ini:1: a comment cannot open the text: the game's INI reader reads it as keys and values"},
      {"PixWidth 640\nXmlPath /etc/hosts\n",
       "o.ini:2: kitc does not take \"XmlPath\": the reader would open the file it names"},
  };
  for (const auto& c : cases) {
    std::string bytes;
    KitDiag diag;
    EXPECT_FALSE(Compile("o.ini", kDATA, c.text, bytes, diag)) << c.text;
    EXPECT_EQ(diag.Text(), c.message) << c.text;
  }
}

TEST(KitTexts, XmlTextEndsInALineEndAndOneZero) {
  for (const std::string text : {"<a>\n  <b>x</b>\n</a>", "<a>\n  <b>x</b>\n</a>\n"}) {
    const std::string bytes = Compiled("d.xml", kDATA, text);
    EXPECT_EQ(bytes, WithZero("<a>\n  <b>x</b>\n</a>\n"));
    ZvXml::ElementTag root(ZVString("Root"));
    ASSERT_EQ(ParseXmlBuffer(bytes.c_str(), &root), 0);
    EXPECT_FALSE(root.GetChild("a", 0)->GetChild("b", 0)->IsNull());
  }
}

std::string Narrow(const ZVString* s) {
  std::string out;
  for (int32_t i = 0; s && i < s->length(); ++i) out += static_cast<char>(s->charAt(i));
  return out;
}

TEST(KitTexts, StringTablesWithAndWithoutIds) {
  const struct {
    std::string text;
    int kind;
    std::vector<std::pair<uint32_t, std::string>> want;  // id (0 without) and text
  } cases[] = {
      {"first\n# comment\n\n  second, with comma\nthird \\t tab\n", 0,
       {{0, "first"}, {0, "second, with comma"}, {0, "third \t tab"}}},
      {"LABEL=TEXT, Quit the game?\nLABEL=5501, Yes\nLABEL=\"RED \", red\n", 2,
       {{ZVMakeID("TEXT"), "Quit the game?"}, {5501, "Yes"}, {ZVMakeID("RED "), "red"}}},
  };
  for (const auto& c : cases) {
    const std::string bytes = Compiled("s.str", kSTRT, c.text);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[3], c.kind) << c.text;
    ZVStringStrTbl table(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(table.GetCount(), static_cast<int32_t>(c.want.size()));
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(Narrow(table.GetIndexed(static_cast<int32_t>(i))), c.want[i].second);
      EXPECT_EQ(table.GetIndexedID(static_cast<int32_t>(i)), c.want[i].first);
      if (c.kind == 2) {
        EXPECT_EQ(Narrow(table.FindID(c.want[i].first)), c.want[i].second);
      }
    }
  }
  // "1ABC" quoted is a kit identifier the string-table reader cannot take:
  // it reads a leading digit as a number.
  std::string bytes;
  KitDiag diag;
  EXPECT_FALSE(Compile("s.str", kSTRT, "LABEL=TEXT, a\nLABEL=\"1ABC\", b\n", bytes, diag));
  EXPECT_EQ(diag.Text(), "s.str:2: the string-table reader takes this ID as 1");
}

}  // namespace
