/*
 * Draws push buttons, check boxes and radio buttons and answers clicks on the two kinds of box.
 * The item classes are thin: drawing of check and radio boxes meets in DrawBoxFace, their clicks
 * in ToggleClick, and making and copying in two templates. Each draw call names a layer, and an
 * item paints only on its own. A click sends a check message to the item, and a radio button's
 * _SetCheck hands the change to its dialog so that the family stays in step.
 */
#include "zvdialogbutton.h"

#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogdefs.h"
#include "zvdialogmanager.h"
#include "zvdialogstream.h"
#include "zvraster.h"

namespace {

// Layer 0 holds the items without STYLE_FLOATING, layer 1 those with it.
bool OnLayer(ZVDialogItem& item, int32_t layer) {
  return layer == (item.Style().HasStyle(STYLE_FLOATING) ? 1 : 0);
}

// Check and radio boxes start with their text at the left of the box.
void DefaultToCenterLeft(ZVDialogItem& item) {
  // Replaces only POS_DEFAULT, so a position read from a stream survives. The constructors
  // therefore call this after the base constructor has taken the stream.
  if (item.GetPos() != POS_DEFAULT) return;
  item.SetPos(POS_CENTER_LEFT);
  item.Image().SetPos(POS_CENTER_LEFT);
}

// The result is 1 only for a box that took the click and has FLAG_LEAVE set.
int32_t ToggleClick(ZVDialogItem& item) {
  // A disabled or hidden box keeps its state, as the base item does.
  if (item.IsDisabled() || item.IsVisible() <= 0) return 0;
  // IsChecked is brought to 0 or 1 first, so any nonzero answer sends 0 and an unchecked box sends
  // 1.
  item.SendMessage(DLGMSG_SET_CHECK, 1 - (item.IsChecked() ? 1 : 0), 0);
  return item.TestFlags(FLAG_LEAVE) ? 1 : 0;
}

// The sunken square of a check or radio box: top and left edges in the
// dark colour, bottom and right in the light one, so it looks pressed in.
void DrawSunkenBox(ZVDialogItem& item, const ZVLRect& box, int32_t state) {
  // The face colour follows the state, but both edge colours are read for state 0, so the rim
  // looks the same in every state.
  ZVDialogDrawBevel(box, item.GetColor(0, state), item.GetColor(2, 0), item.GetColor(1, 0));
}

enum class Box { kCheck, kRadio };

// The face of a check or radio box: border style, image, box and mark,
// then the text beside the box.
void DrawBoxFace(ZVDialogItem& item, Box kind) {
  ZVLRect rect;
  item.GetGlobalRect(&rect);
  const uint32_t base = item.Style().GetBaseStyle();
  if (base == STYLE_USER_DRAWN) return;
  ZVDialogManager* manager = ZVDialogManager::Instance();
  const uint32_t style = item.Style().GetStyle();
  manager->DrawBorderStyle(style, &rect);
  // Drawing the border needs the full rectangle; the inset one that follows keeps image, box and
  // text inside it.
  manager->GetBorderStyleInsetRect(style, &rect);
  if (item.Image().IsLoaded()) item.Image().Draw(&rect, item.SendMessage(DLGMSG_GET_IMAGE_STATE, 0, 0));
  if (base == 0) {
    // With top 10 and bottom 30, mid is 20 and the check box covers rows 12 to 27.
    const int32_t mid = rect.top + (rect.bottom - rect.top) / 2;
    const int32_t state = item.GetState();
    const uint32_t mark = item.GetColor(13, state);
    if (kind == Box::kCheck) {
      const ZVLRect box{rect.left, mid - 8, rect.left + 16, mid + 8};
      if (!item.Style().HasStyle(STYLE_NO_BACKGROUND)) DrawSunkenBox(item, box, state);
      if (item.IsChecked()) {
        // Two strokes, two pixels wide, cross to form an X: at i = 4 they paint rows 4 and 11 at
        // columns 4 and 5, at i = 11 the same rows at columns 11 and 12.
        for (int32_t i = 4; i <= 11; ++i) {
          DRect(box.left + i, box.top + i, box.left + i + 2, box.top + i + 1, mark);
          DRect(box.left + i, box.top + 15 - i, box.left + i + 2, box.top + 16 - i, mark);
        }
      }
      // 16 pixels of box and a gap of 4 before the text; the radio box is 15 wide and moves the
      // text by 19.
      rect.left += 20;
    } else {
      const ZVLRect box{rect.left, mid - 7, rect.left + 15, mid + 8};
      DrawSunkenBox(item, box, state);
      if (item.IsChecked()) {
        const int32_t l = box.left, t = box.top;
        // Five bands, 5, 9, 11, 9 and 5 pixels wide, make a round dot over columns 2 to 12 and
        // rows 3 to 11, centred in the 15-pixel square.
        DRect(l + 5, t + 3, l + 10, t + 4, mark);
        DRect(l + 3, t + 4, l + 12, t + 6, mark);
        DRect(l + 2, t + 6, l + 13, t + 9, mark);
        DRect(l + 3, t + 9, l + 12, t + 11, mark);
        DRect(l + 5, t + 11, l + 10, t + 12, mark);
      }
      rect.left += 19;
    }
  }
  item.DrawText(&rect);
}

template <class Item>
ZVDialogItem* MakeKind(ZVDialogStream* stream, ZVStrTbl* table) {
  return stream ? new Item(*stream, table) : new Item;
}

template <class Item>
ZVDialogItem* CopyKind(Item& source) {
  auto* copy = new Item;
  // The qualified name is needed: the item's own Copy() without arguments hides the base version
  // that takes a source.
  copy->ZVDialogItem::Copy(source);
  return copy;
}

}  // namespace

// ---- buttons

ZVDialogButtonItem::ZVDialogButtonItem() { SetType(DLGITEM_BUTTON); }

ZVDialogButtonItem::ZVDialogButtonItem(ZVDialogStream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  // Set in the body, after the base constructor has run, so the type holds whatever the base left
  // there.
  SetType(DLGITEM_BUTTON);
}

ZVDialogButtonItem::ZVDialogButtonItem(ibstream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  SetType(DLGITEM_BUTTON);
}

ZVDialogItem* ZVDialogButtonItem::Make(ZVDialogStream* stream, ZVStrTbl* table) {
  return MakeKind<ZVDialogButtonItem>(stream, table);
}

ZVDialogItem* ZVDialogButtonItem::Copy() { return CopyKind(*this); }

void ZVDialogButtonItem::_DrawItem(int32_t layer) {
  if (!OnLayer(*this, layer)) return;
  ZVLRect rect;
  GetGlobalRect(&rect);
  const int32_t state = GetState();
  // Sub-styles 1-4 add an arrow: up, left, down, right.
  const int32_t arrow = static_cast<int32_t>(Style().GetSubStyle() & 7);
  // A loaded image replaces the plain face whatever the base style is, and the arrow is then drawn
  // only with STYLE_TILED.
  if (Image().IsLoaded()) {
    Image().Draw(&rect, SendMessage(DLGMSG_GET_IMAGE_STATE, 0, 0));
    if (arrow != 0 && Style().HasStyle(STYLE_TILED)) DrawPlainArrow(arrow - 1, state, &rect);
    DrawText(&rect);
    return;
  }
  switch (Style().GetBaseStyle()) {
    case 0:
      // STYLE_NO_BACKGROUND drops just the face; arrow and text are still drawn.
      if (!Style().HasStyle(STYLE_NO_BACKGROUND)) DrawPlainButtonFace(state, &rect);
      if (arrow != 0) DrawPlainArrow(arrow - 1, state, &rect);
      DrawText(&rect);
      break;
    case STYLE_TRANSPARENT: DrawText(&rect); break;
    default: break;  // user drawn and the rest: the owner draws
  }
}

// ---- check boxes

ZVDialogCheckItem::ZVDialogCheckItem() {
  SetType(DLGITEM_CHECK);
  DefaultToCenterLeft(*this);
}

ZVDialogCheckItem::ZVDialogCheckItem(ZVDialogStream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  SetType(DLGITEM_CHECK);
  DefaultToCenterLeft(*this);
}

ZVDialogCheckItem::ZVDialogCheckItem(ibstream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  SetType(DLGITEM_CHECK);
  DefaultToCenterLeft(*this);
}

ZVDialogItem* ZVDialogCheckItem::Make(ZVDialogStream* stream, ZVStrTbl* table) {
  return MakeKind<ZVDialogCheckItem>(stream, table);
}

ZVDialogItem* ZVDialogCheckItem::Copy() { return CopyKind(*this); }

void ZVDialogCheckItem::_DrawItem(int32_t layer) {
  if (OnLayer(*this, layer)) DrawBoxFace(*this, Box::kCheck);
}

int32_t ZVDialogCheckItem::ClickOn(int32_t) { return ToggleClick(*this); }

// ---- radio buttons

ZVDialogRadioItem::ZVDialogRadioItem() {
  SetType(DLGITEM_RADIO);
  DefaultToCenterLeft(*this);
}

ZVDialogRadioItem::ZVDialogRadioItem(ZVDialogStream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  SetType(DLGITEM_RADIO);
  DefaultToCenterLeft(*this);
}

ZVDialogRadioItem::ZVDialogRadioItem(ibstream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  SetType(DLGITEM_RADIO);
  DefaultToCenterLeft(*this);
}

ZVDialogItem* ZVDialogRadioItem::Make(ZVDialogStream* stream, ZVStrTbl* table) {
  return MakeKind<ZVDialogRadioItem>(stream, table);
}

ZVDialogItem* ZVDialogRadioItem::Copy() { return CopyKind(*this); }

// The value asked for is ignored: a request for 0 checks the button too, so a family is not
// emptied this way. Without a dialog there is no family to clear and only this button is set.
void ZVDialogRadioItem::_SetCheck(int32_t) {
  // Checking one radio button unchecks the rest of its family.
  if (ZVDialog* dialog = GetParentDialog())
    dialog->SetRadio(GetSubType(), this);
  else
    ZVDialogItem::_SetCheck(1);
}

void ZVDialogRadioItem::_DrawItem(int32_t layer) {
  if (OnLayer(*this, layer)) DrawBoxFace(*this, Box::kRadio);
}

int32_t ZVDialogRadioItem::ClickOn(int32_t) { return ToggleClick(*this); }
