#pragma once
// ZVDialogManager: the process-wide owner of the open dialogs (a stack,
// bottom first) and of the settings dialogs and items fall back to: the
// sound table and sound switch, hot-key highlighting, the hover item, the
// press-repeat and scroll delays, the key-name string table, the dirty
// rectangles the dialogs queue (update list 0) and the border styles.
//
// It makes dialogs from templates, runs the modal loop and redraws the
// dirty rectangles of all open dialogs.
//
// Ownership: the manager owns the dialogs on its stack, its sound table,
// one reference on the key-name table and the update and overlay lists it
// made itself. The engine installs a subclass with SetInstance. Game
// thread only.

#include <cstdint>
#include <vector>

#include "zvattriblist.h"
#include "zvdialogfont.h"
#include "zvdialogrefs.h"
#include "zvrect.h"

class URectList;
class ZVDialog;
class ZVFont;
class ZVDialogItem;
class ZVDialogStream;
class ibstream;
class ZVLibHeader;
class ZVOffport;
class ZVStrTbl;
class ZVString;

// The current dialog language (0 "KEY_USA" at start): it selects the hot
// keys of items.
extern int32_t gZVDialogCurrentLanguage;

// The manager's sound settings. mask says which fields SetSoundStatus
// copies: 1 soundOn, 2 value2, 4 value3, 8 value4, 0x10 value5; the four
// values are stored and reported only.
struct ZVDialogSndStatus {
  uint32_t mask = 0;
  int32_t soundOn = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
  int32_t value4 = 0;
  int32_t value5 = 0;
};

// Manager options.
enum : uint32_t {
  MGR_OPT_COPY_TO_PRIMARY = 0x4,
  MGR_OPT_STATIC_TEXT_UNSELECTABLE = 0x8,
  MGR_OPT_POLL_CD_AUDIO = 0x10,
  MGR_OPT_LIST_HIGHLIGHT = 0x20,
  MGR_OPT_LIST_OWN_COLORS = 0x40,
};

class ZVDialogManager {
 public:
  // The manager, made on first use (options 0, the primary offport).
  static ZVDialogManager* Instance();
  // The manager when one exists, without making one (for destructors).
  static ZVDialogManager* InstanceIfAny();
  // Deletes the current manager (when any) and installs the given one.
  static void SetInstance(ZVDialogManager* manager);
  static void SetDefaultLanguage(int32_t language) { gZVDialogCurrentLanguage = language; }
  static int32_t GetDefaultLanguage() { return gZVDialogCurrentLanguage; }

  ZVDialogManager(uint32_t options, ZVOffport* offport);
  virtual ~ZVDialogManager();
  ZVDialogManager(const ZVDialogManager&) = delete;
  ZVDialogManager& operator=(const ZVDialogManager&) = delete;

  // ---- the stack
  // Puts the dialog on top; unless it takes no input the hover item goes.
  virtual void Add(ZVDialog* dialog);
  // Takes the dialog off the stack without deleting it.
  virtual void Remove(ZVDialog* dialog);
  // Moves a listed dialog to the top; any dialog is invalidated and, unless
  // it takes no input, the hover item goes. 0 for null, else 1.
  virtual int32_t BringToTop(ZVDialog* dialog);
  // The dialog below (Next) or above (Prev) the given one; null at the
  // ends, for null and for a dialog not on the stack.
  ZVDialog* Next(const ZVDialog* dialog) const;
  ZVDialog* Prev(const ZVDialog* dialog) const;
  int32_t Count() const { return static_cast<int32_t>(mDialogs.size()); }
  ZVDialog* GetTop() const { return mDialogs.empty() ? nullptr : mDialogs.back(); }
  ZVDialog* GetBottom() const { return mDialogs.empty() ? nullptr : mDialogs.front(); }
  // Deletes the dialogs from the bottom up.
  virtual void DeallocAll();

  // ---- templates and the item factory
  // A new dialog on the stack read from the stream; id (unless -1) names
  // its string table in lib. Null, with nothing left on the stack, when a
  // stored template is faulty.
  virtual ZVDialog* CreateFromTemplate(ZVDialogStream& stream, ZVLibHeader* lib, uint32_t id, bool visible,
                                       bool acceptsInput);
  // The "SMNU" template id from lib (all libraries when null); null when
  // missing or faulty.
  virtual ZVDialog* CreateFromTemplate(ZVLibHeader* lib, uint32_t id, bool visible, bool acceptsInput);
  // A new dialog read from the keyword text form (zvdialogtext.h), not
  // put on the stack; null (nothing left behind) when its dialog block is
  // faulty.
  virtual ZVDialog* UnserializeFromText(ibstream& stream);
  // The same from a file found through the file system; null for a null
  // path or a file that cannot be opened.
  virtual ZVDialog* UnserializeFromText(const char* path);
  // A new item of the type 0-12; any other type stops the program.
  virtual ZVDialogItem* CreateItem(int32_t type);

  // ---- dirty rectangles (list 0 of the update list)
  // Deletes the current list when owned; null makes an owned one over the
  // primary offport (640 × 480 without one).
  void SetUpdateRectList(URectList* list);
  void SetOverlayRectList(URectList* list);
  URectList* GetUpdateRectList() const { return mUpdateList; }
  URectList* GetOverlayRectList() const { return mOverlayList; }
  bool OwnUpdateRects() const { return mOwnsUpdateList != 0; }
  bool OwnOverlayRects() const { return mOwnsOverlayList != 0; }
  void SetOffport(ZVOffport* offport) { mOffport = offport; }
  ZVOffport* GetOffport() const { return mOffport; }

  // ---- the backdrop
  // What lies under the dialogs where nothing else redraws the manager's
  // offport (the setup menus draw over the title picture): each dirty
  // rectangle is painted from the backdrop, same coordinates, before the
  // dialogs draw, so the area of a closed dialog or of a moved cursor shows
  // the backdrop again instead of what was drawn there last. Not owned;
  // null (the default) leaves the offport's pixels as they are.
  void SetBackdrop(ZVOffport* backdrop) { mBackdrop = backdrop; }
  ZVOffport* GetBackdrop() const { return mBackdrop; }
  // Paints the backdrop's part of rect into the active offport (nothing
  // without a backdrop or an active offport).
  void DrawBackdrop(const ZVLRect& rect) const;

  // ---- borders (the active offport, within the draw clip)
  // STYLE_BEVELED: two rings lit top and left, shaded right and bottom;
  // else STYLE_SUNKEN: the reverse. 1 when a border was drawn.
  virtual int32_t DrawBorderStyle(uint32_t style, const ZVLRect* rect);
  // Bevelled or sunken: each side 2 pixels in, answer 1; else 0.
  virtual int32_t GetBorderStyleInsetRect(uint32_t style, ZVLRect* rect);
  // state % 3, truncating toward zero.
  virtual int32_t GetBaseState(int32_t state) { return state % 3; }

  // ---- the palette and font of dialogs that name none
  // None at first: whoever sets up the manager gives the program's own,
  // from the libraries open then. A dialog whose template names no
  // palette takes its colours from this one at Init; one that names no
  // font draws its texts in this one. Whether the resource was found.
  bool SetDefaultPalette(uint32_t id) { return mDefaultPalette.Load(id); }
  bool SetDefaultFont(uint32_t id) { return mDefaultFont.Load(id) != 0; }
  ZVDialogPalette& GetDefaultPalette() { return mDefaultPalette; }
  ZVFont* GetDefaultFontPtr() const { return mDefaultFont.GetFont(); }

  // ---- hover item
  // Gives the old and the new hover item the animation of their new state
  // and redraws them when their visual state changes.
  virtual void SetHoverItem(ZVDialogItem* item);
  virtual ZVDialogItem* GetHoverItem() { return mHoverItem; }

  // ---- delays in milliseconds (defaults 10, 250, 10, 250)
  virtual uint32_t GetScrollDelay() { return mScrollDelay; }
  virtual void SetScrollDelay(uint32_t ms) { mScrollDelay = ms; }
  virtual uint32_t GetScrollStartupDelay() { return mScrollStartupDelay; }
  virtual void SetScrollStartupDelay(uint32_t ms) { mScrollStartupDelay = ms; }
  virtual uint32_t GetRepeatDelay() { return mRepeatDelay; }
  virtual void SetRepeatDelay(uint32_t ms) { mRepeatDelay = ms; }
  virtual uint32_t GetRepeatStartupDelay() { return mRepeatStartupDelay; }
  virtual void SetRepeatStartupDelay(uint32_t ms) { mRepeatStartupDelay = ms; }

  // ---- hot keys
  virtual int32_t GetHotkeyHighlighting() { return mHotkeyHighlighting; }
  virtual void SetHotkeyHighlighting(int32_t value) { mHotkeyHighlighting = value; }
  // Releases the current table and loads the "STRT" of that identifier
  // from all libraries (none when missing).
  virtual void SetKeyStringTable(uint32_t id);
  // The key name for the identifier, or none.
  virtual const ZVString* GetKeyString(uint32_t id);

  // ---- sounds: keys as ZVDialogSoundKey (zvdialogdefs.h); -1 removes
  virtual int32_t GetSound(uint32_t key);  // 0 when absent
  virtual void SetSound(uint32_t key, int32_t sound);
  virtual void SetSound(int32_t type, int32_t event, int32_t sound, int32_t part);
  // The event's sound for every item type 0-12, part 0.
  virtual void SetSoundForAllItemTypes(int32_t event, int32_t sound);
  // Copies the fields the record's mask names; sound off stops every
  // dialog's sounds. 0 for null.
  int32_t SetSoundStatus(const ZVDialogSndStatus* status);
  // Copies the record (when out is given); answers the sound switch.
  int32_t GetSoundStatus(ZVDialogSndStatus* out) const;
  bool IsSoundOn() const { return mSound.soundOn != 0; }
  // Every dialog stops its items' sounds, bottom to top.
  void SoundStop();

  // ---- cursor (the engine's manager shows cursors)
  virtual int32_t SetCursor() { return 1; }
  virtual int32_t SetCursor(uint32_t) { return 1; }
  virtual void SetCursorID(uint32_t id) { mCursorID = id; }
  virtual uint32_t GetCursorID() { return mCursorID; }

  // ---- options
  void SetOptions(uint32_t bits) { mOptions |= bits; }
  void ClearOptions(uint32_t bits) { mOptions &= ~bits; }
  uint32_t TestOptions(uint32_t bits) const { return mOptions & bits; }
  uint32_t GetOptions() const { return mOptions; }
  int32_t GetListHighlightModifier() const { return mListHighlightModifier; }
  void SetListHighlightModifier(int32_t v) { mListHighlightModifier = v; }

  // ---- input and polling
  // Runs the dialog (the top one for null) until an item delivers its
  // result identifier, which it answers; 0 for an empty stack and when
  // the dialog is hidden, disabled, taken off the stack or deleted on the
  // way, or a quit request (ZVQuitRequested) is pending. The dialog's flags are as before afterwards; it stays on the
  // stack.
  virtual int32_t Process(ZVDialog* dialog);
  // The buttons of the oldest queued press as a poll reads them (1 left,
  // 2 right, plus 0x10 for a double press; 0 for none), left queued; the
  // event's position and modifiers, or the pointer's and 0.
  virtual int32_t PeekButtons(int32_t* x, int32_t* y, int32_t* modifiers);
  // A pool buffer of size bytes (the text's length + 1 for 0) holding the
  // text with its backslash codes turned into characters, or zeros
  // without a text. Null for no text and size 0, a negative size or no
  // memory. Freed with DeallocTextBuffer.
  virtual char* AllocTextBuffer(const char* text, long size);
  // Frees the buffer (when any) and clears the pointer.
  virtual void DeallocTextBuffer(char** buffer);
  // The stack in list order: bottom first; _Next is the dialog above.
  ZVDialog* _First() const { return GetBottom(); }
  ZVDialog* _Last() const { return GetTop(); }
  ZVDialog* _Next(const ZVDialog* dialog) const { return Prev(dialog); }
  ZVDialog* _Prev(const ZVDialog* dialog) const { return Next(dialog); }
  bool Contains(const ZVDialog* dialog) const;
  // Called by a dialog's destructor: a modal loop over it ends.
  void NoteDeleted(const ZVDialog* dialog);

  // ---- drawing, colours and sounds
  // Every dialog draws itself, bottom to top, under the current draw clip.
  virtual void Draw();
  // Redraws every dirty rectangle of update list 0 (last first) on the
  // manager's offport, over the backdrop when there is one, copying each to the primary offport with
  // MGR_OPT_COPY_TO_PRIMARY; an owned list is emptied afterwards.
  virtual void Update();
  // Every dialog invalidates itself, bottom to top.
  virtual void Invalidate();
  // Darkens the whole draw clip at the level (0: nothing) on the dialog's
  // offport when it has one, else on the active offport.
  virtual void DrawBackgroundDarken(ZVDialog* dialog, int32_t level);

 private:
  // The dialogs that modal loops run, innermost first.
  struct ModalRun {
    const ZVDialog* dialog;
    bool deleted;
    ModalRun* outer;
  };
  ModalRun* mModalRuns = nullptr;

  std::vector<ZVDialog*> mDialogs;  // bottom first
  ZVDialogSndStatus mSound;
  ZVOffport* mOffport = nullptr;
  ZVOffport* mBackdrop = nullptr;
  uint32_t mOptions = 0;
  int32_t mListHighlightModifier = 1;
  int32_t mOwnsUpdateList = 0;
  URectList* mUpdateList = nullptr;
  int32_t mOwnsOverlayList = 0;
  URectList* mOverlayList = nullptr;
  ZVDialogItem* mHoverItem = nullptr;
  uint32_t mScrollDelay = 10;
  uint32_t mScrollStartupDelay = 250;
  uint32_t mRepeatDelay = 10;
  uint32_t mRepeatStartupDelay = 250;
  int32_t mHotkeyHighlighting = 0;
  ZVAttribList* mSounds = nullptr;
  ZVStrTbl* mKeyNames = nullptr;
  ZVDialogPalette mDefaultPalette;
  ZVDialogFont mDefaultFont;
  uint32_t mCursorID = 0;
};
