// A template compiled under the identifier of a panel the game's controller
// fills must hold each item that controller fills or reads, once: a broken
// reference between template and controller is refused at the template's
// line, and the tree is left alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "kit_fixture.h"

namespace {

// A plain panel holding a text item for each ID, after one comment line:
// the dialog block is line 2, an item's ID line ends its block's fourth line.
std::string Panel(std::initializer_list<const char*> ids) {
  std::string text = "# a panel\nDIALOG\n\tRECT 0, 0, 200, 400\n\tSTYLE FRAME_PLAIN\n\tSTYLE STYLE_BEVELED\nEND\n";
  int32_t y = 8;
  for (const char* id : ids) {
    text += "\nTEXTBOX\n\tRECT 8, " + std::to_string(y) + ", 180, 12\n\tTEXT \"Item\"\n\tID " + id + "\nEND\n";
    y += 14;
  }
  return text;
}

int64_t LineOf(const std::string& text, size_t at) { return 1 + std::count(text.begin(), text.begin() + at, '\n'); }

class KitPanelsTest : public KitFolderTest {
 protected:
  void SetUp() override {
    KitFolderTest::SetUp();
    for (const char* s : {"palettes/dialog.pal", "fonts/fnt7.glyphs"})
      Put(s, GetFile(std::string(KITC_SOURCES) + "/" + s));
    Put("libs/ui.txt",
        "PALT TTIP - palettes/dialog.pal\nFONT fnt7 - fonts/fnt7.glyphs\n"
        "SMNU KQ40 summary dialogs/kq40.dlg\nSMNU KQ85 topfive dialogs/kq85.dlg\n"
        "SMNU KQ04 leave dialogs/kq04.dlg\nSMNU KQ29 mainmenu dialogs/kq29.dlg\n");
    Put("dialogs/kq40.dlg", Panel({"5000", "5001", "8013"}));
    Put("dialogs/kq85.dlg", Panel({"5000", "5001", "5003", "5004", "5005", "5006", "5007", "5010", "5011", "5012",
                                   "8013"}));
    Put("dialogs/kq04.dlg", Panel({"5501", "5001"}));
    // The shell runs the main menu itself: no controller, any items.
    Put("dialogs/kq29.dlg", Panel({"3", "77"}));
    Put("kit.txt", "library data/ui.vrk libs/ui.txt\n");
  }
};

TEST_F(KitPanelsTest, RefusesATemplateThatLacksOrRepeatsAnItemItsControllerFills) {
  const Run first = RunKitc();
  ASSERT_EQ(first.status, 0) << first.output;
  const auto before = Snapshot(mOut);
  const struct {
    const char* file;
    const char* from;  // a whole line, replaced by `to` ("" removes it)
    const char* to;
    const char* where;  // the file the message names
    bool atItem;        // at the changed item's block, else at the dialog block
    const char* says;   // what the message names
  } cases[] = {
      {"dialogs/kq40.dlg", "\tID 5000", "\tID 5100", "dialogs/kq40.dlg", false, "item 5000 "},
      {"dialogs/kq40.dlg", "\tID 8013", "", "dialogs/kq40.dlg", false, "item 8013 "},
      // The question before leaving, whose Stay went nowhere from a paused game.
      {"dialogs/kq04.dlg", "\tID 5001", "\tID IDC_CANCEL", "dialogs/kq04.dlg", false, "item 5001 "},
      {"dialogs/kq85.dlg", "\tID 5012", "\tID 5011", "dialogs/kq85.dlg", true, "item 5011 "},
      // A template listed under another panel's identifier.
      {"libs/ui.txt", "SMNU KQ85 topfive dialogs/kq85.dlg", "SMNU KQ85 topfive dialogs/kq40.dlg", "dialogs/kq40.dlg",
       false, "item 5003 "},
      // The shell's menu under an identifier the game opens with a
      // controller: refused like any other panel the checks know nothing of.
      {"libs/ui.txt", "SMNU KQ29 mainmenu dialogs/kq29.dlg", "SMNU KQ66 mainmenu dialogs/kq29.dlg", "dialogs/kq29.dlg",
       false, "panel KQ66 "},
      {"libs/ui.txt", "SMNU KQ29 mainmenu dialogs/kq29.dlg", "SMNU KQ96 mainmenu dialogs/kq29.dlg", "dialogs/kq29.dlg",
       false, "panel KQ96 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.to);
    std::string text = GetFile(mKit + "/" + c.file);
    const size_t at = text.find(std::string(c.from) + "\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size() + 1, *c.to ? std::string(c.to) + "\n" : std::string());
    const int64_t line = c.atItem ? LineOf(text, at) - 3 : 2;
    const std::string saved = GetFile(mKit + "/" + c.file);
    Put(c.file, text);
    const Run run = RunKitc();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.rfind(std::string(c.where) + ":" + std::to_string(line) + ": ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(Snapshot(mOut), before);
    Put(c.file, saved);
  }
}

}  // namespace
