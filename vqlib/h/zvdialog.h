#pragma once
// ZVDialog: one retained-mode dialog, a rectangle on a drawing surface
// holding an ordered list of items (back to front: the first is drawn
// first and lies lowest) and the settings its items fall back to: colours,
// font, palette, string table, hot-key highlighting and sounds.
//
// A dialog is read from an "SMNU" template (or built in code), polled for
// input, drawn into the manager's dirty rectangles or run modally by the
// manager.
//
// Ownership: the dialog owns its items (deleted with it), its sound table,
// one reference on its string table, font and palette. A deleted dialog
// takes itself off the dialog manager's stack. Game thread only.

#include <cstdint>
#include <vector>

#include "zvattriblist.h"
#include "zvdialogcolor.h"
#include "zvdialogdefs.h"
#include "zvdialogfont.h"
#include "zvdialogimage.h"
#include "zvdialogrefs.h"
#include "zvrect.h"

class ZVDialog;
class ZVDialogItem;
class ZVDialogStream;
class ZVImage;
class ZVLibHeader;
class ZVOffport;
class ZVStrTbl;
class ZVString;
class ibstream;
class obstream;
struct ZVTTipProcEntry;

using ZVDialogItemMessageProc = int32_t (*)(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2);
using ZVDialogMessageProc = int32_t (*)(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2);

// Input tracking between polls; every item field points at an item of the
// same dialog (not owned).
struct ZVDialogPollingData {
  void Clear() { *this = ZVDialogPollingData(); }

  int32_t initialised = 0;
  int32_t leaveNow = 0;
  ZVDialogItem* trackedItem = nullptr;
  ZVDialogItem* hotKeyItem = nullptr;
  ZVDialogItem* hotKeyHitItem = nullptr;
  ZVDialogItem* pressedItem = nullptr;
  ZVDialogItem* releasedItem = nullptr;
  ZVDialogItem* hoverItem = nullptr;
  int32_t pressButtons = 0;
  int32_t partUnderMouse = 0;  // -1 when the mouse left the tracked item
  int32_t pressPart = 0;
  int32_t pressX = 0;
  int32_t pressY = 0;
  int32_t childPart = 0;
  int32_t childX = 0;
  int32_t childY = 0;
  int32_t resultID = 0;
  int32_t valueAtPress = 0;
};

// While nonzero (the start value 1) TAB does not move the activation
// between items.
extern int32_t gZVDialogNoTABToItems;

class ZVDialog {
 public:
  // Lookup modes of Find and RemoveItem.
  enum : int32_t { kFindIndexed = 0, kFindID = 1, kFindPointer = 2 };

  // The text table takes a reference on table.
  ZVDialog(int32_t x, int32_t y, int32_t height, int32_t width, int32_t posCode, int32_t frameStyle, uint32_t flags,
           ZVStrTbl* table);
  virtual ~ZVDialog();
  ZVDialog(const ZVDialog&) = delete;
  ZVDialog& operator=(const ZVDialog&) = delete;

  // ---- items
  // Becomes the item's dialog and inserts it before `before` (at the end,
  // on top, when before is null or not listed). 1.
  virtual int32_t AddItem(ZVDialogItem* item, ZVDialogItem* before);
  // Unlists every entry of the item (not deleted) and clears its dialog.
  virtual void DetachItem(ZVDialogItem* item);
  // Deletes what Find (key, mode) finds: one item for modes 0 and 2, every
  // item of the identifier for mode 1. 1 when any went.
  virtual int32_t RemoveItem(intptr_t key, int32_t mode);
  ZVDialogItem* Find(intptr_t key, int32_t mode) const;
  ZVDialogItem* FindID(int32_t id) const;
  ZVDialogItem* FindIndexed(int32_t index) const;
  ZVDialogItem* FirstItem() const { return mItems.empty() ? nullptr : mItems.front(); }
  ZVDialogItem* LastItem() const { return mItems.empty() ? nullptr : mItems.back(); }
  ZVDialogItem* NextItem(const ZVDialogItem* item) const;
  ZVDialogItem* PrevItem(const ZVDialogItem* item) const;
  bool HasItems() const { return !mItems.empty(); }
  int32_t CountItems() const { return static_cast<int32_t>(mItems.size()); }
  // ---- templates (zvdialogstream.h)
  // Applies every dialog record of the stream; item records are skipped.
  // 0 when the stream failed.
  virtual int32_t Unserialize(ZVDialogStream& stream);
  // Builds every item record into an item before `before`, in stream
  // order. 0 when the stream holds no item record or failed (the items of
  // a failed stream are deleted again).
  virtual int32_t AddItem(ZVDialogStream& stream, ZVDialogItem* before);
  // The items of the stream, then InitItems. 0 when the stream failed.
  virtual int32_t AddItemList(ZVDialogStream& stream);
  // The items of the "SMNU" template id from lib (all libraries when
  // null); 0 when missing or faulty.
  virtual int32_t AddItemList(ZVLibHeader* lib, uint32_t id);
  // Places the dialog on its surface by its position code, loads the
  // background image and prepares the items.
  virtual void Init();
  void SetPosCode(int32_t code) { mPosCode = code; }
  virtual void SetDefaultImageID(uint32_t id);

  // ---- text form (zvdialogtext.h)
  // Writes the dialog block and every item block into the file (the
  // dialog identifier as "<id>.dlg" when name is null, kept to letters,
  // digits and "_") in the home folder. 0, or the error code when the file
  // could not be created or written.
  virtual int32_t SerializeToText(const char* name);
  // The dialog block and every item block; the stream's error code.
  virtual int32_t SerializeToText(obstream& out);
  // The dialog block: 1 when it ended with "END", else 0.
  virtual int32_t UnserializeHeaderFromText(ibstream& stream);
  // One item block as a new item (not added), or null when the next token
  // is no item type. "DIALOG" there is logged and also ends the list.
  virtual ZVDialogItem* UnserializeItemFromText(ibstream& stream);
  // The whole template: the dialog block, the items (numbering the ones
  // whose ID is -1 by their index), default tooltips, Init. 0 when the
  // dialog block failed.
  virtual int32_t UnserializeFromText(ibstream& stream);

  // InitFromParent on every item in list order.
  virtual void InitItems();

  // ---- geometry
  void GetRect(ZVLRect* rect) const;
  void SetRect(const ZVLRect* rect);
  void GlobalizeRect(ZVLRect* rect) const;
  int32_t GetX() const { return mX; }
  int32_t GetY() const { return mY; }
  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }

  // ---- invalidation (list 0 of the manager's update list)
  virtual void Invalidate();  // the dialog's rectangle unless hidden
  virtual void Invalidate(const ZVLRect* rect);
  void InvalidateLocal(const ZVLRect* rect);

  // ---- colours, font, hot keys
  uint32_t GetColor(int32_t type, int32_t state) const { return mColors.Find(type, state); }
  ZVDialogColorList& ColorList() { return mColors; }
  ZVDialogFont& Font() { return mFont; }
  // Its own font, else the manager's default.
  ZVFont* GetFontPtr() const;
  // Its own value, else the manager's.
  int32_t GetHotkeyHighlighting() const;
  int32_t _GetHotkeyHighlighting() const { return mHotkeyHighlighting; }
  void SetHotkeyHighlighting(int32_t value) { mHotkeyHighlighting = value; }

  // ---- sounds (keys as ZVDialogSoundKey; -1 removes)
  virtual void SetSound(uint32_t key, int32_t sound);
  virtual void SetSound(int32_t type, int32_t event, int32_t sound, int32_t part);
  virtual void SetSoundForAllItemTypes(int32_t event, int32_t sound);
  virtual bool GetSound(uint32_t key, int32_t* out) const;
  // Own entry, else the manager's (when not 0), else the own entry for
  // every item type of the event; 0 when none.
  virtual int32_t GetGlobalSound(uint32_t key) const;
  // Every item stops its sound.
  virtual void SoundStop();

  // ---- styles
  virtual void SetStyle(uint32_t style);
  virtual void SetFrameStyle(int32_t frame);
  int32_t GetFrameStyle() const { return static_cast<int32_t>(mStyle.GetSubStyle()); }
  uint32_t GetFrameStyleFlags() const { return mStyle.GetStyle(); }
  ZVDialogStyle& Style() { return mStyle; }
  ZVDialogImage& BackgroundImage() { return mImage; }
  ZVDialogTextTable& TextTable() { return mTextTable; }
  ZVDialogPalette& Palette() { return mPalette; }

  // ---- flags and plain fields
  uint32_t GetFlags() const { return mFlags; }
  void SetFlags(uint32_t bits) { mFlags |= bits; }
  void ClearFlags(uint32_t bits) { mFlags &= ~bits; }
  void ClearFlags() { mFlags = 0; }
  uint32_t TestFlags(uint32_t bits) const { return mFlags & bits; }
  bool IsVisible() const;
  bool IsDisabled() const;
  bool AcceptsInput() const;
  void AcceptsInput(bool on);
  ZVDialogPollingData& PollingData() { return mPolling; }
  void SetOffport(ZVOffport* offport) { mOffport = offport; }
  ZVOffport* GetOffport() const { return mOffport; }
  void SetID(uint32_t id) { mID = id; }
  uint32_t GetID() const { return mID; }
  // Whoever wraps the dialog (not owned): lets a walk of the dialog stack
  // get back to the wrapper.
  void SetOwner(void* owner) { mOwner = owner; }
  void* GetOwner() const { return mOwner; }
  void SetUserData(uint32_t v) { mUserData = v; }
  uint32_t GetUserData() const { return mUserData; }
  void SetToolTipID(uint32_t key) { mToolTipKey = key; }
  uint32_t GetToolTipID() const { return mToolTipKey; }
  // The tooltip procedure of dialogs with FLAG_DEFAULT_TOOLTIPS (value a
  // of the entry is the dialog): an item's help text, else its text, for
  // visible items with FLAG_HAS_TOOLTIP.
  static int32_t DefaultTTipProc(ZVTTipProcEntry* entry, int32_t x, int32_t y, int32_t message, intptr_t val1,
                                 intptr_t val2, intptr_t val3);
  uint32_t GetDefaultImageID() const { return mDefaultImageID; }
  int32_t GetPosCode() const { return mPosCode; }
  int32_t GetBackgroundDarkenAmount() const { return mDarkenAmount; }
  void SetLastKey(int32_t key) { mLastKey = key; }
  int32_t GetLastKey() const { return mLastKey; }

  // ---- messages
  // The user procedure's answer when one is set, else ProcessMessage.
  virtual int32_t SendMessage(int32_t message, int32_t p1, uintptr_t p2);
  virtual int32_t ProcessMessage(int32_t message, int32_t p1, uintptr_t p2);
  virtual void SetUserMessageProc(ZVDialogMessageProc proc) { mUserProc = proc; }

  // ---- input and polling
  // Radio families (an item's sub-type), default and activated items.
  // The first checked RADIO of the family, or none.
  virtual ZVDialogItem* GetSelectedRadio(int32_t group);
  // Unchecks every checked RADIO of the family, then checks item (if any).
  virtual void SetRadio(int32_t group, ZVDialogItem* item);
  virtual void DeactivateAllItems();
  virtual ZVDialogItem* FindActivatedItem();
  virtual void ClearDefaultItem();
  virtual void SetDefaultItem(int32_t id);
  virtual ZVDialogItem* FindDefaultItem();
  // The next item with FLAG_TAB_STOP after from (before it when
  // backwards), wrapping; from itself is the last candidate. Null from
  // starts at the end the search wraps from.
  virtual ZVDialogItem* GetNextTabStop(ZVDialogItem* from, bool backwards);

  // Moves to (x, y) unless flags has 1, resizes to width × height unless
  // it has 2; the old and the new area are invalidated.
  void SetPos(int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags);
  // False for a dialog without input; right and bottom edges exclusive.
  virtual bool PtInDialog(int32_t x, int32_t y) const;
  // Fits the dialog around its items, which keep their place on the
  // surface.
  virtual void ReadjustRect();
  virtual void Hide(bool hide);
  virtual void _Disable(bool disable);
  int32_t Disable(bool disable) { return SendMessage(DLGMSG_DISABLE, disable ? 1 : 0, 0); }
  void ClearStyleFlags();
  virtual void ActivateFontPalette() {}
  bool IsValid() const { return true; }

  // Messages to items: the item's answer, 0 when there is no such item.
  virtual int32_t SendItemMessage(int32_t id, int32_t message, int32_t p1, uintptr_t p2);
  virtual int32_t SendItemMessage(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2);
  int32_t InsertSubItem(int32_t id, int32_t index, const char* text) {
    return SendItemMessage(id, DLGMSG_INSERT_SUBITEM, index, P(text));
  }
  // The new index; the text is set only when the item made one.
  int32_t InsertSubItem(int32_t id, int32_t index, const ZVString* text);
  int32_t InsertSubItem(int32_t id, int32_t index, const ZVString& text) { return InsertSubItem(id, index, &text); }
  int32_t SetSubItemImage(int32_t id, int32_t index, ZVDialogImage& image) {
    return SendItemMessage(id, DLGMSG_SET_SUBITEM_IMAGE, index, P(&image));
  }
  int32_t SetSubItemText(int32_t id, int32_t index, const char* text) {
    return SendItemMessage(id, DLGMSG_SET_SUBITEM_TEXT, index, P(text));
  }
  int32_t SetSubItemText(int32_t id, int32_t index, const ZVString* text) {
    return SendItemMessage(id, DLGMSG_SET_SUBITEM_TEXT_STRING, index, P(text));
  }
  int32_t SetSubItemText(int32_t id, int32_t index, const ZVString& text) { return SetSubItemText(id, index, &text); }
  int32_t AppendSubItemText(int32_t id, int32_t index, const char* text) {
    return SendItemMessage(id, DLGMSG_EXTEND_SUBITEM_TEXT, index, P(text));
  }
  int32_t AppendSubItemText(int32_t id, int32_t index, const ZVString* text) {
    return SendItemMessage(id, DLGMSG_EXTEND_SUBITEM_TEXT_STRING, index, P(text));
  }
  int32_t SubItemSelect(int32_t id, int32_t index, uintptr_t extra) {
    return SendItemMessage(id, DLGMSG_SELECT_SUBITEM, index, extra);
  }
  int32_t SubItemSelectRange(int32_t id, int32_t first, int32_t last, int32_t extra) {
    return SendItemMessage(id, DLGMSG_SELECT_SUBITEM_RANGE, extra,
                           (static_cast<uint32_t>(first) & 0xFFFF) | (static_cast<uint32_t>(last) << 16));
  }
  int32_t GetSubItemSelected(int32_t id, int32_t start) {
    return SendItemMessage(id, DLGMSG_GET_NEXT_SELECTED, start, 0);
  }
  int32_t LinkItems(int32_t id, int32_t otherID) {
    return SendItemMessage(id, DLGMSG_LINK_TO_ID, otherID, static_cast<uintptr_t>(kFindID));
  }
  int32_t SetItemText(int32_t id, const char* text) { return SendItemMessage(id, DLGMSG_SET_TEXT, 0, P(text)); }
  int32_t SetItemText(int32_t id, const ZVString* text) {
    return SendItemMessage(id, DLGMSG_SET_TEXT_STRING, 0, P(text));
  }
  int32_t SetItemText(int32_t id, const ZVString& text) { return SetItemText(id, &text); }
  int32_t SetItemTextToInt(int32_t id, int32_t value, uint32_t flag) {
    return SendItemMessage(id, DLGMSG_SET_TEXT_TO_INT, value, flag);
  }
  int32_t GetItemText(int32_t id, int32_t size, char* buffer) {
    return SendItemMessage(id, DLGMSG_GET_TEXT, size, P(buffer));
  }
  int32_t GetItemText(int32_t id, ZVString* out) { return SendItemMessage(id, DLGMSG_GET_TEXT_STRING, 0, P(out)); }
  int32_t SetItemImageID(int32_t id, uint32_t resource, int32_t imageType) {
    return SendItemMessage(id, DLGMSG_SET_IMAGE_ID, static_cast<int32_t>(resource), static_cast<uintptr_t>(imageType));
  }
  int32_t SetItemImagePart(int32_t id, int32_t part) {
    return SendItemMessage(id, DLGMSG_SET_IMAGE_PART, 0, static_cast<uintptr_t>(part));
  }
  int32_t SetItemUserMessageProc(int32_t id, ZVDialogItemMessageProc proc) {
    return SendItemMessage(id, DLGMSG_SET_USER_PROC, 0, reinterpret_cast<uintptr_t>(proc));
  }
  bool IsItemChecked(int32_t id) { return SendItemMessage(id, DLGMSG_GET_CHECK, 0, 0) != 0; }
  bool SetItemCheck(int32_t id, int32_t value) { return SendItemMessage(id, DLGMSG_SET_CHECK, value, 0) != 0; }

  // One poll with the press buttons read (not taken) from the mouse
  // queue: 1 left, 2 right, plus 0x10 for a double press.
  virtual int32_t Poll(int32_t* result);
  // One poll: hover, press and release, hot keys and tracking. x and y are
  // not used (the pointer is read). Nonzero while an item holds a press;
  // result (may be null) gets the item under the pointer's identifier, or
  // the dialog's result identifier when one is delivered.
  virtual int32_t Poll(int32_t* result, int32_t buttons, int32_t x, int32_t y, int32_t modifiers);
  // Topmost item whose global rectangle holds the point, searching down
  // from start (from the top when null).
  ZVDialogItem* FindItemByPos(int32_t x, int32_t y, ZVDialogItem* start) const;
  // The same, counting only items the filter accepts (none without one).
  ZVDialogItem* FindItemByPos(int32_t x, int32_t y, ZVDialogItem* start, bool (*filter)(ZVDialogItem*, void*),
                              void* data) const;
  // The item the pointer is on, with its part and the point relative to
  // that part (the offsets may be null): a lower item wins only with a
  // higher part layer.
  ZVDialogItem* FindItemByPos(int32_t x, int32_t y, int32_t* part, int32_t* dx, int32_t* dy) const;
  void SetReturnID(int32_t id) { mPolling.resultID = id; }
  // The first visible, enabled item with that hot key or, for a plain
  // Return, the default item.
  virtual ZVDialogItem* FindHotKeyItem(uint32_t key);
  // The activated item's KeyHandler; 0 without one or with
  // FLAG_IGNORE_KEYS.
  virtual int32_t ActiveItemKeyHandler(uint32_t key);

  // ---- drawing, colours and sounds
  // The draw pass under the current draw clip: darkening below, then the
  // background (DLGMSG_DRAW) and the items, layer 0 then layer 1, clipped
  // to the dialog. Hidden dialogs draw too: the manager decides.
  virtual void Draw();
  // The background image when loaded; else, unless a base style bit or
  // STYLE_NO_BACKGROUND is set, the face (colour type 0) and the light (1)
  // and dark (2) edges, in state 2 when the dialog is disabled.
  virtual void _DrawBackground();
  void DrawBackground();  // through DLGMSG_DRAW
  // Stores the amount and marks the manager's whole area dirty.
  virtual void SetBackgroundDarkenAmount(int32_t amount);
  virtual void DrawBackgroundDarken();
  // One sprite of image (set, subset a, frame b) placed in r by the
  // position code (tiled with STYLE_TILED), then the style's border.
  virtual void DrawIMAG(ZVImage* image, uint32_t set, int32_t a, int32_t b, ZVDialogStyle& style, uint32_t posCode,
                        ZVLRect* r);
  // Colour types 0-4 and 6-13 for the three states from the palette's
  // entries, as RGB colours (or nearest indexes on an 8-bit surface).
  // Entries the palette lacks leave their colours unset.
  virtual void SetColorsFromPalette(ZVDialogPalette& palette);
  // Every item advances its animation, on the dialog's offport when set.
  virtual void UpdateAnimations();
  // Unless FLAG_BUFFER_SOUND: items whose sound has ended let it go.
  virtual void SoundPurge();

 protected:
  template <class T>
  static uintptr_t P(T* p) {
    return reinterpret_cast<uintptr_t>(p);
  }

 private:
  // TAB and SHIFT+TAB move the activation between tab stops.
  int32_t TabKeyDown(uint32_t key);

  int32_t mX;
  int32_t mY;
  int32_t mHeight;
  int32_t mWidth;
  int32_t mPosCode;
  uint32_t mFlags;
  int32_t mHotkeyHighlighting = 0;
  uint32_t mUserData = 0;
  void* mOwner = nullptr;
  uint32_t mToolTipKey = 0;
  int32_t mLastKey = 0;
  uint32_t mID = 0;
  uint32_t mDefaultImageID = 0;
  ZVDialogMessageProc mUserProc = nullptr;
  ZVOffport* mOffport = nullptr;
  ZVDialogColorList mColors;
  ZVAttribList* mSounds = nullptr;
  std::vector<ZVDialogItem*> mItems;
  int32_t mDarkenAmount = 0;
  ZVDialogStyle mStyle;
  ZVDialogPollingData mPolling;
  ZVDialogImage mImage;
  ZVDialogTextTable mTextTable;
  ZVDialogFont mFont;
  ZVDialogPalette mPalette;
};
