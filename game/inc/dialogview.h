#pragma once
// The game interface's dialog views as the game shell and the commands see
// them: a view made from a dialog template, the controller behind it, the
// manager of the open views, and the main frame's view with its controller.
//
// Stand-ins until the interface lands: a view only records what it is told
// (item texts, shown items, item messages) and every call is logged to the
// seam log (GS_SeamCallLog), so tests can check what a rule asks of the
// interface. The names are the ones the real classes keep.
//
// Views belong to the DialogViewManager, which deletes them on DestroyView;
// controllers belong to the game controller's registry. Game thread only.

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

// The controller behind a dialog view; made by the interface factory and
// owned by the game controller's registry.
class DialogController {
 public:
  DialogController(DialogView* view, GenUnit* unit, uint32_t extra) : mView(view), mUnit(unit), mExtra(extra) {}
  virtual ~DialogController() = default;
  DialogController(const DialogController&) = delete;
  DialogController& operator=(const DialogController&) = delete;

  virtual void Init() {}
  // Nonzero when a text was made.
  virtual int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text);
  // Nonzero closes the dialog.
  virtual int32_t ButtonPressed(int32_t item);
  // 1 closes the dialog.
  virtual int32_t UnitSelected(GenUnit*) { return 0; }
  virtual int32_t UnitDeselected(GenUnit*) { return 0; }
  virtual void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value);

  DialogView* GetView() const { return mView; }
  GenUnit* GetUnit() const { return mUnit; }
  uint32_t GetExtra() const { return mExtra; }

 private:
  DialogView* mView;
  GenUnit* mUnit;
  uint32_t mExtra;
};

// The main in-game frame's controller.
class MainFrameController : public DialogController {
 public:
  using DialogController::DialogController;
  // The main frame's view becomes gMainFrameDialogView.
  void Init() override;
  // Shows the waiting text or the quest's title in the frame's title; the
  // stand-in logs the call.
  void RefreshTitleBar();
  // Creates the game views of the main frame.
  void InitGameViewControls();
  // Shows the level's play time and day gauge.
  void RefreshPlayTime();

  // What the frame shows over units (MAINFRAME_SHOW_*), kept between runs
  // in the preferences; MainFrame_GetDisplayFlags answers it.
  static int32_t _displayFlags;
};

// The manager of the open dialog views (one instance).
class DialogViewManager {
 public:
  enum CREATE_VIEW_TYPE : int32_t { CREATE_VIEW_NORMAL = 0, CREATE_VIEW_MODAL = 1 };

  static DialogViewManager* Instance();
  static void DeleteInstance();

  // A new view from the template with that identifier; the manager owns it.
  DialogView* CreateView(uint32_t dialogID, CREATE_VIEW_TYPE type);
  void DestroyView(DialogView* view);
  void DestroyAllViews();
  // Nonzero when a dialog took the pass's input; the stand-in answers what
  // SetPollAnswer gave (0 at first).
  int32_t PollViews();
  void SetPollAnswer(int32_t answer) { mPollAnswer = answer; }
  // The non-modal views, inside the draw clip.
  void DrawViews();
  // The modal views, clipped to the rectangle.
  void DrawModalViews(const ZVLRect& rect);
  // Nonzero when a modal view exists and it is not the given view.
  int32_t IsModalPresent(DialogView* view);

  int32_t GetViewCount() const { return static_cast<int32_t>(mViews.size()); }
  // Tests: the next CreateView answers this open view instead of a new one.
  void AnswerNextCreateWith(DialogView* view) { mNextView = view; }
  // Calls made every pass: counted, not logged.
  int32_t mPollCount = 0;
  int32_t mDrawViewsCount = 0;
  int32_t mDrawModalViewsCount = 0;

 private:
  DialogViewManager() = default;
  ~DialogViewManager();
  struct OpenView {
    DialogView* view;
    CREATE_VIEW_TYPE type;
  };
  std::vector<OpenView> mViews;
  DialogView* mNextView = nullptr;
  int32_t mPollAnswer = 0;
};

// The main in-game frame's view; null while no game frame is open.
extern DialogView* gMainFrameDialogView;
// The open game-paused message box, or null.
extern DialogView* gGenericMessageDialogView;
