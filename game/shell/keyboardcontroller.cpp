/*
 * Turns the key waiting in Keyboard into a game action. ProcessTacticalKeys handles a fixed set
 * itself, such as scrolling, speed, chat, message flags and the attack flag, and hands other keys
 * to HotKeyManager while the game is playing. A used key is cleared from Keyboard; an unused one
 * stays there. The actions look up units in the client level and do nothing when it is null.
 * KeyboardController is a singleton around an implementation made by InterfaceFactory.
 */
#include "keyboardcontroller.h"

#include <cstdlib>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamedesc.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_soundmanager.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gs_player.h"
#include "gsnetworkdata.h"
#include "hotkeys.h"
#include "interfacefactory.h"
#include "keyboard.h"
#include "obj_container.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kAttackFlag = ZVMakeID("ARA2");
constexpr uint32_t kChildren = 1;  // the container of a unit's flags
constexpr int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));
constexpr int32_t kLastLivingHealthState = 2;
// The frame times the speed keys step through, in milliseconds.
constexpr int32_t kSpeeds[] = {10, 20, 30, 40, 50, 85, 120, 175, 250};
constexpr int32_t kSpeedCount = static_cast<int32_t>(sizeof kSpeeds / sizeof kSpeeds[0]);
constexpr int32_t kUnknownSpeed = 50;

bool Playing() { return GameController::Instance()->GetGameState() == GameController::STATE_PLAYING; }
bool Tracking() { return GS_Cursor::Instance()->GetTrackingState() != 0; }

// The next frame time up (step 1) or down (step -1) the table, stopping at
// either end; a time not in the table becomes 50.
int32_t NextSpeed(int32_t current, int32_t step) {
  for (int32_t i = 0; i < kSpeedCount; ++i) {
    if (kSpeeds[i] != current) continue;
    const int32_t next = i + step;
    // From 50, at index 4, a step of 1 gives 85 and a step of -1 gives 40. From 250 a step of 1
    // would reach index 9, past the table, so 250 stays; 60 is not found and falls through to 50.
    return next < 0 || next >= kSpeedCount ? current : kSpeeds[next];
  }
  return kUnknownSpeed;
}

void ChangeSpeed(int32_t step) {
  // Every machine of a network game and a replay's recording run at their
  // own pace.
  GSNetworkData* data = GSNetworkData::Instance();
  if (data->GetPlayMode() == 2 || data->GetNetworked() != 0) return;
  GSMessageManager* manager = GSMessageManager::Instance();
  manager->SetTimePerFrame(NextSpeed(manager->GetTimePerFrame(), step));
}

void CentreOnLastGlobalSound(GE_Level* level) {
  const uint32_t id = GetLastGlobalUnitSoundID();
  GenUnit* unit = level != nullptr && id != 0 ? level->FindUnitID(id) : nullptr;
  // The view controller shows a hidden unit through its parent.
  if (unit != nullptr && gGameviewControllerInstance != nullptr)
    gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
}

void OpenChat() {
  if (!Playing() || Tracking()) return;
  // The chat line opens as a view of kind 2.
  GameController::Instance()->CreateDialogView(ZVMakeID("KQ65"), nullptr,
                                               DialogViewManager::CREATE_VIEW_POLL_FIRST, 0);
}

void PlaySelectionVoice(GE_Level* level) {
  GenUnit* unit = GetFirstSelectedUnit(level);
  CommonUnitDesc_Engine* desc = unit != nullptr ? unit->GetEngineDescPtr() : nullptr;
  // A selected unit without a description, or with sound ID 0, stays silent.
  if (desc == nullptr || desc->mDefaultSoundID == 0) return;
  gmVector3 pos = static_cast<gmVector3>(unit->GetPos());
  GE_SoundManager::Instance()->PlayLocal(desc->mDefaultSoundID, ZVMakeID("EG01"), false, &pos);
}

// The first selected message flag, else the one the mini view follows.
GenUnit* ChosenMessageFlag(GE_Level* level) {
  GEUnitList* flags = level->UnitList(GS_LIST_MESSAGEFLAGS);
  if (GenUnit* flag = flags != nullptr ? flags->GetSelected(nullptr) : nullptr) return flag;
  GSGameView* mini = gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->FindID(1) : nullptr;
  GameView* view = mini != nullptr ? mini->GetGameView() : nullptr;
  GenUnit* tracked = view != nullptr && view->GetTrack() != 0 ? level->FindUnitID(view->GetTrack()) : nullptr;
  // The mini view may be following a unit of another type, so the type is checked; otherwise the
  // key could destroy something that is not a message flag.
  return tracked != nullptr && tracked->GetType() == kMessageFlagKind ? tracked : nullptr;
}

void RemoveMessageFlag(GE_Level* level) {
  GenUnit* flag = level != nullptr ? ChosenMessageFlag(level) : nullptr;
  if (flag == nullptr) return;
  GE_SoundManager::Instance()->PlayLocal(ZVMakeID("ME01"), ZVMakeID("EBE0"), false, nullptr);
  SendDestroyEventFlag(level, flag, 0);
}

// The local player's own attack flag among the unit's children.
GenUnit* OwnAttackFlag(GE_Level* level, GenUnit* target, int32_t player) {
  RWTValOrderedVector<uint32_t> ids;
  if (!target->UnitContainers().FindObjType(kAttackFlag, kChildren, &ids)) return nullptr;
  for (size_t i = 0; i < ids.entries(); ++i) {
    GenUnit* flag = level->FindUnitID(ids[i]);
    // Flags of several players can hang on one unit; comparing the owner keeps the local player
    // from removing someone else's.
    if (flag != nullptr && flag->GetPlayer() == player) return flag;
  }
  return nullptr;
}

// Space: puts the local player's attack flag on the selected enemy, or
// takes it away when it is there already.
void ToggleAttackFlag(GE_Level* level) {
  if (level == nullptr) return;
  const int32_t local = GameController::Instance()->GetLocalPlayerNum();
  GenUnit* target = GetFirstSelectedUnit(level);
  // With nothing selected, or one of the player's own units, the target becomes the parent of the
  // selected reward flag; without such a flag Space does nothing.
  if (target == nullptr || target->GetPlayer() == local) {
    // A selected reward flag stands for the unit it marks.
    GEUnitList* flags = level->UnitList(GS_LIST_REWARDFLAGS);
    GenUnit* flag = flags != nullptr ? flags->GetSelected(nullptr) : nullptr;
    target = flag != nullptr ? flag->GetParentID_Deref() : nullptr;
  }
  if (target == nullptr) return;
  // Removal comes before the health and gold tests, so a flag can still be taken off a target that
  // has died, or when the player could not afford a new one.
  if (GenUnit* flag = OwnAttackFlag(level, target, local)) {
    DoDestroyRewardFlag(level, flag);
    return;
  }
  if (target->GetHealthState() > kLastLivingHealthState) return;
  GS_Player* player = GameController::Instance()->GetLocalPlayer();
  // A balance equal to gAttackReward is enough; with one gold less no flag is made.
  if (player == nullptr || player->Balance(ATTRIB_TotalGold) < gAttackReward) return;
  // The flag goes on the unit that IsUnitFlaggable returns, at that unit's position, and a null
  // result means that no flag is made.
  if (GenUnit* flaggable = IsUnitFlaggable(local, target))
    DoCreateRewardFlag("Flag_Attack", flaggable, flaggable->GetPos2D(), gAttackReward, 1);
}

void Scroll(int32_t dx, int32_t dy) {
  if (gGameviewControllerInstance != nullptr)
    gGameviewControllerInstance->SetScrollAmount(dx, dy, GameviewController::GAMEVIEW_MAIN);
}

}  // namespace

KeyboardControllerIMP::~KeyboardControllerIMP() = default;

void KeyboardControllerIMP::AddHotkey(int key, int value) { mHotkeys[key] = value; }

void KeyboardControllerIMP::RemoveHotkey(int key) { mHotkeys.erase(key); }

int KeyboardControllerIMP::MapHotkey(int key) const {
  auto it = mHotkeys.find(key);
  // 0 stands for a key without an entry, so a value of 0 stored by AddHotkey cannot be told from
  // none.
  return it == mHotkeys.end() ? 0 : it->second;
}

void KeyboardControllerIMP::ProcessTacticalKeys(GE_RuntimeData* data) {
  Keyboard* keyboard = Keyboard::Instance();
  const int32_t key = keyboard->GetKey();
  if (key == 0) return;
  GE_Level* level = data != nullptr ? data->GetClientLevel() : nullptr;
  const int32_t speed = gScrollSpeedCurrent;
  // The fixed keys count as used even when their action finds nothing to do, such as Space without
  // a target; just the default branch can leave the key in place.
  bool used = true;
  switch (key) {
    case 8:
      CentreOnLastGlobalSound(level);
      break;
    case 13:
      OpenChat();
      break;
    case ' ':
      ToggleAttackFlag(level);
      break;
    case '"':
      PlaySelectionVoice(level);
      break;
    case '<':
      // The step counts frame time, not speed: '<' lengthens the frame and so slows the game,
      // while '>' shortens it and speeds the game up.
      ChangeSpeed(1);
      break;
    case '>':
      ChangeSpeed(-1);
      break;
    case '`':
    case '~':
      RemoveMessageFlag(level);
      break;
    case kZVKeyRight:
      Scroll(speed, 0);
      break;
    case kZVKeyLeft:
      Scroll(-speed, 0);
      break;
    case kZVKeyDown:
      Scroll(0, speed);
      break;
    case kZVKeyUp:
      Scroll(0, -speed);
      break;
    case kZVKeyKPPeriod:
      // Cancelling is given the server level, unlike the other keys here, and is skipped while the
      // cursor is tracking.
      if (!Tracking()) GS_Cursor::Instance()->ForcedCancelCurrent(data != nullptr ? data->GetServerLevel() : nullptr);
      break;
    default: {
      // Outside play no hot key is asked, and the key stays for later
      // readers.
      const int32_t modifiers = keyboard->GetModifiers();
      // The modifier arguments are masked bits rather than 0 or 1, so the hot key lists must go on
      // comparing them with 0.
      used = Playing() && HotKeyManager::Instance()->RouteKeyPress(key, modifiers & Keyboard::kShift,
                                                                   modifiers & Keyboard::kControl,
                                                                   modifiers & Keyboard::kAlt) != 0;
      break;
    }
  }
  if (used) keyboard->ClearKey();
}

namespace {
KeyboardController* sController = nullptr;
void DeleteController() {
  delete sController;
  sController = nullptr;
}
}  // namespace

KeyboardController* KeyboardController::Instance() {
  if (!sController) {
    // The controller owns the implementation it is given and deletes it in its destructor. The
    // exit handler is registered together with the creation, so the controller is freed when the
    // program ends.
    sController = new KeyboardController(InterfaceFactory::Instance()->MakeKeyboardController());
    std::atexit(DeleteController);
  }
  return sController;
}

KeyboardController::~KeyboardController() { delete mpImp; }
