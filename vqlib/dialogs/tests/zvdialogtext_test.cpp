// The keyword text form of dialogs: round trips through the writers and
// the readers, the reader's rules, IDs, colours and keys, faults, and the
// file writer.

#include <sys/stat.h>

#include <sstream>

#include "dialog_fixture.h"
#include "zvdialogbutton.h"
#include "zvdialogcombo.h"
#include "zvdialogedit.h"
#include "zvdialoginfo.h"
#include "zvdialoglist.h"
#include "zvdialogscroll.h"
#include "dlgtext_sample.h"
#include "smnu_writer.h"
#include "zvdialogstream.h"
#include "zvdialogtext.h"
#include "zvtextattrib.h"
#include "zvttipmanager.h"

namespace {

using dlgtest::kFont;
using dlgtest::kImage;

// Passes dialogs through the text writer and reader in memory. `read` owns the latest dialog read,
// so tests use plain pointers without deleting them.
class DialogTextTest : public dlgtest::DialogTest {
 protected:
  // The dialog goes first, because its end unregisters its default tooltips and needs the tooltip
  // manager for that.
  void TearDown() override {
    read.reset();
    ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
    DialogTest::TearDown();
  }

  static std::string Write(ZVDialog& d) {
    std::ostringstream bytes;
    obstream out(bytes);
    EXPECT_EQ(d.SerializeToText(out), 0);
    return bytes.str();
  }
  // Writes the item's block alone, without a dialog around it. To read it back it must go through
  // ReadItems, which puts a dialog block in front.
  static std::string WriteItem(ZVDialogItem& item) {
    std::ostringstream bytes;
    obstream out(bytes);
    item.SerializeToText(out);
    return bytes.str();
  }
  // The manager's reader over the text; the result is kept in `read`.
  ZVDialog* Read(const std::string& text) {
    std::istringstream in(text);
    ibstream stream(in);
    // The new dialog is read first, then the previous one is deleted. A pointer from an earlier
    // Read or ReadItems does not outlive this line.
    read.reset(ZVDialogManager::Instance()->UnserializeFromText(stream));
    return read.get();
  }
  // A dialog block without parts, then the items.
  ZVDialog* ReadItems(const std::string& items) { return Read("DIALOG\r\nEND\r\n\r\n" + items); }

  std::unique_ptr<ZVDialog> read;
};

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof(b), "%X", v);
  return b;
}

// Every field the text form carries, as one line per field, so a
// mismatch shows by name.
std::string Describe(ZVDialogItem* item) {
  // Fields that are absent are shown as "-" or left out, so a missing name and an empty one give
  // different lines.
  std::ostringstream s;
  ZVLRect r{};
  item->GetLocalRect(&r);
  s << "type " << item->GetType() << "\nid " << item->GetID() << " explicit " << item->IsExplicitID() << " name "
    << (item->GetIDName() ? item->GetIDName()->data() : "-") << "\nrect " << r.left << "," << r.top << ","
    << r.right << "," << r.bottom << "\nflags " << Hex(item->GetFlags()) << "\noptions " << Hex(item->GetOptions())
    << "\nstyle " << Hex(item->Style().GetStyle()) << "\nsubtype " << item->GetSubType() << "\nvalue "
    << item->GetValue() << "\nrange " << item->GetRangeLow() << ".." << item->GetRangeHigh() << "\nsub "
    << item->GetSubItemFixedWidth() << "," << item->GetSubItemFixedHeight() << "," << item->GetSubItemIconAreaWidth()
    << "," << item->GetSubItemIconAreaHeight() << "\ninset " << item->GetInset() << "\nmask "
    << item->GetButtonMask() << "\npos " << item->GetPos() << "\nimage " << Hex(item->Image().GetID()) << "/"
    << item->Image().GetPart() << " anim " << item->Image().Animation().mode << "/"
    << item->Image().Animation().delay << "/" << item->Image().Animation().flags << "\nfont "
    << Hex(item->Font().GetID()) << " palette " << Hex(item->Palette().GetID()) << "\nhighlighting "
    << item->_GetHotkeyHighlighting() << "\n";
  const ZVDialogTextRect& tr = item->GetTextRect();
  s << "textrect " << tr.x << "," << tr.y << "," << tr.width << "," << tr.height << "\n";
  ZVString text;
  s << "text " << (item->GetText(&text) ? text.data() : "-") << "\n";
  // The string is used again for the help text and must not keep the item's text.
  text.clear();
  s << "help " << (item->GetHelpText(&text) ? text.data() : "-") << "\n";
  for (uint32_t language = 0; language < 13; ++language)
    if (const auto* keys = item->HotKey()._GetKeyList(language))
      for (uint32_t k : *keys) s << "key " << language << " " << Hex(k) << "\n";
  // Only types that have an entry in the list give a line, so an entry lost or added on the way
  // shows up.
  for (int32_t type = 0; type < 16; ++type)
    if (const ZVDialogColorState* c = item->ColorList().Find(type))
      s << "colour " << type << " " << Hex(c->Get(0)) << " " << Hex(c->Get(1)) << " " << Hex(c->Get(2)) << "\n";
  for (int32_t event = 0; event < 2; ++event)
    for (int32_t part = 0; part < 8; ++part) {
      int32_t sound = 0;
      if (item->GetSound(event, &sound, part)) s << "sound " << event << "/" << part << " " << Hex(sound) << "\n";
    }
  if (const ZVTabStopList* tabs = item->GetTabStops()) {
    s << "tabs " << tabs->GetInterval();
    for (int32_t i = 0; i < tabs->GetCount(); ++i) s << " " << tabs->Get(i);
    s << "\n";
  }
  for (int32_t i = 0; i < item->GetSubItemCount(); ++i) {
    ZVString row, help;
    item->GetSubItemText(i, &row);
    item->GetSubItemHelpText(i, &help);
    ZVDialogImage icon;
    item->GetSubItemImage(i, &icon);
    s << "row " << row.data() << " | " << help.data() << " | " << Hex(icon.GetID()) << "/" << icon.GetPart() << "/"
      << icon.GetSubPart() << "/" << icon.GetFrame() << "\n";
  }
  return s.str();
}

std::string Describe(ZVDialog& d) {
  std::ostringstream s;
  s << "rect " << d.GetX() << "," << d.GetY() << "," << d.GetWidth() << "," << d.GetHeight() << "\nframe "
    << d.GetFrameStyle() << " style " << Hex(d.GetFrameStyleFlags()) << "\nflags " << Hex(d.GetFlags())
    << "\nart " << Hex(d.GetDefaultImageID()) << "/" << d.BackgroundImage().GetPart() << "/"
    << d.BackgroundImage().GetPosCode() << "\nfont " << Hex(d.Font().GetID()) << " palette "
    << Hex(d.Palette().GetID()) << "\nhighlighting " << d._GetHotkeyHighlighting() << "\n";
  // Looks up a small set of types, events and parts; a sound outside it would not be noticed by
  // the comparison.
  for (uint32_t type : {0u, 6u, 1000u})
    for (uint32_t event = 0; event < 2; ++event)
      for (uint32_t part = 0; part < 4; ++part) {
        int32_t sound = 0;
        if (d.GetSound(ZVDialogSoundKey(static_cast<int32_t>(type), static_cast<int32_t>(event),
                                        static_cast<int32_t>(part)),
                       &sound))
          s << "sound " << type << "/" << event << "/" << part << " " << Hex(sound) << "\n";
      }
  // The "--" before each item keeps the descriptions apart, so a missing item shows as well.
  for (ZVDialogItem* item = d.FirstItem(); item; item = d.NextItem(item)) s << "--\n" << Describe(item);
  return s.str();
}

TEST_F(DialogTextTest, EveryKindRoundTripsFieldByFieldAndByteForByte) {
  auto original = ZVTestTextSampleDialog(kFont, kImage);
  const std::string text = Write(*original);

  ZVDialog* copy = Read(text);
  ASSERT_NE(copy, nullptr);
  // Needed beside the byte comparison below: a field that the writer leaves out is missing from
  // both texts, and these would still be equal.
  EXPECT_EQ(Describe(*copy), Describe(*original));
  EXPECT_EQ(Write(*copy), text);
  // The reader hands the dialog to the caller without adding it to the manager.
  EXPECT_EQ(ZVDialogManager::Instance()->Count(), 0);

  // CR LF everywhere; block lines have no tab.
  for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
    ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at " << i;
  std::istringstream lines(text);
  std::string line;
  int32_t blocks = 0, ends = 0;
  while (std::getline(lines, line)) {
    // getline takes off the LF and leaves the CR, so the first word ends at a space or at CR.
    // Lines with a tab in front keep it in the word and are not counted.
    const std::string word = line.substr(0, line.find_first_of(" \r"));
    if (word == "DIALOG" || word == "BUTTON" || word == "LIST" || word == "COMBOBOX" || word == "INFOBOX") ++blocks;
    if (word == "END") ++ends;
  }
  EXPECT_EQ(blocks, 5);
  // More than the five openings counted, since END also closes blocks whose first word is not in
  // the list above.
  EXPECT_EQ(ends, 9);
  EXPECT_NE(text.find("\tFLAG FLAG_DEFAULT_TOOLTIPS\r\n"), std::string::npos);
  EXPECT_NE(text.find("\tFLAG FLAG_DISABLED\r\n"), std::string::npos);
  EXPECT_NE(text.find("\tFLAG FLAG_TOOLTIP_BELOW\r\n"), std::string::npos);
  EXPECT_NE(text.find("\tKEY A + CONTROL\r\n"), std::string::npos);
  EXPECT_NE(text.find("\tSUBTYPE 2\r\n"), std::string::npos);
  // One line for each tab stop, kept in order.
  EXPECT_NE(text.find("\tTABSTOP 10\r\n\tTABSTOP 30\r\n"), std::string::npos);
}

TEST_F(DialogTextTest, BinaryTemplateWrittenAsTextReadsTheSame) {
  // Centred dialog, a radio sized to its image, sounds, keys per language.
  ZVDialogStream stream(SmnuSampleDialog().ToWords());
  ZVDialog* binary = ZVDialogManager::Instance()->CreateFromTemplate(stream, nullptr, 0xFFFFFFFFu, true, true);
  ASSERT_NE(binary, nullptr);
  const std::string text = Write(*binary);
  ZVDialog* copy = Read(text);
  ASSERT_NE(copy, nullptr);
  // The two dialogs came through different readers, so equal descriptions show that the text form
  // loses nothing the binary one set.
  EXPECT_EQ(Describe(*copy), Describe(*binary));
  EXPECT_EQ(Write(*copy), text);
}

TEST_F(DialogTextTest, ReaderRules) {
  // Keywords in any case, commas as separators.
  ZVDialog* d = ReadItems("BUTTON\r\n\trect 10, 20, 30, 40\r\nEND\r\n");
  ASSERT_NE(d, nullptr);
  ZVLRect r{};
  d->FirstItem()->GetLocalRect(&r);
  // RECT is position and size: the right edge is 10 + 30 and the bottom 20 + 40.
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int32_t>{10, 20, 40, 60}));

  d = ReadItems("PIC\r\n\tRECT 10, 10, -1, 20\r\nEND\r\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->FirstItem()->GetType(), DLGITEM_PIC);
  // Only the width was -1, so only the width follows the image.
  EXPECT_EQ(d->FirstItem()->GetFlags() & FLAG_SIZE_TO_IMAGE, FLAG_SIZE_TO_WIDTH_TO_IMAGE);

  // Two STYLE lines, two effects: the first chooses the frame, the second sets a style bit beside
  // it. The -1 position is kept as it stands and sets no position code.
  d = Read("DIALOG\r\n\tRECT -1, -1, 300, 200\r\n\tSTYLE STYLE_IMAG_BUTTON\r\n\tSTYLE STYLE_TILED\r\nEND\r\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ((std::vector<int32_t>{d->GetX(), d->GetY(), d->GetWidth(), d->GetHeight(), d->GetPosCode()}),
            (std::vector<int32_t>{-1, -1, 300, 200, 0}));
  EXPECT_EQ(d->GetFrameStyle(), FRAME_IMAG);
  EXPECT_EQ(d->GetFrameStyleFlags() & STYLE_TILED, STYLE_TILED);

  // An unknown flag sets nothing and reading goes on.
  d = ReadItems("BUTTON\r\n\tFLAG FLAG_NONSENSE\r\n\tID 5\r\nEND\r\nBUTTON\r\nEND\r\n");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->FirstItem()->GetFlags(), 0u);
  EXPECT_EQ(d->FirstItem()->GetID(), 5);
  EXPECT_EQ(d->CountItems(), 2);

  // An unknown option fails the item, which is kept, and ends the list.
  d = ReadItems("BUTTON\r\n\tID 5\r\n\tOPTION WIDE\r\n\tID 6\r\nEND\r\nBUTTON\r\nEND\r\n");
  ASSERT_NE(d, nullptr);
  // Reading stops at the bad option, so the ID 6 after it is not taken and the second button is
  // never reached.
  ASSERT_EQ(d->CountItems(), 1);
  EXPECT_EQ(d->FirstItem()->GetID(), 5);
}

TEST_F(DialogTextTest, IdentifierOperands) {
  struct Case {
    const char* text;
    int32_t ok;
    uint32_t value;
  };
  // The first character is the lowest byte and spaces fill up to four, so ABC is 0x43, 0x42, 0x41
  // below a 0x20. Plain digits are a number; quotes make text of an identifier that begins with
  // one. Five characters are too many, and an empty operand is refused.
  const Case cases[] = {{"ABC", 1, 0x20434241u}, {"1234", 1, 1234}, {"ABCDE", 0, 0}, {"'1AB'", 1, 0x20424131u},
                        {"-1", 1, 0xFFFFFFFFu},  {"", 0, 0}};
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    ibstream stream(in);
    ZVDLGToken token(stream);
    uint32_t v = 0;
    EXPECT_EQ(token.ParseZVIDArg(&v), c.ok) << c.text;
    // A refused operand promises nothing about the value, so only accepted ones are compared.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // Whatever the writer writes reads back as itself.
  for (uint32_t id : {0u, 7u, 0xFFFFFFu, ZVMakeID("MAIN"), ZVMakeID("AB  "), ZVMakeID("1abc"), ZVMakeID("a b#"),
                      ZVMakeID("-1xy"), 0x01020304u, 0xFFFFFFFFu, 0x80000000u}) {
    std::ostringstream bytes;
    obstream out(bytes);
    // The values are the awkward ones: trailing spaces, a leading digit, a space and # inside,
    // something that begins like a negative number, bytes that are not printable, and the ends of
    // the 32-bit range.
    ZVDialogText_WriteID(out, id);
    std::istringstream in(bytes.str());
    ibstream stream(in);
    ZVDLGToken token(stream);
    uint32_t v = 0;
    ASSERT_EQ(token.ParseZVIDArg(&v), 1) << bytes.str();
    EXPECT_EQ(v, id) << bytes.str();
  }
}

TEST_F(DialogTextTest, IDsAndValues) {
  ZVDialog* d = ReadItems(
      "BUTTON\r\n\tID okName = 42\r\nEND\r\n"
      "BUTTON\r\n\tID -1\r\nEND\r\n"
      "BUTTON\r\nEND\r\n"
      "BUTTON\r\n\tID IDC_CANCEL\r\nEND\r\n"
      "BUTTON\r\n\tID someName\r\nEND\r\n");
  ASSERT_NE(d, nullptr);
  // One button for each way of giving an ID: name and number, -1, no line at all, a known define,
  // and an unknown name.
  ASSERT_EQ(d->CountItems(), 5);
  ZVDialogItem* named = d->FindIndexed(0);
  EXPECT_EQ(named->GetID(), 42);
  EXPECT_TRUE(named->IsExplicitID());
  ASSERT_NE(named->GetIDName(), nullptr);
  EXPECT_EQ(*named->GetIDName(), "okName");
  EXPECT_NE(WriteItem(*named).find("\tID okName = 42\r\n"), std::string::npos);
  EXPECT_EQ(d->FindIndexed(1)->GetID(), 1);  // its index
  EXPECT_EQ(d->FindIndexed(2)->GetID(), 0);
  // An item read without an ID line is written without one, so it does not gain one by a round
  // trip.
  EXPECT_EQ(WriteItem(*d->FindIndexed(2)).find("\tID"), std::string::npos);
  EXPECT_EQ(d->FindIndexed(3)->GetID(), 9001);
  // A number that came from a define does not count as explicit.
  EXPECT_FALSE(d->FindIndexed(3)->IsExplicitID());
  EXPECT_EQ(d->FindIndexed(4)->GetID(), 4);  // a name of no define: its index
  // The name is kept and written although it gave no number, so a round trip does not lose it.
  EXPECT_NE(WriteItem(*d->FindIndexed(4)).find("\tID someName\r\n"), std::string::npos);

  // Values the binary form holds but keywords cannot: large identifiers in
  // number operands, -1, odd style combinations, very long texts.
  ZVDialog source(0, 0, 100, 100, 0, FRAME_PLAIN, 0, nullptr);
  auto* radio = ZVTestAddItem<ZVDialogRadioItem>(source, 0, 0, 10, 10);
  // Four characters packed into a number, far larger than an ordinary subtype.
  radio->SetSubType(static_cast<int32_t>(ZVMakeID("FAM1")));
  radio->SetValue(-1);
  // Besides the control character it holds a backslash followed by n, which must not come back as
  // a line break, a quote that must not end the text, and a # that must not begin a comment.
  radio->SetText("x\x01" "y\\n\"#");  // control characters go as escapes
  radio->SetID(1);
  radio->Style().SetStyleFlag(STYLE_POPUP_PDM | STYLE_USER_DRAWN);
  auto* list = ZVTestAddItem<ZVDialogListboxItem>(source, 0, 0, 10, 10);
  list->SetID(2);
  // 5000 characters and the five of "end" with its quotes: the 5005 checked below.
  const ZVString longText(std::string(5000, 'x').append("\"end\"").c_str());
  list->InsertSubItem(-1, &longText);
  const ZVString empty("");
  // An empty row must still come back as a row.
  list->InsertSubItem(-1, &empty);
  source.Init();

  d = Read(Write(source));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Describe(*d), Describe(source));
  ZVString row;
  d->FindIndexed(1)->GetSubItemText(0, &row);
  EXPECT_EQ(row.length(), 5005);
}

TEST_F(DialogTextTest, ColoursAndKeys) {
  // The item reader alone: a dialog's Init would fill the colours in.
  std::istringstream in(
      "\tIFORE_COLOR RGB_WHITE RGB_BLACK\r\n\tIBACK_COLOR\r\n\tFORE_COLOR\r\n"
      "\tFBACK_COLOR 12, purple # comment\r\n\tID 3\r\nEND\r\n");
  ibstream stream(in);
  ZVDialogItem item(stream, nullptr);
  // Supplies the default colours to compare with.
  const ZVDialogItem fresh;
  ZVDialogColorList& colours = item.ColorList();
  EXPECT_EQ(colours.Find(14, 0), RGB_WHITE);
  EXPECT_EQ(colours.Find(14, 1), RGB_BLACK);
  // Two of three colours were given; the one left out becomes the item's own default for that type
  // and state.
  EXPECT_EQ(colours.Find(14, 2), fresh.GetColor(14, 2));
  // IBACK_COLOR without operands takes the default for all three states.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(colours.Find(15, i), fresh.GetColor(15, i));
  // FORE_COLOR without operands gives 0 here and not a default as the two types above do.
  EXPECT_EQ(colours.Find(3, 0), 0u);
  EXPECT_EQ(colours.Find(5, 0), 12u);
  EXPECT_EQ(colours.Find(5, 1), COLOR_DEFAULT);  // a word that is no colour
  // The comment ended with its line, so the ID on the next one was read.
  EXPECT_EQ(item.GetID(), 3);

  ZVDialogItem plain;
  plain.SetType(DLGITEM_PIC);
  plain.ColorList().Add(14, ZVDialogColorState());
  // A state that holds nothing but defaults is not worth a line.
  EXPECT_EQ(WriteItem(plain).find("COLOR"), std::string::npos);
  plain.ColorList().Add(3, ZVDialogColorState(RGB_WHITE));
  // With one colour set the whole line is written, the two others by their default names, so each
  // stays in its place.
  EXPECT_NE(WriteItem(plain).find("\tFFORE_COLOR RGB_WHITE, COLOR_DEFAULT_BLACK, COLOR_DEFAULT_BLACK\r\n"),
            std::string::npos);

  // Keys: the comma itself, a letter with a modifier, key names.
  struct KeyCase {
    const char* line;
    uint32_t language;
    uint32_t key;
  };
  // A comma or plus standing alone is the key itself, although elsewhere a comma separates
  // operands and a plus joins modifiers. Letters come out as capitals whatever their case, ctrl
  // equals CONTROL, spaces round the plus may be left out, and 49 is taken as the code of the
  // character 1. The keyword chooses the language: KEY is 0, KEY_GERMAN is 2.
  const KeyCase keys[] = {{"KEY ,", 0, ','},
                          {"KEY A + CONTROL", 0, 'A' | ZVHOTKEY_CONTROL},
                          {"key b+shift+ctrl", 0, 'B' | ZVHOTKEY_SHIFT | ZVHOTKEY_CONTROL},
                          {"KEY_GERMAN F1 + ALT", 2, 0xE010 | ZVHOTKEY_ALT},
                          {"KEY +", 0, '+'},
                          {"KEY 49", 0, '1'}};
  for (const KeyCase& k : keys) {
    ZVDialog* d = ReadItems(std::string("BUTTON\r\n\t") + k.line + "\r\n\tID 9\r\nEND\r\n");
    ASSERT_NE(d, nullptr) << k.line;
    EXPECT_EQ(d->FirstItem()->HotKey().GetKey(k.language), k.key) << k.line;
    EXPECT_EQ(d->FirstItem()->GetID(), 9) << k.line;  // the next line is the item reader's
    // And back: the written key reads as the same key.
    ZVDialog* again = ReadItems(WriteItem(*d->FirstItem()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->FirstItem()->HotKey().GetKey(k.language), k.key) << WriteItem(*d->FirstItem());
  }

  ZVDialogHotKey control;
  // 0x03 is the control code of the third letter, so it is written as the letter C with its
  // modifier.
  control.Add(0x03 | ZVHOTKEY_CONTROL, 2);
  std::ostringstream bytes;
  obstream out(bytes);
  control.SerializeToText(out);
  EXPECT_EQ(bytes.str(), "\tKEY_GERMAN C + CONTROL\r\n");
}

TEST_F(DialogTextTest, Faults) {
  // A dialog block cut short: nothing is made, nothing stays behind.
  EXPECT_EQ(Read("DIALOG\r\n\tRECT 0, 0, 10, 10\r\n"), nullptr);
  // VALUE has no place in a dialog block and fails the whole dialog, unlike a fault inside an
  // item.
  EXPECT_EQ(Read("DIALOG\r\n\tVALUE 3\r\nEND\r\n"), nullptr);
  // The text must begin with the dialog block.
  EXPECT_EQ(Read("BUTTON\r\nEND\r\n"), nullptr);
  EXPECT_EQ(ZVDialogManager::Instance()->Count(), 0);

  // An item block cut short is added and ends the list.
  ZVDialog* d = ReadItems("BUTTON\r\n\tID 3\r\n");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->CountItems(), 1);
  // What was read before the text ran out is kept.
  EXPECT_EQ(d->FirstItem()->GetID(), 3);

  // "DIALOG" where an item belongs comes from a file: logged, not fatal.
  GLErrLog_On();
  d = ReadItems("BUTTON\r\nEND\r\nDIALOG\r\nEND\r\nBUTTON\r\nEND\r\n");
  ASSERT_NE(d, nullptr);
  // Only the button ahead of the stray DIALOG is there; the one behind it is not read.
  EXPECT_EQ(d->CountItems(), 1);
  EXPECT_NE(Log().find("Unknown type in ZVDialog DLG stream"), std::string::npos);

  // Default tooltips: registered once, unregistered with the dialog.
  d = Read("DIALOG\r\n\tFLAG FLAG_DEFAULT_TOOLTIPS\r\nEND\r\n");
  ASSERT_NE(d, nullptr);
  // Taken before the dialog is deleted, to look the entry up afterwards.
  const uint32_t key = d->GetToolTipID();
  ASSERT_NE(key, 0u);
  ZVTTipProcEntry* entry = ZVTTipManager::Instance()->Find(key);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->proc, &ZVDialog::DefaultTTipProc);
  // The next key is free, so the flag registered one entry and not two.
  EXPECT_EQ(ZVTTipManager::Instance()->Find(key + 1), nullptr);
  read.reset();
  EXPECT_EQ(ZVTTipManager::Instance()->Find(key), nullptr);
}

TEST_F(DialogTextTest, FileWriter) {
  ZVDialog d(0, 0, 50, 50, 0, FRAME_PLAIN, 0, nullptr);
  ZVTestAddItem<ZVDialogButtonItem>(d, 1, 2, 3, 4)->SetText("Go");
  // The identifier gives the file its name, MAIN and then .dlg.
  d.SetID(ZVMakeID("MAIN"));
  d.Init();
  // Without a stream the dialog opens its own file.
  ASSERT_EQ(d.SerializeToText(nullptr), 0);
  // Created through the file system, which maps names to lower case.
  struct stat st {};
  ASSERT_EQ(stat(Path("main.dlg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  const std::vector<uint8_t> bytes = ReadBytes("main.dlg");
  // The file holds exactly what the stream writer gives.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Write(d));
  // Written in capitals, the name still finds main.dlg, as reading maps it the same way.
  ZVDialog* copy = ZVDialogManager::Instance()->UnserializeFromText("MAIN.dlg");
  ASSERT_NE(copy, nullptr);
  read.reset(copy);
  EXPECT_EQ(Describe(*copy), Describe(d));

  // An identifier holding "/" and "." makes no path.
  d.SetID(ZVMakeID("a/.b"));
  ASSERT_EQ(d.SerializeToText(nullptr), 0);
  // Both characters are dropped from the name, which leaves ab.
  EXPECT_FALSE(ReadBytes("ab.dlg").empty());

  // A home that cannot take the file: the caller hears of it.
  std::filesystem::remove_all(mHome);
  EXPECT_NE(d.SerializeToText(nullptr), 0);
  // mHome ends with a separator; without it the name is that of the directory itself, and now a
  // plain file stands in its place. The write must fail here too.
  std::ofstream(mHome.substr(0, mHome.size() - 1)) << "a file";
  EXPECT_NE(d.SerializeToText(nullptr), 0);
  std::filesystem::remove(mHome.substr(0, mHome.size() - 1));
  // Puts an empty home back for whatever runs after this.
  std::filesystem::create_directories(mHome);
}

}  // namespace
