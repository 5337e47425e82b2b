#pragma once
// The panels of one hero, reached from each other by their tab buttons:
//
// - HeroController ("KQ20", "KQb5"): type, level and experience bar, what
//   the hero is doing (or whose hero it is), weapon and armour with their
//   bonuses, dismissal and help. Items a template lacks are skipped.
// - HeroAttribController ("KQ21"): the ten statistics, the capped ones
//   against limits read from script constants, the primary statistic's
//   marker and the experience numbers.
// - HeroItemController ("KQ22"): purse, potions, weapon, armour, poison
//   mark and the quest items the hero carries ('INV' attributes).
// - HeroSpellsController ("KQ78"): the spells the hero may cast at its
//   level and the enchantments lying on it (child list 1).
//
// All are statistics windows of the hero: they read the hero through the
// level at every refresh, keep no copy of game state and hold only its
// identifier (the base). Game thread only.

#include <cstdint>

#include "statswindowcontroller.h"
#include "zvstring.h"

class HeroController : public StatsWindowController {
 public:
  using StatsWindowController::StatsWindowController;
  ~HeroController() override = default;

  void Init() override;
  // The weapon's and armour's pictures name their equipment.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  // 1 for every button that opens another panel or dismisses the hero.
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  void RefreshUnitLevel();
  void RefreshXPBar();
  // The owner's buttons: the local player's hero, not dismissed.
  void RefreshOwnedControls();
  void RefreshActionText();
  void RefreshWeapon();
  void RefreshArmor();
  // A living hero asks for confirmation ("KQ62"); a dead one is removed at
  // once.
  void DismissHeroButton(GenUnit* hero);
};

class HeroAttribController : public StatsWindowController {
 public:
  using StatsWindowController::StatsWindowController;
  ~HeroAttribController() override = default;

  // Limit kinds of the capped statistics.
  enum : int32_t { kLimitToHit = 0, kLimitToAvoid = 1, kLimitMagicResist = 2 };

  void Init() override;
  // The capped statistics tell their limit.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // One of the ten statistics ('KQV' 0 to 9) into its item.
  void RefreshAttribute(uint32_t attribute);
  void RefreshXPBar();
  // The statistic's item and its text; an attribute outside the ten is a
  // fatal internal check.
  void GetFormattedStatistic(uint32_t attribute, int32_t& item, ZVString& text);
  // The limit of the kind; deathmatch is the "Deathmatch_Rules" value of
  // the scripts' root agent (0 without it). A kind outside the three is a
  // fatal internal check.
  static int32_t GetHeroStatLimit(int32_t kind, int32_t& deathmatch);
};

class HeroItemController : public StatsWindowController {
 public:
  using StatsWindowController::StatsWindowController;
  ~HeroItemController() override = default;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // Gold, stored gold or potions into its item; any other attribute is a
  // fatal internal check.
  void RefreshAttribute(uint32_t attribute);
  void RefreshWeapon();
  void RefreshArmor();
  void RefreshPoisonIndicator();
  // One line per 'INV' attribute, in identifier order.
  void RefreshInventoryItems();
};

class HeroSpellsController : public StatsWindowController {
 public:
  // Also hears the local player: the frame tick brings spells in reach.
  HeroSpellsController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  ~HeroSpellsController() override = default;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  // The enchantments at every notice; the spells at a level change and
  // every 500 ticks.
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  void RefreshSpellList();
  void RefreshEnchantmentList();

  // The icon part of a spell in "INTn"; -1 for a spell without one.
  static int32_t SpellIconPart(uint32_t spell);
  // An enchantment's line: its in-game string, image set and part; false
  // for a type that is not listed.
  static bool EnchantmentLine(uint32_t type, int32_t& string, uint32_t& imageSet, int32_t& part);
};
