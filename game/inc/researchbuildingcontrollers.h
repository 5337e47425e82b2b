#pragma once
// The panels of the buildings that research (see researchcontroller.h):
// building panels with a research button (8851) that opens the building's
// research panel, and while a research runs its bar (4500) and a caption
// naming it (4501).
//
// - Base_ResearchedBuildingController: that research part.
// - GuardhouseController ("KQ17", research in "KQa1").
// - BlacksmithController ("KQ02", research in "KQ99"): also the weapon and
//   armour grades its research has reached.
// - MarketplaceController ("KQ31", research in "KQa3"): also the market
//   day, a timed event the kingdom buys through guild action 10, with its
//   button (8200), bar (8201) and caption (8826).
//
// Like every building panel they read the building at each refresh and
// keep no state of their own. Game thread only.

#include <cstdint>

#include "buildingcontrollers.h"

class Base_ResearchedBuildingController : public Base_BuildingController {
 public:
  using Base_BuildingController::Base_BuildingController;
  ~Base_ResearchedBuildingController() override = default;

  void Init() override;
  // The research button's tooltip tells why it is disabled.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // The research button, or the running research's bar and caption.
  void RefreshResearchButton();
};

class GuardhouseController : public Base_ResearchedBuildingController {
 public:
  using Base_ResearchedBuildingController::Base_ResearchedBuildingController;
  ~GuardhouseController() override = default;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
};

class BlacksmithController : public Base_ResearchedBuildingController {
 public:
  using Base_ResearchedBuildingController::Base_ResearchedBuildingController;
  ~BlacksmithController() override = default;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // The weapon and armour grades (0 to 3) the research has reached.
  void UpdateWhatsBeingBuilt();
};

class MarketplaceController : public Base_ResearchedBuildingController {
 public:
  // The first marketplace panel of the run reads the market day's length.
  MarketplaceController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  ~MarketplaceController() override = default;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // The market-day button once researched, or the running day's bar.
  virtual void RefreshMarketDayButton();
  // Sends the market-day guild action; the day starts when it executes.
  void MarketDay();

  // Tests: read the market day's length again at the next panel.
  static void ResetMarketDayDuration();
};
