#pragma once
// ZVDialogTextboxItem (type TEXTBOX, 5): a block of multi-line text and,
// with STYLE_EDITABLE, an edit field: a blinking cursor, a selection made
// with the mouse or with Shift and the arrow keys, typing up to RANGE_HIGH
// characters, deletion and the control keys A, E, B, F, D, K and U.
//
// The text lives in a GLTextBox owned by the item (made on first need),
// not in the base item's text; the text messages (DLGMSG_GET_TEXT,
// DLGMSG_SET_TEXT and their string forms) reach the block. The block's
// frame is the item's global rectangle less the border style and INSET,
// re-derived at every use. The selection is the block's (anchor, end); the
// end is the cursor. The view index is the block's first visible line, and
// a linked scroll bar (type 9, spoken to through DLGMSG_GET_SCROLL_INFO and
// DLGMSG_SET_SCROLL_INFO) follows the lines.
//
// The cursor shows for 1000 ms and hides for 500 ms while the dialog is
// polled; it is drawn only for an active, enabled, editable box with
// nothing selected. Game thread only.

#include <cstdint>
#include <memory>

#include "zvdialogitem.h"

class GLTextBox;
class ZVDialogStream;
class ibstream;
class ZVStrTbl;

class ZVDialogTextboxItem : public ZVDialogItem {
 public:
  // Cursor state bits.
  enum : uint32_t { kCursorOff = 0x80000000u, kCursorDark = 0x40000000u };

  ZVDialogTextboxItem();
  // Reads a record; a text the record gave moves into the block.
  ZVDialogTextboxItem(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads one text block (zvdialogtext.h) after its type keyword.
  ZVDialogTextboxItem(ibstream& stream, ZVStrTbl* table);
  ~ZVDialogTextboxItem() override;

  // The item maker of type TEXTBOX: reads a record when given a stream.
  static ZVDialogItem* Make(ZVDialogStream* stream, ZVStrTbl* table);

  uint32_t GetCursorState() const { return mCursorState; }
  uint32_t GetNextBlinkTime() const { return mNextBlink; }
  // The block as it stands (null before first need).
  GLTextBox* PeekTextBox() const { return mBox.get(); }

  // ---- sub-items and view
  int32_t _SubItemSelect(int32_t message, int32_t p1, uintptr_t p2) override;
  int32_t HasSubParts() const override { return 0; }
  int32_t ProcessMessage(int32_t message, int32_t p1, uintptr_t p2) override;
  int32_t _GetSubItemState(int32_t) override { return 2; }
  // The font's ascent + descent + leading; 1 without a font.
  int32_t _GetSubItemHeight() override;
  int32_t _GetSubItemWidth() override;
  // Lines of the block laid out with the item's font.
  int32_t _GetSubItemCount() override;
  // Whole lines (horizontal 0) or columns visible; 0 when a line or
  // column has no size.
  int32_t _GetViewSize(int32_t horizontal) override;
  // Scrolls so line n is visible (mode 1: first; 2: n lines on; 3: n
  // pages on); answers the first visible line.
  int32_t _ViewSubItem(int32_t mode, int32_t n) override;

  // ---- text
  int32_t _GetText(char* buffer, int32_t size) const override;
  int32_t _GetText(ZVString* out) const override;
  void _SetText(const char* text) override;
  void _SetText(const ZVString* text) override;
  void SetTextForeColor(uint32_t colour) override;
  void SetTextBackColor(uint32_t colour) override;

  // ---- links, drawing, input
  int32_t _UpdateLinks(int32_t init) override;
  void _DrawItem(int32_t layer) override;
  void AdvanceAnimation() override;
  void SendHitMessage(ZVDialogPressInfo* info) override;
  // Control keys become editing keys; keys the dialog uses are refused.
  int32_t KeyAccept(int32_t message, int32_t key, uintptr_t modifiers) override;
  int32_t KeyHandler(int32_t key) override;

  ZVDialogItem* Copy() override;
  using ZVDialogItem::Copy;
  virtual void Copy(ZVDialogTextboxItem& source);

  // Makes the block when missing (null if that fails) and brings its
  // frame and options up to date.
  virtual GLTextBox* GetTextBoxData();
  // Mode 0 or 5: the range first..last (clamped to the text); 3: the
  // cursor after the text; 4: all. Editable boxes with text only; 0 after
  // a change, 1 for another mode.
  virtual int32_t TextboxSelect(int32_t first, int32_t last, int32_t mode);
  // 0 off, 1 on, 2 one blink step.
  virtual void SetTextCursor(int32_t mode);

 private:
  bool IsEditable();
  void FinishConstruction();
  // Moves the text a template gave the base into the text block.
  void TakeTemplateText();
  void FixEditCursorPos();
  template <class Text>
  void SetBlockText(const Text* text);

  uint32_t mCursorState = 0;
  uint32_t mNextBlink = 0;
  std::unique_ptr<GLTextBox> mBox;
};
