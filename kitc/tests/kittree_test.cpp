// The kit tree the build made of datakit/.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <sstream>

#include "ge_playdata.h"
#include "gs_unitkinds.h"
#include "gsinifile.h"
#include "kit_fixture.h"
#include "kitdriver.h"
#include "kitlines.h"
#include "questdata.h"
#include "zvapp.h"
#include "zvcrc32.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"

namespace {

// Paths below the kit sources and the tree (appended, not concatenated: GCC
// 12 warns wrongly on a long literal plus a string).
std::string SourcePath(const std::string& rel) {
  std::string p = KITC_SOURCES;
  p.append("/").append(rel);
  return p;
}
std::string TreePath(const std::string& rel) {
  std::string p = KITC_TREE;
  p.append("/").append(rel);
  return p;
}

class KitTreeTest : public KitFolderTest {
 protected:
  // Every manifest line: the library's path, type and id, name.
  struct Line {
    std::string library;
    uint32_t type, id;
    std::string name;
  };
  // The tree's libraries, opened through the game's own folder search with
  // the data folder at the tree; CloseTree undoes it.
  std::map<std::string, ZVLibHeader*> OpenTree() {
    ZVLinuxApp_SetHomeOverride(mRoot.c_str());
    mSavedGame = gHostGame;
    gHostGame = "tlv_demo";
    gLinuxArgV0 = "tlv_demo";
    setenv("TLVDEMO_DATA", KITC_TREE, 1);
    ZVLinuxApp::Instance();
    EXPECT_STREQ(pLinuxDataDirectory, KITC_TREE);
    ZVLibManager_InitCommonProcessing();
    std::map<std::string, ZVLibHeader*> libraries;
    // Every library kit.txt names.
    std::vector<KitLine> kit;
    KitDiag diag;
    EXPECT_TRUE(KitReadLines("kit.txt", GetFile(SourcePath("kit.txt")), kit, diag));
    for (const KitLine& k : kit)
      if (k.words[0].text == "library")
        libraries[k.words[1].text] = ZVLibManager::Instance()->AddLibrary(k.words[1].text.c_str());
    return libraries;
  }
  void CloseTree() {
    ZVLibManager::SetInstance(nullptr);
    ZVApp::DeleteInstance();
    unsetenv("TLVDEMO_DATA");
    ZVLinuxApp_SetHomeOverride(nullptr);
    gHostGame = mSavedGame;
  }
  const char* mSavedGame = nullptr;

  static std::vector<Line> ManifestLines() {
    std::vector<Line> all;
    std::vector<KitLine> kit, lib;
    KitDiag diag;
    EXPECT_TRUE(KitReadLines("kit.txt", GetFile(SourcePath("kit.txt")), kit, diag));
    for (const KitLine& k : kit) {
      if (k.words[0].text != "library") continue;
      EXPECT_TRUE(KitReadLines("m", GetFile(SourcePath(k.words[2].text)), lib, diag));
      for (const KitLine& l : lib) {
        Line line{k.words[1].text, 0, 0, l.words[2].text == "-" ? "" : l.words[2].text};
        std::string why;
        EXPECT_TRUE(KitParseId(l.words[0], line.type, why));
        EXPECT_TRUE(KitParseId(l.words[1], line.id, why));
        all.push_back(line);
      }
    }
    return all;
  }
};

TEST_F(KitTreeTest, HoldsExactlyWhatItsListNames) {
  const std::string tree = KITC_TREE;
  auto files = Snapshot(tree);
  std::istringstream list(files["kit.lst"]);
  std::string path;
  size_t size = 0;
  std::string crc;
  int listed = 0;
  while (list >> path >> size >> crc) {
    ++listed;
    ASSERT_EQ(files.count(path), 1u) << path;
    const std::string& bytes = files[path];
    EXPECT_EQ(bytes.size(), size) << path;
    char hex[9];
    snprintf(hex, sizeof hex, "%08x", CalculateBufferCRC(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(crc, hex) << path;
    files.erase(path);
  }
  EXPECT_GE(listed, 4);
  files.erase("kit.lst");
  for (auto it = files.begin(); it != files.end();) it = it->first.back() == '/' ? files.erase(it) : std::next(it);
  EXPECT_TRUE(files.empty()) << files.begin()->first << " is not listed";

  // The tree is what kitc makes of the sources now.
  std::vector<KitOutput> outputs;
  KitDiag diag;
  ASSERT_TRUE(KitCompileAll(KITC_SOURCES, outputs, diag)) << diag.Text();
  for (const KitOutput& o : outputs) EXPECT_EQ(GetFile(TreePath(o.path)), o.bytes) << o.path;
}

// The short kit is the main kit but for its script file, its quest and
// the quest's texts: the two lists name the same outputs with the same
// bytes, those three aside.
TEST_F(KitTreeTest, TheShortTreeDiffersOnlyInItsScriptsAndQuest) {
  std::string shortTree = KITC_SHORT_TREE;
  auto lines = [](const std::string& text) {
    std::map<std::string, std::string> byPath;
    std::istringstream list(text);
    std::string path, rest;
    while (list >> path && std::getline(list, rest)) byPath[path] = rest;
    return byPath;
  };
  auto main = lines(GetFile(TreePath("kit.lst")));
  auto other = lines(GetFile(shortTree.append("/kit.lst")));
  for (const char* differs : {"data/kit.gpl", "quests/kit.q", "quests/kit.qdd"}) {
    SCOPED_TRACE(differs);
    ASSERT_EQ(main.count(differs), 1u);
    ASSERT_EQ(other.count(differs), 1u);
    EXPECT_NE(main[differs], other[differs]);
    main.erase(differs);
    other.erase(differs);
  }
  EXPECT_GT(main.size(), 4u);
  EXPECT_EQ(main, other);
}

// What the program reads from start-up to the main menu besides the
// libraries: the title and promotion pictures, and the track list, whose
// tracks 2, 3 and 6 the game plays.
TEST_F(KitTreeTest, HoldsTheStartUpFiles) {
  const std::string list = "\n" + GetFile(TreePath("kit.lst"));
  for (const char* path : {"data/titlepage.bmp", "data/promo01.bmp", "data/promo02.bmp", "data/promo03.bmp",
                           "data/promo04.bmp", "data/musictracks.txt"}) {
    EXPECT_NE(list.find(std::string("\n") + path + " "), std::string::npos) << path;
    if (std::string(path).find(".bmp") != std::string::npos) {
      EXPECT_EQ(GetFile(TreePath(path)).substr(0, 2), "BM") << path;
    }
  }
  std::vector<KitLine> tracks;
  KitDiag diag;
  ASSERT_TRUE(KitReadLines("musictracks.txt", GetFile(TreePath("data/musictracks.txt")), tracks, diag));
  EXPECT_GE(tracks.size(), 6u);
}

TEST_F(KitTreeTest, LibrariesOpenAndHoldEveryManifestLine) {
  const std::map<std::string, ZVLibHeader*> libraries = OpenTree();
  for (const auto& [path, lib] : libraries) {
    const std::string bytes = GetFile(TreePath(path));
    EXPECT_EQ(bytes.substr(0, 12), std::string("ZVLBPC  \x01\x00\x01\x00", 12)) << path;
    EXPECT_NE(lib, nullptr) << path;
  }
  for (const Line& l : ManifestLines()) {
    ZVLibHeader* lib = libraries.at(l.library);
    ASSERT_NE(lib, nullptr) << l.library;
    ZVLibDataEntry* e = lib->FindDataEntry(l.type, l.id, ZVLIB_BY_ID);
    ASSERT_NE(e, nullptr) << l.library << " " << KitIdText(l.type) << " " << KitIdText(l.id);
    EXPECT_EQ(std::string(e->Name() ? e->Name() : ""), l.name);
    EXPECT_GT(e->GetDataSize(), 0);
  }
  CloseTree();
}

std::string Narrow(const ZVString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i));
  return out;
}

// The game's reader, given the tree's options as start-up gives them, sets
// every key they hold. Each setting first holds a value no key gives; a key
// the table below lacks fails the test, so a new key brings its check.
TEST_F(KitTreeTest, GameReaderSetsEveryKeyOfTheOptions) {
  const struct {
    const char* key;
    void (*poison)();
    std::string (*read)();
  } settings[] = {
      {"PixWidth", [] { gPlayWidth = 1; }, [] { return std::to_string(gPlayWidth); }},
      {"PixHeight", [] { gPlayHeight = 1; }, [] { return std::to_string(gPlayHeight); }},
      {"PixDepth", [] { gPlayDepth = 1; }, [] { return std::to_string(gPlayDepth); }},
      {"QuestDirectory", [] { QuestData::SetQuestDirectory("-"); },
       [] { return Narrow(QuestData::GetQuestDirectory()); }},
      {"ConstructData1", [] { GSConstructData::Instance()->constructMargin = -1; },
       [] { return std::to_string(GSConstructData::Instance()->constructMargin); }},
  };
  const int32_t saved[] = {gPlayWidth, gPlayHeight, gPlayDepth, GSConstructData::Instance()->constructMargin};
  const ZVString savedQuests = QuestData::GetQuestDirectory();

  const std::map<std::string, ZVLibHeader*> libraries = OpenTree();
  ZVLibHeader* misc = libraries.at("data/miscdata.vrk");
  ASSERT_NE(misc, nullptr);
  ZVLibDataEntry* e = misc->FindDataEntry(ZVMakeID("DATA"), ZVMakeID("GOPT"), ZVLIB_BY_ID);
  ASSERT_NE(e, nullptr);
  std::string text(static_cast<size_t>(e->GetDataSize()), '\0');
  ASSERT_EQ(misc->LoadDataToPtr(e->GetDataOffset(), e->GetDataSize(), text.data()), 0);
  CloseTree();

  // The source's lines say which value each key must leave.
  std::vector<KitLine> lines;
  KitDiag diag;
  ASSERT_TRUE(KitReadLines("gopt", text.substr(0, text.find('\0')), lines, diag)) << diag.Text();
  ASSERT_FALSE(lines.empty());
  for (const auto& s : settings) s.poison();
  GSINIFile reader;
  reader.Parse_Buffer(text.c_str());
  for (const KitLine& l : lines) {
    ASSERT_EQ(l.words.size(), 2u) << l.raw;
    const auto* s = std::find_if(std::begin(settings), std::end(settings),
                                 [&](const auto& c) { return l.words[0].text == c.key; });
    ASSERT_NE(s, std::end(settings)) << l.words[0].text << " has no check here";
    EXPECT_EQ(s->read(), l.words[1].text) << l.words[0].text;
  }

  gPlayWidth = saved[0];
  gPlayHeight = saved[1];
  gPlayDepth = saved[2];
  GSConstructData::Instance()->constructMargin = saved[3];
  QuestData::SetQuestDirectory(savedQuests);
}

}  // namespace
