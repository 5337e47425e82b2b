#pragma once
// The information panels of buildings: statistics windows with the
// building's own controls below the header.
//
// - Base_BuildingController ("KQ96", "KQb4", and the base of every building
//   panel): the cover dialog while the building goes up, the upgrade
//   button with its price, the level, the owner, the member and visitor
//   lists, help, and the tax and repair switches.
// - Base_GuildController (the base of the guild panels; no dialog makes
//   one by itself): the recruit button with its cost, the recruit's
//   progress and coming name, the member count; it hears every member.
// - PalaceController ("KQ39"): the henchmen the kingdom supports and the
//   kingdom-wide dialogs. WizardsTower_Controller ("KQ54"): the tower's
//   enchantment.
//
// Panels read the building's attributes at every refresh and keep no copy
// of game state; every change they ask for is a command, shown when its
// notice arrives. They hold the building's identifier only (the base).
// Game thread only.

#include <cstdint>

#include "statswindowcontroller.h"
#include "zvstring.h"

class GSUnit;
class GS_Level;

class Base_BuildingController : public StatsWindowController {
 public:
  // Also hears the local player: the treasury and the frame tick.
  Base_BuildingController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  // Closes the cover dialog when one is open.
  ~Base_BuildingController() override;

  void Init() override;
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  // 1 where a dialog is opened in the panel's place.
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  virtual void RefreshTurnPageButton();
  virtual void RefreshSpellSkillButton();

  // The level digit of the type ('2', '3', else 1), one less while the
  // current stage is being built.
  int32_t GetBuildingLevel();
  // Opens the cover over the panel while the building goes up, closes it
  // once it stands.
  void RefreshConstructionButton();
  void RefreshUpgradeButton();
  void RefreshVisitorButton();
  void RefreshOwnerField();
  void RefreshRevenueButton();
  void RefreshRepairButton();

 protected:
  // The panel's building; null once the level no longer has it.
  GSUnit* Building() const;
  GS_Level* GameLevel() const;
  int32_t LocalPlayerNum() const;
  // The local player's gold; 0 without a local player.
  int32_t LocalTreasury() const;
  // Opens the dialog for the building (view kind 0) and answers 1.
  int32_t OpenForBuilding(uint32_t dialogID);
  // The text colour code that makes what follows red.
  static const char* RedText();
  // A price, in red when the treasury cannot pay it.
  static ZVString PriceText(int32_t cost, bool red);
  // A bar item's value over 0..maximum.
  static void SetBar(DialogView* view, int32_t item, int32_t value, int32_t maximum);
};

class Base_GuildController : public Base_BuildingController {
 public:
  // Also hears every member the guild has now.
  Base_GuildController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  ~Base_GuildController() override = default;

  void Init() override;
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  virtual void RefreshRecruitButton();
  // Members of every type; the index is for panels that count per type.
  virtual int32_t GetNumMembers(int32_t index);
  // True disables recruiting; text may then point at what the button says.
  virtual bool OverrideRecruit(const ZVString** text);
  virtual void RefreshNumMembers();

  // The long name of the index-th produced type; false without one.
  bool GetRecruitName(int32_t index, ZVString& text) const;
  // The local treasury covers the index-th type's recruit cost.
  bool CanAfford(int32_t index) const;
  // The recruit cost of the index-th produced type (0 and false without
  // one).
  bool GetRecruitCost(int32_t index, int32_t& cost) const;
  void AppendHeroNumber(ZVString& text) const;
  void AppendHeroCost(ZVString& text, int32_t index) const;
  // Sends the recruit command; the command's execution charges it.
  void Recruit(int32_t index);
};

class PalaceController : public Base_BuildingController {
 public:
  using Base_BuildingController::Base_BuildingController;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  // A gravestone of one of the palace player's units refreshes the upgrade
  // button (it counts living heroes) without the panel hearing that unit.
  void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // Items 14, 13, 12 from "GetSupportedHenchmen" with 0, 1, 2.
  void RefreshHenchmen();
};

class WizardsTower_Controller : public Base_BuildingController {
 public:
  // Reads the tower's constants once per run.
  WizardsTower_Controller(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  void Init() override;
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // The enchant button and its cost, or the bar while an enchantment lasts.
  void RefreshEnchantmentLevel();
};

// The index-th produced type of the building's description; 0 when the
// list is shorter or there is no description.
uint32_t GetProducedUnitZVID(GenUnit* building, int32_t index);

