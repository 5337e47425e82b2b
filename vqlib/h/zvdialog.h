#pragma once
// ZVDialog: one retained-mode dialog, a rectangle on a drawing surface
// holding an ordered list of items (back to front: the first is drawn
// first and lies lowest) and the settings its items fall back to: colours,
// font, palette, string table, hot-key highlighting and sounds.
//
// Begun here with what items use: the fields, construction and
// destruction, the item list and its lookups, the rectangle, the colour
// list, the sound table, hot-key highlighting and invalidation into the
// dialog manager's update list. Polling, drawing, templates and the rest
// follow with the dialogs.
//
// Ownership: the dialog owns its items (deleted with it), its sound table,
// one reference on its string table, font and palette. A deleted dialog
// takes itself off the dialog manager's stack. Game thread only.

#include <cstdint>
#include <vector>

#include "zvattriblist.h"
#include "zvdialogcolor.h"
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
  void SetDefaultImageID(uint32_t id) { mDefaultImageID = id; }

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
  ZVFont* GetFontPtr() const { return mFont.GetFont(); }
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
  void SetUserData(uint32_t v) { mUserData = v; }
  uint32_t GetUserData() const { return mUserData; }
  void SetToolTipID(uint32_t key) { mToolTipKey = key; }
  uint32_t GetToolTipID() const { return mToolTipKey; }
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

 private:
  int32_t mX;
  int32_t mY;
  int32_t mHeight;
  int32_t mWidth;
  int32_t mPosCode;
  uint32_t mFlags;
  int32_t mHotkeyHighlighting = 0;
  uint32_t mUserData = 0;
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
