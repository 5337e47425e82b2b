#pragma once
// The manager of the open dialog views.
//
// Stand-in until the interface lands: views are made and destroyed, polls
// answer what a test set, and calls are logged to the seam log
// (GS_SeamCallLog). Views belong to the manager, which deletes them on
// DestroyView. Game thread only.

#include <cstdint>
#include <vector>

#include "zvrect.h"

class DialogView;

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

// The open game-paused message box, or null.
extern DialogView* gGenericMessageDialogView;
