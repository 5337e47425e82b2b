/*
 * Runs the main frame of the game screen: gold, title, play time, the mini view's cycling buttons,
 * and the switches for labels, bars, zoom and pause. The constructor publishes the view and starts
 * observing the local player, Init fills the controls, and InitGameViewControls creates the game
 * views and copies the mini view's state into the buttons. After that, UpdateInterface reacts to
 * gold changes and frame ticks, while ButtonPressed turns presses into calls on the views. The
 * game views are reached through gGameviewControllerInstance, which may be null, so the helpers
 * return null and their callers test for it.
 */
#include <cstdio>

#include "dialogcontroller.h"
#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_interface.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gpldispatcherhandle.h"
#include "gs_framestats.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "gs_isogameview.h"
#include "gs_messagemanager.h"
#include "gs_overheadgameview.h"
#include "gs_pausemessage.h"
#include "gs_player.h"
#include "gsnetworkdata.h"
#include "isogameview.h"
#include "questdata.h"
#include "rgsfreestyletemplate.h"
#include "rgsmissiontemplate.h"
#include "urectlist.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogscroll.h"
#include "zvfourcc.h"

// Static, so the label and bar choices outlive a controller: Init of the next one sets its check
// boxes from these bits.
int32_t MainFrameController::_displayFlags = 0;
int32_t MainFrame_GetDisplayFlags() { return MainFrameController::_displayFlags; }
uint32_t sgMiniviewCycleRate = 0;
// Presses on the play time flip this, but only while sgUseDebugFrames is nonzero. Both must be
// nonzero for the frame rate to be written.
int32_t sgShowGameFPS = 0;
int32_t sgUseDebugFrames = 0;

namespace {

// The view looks its controls up by these numbers, so they have to agree with the items of the
// dialog.
enum : int32_t {
  kItemHPBars = 18,
  kItemLabels = 19,
  kItemMiniMapTexture = 21,
  kItemBank = 23,
  kItemShownAtStart = 36,
  kItemNext = 1009,
  kItemPrevious = 1012,
  kItemModeHeroes = 1013,
  kItemModeBuildings = 1014,
  kItemModeFlags = 1015,
  kItemCycle = 1016,
  kItemModeHenchmen = 1021,
  kItemCentre = 1040,
  kItemGold = 2006,
  kItemTitle = 2008,
  kItemPalace = 2009,
  kItemDayGauge = 2020,
  kItemGoldImage = 4464,
  kItemTimeImage = 4465,
  kItemFrame8Image = 4466,
  kItemHiddenAtStart = 4467,
  kItemFastbook = 6002,
  kItemPlayTime = 7021,
  kItemZoom = 8734,
  kItemPause = 9005,
};

// One day on the gauge is one minute of play: 60000 ticks at 1000 to the second.
constexpr int32_t kDaysTicks = 60000;
constexpr uint32_t kPlayTimeRefreshTicks = 5000;
constexpr uint32_t kFPSRefreshTicks = 1000;
constexpr int32_t kStringPlayTime = 24;
constexpr int32_t kStringMinutesSuffix = 25;
constexpr int32_t kStringWaiting = 345;
// The tooltips of next, previous and cycling while they are disabled.
constexpr int32_t kStringDisabledNext = 274;
constexpr int32_t kStringDisabledPrevious = 275;
constexpr int32_t kStringDisabledCycle = 273;
// Animation kind 4: the frames forward once, stopping on the last.
constexpr int32_t kAnimateOnce = 4;
constexpr uint32_t kAnimationDelay = 100;
constexpr int32_t kDoublePress = 0x11;

// The controls the statistics windows cover.
constexpr int32_t kCoveredItems[] = {kItemModeFlags, kItemModeHeroes, kItemModeHenchmen, kItemModeBuildings,
                                     kItemPrevious,  kItemCycle,      kItemNext,         kItemCentre,
                                     kItemHiddenAtStart};

struct ModeItem {
  int32_t item;
  uint32_t bit;
};
constexpr ModeItem kModeItems[] = {{kItemModeHeroes, GSGameView::kCycleHeroes},
                                   {kItemModeBuildings, GSGameView::kCycleBuildings},
                                   {kItemModeFlags, GSGameView::kCycleFlags},
                                   {kItemModeHenchmen, GSGameView::kCycleHenchmen}};

GSGameView* View(GameviewController::GAMEVIEW_CHOICE which) {
  return gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->FindID(which) : nullptr;
}

// Null when there is no main view, and also when its game view is of another kind, so zooming and
// centring by position do nothing then.
IsoGameView* MainIsoView() {
  GSGameView* main = View(GameviewController::GAMEVIEW_MAIN);
  return main != nullptr ? dynamic_cast<IsoGameView*>(main->GetGameView()) : nullptr;
}

// Finds the map by its type among all views, not by the GAMEVIEW_MINI slot, and returns the first
// match.
GSOverheadGameView* MiniMap() {
  if (gGameviewControllerInstance == nullptr) return nullptr;
  for (GSGameView* v = gGameviewControllerInstance->First(); v != nullptr; v = gGameviewControllerInstance->Next(v))
    if (auto* map = dynamic_cast<GSOverheadGameView*>(v->GetGameView())) return map;
  return nullptr;
}

int32_t LocalGold(GE_Level* level) {
  GE_Player* player = level != nullptr ? level->GetPlayer(GameController::Instance()->GetLocalPlayerNum()) : nullptr;
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : 0;
}

// The animation stops on its last frame, so the image is put back to frame 0 before it is started
// again.
void RestartAnimation(DialogView* view, int32_t item) {
  ZVDialogItem* it = view->FindID(item);
  if (it == nullptr) return;
  it->Image().SetFrame(0);
  it->SetAnimation(kAnimateOnce, false, kAnimationDelay);
}

// The message carries a plain address, so a local copy is sent and the caller's const data stays
// untouched. The copy lives only until the call returns, so the receiver must not keep the
// address.
void SetScrollInfo(DialogView* view, int32_t item, const SMScrollBarInfo& info) {
  SMScrollBarInfo copy = info;
  view->SendItemMessage(item, DLGMSG_SET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&copy));
}

bool Checked(DialogView* view, int32_t item) { return view->SendItemMessage(item, DLGMSG_GET_CHECK, 0, 0) != 0; }

void SetCheck(DialogView* view, int32_t item, bool on) {
  view->SendItemMessage(item, DLGMSG_SET_CHECK, on ? 1 : 0, 0);
}

// The current frame time goes into gGameSpeedNew before the message is sent. The title passes
// selector 1 and the pause button 0.
void SendPause(GE_Level* level, uint32_t selector) {
  GSMessageManager* messages = GSMessageManager::Instance();
  gGameSpeedNew = messages->GetTimePerFrame();
  SendPauseGame(level, PAUSEGAME_BEGIN, messages->GetLocalID(), ZVString(),
                selector);
}

void SelectPalace(bool centre) {
  GameController* game = GameController::Instance();
  GenUnit* palace = game->GetPalace(game->GetLocalPlayerNum());
  if (palace == nullptr) return;
  if (centre && gGameviewControllerInstance != nullptr)
    gGameviewControllerInstance->Center(palace, GameviewController::GAMEVIEW_MAIN);
  game->UnitSelected(palace, true);
}

// A double press of the first button on the palace button centres the
// views on the palace as well.
int32_t PalaceItemProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_HIT && p2 != 0 && reinterpret_cast<ZVDialogPressInfo*>(p2)->buttons == kDoublePress)
    SelectPalace(true);
  return item->ProcessMessage(message, p1, p2);
}

}  // namespace

// Observes changes of the local player only. The view is published before the null test, so
// gMainFrameDialogView can become null here.
MainFrameController::MainFrameController(DialogView* view, GenUnit* unit, uint32_t extra)
    : DialogController(view, unit, extra) {
  StartObserve({static_cast<uint32_t>(GameController::Instance()->GetLocalPlayerNum()), STATE_CHANGE_PLAYER});
  gMainFrameDialogView = view;
  if (view != nullptr) {
    // No list panel covers the mini view's controls yet: they stay usable
    // from the start (hiding them here would keep them hidden until a list
    // panel had opened and closed). Only the image under them starts hidden.
    view->ShowControl(kItemBank, 0);
    view->ShowControl(kItemHiddenAtStart, 0);
    view->ShowControl(kItemShownAtStart, 1);
    view->ZVDialog_Linux()->SetItemUserMessageProc(kItemPalace, PalaceItemProc);
    if (ZVDialogItem* image = view->FindID(kItemFrame8Image)) image->Image().SetFrame(8);
  }
  GplExpressionHandle rate(ZVString("#miniview_cycle_rate"));
  sgMiniviewCycleRate = static_cast<uint32_t>(rate.GetIntegerResult());
}

MainFrameController::~MainFrameController() {
  // If another main frame has already published its view, the pointer is no longer ours and must
  // stay.
  if (gMainFrameDialogView == GetView()) gMainFrameDialogView = nullptr;
}

void MainFrameController::Init() {
  DialogView* view = GetView();
  view->SetItemTextToInt(kItemGold, LocalGold(GetLevel()), 0);
  SetCheck(view, kItemLabels, (_displayFlags & MAINFRAME_SHOW_NAMES) != 0);
  SetCheck(view, kItemHPBars, (_displayFlags & MAINFRAME_SHOW_HPBARS) != 0);
  SetCheck(view, kItemMiniMapTexture, GSOverheadGameView::HasViewOption(GSOverheadGameView::kTexturedTerrain));
  SMScrollBarInfo gauge;
  gauge.mask = SMScrollBarInfo::kPosition | SMScrollBarInfo::kMinimum | SMScrollBarInfo::kMaximum;
  // The range is set once here because RefreshPlayTime sends only a position. It must therefore
  // come before that call.
  gauge.maximum = 100;
  SetScrollInfo(view, kItemDayGauge, gauge);
  RefreshTitleBar();
  RefreshPlayTime();
}

void MainFrameController::RefreshTitleBar() {
  DialogView* view = GetView();
  GameController* game = GameController::Instance();
  if (GSNetworkData::Instance()->GetNetworked() != 0) {
    GSMessageManager* messages = GSMessageManager::Instance();
    // A network game shows the waiting text for its first frames. With a delay of 2 and a bundle
    // factor of 3, frames up to 6 still wait and frame 7 is the first to show the real title.
    if (messages->GetFrameNum() <= messages->GetExecutionDelay() + messages->GetBundleFactor() + 1) {
      view->SetItemText(kItemTitle, game->GetInGameString(kStringWaiting));
      return;
    }
  }
  QuestData* quests = GetQuestData();
  const uint32_t current = ZVMakeID("CURR");
  // A freestyle mission is titled by its monster pattern. Other missions, and a missing template,
  // fall through to the quest name.
  RGSMissionTemplate* mission = quests->GetTemplate(current);
  if (mission != nullptr && mission->IsFreestyleTemplate()) {
    const RGSFreeStyleTemplate settings = quests->GetFreeStyleTemplate();
    view->SetItemText(kItemTitle, settings.GetMonsterForcePatternText());
    return;
  }
  view->SetItemText(kItemTitle, quests->GetQuestName(current));
}

// Only exactly one minute drops the suffix: 60000 ticks print 1 without it, 125000 print 2 with
// it, and 0 keeps it too. The suffix is a named local so that its characters stay valid while
// printTo reads them.
void MainFrameController::GetPlaytimeString(uint32_t ticks, ZVString& text, int32_t) {
  GameController* game = GameController::Instance();
  const uint32_t minutes = ticks / kDaysTicks;
  const ZVString suffix = minutes == 1 ? ZVString() : game->GetInGameString(kStringMinutesSuffix);
  const ZVString format = game->GetInGameString(kStringPlayTime);
  text.printTo(&format, minutes, suffix._trueDataPtr());
}

// Works in whole seconds: 105500 ticks leave 45500 in the day, which is 45 seconds, and 4500 / 60
// gives 75. The highest result is 98, from second 59, so the gauge drops back to 0 without
// reaching its maximum.
int32_t MainFrameController::GetPlaytimeDayPercent(uint32_t ticks) {
  return static_cast<int32_t>((ticks % kDaysTicks) / 1000 * 100 / 60);
}

void MainFrameController::RefreshPlayTime() {
  DialogView* view = GetView();
  GE_Level* level = GetLevel();
  const uint32_t ticks = level != nullptr ? level->GetTimer().GetTime() : 0;
  ZVString text;
  GetPlaytimeString(ticks, text, 0);
  ZVString old;
  // The old text is read before it is replaced, so the image animates only when the text differs.
  // The gauge moves on each refresh, even within the same minute.
  view->GetItemText(kItemPlayTime, &old);
  view->SetItemText(kItemPlayTime, text);
  if (!(old == text)) RestartAnimation(view, kItemTimeImage);
  SMScrollBarInfo gauge;
  gauge.mask = SMScrollBarInfo::kPosition;
  gauge.position = GetPlaytimeDayPercent(ticks);
  SetScrollInfo(view, kItemDayGauge, gauge);
}

// Gold is read again from the player's balance instead of being taken from the notice's value. For
// a frame tick, the value is the tick count that the intervals below are tested against.
void MainFrameController::UpdateInterface(uint32_t, int32_t, uint32_t code, uint32_t value) {
  DialogView* view = GetView();
  if (code == ATTRIB_TotalGold) {
    view->SetItemTextToInt(kItemGold, LocalGold(GetLevel()), 0);
    RestartAnimation(view, kItemGoldImage);
    return;
  }
  if (code != ATTRIB_SC_FRAME_TICK) return;
  // The test needs an exact multiple: a tick of 5000 refreshes, 5001 does not.
  if (value % kPlayTimeRefreshTicks == 0) RefreshPlayTime();
  // A rate of 0 means no automatic cycling.
  if (sgMiniviewCycleRate != 0 && value % sgMiniviewCycleRate == 0) {
    GSGameView* mini = View(GameviewController::GAMEVIEW_MINI);
    if (mini != nullptr && mini->IsCycling()) mini->CycleToNext();
  }
  // Comes after the play time refresh because both write the same item: at tick 5000 the time is
  // written first and the frame rate then replaces it.
  if (sgUseDebugFrames != 0 && sgShowGameFPS != 0 && value % kFPSRefreshTicks == 0) {
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.2f", static_cast<double>(gFPSDisplay));
    view->SetItemText(kItemPlayTime, fps);
  }
}

// With no mode chosen there is nothing to cycle through, so cycle, next and previous are disabled
// together. GetTooltip explains them in that state.
void MainFrameController::EnableCycleButtons(uint32_t modeBits) {
  DialogView* view = GetView();
  const int32_t disable = modeBits != 0 ? 0 : 1;
  for (int32_t item : {kItemCycle, kItemNext, kItemPrevious}) view->SendItemMessage(item, DLGMSG_DISABLE, disable, 0);
}

int32_t MainFrameController::ButtonPressed(int32_t item) {
  DialogView* view = GetView();
  GSGameView* mini = View(GameviewController::GAMEVIEW_MINI);
  for (const ModeItem& mode : kModeItems) {
    if (item != mode.item) continue;
    if (mini == nullptr) return 0;
    // The check box decides whether the bit is set or cleared, so the flags follow what the player
    // sees instead of being toggled blindly. The other modes keep their bits: from 0101,
    // unchecking 0100 leaves 0001.
    const uint32_t bits = Checked(view, item) ? mini->GetCycleFlags() | mode.bit : mini->GetCycleFlags() & ~mode.bit;
    mini->SetCycleFlags(bits);
    EnableCycleButtons(bits);
    return 0;
  }
  switch (item) {
    case kItemCycle:
      if (mini != nullptr) Checked(view, item) ? mini->StartCycling() : mini->StopCycling();
      break;
    case kItemNext:
      if (mini != nullptr) mini->CycleToNext();
      break;
    case kItemPrevious:
      if (mini != nullptr) mini->CycleToPrevious();
      break;
    case kItemCentre: {
      if (mini == nullptr || mini->GetGameView() == nullptr) break;
      GE_Level* level = GetLevel();
      // A tracked unit that no longer exists is not found, and the press then centres on the
      // position the mini view shows. The global needs no null test below, because mini was
      // obtained through it.
      GenUnit* tracked = level != nullptr ? level->FindUnitID(mini->GetTrackedUnit()) : nullptr;
      if (tracked != nullptr) {
        gGameviewControllerInstance->Center(tracked, GameviewController::GAMEVIEW_MAIN);
        break;
      }
      IsoGameView* main = MainIsoView();
      if (main == nullptr) break;
      GameView* shown = mini->GetGameView();
      const ZVLRect& area = shown->ViewArea();
      // The middle of the mini view is its position plus half its size. At position 100 with a
      // width of 60, x is 130. A main view at full scale uses coordinates twice as large, giving
      // 260, while at half scale 130 is used as it is.
      int32_t x = shown->ViewPos().x + (area.right - area.left) / 2;
      int32_t y = shown->ViewPos().y + (area.bottom - area.top) / 2;
      if (main->GetViewScale() == 1.0f) x *= 2, y *= 2;
      main->ViewPos(x, y, 1);
      break;
    }
    case kItemPalace:
      // A single press only selects the palace; centring on it is left to the double press in
      // PalaceItemProc.
      SelectPalace(false);
      if (gGameviewControllerInstance != nullptr)
        gGameviewControllerInstance->SetRegularViewsCursorType(ZVMakeID("Sele"), 0);
      break;
    case kItemTitle:
      SendPause(GetLevel(), 1);
      break;
    case kItemPause:
      SendPause(GetLevel(), 0);
      // Disabling the button keeps further presses from sending more pause messages.
      view->SendItemMessage(kItemPause, DLGMSG_DISABLE, 1, 0);
      break;
    case kItemFastbook:
      if (SpellFastbookController::_isVisible != 0)
        SpellFastbookController::RemoveFastbookDialog();
      else
        SpellFastbookController::CreateFastbookDialog();
      break;
    case kItemBank:
      // Switching banks needs an open fastbook. It is removed first and created again after the
      // change, so the new dialog is built with the other bank.
      if (SpellFastbookController::_isVisible == 0) break;
      SpellFastbookController::RemoveFastbookDialog();
      SpellFastbookController::_visibleBank = SpellFastbookController::_visibleBank == 0 ? 1 : 0;
      SpellFastbookController::CreateFastbookDialog();
      break;
    case kItemLabels:
    case kItemHPBars: {
      const int32_t bit = item == kItemLabels ? MAINFRAME_SHOW_NAMES : MAINFRAME_SHOW_HPBARS;
      _displayFlags = Checked(view, item) ? _displayFlags | bit : _displayFlags & ~bit;
      // The units are drawn again with or without their labels and bars.
      if (GE_Interface* layer = GE_GetInterface()) layer->Invalidate(nullptr, gDrawPage);
      break;
    }
    case kItemMiniMapTexture:
      if (GSOverheadGameView* map = MiniMap()) map->SetViewOptions(GSOverheadGameView::kTexturedTerrain, Checked(view, item));
      break;
    case kItemPlayTime:
      if (sgUseDebugFrames == 0) break;
      sgShowGameFPS = sgShowGameFPS != 0 ? 0 : 1;
      // The blank removes the last frame rate at once. The time returns with the next
      // RefreshPlayTime, which sees a changed text and so animates the image as well.
      if (sgShowGameFPS == 0) view->SetItemText(kItemPlayTime, "");
      break;
    case kItemZoom:
      if (IsoGameView* main = MainIsoView()) {
        // Flips between full and half scale; any scale other than 1.0 goes to full. The move
        // signal and the sound radius follow, so that both work with the new scale.
        main->SetViewScale(main->GetViewScale() == 1.0f ? 0.5f : 1.0f);
        main->SignalViewMoved();
        SetMainGameViewSoundRadius(main);
      }
      break;
    default:
      break;
  }
  return 0;
}

int32_t MainFrameController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  ZVDialogItem* it = GetView()->FindID(item);
  ZV_CHECK(it != nullptr);
  // Zero means the item has no text of its own for the disabled state. An enabled cycling button
  // also gets the base class's tooltip.
  int32_t string = 0;
  if (item == kItemCycle) string = kStringDisabledCycle;
  if (item == kItemNext) string = kStringDisabledNext;
  if (item == kItemPrevious) string = kStringDisabledPrevious;
  if (string != 0 && it->IsDisabled()) {
    text = GameController::Instance()->GetInGameString(string);
    return 1;
  }
  return DialogController::GetTooltip(item, subItem, text);
}

// Shows the covered controls when enable is true and hides them otherwise.
void MainFrameController::EnableDropCoveredControls(bool enable) {
  DialogView* view = GetView();
  const int32_t show = enable ? 1 : 0;
  for (int32_t item : kCoveredItems) view->ShowControl(item, show);
  // The bank button only belongs to a visible fastbook.
  if (SpellFastbookController::_isVisible != 0) view->ShowControl(kItemBank, show);
}

void MainFrameController::InitGameViewControls() {
  delete gGameviewControllerInstance;
  // Cleared before the new controller is built, so that code running during its construction finds
  // null instead of the deleted object.
  gGameviewControllerInstance = nullptr;
  gGameviewControllerInstance = new GameviewController(gpRuntimeData);
  GSGameView* mini = View(GameviewController::GAMEVIEW_MINI);
  if (mini == nullptr) return;
  DialogView* view = GetView();
  // The buttons take their state from the new mini view, not the reverse, so its starting modes
  // decide what is checked and whether cycling is enabled.
  const uint32_t bits = mini->GetCycleFlags();
  SetCheck(view, kItemModeBuildings, (bits & GSGameView::kCycleBuildings) != 0);
  SetCheck(view, kItemModeHeroes, (bits & GSGameView::kCycleHeroes) != 0);
  SetCheck(view, kItemModeFlags, (bits & GSGameView::kCycleFlags) != 0);
  SetCheck(view, kItemCycle, mini->IsCycling());
  EnableCycleButtons(bits);
}
