#pragma once
// The reward panels:
//
// - Reward1Controller ("KQ41", opened from the palace): the rewards the
//   next attack and explore flags offer (gAttackReward, gExploreReward,
//   gs_interfaceservices.h), stepped by gRewardDelta and held within the
//   local player's treasury; it also arms the flag-placing cursor modes.
// - Reward2Controller ("KQ46", "KQ80", "KQb6", "KQd0"): a placed reward
//   flag: its target, owner, reward and seekers. The owner raises the
//   reward by a step, opens the seekers list or removes the flag
//   (DoDestroyRewardFlag, gs_interfaceservices.h).
//
// The step buttons repeat while held: their message procedures step the
// panel of the button's own dialog, so no panel pointer outlives its
// dialog. Game thread only.

#include <cstdint>

#include "statswindowcontroller.h"
#include "zvstring.h"

class ZVDialogItem;

class Reward1Controller : public StatsWindowController {
 public:
  // Also hears the local player's treasury.
  Reward1Controller(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  // The amounts and buttons, then the step buttons' procedure.
  void Init() override;
  // The steps and the flag modes keep the panel open (0); 8013 goes back
  // to the palace panel (1).
  int32_t ButtonPressed(int32_t item) override;
  // A treasury change clamps the rewards again.
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // Holds both rewards within the treasury, shows a plus button only when
  // one more step fits and a minus button only when a step can be taken
  // off, and writes both amounts.
  void RefreshCostControls();

  // The step buttons' message procedure: a held press steps the panel of
  // the button's own dialog again.
  static int32_t RewardButton_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value, uintptr_t data);
};

class Reward2Controller : public StatsWindowController {
 public:
  // Also hears the flag owner's treasury.
  Reward2Controller(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  // Reward, seekers, raise button, target and owner lines, the base, then
  // the raise button's procedure.
  void Init() override;
  // The disabled seekers items tell why.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  void RefreshRewardCost();
  // The seekers count; its items are disabled while nobody seeks.
  void RefreshUnitsAttempting();
  // The raise button, shown only on the local player's own flag while the
  // owner can pay one step.
  void RefreshPlusButton();

  // The raise button's message procedure: a held press raises the reward
  // of the flag of the button's own dialog again.
  static int32_t Reward2_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value, uintptr_t data);

 private:
  // The local player owns the flag.
  bool OwnFlag();
};
