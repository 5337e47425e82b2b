#pragma once
// The dialog the text-form tests and the fuzz seeds share: every part of
// the dialog block and one item of each kind (a button with a hot key, a
// disabled check box with its tooltip below, a radio of family 2, a list
// of three rows with help texts and icons, a scroll bar with a range, a
// text box with options and tab stops, an info box and a combo box),
// placed and initialised.

#include <memory>
#include <string>

#include "zvdialog.h"
#include "zvdialogbutton.h"
#include "zvdialogcombo.h"
#include "zvdialogdefs.h"
#include "zvdialogedit.h"
#include "zvdialoginfo.h"
#include "zvdialoglist.h"
#include "zvdialogscroll.h"
#include "zvfourcc.h"

// A new item of the kind with that rectangle, added at the end of d.
template <class Item>
Item* ZVTestAddItem(ZVDialog& d, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* item = new Item;
  const ZVLRect r{x, y, x + w, y + h};
  item->SetRect(&r);
  d.AddItem(item, nullptr);
  return item;
}

// The sample; the font and image identifiers are the caller's resources.
inline std::unique_ptr<ZVDialog> ZVTestTextSampleDialog(uint32_t fontID, uint32_t imageID) {
  auto d = std::make_unique<ZVDialog>(10, 20, 200, 300, 0, FRAME_IMAG, 0, nullptr);
  d->SetStyle(STYLE_TILED | STYLE_SHADOWED | STYLE_BEVELED);
  d->SetFlags(FLAG_DEFAULT_TOOLTIPS);
  d->SetDefaultImageID(imageID);
  d->BackgroundImage().SetPart(11);
  d->BackgroundImage().SetPos(POS_CENTER);
  d->Font().Load(fontID);
  d->Palette().Load(ZVMakeID("PAL1"));
  d->SetSoundForAllItemTypes(0, static_cast<int32_t>(ZVMakeID("HIGH")));
  d->SetSoundForAllItemTypes(1, static_cast<int32_t>(ZVMakeID("LOW ")));
  d->SetSound(DLGITEM_BUTTON, 0, static_cast<int32_t>(ZVMakeID("BTN1")), 3);
  d->SetSound(DLGITEM_LIST, 1, 77, 2);
  d->SetHotkeyHighlighting(2);

  auto* button = ZVTestAddItem<ZVDialogButtonItem>(*d, 5, 6, 40, 12);
  button->SetText("OK");
  button->HotKey().Add('A' | ZVHOTKEY_CONTROL, 0);
  const ZVString name("okButton");
  button->SetIDName(&name);
  button->SetID(42);
  button->SetExplicitID(true);
  button->SetOptions(0x1);
  button->SetFlags(FLAG_DEFAULT | FLAG_HAS_TOOLTIP);
  button->SetHelpText("Accept \"all\"\tnow");
  button->SetColor(14, 0, RGB_WHITE);
  button->SetColor(14, 1, 0x80123456u);
  button->SetSound(0, static_cast<int32_t>(ZVMakeID("CLK1")), 0);
  button->SetImageID(imageID, 0);
  button->SetImagePart(10);
  button->Image().Animation() = ZVDialogAnimation{};
  button->Image().Animation().mode = ANIMATE_LOOP_FORWARD;
  button->Image().Animation().delay = 30;
  button->Image().Animation().flags = 0;

  auto* check = ZVTestAddItem<ZVDialogCheckItem>(*d, 5, 20, 40, 12);
  check->SetText("Sound");
  check->SetFlags(FLAG_DISABLED | FLAG_TOOLTIP_BELOW);
  check->SetID(2);

  auto* radio = ZVTestAddItem<ZVDialogRadioItem>(*d, 5, 34, 40, 12);
  radio->SetText("One");
  radio->SetSubType(2);
  radio->SetID(3);

  auto* list = ZVTestAddItem<ZVDialogListboxItem>(*d, 60, 5, 80, 60);
  list->SetID(4);
  list->SetSubItemFixedHeight(10);
  for (int32_t i = 0; i < 3; ++i) {
    const ZVString row(("Row " + std::to_string(i)).c_str()), help(("Help " + std::to_string(i)).c_str());
    const int32_t at = list->InsertSubItem(-1, &row);
    list->SetSubItemHelpText(at, &help);
    ZVDialogImage icon(ZVDialogImage::kImageSet, imageID);
    icon.SetPart(10 + i);
    icon.SetSubPart(i);
    icon.SetFrame(1);
    list->SetSubItemImage(at, icon);
  }

  auto* bar = ZVTestAddItem<ZVDialogScrollbarItem>(*d, 145, 5, 12, 60);
  bar->SetID(5);
  bar->SetRangeLow(0);
  bar->SetRangeHigh(50);
  bar->SetValue(7);

  auto* box = ZVTestAddItem<ZVDialogTextboxItem>(*d, 5, 70, 120, 30);
  box->SetID(6);
  box->SetText("Name:\tvalue");
  box->SetOptions(0x8 | 0x4);
  box->SetTabStop(10);
  box->SetTabStop(30);
  box->SetTextRect(ZVLRect{2, 2, 100, 20});

  ZVTestAddItem<ZVDialogInfoBoxItem>(*d, 5, 110, 120, 40)->SetID(7);
  ZVTestAddItem<ZVDialogComboboxItem>(*d, 130, 110, 100, 60)->SetID(8);
  d->Init();
  return d;
}

