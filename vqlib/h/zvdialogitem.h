#pragma once
// ZVDialogItem: the base of every item of a dialog (buttons, check and
// radio boxes, lists, combo boxes, scroll bars, text boxes, the info box)
// and itself the plain item (PIC, POPUP, LEVEL, FRAME, HOTKEY). It holds
// what all kinds share (identity, rectangle, flags, options, style, text,
// help text, colours, image, font, hot key, palette, sounds, value,
// sub-item geometry, range, link, child items, tab stops) and speaks the
// item message protocol: SendMessage hands a message (DLGMSG_*,
// zvdialogdefs.h) to the user message procedure when one is set, which may
// call ProcessMessage itself for the default handling; without one,
// ProcessMessage answers. Kinds override ProcessMessage for their own
// numbers and pass the rest on; unknown numbers answer 0.
//
// Colours, fonts, sounds and hot-key highlighting resolve up the chain:
// the item, its parent items, its dialog, then the dialog manager.
//
// Coordinates: x and y are relative to the parent item, or to the dialog
// when there is none; "global" rectangles are in the coordinates of the
// dialog's surface. Rectangles are ZVLRect (right, bottom exclusive).
//
// Ownership: the item owns its text, help text, ID name, sound table,
// tab-stop list and its child items; the dialog owns its top-level items.
// A deleted item detaches itself from its parent item and dialog, clears
// its link partner's link and stops being the manager's hover item. Game
// thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "zvattriblist.h"
#include "zvdialogcolor.h"
#include "zvdialogdefs.h"
#include "zvdialogfont.h"
#include "zvdialoghotkey.h"
#include "zvdialogimage.h"
#include "zvdialogrefs.h"
#include "zvrect.h"
#include "zvstring.h"

class ZVDialog;
class ZVDialogItem;
class ZVDialogStream;
class ZVStrTbl;
class ibstream;
class obstream;
class ZVFont;
class ZVSndBuffer;
class ZVTabStopList;

using ZVDialogItemMessageProc = int32_t (*)(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2);

// Where DrawText puts the text, relative to the rectangle it is given;
// both sizes non-zero enable it, -1 reaches that rectangle's edge.
struct ZVDialogTextRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// One mouse press as the dialog's poll hands it to SendHitMessage.
struct ZVDialogPressInfo {
  enum : int32_t { kHeld = 0x20 };  // buttons: a held press continues

  int32_t x = 0;
  int32_t y = 0;
  int32_t pressPart = 0;
  int32_t pressX = 0;
  int32_t pressY = 0;
  int32_t buttons = 0;  // press buttons, or 8 for a hot key
  int32_t partUnderMouse = 0;
  ZVDialogItem* hoverItem = nullptr;
  int32_t childPart = 0;
  int32_t childX = 0;
  int32_t childY = 0;
};

class ZVDialogItem {
 public:
  ZVDialogItem();
  // Reads one item record of a template (zvdialogstream.h).
  ZVDialogItem(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads the part lines of one text block (zvdialogtext.h) whose type
  // keyword was read already; a faulty block keeps what was read.
  ZVDialogItem(ibstream& stream, ZVStrTbl* table);
  virtual ~ZVDialogItem();
  ZVDialogItem(const ZVDialogItem&) = delete;
  ZVDialogItem& operator=(const ZVDialogItem&) = delete;

  // ---- plain accessors
  uint32_t GetFlags() const { return mFlags; }
  uint32_t TestFlags(uint32_t bits) const { return mFlags & bits; }
  bool AcceptRepeatingButtons() const { return (mFlags & FLAG_ACCEPT_REPEATING_BUTTONS) != 0; }
  void AcceptRepeatingButtons(bool on) {
    if (on)
      mFlags |= FLAG_ACCEPT_REPEATING_BUTTONS;
    else
      mFlags &= ~FLAG_ACCEPT_REPEATING_BUTTONS;
  }
  int32_t GetID() const { return mID; }
  void SetID(int32_t id) { mID = id; }
  int32_t GetType() const { return mType; }
  void SetType(int32_t type) { mType = type; }
  int32_t GetSubType() const { return mSubType; }
  void SetSubType(int32_t subType) { mSubType = subType; }
  int32_t GetPos() const { return mPosCode; }
  uint32_t GetOptions() const { return mOptions; }
  int32_t GetValue() const { return mValue; }
  uint32_t GetUserData() const { return mUserData; }
  void SetUserData(uint32_t v) { mUserData = v; }
  int32_t GetKindWord(int32_t i) const { return mKindWords[i & 1]; }
  void SetKindWord(int32_t i, int32_t v) { mKindWords[i & 1] = v; }
  int32_t GetSubItemFixedHeight() const { return mSubHeight; }
  void SetSubItemFixedHeight(int32_t v) { mSubHeight = v; }
  int32_t GetSubItemFixedWidth() const { return mSubWidth; }
  void SetSubItemFixedWidth(int32_t v) { mSubWidth = v; }
  int32_t GetSubItemIconAreaWidth() const { return mIconWidth; }
  void SetSubItemIconAreaWidth(int32_t v) { mIconWidth = v; }
  int32_t GetSubItemIconAreaHeight() const { return mIconHeight; }
  void SetSubItemIconAreaHeight(int32_t v) { mIconHeight = v; }
  int32_t GetViewIndex() const { return mViewIndex; }
  void _StoreViewIndex(int32_t index) { mViewIndex = index; }
  int32_t GetRangeLow() const { return mRangeLow; }
  void SetRangeLow(int32_t v) { mRangeLow = v; }
  int32_t GetRangeHigh() const { return mRangeHigh; }
  void SetRangeHigh(int32_t v) { mRangeHigh = v; }
  int32_t GetHighlightedPart() const { return mHighlightedPart; }
  uint32_t GetButtonMask() const { return mButtonMask; }
  void SetButtonMask(uint32_t v) { mButtonMask = v; }
  ZVDialogItem* GetLink() const { return mLink; }
  void _ForceLink(ZVDialogItem* item) { mLink = item; }
  int32_t GetInset() const { return mInset; }
  uint32_t GetRepeatDelay() const { return mRepeatDelay; }
  void SetRepeatDelay(uint32_t ms) { mRepeatDelay = ms; }
  uint32_t GetRepeatStartupDelay() const { return mRepeatStartupDelay; }
  void SetRepeatStartupDelay(uint32_t ms) { mRepeatStartupDelay = ms; }
  const ZVDialogTextRect& GetTextRect() const { return mTextRect; }
  int32_t GetX() const { return mX; }
  int32_t GetY() const { return mY; }
  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  ZVDialogItem* GetParentItem() const { return mParentItem; }
  bool IsExplicitID() const { return mExplicitID; }
  void SetExplicitID(bool on) { mExplicitID = on; }
  void SetColor(int32_t type, int32_t index, uint32_t colour) { mColors.Add(type, index, colour); }
  ZVDialogColorList& ColorList() { return mColors; }
  uint32_t GetColor(int32_t type, int32_t index) const;
  ZVDialogStyle& Style() { return mStyle; }
  ZVDialogImage& Image() { return mImage; }
  ZVDialogFont& Font() { return mFont; }
  ZVDialogHotKey& HotKey() { return mHotKey; }
  ZVDialogPalette& Palette() { return mPalette; }
  ZVSndBuffer* GetPlayingSound() const { return mPlayingSound; }
  const ZVString* GetIDName() const { return mIDName.get(); }
  void SetIDName(const ZVString* name);
  ZVDialogItemMessageProc GetUserMessageProc() const { return mUserProc; }

  // ---- set-up and family
  virtual void _InitColors();
  virtual void _InitData();
  // Places and sizes the item in its parent, loads its image and sends
  // DLGMSG_INIT_DONE; 0 for a detached item.
  virtual int32_t InitFromParent();
  virtual ZVDialogColorState* FindColorState(int32_t type) const;
  virtual ZVDialog* GetParentDialog() const;
  virtual void SetParentDialog(ZVDialog* dialog) { mParentDialog = dialog; }
  virtual void SetParentItem(ZVDialogItem* item) { mParentItem = item; }

  // ---- state
  virtual int32_t SetState(int32_t state);
  virtual int32_t GetState() const;
  virtual void GetGlobalRect(ZVLRect* rect) const;
  virtual void GetGlobalDataRect(ZVLRect* rect) const;
  virtual void GetDisplayRect(ZVLRect* rect);
  virtual bool IsDisabled() const { return (mFlags & FLAG_DISABLED) != 0; }
  virtual bool IsHighlighted() const { return (mFlags & FLAG_HIGHLIGHTED) != 0; }
  virtual int32_t IsChecked() const { return static_cast<int32_t>(mFlags & FLAG_CHECKED); }
  virtual bool IsActivated() const { return (mFlags & FLAG_ACTIVE) != 0; }
  // The show count: visible while above 0.
  virtual int32_t IsVisible() const { return mShowCount; }
  virtual bool IsDefault() const { return (mFlags & FLAG_DEFAULT) != 0; }
  virtual bool IsUnselectable() const { return (mFlags & FLAG_UNSELECTABLE) != 0; }
  virtual int32_t GetHotkeyHighlighting() const;
  virtual int32_t _GetHotkeyHighlighting() const { return mHotkeyHighlighting; }
  virtual void SetHotkeyHighlighting(int32_t value) { mHotkeyHighlighting = value; }
  virtual int32_t ActivateFont(ZVFont* font);
  virtual ZVFont* GetFontPtr() const;

  // ---- sub-items (the kinds that have them override these)
  virtual int32_t _SubItemSelect(int32_t message, int32_t p1, uintptr_t p2);
  virtual int32_t HasSubParts() const { return 0; }
  virtual int32_t SubItemInsert(int32_t index, uintptr_t value);
  virtual int32_t SubItemRemove(int32_t index);
  virtual int32_t _SetSubItemValue(int32_t index, int32_t kind, uintptr_t value);
  virtual int32_t _GetSubItemValue(int32_t index, int32_t kind, uintptr_t out);
  virtual int32_t FindSubItemByPos(int32_t x, int32_t y, int32_t* dx, int32_t* dy);
  virtual void HighlightSubItem(int32_t index);
  virtual void InvalidateSubItem(int32_t index);
  // The item or child under a point (global coordinates), with its part
  // and the point relative to that part.
  virtual ZVDialogItem* FindItemByPos(int32_t x, int32_t y, int32_t* part, int32_t* dx, int32_t* dy);
  virtual void SetSubItemTextForeColor(int32_t, uint32_t) {}
  virtual void SetSubItemTextBackColor(int32_t, uint32_t) {}
  // 0 inside the global rectangle, -1 outside.
  virtual int32_t GetPartCode(int32_t x, int32_t y);
  virtual int32_t GetPartRect(int32_t part, ZVLRect* rect);
  virtual int32_t GetPartLayer(int32_t part);

  // ---- messages
  virtual int32_t SendMessage(int32_t message, int32_t p1, uintptr_t p2);
  virtual int32_t ProcessMessage(int32_t message, int32_t p1, uintptr_t p2);

  // ---- templates (zvdialogstream.h)
  // Reads one item record: the type word, the parts and the -1. 1.
  virtual int32_t Unserialize(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads one part; kinds with parts of their own take them and hand the
  // rest to the base.
  virtual int32_t UnserializePart(ZVDialogStream& stream, ZVStrTbl* table);

  // ---- text form (zvdialogtext.h); writers answer the stream's error code
  // The item block: type keyword, part lines, kind lines, "END".
  virtual int32_t SerializeToText(obstream& out);
  // The kind's own lines before "END" (the list box's rows).
  virtual int32_t SerializeItemSpecificToText(obstream&) { return 0; }
  // The part lines up to "END": 1 at "END", 0 on a fault (what was read
  // stays). The table is not used: texts stand in the template.
  virtual int32_t UnserializeFromText(ibstream& stream, ZVStrTbl* table);
  // One row after ENTRY_START up to ENTRY_END, handed over through the
  // sub-item messages (kinds without rows ignore it). 1, or 0 on a fault.
  virtual int32_t UnserializeItemListEntryFromText(ibstream& stream);

  virtual int32_t _GetSubItemNextSelected(int32_t) { return -1; }
  virtual int32_t _GetSubItemRect(int32_t index, ZVLRect* rect);
  virtual int32_t _GetSubItemState(int32_t) { return 2; }
  virtual int32_t _GetSubItemHeight() { return mSubHeight; }
  virtual int32_t _GetSubItemWidth() { return mSubWidth; }
  virtual int32_t _GetSubItemColumnCount() { return 0; }
  virtual int32_t _GetSubItemCount() { return 0; }
  virtual int32_t _AppendSubItemText(int32_t, const char*) { return 0; }
  virtual int32_t _AppendSubItemText(int32_t, const ZVString*) { return 0; }
  virtual int32_t _GetViewSize(int32_t) { return 0; }
  virtual int32_t _ViewSubItem(int32_t, int32_t) { return 0; }
  virtual int32_t SetViewIndex(int32_t) { return 0; }
  virtual int32_t _DrawSubItem(int32_t, ZVLRect*) { return 0; }
  virtual int32_t _DrawSubItemBackground(int32_t, ZVLRect*) { return 0; }

  // ---- geometry
  virtual void _GetLocalRect(ZVLRect* rect) const;
  virtual void _SetCheck(int32_t value);
  virtual int32_t _GetCheck() const { return static_cast<int32_t>(mFlags & FLAG_CHECKED); }
  virtual void _DeallocData() {}
  virtual void _ForceActivate(bool on);
  virtual void _ForceDefault(bool on);
  virtual void SetDefault();
  virtual void _Invalidate(const ZVLRect* rect);
  virtual void _Invalidate();
  // The state, plus 3 when a checked check or radio item, plus 6 under
  // the mouse: 0 to 11.
  virtual int32_t _GetImageState();
  virtual int32_t GetVisualImageState();
  virtual int32_t _SetRect(const ZVLRect* rect);
  virtual int32_t MovePosition(int32_t x, int32_t y, bool absolute);
  virtual void _Highlight(int32_t part, int32_t on);

  // ---- text
  // Text and help text copies: 0 without one; the length for a null
  // buffer; 1 when it fits with its NUL in size bytes (else 0, untouched).
  virtual int32_t _GetText(char* buffer, int32_t size) const;
  virtual int32_t _GetText(ZVString* out) const;
  virtual void _SetText(const char* text);
  virtual void _SetText(const ZVString* text);
  // value as text by the bits: 0x4 a sign on non-zero values (and on 0
  // with 0x1 or 0x2), 0x1 a plus sign on values from 0 up.
  virtual void _SetTextToInt(int32_t value, uint32_t bits);
  virtual void _SetHelpText(const char* text);
  virtual void _SetHelpText(const ZVString* text);
  virtual int32_t _GetHelpText(char* buffer, int32_t size) const;
  virtual int32_t _GetHelpText(ZVString* out) const;
  virtual int32_t _ShowHide(bool show, bool clamped);
  virtual int32_t _UpdateLinks(int32_t) { return 0; }
  virtual void _DrawItem(int32_t) {}
  virtual void _Disable(bool on);
  virtual void _SetImageID(uint32_t id, int32_t type);
  virtual void _SetImagePart(int32_t part);
  virtual void _SetUserMessageProc(ZVDialogItemMessageProc proc) { mUserProc = proc; }
  virtual void _SetValue(int32_t value);
  virtual int32_t _SetFontID(uint32_t id) { return mFont.Load(id); }
  virtual uint32_t _GetFontID() const { return mFont.GetID(); }
  virtual int32_t _SetCursor();

  // ---- activation, sounds, presses
  virtual void Activate();
  // FLAG_LEAVE as 0 or 1; 0 for a disabled or hidden item.
  virtual int32_t ClickOn(int32_t buttons);
  virtual int32_t GetSound(int32_t event, int32_t* out, int32_t part) const;
  // Own sound (event, part 0), else the parent item's, else the dialog's
  // for the item's type; -1 for none.
  virtual int32_t GetGlobalSound(int32_t event, int32_t part) const;
  virtual void SetSound(int32_t event, int32_t sound, int32_t part);
  virtual int32_t HandleSoundMessages(int32_t message, int32_t p1, uintptr_t p2);
  virtual void DoTrackingSound();
  virtual void AdvanceAnimation();
  virtual void SetAnimation(int32_t mode, bool imageDelay, uint32_t delay) {
    mImage.SetAnimation(mode, imageDelay, delay);
  }
  virtual void SendHitMessage(ZVDialogPressInfo* info);
  virtual void SendReleaseMessage(int32_t x, int32_t y, int32_t part, int32_t a, int32_t b, int32_t buttons);
  virtual int32_t IsXYOverPart(int32_t x, int32_t y, int32_t part);
  virtual int32_t KeyAccept(int32_t, int32_t key, uintptr_t) { return key; }
  virtual int32_t KeyHandler(int32_t) { return 0; }

  // ---- drawing (onto the active offport)
  // When visible: DLGMSG_DRAW (arg) inside a saved draw clip.
  virtual void Draw(int32_t arg);
  virtual void DrawText(const ZVLRect* rect);
  virtual void DrawPlainButtonFace(int32_t state, const ZVLRect* rect);
  // A solid triangle in colour type 13: 0 up, 1 left, 2 down, 3 right.
  virtual void DrawPlainArrow(int32_t direction, int32_t state, const ZVLRect* rect);
  virtual void SetTextRect(const ZVLRect& r);
  virtual int32_t GetTextRect(ZVLRect* r) const;

  // ---- flags, options, style
  virtual void SetFlags(uint32_t bits) { mFlags |= bits; }
  virtual void ClearFlags(uint32_t bits) { mFlags &= ~bits; }
  virtual void ClearFlags() { mFlags = 0; }
  virtual void SetPos(int32_t code) { mPosCode = code; }
  virtual void SetOptions(uint32_t bits) { mOptions |= bits; }
  virtual void ClearOptions(uint32_t bits) { mOptions &= ~bits; }
  virtual void ClearOptions() { mOptions = 0; }
  virtual void SetInset(int32_t inset) { mInset = inset; }
  const ZVString* _GetTextPtr() const { return mText.get(); }
  const ZVString* _GetHelpTextPtr() const { return mHelpText.get(); }
  virtual void SetTextForeColor(uint32_t) {}
  virtual void SetTextBackColor(uint32_t) {}
  virtual void TranslateStyleChange(uint32_t bits);
  virtual void ClearStyleFlags();

  // ---- children and tab stops
  virtual ZVDialogItem* GetTopParentItem();
  // Adopts child before `before` (at the end when absent). 1.
  virtual int32_t AddChildItem(ZVDialogItem* child, ZVDialogItem* before);
  virtual void DetachChildItem(ZVDialogItem* child);
  ZVDialogItem* GetChildItem(int32_t id) const;
  ZVDialogItem* GetChildItemIndexed(int32_t n) const;
  int32_t CountChildItems() const { return mChildren ? static_cast<int32_t>(mChildren->size()) : 0; }
  // The first stop makes the list with x as its interval; later ones add x.
  virtual void SetTabStop(int32_t x);
  virtual int32_t RemoveTabStop(int32_t x);
  virtual int32_t NextTabStop(int32_t x);
  virtual void SetDefaultTabStop(int32_t x);
  virtual int32_t GetDefaultTabStop();
  const ZVTabStopList* GetTabStops() const { return mTabStops.get(); }

  // ---- copies (type, subtype, family links, children, tab stops, hot key,
  // hot-key highlighting and the user procedure are not copied)
  virtual ZVDialogItem* Copy();
  virtual void Copy(ZVDialogItem& source);

  // ---- links
  // Links are mutual: the old partner is unlinked.
  void SetLink(ZVDialogItem* item);
  // Moves the rectangle from item to global coordinates.
  void GlobalizeRect(ZVLRect* rect) const;

  // ---- calling wrappers: one message each
  int32_t GetLocalRect(ZVLRect* rect) { return SendMessage(DLGMSG_GET_LOCAL_RECT, 0, P(rect)); }
  int32_t DeallocData() { return SendMessage(DLGMSG_DEALLOC_DATA, 0, 0); }
  int32_t DrawItem(int32_t a) { return SendMessage(DLGMSG_DRAW, a, 0); }
  int32_t SetUserMessageProc(ZVDialogItemMessageProc proc) {
    return SendMessage(DLGMSG_SET_USER_PROC, 0, reinterpret_cast<uintptr_t>(proc));
  }
  int32_t Invalidate() { return SendMessage(DLGMSG_INVALIDATE, 0, 0); }
  int32_t Highlight(int32_t part, int32_t on) { return SendMessage(DLGMSG_HIGHLIGHT, on, static_cast<uintptr_t>(part)); }
  int32_t Disable(bool b) { return SendMessage(DLGMSG_DISABLE, b ? 1 : 0, 0); }
  int32_t SetCheck(int32_t v) { return SendMessage(DLGMSG_SET_CHECK, v, 0); }
  int32_t GetCheck() { return SendMessage(DLGMSG_GET_CHECK, 0, 0) != 0 ? 1 : 0; }
  int32_t SetRect(const ZVLRect* rect) { return SendMessage(DLGMSG_SET_RECT, 0, P(rect)) != 0 ? 1 : 0; }
  int32_t GetText(char* buffer, int32_t size) { return SendMessage(DLGMSG_GET_TEXT, size, P(buffer)); }
  int32_t GetText(ZVString* out) { return SendMessage(DLGMSG_GET_TEXT_STRING, 0, P(out)); }
  int32_t SetText(const char* text) { return SendMessage(DLGMSG_SET_TEXT, 0, P(text)); }
  int32_t SetText(const ZVString* text) { return SendMessage(DLGMSG_SET_TEXT_STRING, 0, P(text)); }
  int32_t GetFontID() { return SendMessage(DLGMSG_GET_FONT_ID, 0, 0); }
  int32_t SetFontID(uint32_t id) { return SendMessage(DLGMSG_SET_FONT_ID, 0, id); }
  int32_t GetSubItemHeight() { return SendMessage(DLGMSG_GET_SUBITEM_HEIGHT, 0, 0); }
  int32_t GetSubItemCount() { return SendMessage(DLGMSG_GET_SUBITEM_COUNT, 0, 0); }
  int32_t GetSubItemWidth() { return SendMessage(DLGMSG_GET_SUBITEM_WIDTH, 0, 0); }
  int32_t GetSubItemColumnCount() { return SendMessage(DLGMSG_GET_SUBITEM_COLUMN_COUNT, 0, 0); }
  int32_t DrawSubItem(int32_t i, ZVLRect* rect) { return SendMessage(DLGMSG_DRAW_SUBITEM, i, P(rect)); }
  int32_t DrawSubItemBackground(int32_t i, ZVLRect* rect) {
    return SendMessage(DLGMSG_DRAW_SUBITEM_BACKGROUND, i, P(rect));
  }
  int32_t SubItemSelect(int32_t i, uintptr_t x) { return SendMessage(DLGMSG_SELECT_SUBITEM, i, x); }
  int32_t SubItemSelectRange(int32_t first, int32_t last, int32_t x) {
    return SendMessage(DLGMSG_SELECT_SUBITEM_RANGE, x,
                       (static_cast<uint32_t>(first) & 0xFFFF) | (static_cast<uint32_t>(last) << 16));
  }
  int32_t SubItemSelectRange(int32_t x) { return SendMessage(DLGMSG_SELECT_SUBITEM_RANGE, x, 0); }
  int32_t SelectRange(int32_t a, uintptr_t b) { return SendMessage(DLGMSG_SELECT_SUBITEM_RANGE, a, b); }
  int32_t GetSubItemRect(int32_t i, ZVLRect* rect) { return SendMessage(DLGMSG_GET_SUBITEM_RECT, i, P(rect)); }
  int32_t GetSubItemState(int32_t i) { return SendMessage(DLGMSG_GET_SUBITEM_STATE, i, 0); }
  int32_t ViewSubItem(int32_t a, uintptr_t b) { return SendMessage(DLGMSG_VIEW_SUBITEM, a, b); }
  int32_t GetSubItemSelected(int32_t i) { return SendMessage(DLGMSG_GET_NEXT_SELECTED, i, 0); }
  int32_t SetSubItemText(int32_t i, const char* text) { return SendMessage(DLGMSG_SET_SUBITEM_TEXT, i, P(text)); }
  int32_t SetSubItemText(int32_t i, const ZVString* text) {
    return SendMessage(DLGMSG_SET_SUBITEM_TEXT_STRING, i, P(text));
  }
  int32_t SetSubItemImage(int32_t i, ZVDialogImage& image) { return SendMessage(DLGMSG_SET_SUBITEM_IMAGE, i, P(&image)); }
  int32_t GetSubItemImage(int32_t i, ZVDialogImage* image) { return SendMessage(DLGMSG_GET_SUBITEM_IMAGE, i, P(image)); }
  int32_t SetSubItemUserData(int32_t i, uint32_t v) { return SendMessage(DLGMSG_SET_SUBITEM_USERDATA, i, v); }
  int32_t GetSubItemUserData(int32_t i, uint32_t* out) { return SendMessage(DLGMSG_GET_SUBITEM_USERDATA, i, P(out)); }
  // Every form appends: the index is not passed on.
  int32_t InsertSubItem(int32_t, const char* text) { return SendMessage(DLGMSG_INSERT_SUBITEM, -1, P(text)); }
  int32_t InsertSubItem(int32_t i, const ZVString* text);
  int32_t InsertSubItem(int32_t i, const ZVString& text) { return InsertSubItem(i, &text); }
  int32_t UpdateLinks(int32_t a) { return SendMessage(DLGMSG_UPDATE_LINKS, a, 0); }
  int32_t GetViewSize(int32_t a) { return SendMessage(DLGMSG_GET_VIEW_SIZE, a, 0); }
  int32_t ForceActivate(int32_t a) { return SendMessage(DLGMSG_FORCE_ACTIVATE, a, 0); }
  int32_t GetSubItemText(int32_t i, char* out) { return SendMessage(DLGMSG_GET_SUBITEM_TEXT, i, P(out)); }
  int32_t GetSubItemText(int32_t i, ZVString* out) { return SendMessage(DLGMSG_GET_SUBITEM_TEXT_STRING, i, P(out)); }
  int32_t GetHelpText(char* buffer, int32_t size) { return SendMessage(DLGMSG_GET_HELP_TEXT, size, P(buffer)); }
  int32_t GetHelpText(ZVString* out) { return SendMessage(DLGMSG_GET_HELP_TEXT_STRING, 0, P(out)); }
  int32_t SetHelpText(const char* text) { return SendMessage(DLGMSG_SET_HELP_TEXT, 0, P(text)); }
  int32_t SetHelpText(const ZVString* text) { return SendMessage(DLGMSG_SET_HELP_TEXT_STRING, 0, P(text)); }
  int32_t ShowHide(int32_t a, uintptr_t b) { return SendMessage(DLGMSG_SHOW_HIDE, a, b); }
  int32_t SetImageID(uint32_t id, int32_t type) {
    return SendMessage(DLGMSG_SET_IMAGE_ID, static_cast<int32_t>(id), static_cast<uintptr_t>(type));
  }
  int32_t SetImagePart(int32_t part) { return SendMessage(DLGMSG_SET_IMAGE_PART, 0, static_cast<uintptr_t>(part)); }
  int32_t GetImagePart(int32_t* out) { return SendMessage(DLGMSG_GET_IMAGE_PART, 0, P(out)) != 0 ? 1 : 0; }
  int32_t SetTextToInt(int32_t value, uint32_t bits) { return SendMessage(DLGMSG_SET_TEXT_TO_INT, value, bits); }
  int32_t SetValue(int32_t v) { return SendMessage(DLGMSG_SET_VALUE, 0, static_cast<uintptr_t>(static_cast<uint32_t>(v))); }
  int32_t GetSubItemHelpText(int32_t i, char* out) { return SendMessage(DLGMSG_GET_SUBITEM_HELP_TEXT, i, P(out)); }
  int32_t GetSubItemHelpText(int32_t i, ZVString* out) {
    return SendMessage(DLGMSG_GET_SUBITEM_HELP_TEXT_STRING, i, P(out));
  }
  int32_t SetSubItemHelpText(int32_t i, const char* text) {
    return SendMessage(DLGMSG_SET_SUBITEM_HELP_TEXT, i, P(text));
  }
  int32_t SetSubItemHelpText(int32_t i, const ZVString* text) {
    return SendMessage(DLGMSG_SET_SUBITEM_HELP_TEXT_STRING, i, P(text));
  }
  int32_t AppendSubItemText(int32_t i, const char* text) { return SendMessage(DLGMSG_EXTEND_SUBITEM_TEXT, i, P(text)); }
  int32_t AppendSubItemText(int32_t i, const ZVString* text) {
    return SendMessage(DLGMSG_EXTEND_SUBITEM_TEXT_STRING, i, P(text));
  }
  int32_t GetImageState() { return SendMessage(DLGMSG_GET_IMAGE_STATE, 0, 0); }
  int32_t SetCursor() { return SendMessage(DLGMSG_SET_CURSOR, 0, 0); }

 protected:
  template <class T>
  static uintptr_t P(T* p) {
    return reinterpret_cast<uintptr_t>(p);
  }

 private:
  void Unlink();

  ZVDialogColorList mColors;
  ZVDialog* mParentDialog = nullptr;
  ZVDialogItem* mParentItem = nullptr;
  uint32_t mFlags = 0;
  int32_t mID = 0;
  int32_t mX = 0;
  int32_t mY = 0;
  int32_t mHeight = 0;
  int32_t mWidth = 0;
  int32_t mType = 0;
  int32_t mSubType = 0;
  std::unique_ptr<ZVString> mText;
  ZVDialogItemMessageProc mUserProc = nullptr;
  uint32_t mOptions = 0;
  int32_t mValue = 0;
  int32_t mKindWords[2] = {0, 0};
  uint32_t mUserData = 0;
  int32_t mSubHeight = 0;
  int32_t mSubWidth = 0;
  int32_t mIconWidth = 0;
  int32_t mIconHeight = 0;
  int32_t mViewIndex = 0;
  int32_t mRangeLow = 0;
  int32_t mRangeHigh = 0;
  int32_t mHighlightedPart = 0;
  int32_t mShowCount = 1;
  uint32_t mButtonMask = 9;
  int32_t mPosCode = 0;
  ZVDialogTextRect mTextRect;
  int32_t mInset = 0;
  std::unique_ptr<ZVString> mHelpText;
  ZVDialogItem* mLink = nullptr;
  std::unique_ptr<std::vector<ZVDialogItem*>> mChildren;
  std::unique_ptr<ZVAttribList> mSounds;
  ZVSndBuffer* mPlayingSound = nullptr;
  std::unique_ptr<ZVTabStopList> mTabStops;
  int32_t mHotkeyHighlighting = 0;
  uint32_t mNextRepeat = 0;
  uint32_t mRepeatDelay = 0;
  uint32_t mRepeatStartupDelay = 0;
  ZVDialogStyle mStyle;
  ZVDialogImage mImage;
  ZVDialogFont mFont;
  ZVDialogHotKey mHotKey;
  ZVDialogPalette mPalette;
  std::unique_ptr<ZVString> mIDName;
  bool mExplicitID = false;
};
