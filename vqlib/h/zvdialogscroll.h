#pragma once
// Scroll bars (type SCROLLBAR, 9): a vertical or horizontal bar with two
// arrows, a track, a fixed-size thumb and the page areas between them. The
// bar keeps its state in base-item fields: the value, the range (low and
// high), the page step, the highlighted part, the link and the repeat
// delays (0 = the dialog manager's scroll delays). A linked list box or
// text box is kept in step through DLGMSG_UPDATE_LINKS. STYLE_THERMOMETER
// turns the bar into a level bar: a press on a page area moves the thumb to
// the mouse.
//
// Parts: 0 elsewhere inside, 1 back arrow, 2 forward arrow, 3 thumb,
// 4 track (GetPartRect only), 5 page back, 6 page forward, -1 outside.
// Game thread only.

#include <cstdint>

#include "zvdialogitem.h"

class ZVDialogStream;
class ibstream;
class ZVStrTbl;

// Exchanged through DLGMSG_GET_SCROLL_INFO and DLGMSG_SET_SCROLL_INFO.
struct SMScrollBarInfo {
  enum : int32_t { kPosition = 1, kMinimum = 2, kMaximum = 4, kPage = 8 };
  int32_t mask = 0;  // the fields a set operation takes
  int32_t position = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t page = 0;
};

class ZVDialogScrollbarItem : public ZVDialogItem {
 public:
  ZVDialogScrollbarItem();
  ZVDialogScrollbarItem(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads one text block (zvdialogtext.h) after its type keyword.
  ZVDialogScrollbarItem(ibstream& stream, ZVStrTbl* table);
  ~ZVDialogScrollbarItem() override = default;

  static ZVDialogItem* Make(ZVDialogStream* stream, ZVStrTbl* table);

  int32_t GetPartCode(int32_t x, int32_t y) override;
  // The part's global rectangle; whether it is non-empty.
  int32_t GetPartRect(int32_t part, ZVLRect* rect) override;
  int32_t ProcessMessage(int32_t message, int32_t p1, uintptr_t p2) override;
  int32_t _UpdateLinks(int32_t init) override;
  void _DrawItem(int32_t layer) override;
  void _SetValue(int32_t value) override;
  void DoTrackingSound() override {}
  void SendHitMessage(ZVDialogPressInfo* info) override;
  void SendReleaseMessage(int32_t x, int32_t y, int32_t part, int32_t a, int32_t b, int32_t buttons) override;
  int32_t IsXYOverPart(int32_t x, int32_t y, int32_t part) override;
  ZVDialogItem* Copy() override;
  void Copy(ZVDialogItem& source) override;

  // Position, minimum, maximum and page (not the mask); 0 for null.
  virtual int32_t GetInfo(SMScrollBarInfo* info);
  // Takes the masked fields; the value is clamped into the range. 0 for null.
  virtual int32_t SetInfo(const SMScrollBarInfo* info);
  // Across the bar within the track widened by 20 pixels on both sides.
  virtual bool IsXYInSBRect(int32_t x, int32_t y);
  // The thumb's size at (0, 0).
  virtual void GetThumbSize(ZVLRect* rect);
  virtual void ValueToThumbRect(bool redraw);
  virtual int32_t ThumbRectToValue();
  // Moves the thumb to the mouse; 0 (nothing changed) off the bar.
  virtual int32_t SetThumbRectToXY(int32_t x, int32_t y);
  virtual void TrackThumb(int32_t x, int32_t y);

  int32_t GetThumbOffset() const { return mThumbOffset; }
  int32_t GetPage() const { return mPage; }

 private:
  bool Vertical() { return !Style().HasStyle(STYLE_HORIZONTAL); }
  bool HasArrows() { return !Style().HasStyle(STYLE_NO_ARROWS); }
  bool IsThermometer() { return Style().HasStyle(STYLE_THERMOMETER) != 0; }
  // 1 plain bar, 2 image bar, 0 any other base style.
  int32_t Geometry();
  int32_t Travel();
  void PartAction(int32_t part, int32_t flags);
  void Init();

  int32_t mPage = 1;
  int32_t mThumbOffset = 0;
  uint32_t mNextScroll = 0;
  int32_t mPressValue = 0;  // the value when the press began
  // Where inside the thumb the press took hold.
  int32_t mGripX = 0;
  int32_t mGripY = 0;
};
