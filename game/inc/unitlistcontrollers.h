#pragma once
// The panels whose body is a sortable list of units, and their common base.
//
// - UnitListData: one entry of a list, the unit (not owned; units belong
//   to their level). Entries order by class first (heroes, then buildings,
//   then every other unit), then by the sort key of that class: 1 by name
//   (exact character codes), 2 by experience level (higher first), 3 by
//   type (for buildings guilds first, then the lower type identifier).
//   Equal entries keep the order in which they were inserted.
// - Base_UnitListController: the list item 5000 fed from a sorted vector
//   that each RefreshUnitList empties and refills through RefreshChildList,
//   the detailed-lines switch and the three sort keys that every list
//   shares (process-wide, kept between runs in the preferences), the
//   drawing of a detailed line and the buttons every list has. The list's
//   message procedure finds its controller through the item's dialog, so
//   with two lists open each line reaches its own panel.
// - HenchmenListController ("KQc2"): the kingdom's henchmen; with the
//   heroes and buildings lists it covers the main frame's controls and the
//   mini view while open.
// - GraveyardListController ("KQ16"): the dead heroes one graveyard holds;
//   it fills the list itself, without units, and has a detail flag of its
//   own.
//
// Made by the interface factory, owned by the game controller's registry.
// Game thread only.

#include <cstdint>
#include <vector>

#include "statswindowcontroller.h"
#include "zvstring.h"

// Hides (true) or shows again (false) the main frame's covered controls
// and the mini view; nothing without a main frame.
void GS_CoverMainFrame(bool cover);

class GenUnit;
class ZVDialogItem;
struct ZVLRect;

struct UnitListData {
  UnitListData() = default;
  // Keeps the unit's class and, when its class sorts by name, its name, so
  // that a sort builds each once.
  explicit UnitListData(GenUnit* u);

  // The sort key of the entry's class: heroes _heroSortType, buildings
  // _buildingsSortType, every other unit _henchmenSortType.
  int32_t GetListType() const;
  // Heroes 0, buildings 1, other units 2: the first criterion.
  int32_t GetListClass() const;
  bool operator<(const UnitListData& other) const;

  GenUnit* unit = nullptr;
  // Taken once at construction: a list is sorted right after its entries
  // are made, and comparing is then cheap.
  int32_t listClass = 2;
  ZVString name;  // empty unless the class sorts by name
};

class Base_UnitListController : public StatsWindowController {
 public:
  enum : int32_t { kVerbose = 0x1 };
  enum : int32_t { kSortByName = 1, kSortByLevel = 2, kSortByType = 3 };

  // The items every list template has.
  static constexpr int32_t kItemList = 5000;
  static constexpr int32_t kItemCentre = 5001;
  static constexpr int32_t kItemOpen = 5003;
  static constexpr int32_t kItemDetailed = 5004;
  static constexpr int32_t kItemByName = 5005;
  static constexpr int32_t kItemByLevel = 5006;
  static constexpr int32_t kItemByType = 5007;
  static constexpr int32_t kItemScroll = 5010;
  static constexpr int32_t kItemBack = 8013;

  // Line layouts of the list item.
  static constexpr int32_t kDetailedLineHeight = 40;
  static constexpr int32_t kDetailedHenchmanLineHeight = 32;
  static constexpr int32_t kDetailedImageWidth = 28;
  static constexpr int32_t kPlainLineHeight = 16;

  // In-game strings: the detailed lines (building, guild, henchman,
  // henchman with gold, hero) and the detail box's tooltip (on, off).
  static constexpr int32_t kStringBuilding = 216;
  static constexpr int32_t kStringGuild = 217;
  static constexpr int32_t kStringHenchman = 218;
  static constexpr int32_t kStringGoldHenchman = 219;
  static constexpr int32_t kStringHero = 220;
  static constexpr int32_t kStringDetailedOn = 343;
  static constexpr int32_t kStringDetailedOff = 344;

  // Counts in _ControllerRefCount.
  Base_UnitListController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  ~Base_UnitListController() override;

  // The list's procedure, the detail box and sort radio, the list and its
  // buttons, then the statistics window's items.
  void Init() override;
  // The detail box tells whether detailed lines are on.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  // 1 closes the list.
  int32_t ButtonPressed(int32_t item) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // Empties the vector and inserts the panel's units (Insert).
  virtual void RefreshChildList() = 0;
  // The sort key the radio shows; the base has none (0).
  virtual int32_t GetListType() { return 0; }
  virtual void SetListType(int32_t) {}
  // Rebuilds list 5000 from RefreshChildList; the selected unit and the
  // unit at the top stay where they are still listed.
  virtual void RefreshUnitList();

  // Shows 5001 and 5003 while the list holds units.
  void RefreshListButtons();
  // One detailed line; always 1.
  int32_t DrawSubItem(int32_t line, const ZVLRect& rect);

  // Ordered insertion after every entry not greater (upper bound).
  void Insert(GenUnit* unit);
  void ClearUnits() { mUnits.clear(); }
  const std::vector<UnitListData>& GetUnits() const { return mUnits; }

  static int32_t GetDisplayFlags() { return _displayFlags; }
  static void SetDisplayFlags(int32_t flags) { _displayFlags = flags; }
  // Sets the bits when on, clears them otherwise.
  static void SetDisplayFlags(int32_t bits, bool on);
  static int32_t GetHeroSortType() { return _heroSortType; }
  static int32_t GetHenchmenSortType() { return _henchmenSortType; }
  static int32_t GetBuildingsSortType() { return _buildingsSortType; }
  static void SetHeroSortType(int32_t type) { _heroSortType = type; }
  static void SetHenchmenSortType(int32_t type) { _henchmenSortType = type; }
  static void SetBuildingsSortType(int32_t type) { _buildingsSortType = type; }

  // The list item's message procedure: draws detailed lines, makes a
  // chosen line act as a press of 5000, a double click as 5003, and lets
  // only the navigation keys through.
  static int32_t UnitList_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2);

  // kVerbose; the sort keys 1 to 3. 0 at program start, then from the
  // preferences.
  static int32_t _displayFlags;
  static int32_t _heroSortType;
  static int32_t _henchmenSortType;
  static int32_t _buildingsSortType;

 protected:
  // The unit of the first selected line; null when none is.
  GenUnit* SelectedUnit();
  // The list's lines already show the vector's units, in order, by name.
  bool LinesShowUnits(ZVDialogItem* list);

  std::vector<UnitListData> mUnits;
};

// The most recently constructed unit list; null once none is open.
extern Base_UnitListController* sgUnitListController;
// Nonzero while RefreshUnitList restores the selection.
extern int32_t sgUnitListRefreshing;
// The text of the detailed line drawn last.
extern ZVString sgUnitListText;

class HenchmenListController : public Base_UnitListController {
 public:
  static constexpr int32_t kItemBuildings = 5012;
  static constexpr int32_t kItemHeroes = 5013;

  HenchmenListController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  // The last covering window gives the main frame back its controls.
  ~HenchmenListController() override;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  void ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;
  // The panel unit's player's henchmen, in the level's order.
  void RefreshChildList() override;
  int32_t GetListType() override { return _henchmenSortType; }
  void SetListType(int32_t type) override { _henchmenSortType = type; }
};

class GraveyardListController : public Base_UnitListController {
 public:
  static constexpr int32_t kStringDeadHero = 221;

  GraveyardListController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  ~GraveyardListController() override;

  void Init() override;
  int32_t ButtonPressed(int32_t item) override;
  // The list holds no units.
  void RefreshChildList() override {}
  // The graveyard's dead heroes into list 5000.
  void RefreshUnitList() override;

  static int32_t GetDisplayFlags() { return _displayFlags; }
  static void SetDisplayFlags(int32_t flags) { _displayFlags = flags; }
  static void SetDisplayFlags(int32_t bits, bool on);

  // The graveyard list's own detail flag (kVerbose); lasts for the run,
  // never kept in the preferences.
  static int32_t _displayFlags;

 private:
  uint32_t mGraveyardID = 0;
};
