#pragma once
// The game's handle on one open dialog: a view made from a dialog
// template, and the simple menu run by its owner.
//
// Stand-in until the interface lands: a view only records what it is told
// (item texts, shown items, item messages) and every call is logged to the
// seam log (GS_SeamCallLog), so tests can check what a rule asks of the
// interface. The names are the ones the real classes keep.
//
// Views belong to the DialogViewManager, which deletes them on DestroyView
// (simple menus to whoever made them). Game thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "zvrect.h"
#include "zvstring.h"

class GenUnit;
class ZVDialog;

using ZVDialogMessageProc = int32_t (*)(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2);

// An item of a dialog view as far as the game uses it: its rectangle in
// dialog coordinates and its image's frame and animation.
class DialogItem {
 public:
  ZVLRect mRect{};
  int32_t mSubPart = -1;  // the image's frame shown
  int32_t mAnimationMode = 0;
  bool mAnimationFlag = false;
  int32_t mAnimationRate = 0;

  void SetSubPart(int32_t part) { mSubPart = part; }
  // Starts an animation of the item's image; the stand-in logs it.
  void SetAnimation(int32_t mode, bool flag, int32_t rate);
};

// Item message 1 asks an item for its rectangle (dialog coordinates): the
// last argument points at the ZVLRect to fill.
constexpr int32_t kDialogItemMsgGetRect = 1;

// One item message as a view received it.
struct GSItemMessage {
  int32_t item;
  int32_t message;
  int32_t arg1;
  uintptr_t arg2;
  bool operator==(const GSItemMessage&) const = default;
};

class DialogView {
 public:
  explicit DialogView(uint32_t dialogID) : mDialogID(dialogID) {}
  virtual ~DialogView() = default;
  DialogView(const DialogView&) = delete;
  DialogView& operator=(const DialogView&) = delete;

  uint32_t GetDialogID() const { return mDialogID; }
  void Draw();
  // No text (null) clears the item's text.
  void SetItemText(int32_t item, const ZVString* text);
  void ShowControl(int32_t item, bool show);
  void SendItemMessage(int32_t item, int32_t message, int32_t arg1, uintptr_t arg2);
  // The item with that identifier, or null.
  DialogItem* FindID(int32_t item);
  // Adds (or replaces) an item with its rectangle in dialog coordinates;
  // the main frame's template does this in the real interface.
  DialogItem* AddItem(int32_t item, const ZVLRect& rect);
  // The dialog's top-left corner on the display.
  void SetOrigin(int32_t left, int32_t top) {
    mOriginLeft = left;
    mOriginTop = top;
  }
  int32_t GetOriginLeft() const { return mOriginLeft; }
  int32_t GetOriginTop() const { return mOriginTop; }
  // The item's rectangle in display coordinates; false without the item.
  bool GetItemGlobalRect(int32_t item, ZVLRect* rect);
  // The dialog's own message procedure.
  void SetUserMessageProc(ZVDialogMessageProc proc) { mUserProc = proc; }
  ZVDialogMessageProc GetUserMessageProc() const { return mUserProc; }

  // ---- what the view was told, for tests
  std::map<int32_t, ZVString> mItemTexts;
  std::map<int32_t, bool> mShown;
  std::vector<GSItemMessage> mItemMessages;
  int32_t mDrawCount = 0;  // Draw is called every pass: counted, not logged

 private:
  uint32_t mDialogID;
  ZVDialogMessageProc mUserProc = nullptr;
  int32_t mOriginLeft = 0;
  int32_t mOriginTop = 0;
  std::map<int32_t, DialogItem> mItems;
};

// A dialog view run on its own: modally (Run) or left open without blocking.
class SimpleMenu : public DialogView {
 public:
  explicit SimpleMenu(uint32_t dialogID);
  ~SimpleMenu() override;
  // Runs the menu modally; the stand-in returns at once with 0.
  int32_t Run();
};

// The controller base and the view manager, for the users of the views.
#include "dialogcontroller.h"   // IWYU pragma: export
#include "dialogviewmanager.h"  // IWYU pragma: export
