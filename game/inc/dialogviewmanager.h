#pragma once
// The dialog view manager: owns every open DialogView of the game and, once
// per interface pass, polls them for mouse and key input (one view at a time
// holds the mouse) and draws them over the play area, with at most one modal
// view that shuts the others off and darkens what lies behind it.
//
// DialogViewManager is a thin handle over the implementation the interface
// factory makes (SMenuManager, the only kind). The game controller is the
// only client: CreateDialogView asks for the view before the controller,
// DeleteDialog destroys it after the controller.
//
// The handle owns its implementation; the implementation owns the views
// from CreateView to DestroyView (which deletes the view and so its dialog).
// The mouse tracking state lives in the game cursor: 1 while a view holds
// the mouse. Game thread only.

#include <cstdint>
#include <vector>

#include "zvrect.h"

class DialogView;
class DialogViewManagerIMP;
class Keyboard;

class DialogViewManager {
 public:
  // How a view is opened.
  enum CREATE_VIEW_TYPE : int32_t {
    CREATE_VIEW_NORMAL = 0,      // polled and drawn with the others
    CREATE_VIEW_MODAL = 1,       // the only view taking input, drawn last over a darkened play area
    CREATE_VIEW_POLL_FIRST = 2,  // polled before the others, which still take input (the chat line)
  };

  // The handle, made on first use with the factory's implementation.
  static DialogViewManager* Instance();
  // Deletes the handle and its implementation (and so every open view).
  static void DeleteInstance();

  // A new view from the template with that identifier, owned by the
  // manager; a missing template throws DialogViewException and adds nothing.
  virtual DialogView* CreateView(uint32_t dialogID, CREATE_VIEW_TYPE type);
  // Deletes the view; the captured view and the tracking state always go.
  virtual void DestroyView(DialogView* view);
  virtual void DestroyAllViews();
  // One interface pass over the views: 1 when a view took the input.
  virtual int32_t PollViews();
  // Every view but the main frame's and the modal one, inside the current
  // draw clip (the caller sets it to the dirty rectangle); then the tooltip.
  virtual void DrawViews();
  // The modal view over the rectangle darkened (not for kind 2).
  virtual void DrawModalViews(const ZVLRect& rect);
  virtual ~DialogViewManager();
  // Nonzero when a modal view exists and it is not the given view.
  virtual int32_t IsModalPresent(DialogView* view);

  int32_t GetViewCount() const;

  DialogViewManager(const DialogViewManager&) = delete;
  DialogViewManager& operator=(const DialogViewManager&) = delete;

 private:
  explicit DialogViewManager(DialogViewManagerIMP* imp) : mpImp(imp) {}
  DialogViewManagerIMP* mpImp;
};

class DialogViewManagerIMP {
 public:
  virtual ~DialogViewManagerIMP() = default;
  virtual DialogView* CreateView(uint32_t dialogID, DialogViewManager::CREATE_VIEW_TYPE type) = 0;
  virtual void DestroyView(DialogView* view) = 0;
  virtual void DestroyAllViews() = 0;
  virtual int32_t PollViews() = 0;
  virtual void DrawViews() = 0;
  virtual void DrawModalViews(const ZVLRect& rect) = 0;
  virtual int32_t IsModalPresent(DialogView* view) = 0;
  virtual int32_t GetViewCount() const = 0;
};

// The manager's work. Views are kept ordered by address, which is also the
// order PollViews visits them in.
class SMenuManager : public DialogViewManagerIMP {
 public:
  // Maps Home, End and Page Up to the panels' items 8000, 8001 and 8004.
  SMenuManager();
  // Deletes the views still open.
  ~SMenuManager() override;
  SMenuManager(const SMenuManager&) = delete;
  SMenuManager& operator=(const SMenuManager&) = delete;

  DialogView* CreateView(uint32_t dialogID, DialogViewManager::CREATE_VIEW_TYPE type) override;
  void DestroyView(DialogView* view) override;
  void DestroyAllViews() override;
  int32_t PollViews() override;
  void DrawViews() override;
  void DrawModalViews(const ZVLRect& rect) override;
  int32_t IsModalPresent(DialogView* view) override;
  int32_t GetViewCount() const override { return static_cast<int32_t>(mViews.size()); }

  // A null view is an internal error. The tracking state goes to 0.
  void SetModalDialog(DialogView* view, DialogViewManager::CREATE_VIEW_TYPE kind);
  void ClearModalDialog();

  DialogView* GetCapturedView() const { return mCapturedView; }
  DialogView* GetModalView() const { return mModalView; }

 private:
  // One view polled in the walk of PollViews: whether it took the input.
  bool PollOne(DialogView* view, int32_t hotKeyItem, int32_t buttons, int32_t x, int32_t y, int32_t key,
               int32_t* result);
  bool IsCoverUnderMouse(int32_t x, int32_t y) const;

  // Every open view, owned, in the order they were opened, which is the
  // order the walk visits them: the views' addresses would make it differ
  // from one run to the next.
  std::vector<DialogView*> mViews;
  DialogView* mCapturedView = nullptr;
  // The engine cursor (tracking state) is asked for at each use, not kept:
  // it is replaced at shut-down (and by tests) while the manager lives on.
  Keyboard* mKeyboard;
  DialogView* mModalView = nullptr;
  DialogViewManager::CREATE_VIEW_TYPE mModalKind = DialogViewManager::CREATE_VIEW_NORMAL;
};

// The open game-paused message box, or null.
extern DialogView* gGenericMessageDialogView;
