#pragma once
// The game's handle on one open dialog: a DialogView builds a toolkit
// dialog (ZVDialog) from the dialog template with its four-character
// identifier, owns it, and gives the panels item operations by item
// identifier, a poll that also delivers hot keys and swallows right presses
// on the dialog, tooltips, scroll-bar attachment and darkening of the play
// area behind it. A SimpleMenu is a view its owner runs: modally, or polled
// once per call.
//
// Every item message a view sends goes through one point (ItemMessage),
// which tests can watch with SetItemMessageHook.
//
// Views belong to the DialogViewManager, which deletes them on DestroyView
// (simple menus to whoever made them). Game thread only.

#include <cstdint>
#include <exception>
#include <functional>

#include "zvdialog.h"
#include "zvdialogitem.h"
#include "zvrect.h"
#include "zvstring.h"
#include "zvttipmanager.h"

// The game's exception: one message.
class GameException : public std::exception {
 public:
  explicit GameException(const ZVString& message) : mMessage(message) {}
  const char* what() const noexcept override;
  const ZVString& GetMessage() const { return mMessage; }

 private:
  ZVString mMessage;
};

// A dialog template that cannot be loaded.
class DialogViewException : public GameException {
 public:
  using GameException::GameException;
};

// The items of a view are the toolkit's.
using DialogItem = ZVDialogItem;

// One item message as a view sent it.
struct GSItemMessage {
  int32_t item;
  int32_t message;
  int32_t arg1;
  uintptr_t arg2;
  bool operator==(const GSItemMessage&) const = default;
};

class DialogView {
 public:
  // Builds the dialog from the template of that identifier in any open
  // library; throws DialogViewException when there is none.
  explicit DialogView(uint32_t dialogID);
  virtual ~DialogView();
  DialogView(const DialogView&) = delete;
  DialogView& operator=(const DialogView&) = delete;

  // Views wrapping the same dialog.
  virtual bool operator==(const DialogView& other) const { return mDialog == other.mDialog; }
  // Places the dialog and prepares its items; nonzero.
  virtual int32_t Init();
  virtual void Draw();
  // One poll with the mouse state the caller peeked (the key comes through
  // the dialog's message procedure); nonzero while the view holds the
  // mouse. The result is a pressed item only when PollActivated answers
  // true afterwards.
  virtual int32_t Poll(int32_t* result, int32_t hotKeyItem, int32_t buttons, int32_t x, int32_t y, int32_t modifiers);
  virtual void Invalidate();
  // The text of a line (subItem not -1) or the item's help text, else its
  // own text; false without an item or a text.
  virtual bool GetTooltip(int32_t item, int32_t subItem, ZVString& text);
  // Registers the procedure with the tooltip manager, the view as its
  // first value.
  virtual void SetToolTipProc(ZVTTipProc proc);
  // Leaves the item exactly shown (1) or hidden (0), whatever its show
  // count was; any other value is a fault of the caller.
  virtual void ShowControl(int32_t item, int32_t show);
  // Inside the dialog and not only over items that take no click.
  virtual bool IsXYContained(int32_t x, int32_t y);
  // Links the scroll bar to the list and shows it, or hides it when the
  // lines fit and fitHide is set; scrollToEnd moves it to the end.
  virtual void AttachScrollBar(int32_t scrollItem, int32_t listItem, bool fitHide, bool scrollToEnd);
  virtual int32_t InsertSubItem(int32_t item, int32_t index, const char* text);
  virtual int32_t InsertSubItem(int32_t item, int32_t index, const ZVString* text);
  virtual int32_t InsertSubItem(int32_t item, int32_t index, const ZVString& text);
  virtual int32_t SetSubItemText(int32_t item, int32_t index, const char* text);
  virtual int32_t SetSubItemText(int32_t item, int32_t index, const ZVString* text);
  virtual int32_t SetSubItemText(int32_t item, int32_t index, const ZVString& text);
  virtual int32_t SubItemSelect(int32_t item, int32_t index, int32_t flags);
  virtual int32_t SubItemSelectRange(int32_t item, int32_t first, int32_t last, int32_t flags);
  virtual int32_t GetSubItemSelected(int32_t item, int32_t after);
  virtual int32_t SetItemText(int32_t item, const char* text);
  virtual int32_t SetItemText(int32_t item, const ZVString* text);
  virtual int32_t SetItemText(int32_t item, const ZVString& text);
  virtual int32_t SetItemTextToInt(int32_t item, int32_t value, uint32_t flags);
  virtual int32_t GetItemText(int32_t item, int32_t size, char* buffer);
  virtual int32_t GetItemText(int32_t item, ZVString* text);
  virtual int32_t SendItemMessage(int32_t item, int32_t message, int32_t arg1, uintptr_t arg2);
  // Runs the dialog modally: the item that ended it (0 on a quit request).
  virtual int32_t GetItem();
  // One update and poll: the item chosen in it, or 0.
  virtual int32_t GetItemNoBlock();
  // Darkens the play area at the level (0: nothing), redraws it and sets
  // the dialog's darken amount.
  virtual void Darken(uint32_t level);

  ZVDialog* ZVDialog_Linux() const { return mDialog; }
  // The view wrapping a dialog, or null.
  static DialogView* FromDialog(const ZVDialog* dialog);
  uint32_t GetDialogID() const { return mDialogID; }
  // Whether the last poll delivered a pressed item.
  bool PollActivated() const { return mActivated; }
  DialogItem* FindID(int32_t item) const { return mDialog->FindID(item); }
  // The item's rectangle on the display; false without the item.
  bool GetItemGlobalRect(int32_t item, ZVLRect* rect) const;
  // The dialog's own message procedure.
  void SetUserMessageProc(ZVDialogMessageProc proc) {
    mUserProc = proc;
    mDialog->SetUserMessageProc(proc);
  }
  ZVDialogMessageProc GetUserMessageProc() const { return mUserProc; }

  // The point every item message goes through.
  int32_t ItemMessage(int32_t item, int32_t message, int32_t arg1, uintptr_t arg2);
  // Tests: called with every item message before it is sent (none: no
  // call).
  using ItemMessageHook = std::function<void(DialogView& view, const GSItemMessage& message)>;
  static void SetItemMessageHook(ItemMessageHook hook);

 private:
  ZVDialog* mDialog;
  uint32_t mDialogID;
  uint32_t mPollFlags = 0;  // bit 0: a right press was swallowed
  int32_t mPendingItem = 0;
  bool mActivated = false;
  ZVDialogMessageProc mUserProc = nullptr;
};

// Darkens the whole play surface by the level (0: nothing), drawing only
// inside it; its clip is left as it was.
void GS_DarkenPlayArea(uint32_t level);

// A dialog view run by its owner.
class SimpleMenu : public DialogView {
 public:
  explicit SimpleMenu(uint32_t dialogID) : DialogView(dialogID) {}
  ~SimpleMenu() override = default;
  // The item that ended the modal run; the first run initialises the
  // dialog. A quit request ends it with 0.
  virtual int32_t Run();
  // The item chosen in one poll, or 0.
  virtual int32_t RunNoBlocking();

  // Tests: answers every modal run after its initialisation instead of the
  // dialog (none: the dialog runs).
  using RunHook = std::function<int32_t(SimpleMenu& menu)>;
  static void SetRunHook(RunHook hook);

 private:
  int32_t mFirstRun = 1;
};

// The controller base and the view manager, for the users of the views.
#include "dialogcontroller.h"   // IWYU pragma: export
#include "dialogviewmanager.h"  // IWYU pragma: export
