// Binary dialog templates: stream order and the parts' effects, faulty
// stored templates answered without a dialog, counted colour lists.

#include "dialog_fixture.h"
#include "smnu_writer.h"
#include "zvdialogstream.h"

namespace dlgtest {
namespace {

// The entry type under which AddTemplates stores its templates.
constexpr uint32_t kSMNU = ZVMakeID("SMNU");

// Writes templates into a real library file and reads them back through the dialog manager, with a
// 640 × 480 offport in place for centring and an error log that the tests can search.
class TemplateTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(ZVOffportManager::Push(&screen));
    GLErrLog_On();
  }
  // Undoes SetUp in reverse. The dialogs go while their offport is still current, and the offport
  // is popped before `screen` itself is destroyed.
  void TearDown() override {
    ZVDialogManager::SetInstance(nullptr);
    ZVOffportManager::Pop();
    DialogTest::TearDown();
  }
  // A library holding the templates (id, bytes).
  void AddTemplates(const std::vector<std::pair<uint32_t, std::string>>& templates) {
    ZVLibBuilder b;
    for (const auto& t : templates) b.AddEntry(kSMNU, t.first, "smnu", t.second);
    ASSERT_EQ(b.WriteFile("smnu.vrk"), 0);
    // The library is opened from the file just written, so the templates pass through the same
    // route as stored ones.
    lib = ZVLibManager::Instance()->AddLibrary("smnu.vrk");
    ASSERT_NE(lib, nullptr);
  }

  ZVOffport screen{640, 480, 3};
  // Set by AddTemplates; null until then.
  ZVLibHeader* lib = nullptr;
};

TEST_F(TemplateTest, SampleTemplateGivesTheDialogAndItemsInStreamOrder) {
  AddTemplates({{7, SmnuSampleDialog().ToBytes()}});
  ZVDialogManager* manager = ZVDialogManager::Instance();
  ZVDialog* d = manager->CreateFromTemplate(lib, 7, true, true);
  ASSERT_NE(d, nullptr) << Log();
  EXPECT_EQ(manager->Count(), 1);
  EXPECT_EQ(d->GetID(), 7u);
  // Centred on the offport: (640 - 300) / 2 = 170 across and (480 - 200) / 2 = 140 down.
  EXPECT_EQ(d->GetX(), 170);
  EXPECT_EQ(d->GetY(), 140);
  EXPECT_EQ(d->GetWidth(), 300);
  EXPECT_EQ(d->GetHeight(), 200);
  EXPECT_EQ(d->GetPosCode(), POS_CENTER);
  ASSERT_EQ(d->CountItems(), 5);
  // Expected type, identifier and subtype, each indexed by the item's place in the stream.
  const int32_t types[] = {0, 1, 2, 2, 2}, ids[] = {9000, 1, 2, 3, 4}, families[] = {0, 0, 1, 1, 2};
  for (int32_t i = 0; i < 5; ++i) {
    ZVDialogItem* item = d->FindIndexed(i);
    EXPECT_EQ(item->GetType(), types[i]) << i;
    EXPECT_EQ(item->GetID(), ids[i]) << i;
    EXPECT_EQ(item->GetSubType(), families[i]) << i;
  }
  EXPECT_TRUE(d->FindIndexed(0)->GetFlags() & FLAG_LEAVE);
  // KEY and KEY_USA both set language 0.
  EXPECT_EQ(d->FindIndexed(0)->HotKey().GetKey(0), static_cast<uint32_t>('A'));
  EXPECT_EQ(d->FindIndexed(3)->HotKey().GetKey(0), static_cast<uint32_t>('B'));
  // SND_PART_HIGHLIGHT: three operands in the dialog, two in an item.
  int32_t sound = 0;
  // A dialog finds a sound by one packed number, an item by event and part given separately.
  EXPECT_TRUE(d->GetSound(0 << 16 | 1, &sound));
  EXPECT_EQ(sound, 77);
  EXPECT_EQ(d->FindIndexed(1)->GetSound(0, &sound, 2), 1);
  EXPECT_EQ(sound, 5);
  // RECT (10, 100, -1, 20): sized to the image across, 20 high.
  ZVDialogItem* sized = d->FindIndexed(4);
  // Only the side given as -1 gets its flag; the 20 for the height stays as a fixed size.
  EXPECT_TRUE(sized->GetFlags() & FLAG_SIZE_TO_WIDTH_TO_IMAGE);
  EXPECT_FALSE(sized->GetFlags() & FLAG_SIZE_TO_HEIGHT_TO_IMAGE);
  ZVLRect r{};
  sized->GetLocalRect(&r);
  EXPECT_EQ(r.bottom - r.top, 20);
}

TEST_F(TemplateTest, StreamCountsItemsAndSkipsByRecordType) {
  ZVDialogStream s(SmnuSampleDialog().ToWords());
  s.SkipItem();  // the dialog record, whose sound part has three operands
  // Skipping has to know which kind of record it is in. Reading the dialog's sound part with an
  // item's two operands would leave the stream one word off, and the count below would come out
  // wrong.
  const size_t at = s.Position();
  EXPECT_EQ(s.GetItemCount(), 5);
  // Counting looks ahead and puts the position back, so it can be done in the middle of reading.
  EXPECT_EQ(s.Position(), at);
  s.Reset();
  // From the start the answer is still 5: the dialog record is not an item.
  EXPECT_EQ(s.GetItemCount(), 5);
  EXPECT_FALSE(s.Failed());

  // A template of only a dialog record makes no items.
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(0, 0, 10, 10).Part(SMNU_ID, {5}).Part(SMNU_OPTION, {1});
  ZVDialogStream only(w.ToWords());
  ZVDialog d(0, 0, 0, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(d.Unserialize(only), 1);
  EXPECT_EQ(d.GetWidth(), 10);
  // Back to the start, so that AddItem meets the dialog record first and must still find no item
  // after it.
  only.Reset();
  EXPECT_EQ(d.AddItem(only, nullptr), 0);
}

TEST_F(TemplateTest, DialogStyleSetsFrameOrStyleBit) {
  struct Case {
    int32_t style;
    int32_t frame;
    uint32_t bit;
  } const cases[] = {{2, FRAME_IMAG, 0}, {0x10000, FRAME_PLAIN, 0x10000}};
  for (const Case& c : cases) {
    SmnuWriter w;
    w.Record(SMNU_DIALOG).Part(SMNU_STYLE, {c.style});
    ZVDialogStream s(w.ToWords());
    // Starts with FRAME_PLAIN, so the first case shows the frame being replaced and the second
    // shows it left alone while a style bit is set. One operand carries either meaning.
    ZVDialog d(0, 0, 0, 0, 0, FRAME_PLAIN, 0, nullptr);
    d.Unserialize(s);
    EXPECT_EQ(d.GetFrameStyle(), c.frame) << c.style;
    // A test against bit 0 could never succeed, so the frame case skips it.
    if (c.bit) {
      EXPECT_TRUE(d.GetFrameStyleFlags() & c.bit) << c.style;
    }
  }
}

TEST_F(TemplateTest, FaultyStoredTemplatesGiveNoDialog) {
  // Puts the words as given behind a sound dialog record and a button record, so the fault lies in
  // the item's parts.
  auto button = [](std::initializer_list<int32_t> parts) {
    SmnuWriter w;
    w.Record(SMNU_DIALOG).Rect(0, 0, 100, 100);
    w.Record(0).Words(parts);
    return w.ToBytes();
  };
  SmnuWriter type13;
  type13.Record(SMNU_DIALOG).Rect(0, 0, 10, 10);
  type13.Record(13);
  // A word has four bytes: dropping four loses the final word whole, dropping two leaves half of
  // it.
  const std::string cut = SmnuSampleDialog().ToBytes();
  struct Case {
    const char* name;
    std::string bytes;
    const char* log;
  } const cases[] = {
      {"type 13", type13.ToBytes(), "Unknown type in ZVDialog stream"},
      {"opcode 16", button({16, 1}), "Unknown opcode in ZVDialog Stream"},
      {"ENTRY_START in a button", button({SMNU_ENTRY_START, SMNU_ENTRY_END}), "Unknown opcode in ZVDialog item list"},
      {"PTEXT stored", button({SMNU_PTEXT, 0}), "Text address in a stored ZVDialog template"},
      {"colour count -1", button({SMNU_FFORE_COLOR, -1}), "Colour count out of range"},
      {"colour count 1000", button({SMNU_FFORE_COLOR, 1000, 1, 2}), "Colour count out of range"},
      {"cut before the last -1", cut.substr(0, cut.size() - 4), "ends early"},
      {"cut inside a word", cut.substr(0, cut.size() - 2), "ends early"},
  };
  std::vector<std::pair<uint32_t, std::string>> templates;
  // Identifiers are the table index plus one, as in the loop below.
  for (uint32_t i = 0; i < std::size(cases); ++i) templates.push_back({i + 1, cases[i].bytes});
  AddTemplates(templates);
  ZVDialogManager* manager = ZVDialogManager::Instance();
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    // Emptied for each case, or a message from the case before could satisfy the search.
    ClearErrLog(0);
    EXPECT_EQ(manager->CreateFromTemplate(lib, i + 1, true, true), nullptr) << cases[i].name;
    // The manager must not be left with a half-built dialog.
    EXPECT_EQ(manager->Count(), 0) << cases[i].name;
    EXPECT_NE(Log().find(cases[i].log), std::string::npos) << cases[i].name << ": " << Log();
    ZVDialog d(0, 0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(d.AddItemList(lib, i + 1), 0) << cases[i].name;
    // The same faults through the item reader alone. It is all or nothing: the cut sample has good
    // items ahead of its end, and none of them stays.
    EXPECT_EQ(d.CountItems(), 0) << cases[i].name;
  }
  EXPECT_EQ(manager->CreateFromTemplate(lib, 999, true, true), nullptr);  // missing
}

TEST_F(TemplateTest, CountedColourListKeepsThreeAndReadsOn) {
  SmnuWriter w;
  // Five colours are announced and only the first three have a place. The other two must still be
  // read past, or 14 would be taken for the next part; the ID of 55 behind them shows that reading
  // went on at the right word.
  w.Record(0).Part(SMNU_FFORE_COLOR, {5, 11, 12, 13, 14, 15}).Part(SMNU_ID, {55});
  AddTemplates({{1, w.ToBytes()}});
  ZVDialog d(0, 0, 0, 0, 0, 0, 0, nullptr);
  ASSERT_EQ(d.AddItemList(lib, 1), 1);
  ZVDialogItem* item = d.FirstItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetID(), 55);
  // SMNU_FFORE_COLOR fills colour type 3, one colour for each state.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(item->ColorList().Find(3, i), static_cast<uint32_t>(11 + i)) << i;
}

TEST_F(TemplateTest, InMemoryTextsComeFromTheStreamTable) {
  SmnuWriter w;
  // The operand 0 is the index AddText returns below. It has meaning only beside the stream that
  // holds the table, which is why a stored template with this part is refused.
  w.Record(0).Part(SMNU_PTEXT, {0});
  ZVDialogStream stream(w.ToWords());
  ASSERT_EQ(stream.AddText("Hello"), 0);
  ZVDialog d(0, 0, 0, 0, 0, 0, 0, nullptr);
  ASSERT_EQ(d.AddItemList(stream), 1);
  ZVString text;
  d.FirstItem()->GetText(&text);
  EXPECT_EQ(std::string(text.data()), "Hello");
}

TEST_F(TemplateTest, CreateItemMakesPlainItemsOfTheType) {
  // Not added to any dialog, so the caller owns it.
  std::unique_ptr<ZVDialogItem> item(ZVDialogManager::Instance()->CreateItem(12));
  EXPECT_EQ(item->GetType(), 12);
}

}  // namespace
}  // namespace dlgtest

namespace dlgtest {
namespace {

TEST_F(DialogTest, ManagerStackOrderAndBringToTop) {
  ZVDialogManager* m = ZVDialogManager::Instance();
  auto* a = new ZVDialog(0, 0, 10, 10, 0, 0, 0, nullptr);
  auto* b = new ZVDialog(0, 0, 10, 10, 0, 0, 0, nullptr);
  auto* c = new ZVDialog(0, 0, 10, 10, 0, 0, 0, nullptr);
  // Each Add goes on top, so the order from the top is c, b, a. Next goes down the stack and Prev
  // goes up.
  m->Add(a), m->Add(b), m->Add(c);
  EXPECT_EQ(m->Next(c), b);
  EXPECT_EQ(m->Next(a), nullptr);
  EXPECT_EQ(m->Prev(a), b);
  EXPECT_EQ(m->Prev(c), nullptr);
  EXPECT_EQ(m->BringToTop(a), 1);
  EXPECT_EQ(m->GetTop(), a);
  // The order is now a, c, b: the others keep their places relative to each other.
  EXPECT_EQ(m->Next(a), c);
  EXPECT_EQ(m->BringToTop(nullptr), 0);
  ZVDialog outside(0, 0, 10, 10, 0, 0, 0, nullptr);
  EXPECT_EQ(m->BringToTop(&outside), 1);  // invalidated, not added
  EXPECT_EQ(m->Count(), 3);
  EXPECT_EQ(m->Next(&outside), nullptr);
  // The test does not delete a, b and c itself; they were handed to the manager. `outside` is a
  // local and was never on the stack.
  m->DeallocAll();
  EXPECT_EQ(m->Count(), 0);
}

}  // namespace
}  // namespace dlgtest

namespace dlgtest {
namespace {

// The same unknown opcode in a stored template only logs and gives no dialog; in a stream built by
// the program it is fatal.
TEST_F(DialogTest, InMemoryTemplateFaultsStopTheProgram) {
  SmnuWriter w;
  w.Record(0).Part(16, {1});
  // The statement runs in a child process whose error output is matched against the text, so the
  // stream and dialog are made inside it.
  EXPECT_DEATH(
      {
        ZVDialogStream s(w.ToWords());
        ZVDialog d(0, 0, 0, 0, 0, 0, 0, nullptr);
        d.AddItemList(s);
      },
      "Unknown opcode in ZVDialog Stream");
}

}  // namespace
}  // namespace dlgtest
