#pragma once
// The build menu ("KQ03"), opened from the palace panel with the palace as
// its unit: the building types the local player can build, sorted by name,
// each with its price for that player and, in verbose lines, its icon.
// Types not buildable yet can be listed too, in red. The build button
// starts placing the selected type through the game shell's placement
// cursor; closing the menu ends that placement.
//
// Two switches are shared by every build menu and kept between runs
// (_displayFlags, written to and read from the preferences by the shell):
// verbose lines and listing unavailable types.
//
// Made by the interface factory, owned by the game controller's registry
// like every panel; the entries are its own. Game thread only.

#include <cstdint>
#include <list>

#include "statswindowcontroller.h"
#include "zvstring.h"

class ZVDialogItem;

// One building type of the menu; copied into the list.
struct BuildData {
  enum : int32_t {
    kNeverOffered = 0,         // never listed
    kDisabledByQuest = 1,      // listed in red with flag 2
    kMissingPrerequisite = 2,  // listed in red with flag 2
    kBuildable = 3,
  };

  // By the names without their red colour code, characters compared
  // exactly: upper case sorts before lower case.
  bool operator<(const BuildData& other) const;

  ZVString name;  // the type's long name, after the red code when not buildable
  uint32_t type = 0;
  uint32_t icon = 0;  // image of the type (its description's engine part)
  int32_t status = kBuildable;
};

class BuildingListController : public StatsWindowController {
 public:
  enum : int32_t { kVerbose = 0x1, kShowUnavailable = 0x2 };

  // The template's items.
  static constexpr int32_t kItemBuild = 5000;
  static constexpr int32_t kItemScroll = 5001;
  static constexpr int32_t kItemPrice = 5002;
  static constexpr int32_t kItemList = 5003;
  static constexpr int32_t kItemVerbose = 5404;
  static constexpr int32_t kItemShowUnavailable = 5405;
  static constexpr int32_t kItemBack = 8013;
  static constexpr int32_t kItemHelp = 8029;

  // In-game strings: the price format, the help of a type the quest
  // disabled, the disabled build button's tooltip, and that tooltip in the
  // first frames of a network game.
  static constexpr int32_t kStringPrice = 2;
  static constexpr int32_t kStringDisabledType = 267;
  static constexpr int32_t kStringListEmpty = 272;
  static constexpr int32_t kStringNetworkWait = 348;

  // Line layouts: verbose lines carry the price under the name and the
  // icon in a column of their own.
  static constexpr int32_t kVerboseLineHeight = 30;
  static constexpr int32_t kVerboseImageWidth = 28;
  static constexpr int32_t kPlainLineHeight = 12;

  // Observes the local player (treasury, building types); the list's
  // message procedure; sgBuildingListController becomes this menu.
  BuildingListController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  // Ends a placement that is under way.
  ~BuildingListController() override;

  // The switches into their check boxes, then the list built and shown.
  void Init() override;
  // The disabled build button tells why.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  int32_t ButtonPressed(int32_t item) override;
  // Treasury changes redisplay the list, building-type changes rebuild it.
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // The entries from the unit-type list, sorted.
  void CreateList();
  // The entries into the list item; the selected type and the first
  // visible type stay where they are still listed.
  void FillDisplayList();
  // The selected type's price into the price field.
  void PicklistSelected();
  // The price of the type for the local player, after the red code when
  // gold does not pay it.
  static void GetCostString(uint32_t type, ZVString& text, int32_t gold);

  const std::list<BuildData>& GetEntries() const { return mEntries; }

  static int32_t GetDisplayFlags() { return _displayFlags; }
  static void SetDisplayFlags(int32_t flags) { _displayFlags = flags; }
  // Sets the bits when on, clears them otherwise.
  static void SetDisplayFlags(int32_t bits, bool on);

  // The message procedure of the list: a double click on a line acts as
  // the build button; only keys that move through the list reach it.
  static int32_t BuildingListbox_ProcessWindowEvent(ZVDialogItem* item, int32_t message, int32_t value,
                                                    uintptr_t data);

  // kVerbose, kShowUnavailable; 0 at program start.
  static int32_t _displayFlags;

 private:
  // The entry of the selected line (none selected: the first line); null
  // when the list holds no entry for that line.
  const BuildData* SelectedEntry();
  int32_t LocalTreasury() const;

  std::list<BuildData> mEntries;
  ZVString mLine;  // scratch for one line's text
};

// The build menu made last; null once it is gone.
extern BuildingListController* sgBuildingListController;
// Nonzero while FillDisplayList restores the selection, so that the
// selection it makes is not taken for the player's.
extern int32_t sgBuildingListRefreshing;
// The text boxes' colour code for red: the byte 0x01 and "FF0000".
extern const ZVString sgBuildingListRedPrefix;

