/*
 * Checks the kit compiler at two levels: direct calls to its identifier, path and form functions,
 * and whole runs over a small kit on disk. The direct tests walk tables of input and expected
 * verdict. The run tests take the sources written by SetUp, and compare snapshots of the output
 * folder. Where a refused or failed run must change nothing, a successful run comes first, since
 * otherwise there would be no old tree to compare with.
 */
#include "kitdriver.h"

#include <gtest/gtest.h>

#include <set>

#include "kit_fixture.h"
#include "zvfourcc.h"

namespace {

// Numbers stop at 0xFFFFFF, which leaves the top byte zero, while four characters fill all four
// bytes. The two spellings therefore cannot yield the same identifier.
TEST(KitIds, FourCharactersOrASmallNumber) {
  const struct {
    const char* text;
    // Whether the source wrote the word in quotes; the quotes themselves are not in text. The flag
    // alone decides "1ABC" and "RED ", which pass quoted and fail bare.
    bool quoted;
    bool ok;
    uint32_t id;
  } cases[] = {
      {"TILE", false, true, ZVMakeID("TILE")},
      {"RED ", true, true, ZVMakeID("RED ")},
      {"1ABC", true, true, ZVMakeID('1', 'A', 'B', 'C')},  // quoted: four characters, not the number 1
      {"5501", false, true, 5501},
      {"16777215", false, true, 0xFFFFFFu},
      {"16777216", false, false, 0},  // 0x1000000
      {"99999999999", false, false, 0},
      {"ABCDE", false, false, 0},     // StrToZVID would keep "ABCD"
      {"ABC", false, false, 0},
      {"1ABC", false, false, 0},      // unquoted, StrToZVID would read 1
      {"RED ", false, false, 0},      // a blank only in quotes
      {"A\tBC", true, false, 0},
  };
  for (const auto& c : cases) {
    uint32_t id = 0;
    std::string why;
    EXPECT_EQ(KitParseId({c.text, c.quoted}, id, why), c.ok) << c.text;
    // The identifier is compared only on success, so the 0 in a refused row is a filler. A refusal
    // must give a reason instead.
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.text;
    } else {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
  // The text form reads back to the same identifier.
  for (uint32_t id : {ZVMakeID("TILE"), ZVMakeID("RED "), ZVMakeID('1', 'A', 'B', 'C'), 5501u}) {
    const std::string text = KitIdText(id);
    const bool quoted = text[0] == '"';
    uint32_t back = 0;
    std::string why;
    // KitParseId wants the characters without their quotes plus the flag, so substr(1, 4) cuts the
    // four characters out. 5501 has to come out bare: in quotes it would be read as the characters
    // '5', '5', '0', '1', another identifier.
    EXPECT_TRUE(KitParseId({quoted ? text.substr(1, 4) : text, quoted}, back, why)) << text;
    EXPECT_EQ(back, id) << text;
  }
}

// Each part between slashes must be non-empty and must not start with a dot, which rules out
// "data//x", "data/" and "../x.vrk". kit.lst is refused because the compiler writes its own list
// under that name.
TEST(KitPaths, LowerCaseRelativeInside) {
  const struct {
    const char* path;
    bool ok;
  } cases[] = {
      {"data/kitui.vrk", true}, {"wkp_profile.txt", true}, {"music/kit.wav", true},
      {"data/KitUI.vrk", false}, {"../x.vrk", false},    {"data/../x", false},
      {"/data/x.vrk", false},    {"data//x", false},      {"data/", false},
      {".hidden", false},        {"data/a b", false},     {"kit.lst", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(KitCheckOutputPath(c.path, why), c.ok) << c.path << ": " << why;
  }
}

TEST(KitForms, EveryFormIsReachableByPositionAndEnding) {
  std::set<std::string> endings;
  for (int32_t i = 0; i < KitFormCount(); ++i) {
    const KitForm* f = KitFormAt(i);
    ASSERT_NE(f, nullptr) << i;
    // The lookup must return the very same object, not just an equal one. If two forms shared an
    // ending, the lookup could return only one of them and the other would fail here.
    EXPECT_EQ(KitFindForm(f->ending), f) << f->ending;
    EXPECT_TRUE(endings.insert(f->ending).second) << f->ending << " twice";
  }
  // One position past the end gives null rather than a fault, so a caller may also walk the forms
  // until null.
  EXPECT_EQ(KitFormAt(KitFormCount()), nullptr);
  // Only these four endings are required; further forms do not break the test.
  for (const char* e : {".pal", ".str", ".ini", ".xml"}) EXPECT_EQ(endings.count(e), 1u) << e;
}

// A small kit with every form of this file's family and a copy.
class KitBuildTest : public KitFolderTest {
 protected:
  void SetUp() override {
    KitFolderTest::SetUp();
    Put("kit.txt",
        "# outputs\n"
        "library data/ui.vrk libs/ui.txt\n"
        "copy data/notes.txt text/notes.txt\n");
    // Each line gives type, identifier, name and source, with a dash where no name is given. The
    // four lines cover the palette, INI, XML and string table forms.
    Put("libs/ui.txt",
        "PALT PAL1 pal p/one.pal\n"
        "DATA GOPT gopt ini/opt.ini\n"
        "DATA XML1 - xml/data.xml\n"
        "STRT 5 - s/strings.str\n");
    // An entry is an index from 0 to 255 followed by three components; the last line also carries
    // a trailing option.
    Put("p/one.pal", "0 0 0 0\n16 10 20 30\n255 255 255 255 exclude\n");
    Put("ini/opt.ini", "PixWidth 640\nPixHeight 480\n");
    Put("xml/data.xml", "<?xml version=\"1.0\"?>\n<Root>\n  <Group/>\n</Root>\n");
    Put("s/strings.str", "LABEL=TEXT, first\nLABEL=7, second\n");
    Put("text/notes.txt", "notes\n");
  }
};

TEST_F(KitBuildTest, RefusesFaultsAtTheirLineAndLeavesTheTree) {
  ASSERT_EQ(RunKitc().status, 0);
  const auto before = Snapshot(mOut);
  const struct {
    const char* file;
    // A std::string because two rows hold a zero byte, at which a plain C string would end. Their
    // lengths are therefore given: 13 bytes for the first INI line, 3 for "Pix", 1 for the zero
    // and 11 for the rest make 28.
    std::string text;
    const char* where;  // the message's beginning
  } cases[] = {
      {"libs/ui.txt", "PALT PAL1 pal p/one.pal\nQQQQ 1 - p/one.pal\n", "libs/ui.txt:2: "},        // unknown type
      {"libs/ui.txt", "PALT ABCDE - p/one.pal\n", "libs/ui.txt:1: "},                          // five characters
      {"libs/ui.txt", "PALT 16777216 - p/one.pal\n", "libs/ui.txt:1: "},                       // 0x1000000
      {"libs/ui.txt", "PALT 1 - p/one.pal\n\nPALT 1 - p/one.pal\n", "libs/ui.txt:3: "},        // twice
      {"libs/ui.txt", "PALT 1 sixteen_chars_na p/one.pal\n", "libs/ui.txt:1: "},               // 16 characters
      {"libs/ui.txt", "PALT 1 - p/missing.pal\n", "libs/ui.txt:1: "},                          // no source
      {"libs/ui.txt", "STRT 1 - p/one.pal\n", "libs/ui.txt:1: "},                              // type not fitting
      {"kit.txt", "library data/UI.vrk libs/ui.txt\n", "kit.txt:1: "},                         // upper case
      {"kit.txt", "copy ../notes.txt text/notes.txt\n", "kit.txt:1: "},                        // ..
      {"kit.txt", "# x\ncopy /notes.txt text/notes.txt\n", "kit.txt:2: "},                     // leading /
      {"kit.txt", "copy a.txt text/notes.txt\ncopy a.txt text/notes.txt\n", "kit.txt:2: "},    // twice
      {"p/one.pal", "0 0 0 0\n256 1 2 3\n", "p/one.pal:2: "},                                  // index 256
      {"p/one.pal", "3 1 300 3\n", "p/one.pal:1: "},                                            // component 300
      {"p/one.pal", "3 1 2 3\n3 1 2 3\n", "p/one.pal:2: "},                                     // entry twice
      {"ini/opt.ini", std::string("PixWidth 640\nPix\0Height 480\n", 28), "ini/opt.ini:2: "},  // 00 in INI
      {"ini/opt.ini", "PixWidth 640\nPixHieght 480\n", "ini/opt.ini:2: unknown INI key"},         // no such key
      {"xml/data.xml", std::string("<a>\n\0</a>\n", 10), "xml/data.xml:2: "},                   // 00 in XML
      {"xml/data.xml", "\xEF\xBB\xBF<a/>\n", "xml/data.xml:1: "},                               // byte-order mark
      {"xml/data.xml", " <?xml version=\"1.0\"?><a/>\n", "xml/data.xml:1: "},                  // blank first
      {"xml/data.xml", "<a>\n  <b>\n</a>\n", "xml/data.xml:3: "},                               // unclosed: the reader's line
      {"s/strings.str", "LABEL=TEXT, one\nLABEL=ABCDE, two\n", "s/strings.str:2: "},
      {"s/strings.str", "LABEL=TEXT, one\nplain\n", "s/strings.str:2: "},                      // mixed forms
      {"s/strings.str", "LABEL=TEXT, one\nLABEL=TWO,\n", "s/strings.str:2: "},                 // no text
  };
  // Each row counts on the other sources being good. With a broken kit.txt still in place, a later
  // palette row would be reported at kit.txt instead of at the palette.
  for (const auto& c : cases) ExpectRefused(c.file, c.text, c.where, before);
}

TEST_F(KitBuildTest, WritesTheListedTreeAndRemovesWhatIsNoLongerNamed) {
  ASSERT_EQ(RunKitc().status, 0);
  auto tree = Snapshot(mOut);
  EXPECT_EQ(tree.count("data/notes.txt"), 1u);
  std::vector<KitOutput> outputs;
  KitDiag diag;
  // Compiles the same kit inside the test, so that the list the program wrote can be compared with
  // the list made from these outputs.
  ASSERT_TRUE(KitCompileAll(mKit, outputs, diag)) << diag.Text();
  EXPECT_EQ(tree["kit.lst"], KitListText(outputs));
  // Size and CRC-32 of the file ("notes\n" has the CRC-32 0xD6D8D23E).
  EXPECT_NE(tree["kit.lst"].find("data/notes.txt 6 d6d8d23e\n"), std::string::npos) << tree["kit.lst"];

  // The source text/notes.txt stays in the kit; only the line naming it goes. The output must
  // vanish because kit.txt no longer asks for it.
  Put("kit.txt", "library data/ui.vrk libs/ui.txt\n");
  ASSERT_EQ(RunKitc().status, 0);
  tree = Snapshot(mOut);
  EXPECT_EQ(tree.count("data/notes.txt"), 0u);
  EXPECT_EQ(tree.count("data/ui.vrk"), 1u);
  EXPECT_EQ(tree["kit.lst"].find("notes"), std::string::npos);

  // Only kitc's own outputs are removed: a path in an old list that is no
  // output path steers nothing.
  PutFile(mRoot + "/keep.txt", "mine");
  // The added line keeps the list's format but leads out of the output folder. The run must still
  // end with status 0, so such a line is passed over rather than treated as an error.
  PutFile(mOut + "/kit.lst", tree["kit.lst"] + "../keep.txt 4 00000000\n");
  ASSERT_EQ(RunKitc().status, 0);
  EXPECT_EQ(GetFile(mRoot + "/keep.txt"), "mine");
}

TEST_F(KitBuildTest, RefusesAFolderItDidNotMake) {
  // No run comes before this, so the folder has content but no kit.lst to show that the compiler
  // made it.
  PutFile(mOut + "/precious.txt", "not kitc's");
  const auto before = Snapshot(mOut);
  const Run run = RunKitc();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("no kit.lst"), std::string::npos) << run.output;
  EXPECT_EQ(Snapshot(mOut), before);
}

TEST_F(KitBuildTest, AFailedWriteLeavesTheOldTree) {
  ASSERT_EQ(RunKitc().status, 0);
  const auto before = Snapshot(mOut);
  // The palette record alone is 1032 bytes: the library cannot be written.
  Put("p/one.pal", "0 0 0 0\n16 11 22 33\n");
  // The limit of 1000 bytes stops the library but not the 6 bytes of notes.txt. Outputs put in
  // place one by one could thus leave a mix of old and new files.
  const Run run = RunKitc(1000);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("cannot write"), std::string::npos) << run.output;
  EXPECT_EQ(Snapshot(mOut), before);
  // Without the limit the same kit goes through.
  EXPECT_EQ(RunKitc().status, 0);
  // Shows that the changed palette does alter the tree. Without this, the equality after the
  // failed run would prove nothing.
  EXPECT_NE(Snapshot(mOut), before);
}

TEST_F(KitBuildTest, SameSourcesGiveTheSameBytes) {
  const std::pair<std::string, std::string> kits[] = {
      {mKit, ""}, {KITC_SOURCES, ""}, {KITC_SOURCES, "kit-short.txt"}};
  for (const auto& [kit, file] : kits) {
    const std::string a = mRoot + "/a", b = mRoot + "/b";
    // Both folders start out absent for each kit, so nothing left by the previous round can take
    // part in the comparison.
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
    ASSERT_EQ(RunKitc(kit, a, 0, file).status, 0) << kit << " " << file;
    // A second folder, not a second run into the first, so an output path that found its way into
    // the bytes would show as a difference.
    ASSERT_EQ(RunKitc(kit, b, 0, file).status, 0) << kit << " " << file;
    const auto first = Snapshot(a);
    // Guards against two empty trees passing as equal. The small kit gives ui.vrk, notes.txt and
    // kit.lst, which is just enough.
    EXPECT_GT(first.size(), 2u);
    EXPECT_EQ(first, Snapshot(b)) << kit << " " << file;
  }
}

}  // namespace
