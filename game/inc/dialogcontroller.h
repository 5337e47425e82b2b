#pragma once
// The controller behind a dialog view and the main frame's controller.
//
// Stand-in until the interface lands: calls are logged to the seam log
// (GS_SeamCallLog). Controllers belong to the game controller's registry.
// Game thread only.

#include <cstdint>

#include "zvstring.h"

class DialogView;
class GenUnit;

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

// The main in-game frame's view; null while no game frame is open.
extern DialogView* gMainFrameDialogView;
