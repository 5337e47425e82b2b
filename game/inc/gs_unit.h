#pragma once
// GSUnit: the game's unit, the common base of every kind the game puts on
// a level (VehicleRec, BuildingRec, TerrainFeatureRec, RewardFlagRec,
// MessageFlagRec, ConstructionDummyRec). On top of the isometric engine
// unit it adds the game's reaction to attribute changes (death, rewards,
// building stages), rates that honour the unit's modifiers, overlays that
// stack over their parent, speed-trail clones, and removal with the
// player's morgue, statistics and notices.
//
// Virtual operations: the engine's overrides keep the engine's slot order;
// the game's own ones are appended after them in a fixed order that the
// kinds override.
//
// Ownership: a unit belongs to its level, which makes it through the
// factory (GS_AllocEmptyUnit behind GS_Level::AllocEmptyUnit) and deletes
// it after Dealloc. Game logic thread only.

#include <cstdint>

#include "gltextbox.h"
#include "isogenunit.h"
#include "zvrect.h"
#include "zvstring.h"

class BuildingDesc;
class FlagBitmap;
class GameView;
class VehicleDesc;

// gsFlags bits: caches the draw pass rebuilds only after a change.
enum : int32_t {
  GSUNIT_NAME_VALID = 0x1,   // the name label is up to date
  GSUNIT_HPBAR_VALID = 0x2,  // hpBarRect is up to date
};

class GSUnit : public IsoGenUnit {
 public:
  GSUnit(GE_Level* level, int32_t kind);

  // ---- engine operations, in slot order
  ~GSUnit() override;
  // Clears the caches, draws the facing (one shared draw unless local-only)
  // and, unless restoring, sets the attributes up.
  bool SetupData(bool restoring) override;
  // The team of the unit's player in the current level's assignments.
  int32_t GetTeam() override;
  void SetTeam(int32_t team) override;
  // Morgue and statistics for heroes and henchmen, then the notices.
  void Dealloc() override;
  // A reward or message flag is as visible as its parent.
  int32_t GetVisibilityPercentage(int32_t player) override;
  // Strict: a treasure chest is no building.
  bool IsBuilding(bool strict) override;
  bool IsTerrainFeature() override;
  bool IsHostile(GenUnit* other) override;
  bool CanMove() override;
  // The hit-point bar first; at scale 1.0 also the engine's overlay (when
  // the level has no underlay 1) and the name label.
  void DrawOverlay(GameView* view, int32_t pass) override;
  // Size 0: the description's bitmap; otherwise the unit's own, rebuilt
  // when the size changes.
  const FlagBitmap* GetFootprintPolyBitmap(int32_t size) override;
  // The engine's overlay (unless the level has underlay 1), the bar's
  // frame and the name label, in view coordinates.
  bool GetOverlayEnclosingRect(ZVLRect* rect) override;
  // A building shows its display set again; other units as the engine.
  void ActionComplete(OrderEntry* order) override;
  bool GetActionIMAGID(ActionDesc* action, uint32_t* setID) override;
  int32_t GetActionRate(ActionDesc* action) override;
  using GenUnit::AlterAttribute;
  void AlterAttribute(uint32_t id, int32_t value) override;
  void SetOverlayPos(uint32_t hotSpot, netVec3* relative) override;
  int32_t GetAnimationRate(int32_t part, uint32_t unused) override;
  int32_t GetMoveRate() override;
  int32_t GetTurnRate() override;
  OrderStack* CreateOrderStack(int32_t index) override;

  // ---- the game's own operations, in slot order
  virtual bool IsSelectable();
  virtual bool CountsAsHero();
  virtual bool IsPlaceholder();
  // Poison and healing; the mobile units and buildings apply them.
  virtual void PeriodicHPDelta(int32_t a, int32_t b, int32_t c);
  virtual ZVString GetName();
  virtual void SetOverideName(const ZVString& name);
  virtual bool IsOpenChest();
  // Snaps the unit to the terrain again; bit 0 of flags clears the units
  // under a building. Answers 1.
  virtual int32_t CommonSetup(int32_t size, int32_t flags);
  virtual void RecalcFootprintPolyBitmap();
  // The footprint in path cells widened by grow on every side, in world
  // units (16 a path cell).
  virtual void GetUnderlayGridRect(ZVLRect* out, int32_t grow);
  virtual BuildingDesc* GetGSBuildingDesc();
  virtual VehicleDesc* GetGSVehicleDesc();
  // Rebuilds the name label when its cache bit is clear: "name (level)"
  // above level 0, a building's long name when it has none; centred on
  // the footprint and ending 12 below its bottom, in view units.
  virtual void UpdateNameTextBox();
  // The bar's filled part and its frame in view coordinates; the bar is
  // rebuilt only after its cache bit was cleared.
  virtual void GetHPBar(ZVLRect* bar, ZVLRect* frame);

  // ---- the upgrade button
  // Whether the building may go to its next stage now: 0 yes, 1 not yet,
  // 2 not built yet, 3 never (no building, no next stage or the next
  // stage disabled); text takes the in-game string that says why.
  int32_t CheckUpgrade(ZVString& text);
  // The upgrade button's tooltip; 0 and text untouched for a unit that is
  // not a building.
  int32_t GetUpgradeTooltip(ZVString& text);

  // ---- queries
  // The first unit this one is attached to that is not a reward flag.
  GSUnit* GetMajorParent();
  // The reward flag this unit is attached to.
  GSUnit* GetTargetFlag();
  bool IsDamaged();
  // 2 or 3 from the type's fourth character, else 1.
  int32_t GetUnitLevel() const;
  int32_t GetGSFlags() const { return gsFlags; }
  void SetGSFlags(int32_t flags) { gsFlags = flags; }
  int32_t MiniMap_GetImageFrame() const { return miniMapImageFrame; }
  void MiniMap_SetImageFrame(int32_t frame) { miniMapImageFrame = frame; }
  const ZVString& GetOverrideName() const { return overrideName; }
  // The label as UpdateNameTextBox left it.
  const GLTextBox& GetNameTextBox() const { return nameTextBox; }
  GLTextBox& NameTextBox() { return nameTextBox; }

  // ---- changes
  // Turns the unit into another type; resetData sets its attributes anew.
  void ChangeType(uint32_t type, bool resetData);
  // count followers of kind 1 and the unit's own type, each following the
  // one in front of it at speed.
  void CreateClones(int32_t count, int32_t speed);
  // Marks the head of the trail for removal; the rest follow it out.
  void DeleteClones();
  bool HasClones();
  // A clone's fade: kind 5 from the parent's own level (0 without a fade)
  // towards 10 along the trail of count, index counted from the parent.
  void SetCloneDrawEffect(GSUnit* parent, int32_t count, int32_t index);
  // The same from the clone's parent, count and index attributes.
  void SetCloneDrawEffect();

 protected:
  int32_t miniMapImageFrame = 0;
  ZVLRect hpBarRect{0, 0, 0, 0};  // filled part of the bar, relative to the view position
  int32_t gsFlags = 0;
  ZVString overrideName;
  GLTextBox nameTextBox;  // the name label, laid out in view units
  FlagBitmap* footprintBitmap = nullptr;  // own, or the description's while borrowed
  int32_t footprintBitmapSize = -1;
  bool footprintBitmapBorrowed = false;

 private:
  // The reward part of AlterAttribute.
  void ChangeReward(int32_t value);
  // Rounds a rate to the game tick per frame; never below 1.
  static int32_t RoundRate(int32_t rate);
  // The first child of the unit's own description type (the trail's head).
  GenUnit* FindCloneHead();
};

// The game's unit factory: the class of the kind with the type and kind
// set (kind 7, the off-map lair, is a BuildingRec whose kind reads 7); null
// for any other kind. GS_Level::AllocEmptyUnit answers this.
GenUnit* GS_AllocEmptyUnit(GE_Level* level, int32_t kind, uint32_t descID);

// The first stage of a building's upgrade chain (at most three stages). A
// type that is missing, not a building or in a longer chain is answered
// itself, with a log line: data and scripts reach this.
uint32_t GetBaseBuildingType(uint32_t type);

// The display name: flag bit 0 the base building's name, bit 1 upper
// case, bit 2 skips the unit's own name. Empty for a null unit.
ZVString GS_Unit_GetName(GenUnit* unit, uint32_t flags);

// Sets up a unit the map generator placed (not a particle system): its
// data, and a building's stages and full hit points without notices.
void GS_Editor_SetupUnit(GSUnit* unit);
