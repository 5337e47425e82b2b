/*
 * Runs the in-game interface. ProcessCycle offers input to the dialogs and then to the game views,
 * and draws in the playing, paused and game-over states. DrawScreen updates the game views, draws
 * the frame and the dialogs over the changed rectangles, adds the cursor and copies the result to
 * the primary surface. Changed areas travel as rectangle lists for the page gDrawPage: the
 * interface's update list says what to redraw, mScreenRects what to copy. StartGame opens the main
 * frame and installs the message procedures that keep it from painting over the game views.
 */
#include "interfacecontroller.h"

#include <vector>

#include "dclip.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "ge_cursor.h"
#include "ge_globaldata.h"
#include "ge_interface.h"
#include "ge_level.h"
#include "ge_playdata.h"
#include "gs_cursor.h"
#include "gs_interfaceservices.h"
#include "gs_movie.h"
#include "keyboard.h"
#include "map_support.h"
#include "zvcursor.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

// The background list of the controller made last; the frame procedure is
// a plain function the main frame calls.
URectList* sBackgroundRects = nullptr;

// The main frame's game view items: the mini view, the main view and the
// mini-map, in the order the procedure is installed.
constexpr int32_t kViewItems[] = {2002, 2003, 2001};

// The rectangles of one page of a list, taken before anything is drawn:
// drawing may add more, which wait for the next pass.
std::vector<ZVLRect> Snapshot(const URectList* list, int32_t page) {
  std::vector<ZVLRect> rects;
  for (int32_t i = 0; i < list->GetCount(page); ++i)
    if (const ZVLRect* r = list->GetRect(i, page)) rects.push_back(*r);
  return rects;
}

// Takes the area of every engine game view out of the list's page.
void RemoveGameViews(URectList* list, int32_t page) {
  GameViewMasterList* views = GE_RuntimeGameViews();
  if (views == nullptr) return;
  for (int32_t i = 0; i < views->Count(); ++i) list->Remove(&views->ViewAt(i)->ViewArea(), page);
}

URectList* InterfaceUpdates() {
  GE_Interface* gi = GE_GetInterface();
  return gi != nullptr ? gi->GetUpdateRects() : nullptr;
}

// The library cursor is composed into the picture by the pass itself unless
// it draws from its own thread (never here).
bool PassDrawsCursor() {
  return gpZVCursor != nullptr && !ZVCursorDraw::IsThreaded() && ZVCursor::IsActive() &&
         ZVCursor::IsVisible() > 0 && gpZVCursor->GetImage() != nullptr && gPlayOffport != nullptr;
}

}  // namespace

InterfaceController::InterfaceController()
    : mCurrentMenu(ZVMakeID("KQ29")),
      mFrameRects(std::make_unique<URectList>(0, 0, gPlayWidth, gPlayHeight)),
      mBackgroundRects(std::make_unique<URectList>(0, 0, gPlayWidth, gPlayHeight)),
      mScreenRects(std::make_unique<URectList>(0, 0, gPlayWidth, gPlayHeight)) {
  sBackgroundRects = mBackgroundRects.get();
}

InterfaceController::~InterfaceController() {
  // With two controllers alive, destroying the older one must leave the newer one's list
  // installed, so the pointer is cleared only when it is this controller's own.
  if (sBackgroundRects == mBackgroundRects.get()) sBackgroundRects = nullptr;
}

void InterfaceController::RunASetupMenu(uint32_t menu) {
  ZV_CHECK(GameController::Instance()->GetGameState() == GameController::STATE_SETUP_MENUS);
  // The program is going down: no menu is shown; the main loop asks to quit.
  if (ZVQuitRequested()) return;
  // Menu 0 means the one asked for last, KQ29 at first: after a call with another ID, a call with
  // 0 opens that ID again.
  if (menu != 0) mCurrentMenu = menu;
  StartupMenus(mCurrentMenu);
}

void InterfaceController::StartGame() {
  if (GE_Interface* gi = GE_GetInterface()) gi->Invalidate(nullptr, gDrawPage);

  GameController* game = GameController::Instance();
  DialogView* frame =
      game->CreateDialogView(ZVMakeID("KQMK"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  game->CreateDialogView(ZVMakeID("KQ75"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  if (auto* frameController = dynamic_cast<MainFrameController*>(game->GetDialogController(frame)))
    frameController->InitGameViewControls();
  if (SpellFastbookController::_isVisible != 0)
    game->CreateDialogView(ZVMakeID("KQ92"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  Keyboard::Instance()->ClearKey();

  if (GameViewMasterList* views = GE_RuntimeGameViews()) views->InitAll();
  if (gpRuntimeData != nullptr && gpRuntimeData->GetServerLevel() != nullptr)
    Level_Unit_Deselect(gpRuntimeData->GetServerLevel(), 1);

  // A frame that could not be opened was logged; the game goes on without.
  if (frame == nullptr) return;
  for (int32_t item : kViewItems)
    frame->SendItemMessage(item, DLGMSG_SET_USER_PROC, 0, reinterpret_cast<uintptr_t>(&ViewItemProc));
  frame->SetUserMessageProc(&FrameProc);
}

void InterfaceController::ShutdownGame() {
  DeleteResearchMap();
  DeleteSpellMap();
  delete gGameviewControllerInstance;
  // Other code tests this pointer before using it, so it must not go on pointing at the deleted
  // object.
  gGameviewControllerInstance = nullptr;
  DialogViewManager::Instance()->DestroyAllViews();
}

void InterfaceController::ProcessCycle() {
  if (GameViewMasterList* views = GE_RuntimeGameViews()) {
    for (int32_t i = 0; i < views->Count(); ++i) views->ViewAt(i)->UpdateVisibleUnitList();
  }
  // Dialogs are asked first; when one takes the input, the game views are not polled and the
  // pointer does not scroll the map in this cycle. The game state is read afterwards, so the rest
  // of the cycle follows whatever the dialogs left.
  const bool dialogTook = DialogViewManager::Instance()->PollViews() != 0;

  GameController* game = GameController::Instance();
  const GameController::GAME_STATE state = game->GetGameState();
  if (state == GameController::STATE_PLAYING) {
    GameviewController* views = gGameviewControllerInstance;
    const bool viewTook = !dialogTook && views != nullptr && views->Poll() != 0;
    game->PollSelectedUnit();
    if (!dialogTook && !viewTook && views != nullptr) {
      int32_t dx = 0;
      int32_t dy = 0;
      GS_Cursor::Instance()->GetGameViewScrollAmount(dx, dy);
      if (dx != 0 || dy != 0) views->SetScrollAmount(dx, dy, GameviewController::GAMEVIEW_MAIN);
    }
  }
  if (state == GameController::STATE_PLAYING || state == GameController::STATE_PAUSED ||
      state == GameController::STATE_GAME_OVER)
    DrawScreen();
}

void InterfaceController::DrawScreen() {
  // A boxed movie's frames are copied into the play surface from the
  // decoder's thread: none may land in the middle of this pass's drawing.
  const GS_MovieDrawLock movieLock;
  const int32_t page = gDrawPage;
  mScreenRects->SetCount(page, 0);
  mScreenRects->SetMax(0, 0, gPlayWidth, gPlayHeight);
  mScreenRects->SetOrigin(0, 0);

  if (GE_Cursor* cursor = GE_Cursor::InstanceIfAny()) cursor->UpdateCursor();

  URectList* updates = InterfaceUpdates();
  if (GameViewMasterList* views = GE_RuntimeGameViews()) {
    // The pending updates go to the views before they draw, so that a view also redraws where the
    // interface changed. Update then collects the areas to copy in mScreenRects.
    if (updates != nullptr) views->Invalidate(updates);
    views->Update(gPlayOffport, mScreenRects.get());
  }
  // What the views redrew becomes an update too, so that dialogs lying over a game view are drawn
  // again on top of it.
  if (updates != nullptr) updates->Add(mScreenRects.get(), page, page);

  DrawDialogs(mScreenRects.get());

  const bool drawCursor = PassDrawsCursor();
  if (drawCursor) {
    // The cursor goes on last, above views and dialogs, and its rectangle joins the list so that
    // the copy includes it. Erase has to wait until after the copy, or the screen would show no
    // cursor.
    gpZVCursor->CopyEraseBits(nullptr, nullptr);
    ZVLRect bounds{};
    gPlayOffport->GetBoundsRect(&bounds);
    gpZVCursor->DrawToOffport(gPlayOffport, &bounds, nullptr, nullptr);
    ZVLRect r{};
    gpZVCursor->GetRect(&r);
    mScreenRects->Add(&r, page);
  }

  const std::vector<ZVLRect> copies = Snapshot(mScreenRects.get(), page);
  // The test comes before the decrement, so three rectangles are copied as 2, 1, 0 and an empty
  // list copies nothing. A plain i >= 0 would never end, because size_t is unsigned.
  for (size_t i = copies.size(); i-- > 0;) GEInterface_CopyToPrimary(gPlayOffport, &copies[i], &copies[i], 0, nullptr);

  if (drawCursor) gpZVCursor->Erase();

  if (gpRuntimeData != nullptr && gpRuntimeData->GetClientLevel() != nullptr) {
    if (Map* map = gpRuntimeData->GetClientLevel()->GetMap()) map->ClearVisibilityChanged();
  }
  if (ZVDialogManager* manager = ZVDialogManager::Instance()) manager->SetOffport(gPlayOffport);
}

void InterfaceController::DrawDialogs(URectList* out) {
  // The frame is drawn first because the dialogs lie above it.
  RedrawMainFrame();

  const int32_t page = gDrawPage;
  URectList* updates = InterfaceUpdates();
  if (updates == nullptr || updates->GetCount(page) == 0 || gPlayOffport == nullptr) return;

  ZVOffportManager::Push(gPlayOffport);
  const ZVLRect savedClip = gPlayOffport->GetClipRect();
  DialogViewManager* manager = DialogViewManager::Instance();
  const std::vector<ZVLRect> rects = Snapshot(updates, page);
  PushDClip();
  // Views and then modal views are drawn once per rectangle with the clip set to it, so a dialog
  // is not painted outside the changed areas. The rectangle then joins out, which DrawScreen
  // copies to the screen.
  for (size_t i = rects.size(); i-- > 0;) {
    SetDClip(&rects[i]);
    manager->DrawViews();
    manager->DrawModalViews(rects[i]);
    out->Add(&rects[i], page);
  }
  PopDClip();
  gPlayOffport->SetClipRect(&savedClip);
  updates->SetCount(page, 0);
  ZVOffportManager::Pop();
}

void InterfaceController::RedrawMainFrame() {
  const int32_t page = gDrawPage;
  mFrameRects->SetCount(page, 0);
  // Works on a copy of the updates, since taking the game views out must not shrink the list that
  // DrawDialogs reads next.
  if (URectList* updates = InterfaceUpdates()) mFrameRects->Add(updates, page, page);
  RemoveGameViews(mFrameRects.get(), page);
  if (mFrameRects->GetCount(page) == 0 || gMainFrameDialogView == nullptr || gPlayOffport == nullptr) return;

  PushDClip();
  ZVOffportManager::Push(gPlayOffport);
  const ZVLRect savedClip = gPlayOffport->GetClipRect();
  // FrameProc fills mBackgroundRects when it handles a draw message, so that list must stay
  // separate from the one being walked here.
  for (int32_t i = mFrameRects->GetCount(page); i-- > 0;) {
    gPlayOffport->SetClipRect(mFrameRects->GetRect(i, page));
    mFrameRects->SetDClipRect(i, page);
    gMainFrameDialogView->Draw();
  }
  PopDClip();
  gPlayOffport->SetClipRect(&savedClip);
  ZVOffportManager::Pop();
}

int32_t InterfaceController::ViewItemProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  // Claiming these two messages keeps the dialog item from painting over the game view or setting
  // its own cursor; the rest get the item's usual handling.
  if (message == DLGMSG_DRAW || message == DLGMSG_SET_CURSOR) return 1;
  return item->ProcessMessage(message, p1, p2);
}

int32_t InterfaceController::FrameProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2) {
  // Messages other than drawing go to Keyboard, which answers key requests. Without a background
  // list, drawing goes there too and ends in the dialog's own ProcessMessage.
  if (message != DLGMSG_DRAW || sBackgroundRects == nullptr)
    return Keyboard::ZVDialogKeyProc(dialog, message, p1, p2);
  const int32_t page = gDrawPage;
  sBackgroundRects->SetCount(page, 0);
  // Starts from the current clip rectangle and cuts the game views out, so that the background is
  // painted just around them.
  sBackgroundRects->Add(&GLDClipRect, page);
  RemoveGameViews(sBackgroundRects, page);
  PushDClip();
  for (int32_t i = sBackgroundRects->GetCount(page); i-- > 0;) {
    SetDClip(sBackgroundRects->GetRect(i, page));
    dialog->_DrawBackground();
  }
  PopDClip();
  return 1;
}
