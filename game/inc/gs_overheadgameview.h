#pragma once
// GSOverheadGameView: the game's mini-map. It decides which units show and
// in which colour, draws the plain terrain when textured terrain is off,
// the casting-range circles of the local player's wizard buildings while a
// wizard spell is aimed, and corrects the frames of the linked views for
// ground height. Made and owned by its GSGameView wrapper. Game thread
// only.

#include <cstdint>

#include "overheadgameview.h"

class GenUnit;

class GSOverheadGameView : public OverheadGameView {
 public:
  // Option bits shared by every mini-map.
  enum : int32_t { kTexturedTerrain = 4, kShowMobiles = 8, kShowBuildings = 0x10 };
  // Colour indices beside the players' 0 to 7.
  enum : int32_t { kColorHighlight = 8, kColorDead = 9 };

  GSOverheadGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level, bool debug);
  // Deletes the wrapper too, when it still exists.
  ~GSOverheadGameView() override;

  void ShowWizardSpellRanges(bool on);
  bool ShowWizardSpellRanges() const { return mShowRanges != 0; }

  static void SetViewOptions(int32_t bits) { _viewOptions |= bits; }
  void SetViewOptions(int32_t bits, bool on);
  void ClearViewOptions(int32_t bits);
  static int32_t GetViewOptions() { return _viewOptions; }
  static bool HasViewOption(int32_t bits) { return (_viewOptions & bits) != 0; }

  int32_t World2DToViewScale(int32_t distance);
  int32_t GetUnitColor(GenUnit* unit);
  bool ShowUnitInMiniMap(GenUnit* unit);

  void GetViewRect(GenUnit* unit, ZVLRect* rect) override;
  void ReceiveViewMoved(GameView* moved) override;
  using OverheadGameView::UpdateVisibleUnitList;
  void UpdateVisibleUnitList() override;
  void DrawLandscapeInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) override;
  void DrawUnitsInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) override;
  using OverheadGameView::FillLandscapeBuffer;
  void FillLandscapeBuffer(const ZVLRect* r) override;
  void DrawUnitListInRect(ObjList* list, const ZVLRect* rect, URectList* updates) override;

  // The plain map: grey explored cells, black unexplored ones (textures at
  // cell sizes above 2).
  void DrawUntexturedMap(ZVOffport* port, const ZVLRect* origin, const ZVLRect* fill);
  void DrawWizardCastingRanges(ZVOffport* port, const ZVLRect* rect, URectList* list);

  static int32_t _viewOptions;

 private:
  // GetUnitColor with the local player already known.
  int32_t UnitColor(GenUnit* unit, int32_t local);

  int32_t mShowRanges = 0;
};
