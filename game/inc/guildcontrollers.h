#pragma once
// The guild panels: guild panels with one special action each on item
// 8009.
//
// - WarGuildController ("KQ52"): up to three recruit types, the second and
//   third only beside a standing temple of Fervus or Duaros; members per
//   type; the call to arms.
// - WizardsGuildController ("KQ53"): the level of items the guild
//   enchants and the kingdom's Super Charge; 8009 opens the spells panel.
// - RangersGuild_Controller ("KQ47"): the camp move, placed through the
//   "Move" cursor mode.
// - RoguesGuild_Controller and TempleToKrolm_Controller: extortion and the
//   rage of Krolm; no dialog identifier makes either.
//
// The priced actions are commands charged when they execute: a panel
// tests the treasury only to colour a price or to say why it sends
// nothing. Game thread only.

#include <cstdint>

#include "buildingcontrollers.h"

class GE_Level;

class WarGuildController : public Base_GuildController {
 public:
  using Base_GuildController::Base_GuildController;

  void Init() override;
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  void RefreshRecruitButton() override;
  // Members of the index-th produced type; 0 without such an entry.
  int32_t GetNumMembers(int32_t index) override;
  void RefreshNumMembers() override;

  void RefreshCallToArms();
  // Whether the guild's player has a standing temple of Fervus, of Duaros.
  void GetValidTypes(bool& fervus, bool& duaros);
};

class WizardsGuildController : public Base_GuildController {
 public:
  // The first wizards' guild panel of the run reads the Super Charge
  // duration.
  WizardsGuildController(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  void UpdateWhatsBeingEnchanted();
  void UpdateSupercharge();
};

class RangersGuild_Controller : public Base_GuildController {
 public:
  using Base_GuildController::Base_GuildController;
  // Ends an unfinished camp move.
  ~RangersGuild_Controller() override;

  void Init() override;
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // No recruit while a camp move is being placed.
  bool OverrideRecruit(const ZVString** text) override;

  void RefreshMoveCampButton();
  // Cancels the cursor's current action. Nothing was paid for a move not
  // yet executed, so nothing is given back.
  void CancelMoveCamp(GE_Level* level);

 private:
  // Steps of a camp move's placement shared by a first and a repeated
  // press.
  void StartPlacement(GSUnit* guild);
};

class RoguesGuild_Controller : public Base_GuildController {
 public:
  using Base_GuildController::Base_GuildController;

  void Init() override;
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // From the guild's scripts; 0 without a script agent.
  int32_t GetExtortedTotal();
  int32_t GetExtortedCut();
  void RefreshExtortion();
};

class TempleToKrolm_Controller : public Base_GuildController {
 public:
  // Keeps and observes the local player's palace; a player without one
  // gets no rage controls.
  TempleToKrolm_Controller(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  void Init() override;
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  void RefreshSpellSkillButton() override;

  void RefreshRageButton();
  // The heroes of the temple's player.
  int32_t GetHeroCount();

 private:
  // The palace while the level has it; null otherwise.
  GenUnit* Palace() const;

  uint32_t mPalaceID = 0;
};
