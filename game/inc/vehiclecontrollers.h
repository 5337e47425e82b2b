#pragma once
// The small statistics windows of units that are neither the kingdom's
// buildings nor heroes:
//
// - TaxCollectorController ("KQ74"): the gold the tax collector carries
//   and the amounts he picks up and hands in, stepped with plus and minus
//   buttons. Each step is an attribute-delta command bounded by the
//   scripts' maximum, so steps in flight together never leave the range.
// - LairController ("KQa5", "KQa9", "KQd4"): a lair's name and its gold.
// - ResourceController ("KQa8"): a resource site's name.
// - SignPostController ("KQa6", "KQa7", "KQb1"): the quest item a sign
//   post marks, its script message, or (in "KQa6") its gold.
// - Base_VehicleController (no dialog of its own): help for the henchman
//   ("KQ98", HenchmanController) and monster ("KQ97", MonsterController)
//   panels; the henchman panel names another player's owner, the monster
//   panel grades its defences in words.
//
// Like every statistics window they hold only their unit's identifier and
// read the unit at each refresh. The tax collector's three script
// constants are read by the first tax collector panel of the program and
// kept. Game thread only.

#include <cstdint>

#include "statswindowcontroller.h"
#include "zvstring.h"

class ZVDialogItem;

class TaxCollectorController : public StatsWindowController {
 public:
  // The first tax collector panel of the program reads the constants.
  TaxCollectorController(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  // The amounts, the title, the base; then the step buttons get the
  // procedure that repeats a held press.
  void Init() override;
  // 1 for help (opened in the panel's place), else 0.
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  void RefreshGoldBox();
  void RefreshReturnAmount();
  void RefreshPickupAmount();

  // The step buttons' message procedure: a held press steps the panel of
  // the button's own dialog again.
  static int32_t TaxCollector_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value, uintptr_t data);

  // Tests: set the constants as if read, or forget them so the next panel
  // reads them again.
  static void SetConstants(int32_t maxReturn, int32_t maxPickup, int32_t increment);
  static void ResetConstants();

 private:
  // One amount's text and its up and down buttons.
  void RefreshAmount(uint32_t attribute);
  // Sends one bounded step of the amount when it stays in 0 to the
  // maximum; refreshes the amount either way.
  void Step(uint32_t attribute, int32_t direction);
};

class LairController : public StatsWindowController {
 public:
  using StatsWindowController::StatsWindowController;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
};

class ResourceController : public StatsWindowController {
 public:
  using StatsWindowController::StatsWindowController;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
};

class SignPostController : public StatsWindowController {
 public:
  using StatsWindowController::StatsWindowController;

  // The quest item's title and text, the message text or gold, the
  // message's scroll bar, the base.
  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  // A change of the gold builds the whole panel again.
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
};

class Base_VehicleController : public StatsWindowController {
 public:
  using StatsWindowController::StatsWindowController;

  void Init() override;
  // The plain dialog's tooltip: the statistics window has none of its own.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
};

class HenchmanController : public Base_VehicleController {
 public:
  using Base_VehicleController::Base_VehicleController;

  void Init() override;
  // The player colour, and whose henchman it is when not the local
  // player's.
  void RefreshOwnerField();
};

class MonsterController : public Base_VehicleController {
 public:
  using Base_VehicleController::Base_VehicleController;

  void Init() override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // The graded word for parry, magic resistance or dodge; any other
  // attribute is a caller's fault and stops the program.
  void RefreshAttribute(uint32_t attribute);
};
