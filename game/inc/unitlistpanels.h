#pragma once
// The unit lists of one unit's children and the kingdom's lists, on the
// unit list base (unitlistcontrollers.h):
// - BuildingVisitorController ("KQ09", "KQ91"): the units inside a
//   building, with the building's current event;
// - GuildMemberController ("KQ18", "KQd1"): a guild's members or, at the
//   player's choice, its visitors;
// - RewardFlagMemberController ("KQ86", "KQ87"): the units trying to claim
//   a reward flag, with their count;
// - Top5Controller ("KQ85"): the heroes of the panel unit's player;
// - KingdomBuildingsController ("KQc1"): that player's buildings;
// - SummaryChartsController ("KQ40"): the local player's statistics lines.
// The child lists subscribe to the units they list and keep the
// subscriptions in step as units come and go, so that a listed unit's hit
// points, level or intention show at once.
//
// The kingdom lists and the summary cover: while one of them is open the
// main frame's covered controls and the mini view are put away.
//
// Made by the interface factory, owned by the game controller's registry.
// Game thread only.

#include <cstdint>

#include "statswindowcontroller.h"
#include "unitlistcontrollers.h"

class BuildingVisitorController : public Base_UnitListController {
 public:
  static constexpr int32_t kItemEvent = 7560;
  // In-game strings of the building's events 1 to 4.
  static constexpr int32_t kStringFirstEvent = 234;

  // Subscribes to every unit inside.
  BuildingVisitorController(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  void Init() override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // The units inside (child list 2), in its order.
  void RefreshChildList() override;
};

class GuildMemberController : public Base_UnitListController {
 public:
  enum : int32_t { kVisitors = 0, kMembers = 1 };
  static constexpr int32_t kItemShowVisitors = 8021;
  static constexpr int32_t kItemShowMembers = 8666;

  // Members mode; subscribes to every member and every visitor.
  GuildMemberController(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  void Init() override;
  // The list's tooltip, like the detail box's, tells whether detailed
  // lines are on.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // Members (child list 100) or visitors (child list 2).
  void RefreshChildList() override;

  void RefreshTitle() { RefreshTitleBar(); }
  int32_t GetMode() const { return mMode; }

 private:
  int32_t mMode = kMembers;
};

class RewardFlagMemberController : public Base_UnitListController {
 public:
  static constexpr int32_t kItemCount = 1088;
  static constexpr int32_t kStringCount = 182;

  // Subscribes to the seekers there are now; later ones show at the next
  // refresh the flag's own notices cause.
  RewardFlagMemberController(DialogView* view, GenUnit* unit, uint32_t extra = 0);

  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // The seekers (child list 100).
  void RefreshChildList() override;
  // The number of seekers into item 1088.
  void RefreshAttemptingNumber();
};

class Top5Controller : public Base_UnitListController {
 public:
  static constexpr int32_t kItemHenchmen = 5011;
  static constexpr int32_t kItemBuildings = 5012;

  // Hears the local player's changes.
  Top5Controller(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  // The last covering window gives the main frame back its controls.
  ~Top5Controller() override;

  void Init() override;
  // A chosen line centres the main view on its hero; the panel stays open.
  int32_t ButtonPressed(int32_t item) override;
  void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // The heroes of the panel unit's player.
  void RefreshChildList() override;
  int32_t GetListType() override { return _heroSortType; }
  void SetListType(int32_t type) override { _heroSortType = type; }

 private:
  int32_t mPlayer = 0;
};

class KingdomBuildingsController : public Base_UnitListController {
 public:
  static constexpr int32_t kItemHenchmen = 5011;
  static constexpr int32_t kItemHeroes = 5013;

  KingdomBuildingsController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  // The last covering window gives the main frame back its controls.
  ~KingdomBuildingsController() override;

  // Buildings sorted by level are shown by name instead.
  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // The player's buildings that have a script agent, without the two
  // types that are no buildings of the kingdom.
  void RefreshChildList() override;
  int32_t GetListType() override { return _buildingsSortType; }
  void SetListType(int32_t type) override { _buildingsSortType = type; }

 private:
  int32_t mPlayer = 0;
};

class SummaryChartsController : public StatsWindowController {
 public:
  static constexpr int32_t kItemLines = 5000;
  static constexpr int32_t kItemScroll = 5001;
  static constexpr int32_t kItemPalace = 8013;
  static constexpr int32_t kLineCount = 26;

  // Counts in _ControllerRefCount; hears the local player's changes.
  SummaryChartsController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  ~SummaryChartsController() override;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // The 26 statistics lines of the local player.
  void FillList();

 private:
  int32_t mPlayer = 0;
};
