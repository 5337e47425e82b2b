/*
 * Implements a scrollbar item whose value and thumb position are kept in step: ValueToThumbRect
 * turns the value into mThumbOffset, and ThumbRectToValue turns a dragged offset back into a
 * value. GetPartRect derives the layout from the item's rectangle and that offset, and hit
 * testing, dragging and drawing all use it. Presses enter through SendHitMessage, which either
 * drags the thumb or sends scroll messages that end in SetInfo, where the position is limited to
 * the range. _UpdateLinks then carries the position to a linked list or text box, or fetches the
 * range from it.
 */
#include "zvdialogscroll.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "zvclock.h"
#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogdefs.h"
#include "zvdialogmanager.h"
#include "zvdialogstream.h"
#include "zvraster.h"

namespace {

constexpr int32_t kArrowLength = 20;
constexpr int32_t kThumbLength = 20;
// How far across the bar the mouse may stray while dragging the thumb.
constexpr int32_t kDragBand = 20;

bool NonEmpty(const ZVLRect& r) { return r.left < r.right && r.top < r.bottom; }

// The edges along the bar (top and bottom of a vertical one) and across it.
int32_t& Lo(ZVLRect& r, bool vertical) { return vertical ? r.top : r.left; }
int32_t& Hi(ZVLRect& r, bool vertical) { return vertical ? r.bottom : r.right; }
int32_t& CrossLo(ZVLRect& r, bool vertical) { return vertical ? r.left : r.top; }
int32_t& CrossHi(ZVLRect& r, bool vertical) { return vertical ? r.right : r.bottom; }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

template <class T>
uintptr_t P(T* p) {
  // Messages carry pointers as integers, so what p points to must live until SendMessage returns.
  return reinterpret_cast<uintptr_t>(p);
}

}  // namespace

ZVDialogScrollbarItem::ZVDialogScrollbarItem() { Init(); }

ZVDialogScrollbarItem::ZVDialogScrollbarItem(ZVDialogStream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  Init();
}

ZVDialogScrollbarItem::ZVDialogScrollbarItem(ibstream& stream, ZVStrTbl* table) : ZVDialogItem(stream, table) {
  Init();
}

// Runs after the base constructor, so the thumb is placed from the range and value the base has
// set up.
void ZVDialogScrollbarItem::Init() {
  SetType(DLGITEM_SCROLLBAR);
  mPage = 1;
  ValueToThumbRect(false);
}

ZVDialogItem* ZVDialogScrollbarItem::Make(ZVDialogStream* stream, ZVStrTbl* table) {
  return stream ? new ZVDialogScrollbarItem(*stream, table) : new ZVDialogScrollbarItem;
}

ZVDialogItem* ZVDialogScrollbarItem::Copy() {
  auto* copy = new ZVDialogScrollbarItem;
  copy->Copy(*this);
  return copy;
}

void ZVDialogScrollbarItem::Copy(ZVDialogItem& source) {
  ZVDialogItem::Copy(source);
  if (auto* bar = dynamic_cast<ZVDialogScrollbarItem*>(&source)) mPage = bar->mPage;
  ValueToThumbRect(false);
}

// Picks the layout: 1 is a plain bar with fixed lengths, 2 takes its lengths from the image's
// parts, and 0 is a bar that is neither split into parts nor drawn.
int32_t ZVDialogScrollbarItem::Geometry() {
  const uint32_t base = Style().GetBaseStyle();
  if (base == 0) return 1;
  if (base == STYLE_IMAG_BUTTON) return Style().HasStyle(STYLE_TILED) ? 1 : 2;
  return 0;
}

// ---- geometry

int32_t ZVDialogScrollbarItem::GetPartRect(int32_t part, ZVLRect* out) {
  ZVLRect scratch;
  // The rectangle is filled in even when the result is 0, and the cases below depend on that:
  // without arrows, part 1 is an empty strip at the low edge. A null out just asks whether the
  // part has any area.
  ZVLRect& rect = out ? *out : scratch;
  GetGlobalRect(&rect);
  const int32_t geometry = Geometry();
  if (geometry == 0) return NonEmpty(rect) ? 1 : 0;
  const bool v = Vertical();
  const int32_t imagePart = Image().GetPart();
  auto arrowLength = [&](int32_t which) {
    if (geometry == 1) return kArrowLength;
    int32_t w = 0, h = 0;
    Image().GetPartDimensions(0, imagePart + which, &w, &h);
    return v ? h : w;
  };
  // Parts are 1 and 2 for the back and forward arrows, 3 the thumb, 4 the track between the
  // arrows, 5 and 6 the areas before and after the thumb. The cases call one another: 4 needs 1
  // and 2, 3 needs 4, and 5 and 6 need 3. A call the other way round would recurse without end. A
  // plain vertical bar from 0 to 200 has arrows at 0-20 and 180-200 and its track at 20-180.
  switch (part) {
    case 1:
      Hi(rect, v) = HasArrows() ? ZVDialogEdge(Lo(rect, v), arrowLength(0)) : Lo(rect, v);
      break;
    case 2:
      Lo(rect, v) = HasArrows() ? ZVDialogEdge(Hi(rect, v), -arrowLength(1)) : Hi(rect, v);
      break;
    case 4:
      if (HasArrows()) {
        ZVLRect back, forward;
        GetPartRect(1, &back);
        GetPartRect(2, &forward);
        Lo(rect, v) = Hi(back, v);
        Hi(rect, v) = Lo(forward, v);
      }
      break;
    case 3: {
      ZVLRect track, thumb;
      GetPartRect(4, &track);
      GetThumbSize(&thumb);
      const int32_t length = v ? thumb.bottom : thumb.right;
      const int32_t breadth = v ? thumb.right : thumb.bottom;
      // Centres the thumb across the track: a thumb 10 wide on a track 16 wide starts 3 in.
      const int32_t across = ZVDialogEdge(ZVDialogSpan(CrossLo(track, v), CrossHi(track, v)), -breadth) / 2;
      CrossLo(rect, v) = ZVDialogEdge(CrossLo(track, v), across);
      CrossHi(rect, v) = ZVDialogEdge(CrossLo(rect, v), breadth);
      Lo(rect, v) = ZVDialogEdge(Lo(track, v), mThumbOffset);
      Hi(rect, v) = ZVDialogEdge(Lo(rect, v), length);
      break;
    }
    case 5: {
      ZVLRect back, thumb;
      if (HasArrows() && GetPartRect(1, &back)) Lo(rect, v) = Hi(back, v);
      GetPartRect(3, &thumb);
      Hi(rect, v) = Lo(thumb, v);
      break;
    }
    case 6: {
      ZVLRect forward, thumb;
      if (HasArrows() && GetPartRect(2, &forward)) Hi(rect, v) = Lo(forward, v);
      GetPartRect(3, &thumb);
      Lo(rect, v) = Hi(thumb, v);
      break;
    }
    default: break;
  }
  return NonEmpty(rect) ? 1 : 0;
}

int32_t ZVDialogScrollbarItem::GetPartCode(int32_t x, int32_t y) {
  // Part 4 is left out because the track also covers 3, 5 and 6 and would hide which of them was
  // hit.
  for (int32_t part : {1, 2, 3, 5, 6}) {
    ZVLRect r;
    GetPartRect(part, &r);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return part;
  }
  return ZVDialogItem::GetPartCode(x, y);
}

// Gives a size at the origin, not a place, so right and bottom are the width and height. Without a
// thumb the length along the bar is 0, and parts 5 and 6 meet at the thumb offset.
void ZVDialogScrollbarItem::GetThumbSize(ZVLRect* rect) {
  if (!rect) return;
  ZVLRect item;
  GetGlobalRect(&item);
  const bool v = Vertical();
  const int32_t breadth = v ? ZVDialogSpan(item.left, item.right) : ZVDialogSpan(item.top, item.bottom);
  int32_t length = Style().HasStyle(STYLE_NO_THUMB) ? 0 : kThumbLength;
  int32_t across = breadth;
  if (Geometry() == 2 && !Style().HasStyle(STYLE_NO_THUMB)) {
    int32_t w = 0, h = 0;
    Image().GetPartDimensions(0, Image().GetPart() + 2, &w, &h);
    length = v ? h : w;
    across = v ? w : h;
  }
  *rect = v ? ZVLRect{0, 0, across, length} : ZVLRect{0, 0, length, across};
}

// The distance the thumb can move: a 160 track with a 20 thumb leaves 140. A short bar can leave
// none, which callers have to check for.
int32_t ZVDialogScrollbarItem::Travel() {
  ZVLRect track, thumb;
  GetPartRect(4, &track);
  GetThumbSize(&thumb);
  const bool v = Vertical();
  return ZVDialogEdge(ZVDialogSpan(Lo(track, v), Hi(track, v)), -(v ? thumb.bottom : thumb.right));
}

// Scales the value's distance from the low end to the travel: value 25 in 0 to 50 with 140 of
// travel gives 140 * 25 / 50 = 70. An empty range or no travel puts the thumb at the start. A
// redraw is sent only if the offset moved.
void ZVDialogScrollbarItem::ValueToThumbRect(bool redraw) {
  const int32_t old = mThumbOffset;
  const int64_t travel = Travel();
  const int64_t range = std::llabs(static_cast<int64_t>(GetRangeHigh()) - GetRangeLow());
  int64_t offset = 0;
  // Wide: travel × a 32-bit distance does not fit 32 bits.
  if (travel > 0 && range != 0)
    offset = travel * std::llabs(static_cast<int64_t>(GetValue()) - GetRangeLow()) / range;
  mThumbOffset = Clamp32(offset);
  if (redraw && mThumbOffset != old) SendMessage(DLGMSG_INVALIDATE, 0, 0);
}

int32_t ZVDialogScrollbarItem::ThumbRectToValue() {
  const int32_t low = GetRangeLow(), high = GetRangeHigh();
  const int32_t travel = Travel();
  // Both ends return exact range values without going through floating point, and this test also
  // keeps a zero offset out of the division below.
  if (high == low || mThumbOffset <= 0) return low;
  if (mThumbOffset >= travel) return high;
  const float ratio = static_cast<float>(travel) / static_cast<float>(mThumbOffset);
  const auto range = static_cast<float>(std::llabs(static_cast<int64_t>(high) - low));
  // Rounds towards the low end. With 140 of travel and a range of 0 to 50, offset 35 gives 50 / 4
  // = 12.5, so 12; ValueToThumbRect places 12 at 33, which is why a released thumb can shift
  // slightly.
  const double step = std::trunc(static_cast<double>(range / ratio));
  return Clamp32(static_cast<int64_t>(low) + static_cast<int64_t>(std::min(step, 4294967296.0)));
}

bool ZVDialogScrollbarItem::IsXYInSBRect(int32_t x, int32_t y) {
  ZVLRect track;
  GetPartRect(4, &track);
  const bool v = Vertical();
  // Only the distance across the bar is tested, so a drag past either end still counts. A vertical
  // bar from x 100 to 116 accepts 80 to 136.
  const int64_t across = v ? x : y;
  return across >= static_cast<int64_t>(CrossLo(track, v)) - kDragBand &&
         across <= static_cast<int64_t>(CrossHi(track, v)) + kDragBand;
}

int32_t ZVDialogScrollbarItem::SetThumbRectToXY(int32_t x, int32_t y) {
  if (!IsXYInSBRect(x, y)) return 0;
  ZVLRect track, thumb;
  GetPartRect(4, &track);
  GetThumbSize(&thumb);
  const bool v = Vertical();
  const int32_t along = v ? y : x;
  int32_t offset = 0;
  if (along > Lo(track, v)) {
    // The thumb's leading edge may go no further than this, or its far end would leave the track.
    // With the track at 20-180 and a thumb of 20, y 170 is held to 160, giving offset 140, the
    // full travel.
    const int32_t end = ZVDialogEdge(Hi(track, v), -(v ? thumb.bottom : thumb.right));
    offset = ZVDialogSpan(Lo(track, v), std::min(along, end));
  }
  if (offset != mThumbOffset) {
    mThumbOffset = offset;
    SendMessage(DLGMSG_INVALIDATE, 0, 0);
  }
  return 1;
}

void ZVDialogScrollbarItem::TrackThumb(int32_t x, int32_t y) {
  const bool inside = SetThumbRectToXY(x, y) != 0;
  // Far off the bar the value goes back to where the press began.
  const int32_t value = inside ? ThumbRectToValue() : mPressValue;
  const int32_t old = GetValue();
  if (value != old) {
    SendMessage(DLGMSG_SET_VALUE, 0, static_cast<uint32_t>(value));
    // The message carries the old value. This class's own handler returns 0, so the range check
    // below runs when something else answers nonzero, as it may have altered the value.
    if (SendMessage(DLGMSG_SCROLL_TRACK, 0, static_cast<uint32_t>(old)) != 0) {
      const int32_t now = GetValue();
      if (now < GetRangeLow())
        SendMessage(DLGMSG_SET_VALUE, 0, static_cast<uint32_t>(GetRangeLow()));
      else if (now > GetRangeHigh())
        SendMessage(DLGMSG_SET_VALUE, 0, static_cast<uint32_t>(GetRangeHigh()));
    }
  }
  if (!inside) ValueToThumbRect(true);
}

// ---- value and info

void ZVDialogScrollbarItem::_SetValue(int32_t value) {
  // The base stores the value first, since ValueToThumbRect reads it back through GetValue.
  ZVDialogItem::_SetValue(value);
  ValueToThumbRect(true);
}

// Leaves info's mask alone, so a caller that hands the same structure to SetInfo must set the mask
// itself.
int32_t ZVDialogScrollbarItem::GetInfo(SMScrollBarInfo* info) {
  if (!info) return 0;
  info->position = GetValue();
  info->minimum = GetRangeLow();
  info->maximum = GetRangeHigh();
  info->page = mPage;
  return 1;
}

int32_t ZVDialogScrollbarItem::SetInfo(const SMScrollBarInfo* info) {
  if (!info) return 0;
  bool changed = false;
  int32_t p = GetValue();
  // The range is updated before the position is limited, so the new ends apply at once. A value of
  // 40 is brought down to 30 when the maximum drops to 30, even if the mask has no position.
  if ((info->mask & SMScrollBarInfo::kMinimum) && info->minimum != GetRangeLow()) {
    SetRangeLow(info->minimum);
    changed = true;
  }
  if ((info->mask & SMScrollBarInfo::kMaximum) && info->maximum != GetRangeHigh()) {
    SetRangeHigh(info->maximum);
    changed = true;
  }
  if (info->mask & SMScrollBarInfo::kPosition) {
    changed |= p != info->position;
    p = info->position;
  }
  if ((info->mask & SMScrollBarInfo::kPage) && info->page != mPage) {
    mPage = info->page;
    changed = true;
  }
  const int32_t raised = std::max(p, GetRangeLow());
  SendMessage(DLGMSG_SET_VALUE, 0, static_cast<uint32_t>(std::min(raised, GetRangeHigh())));
  // p is still the position as asked for, so one outside the range causes a redraw and a link
  // update even when nothing else changed.
  if (p < GetRangeLow() || changed || raised > GetRangeHigh()) {
    SendMessage(DLGMSG_INVALIDATE, 0, 0);
    SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
  }
  return 1;
}

int32_t ZVDialogScrollbarItem::ProcessMessage(int32_t message, int32_t p1, uintptr_t p2) {
  switch (message) {
    case DLGMSG_GET_SCROLL_INFO: return GetInfo(reinterpret_cast<SMScrollBarInfo*>(p2));
    case DLGMSG_SET_SCROLL_INFO: return SetInfo(reinterpret_cast<const SMScrollBarInfo*>(p2));
    case DLGMSG_SCROLL_LINE_BACK:
    case DLGMSG_SCROLL_LINE_FORWARD:
    case DLGMSG_SCROLL_PAGE_BACK:
    case DLGMSG_SCROLL_PAGE_FORWARD: {
      SMScrollBarInfo info;
      GetInfo(&info);
      const int64_t step = message == DLGMSG_SCROLL_LINE_BACK      ? -1
                           : message == DLGMSG_SCROLL_LINE_FORWARD ? 1
                           : message == DLGMSG_SCROLL_PAGE_BACK    ? -static_cast<int64_t>(info.page)
                                                                   : info.page;
      info.mask = SMScrollBarInfo::kPosition;
      // Added in 64 bits, as position plus page may overflow; SetInfo then applies the range. From
      // 28 in 0 to 30, a page of 9 asks for 37 and ends at 30.
      info.position = Clamp32(info.position + step);
      SetInfo(&info);
      // SetInfo updates the links only on a change, so this also brings the partner into line when
      // the bar is already at its end.
      SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
      return 0;
    }
    case DLGMSG_SCROLL_TRACK: SendMessage(DLGMSG_UPDATE_LINKS, 0, 0); return 0;
    default: return ZVDialogItem::ProcessMessage(message, p1, p2);
  }
}

// ---- presses

void ZVDialogScrollbarItem::PartAction(int32_t part, int32_t flags) {
  int32_t message = DLGMSG_HIT;
  switch (part) {
    case 1: message = DLGMSG_SCROLL_LINE_BACK; break;
    case 2: message = DLGMSG_SCROLL_LINE_FORWARD; break;
    case 5: message = DLGMSG_SCROLL_PAGE_BACK; break;
    case 6: message = DLGMSG_SCROLL_PAGE_FORWARD; break;
    default: SendMessage(DLGMSG_HIT, part, static_cast<uint32_t>(flags)); return;
  }
  // Scroll messages pass on only the held bit, while DLGMSG_HIT above gets the flags whole.
  SendMessage(message, part, static_cast<uint32_t>(flags & ZVDialogPressInfo::kHeld));
}

// Called for the first press and again while the button is held, told apart by kHeld. Thumb drags,
// and presses beside the thumb of a thermometer, follow the mouse on each call. Arrows and page
// areas act at once, then repeat on a timer.
void ZVDialogScrollbarItem::SendHitMessage(ZVDialogPressInfo* info) {
  if (!info) return;
  const bool first = (info->buttons & ZVDialogPressInfo::kHeld) == 0;
  const int32_t part = info->pressPart;
  if (first) {
    Activate();
    // TrackThumb returns to this value when the mouse strays too far from the bar.
    mPressValue = GetValue();
    mGripX = info->pressX;
    mGripY = info->pressY;
  }
  if (part == 3) {
    // Taking off the grip turns the mouse position into the place for the thumb's leading edge, so
    // the thumb does not jump under the mouse.
    TrackThumb(ZVDialogEdge(info->x, -mGripX), ZVDialogEdge(info->y, -mGripY));
    return;
  }
  if (IsThermometer() && (part == 5 || part == 6)) {
    TrackThumb(info->x, info->y);
    return;
  }
  const bool over = info->hoverItem == this && info->partUnderMouse == part;
  SendMessage(DLGMSG_HIGHLIGHT, over ? 1 : 0, static_cast<uint32_t>(part));
  ZVDialogManager* manager = ZVDialogManager::Instance();
  const uint32_t now = ZVMilliTick();
  if (first) {
    // A delay of 0 on the item means the manager's delay is used.
    mNextScroll = now + (GetRepeatStartupDelay() ? GetRepeatStartupDelay() : manager->GetScrollStartupDelay());
  } else {
    // Unsigned difference: the repeat time may lie across the clock's wrap.
    if (static_cast<int32_t>(now - mNextScroll) < 0) return;
    // Counted from now, not from the time that was due, so late calls do not cause a burst. With
    // delays of 400 and 50, a press at 1000 acts, a call at 1410 acts again, and the next is due
    // at 1460.
    mNextScroll = now + (GetRepeatDelay() ? GetRepeatDelay() : manager->GetScrollDelay());
  }
  PartAction(part, info->buttons);
}

int32_t ZVDialogScrollbarItem::IsXYOverPart(int32_t x, int32_t y, int32_t part) {
  // Must use the same grip and band as TrackThumb, so that a thumb being dragged still counts as
  // under the mouse.
  if (part == 3) return IsXYInSBRect(ZVDialogEdge(x, -mGripX), ZVDialogEdge(y, -mGripY)) ? 1 : 0;
  if (IsThermometer() && (part == 5 || part == 6)) return IsXYInSBRect(x, y) ? 1 : 0;
  return ZVDialogItem::IsXYOverPart(x, y, part);
}

void ZVDialogScrollbarItem::SendReleaseMessage(int32_t, int32_t, int32_t part, int32_t, int32_t, int32_t) {
  // The thumb snaps back onto the value's place; no DLGMSG_RELEASE.
  if (part == 3 || (IsThermometer() && (part == 5 || part == 6))) {
    ValueToThumbRect(false);
    // Sent in any case, since ValueToThumbRect(true) would stay silent when the offset had not
    // moved.
    SendMessage(DLGMSG_INVALIDATE, 0, 0);
  }
}

// ---- links

int32_t ZVDialogScrollbarItem::_UpdateLinks(int32_t init) {
  ZVDialogItem* partner = GetLink();
  if (!partner || (partner->GetType() != DLGITEM_LIST && partner->GetType() != DLGITEM_TEXTBOX)) return 0;
  // The partner's own update must not call back while we update it.
  partner->_ForceLink(nullptr);
  if (init) {
    const int32_t view = partner->SendMessage(DLGMSG_GET_VIEW_SIZE, 0, 0);
    const int32_t count = partner->SendMessage(DLGMSG_GET_SUBITEM_COUNT, 0, 0);
    SMScrollBarInfo info;
    info.mask = 15;
    info.position = partner->GetViewIndex();
    info.minimum = 0;
    // The highest first line that still fills the view: 50 entries with 10 visible give 40, and a
    // page of 9 that keeps one line in sight. A list shorter than its view gives 0.
    info.maximum = Clamp32(std::max<int64_t>(static_cast<int64_t>(count) - view, 0));
    info.page = Clamp32(std::max<int64_t>(static_cast<int64_t>(view) - 1, 1));
    SendMessage(DLGMSG_SET_SCROLL_INFO, 0, P(&info));
  } else {
    SMScrollBarInfo info;
    SendMessage(DLGMSG_GET_SCROLL_INFO, 0, P(&info));
    partner->SendMessage(DLGMSG_VIEW_SUBITEM, info.position, 1);
  }
  // The link is restored only if the messages above have not relinked either side.
  if (GetLink() == partner && !partner->GetLink()) partner->_ForceLink(this);
  return 1;
}

// ---- drawing

void ZVDialogScrollbarItem::_DrawItem(int32_t layer) {
  // A floating bar is drawn in layer 1, others in layer 0, so each bar appears in just one layer.
  if (layer != (Style().HasStyle(STYLE_FLOATING) ? 1 : 0)) return;
  const int32_t geometry = Geometry();
  if (geometry == 0) return;
  const int32_t body = IsDisabled() ? 2 : 0;
  auto partState = [&](int32_t part) {
    if (IsDisabled()) return 2;
    return IsHighlighted() && GetHighlightedPart() == part ? 1 : 0;
  };
  auto fillColour = [&] {
    const uint32_t c = GetColor(14, body);
    // Colour 14 gives way to colour 2 when it is marked as default.
    return (c & COLOR_DEFAULT) ? GetColor(2, body) : c;
  };
  const bool v = Vertical();
  ZVLRect rect, part;
  GetGlobalRect(&rect);
  if (geometry == 1) {
    if (!IsThermometer()) {
      DFrameRect(rect.left, rect.top, rect.right, rect.bottom, GetColor(2, body));
    } else if (GetPartRect(5, &part)) {
      DRect(part.left, part.top, part.right, part.bottom, fillColour());
    }
    if (GetPartRect(1, &part)) {
      DrawPlainButtonFace(partState(1), &part);
      DrawPlainArrow(v ? 0 : 1, partState(1), &part);
    }
    if (GetPartRect(2, &part)) {
      DrawPlainButtonFace(partState(2), &part);
      DrawPlainArrow(v ? 2 : 3, partState(2), &part);
    }
    if (GetPartRect(3, &part)) DrawPlainButtonFace(partState(3), &part);
    return;
  }
  // Image bar: track, level fill, then arrows and thumb centred in place.
  const int32_t p = Image().GetPart();
  // Image parts count from p: back arrow, forward arrow, thumb, track, then the fill's middle,
  // start and end. GetPartRect and GetThumbSize measure the first three by the same offsets, so
  // the order must match there.
  ZVDialogImage& image = Image();
  if (!Style().HasStyle(STYLE_NO_BACKGROUND) && GetPartRect(4, &part))
    image.Draw(&part, p + 3, v ? POS_TOP_CENTER : POS_CENTER_LEFT, 0, 0, body);
  if (IsThermometer() && GetPartRect(5, &part)) {
    int32_t w = 0, h = 0;
    if (image.GetPartDimensions(body, p + 5, &w, &h)) {
      image.Draw(&part, p + 5, v ? POS_TOP_CENTER : POS_CENTER_LEFT, 0, 0, body);
      // The middle begins after the start piece; if the image has none, it begins at the edge.
      Lo(part, v) = ZVDialogEdge(Lo(part, v), v ? h : w);
    }
    if (NonEmpty(part)) {
      if (!image.GetPartDimensions(body, p + 4, &w, &h)) {
        DRect(part.left, part.top, part.right, part.bottom, fillColour());
      } else {
        int32_t ew = 0, eh = 0;
        image.GetPartDimensions(body, p + 6, &ew, &eh);
        ZVLRect end = part;
        // The end piece takes its length from the fill's far end: a fill of 100 with a start of 8
        // and an end of 6 is split at 8 and 94. When too little is left, the middle shrinks to
        // nothing instead of turning inside out.
        Hi(part, v) = std::max(Lo(part, v), ZVDialogEdge(Hi(part, v), -(v ? eh : ew)));
        Lo(end, v) = Hi(part, v);
        image.Draw(&part, p + 4, v ? POS_TOP_CENTER : POS_CENTER_LEFT, 0, 0, body);
        image.Draw(&end, p + 6, v ? POS_TOP_CENTER : POS_CENTER_LEFT, 0, 0, body);
      }
    }
  }
  // Drawn last, so that the arrows and thumb lie over the track and fill.
  for (int32_t which : {1, 2, 3}) {
    if (!GetPartRect(which, &part)) continue;
    const int32_t imagePart = p + which - 1;
    int32_t w = 0, h = 0;
    image.GetPartDimensions(partState(which), imagePart, &w, &h);
    // An image larger than its part starts at the part's corner, not before it; a 14 wide image in
    // a 20 wide part is moved in by 3.
    const int32_t dx = std::max(0, ZVDialogSpan(part.left, part.right) - w) / 2;
    const int32_t dy = std::max(0, ZVDialogSpan(part.top, part.bottom) - h) / 2;
    ZVLRect at{ZVDialogEdge(part.left, dx), ZVDialogEdge(part.top, dy), part.right, part.bottom};
    image.Draw(&at, imagePart, POS_TOP_LEFT, 0, 0, partState(which));
  }
}
