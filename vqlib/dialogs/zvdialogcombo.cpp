// Combo boxes: the four children, forwarding, the drop-down and its keys.

#include "zvdialogcombo.h"

#include <algorithm>

#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogbutton.h"
#include "zvdialogdefs.h"
#include "zvdialogedit.h"
#include "zvdialoglist.h"
#include "zvdialogmanager.h"
#include "zvdialogscroll.h"
#include "zvdialogstream.h"
#include "zvraster.h"

namespace {

constexpr int32_t kSideWidth = 20;  // the button and the list's bar
constexpr int32_t kKeyEscape = 27;
// The order for forwarding and for hit tests, where the first visible child that holds the point
// wins. _DrawItem follows an order of its own.
constexpr int32_t kDrawOrder[] = {ZVDialogComboboxItem::kButtonPart, ZVDialogComboboxItem::kEditPart,
                                  ZVDialogComboboxItem::kListPart, ZVDialogComboboxItem::kBarPart};

uintptr_t P(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Coordinates are relative to the combo box's top left corner. The message carries the address of
// a local rectangle, which lives only until the call returns.
void SetChildRect(ZVDialogItem* child, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!child) return;
  const ZVLRect r{left, top, right, bottom};
  child->SendMessage(DLGMSG_SET_RECT, 0, P(&r));
}

}  // namespace

ZVDialogComboboxItem::ZVDialogComboboxItem() {
  SetType(DLGITEM_COMBOBOX);
  _AttachChildItems();
}

ZVDialogComboboxItem::ZVDialogComboboxItem(ZVDialogStream& stream, ZVStrTbl* table) {
  SetType(DLGITEM_COMBOBOX);
  // The children must exist before the template is read, so that settings forwarded during the
  // read reach them. The type is set again afterwards in case the read changed it, and the layout
  // is repeated because the first one ran before the size was known.
  _AttachChildItems();
  Unserialize(stream, table);
  SetType(DLGITEM_COMBOBOX);
  _InitChildItemSizes();
}

// Read once the children are in place, as the binary form is.
ZVDialogComboboxItem::ZVDialogComboboxItem(ibstream& stream, ZVStrTbl* table) {
  SetType(DLGITEM_COMBOBOX);
  _AttachChildItems();
  UnserializeFromText(stream, table);
  _InitChildItemSizes();
}

ZVDialogItem* ZVDialogComboboxItem::Make(ZVDialogStream* stream, ZVStrTbl* table) {
  return stream ? new ZVDialogComboboxItem(*stream, table) : new ZVDialogComboboxItem;
}

ZVDialogItem* ZVDialogComboboxItem::Copy() {
  // The new box builds its own children in its constructor, so the base copy starts from a
  // complete combo box.
  auto* copy = new ZVDialogComboboxItem;
  copy->Copy(*this);
  return copy;
}

void ZVDialogComboboxItem::Copy(ZVDialogComboboxItem& source) { ZVDialogItem::Copy(source); }

template <class F>
void ZVDialogComboboxItem::ForEachChild(F f) const {
  for (int32_t part : kDrawOrder)
    if (ZVDialogItem* child = Child(part)) f(child);
}

// Builds the children with fixed IDs, kChildBase plus the part code. The list and the bar start
// hidden and floating: hidden means the drop-down is closed, floating puts them on layer 1, above
// the ordinary items.
void ZVDialogComboboxItem::_AttachChildItems() {
  if (!Style().HasStyle(STYLE_NO_ARROWS)) {
    auto* button = new ZVDialogButtonItem;
    button->SetID(kChildBase + kButtonPart);
    button->Style().SetSubStyle((button->Style().GetSubStyle() & ~3u) | 3u);  // the down arrow
    AddChildItem(button, nullptr);
  }
  auto* edit = new ZVDialogTextboxItem;
  edit->SetID(kChildBase + kEditPart);
  edit->SetOptions(TEXTBOX_V_CENTERED);
  edit->SetPos(POS_CENTER_LEFT);
  AddChildItem(edit, nullptr);
  auto* list = new ZVDialogListboxItem;
  list->SetID(kChildBase + kListPart);
  list->SendMessage(DLGMSG_SHOW_HIDE, 0, 0);
  list->TranslateStyleChange(STYLE_TILED);
  list->Style().SetStyleFlag(STYLE_FLOATING);
  AddChildItem(list, nullptr);
  auto* bar = new ZVDialogScrollbarItem;
  bar->SetID(kChildBase + kBarPart);
  bar->SendMessage(DLGMSG_SHOW_HIDE, 0, 0);
  bar->Style().SetStyleFlag(STYLE_FLOATING);
  AddChildItem(bar, nullptr);
  // The link needs both items, so it comes after the list and the bar have been added.
  bar->SetLink(list);
  _InitChildItemSizes();
}

// The width of an image part when the box is drawn from images, else the
// plain width.
int32_t ZVDialogComboboxItem::SideWidth(ZVDialogImage& image, int32_t part) {
  int32_t w = 0;
  if (Style().GetBaseStyle() == STYLE_IMAG_BUTTON && image.GetPartDimensions(0, part, &w, nullptr) && w > 0) return w;
  return kSideWidth;
}

// Lays out the closed box. With width 100 and plain sides the button takes 80 to 100 and the field
// 0 to 80; without a button the field runs to 100. The list and the bar get no height here, since
// OpenList works out theirs from the rows.
void ZVDialogComboboxItem::_InitChildItemSizes() {
  const int32_t w = GetWidth(), h = GetHeight();
  int32_t right = w;
  if (ZVDialogItem* button = Child(kButtonPart)) {
    right = ZVDialogEdge(w, -SideWidth(button->Image(), button->Image().GetPart()));
    SetChildRect(button, right, 0, w, h);
  }
  if (ZVDialogItem* edit = Child(kEditPart)) {
    SetChildRect(edit, 0, 0, right, h);
    edit->SetPos(POS_CENTER_LEFT);
  }
  if (ZVDialogItem* list = Child(kListPart)) {
    SetChildRect(list, 0, 0, w, 0);
    list->Style().SetStyleFlag(STYLE_FLOATING);
  }
  if (ZVDialogItem* bar = Child(kBarPart)) {
    SetChildRect(bar, w, 0, ZVDialogEdge(w, SideWidth(Image(), Image().GetPart())), 0);
    bar->Style().SetStyleFlag(STYLE_FLOATING);
  }
}

// ---- forwarding

void ZVDialogComboboxItem::SetFlags(uint32_t bits) {
  // The forwarding methods below change the box itself first and then pass the same value to each
  // child that exists.
  ZVDialogItem::SetFlags(bits);
  ForEachChild([bits](ZVDialogItem* c) { c->SetFlags(bits); });
}
void ZVDialogComboboxItem::ClearFlags(uint32_t bits) {
  ZVDialogItem::ClearFlags(bits);
  ForEachChild([bits](ZVDialogItem* c) { c->ClearFlags(bits); });
}
void ZVDialogComboboxItem::ClearFlags() {
  ZVDialogItem::ClearFlags();
  ForEachChild([](ZVDialogItem* c) { c->ClearFlags(); });
}
void ZVDialogComboboxItem::ClearStyleFlags() {
  ZVDialogItem::ClearStyleFlags();
  ForEachChild([](ZVDialogItem* c) { c->ClearStyleFlags(); });
}
int32_t ZVDialogComboboxItem::_SetFontID(uint32_t id) {
  // The caller gets the box's own result; what the children return is dropped.
  const int32_t result = ZVDialogItem::_SetFontID(id);
  ForEachChild([id](ZVDialogItem* c) { c->_SetFontID(id); });
  return result;
}
void ZVDialogComboboxItem::_SetImageID(uint32_t id, int32_t type) {
  ZVDialogItem::_SetImageID(id, type);
  ForEachChild([id, type](ZVDialogItem* c) { c->_SetImageID(id, type); });
}
void ZVDialogComboboxItem::_SetUserMessageProc(ZVDialogItemMessageProc proc) {
  ZVDialogItem::_SetUserMessageProc(proc);
  ForEachChild([proc](ZVDialogItem* c) { c->_SetUserMessageProc(proc); });
}
void ZVDialogComboboxItem::TranslateStyleChange(uint32_t bits) {
  ZVDialogItem::TranslateStyleChange(bits);
  for (int32_t part : kDrawOrder) {
    ZVDialogItem* c = Child(part);
    if (!c) continue;
    // The button and the bar never receive STYLE_SUNKEN; the field and the list get the bits
    // unchanged.
    const bool plain = part == kButtonPart || part == kBarPart;
    c->TranslateStyleChange(plain ? bits & ~static_cast<uint32_t>(STYLE_SUNKEN) : bits);
  }
  // The children exist before a template gives the style, so a box told
  // it has no arrows loses its button here and the field takes the width.
  if (ZVDialogItem* button = Child(kButtonPart); button && Style().HasStyle(STYLE_NO_ARROWS)) {
    // Detached before it is deleted, so the box holds no pointer to a dead child, and laid out
    // last, when Child no longer finds the button.
    DetachChildItem(button);
    delete button;
    _InitChildItemSizes();
  }
}
void ZVDialogComboboxItem::_SetImagePart(int32_t part) {
  ZVDialogItem::_SetImagePart(part);
  // button + 1, edit field + 2, list + 3, bar + 4
  const int32_t order[] = {kButtonPart, kEditPart, kListPart, kBarPart};
  // The offset belongs to the part, not to its place among existing children: with part 10 the
  // field gets 12 even when the button is gone.
  for (int32_t i = 0; i < 4; ++i)
    if (ZVDialogItem* c = Child(order[i])) c->_SetImagePart(ZVDialogEdge(part, i + 1));
}
void ZVDialogComboboxItem::SetInset(int32_t inset) {
  ZVDialogItem::SetInset(inset);
  if (ZVDialogItem* edit = Child(kEditPart)) edit->SetInset(inset);
}
// The text shown belongs to the edit field, so it goes there and not to the base item.
void ZVDialogComboboxItem::_SetText(const char* text) {
  if (ZVDialogItem* edit = Child(kEditPart)) edit->SendMessage(DLGMSG_SET_TEXT, 0, P(text));
}
void ZVDialogComboboxItem::_SetText(const ZVString* text) {
  if (ZVDialogItem* edit = Child(kEditPart)) edit->SendMessage(DLGMSG_SET_TEXT_STRING, 0, P(text));
}

// The rows live in the list child, and the sub-item methods pass straight through to it. Without a
// list, an insert or a search gives -1 and the count is 0.
int32_t ZVDialogComboboxItem::SubItemInsert(int32_t index, uintptr_t value) {
  ZVDialogItem* list = Child(kListPart);
  return list ? list->SubItemInsert(index, value) : -1;
}
int32_t ZVDialogComboboxItem::SubItemRemove(int32_t index) {
  ZVDialogItem* list = Child(kListPart);
  return list ? list->SubItemRemove(index) : 0;
}
int32_t ZVDialogComboboxItem::_SetSubItemValue(int32_t index, int32_t kind, uintptr_t value) {
  ZVDialogItem* list = Child(kListPart);
  return list ? list->_SetSubItemValue(index, kind, value) : 0;
}
int32_t ZVDialogComboboxItem::_GetSubItemValue(int32_t index, int32_t kind, uintptr_t out) {
  ZVDialogItem* list = Child(kListPart);
  return list ? list->_GetSubItemValue(index, kind, out) : 0;
}
int32_t ZVDialogComboboxItem::_GetSubItemCount() {
  ZVDialogItem* list = Child(kListPart);
  return list ? list->_GetSubItemCount() : 0;
}
int32_t ZVDialogComboboxItem::_GetSubItemNextSelected(int32_t from) {
  ZVDialogItem* list = Child(kListPart);
  return list ? list->_GetSubItemNextSelected(from) : -1;
}
int32_t ZVDialogComboboxItem::_GetSubItemState(int32_t index) {
  ZVDialogItem* list = Child(kListPart);
  return list ? list->_GetSubItemState(index) : 2;
}

// After the list has handled the selection, its selected row is read back and its text copied to
// the field. The answer comes from the list and not from p1, so the field shows what was really
// selected; with no row selected it is sent a null text.
int32_t ZVDialogComboboxItem::_SubItemSelect(int32_t message, int32_t p1, uintptr_t p2) {
  ZVDialogItem* list = Child(kListPart);
  if (list) list->_SubItemSelect(message, p1, p2);
  ZVDialogItem* edit = Child(kEditPart);
  if (!edit) return 0;
  const int32_t sel = list ? list->SendMessage(DLGMSG_GET_NEXT_SELECTED, 0, 0) : -1;
  if (sel < 0) {
    edit->SendMessage(DLGMSG_SET_TEXT, 0, 0);
  } else {
    ZVString text;
    list->SendMessage(DLGMSG_GET_SUBITEM_TEXT_STRING, sel, P(&text));
    edit->SendMessage(DLGMSG_SET_TEXT_STRING, 0, P(&text));
  }
  return 0;
}

// ---- geometry and parts

int32_t ZVDialogComboboxItem::_SetRect(const ZVLRect* rect) {
  if (!rect) return 0;
  // Copied first, so the steps below do not depend on the caller's rectangle staying unchanged.
  const ZVLRect r = *rect;
  // Invalidated here for the old area and again at the end for the new one.
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  // The new size at the old place first (a size of 0 or less keeps the
  // old one), so the children are laid out for it.
  const ZVLRect sized{GetX(), GetY(), ZVDialogEdge(GetX(), ZVDialogSpan(r.left, r.right)),
                      ZVDialogEdge(GetY(), ZVDialogSpan(r.top, r.bottom))};
  // A box at 10,10 given 50,60,150,80 first becomes 10,10,110,30, has its children laid out for
  // 100 by 20, and is then moved to 50,60.
  ZVDialogItem::_SetRect(&sized);
  _InitChildItemSizes();
  MovePosition(r.left, r.top, true);
  SendMessage(DLGMSG_INVALIDATE, 0, 0);
  return 1;
}

// Succeeds only for a visible child with a nonempty rectangle. A missing or hidden child leaves
// the output all zero.
int32_t ZVDialogComboboxItem::GetPartRect(int32_t part, ZVLRect* rect) {
  if (!rect) return 0;
  *rect = ZVLRect{0, 0, 0, 0};
  ZVDialogItem* c = part >= kEditPart && part <= kBarPart ? Child(part) : nullptr;
  if (!c || !c->IsVisible()) return 0;
  c->GetGlobalRect(rect);
  return rect->right > rect->left && rect->bottom > rect->top;
}

int32_t ZVDialogComboboxItem::GetPartCode(int32_t x, int32_t y) {
  for (int32_t part : kDrawOrder) {
    // Left and top edges belong to the part, right and bottom do not, so a point on a shared edge
    // falls to one part only.
    ZVLRect r;
    if (GetPartRect(part, &r) && x >= r.left && x < r.right && y >= r.top && y < r.bottom) return part;
  }
  return ZVDialogItem::GetPartCode(x, y);
}

// The open list and bar report layer 1, which lets them take a point from items on layer 0 that
// lie beneath them.
int32_t ZVDialogComboboxItem::GetPartLayer(int32_t part) {
  ZVDialogItem* c = part >= kEditPart && part <= kBarPart ? Child(part) : nullptr;
  return c ? (c->Style().HasStyle(STYLE_FLOATING) ? 1 : 0) : 0;
}

int32_t ZVDialogComboboxItem::FindSubItemByPos(int32_t x, int32_t y, int32_t* dx, int32_t* dy) {
  ZVDialogItem* list = Child(kListPart);
  // The part code must name the list itself: where another child comes first at this point, no row
  // is reported.
  if (!list || !list->IsVisible() || GetPartCode(x, y) != kListPart) return -1;
  return list->FindSubItemByPos(x, y, dx, dy);
}

void ZVDialogComboboxItem::HighlightSubItem(int32_t index) {
  ZVDialogItem* list = Child(kListPart);
  if (list && list->IsVisible()) list->HighlightSubItem(index);
}

// ---- the drop-down

bool ZVDialogComboboxItem::ListOpen() const {
  ZVDialogItem* list = Child(kListPart);
  return list && list->IsVisible();
}

// List and bar are tested separately because the bar is shown only when the rows do not fit.
void ZVDialogComboboxItem::CloseList() {
  if (ZVDialogItem* list = Child(kListPart); list && list->IsVisible()) list->SendMessage(DLGMSG_SHOW_HIDE, 0, 0);
  if (ZVDialogItem* bar = Child(kBarPart); bar && bar->IsVisible()) bar->SendMessage(DLGMSG_SHOW_HIDE, 0, 0);
}

void ZVDialogComboboxItem::OpenList() {
  ZVDialogItem* list = Child(kListPart);
  const int32_t rows = list ? list->_GetSubItemCount() : 0;
  if (rows <= 0) return;
  int32_t rowHeight = list->SendMessage(DLGMSG_GET_SUBITEM_HEIGHT, 0, 0);
  // The height is a divisor below, so it must not be 0.
  if (rowHeight <= 0) rowHeight = 1;
  // Insetting an empty rectangle moves its top edge down and its bottom edge up, so top minus
  // bottom is the border's total thickness.
  ZVLRect border{0, 0, 0, 0};
  ZVDialogManager::Instance()->GetBorderStyleInsetRect(list->Style().GetStyle(), &border);
  const int64_t top = GetHeight();
  int64_t bottom = top + static_cast<int64_t>(rows) * rowHeight + border.top - border.bottom;
  int64_t right = GetWidth();
  bool needsBar = false;
  ZVDialog* dialog = GetParentDialog();
  // For a box at y 300, 20 high, in a dialog 400 high, ten rows of 18 without a border would end
  // at 200, past the dialog. The bottom becomes 100, then 92 to drop the partial row, which leaves
  // four whole rows and asks for the bar.
  if (dialog && GetY() + bottom > dialog->GetHeight()) {
    bottom = static_cast<int64_t>(dialog->GetHeight()) - GetY();
    bottom -= (bottom - top) % rowHeight;
    // At least one row is shown, even if it reaches past the dialog's lower edge.
    if (bottom - top < rowHeight) bottom = top + rowHeight;
    needsBar = true;
  }
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (ZVDialogItem* bar = Child(kBarPart); needsBar && bar) {
    const int32_t bw = bar->GetWidth() > 0 ? bar->GetWidth() : kSideWidth;
    // The bar takes its width from the list, so together they stay as wide as the box: at width
    // 100 the list ends at 80 and the bar fills 80 to 100.
    right -= bw;
    SetChildRect(bar, clamp(right), clamp(top), clamp(right + bw), clamp(bottom));
    bar->SendMessage(DLGMSG_SHOW_HIDE, 1, 0);
  }
  SetChildRect(list, 0, clamp(top), clamp(right), clamp(bottom));
  list->SendMessage(DLGMSG_SHOW_HIDE, 1, 0);
  // The rows were counted against a list of no height: the bar's range
  // follows the rows that now show.
  list->SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
}

void ZVDialogComboboxItem::SendHitMessage(ZVDialogPressInfo* info) {
  if (!info) return;
  if (info->pressPart == kBarPart) {
    ZVDialogItem* bar = Child(kBarPart);
    if (!bar) return;
    // The bar gets a copy in which its own part and relative point replace those of the combo box,
    // so the caller's press still names kBarPart.
    ZVDialogPressInfo inner = *info;
    inner.pressPart = inner.partUnderMouse = info->childPart;
    inner.pressX = info->childX;
    inner.pressY = info->childY;
    inner.hoverItem = bar->IsXYOverPart(info->x, info->y, info->childPart) ? bar : nullptr;
    bar->SendHitMessage(&inner);
    return;
  }
  ZVDialogItem::SendHitMessage(info);
  // True for the initial press, false for the repeats while the button is held.
  const bool first = (info->buttons & ZVDialogPressInfo::kHeld) == 0;
  // Remembers that this press closed the list. Without it, a press on the button of an open box
  // would close the list and the last line would open it again at once.
  bool closed = false;
  if (first && info->pressPart != kListPart && ListOpen()) {
    CloseList();
    closed = true;
  }
  // A drag from the button into the open list turns into a press on the list, so the release then
  // selects a row.
  if (!first && info->partUnderMouse == kListPart) info->pressPart = kListPart;
  if (first && info->pressPart == kButtonPart && !closed && Child(kListPart) && !ListOpen()) OpenList();
}

void ZVDialogComboboxItem::SendReleaseMessage(int32_t, int32_t, int32_t part, int32_t, int32_t, int32_t) {
  if (part == kButtonPart) {
    if (ZVDialogItem* button = Child(kButtonPart)) button->SendMessage(DLGMSG_HIGHLIGHT, 0, 0);
  } else if (part == kListPart) {
    ZVDialogItem* list = Child(kListPart);
    if (!list) return;
    list->SendMessage(DLGMSG_HIGHLIGHT, 0, 0);
    const int32_t sel = list->SendMessage(DLGMSG_GET_NEXT_SELECTED, 0, 0);
    // Sent to the combo box and not to the list, so that the field can take the row's text as
    // well.
    SendMessage(DLGMSG_SELECT_SUBITEM, sel, 0);
  }
}

void ZVDialogComboboxItem::_Highlight(int32_t part, int32_t on) {
  if (IsDisabled()) return;
  // Part 0 stands for the whole box and repeats the call for each part. Switching the highlight
  // off this way reaches the list part too, and so closes an open drop-down.
  if (part == 0) {
    ZVDialogItem::_Highlight(0, on);
    for (int32_t p : kDrawOrder) _Highlight(p, on);
    return;
  }
  ZVDialogItem* c = part >= kEditPart && part <= kBarPart ? Child(part) : nullptr;
  if (!c) return;
  c->SendMessage(DLGMSG_HIGHLIGHT, on, 0);
  // Un-highlighting the list part (after every release) closes the drop-down.
  if (part == kListPart && !on && c->IsVisible()) CloseList();
}

void ZVDialogComboboxItem::_ForceActivate(bool on) {
  // Losing activation un-highlights the whole box, which also closes the drop-down.
  if (!on) SendMessage(DLGMSG_HIGHLIGHT, 0, 0);
  ZVDialogItem::_ForceActivate(on);
}

// A closed box uses no keys and returns 0. Escape closes the list by un-highlighting its part and
// counts as used; other keys go to the list, which ListOpen has shown to exist.
int32_t ZVDialogComboboxItem::KeyHandler(int32_t key) {
  if (!ListOpen()) return 0;
  if (key == kKeyEscape) {
    SendMessage(DLGMSG_HIGHLIGHT, 0, kListPart);
    return 1;
  }
  return Child(kListPart)->KeyHandler(key);
}

void ZVDialogComboboxItem::_DrawItem(int32_t layer) {
  const uint32_t base = Style().GetBaseStyle();
  // Any other base style draws nothing here, children included.
  if (base != 0 && base != STYLE_IMAG_BUTTON) return;
  // The order sets what covers what: the frame goes over the field, the button over the frame, the
  // open list and bar over both. The layer is handed on because the floating children belong to
  // another one than the box itself.
  if (ZVDialogItem* edit = Child(kEditPart)) edit->SendMessage(DLGMSG_DRAW, layer, 0);
  if (base == 0 && layer == (Style().HasStyle(STYLE_FLOATING) ? 1 : 0)) {
    ZVLRect r;
    GetGlobalRect(&r);
    DFrameRect(r.left, r.top, r.right, r.bottom, GetColor(2, IsDisabled() ? 2 : 0));
  }
  if (ZVDialogItem* button = Child(kButtonPart)) button->SendMessage(DLGMSG_DRAW, layer, 0);
  for (int32_t part : {kListPart, kBarPart})
    if (ZVDialogItem* c = Child(part); c && c->IsVisible()) c->SendMessage(DLGMSG_DRAW, layer, 0);
}
