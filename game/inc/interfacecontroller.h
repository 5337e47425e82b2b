#pragma once
// The game controller's companion for what the player sees and touches: it
// runs the setup menus one at a time, opens the in-game frame and panels
// when a game starts and closes them when it ends, and does the per-pass
// interface work (polling the views and dialogs, scrolling, composing the
// screen from dirty-rectangle lists). Owned by the game controller; game
// thread only.

#include <cstdint>

class InterfaceController {
 public:
  InterfaceController();
  ~InterfaceController();
  InterfaceController(const InterfaceController&) = delete;
  InterfaceController& operator=(const InterfaceController&) = delete;

  void SetCurrentMenu(uint32_t menu) { mCurrentMenu = menu; }
  uint32_t GetCurrentMenu() const { return mCurrentMenu; }
  // Runs one setup menu (a nonzero argument becomes the current menu); the
  // game must be in state 1.
  void RunASetupMenu(uint32_t menu);
  void StartGame();
  void ShutdownGame();
  // One interface pass.
  void ProcessCycle();

 private:
  uint32_t mCurrentMenu;
};
