// The selection, mini-map and reward-flag cursor modes and the unit rules
// they share.
#include <cstdint>

#include "gamecontroller.h"
#include "gamedesc.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "game_misc_globals.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_descparts.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "gs_player.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "map_support.h"
#include "pathgrid.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kRewardFlagKind = 4;
constexpr int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));
// Every unit search of the modes: the last rectangle hit counts too, with
// a few pixels of slack around each unit.
constexpr uint32_t kSearchFlags = 0x80000030u;
constexpr int32_t kSearchMargin = 4;
constexpr int32_t kHitOnPixel = 0x20;
// Units picked by their rectangle alone.
constexpr int32_t kRectPickedSubType = GEDESC_UNIT_ALT;
// A mode holds the mouse from its press to the release.
constexpr int32_t kTracking = static_cast<int32_t>(0x80000000u);
constexpr int32_t kLeft = 1;
constexpr int32_t kRight = 2;
constexpr int32_t kLeftOrRight = kLeft | kRight;
// Flags placed by double-click are selected on their owner's machine.
constexpr int32_t kSelectNewFlag = 1;
constexpr int32_t kPathCellShift = 4;  // 16 world units a path cell

const char* const kAttackFlagName = "Flag_Attack";
const char* const kExploreFlagName = "Flag_Explore";

// From a press that placed a flag in "Fl00" / "Fl01" until its release.
int32_t sgAttackFlagPlaced = 0;
int32_t sgExploreFlagPlaced = 0;

GS_Cursor& Game(GE_Cursor& cursor) { return static_cast<GS_Cursor&>(cursor); }

bool Playing() { return GameController::Instance()->GetGameState() == GameController::STATE_PLAYING; }

int32_t LocalPlayer() { return GameController::Instance()->GetLocalPlayerNum(); }

int32_t LocalGold() {
  GS_Player* player = GameController::Instance()->GetLocalPlayer();
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : 0;
}

// The engine view of the view that polled the cursor, while playing.
GameView* PlayingView(GS_Cursor& cursor) {
  GSGameView* view = cursor.GetGameView();
  if (view == nullptr || !Playing()) return nullptr;
  return view->GetGameView();
}

char TypeChar(GenUnit* unit, int index) { return static_cast<char>((unit->GetDescID() >> (8 * index)) & 0xFF); }

// Mobile units whose type has "R", "P" or "L" second are never the
// player's to pick, select or flag.
bool IsServantType(GenUnit* unit) {
  const char second = TypeChar(unit, 1);
  return second == 'R' || second == 'P' || second == 'L';
}

bool Gone(GenUnit* unit) { return unit->IsDead() || unit->IsRemoved(); }

// A hit on a visible pixel, or on the rectangle of a unit picked by it.
bool HitCounts(int32_t code, GenUnit* unit) {
  if (code == 0) return false;
  if ((code & kHitOnPixel) != 0) return true;
  GameDescData* desc = unit != nullptr ? unit->GetDescPtr() : nullptr;
  return desc != nullptr && desc->GetSubType() == kRectPickedSubType;
}

// The unit under a display point of the view, kept as the cursor's
// over-unit; the hit code.
int32_t UnitAt(GS_Cursor& cursor, GameView* view, int32_t x, int32_t y, GenUnit** unit) {
  const int32_t code = GS_FindUnitAtDisplayPt(view, x, y, unit, kSearchFlags, kSearchMargin);
  cursor.SetOverUnit(*unit);
  return code;
}

// A unit the local player may select there: a counted hit on a valid
// selection the player sees; else null.
GenUnit* SelectableAt(GS_Cursor& cursor, GameView* view, int32_t x, int32_t y) {
  GenUnit* unit = nullptr;
  const int32_t code = UnitAt(cursor, view, x, y, &unit);
  if (!HitCounts(code, unit) || !CursorTemplate_IsThisUnitAValidSelection(unit)) return nullptr;
  return unit->GetVisibilityPercentage(LocalPlayer()) != 0 ? unit : nullptr;
}

// The point clamped into the level's map; false without a map.
bool ClampToMap(GE_Level* level, ZVPoint& point) {
  Map* map = level != nullptr ? level->GetMap() : nullptr;
  if (map == nullptr) return false;
  map->ClipToWorld2D(&point);
  return true;
}

// An exploration flag at the display point of the view, when the point
// converts; true when one was asked for.
bool ExploreAt(GameView* view, int32_t x, int32_t y, int32_t reward, int32_t createFlags) {
  ZVPoint point;
  if (!view->DisplayToWorld2D(x, y, &point) || !ClampToMap(view->Level(), point)) return false;
  DoCreateRewardFlag(kExploreFlagName, nullptr, point, reward, createFlags);
  return true;
}

// The first pending left or right press, else a left double-click:
// 1 left, 2 right, 3 double-click, 0 none.
constexpr int32_t kDoubleClick = 3;
int32_t PeekInput(int32_t& x, int32_t& y) {
  if (const int32_t button = MSPeekPress(kLeftOrRight, &x, &y, nullptr); button != 0) return button;
  return MSPeekDblPress(kLeft, &x, &y, nullptr) != 0 ? kDoubleClick : 0;
}

// Takes what PeekInput found from the queue.
void TakeInput(int32_t input) {
  int32_t x = 0, y = 0;
  if (input == kDoubleClick)
    MSDblPress(kLeft, &x, &y, nullptr);
  else
    MSPress(input, &x, &y, nullptr);
}

bool TakeRelease() {
  int32_t x = 0, y = 0;
  return MSRelease(kLeftOrRight, &x, &y, nullptr) != 0;
}

void DoubleClickOn(GS_Cursor& cursor, GameView* view, GenUnit* unit, int32_t x, int32_t y) {
  GE_Level* level = view->Level();
  const int32_t local = LocalPlayer();
  if (unit == nullptr) {
    ExploreAt(view, x, y, gExploreReward, kSelectNewFlag);
  } else if (Gone(unit) && unit->GetPlayer() == local) {
    SendDestroyVehicle(level, unit, 0);
  } else if (unit->GetType() == kMessageFlagKind) {
    SendDestroyEventFlag(level, unit, 0);
  } else if (unit->GetType() == kRewardFlagKind && unit->GetPlayer() == local) {
    DoDestroyRewardFlag(level, unit);
  } else if (!Gone(unit) && LocalGold() >= gAttackReward) {
    if (GenUnit* target = FindFlaggableUnitAtPoint(cursor, local, x, y))
      DoCreateRewardFlag(kAttackFlagName, target, target->GetPos2D(), gAttackReward, kSelectNewFlag);
  }
}

// Centres view 0 or 1 of the view controller on the world point under a
// display point of the mini-map.
void MoveViewTo(GameView* map, int32_t x, int32_t y, GameviewController::GAMEVIEW_CHOICE which) {
  GameviewController* controller = gGameviewControllerInstance;
  GSGameView* target = controller != nullptr ? controller->FindID(static_cast<uint32_t>(which)) : nullptr;
  GameView* engine = target != nullptr ? target->GetGameView() : nullptr;
  if (engine == nullptr) return;
  const LongPoint at = map->DisplayPtToViewPt(x, y);
  int32_t wx = at.x, wy = at.y;
  map->ViewToWorld2D(&wx, &wy);
  netVec3 pos;
  Map* terrain = map->Level() != nullptr ? map->Level()->GetMap() : nullptr;
  if (terrain != nullptr) {
    pos = terrain->World2DToWorld(ZVPoint{wx, wy});
  } else {
    pos.x = Map::World2DToWorld_Static(wx);
    pos.y = Map::World2DToWorld_Static(wy);
  }
  engine->ViewPos(pos, 1);
  if (which == GameviewController::GAMEVIEW_MINI) engine->SetTrack(0);
}

// What a left press in a reward-flag mode did: asked for a flag, and
// holds the mouse until the release.
struct FlagPress {
  bool placed;
  bool track;
};
using FlagPressProc = FlagPress (*)(GS_Cursor& cursor, GameView* view, int32_t x, int32_t y);

// The reward-flag modes' input. The mode ends (true) on the release after
// a press that placed a flag, and at once on a right press; a left press
// that places nothing leaves it in force.
bool FlagModeAction(GE_Cursor& c, int32_t& placed, FlagPressProc leftPress) {
  GS_Cursor& cursor = Game(c);
  GameView* view = PlayingView(cursor);
  if (view == nullptr) return false;
  if (cursor.GetTrackingState() != 0) {
    if (!TakeRelease()) return false;
    const bool ended = placed != 0;
    placed = 0;
    cursor.SetTrackingState(0);
    return ended;
  }
  int32_t x = 0, y = 0;
  const int32_t button = MSPeekPress(kLeftOrRight, &x, &y, nullptr);
  if (button == 0 || !view->IsPointInView(x, y)) return false;
  TakeInput(button);
  if (button == kRight) {
    placed = 0;
    cursor.SetTrackingState(0);
    return true;
  }
  const FlagPress press = leftPress(cursor, view, x, y);
  if (press.placed) placed = 1;
  if (press.track) cursor.SetTrackingState(kTracking);
  return false;
}

FlagPress AttackFlagPress(GS_Cursor& cursor, GameView*, int32_t x, int32_t y) {
  GenUnit* target = FindFlaggableUnitAtPoint(cursor, LocalPlayer(), x, y);
  if (target != nullptr) DoCreateRewardFlag(kAttackFlagName, target, target->GetPos2D(), cursor.GetCost(), 0);
  return {target != nullptr, true};
}

// Only a point on the ground holds the mouse.
FlagPress ExploreFlagPress(GS_Cursor& cursor, GameView* view, int32_t x, int32_t y) {
  const bool placed = ExploreAt(view, x, y, cursor.GetCost(), 0);
  return {placed, placed};
}

}  // namespace

// ---- unit rules

bool CursorTemplate_IsThisUnitAValidSelection(GenUnit* unit) {
  if (unit == nullptr) return false;
  if (unit->IsBuilding(false)) return !Gone(unit);
  if (unit->IsVehicle()) return !IsServantType(unit);
  return unit->GetType() == kRewardFlagKind || unit->GetType() == kMessageFlagKind;
}

bool CursorTemplate_CanHighlight(GenUnit* unit) {
  if (!CursorTemplate_IsThisUnitAValidSelection(unit)) return false;
  auto* gs = dynamic_cast<GSUnit*>(unit);
  if (gs == nullptr) return false;
  if (BuildingDesc* b = gs->GetGSBuildingDesc()) return (b->flags & BuildingDesc::kHighlightable) != 0;
  if (VehicleDesc* v = gs->GetGSVehicleDesc()) return (v->flags & VehicleDesc::kHighlightable) != 0;
  return false;
}

bool CursorTemplate_IsThisAValidVehicle(GenUnit* unit) {
  if (unit == nullptr || !unit->IsVehicle() || IsServantType(unit)) return false;
  const char first = TypeChar(unit, 0);
  return first == 'A' || first == 'B';
}

GenUnit* IsUnitFlaggable(int32_t player, GenUnit* unit) {
  if (unit == nullptr) return nullptr;
  bool qualifies = false;
  if (unit->IsBuilding(false))
    qualifies = !Gone(unit);
  else if (CursorTemplate_IsThisAValidVehicle(unit))
    qualifies = !VehicleRec::IsReallyAGroundObject(unit->GetDescID());
  if (!qualifies || unit->GetAttribDef(ATTRIB_NotFlaggable, 0) != 0) return nullptr;
  // One attack flag per player and target.
  if (AttackFlagPresent(unit->GetLevel(), player, unit->GetID()) != 0) return nullptr;
  return unit;
}

int32_t GS_FindUnitAtDisplayPt(GameView* view, int32_t x, int32_t y, GenUnit** unit, uint32_t searchFlags,
                               int32_t margin) {
  GenUnit* found = nullptr;
  const int32_t code = view != nullptr ? view->FindUnitAtDisplayPt(x, y, &found, searchFlags, margin) : 0;
  if (found != nullptr) {
    // A clone stands for its parent (which may be gone); a child other
    // than a flag for the unit it belongs to.
    const uint32_t cloneParent = static_cast<uint32_t>(found->GetAttribDef(ATTRIB_CloneParentID, 0));
    if (cloneParent != 0) {
      found = found->GetLevel() != nullptr ? found->GetLevel()->FindUnitID(cloneParent) : nullptr;
    } else if (found->GetType() != kRewardFlagKind && found->GetType() != kMessageFlagKind &&
               found->GetParentID() != 0) {
      found = found->GetParentID_Deref();
    }
  }
  if (unit != nullptr) *unit = found;
  return code;
}

GenUnit* FindFlaggableUnitAtPoint(GS_Cursor& cursor, int32_t player, int32_t x, int32_t y) {
  GSGameView* view = cursor.GetGameView();
  GameView* engine = view != nullptr ? view->GetGameView() : nullptr;
  if (engine == nullptr || !engine->IsPointInView(x, y)) return nullptr;
  GenUnit* unit = nullptr;
  const int32_t code = UnitAt(cursor, engine, x, y, &unit);
  if (!HitCounts(code, unit)) return nullptr;
  // A clone whose parent is gone resolves to no unit: nothing to flag.
  if (unit == nullptr) return nullptr;
  return IsUnitFlaggable(player, unit);
}

void DoCreateRewardFlag(const char* flagTypeName, GenUnit* target, ZVPoint point, int32_t reward,
                        int32_t createFlags) {
  GameDescData* type = gpUnitTypeList != nullptr ? gpUnitTypeList->FindName(flagTypeName) : nullptr;
  if (type == nullptr) {
    WriteErrLog("Reward flag not placed: no unit type \"%s\"\r\n", flagTypeName != nullptr ? flagTypeName : "");
    return;
  }
  GE_Level* level = gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr;
  PathGrid* grid = level != nullptr ? level->GetPathGrid() : nullptr;
  if (grid == nullptr || !grid->PointInGrid(point.x >> kPathCellShift, point.y >> kPathCellShift)) {
    WriteErrLog("Reward flag not placed: (%d, %d) is off the path grid\r\n", static_cast<int>(point.x),
                static_cast<int>(point.y));
    return;
  }
  const uint32_t targetID = target != nullptr ? target->GetID() : 0;
  SendCreateRewardFlag(level, static_cast<int32_t>(type->GetID()), 0, point, LocalPlayer(), createFlags, targetID,
                       reward);
}

// ---- selection

int GetSelectionCursorState(GE_Cursor& c) {
  GS_Cursor& cursor = Game(c);
  int state = 0;
  GenUnit* unit = nullptr;
  GameView* view = PlayingView(cursor);
  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  if (view != nullptr && view->IsPointInView(x, y)) {
    const int32_t code = UnitAt(cursor, view, x, y, &unit);
    if (HitCounts(code, unit) && CursorTemplate_IsThisUnitAValidSelection(unit) &&
        unit->GetVisibilityPercentage(LocalPlayer()) != 0)
      state = 2;
  }
  GameController::Instance()->UnitHighlighted(CursorTemplate_CanHighlight(unit) ? unit : nullptr, 0, true);
  return state;
}

bool SelectionCursorAction(GE_Cursor& c, bool) {
  GS_Cursor& cursor = Game(c);
  GameView* view = PlayingView(cursor);
  if (view == nullptr) return false;
  if (cursor.GetTrackingState() != 0) {
    if (TakeRelease()) cursor.SetTrackingState(0);
    return false;
  }
  int32_t x = 0, y = 0;
  const int32_t input = PeekInput(x, y);
  if (input == 0 || !view->IsPointInView(x, y)) return false;
  GenUnit* unit = SelectableAt(cursor, view, x, y);
  TakeInput(input);
  if (input == kDoubleClick) {
    DoubleClickOn(cursor, view, unit, x, y);
  } else if (input == kLeft) {
    if (unit != nullptr) {
      GameController::Instance()->UnitSelected(unit, true);
      cursor.SetTrackingState(kTracking);
    }
  } else {
    GameController::Instance()->UnitDeselected();
    cursor.SetTrackingState(0);
  }
  return false;
}

// ---- mini-map

bool MapCursorAction(GE_Cursor& c, bool) {
  GS_Cursor& cursor = Game(c);
  GameView* view = PlayingView(cursor);
  if (view == nullptr) return false;
  int32_t x = 0, y = 0;
  if (cursor.GetTrackingState() == 0) {
    const int32_t input = PeekInput(x, y);
    if (input == 0 || !view->IsPointInView(x, y)) return false;
    TakeInput(input);
    if (input == kDoubleClick) {
      ExploreAt(view, x, y, gExploreReward, kSelectNewFlag);
      return false;
    }
    cursor.SetTrackingState(kTracking);
    MoveViewTo(view, x, y, input == kLeft ? GameviewController::GAMEVIEW_MAIN : GameviewController::GAMEVIEW_MINI);
    return false;
  }
  if (TakeRelease()) {
    cursor.SetTrackingState(0);
    return false;
  }
  MSPos(&x, &y);
  if (!view->IsPointInView(x, y)) return false;
  const int32_t held = MSDown();
  if (held == kLeft) MoveViewTo(view, x, y, GameviewController::GAMEVIEW_MAIN);
  if (held == kRight) MoveViewTo(view, x, y, GameviewController::GAMEVIEW_MINI);
  return false;
}

// ---- reward flags

int AttackRFlagGetCursorState(GE_Cursor& c) {
  GS_Cursor& cursor = Game(c);
  if (cursor.GetCost() > LocalGold()) return 2;
  if (PlayingView(cursor) == nullptr) return 1;
  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  return FindFlaggableUnitAtPoint(cursor, LocalPlayer(), x, y) != nullptr ? 0 : 1;
}

bool AttackRFlagCursorAction(GE_Cursor& c, bool) {
  return FlagModeAction(c, sgAttackFlagPlaced, AttackFlagPress);
}

int ExploreRFlagGetCursorState(GE_Cursor& c) { return Game(c).GetCost() > LocalGold() ? 1 : 0; }

bool ExploreRFlagCursorAction(GE_Cursor& c, bool) {
  return FlagModeAction(c, sgExploreFlagPlaced, ExploreFlagPress);
}
