// Buttons, check boxes and radio buttons: clicks and radio families, the
// kinds the factory makes, and their faces pixel by pixel on a 16-bit
// 5-6-5 memory offport.

#include "dialog_fixture.h"
#include "smnu_writer.h"
#include "test_screen.h"
#include "zvdialogbutton.h"
#include "zvdialogstream.h"

namespace dlgtest {
namespace {

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF, kYellow = 0xFFE0;

class ButtonTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    screen = std::make_unique<TestScreen>(64, 24);
    MakeDialog(0, 0, 64, 24);
    // Face red, light edge green, dark edge blue, mark white, text yellow.
    const std::pair<int32_t, uint32_t> colours[] = {
        {0, 0x80FF0000u}, {1, 0x8000FF00u}, {2, 0x800000FFu}, {13, 0x80FFFFFFu}, {3, 0x80FFFF00u}};
    for (const auto& c : colours) dialog->ColorList().Add(c.first, 0, c.second);
  }
  void TearDown() override {
    screen.reset();
    DialogTest::TearDown();
  }
  template <class Kind>
  Kind* Add(int32_t x, int32_t y, int32_t w, int32_t h, int32_t family = 0) {
    auto* item = new Kind;
    const ZVLRect r{x, y, x + w, y + h};
    item->_SetRect(&r);
    item->SetSubType(family);
    dialog->AddItem(item, nullptr);
    return item;
  }
  std::unique_ptr<TestScreen> screen;
};

TEST_F(ButtonTest, CheckBoxesToggleAndRadioFamiliesStayExclusive) {
  auto* check = Add<ZVDialogCheckItem>(0, 0, 10, 10);
  EXPECT_EQ(check->ClickOn(1), 0);
  EXPECT_TRUE(check->IsChecked());
  check->SetFlags(FLAG_LEAVE);
  EXPECT_EQ(check->ClickOn(1), 1);  // the dialog's poll ends with it
  EXPECT_FALSE(check->IsChecked());

  // Three of family 1, two of family 2, one checked in each.
  ZVDialogRadioItem* radios[5];
  const int32_t families[] = {1, 1, 1, 2, 2};
  for (int32_t i = 0; i < 5; ++i) radios[i] = Add<ZVDialogRadioItem>(0, 12, 10, 10, families[i]);
  radios[0]->SetFlags(FLAG_CHECKED);
  radios[3]->SetFlags(FLAG_CHECKED);
  auto checked = [&] {
    std::vector<int32_t> on;
    for (int32_t i = 0; i < 5; ++i)
      if (radios[i]->IsChecked()) on.push_back(i);
    return on;
  };
  radios[2]->ClickOn(1);
  EXPECT_EQ(checked(), (std::vector<int32_t>{2, 3}));
  radios[2]->ClickOn(1);  // a checked radio stays checked
  EXPECT_EQ(checked(), (std::vector<int32_t>{2, 3}));
  radios[1]->SendMessage(DLGMSG_SET_CHECK, 0, 0);  // the value is not looked at
  EXPECT_EQ(checked(), (std::vector<int32_t>{1, 3}));
  // The dialog's family setter, with no item to check, clears the family.
  dialog->SetRadio(1, nullptr);
  EXPECT_EQ(checked(), (std::vector<int32_t>{3}));
  dialog->SetRadio(2, radios[4]);
  EXPECT_EQ(checked(), (std::vector<int32_t>{4}));

  // A radio without any dialog sets only its own flag.
  ZVDialogRadioItem lone;
  lone.SetSubType(1);
  lone.SendMessage(DLGMSG_SET_CHECK, 1, 0);
  EXPECT_TRUE(lone.IsChecked());
  EXPECT_EQ(checked(), (std::vector<int32_t>{4}));
}

TEST_F(ButtonTest, DisabledOrHiddenBoxesIgnoreClicks) {
  const struct {
    const char* what;
    bool disabled, hidden;
  } cases[] = {{"disabled", true, false}, {"hidden", false, true}, {"both", true, true}};
  for (const auto& c : cases) {
    ZVDialogItem* boxes[] = {Add<ZVDialogCheckItem>(0, 0, 10, 10), Add<ZVDialogRadioItem>(0, 0, 10, 10, 7)};
    for (ZVDialogItem* box : boxes) {
      box->SetFlags(FLAG_LEAVE);
      if (c.disabled) box->Disable(true);
      if (c.hidden) box->ShowHide(0, 0);
      EXPECT_EQ(box->ClickOn(1), 0) << c.what << " type " << box->GetType();
      EXPECT_FALSE(box->IsChecked()) << c.what << " type " << box->GetType();
    }
  }
}

TEST_F(ButtonTest, FactoryAndTemplatesMakeTheKinds) {
  ZVDialogManager* manager = ZVDialogManager::Instance();
  for (int32_t type = 0; type <= 2; ++type) {
    std::unique_ptr<ZVDialogItem> item(manager->CreateItem(type));
    EXPECT_EQ(item->GetType(), type);
    const bool kind = type == 0   ? dynamic_cast<ZVDialogButtonItem*>(item.get()) != nullptr
                      : type == 1 ? dynamic_cast<ZVDialogCheckItem*>(item.get()) != nullptr
                                  : dynamic_cast<ZVDialogRadioItem*>(item.get()) != nullptr;
    EXPECT_TRUE(kind) << type;
    // Boxes put an unplaced text and image at the centre left.
    const int32_t pos = type == 0 ? POS_DEFAULT : POS_CENTER_LEFT;
    EXPECT_EQ(item->GetPos(), pos) << type;
    EXPECT_EQ(item->Image().GetPosCode(), pos) << type;
  }
  // A placement from the template stays; copies keep the kind and check.
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(0, 0, 100, 50);
  w.Record(DLGITEM_CHECK).Rect(0, 0, 10, 10).Part(SMNU_ART_POS, {POS_TOP_LEFT});
  w.Record(DLGITEM_RADIO).Rect(0, 0, 10, 10);
  ZVDialogStream stream(w.ToWords());
  ZVDialog* d = manager->CreateFromTemplate(stream, nullptr, 0xFFFFFFFFu, true, true);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->CountItems(), 2);
  EXPECT_EQ(d->FindIndexed(0)->GetPos(), POS_TOP_LEFT);
  ZVDialogItem* radio = d->FindIndexed(1);
  ASSERT_NE(dynamic_cast<ZVDialogRadioItem*>(radio), nullptr);
  radio->SetFlags(FLAG_CHECKED);
  std::unique_ptr<ZVDialogItem> copy(radio->Copy());
  EXPECT_NE(dynamic_cast<ZVDialogRadioItem*>(copy.get()), nullptr);
  EXPECT_TRUE(copy->IsChecked());
  // A maker put back with null is the built-in one again.
  ZVDialog_SetItemMaker(DLGITEM_BUTTON, nullptr);
  std::unique_ptr<ZVDialogItem> button(manager->CreateItem(DLGITEM_BUTTON));
  EXPECT_NE(dynamic_cast<ZVDialogButtonItem*>(button.get()), nullptr);
}

TEST_F(ButtonTest, CheckBoxFaces) {
  // Item (2, 2)-(42, 22): box (2, 4)-(18, 20) around the middle row 12.
  auto* box = Add<ZVDialogCheckItem>(2, 2, 40, 20);
  box->Draw(0);
  EXPECT_EQ(screen->Bounds(), (ZVLRect{2, 4, 18, 20}));
  const struct {
    int32_t x, y;
    uint16_t colour;
  } unchecked[] = {{2, 4, kBlue}, {17, 4, kBlue}, {2, 18, kBlue}, {2, 19, kGreen},
                   {17, 19, kGreen}, {17, 5, kGreen}, {3, 5, kRed}, {16, 18, kRed}};
  for (const auto& p : unchecked) EXPECT_EQ(screen->At(p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_EQ(screen->Bounds(kWhite), (ZVLRect{64, 24, 0, 0}));  // no cross

  // The cross: rows 4-11 of the box, two pixels wide per row.
  box->SetCheck(1);
  box->Draw(0);
  EXPECT_EQ(screen->Bounds(kWhite), (ZVLRect{6, 8, 15, 16}));
  for (const auto& corner : {std::pair{6, 8}, std::pair{13, 15}, std::pair{6, 15}, std::pair{13, 8}})
    EXPECT_EQ(screen->At(corner.first, corner.second), kWhite) << corner.first << "," << corner.second;

  // Without background only the cross is drawn.
  screen->Clear();
  box->Style().SetStyleFlag(STYLE_NO_BACKGROUND);
  box->Draw(0);
  EXPECT_TRUE(screen->OnlyColour(kWhite));
  EXPECT_EQ(screen->Bounds(), (ZVLRect{6, 8, 15, 16}));

  // Floating boxes draw on layer 1 only; user-drawn ones not at all.
  screen->Clear();
  box->Style().SetStyleFlag(STYLE_FLOATING);
  box->Draw(0);
  EXPECT_EQ(screen->Bounds(), (ZVLRect{64, 24, 0, 0}));
  box->Draw(1);
  EXPECT_EQ(screen->Bounds(), (ZVLRect{6, 8, 15, 16}));
  screen->Clear();
  box->Style().SetStyle(STYLE_USER_DRAWN | STYLE_SUNKEN);
  box->Draw(0);
  EXPECT_EQ(screen->Bounds(), (ZVLRect{64, 24, 0, 0}));
}

TEST_F(ButtonTest, RadioFaces) {
  // Item (2, 2)-(42, 22): box (2, 5)-(17, 20).
  auto* radio = Add<ZVDialogRadioItem>(2, 2, 40, 20, 1);
  radio->SetCheck(1);
  radio->Style().SetStyleFlag(STYLE_NO_BACKGROUND);  // radios keep their box
  radio->Draw(0);
  EXPECT_EQ(screen->Bounds(), (ZVLRect{2, 5, 17, 20}));
  EXPECT_EQ(screen->At(2, 5), kBlue);
  EXPECT_EQ(screen->At(16, 19), kGreen);
  // The disc: five bands, widest across rows 6-8 of the box.
  EXPECT_EQ(screen->Bounds(kWhite), (ZVLRect{4, 8, 15, 17}));
  const struct {
    int32_t x, y;
    uint16_t colour;
  } disc[] = {{7, 8, kWhite}, {11, 8, kWhite}, {6, 8, kRed}, {12, 8, kRed}, {4, 11, kWhite},
              {14, 13, kWhite}, {5, 9, kWhite}, {4, 9, kRed}, {7, 16, kWhite}, {6, 16, kRed}};
  for (const auto& p : disc) EXPECT_EQ(screen->At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(ButtonTest, ButtonFaceWithArrowAndText) {
  auto* button = Add<ZVDialogButtonItem>(2, 2, 40, 20);
  ASSERT_EQ(button->SetFontID(kFont), 1);
  button->SetText("AB");
  button->SetTextRect(ZVLRect{2, 0, 12, -1});  // left-aligned 2 pixels in, clear of the arrow
  button->Style().SetSubStyle(3);  // a down arrow
  button->Draw(0);
  EXPECT_EQ(screen->Bounds(), (ZVLRect{2, 2, 42, 22}));
  EXPECT_EQ(screen->At(2, 2), kGreen);   // raised: light top and left
  EXPECT_EQ(screen->At(41, 21), kBlue);  // dark bottom and right
  // Down arrow: six rows from x 17-27 at row 9 to the point (22, 14).
  EXPECT_EQ(screen->Bounds(kWhite), (ZVLRect{17, 9, 28, 15}));
  EXPECT_EQ(screen->At(22, 14), kWhite);
  EXPECT_EQ(screen->At(21, 14), kRed);
  const ZVLRect text = screen->Bounds(kYellow);
  EXPECT_EQ(text.left, 4);
  EXPECT_EQ(text.right - text.left, kGlyphAdvance + 3);

  // Transparent: only the text; user drawn: nothing.
  const struct {
    uint32_t style;
    bool text;
  } styles[] = {{STYLE_TRANSPARENT, true}, {STYLE_USER_DRAWN, false}};
  for (const auto& s : styles) {
    screen->Clear();
    button->Style().SetStyle(s.style);
    button->Draw(0);
    EXPECT_EQ(screen->OnlyColour(kYellow), true) << s.style;
    EXPECT_EQ(screen->Bounds(kYellow).right > 0, s.text) << s.style;
  }
}

}  // namespace
}  // namespace dlgtest
