#pragma once
// The game controller's companion for what the player sees and touches: it
// runs the setup menus one at a time, opens the in-game frame and panels
// when a game starts and closes them when it ends, and does the per-pass
// interface work (polling the views and dialogs, scrolling, composing the
// screen from dirty-rectangle lists).
//
// Composing the screen, once per pass in states 3, 7 and 8:
// - the engine game views redraw what is dirty in them into gPlayOffport;
// - the main frame is redrawn only where the interface layer is dirty and
//   no game view lies (the frame list); its own background is drawn by the
//   frame procedure outside the game views (the background list);
// - the dialogs are drawn inside the interface layer's dirty rectangles;
// - what changed (the screen list) is copied to the screen with the cursor
//   composed in on the way.
//
// Owned by the game controller; it owns its three rectangle lists, made
// once at construction. The cursor and the dialog view manager are asked
// for at each use (either may be replaced while the controller lives).
// Game thread only.

#include <cstdint>
#include <memory>

#include "urectlist.h"

class ZVDialog;
class ZVDialogItem;

class InterfaceController {
 public:
  InterfaceController();
  ~InterfaceController();
  InterfaceController(const InterfaceController&) = delete;
  InterfaceController& operator=(const InterfaceController&) = delete;

  void SetCurrentMenu(uint32_t menu) { mCurrentMenu = menu; }
  uint32_t GetCurrentMenu() const { return mCurrentMenu; }
  // Runs one setup menu (a nonzero argument becomes the current menu); the
  // game must be in state 1. Shows nothing while a quit request is pending.
  void RunASetupMenu(uint32_t menu);
  // Opens the main frame and the message display, initialises the game
  // views and installs the two procedures below on the main frame.
  void StartGame();
  void ShutdownGame();
  // One interface pass.
  void ProcessCycle();

  // Installed on the main frame's three game view items: the views draw
  // those areas themselves, so drawing (3) and cursor (90) messages are
  // answered 1; every other message gets the item's own handling.
  static int32_t ViewItemProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2);
  // Installed on the main frame: drawing (3) draws the frame's background
  // outside the game views; every other message goes to the keyboard's
  // dialog key procedure.
  static int32_t FrameProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2);

 private:
  void DrawScreen();
  // Draws the dialogs inside the interface layer's dirty rectangles and
  // adds every rectangle drawn to `out`.
  void DrawDialogs(URectList* out);
  void RedrawMainFrame();

  uint32_t mCurrentMenu;
  std::unique_ptr<URectList> mFrameRects;       // where the main frame is redrawn
  std::unique_ptr<URectList> mBackgroundRects;  // where the frame draws its background
  std::unique_ptr<URectList> mScreenRects;      // copied to the screen this pass
};
