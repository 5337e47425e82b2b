// Dialog sources: the template and string table the kit makes of them give,
// through the dialog manager, the dialog the text reader makes of the
// source; the lines the text reader refuses are refused at their line.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bstream.h"
#include "kit_fixture.h"
#include "kitdlg.h"
#include "tempfolder_fixture.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvdialogstream.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvstrtbl.h"
#include "zvttipmanager.h"
#include "dclip.h"
#include "gs_stringformat.h"
#include "zvfontstate.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

const uint32_t kSMNU = ZVMakeID("SMNU");
const uint32_t kSTRT = ZVMakeID("STRT");

// One item of each kind the game's dialogs use, with the parts that need
// encoding care: hot keys with modifiers, texts used twice, counted colour
// lists, list entries, IDs by name, number and name = number.
const char kSample[] =
    "# every kind of item\n"
    "DIALOG\n"
    "\tRECT 40, 30, 400, 300\n"
    "\tSTYLE FRAME_NONE\n"
    "\tSTYLE STYLE_BEVELED\n"
    "\tFLAG FLAG_DEFAULT_TOOLTIPS\n"
    "\tSND_HIGHLIGHT CK04\n"
    "\tSND_PART_UNHIGHLIGHT LIST\n"
    "\t\t2\n"
    "\t\tCK05\n"
    "\tHOTKEY_HIGHLIGHT MATCH_TEXT\n"
    "END\n"
    "\n"
    "BUTTON\n"
    "\tRECT 10, 10, 80, 20\n"
    "\tTEXT \"Accept\"\n"
    "\tHELPTEXT \"Takes \\\"all\\\" of it\"\n"
    "\tKEY A + CONTROL\n"
    "\tKEY_GERMAN F2\n"
    "\tFLAG FLAG_LEAVE\n"
    "\tFLAG FLAG_DEFAULT\n"
    "\tOPTION TEXTBOX_V_CENTERED\n"
    "\tIFORE_COLOR RGB_WHITE, RGB_BLACK\n"
    "\tSND_PART_HIGHLIGHT 3 CK07\n"
    "\tID okButton = 42\n"
    "END\n"
    "\n"
    "CHECK\n"
    "\tRECT 10, 40, 80, 16\n"
    "\tTEXT \"Sound\"\n"
    "\tFLAG FLAG_CHECKED\n"
    "\tFORE_COLOR RGB_GRAY\n"
    "\tID IDC_YES\n"
    "END\n"
    "\n"
    "RADIO\n"
    "\tRECT 10, 60, 80, 15\n"
    "\tFAMILY 2\n"
    "\tTEXT \"Accept\"\n"
    "\tID second\n"
    "END\n"
    "\n"
    "LIST\n"
    "\tRECT 100, 10, 200, 90\n"
    "\tSUB_HEIGHT 18\n"
    "\tFFORE_COLOR RGB_WHITE RGB_LIGHT_GRAY RGB_DARK_GRAY\n"
    "\tFBACK_SELECTION_COLOR -2146426832\n"
    "\tENTRY_START\n"
    "\t\tTEXT \"North\"\n"
    "\t\tHELPTEXT \"Up the valley\"\n"
    "\tENTRY_END\n"
    "\tENTRY_START\n"
    "\t\tTEXT \"South\"\n"
    "\t\tHELPTEXT \"Down to the sea\"\n"
    "\t\tART_ID 7\n"
    "\t\tPART 1\n"
    "\tENTRY_END\n"
    "\tENTRY_START\n"
    "\t\tTEXT \"Sound\"\n"
    "\t\tHELPTEXT \"Up the valley\"\n"
    "\tENTRY_END\n"
    "\tID 7\n"
    "END\n"
    "\n"
    "SCROLLBAR\n"
    "\tRECT 300, 10, 16, 90\n"
    "\tRANGE_LOW 0\n"
    "\tRANGE_HIGH 40\n"
    "\tVALUE 12\n"
    "\tSTYLE STYLE_NO_THUMB\n"
    "END\n"
    "\n"
    "TEXTBOX\n"
    "\tRECT 10, 120, 300, 60\n"
    "\tTEXTRECT 4, 4, 292, 52\n"
    "\tTEXT \"Name\\tLevel\\tScore\"\n"
    "\tTABSTOP 10\n"
    "\tTABSTOP 30\n"
    "\tOPTION TEXTBOX_BACKFILL\n"
    "\tOPTION TEXTBOX_SHADOW_TEXT\n"
    "\tBACK_COLOR COLOR_DEFAULT_BLACK\n"
    "\tID -1\n"
    "END\n";

// Dialogs as a headless kit run makes them: a home folder of the test's
// own and the resource manager, no screen.
class KitDlgTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVLibManager_InitCommonProcessing();
  }
  void TearDown() override {
    ZVDialogManager::SetInstance(nullptr);
    ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }

  KitSource Source(const std::string& text, uint32_t id = 900) {
    KitSource src;
    src.path = "dialogs/t.dlg";
    src.text = text;
    src.type = kSMNU;
    src.id = id;
    src.name = "test";
    return src;
  }
  // The resources, in a library opened through the resource manager.
  ZVLibHeader* Open(const std::vector<KitResource>& resources) {
    ZVLibBuilder b;
    for (const KitResource& r : resources) b.AddEntry(r.type, r.id, r.name.c_str(), r.bytes);
    EXPECT_EQ(b.WriteFile("dlg.vrk"), 0);
    return ZVLibManager::Instance()->AddLibrary("dlg.vrk");
  }
  static std::string Text(ZVDialog* d) { return d ? KitDlgText(*d) : "(no dialog)"; }

  // Compiles the source, then: CreateFromTemplate on the written library,
  // written back as text, against the text reader's dialog of the source.
  void ExpectSameDialog(const std::string& text, uint32_t id) {
    std::vector<KitResource> res;
    KitDiag diag;
    ASSERT_TRUE(kKitFormDlg.compile(Source(text, id), res, diag)) << diag.Text();
    ZVLibHeader* lib = Open(res);
    ASSERT_NE(lib, nullptr);
    ZVDialog* made = ZVDialogManager::Instance()->CreateFromTemplate(lib, id, true, true);
    ASSERT_NE(made, nullptr);
    std::unique_ptr<ZVDialog> read(KitDlgFromText(text));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Text(made), Text(read.get()));
    EXPECT_EQ(made->CountItems(), read->CountItems());
    ZVDialogManager::Instance()->Remove(made);
    delete made;

    // Stored templates carry texts by number only.
    ZVDialogStream s = ZVDialogStream::FromBytes(res[0].bytes.data(), res[0].bytes.size());
    while (s.Peek() != SMNU_END && !s.Failed()) {
      const int32_t type = s.Next();
      while (s.Peek() != SMNU_END && !s.Failed()) {
        EXPECT_NE(s.Peek(), SMNU_PTEXT);
        EXPECT_NE(s.Peek(), SMNU_PZVSTRTEXT);
        s.SkipPart(type);
      }
      s.Next();
    }
    EXPECT_FALSE(s.Failed()) << s.Error();
    EXPECT_EQ(s.Position() * 4, res[0].bytes.size() - 4);
  }

};

TEST_F(KitDlgTest, EveryKindOfItemMakesTheSameDialogFromItsTemplate) {
  ExpectSameDialog(kSample, 900);

  // The texts in order of first use, a text used again sharing its number.
  std::vector<KitResource> res;
  KitDiag diag;
  ASSERT_TRUE(kKitFormDlg.compile(Source(kSample), res, diag)) << diag.Text();
  ASSERT_EQ(res.size(), 2u);
  EXPECT_EQ(res[0].type, kSMNU);
  EXPECT_EQ(res[1].type, kSTRT);
  EXPECT_EQ(res[1].id, 900u);
  EXPECT_EQ(res[1].name, "test");
  ZVStringStrTbl table(res[1].bytes.data(), static_cast<int32_t>(res[1].bytes.size()));
  const char* const texts[] = {"Accept",        "Takes \"all\" of it", "Sound", "North", "Up the valley", "South",
                               "Down to the sea", "Name\tLevel\tScore"};
  ASSERT_EQ(table.GetCount(), 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(*table.GetIndexed(i), ZVString(texts[i])) << i;

  // The IDs as the text reader gives them: by number, by a common name,
  // name = number, and the index for a name alone or -1.
  ZVLibHeader* lib = Open(res);
  ZVDialog* d = ZVDialogManager::Instance()->CreateFromTemplate(lib, 900, true, true);
  ASSERT_NE(d, nullptr);
  const int32_t ids[] = {42, 9004, 2, 7, 0, 5};
  int32_t i = 0;
  for (ZVDialogItem* item = d->FirstItem(); item; item = d->NextItem(item), ++i) EXPECT_EQ(item->GetID(), ids[i]) << i;
  EXPECT_EQ(i, 6);
  EXPECT_EQ(d->FirstItem()->GetSubItemCount(), 0);
  EXPECT_EQ(d->FindID(7)->GetSubItemCount(), 3);
}

TEST_F(KitDlgTest, DialogWithoutTextsHasNoStringTable) {
  std::vector<KitResource> res;
  KitDiag diag;
  const std::string text = "DIALOG\nRECT 0 0 100 50\nEND\nPIC\nRECT 1 2 3 4\nART_ID 'CUR1'\nEND\n";
  ASSERT_TRUE(kKitFormDlg.compile(Source(text), res, diag)) << diag.Text();
  ASSERT_EQ(res.size(), 1u);
  ExpectSameDialog(text, 901);
}

TEST_F(KitDlgTest, VerifyMakesTheDialogFromTheWrittenLibrary) {
  std::vector<KitResource> res;
  KitDiag diag;
  ASSERT_TRUE(kKitFormDlg.compile(Source(kSample), res, diag)) << diag.Text();
  struct Lookup : KitLookup {
    std::vector<KitResource> all;
    const std::string* Find(uint32_t type, uint32_t id) const override {
      for (const KitResource& r : all)
        if (r.type == type && r.id == id) return &r.bytes;
      return nullptr;
    }
  } kit;
  kit.all = res;
  // Nothing open yet: no dialog to make.
  EXPECT_FALSE(kKitFormDlg.verify(res[0], kit, diag));
  // The library holds another string table than the kit made.
  std::vector<KitResource> tampered = res;
  tampered[1].bytes = KitDlgStrtBytes({"Accept", "x", "Sound", "North", "Up the valley", "South", "Down", "Name"});
  ZVLibHeader* lib = Open(tampered);
  ASSERT_NE(lib, nullptr);
  EXPECT_FALSE(kKitFormDlg.verify(res[0], kit, diag));
  EXPECT_NE(diag.what.find("another dialog"), std::string::npos) << diag.what;
  ZVLibManager::Instance()->RemoveLibrary(lib);
  ASSERT_NE(Open(res), nullptr);
  // Drawn without a palette and font the dialog is refused.
  EXPECT_FALSE(kKitFormDlg.verify(res[0], kit, diag));
  EXPECT_NE(diag.what.find("item 42 (\"Accept\") has no font"), std::string::npos) << diag.what;
  // The kit's palette and font, which a dialog naming none is drawn with.
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary(ZVString(KITC_TREE "/data/kitui.vrk")), nullptr);
  EXPECT_TRUE(kKitFormDlg.verify(res[0], kit, diag)) << diag.what;
  EXPECT_TRUE(kKitFormDlg.verify(res[1], kit, diag)) << diag.what;
  EXPECT_EQ(ZVDialogManager::Instance()->Count(), 0);
}

TEST_F(KitDlgTest, LinesTheTextReaderRefusesAreRefusedAtTheirLine) {
  static const char kNul[] = "BUTTON\n\tTEXT \"a\0b\"\nEND\n";
  const std::string head = "DIALOG\n\tRECT 0, 0, 200, 100\nEND\n\n";  // three lines and an empty one
  const struct {
    std::string text;
    int32_t line;
    const char* what;
  } cases[] = {
      {"# no block\nBUTTON\nEND\n", 2, "DIALOG block"},
      {"DIALOG\n\tRECT 0, 0, 200, 100\n\tOPTION TEXTBOX_BACKFILL\nEND\n", 3, "no part of the DIALOG block"},
      {"DIALOG\n\tSTYLE STYLE_WOBBLY\nEND\n", 2, "STYLE"},
      {"DIALOG\n\tRECT 0, 0, 200, 100\n", 2, "no END"},
      {"DIALOG\n\tRECT -1, -1, 300, 200\nEND\n", 2, "centre"},
      {head + "BUTTON\n\tRECT 1, 2, 3\nEND\n", 6, "RECT"},
      {head + "BUTTON\n\tRECT 1, 2, 3, 4\n\tOPTION BOGUS\nEND\n", 7, "OPTION"},
      {head + "BUTTON\n\tWIBBLE 3\nEND\n", 6, "\"WIBBLE\""},
      {head + "BUTTON\n\tRECT 1, 2, 3, 4\n\tPTEXT 1\nEND\n", 7, "PTEXT"},
      {head + "LIST\n\tENTRY_START\n\t\tPART top\n\tENTRY_END\nEND\n", 7, "PART"},
      {head + "BUTTON\n\tRECT 1, 2, 3, 4\n\tHOTKEY_HIGHLIGHT LOUD\nEND\n", 7, "HOTKEY_HIGHLIGHT"},
      {head + "BUTTON\n\tSUB_WIDTH wide\nEND\n", 6, "SUB_WIDTH"},
      {head + "COMBOBOX\n\tRECT 1, 2, 60, 20\n\tENTRY_START\n\t\tTEXT \"a\"\n\tENTRY_END\nEND\n", 7, "COMBOBOX"},
      {head + "BUTTON\n\tRECT 1, 2, 3, 4\n", 6, "no END"},
      {head + "BUTTON\nEND\n\nBUTON\nEND\n", 8, "no item type"},
      {head + "BUTTON\nEND\n\nDIALOG\nEND\n", 8, "second DIALOG"},
      {head + std::string(kNul, sizeof(kNul) - 1), 6, "00 byte"},
      // Readers that disagree: the check catches what has no binary form.
      {"DIALOG\n\tRECT 0, 0, 200, 100\n\tART_ID 5\nEND\n", 1, "reads back otherwise"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<KitResource> res;
    KitDiag diag;
    ASSERT_FALSE(kKitFormDlg.compile(Source(c.text), res, diag));
    EXPECT_EQ(diag.file, "dialogs/t.dlg");
    EXPECT_EQ(diag.line, c.line);
    EXPECT_NE(diag.what.find(c.what), std::string::npos) << diag.what;
    EXPECT_TRUE(res.empty());
  }
  EXPECT_EQ(ZVDialogManager::Instance()->Count(), 0);
}

// The leave dialog of the built kit: CreateFromTemplate on the tree's
// library gives the dialog the text reader makes of its source.
TEST_F(KitDlgTest, TreeLeaveDialogIsItsSource) {
  std::ifstream in(std::string(KITC_SOURCES) + "/dialogs/kq04.dlg", std::ios::binary);
  const std::string source((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(source.empty());
  ZVLibHeader* lib = ZVLibManager::Instance()->AddLibrary(ZVString(KITC_TREE "/data/kitui.vrk"));
  ASSERT_NE(lib, nullptr);
  ZVDialog* made = ZVDialogManager::Instance()->CreateFromTemplate(lib, ZVMakeID("KQ04"), true, true);
  ASSERT_NE(made, nullptr);
  std::unique_ptr<ZVDialog> read(KitDlgFromText(source));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Text(made), Text(read.get()));
  // The two buttons leave the dialog and carry their texts.
  for (int32_t id : {5501, 5001}) {
    ZVDialogItem* button = made->FindID(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->GetType(), 0);
    EXPECT_NE(button->GetFlags() & FLAG_LEAVE, 0u);
    ZVString text;
    button->GetText(&text);
    EXPECT_EQ(text, ZVString(id == 5501 ? "Leave" : "Stay"));
  }
  ZVDialogManager::Instance()->Remove(made);
  delete made;
}

// The main menu and the instructions of the built kit, as the game makes
// them: the items the game looks for, which buttons end the menu, and the
// version line of in-game string 86 inside item 3 in the menu's font.
TEST_F(KitDlgTest, TreeMainMenuAndInstructions) {
  KitDlgDrawing drawing;
  ZVLibHeader* lib = ZVLibManager::Instance()->AddLibrary(ZVString(KITC_TREE "/data/kitui.vrk"));
  ASSERT_NE(lib, nullptr);
  auto leaves = [](ZVDialogItem* item) { return item != nullptr && (item->GetFlags() & FLAG_LEAVE) != 0; };

  ZVDialog* menu = ZVDialogManager::Instance()->CreateFromTemplate(lib, ZVMakeID("KQ29"), true, true);
  ASSERT_NE(menu, nullptr);
  ZVDialogItem* version = menu->FindID(3);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(menu->FindID(5), nullptr);
  for (int32_t id : {4, 5002, 5004}) {
    ZVDialogItem* button = menu->FindID(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->GetType(), 0) << id;
    EXPECT_TRUE(leaves(button)) << id;
  }
  ZVStrTbl* strings = LoadZVStrTbl(lib, ZVMakeID("GMTX"));
  ASSERT_NE(strings, nullptr);
  ASSERT_GT(strings->GetCount(), 386);
  ZVString line;
  ASSERT_TRUE(GS_FormatString(&line, *strings->GetIndexed(86), {"1.0.0"}));
  UnloadZVStrTbl(strings);
  EXPECT_NE(std::string(line.data()).find("1.0.0"), std::string::npos);
  ZVFontState font;
  font.SetFont(ZVMakeID("fnt7"));
  ASSERT_NE(font.GetFont(), nullptr);
  ZVLRect r{};
  version->GetLocalRect(&r);
  const int32_t width = font.StringWidth(line.data());
  EXPECT_GT(width, 0);
  EXPECT_LE(width, r.right - r.left);
  EXPECT_LE(font.GetFont()->GetAscent() + font.GetFont()->GetDescent(), r.bottom - r.top);
  font.ReleaseFont();
  ZVDialogManager::Instance()->Remove(menu);
  delete menu;

  ZVDialog* help = ZVDialogManager::Instance()->CreateFromTemplate(lib, ZVMakeID("KQc7"), true, true);
  ASSERT_NE(help, nullptr);
  ASSERT_NE(help->FindID(5002), nullptr);
  EXPECT_EQ(help->FindID(5002)->GetType(), 6);
  ASSERT_NE(help->FindID(9101), nullptr);
  EXPECT_EQ(help->FindID(9101)->GetType(), 9);
  int32_t leaving = 0;
  for (ZVDialogItem* item = help->FirstItem(); item != nullptr; item = help->NextItem(item)) leaving += leaves(item);
  EXPECT_EQ(leaving, 1);
  ZVDialogManager::Instance()->Remove(help);
  delete help;
}

// The built kit's dialog library over a 640 x 480 5-6-5 memory screen, and
// the dialog made from one of its templates, all undone at the end.
class KitScreen {
 public:
  explicit KitScreen(bool fill = false, uint16_t ground = 0) {
    if (fill) mScreen.FillRect(0, 0, 640, 480, ground);
    ZVOffportManager::Push(&mScreen);
    const ZVLRect all{0, 0, 640, 480};
    SetDClip(&all);
    mLoaded = ZVLibManager::Instance()->AddLibrary(ZVString(KITC_TREE "/data/kitui.vrk")) != nullptr;
  }
  ~KitScreen() {
    if (mMade != nullptr) {
      ZVDialogManager::Instance()->Remove(mMade);
      delete mMade;
    }
    ZVDialogManager::SetInstance(nullptr);
    ZVOffportManager::Pop();
  }
  bool Loaded() const { return mLoaded; }
  ZVDialog* Make(uint32_t id) {
    mMade = ZVDialogManager::Instance()->CreateFromTemplate(nullptr, id, true, true);
    return mMade;
  }
  uint16_t At(int32_t x, int32_t y) {
    uint16_t p;
    std::memcpy(&p, mScreen.GetSurfacePtr(x, y), 2);
    return p;
  }

 private:
  KitDlgDrawing mDrawing;
  ZVOffport mScreen{640, 480, 3};
  bool mLoaded = false;
  ZVDialog* mMade = nullptr;
};

// A 5-6-5 pixel's brightness, 0..765.
int Light(uint16_t p) { return (p >> 11) * 255 / 31 + (p >> 5 & 63) * 255 / 63 + (p & 31) * 255 / 31; }

// The leave dialog of the built kit drawn by the dialog manager into a
// 5-6-5 memory screen: the face in the kit palette's face colour, the
// light top edge, and each item's text in the kit's font.
TEST_F(KitDlgTest, TreeLeaveDialogDrawsItsFaceAndTexts) {
  {
    constexpr uint16_t kGround = 0x0010;
    KitScreen screen(true, kGround);
    ASSERT_TRUE(screen.Loaded());
    ZVDialog* made = screen.Make(ZVMakeID("KQ04"));
    ASSERT_NE(made, nullptr);
    ZVDialogManager::Instance()->Draw();
    // Entry 16 of the dialog palette, (112, 100, 80), at (170, 180) + (5, 5).
    constexpr uint16_t kFace = 14 << 11 | 25 << 5 | 10;
    EXPECT_EQ(screen.At(175, 185), kFace);
    EXPECT_NE(screen.At(200, 180), kFace);
    EXPECT_NE(screen.At(200, 180), kGround);
    // Pixels of the text colour, entry 48 (240, 228, 192), where each
    // text falls: the question, then the two buttons.
    constexpr uint16_t kText = 30 << 11 | 57 << 5 | 24;
    const ZVLRect texts[] = {{190, 200, 450, 240}, {200, 256, 300, 280}, {340, 256, 440, 280}};
    for (const ZVLRect& r : texts) {
      int32_t n = 0;
      for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) n += screen.At(x, y) == kText;
      EXPECT_GT(n, 20) << r.left << "," << r.top;
    }
  }
}

// The main menu of the built kit as the game shows it (hot keys marked by
// their letter in the text, MATCH_TEXT): the "N" of "New quest" and the "H"
// of "How to play" are drawn in the hot-key colour, which stands out light
// from the face as the rest of the text does, in the normal and the
// highlighted state.
TEST_F(KitDlgTest, TreeMainMenuMarksItsHotKeyLettersLight) {
  {
    KitScreen screen;
    ASSERT_TRUE(screen.Loaded());
    ZVDialogManager::Instance()->SetHotkeyHighlighting(2);
    ZVDialog* made = screen.Make(ZVMakeID("KQ29"));
    ASSERT_NE(made, nullptr);
    // The two buttons at (170, 90) + (60, 80) and (60, 130), 180 x 28; the
    // bevel left out.
    const ZVLRect buttons[] = {{233, 173, 407, 195}, {233, 223, 407, 245}};
    for (const int32_t state : {0, 1}) {
      for (ZVDialogItem* item : {made->FindID(5002), made->FindID(4)}) {
        ASSERT_NE(item, nullptr);
        item->SetState(state);
      }
      made->Invalidate();
      ZVDialogManager::Instance()->Draw();
      for (const ZVLRect& r : buttons) {
        const uint16_t face = screen.At(r.left, r.top);
        // The first column of ink is the hot-key letter's.
        int32_t first = r.right, dark = 0, ink = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
          for (int32_t x = r.left; x < r.right; ++x)
            if (screen.At(x, y) != face) first = std::min(first, x), ++ink;
        for (int32_t y = r.top; y < r.bottom; ++y)
          for (int32_t x = first; x < first + 4; ++x) dark += screen.At(x, y) != face && Light(screen.At(x, y)) <= Light(face);
        EXPECT_GT(ink, 100) << "state " << state << " at " << r.top;
        EXPECT_EQ(dark, 0) << "state " << state << ": the hot-key letter at " << r.top << " is drawn darker than the face";
      }
    }
  }
}

// The main menu of the built kit: the button under the pointer (the
// manager's hover item, as a poll sets it) shows a lighter face, and goes
// back to its look at rest when the pointer leaves.
TEST_F(KitDlgTest, TreeButtonUnderThePointerLightsUp) {
  {
    KitScreen screen;
    ASSERT_TRUE(screen.Loaded());
    ZVDialogManager* manager = ZVDialogManager::Instance();
    ZVDialog* made = screen.Make(ZVMakeID("KQ29"));
    ASSERT_NE(made, nullptr);
    ZVDialogItem* button = made->FindID(5002);
    ASSERT_NE(button, nullptr);
    // Inside "New quest" at (170, 90) + (60, 80), left of its text.
    const int32_t x = 236, y = 176;
    const auto face = [&](ZVDialogItem* hover) {
      manager->SetHoverItem(hover);
      made->Invalidate();
      manager->Draw();
      return screen.At(x, y);
    };
    const uint16_t rest = face(nullptr);
    const uint16_t hovered = face(button);
    EXPECT_GT(Light(hovered), Light(rest) + 20);
    EXPECT_EQ(face(made->FindID(4)), rest) << "the look stays on the button the pointer left";
  }
}

// The quest start menu of the built kit with its progress bar empty: the
// bar itself shows the face, and an edge all round it sets it off.
TEST_F(KitDlgTest, TreeEmptyProgressBarShowsItsEdge) {
  {
    KitScreen screen;
    ASSERT_TRUE(screen.Loaded());
    ZVDialog* made = screen.Make(ZVMakeID("KQ44"));
    ASSERT_NE(made, nullptr);
    ZVDialogManager::Instance()->Draw();
    // The bar at (80, 40) + (20, 296), 440 x 14.
    const ZVLRect bar{100, 336, 540, 350};
    const uint16_t face = screen.At(90, 50);
    int32_t inside = 0, edge = 0, edgeSeen = 0;
    for (int32_t y = bar.top; y < bar.bottom; ++y)
      for (int32_t x = bar.left; x < bar.right; ++x) inside += screen.At(x, y) != face;
    for (int32_t x = bar.left; x < bar.right; ++x)
      for (const int32_t y : {bar.top - 1, bar.bottom}) ++edge, edgeSeen += screen.At(x, y) != face;
    for (int32_t y = bar.top; y < bar.bottom; ++y)
      for (const int32_t x : {bar.left - 1, bar.right}) ++edge, edgeSeen += screen.At(x, y) != face;
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(edgeSeen, edge) << "pixels round the empty bar in the face colour: " << edge - edgeSeen;
  }
}

// kitc itself: a dialog line the text reader refuses is refused at its
// line, and a dialog with texts owns the STRT of its id.
class KitDlgBuildTest : public KitFolderTest {
 protected:
  void SetUp() override {
    KitFolderTest::SetUp();
    Put("kit.txt", "library data/ui.vrk libs/ui.txt\n");
    // The kit's dialog palette and font: a dialog naming none is drawn in
    // them.
    Put("libs/ui.txt",
        "PALT TTIP - palettes/dialog.pal\nFONT fnt7 - fonts/fnt7.glyphs\nSMNU KQ29 menu dialogs/d.dlg\n");
    for (const char* f : {"palettes/dialog.pal", "fonts/fnt7.glyphs"}) {
      std::ifstream in(std::string(KITC_SOURCES) + "/" + f, std::ios::binary);
      Put(f, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    Put("dialogs/d.dlg", "DIALOG\n\tRECT 0, 0, 100, 50\nEND\n\nBUTTON\n\tTEXT \"Go\"\n\tFLAG FLAG_LEAVE\nEND\n");
    Put("strings/s.str", "LABEL=TEXT, other\n");
  }
};

TEST_F(KitDlgBuildTest, RefusesWhatTheTextReaderRefusesAndAStringTableTwice) {
  const Run first = RunKitc();
  ASSERT_EQ(first.status, 0) << first.output;
  const auto before = Snapshot(mOut);
  const struct {
    const char* file;
    const char* text;
    const char* where;
  } cases[] = {
      {"dialogs/d.dlg", "DIALOG\nEND\n\nBUTTON\n\tRECT 1, 2, 3, 4\n\tOPTION BOGUS\nEND\n", "dialogs/d.dlg:6: "},
      {"libs/ui.txt",
       "PALT TTIP - palettes/dialog.pal\nFONT fnt7 - fonts/fnt7.glyphs\nSMNU KQ29 menu dialogs/d.dlg\n"
       "STRT KQ29 - strings/s.str\n",
       "libs/ui.txt:4: "},
  };
  for (const auto& c : cases) ExpectRefused(c.file, c.text, c.where, before);
}

// A plain gauge fills its level in its own colour (IFORE_COLOR); left to
// the levels above it fills in the panels' dark edge colour and shows no
// level on a panel. The dark edge of the kit's palette is 48 40 32, its face
// 112 100 80 (RGB words with the flag 0x80000000, negative as decimals).
TEST_F(KitDlgBuildTest, RefusesAPlainGaugeWithoutAFillOfItsOwn) {
  const std::string bar =
      "DIALOG\n\tRECT 0, 0, 100, 50\nEND\n\nSCROLLBAR\n\tRECT 4, 4, 90, 10\n\tSTYLE STYLE_HORIZONTAL\n"
      "\tSTYLE STYLE_THERMOMETER\n\tSTYLE STYLE_NO_ARROWS\n\tSTYLE STYLE_NO_THUMB\n\tID 8006\n";
  const struct {
    const char* fill;
    const char* fault;  // null: built
  } cases[] = {
      {"", "item 8006 (a bar) has no fill colour of its own"},
      {"\tIFORE_COLOR -2144327648\n", "item 8006 (a bar) is filled in the dialog's edge or face colour"},
      {"\tIFORE_COLOR -2140117936\n", "item 8006 (a bar) is filled in the dialog's edge or face colour"},
      {"\tIFORE_COLOR -2142719944\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fill);
    Put("dialogs/d.dlg", bar + c.fill + "END\n");
    const Run run = RunKitc();
    if (c.fault == nullptr) {
      EXPECT_EQ(run.status, 0) << run.output;
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.output.find(c.fault), std::string::npos) << run.output;
    }
  }
}

}  // namespace
