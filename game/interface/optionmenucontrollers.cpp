/*
 * Drives the option pages of a paused game. Init prepares a page's controls, and ButtonPressed
 * turns a click into a changed setting, another page or the end of the pause. Slider values take a
 * separate path: Init installs static procedures on the sliders, which act on DLGMSG_VALUE_CHANGED
 * and then pass the message on to the item. Changes are written straight to the globals or the
 * sound and music managers, so leaving a page has nothing left to apply.
 */
#include "optionmenucontrollers.h"

#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "ge_musicmanager.h"
#include "ge_playdata.h"
#include "ge_soundmanager.h"
#include "gs_cursor.h"
#include "gs_messagemanager.h"
#include "gs_pausemessage.h"
#include "gs_stringformat.h"
#include "questdata.h"
#include "rgsfreestyletemplate.h"
#include "rgsmissiontemplate.h"
#include "unitimg.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogscroll.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvsndmanager.h"

namespace {

// Fastest first; the default 50 is the fifth.
constexpr int32_t kSpeeds[] = {10, 20, 30, 40, 50, 85, 120, 175, 250};
constexpr int32_t kSpeedCount = static_cast<int32_t>(sizeof kSpeeds / sizeof kSpeeds[0]);
constexpr int32_t kTopSpeedPosition = kSpeedCount;  // the slider runs 0 to 9

// The sound manager's categories the volume sliders move.
constexpr uint32_t kEffectCategory = 2;
// The effects slider sets this category together with kEffectCategory, but its starting position
// is read from kEffectCategory alone.
constexpr uint32_t kEffectCategoryAlso = 1;
constexpr uint32_t kVoiceCategory = 6;

// The autosave choices (gAutosaveConfig) and their intervals in frames.
struct AutosaveChoice {
  int32_t item;  // the choice's check box on the advanced page
  int32_t config;
  int32_t frames;
};
// Rows are matched by item or config value, never by position, so their order is free. Items 702
// and 703 do not follow the order of the intervals: 703 stands for 12000 frames and 702 for 24000.
constexpr AutosaveChoice kAutosaveChoices[] = {{700, 0, 0}, {701, 2, 6000}, {703, 3, 12000}, {702, 4, 24000}};
// No row of the table may use this config value, since the advanced page disables all the choices
// when it finds it.
constexpr int32_t kAutosaveUnavailable = 1;

// The standard starting forces of a free-style game; with any other the
// objectives also name the map's seed.
constexpr uint32_t kStandardForces[] = {ZVMakeID("BEGI"), ZVMakeID("ADVA"), ZVMakeID("EXPE")};
constexpr int32_t kSeedString = 321;

// The dialog's keys stay with it instead of going on to the game.
void KeepNoKeys(DialogView* view) {
  if (view != nullptr && view->ZVDialog_Linux() != nullptr) view->ZVDialog_Linux()->ClearFlags(FLAG_DLG_KEEP_KEYS);
}

// Another option page replaces the current one.
void OpenPage(const char (&id)[5]) {
  GameController::Instance()->CreateDialogView(ZVMakeID(id), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
}

// The pause is ended by a message sent under the local id; nothing in the level is changed
// directly here.
void EndPause(GE_Level* level) {
  SendPauseGame(level, PAUSEGAME_END, GSMessageManager::Instance()->GetLocalID(), ZVString(), 0);
}

void Disable(DialogView* view, int32_t item) { view->SendItemMessage(item, DLGMSG_DISABLE, 1, 0); }
void Check(DialogView* view, int32_t item) { view->SendItemMessage(item, DLGMSG_SET_CHECK, 1, 0); }

// The mask names the three fields filled in here. A negative value is raised to 0, but a value
// above the maximum is passed on as it is.
void SetSlider(DialogView* view, int32_t item, int32_t value, int32_t minimum, int32_t maximum) {
  SMScrollBarInfo info;
  info.mask = SMScrollBarInfo::kPosition | SMScrollBarInfo::kMinimum | SMScrollBarInfo::kMaximum;
  info.position = value < 0 ? 0 : value;
  info.minimum = minimum;
  info.maximum = maximum;
  view->SendItemMessage(item, DLGMSG_SET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
}

int32_t SliderValue(ZVDialogItem* item) {
  SMScrollBarInfo info;
  // Asks the item through ProcessMessage, the same call with which the slider procedures pass a
  // message on, so the query does not run through those procedures again.
  item->ProcessMessage(DLGMSG_GET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
  return info.position;
}

// A sound category's volume on the 0 to 100 of the sliders; 0 without a
// sound manager.
int32_t VolumePercent(uint32_t category) {
  int32_t volume = 0;
  // A category whose volume cannot be read also counts as 0, which puts its slider at the bottom.
  if (gpZVSndManager == nullptr || !gpZVSndManager->GetVolume(category, &volume)) return 0;
  // The manager keeps volumes on a scale of its own; SetVolumePercent makes the opposite
  // conversion, and both must use the same 0 to 100 range.
  return gpZVSndManager->VolumeToLinearRange(volume, 0, 100);
}

void SetVolumePercent(uint32_t category, int32_t percent) {
  if (gpZVSndManager == nullptr) return;
  gpZVSndManager->SetVolume(category, gpZVSndManager->LinearRangeToVolume(percent, 0, 100));
}

// The table runs fastest first and the slider slowest first, so the index is mirrored: position 9
// gives kSpeeds[0] = 10, position 5 gives kSpeeds[4] = 50 and position 1 gives kSpeeds[8] = 250.
// Position 0 has to be raised to 1, as it would index one past the end of the table.
int32_t SpeedOfPosition(int32_t position) {
  if (position < 1) position = 1;
  if (position > kTopSpeedPosition) position = kTopSpeedPosition;
  return kSpeeds[kSpeedCount - position];
}

// The objective text of the current quest: for a free-style game the text
// of its goal, else the quest's short description.
ZVString ObjectiveText(GE_Level* level) {
  QuestData* quests = GetQuestData();
  const RGSMissionText* quest = quests->GetText(QuestData::kCurrentQuest);
  if (!quests->GetTemplate(QuestData::kCurrentQuest)->IsFreestyleTemplate()) return quest->GetShortDesc();
  auto* gsLevel = dynamic_cast<GS_Level*>(level);
  // A level that is not a GS_Level gets goal -1 and so takes the fallback below. Once past that
  // check gsLevel cannot be null, which the use of GetGoalValue relies on.
  const int32_t goal = gsLevel != nullptr ? gsLevel->GetGoal() : -1;
  // A goal without its text (a level from a newer release, or none) gets
  // the quest's own description rather than ending the game.
  if (goal < 0 || goal > 3) {
    WriteErrLog("Quest objectives: free-style goal %d has no text\r\n", static_cast<int>(goal));
    return quest->GetShortDesc();
  }
  // The goal is 0 to 3 here, so one digit is enough: goal 2 asks for the text "FRG2".
  const char goalText[5] = {'F', 'R', 'G', static_cast<char>('0' + goal), '\0'};
  const RGSMissionText* text = quests->GetText(ZVMakeID(goalText));
  ZVString objective;
  // Goals 1 and 2 take the long description as a format for the goal's value; 0 and 3 use the
  // short one unchanged.
  if (goal == 1 || goal == 2)
    GS_FormatString(&objective, text->GetLongDesc(), {gsLevel->GetGoalValue()});
  else
    objective = text->GetShortDesc();
  const RGSFreeStyleTemplate& settings = quests->GetFreeStyleTemplate();
  bool standard = false;
  for (uint32_t forces : kStandardForces) standard = standard || settings.GetFriendlyForcePattern() == forces;
  if (!standard) {
    const ZVString& seedFormat = GameController::Instance()->GetInGameString(kSeedString);
    objective.append(GS_FormatString(seedFormat, {settings.GetSeed()}));
  }
  return objective;
}

}  // namespace

// The inverse of SpeedOfPosition: speed 10 gives 9, 50 gives 9 - 4 = 5 and 250 gives 1. A speed
// missing from the table gives 0, a position that none of the table's speeds has.
int32_t GetSpeedIndex(int32_t speed) {
  for (int32_t i = 0; i < kSpeedCount; ++i)
    if (kSpeeds[i] == speed) return kTopSpeedPosition - i;
  return 0;
}

// ---- "KQ36"

OptionMenuController::OptionMenuController(DialogView* view, GenUnit* unit) : DialogController(view, unit) {
  KeepNoKeys(view);
}

void OptionMenuController::Init() {
  Disable(GetView(), 5002);
  Disable(GetView(), 5001);
}

int32_t OptionMenuController::ButtonPressed(int32_t item) {
  switch (item) {
    case 5000: OpenPage("KQ88"); return 1;
    case 5003: OpenPage("KQ37"); return 1;
    case 5004: OpenPage("KQc8"); return 1;
    case 5005: OpenPage("KQ04"); return 1;
    case 5006: EndPause(GetLevel()); return 1;
    case 5007: OpenPage("KQd3"); return 1;
    default: return 0;
  }
}

// ---- "KQ37"

Option2MenuController::Option2MenuController(DialogView* view, GenUnit* unit) : DialogController(view, unit) {
  KeepNoKeys(view);
}

void Option2MenuController::Init() {
  DialogView* view = GetView();
  Disable(view, 5002);
  view->ShowControl(5000, 1);
  view->ShowControl(5001, 1);
  view->ShowControl(5010, 0);
  // The sliders get their positions before the procedures are installed below, so these starting
  // values cannot come back as changes. A speed outside the table, shown at 0, would otherwise
  // risk being replaced by 250.
  SetSlider(view, 5003, VolumePercent(kEffectCategory), 0, 100);
  SetSlider(view, 5004, VolumePercent(kVoiceCategory), 0, 100);
  SetSlider(view, 5011, GetSpeedIndex(gGameSpeedNew), 0, kTopSpeedPosition);
  const struct {
    int32_t item;
    ZVDialogItemMessageProc proc;
  } procs[] = {{5002, &MusicVolSliderProc},
               {5003, &SFXVolSliderProc},
               {5004, &VoiceVolSliderProc},
               {5011, &GameSpeedSliderProc}};
  for (const auto& p : procs)
    view->SendItemMessage(p.item, DLGMSG_SET_USER_PROC, 0, reinterpret_cast<uintptr_t>(p.proc));
}

// Buttons that open another page or end the pause return 1. The two volume sliders only play a
// sample sound from here and return 0, as an unknown item does; their values are handled by the
// procedures.
int32_t Option2MenuController::ButtonPressed(int32_t item) {
  switch (item) {
    case 17: OpenPage("KQd5"); return 1;
    case 5000: EndPause(GetLevel()); return 1;
    case 5001: OpenPage("KQ36"); return 1;
    case 5003: PlayBeep(); return 0;
    case 5004: PlayVoiceBeep(); return 0;
    default: return 0;
  }
}

int32_t Option2MenuController::MusicVolSliderProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  // The value is read from the item, not from p1 or p2, and the message still goes on to the item
  // so that its own handling is kept.
  if (message == DLGMSG_VALUE_CHANGED) GE_MusicManager::Instance()->SetVolume(SliderValue(item));
  return item->ProcessMessage(message, p1, p2);
}

int32_t Option2MenuController::SFXVolSliderProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_VALUE_CHANGED) {
    const int32_t percent = SliderValue(item);
    SetVolumePercent(kEffectCategory, percent);
    // Both categories get the same percentage, so sounds of either one follow the single slider.
    SetVolumePercent(kEffectCategoryAlso, percent);
  }
  return item->ProcessMessage(message, p1, p2);
}

int32_t Option2MenuController::VoiceVolSliderProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_VALUE_CHANGED) SetVolumePercent(kVoiceCategory, SliderValue(item));
  return item->ProcessMessage(message, p1, p2);
}

int32_t Option2MenuController::GameSpeedSliderProc(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_VALUE_CHANGED) {
    // The slider can be dragged to 0, which gives the same speed as position 1, namely 250.
    gGameSpeedNew = SpeedOfPosition(SliderValue(item));
    WriteErrLog("Gamespeed changed to %d\r\n", static_cast<int>(gGameSpeedNew));
  }
  return item->ProcessMessage(message, p1, p2);
}

void Option2MenuController::PlayBeep() {
  GE_SoundManager::Instance()->PlayLocal(ZVMakeID("CK01"), ZVMakeID("ESL0"), false, nullptr);
}

void Option2MenuController::PlayVoiceBeep() {
  GE_SoundManager::Instance()->PlayLocal(ZVMakeID("AV01"), ZVMakeID("GVS5"), false, nullptr);
}

// ---- "KQ88"

Option3MenuController::Option3MenuController(DialogView* view, GenUnit* unit) : DialogController(view, unit) {
  KeepNoKeys(view);
}

void Option3MenuController::Init() {
  GetView()->SetItemText(5001, ObjectiveText(GetLevel()));
  // Item 5001 is the text filled in above, and 5053 is the scroll bar that moves it.
  GetView()->AttachScrollBar(5053, 5001, true, false);
}

int32_t Option3MenuController::ButtonPressed(int32_t item) {
  switch (item) {
    case 8088: OpenPage("KQ36"); return 1;
    case 9004: EndPause(GetLevel()); return 1;
    default: return 0;
  }
}

// ---- "KQd5"

Option4MenuController::Option4MenuController(DialogView* view, GenUnit* unit) : DialogController(view, unit) {
  KeepNoKeys(view);
}

void Option4MenuController::Init() {
  DialogView* view = GetView();
  view->ShowControl(5000, 1);
  view->ShowControl(5001, 1);
  view->ShowControl(5010, 0);
  // Any scroll speed other than the high one is shown as the low choice, even if it equals
  // neither.
  Check(view, gScrollSpeedCurrent == gScrollSpeedHigh ? 5006 : 5005);
  Check(view, gUIMGParticle_HidePerformanceHogs != 0 ? 5003 : 5004);
  // With autosave unavailable no choice is checked, and gFramesPerAutosave keeps its value.
  if (gAutosaveConfig == kAutosaveUnavailable) {
    for (const AutosaveChoice& c : kAutosaveChoices) Disable(view, c.item);
    return;
  }
  for (const AutosaveChoice& c : kAutosaveChoices) {
    if (c.config != gAutosaveConfig) continue;
    Check(view, c.item);
    // Opening the page also sets the interval again from the config, so config 3 yields 12000
    // frames whatever was there before. A config found in no row leaves the interval alone and the
    // boxes unchecked.
    gFramesPerAutosave = c.frames;
  }
}

int32_t Option4MenuController::ButtonPressed(int32_t item) {
  // The autosave choices are looked up first, and a match sets config and interval together so
  // that the two always agree: item 702 stores config 4 and 24000 frames. As with the other
  // settings on this page, the result is 0; only the buttons that leave the page return 1.
  for (const AutosaveChoice& c : kAutosaveChoices) {
    if (c.item != item) continue;
    gAutosaveConfig = c.config;
    gFramesPerAutosave = c.frames;
    return 0;
  }
  switch (item) {
    case 16: OpenPage("KQ37"); return 1;
    case 5000: EndPause(GetLevel()); return 1;
    case 5001: OpenPage("KQ36"); return 1;
    case 5003: gUIMGParticle_HidePerformanceHogs = 1; return 0;
    case 5004: gUIMGParticle_HidePerformanceHogs = 0; return 0;
    case 5005: gScrollSpeedCurrent = gScrollSpeedLow; return 0;
    case 5006: gScrollSpeedCurrent = gScrollSpeedHigh; return 0;
    default: return 0;
  }
}
