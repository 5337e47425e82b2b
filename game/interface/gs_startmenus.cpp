// The setup menus' dispatcher, the main menu and the instructions.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_musicmanager.h"
#include "gs_interfaceservices.h"
#include "gs_movie.h"
#include "gs_seamlog.h"
#include "gs_setupmenus.h"
#include "gs_startup.h"
#include "gs_stringformat.h"
#include "ge_playdata.h"
#include "questdata.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvdialogmanager.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvidstr.h"
#include "zvoffport.h"

namespace {

// The game's web page, opened from the main menu.
constexpr const char* kGameWebPage = "http://www.tolvane.org/";

constexpr int32_t kVersionItem = 3;
constexpr int32_t kInstructionsItem = 4;
constexpr int32_t kWebPageItem = 5;
constexpr int32_t kQuestItem = 5002;
constexpr int32_t kLeaveItem = 5004;
constexpr int32_t kLeaveConfirmItem = 5501;
constexpr int32_t kVersionString = 86;
constexpr int32_t kMainMenuTrack = 2;

const uint32_t kMainMenu = ZVMakeID("KQ29");

void PrintDialogMessage(FILE* stream, const DialogViewException& error) {
  std::fprintf(stream, "%s\n", error.what());
}

// Asks before leaving; true when the player confirmed. Without its
// template the player stays.
bool ConfirmLeave(SimpleMenu& mainMenu) {
  std::unique_ptr<SimpleMenu> confirm;
  try {
    confirm = std::make_unique<SimpleMenu>(ZVMakeID("KQ04"));
  } catch (const DialogViewException& error) {
    PrintDialogMessage(stdout, error);
    return false;
  }
  confirm->Darken(2);
  const int32_t result = confirm->Run();
  mainMenu.Invalidate();
  return result == kLeaveConfirmItem;
}

}  // namespace

uint32_t KQMainMenu(uint32_t&) {
  SimpleMenu menu(kMainMenu);
  uint32_t next = kMainMenu;
  const ZVString version = VersionString();
  menu.SetItemText(kVersionItem, GS_FormatString(GameController::Instance()->GetInGameString(kVersionString),
                                                 {version}));
  GetQuestData()->SetQuestMessageShown(false);
  switch (menu.Run()) {
    case kInstructionsItem: next = ZVMakeID("KQc7"); break;
    case kWebPageItem: LinuxLaunchURL(kGameWebPage); break;
    case kQuestItem:
      // A new quest opens on the first quest; the load menu chooses others.
      GetQuestData()->SetCurrentQuest(QuestData::kNoQuest);
      next = ZVMakeID("KQ44");
      break;
    case kLeaveItem:
      if (ConfirmLeave(menu)) GameController::Instance()->SetGameState(GameController::STATE_QUIT);
      break;
    default: break;
  }
  return next;
}

uint32_t KQDemoInstructions() {
  SimpleMenu menu(ZVMakeID("KQc7"));
  menu.AttachScrollBar(9101, 5002, true, false);
  menu.Run();
  return kMainMenu;
}

namespace {

// The picture the setup menus stand on, as start-up showed it.
constexpr const char* kTitlePicture = "data/titlepage.bmp";

// While a setup menu runs, the dialog manager paints the title picture
// under every area it redraws: the menu that follows another, the pointer
// passing and the first menu after a game each leave the picture whole
// instead of what the last dialog, cursor or game frame left on the play
// surface. Nothing else redraws that surface between games.
class MenuBackdrop {
 public:
  MenuBackdrop() : mDialogs(ZVDialogManager::Instance()) {
    mPicture = LinuxLoadBackdrop(kTitlePicture, gPlayOffport);
    mOuter = mDialogs->GetBackdrop();
    mDialogs->SetBackdrop(mPicture);
    // All of it: the menu starts on a clean screen.
    if (mPicture != nullptr) mDialogs->GetUpdateRectList()->Add(nullptr, gDrawPage);
  }
  ~MenuBackdrop() {
    // The manager may have been replaced while the menu ran.
    if (ZVDialogManager::InstanceIfAny() == mDialogs) mDialogs->SetBackdrop(mOuter);
    if (mPicture != nullptr) mPicture->Release();
  }
  MenuBackdrop(const MenuBackdrop&) = delete;
  MenuBackdrop& operator=(const MenuBackdrop&) = delete;

 private:
  ZVDialogManager* mDialogs;
  ZVOffport* mPicture = nullptr;
  ZVOffport* mOuter = nullptr;
};

std::function<void(uint32_t&)>& StartupMenusOverride() {
  static std::function<void(uint32_t&)> proc;
  return proc;
}

uint32_t RunMenu(uint32_t menu) {
  if (menu == kMainMenu) {
    GE_MusicManager::Instance()->Play(kMainMenuTrack, false);
    uint32_t unused = 0;
    return KQMainMenu(unused);
  }
  if (menu == ZVMakeID("KQc7")) return KQDemoInstructions();
  if (menu == ZVMakeID("KQ50")) return KQQuestSegueMenu();
  if (menu == ZVMakeID("KQ44")) return KQEpicQuestStartMenu();
  if (menu == ZVMakeID("KQd8")) return LoadQuest();
  // The load menu's way out goes back to the start menu it was opened
  // from, on the quest that was current there.
  if (menu == ZVMakeID("KQ30")) return ZVMakeID("KQ44");
  // The free-style restart ("KQ63") has no menu of its own: the main menu
  // takes over. The line goes to
  // the console and, with logging on, into the program's log.
  char text[16];
  char line[96];
  std::snprintf(line, sizeof line, "%s [%s:%d]: Unhandled menu id: '%s'\n", "StartupMenus", "startmnu", 207,
                ZVIDToStr(menu, text));
  std::fputs(line, stdout);
  WriteErrLog("%s", line);
  return kMainMenu;
}
}  // namespace

void SetStartupMenusStandIn(std::function<void(uint32_t&)> menuProc) { StartupMenusOverride() = std::move(menuProc); }

void StartupMenus(uint32_t& menu) {
  gsProgressStartMenu = nullptr;
  // A copy: the procedure may install the next one.
  if (std::function<void(uint32_t&)> proc = StartupMenusOverride()) {
    char text[16];
    GS_LogSeamCall(std::string("StartupMenus ") + ZVIDToStr(menu, text));
    proc(menu);
    return;
  }
  try {
    MenuBackdrop backdrop;
    menu = RunMenu(menu);
  } catch (const DialogViewException& error) {
    gsProgressStartMenu = nullptr;
    if (menu != kMainMenu) {
      PrintDialogMessage(stdout, error);
      menu = kMainMenu;
      return;
    }
    // Without the main menu there is nothing to go back to.
    PrintDialogMessage(stderr, error);
    GameController::Instance()->SetGameState(GameController::STATE_QUIT);
  }
}
