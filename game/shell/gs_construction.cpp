// Building placement: the placement ghost following the mouse, the site
// test, and the "Drag" and "Move" (rangers' camp) cursor modes.
//
// The ghost lives in the level's drag-unit slot, outside every unit list
// and off the path grid (its grid cell is only written, never entered), so
// it neither blocks nor uncovers anything. The script that may veto a site
// is bound once per placement and its arguments are queued once; each pass
// runs it only after every cheaper test has passed.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "builddependencies.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "ge_interface.h"
#include "ge_level.h"
#include "ge_soundmanager.h"
#include "ge_unit.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gpldispatcherhandle.h"
#include "gs_buildswitch.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_gameview.h"
#include "gs_messagefeed.h"
#include "gs_player.h"
#include "gs_shellservices.h"
#include "gs_unitkinds.h"
#include "map_support.h"
#include "pathgrid.h"
#include "unitimg.h"
#include "urectlist.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvoffportmanager.h"
#include "zvstrtbl.h"

int32_t sgConstructBlockedReason = 0;

namespace {

constexpr uint32_t kDrag = ZVMakeID("Drag");
constexpr uint32_t kMove = ZVMakeID("Move");
constexpr uint32_t kSele = ZVMakeID("Sele");
// The one building whose ghost leaves marks the view does not redraw.
constexpr uint32_t kRedrawnOnPlacement = ZVMakeID("ABM1");
constexpr uint32_t kGhostSet = 80;
constexpr int32_t kParked = -1000;  // far off the map until the mouse is over the view
constexpr int32_t kButtonLeft = 1;
constexpr int32_t kButtonRight = 2;
constexpr int32_t kPlacedByPlayer = 1;
constexpr int32_t kMoveCampAction = 0;
// Draw-effect words: no effect, and effect 1 (the refusal tint).
constexpr uint32_t kGhostFree = 0x000000FFu;
constexpr uint32_t kGhostRefused = 0x010000FFu;
// Occupancy: every other unit of an overlapping layer, then living
// buildings within the margin; terrain features never block.
constexpr uint32_t kCollideAnyUnit = COLLIDE_IGNORE_TERRAIN_FEATURES | COLLIDE_ALL;
constexpr uint32_t kCollideBuildings = COLLIDE_IGNORE_TERRAIN_FEATURES | COLLIDE_BUILDINGS;

constexpr uint32_t kRefusalColour = 0x8000FF00u;

enum : int32_t {
  kTaken = 1,
  kUnseen = 2,
  kScriptSaidNo = 4,
  kDependencies = 5,
  kDisabled = 6,
  kPlaceholderPending = 7,
};

// Bound to "CanIBuildThisBuilding" for the placement under way; null when
// none is.
GplDispatcherHandle* gsCanBuildHereScript = nullptr;
int32_t sgCanBuildHereResult = 0;
int32_t sgCanBuildHereEnabled = 0;

GS_Cursor* Cursor(GE_Cursor& cursor) { return static_cast<GS_Cursor*>(&cursor); }

GE_Level* LevelOf(GSGameView* view) {
  GameView* engine = view != nullptr ? view->GetGameView() : nullptr;
  return engine != nullptr ? engine->Level() : nullptr;
}

int32_t LocalPlayer() { return GameController::Instance()->GetLocalPlayerNum(); }

void InvalidateInterface() {
  if (GE_Interface* gi = GE_GetInterface()) gi->Invalidate(nullptr, gDrawPage);
}

void RecalcBuildingRects(GE_Level* level) {
  if (GEUnitList* buildings = level->UnitList(GS_LIST_BUILDINGS)) buildings->RecalcRects();
}

// Moves the ghost to a 2D world point without entering the path grid.
void PlaceGhost(GenUnit* ghost, ZVPoint at) {
  ghost->SetDetachedPos(at);
  ghost->ForceGridPos({at.x / 16, at.y / 16});
}

bool IsBuildingType(uint32_t type) { return (type & 0xFFFFu) == (ZVMakeID("AB  ") & 0xFFFFu); }

// A new ghost of the type on the level: image set 80 when the image has
// it, the local player's, with its script agent. A type without a unit
// description still gives one, without an image.
template <typename Kind>
GenUnit* CreateFreeUnit(GE_Level* level, uint32_t type) {
  GenUnit* unit = new Kind(level, 0);
  if (unit->AttachDesc(type)) {
    if (UnitIMG* image = unit->GetIMG()) {
      image->Initialize(kGhostSet);
      if (!image->DisplaySetAvailable(kGhostSet) && image->GetBaseIMAG() != nullptr)
        image->SetDisplaySet(image->GetBaseIMAG()->GetSetIDIndexed(0), 1);
    }
  }
  unit->SetPlayer(LocalPlayer());
  unit->SetupAI(true);
  return unit;
}

ZVString RefusalText(int32_t code, bool campMove) {
  GameController* game = GameController::Instance();
  int32_t string = 67;
  switch (code) {
    case kTaken: string = 63; break;
    case kUnseen: string = 64; break;
    case kScriptSaidNo:
      if (!campMove) {
        // The script names its own text by number; 66 when it has none.
        ZVStrTbl* table = GetGplAI_Imp()->GetAIStringTable();
        if (const ZVString* said = table != nullptr ? table->GetIndexed(sgCanBuildHereResult) : nullptr) return *said;
        string = 66;
      }
      break;
    case kDependencies: string = campMove ? 67 : 68; break;
    case kDisabled: string = campMove ? 67 : 69; break;
    case kPlaceholderPending: string = campMove ? 67 : 70; break;
    default: break;
  }
  return game->GetInGameString(string);
}

// The refusal sound and the reason, on this machine only.
void Refuse(int32_t code, bool campMove) {
  GE_SoundManager::Instance()->PlayLocal(ZVMakeID("ER01"), ZVMakeID("EBE0"), false, nullptr);
  const ZVString text = RefusalText(code, campMove);
  GS_FeedColorChange(1, kRefusalColour, 0xFFu);
  GS_FeedText(&text, -1, true);
}

// The fog test: false when too little of the footprint's cells (inclusive
// corners, in map cells) is revealed to the local player.
bool EnoughRevealed(Map* map, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const int32_t percent = GplExpressionHandle(ZVString("#construction_minpercent_notblocked")).GetIntegerResult();
  const int64_t wanted = int64_t{percent} * 65536 / 100;
  const double x1 = static_cast<double>(left) / 32, x2 = static_cast<double>(right) / 32;
  const double y1 = static_cast<double>(top) / 32, y2 = static_cast<double>(bottom) / 32;
  const int64_t area = static_cast<int64_t>(x2 - x1 + 1) * static_cast<int64_t>(y2 - y1 + 1);
  const uint32_t mask = 1u << (LocalPlayer() & 31);
  int64_t hidden = 0;
  for (double fx = x1; fx <= x2; fx += 1.0)
    for (double fy = y1; fy <= y2; fy += 1.0) {
      const LongPoint cell{static_cast<int32_t>(std::floor(fx)), static_cast<int32_t>(std::floor(fy))};
      if (!map->IsCellRevealed(&cell, mask)) ++hidden;
    }
  // A footprint of no cells has nothing hidden.
  if (area <= 0) return true;
  return 65536 - hidden * 65536 / area >= wanted;
}

// The cell of a world coordinate, rounding down: a footprint reaching past
// the top or left edge lies off the map like one past the other two.
int64_t CellOf(int64_t world) { return world >= 0 ? world / 32 : -((-world + 31) / 32); }

// Pushes the press of the button out of the queue.
void TakePress(int32_t button) {
  int32_t x = 0, y = 0, modifiers = 0;
  MSPress(button, &x, &y, &modifiers);
}

// The press of the button, when one is pending; it stays queued.
bool PeekPress(int32_t button, int32_t* x, int32_t* y) {
  int32_t modifiers = 0;
  return MSPeekPress(button, x, y, &modifiers) == button;
}

}  // namespace

int32_t GetConstructUnitBlocked() { return sgConstructBlockedReason != 0 ? 1 : 0; }

bool StartConstructionDragUnit(GE_Level* level, unsigned long type) {
  // A start without a cancel before it would leave the earlier handle
  // behind.
  delete gsCanBuildHereScript;
  gsCanBuildHereScript = new GplDispatcherHandle(ZVString("CanIBuildThisBuilding"));
  if (!CreateConstructDragUnit(level, type)) return false;

  GenUnit* ghost = level->GetDragUnit();
  gsCanBuildHereScript->ClearArguments();
  ZVIDDependencyList needed;
  if (!BuildDependencies_GetTable()->GetDependencies(static_cast<uint32_t>(type), needed)) {
    sgCanBuildHereEnabled = 0;
    return true;
  }
  sgCanBuildHereEnabled = 1;
  gsCanBuildHereScript->QueueArgument_u(ghost);
  RWTValOrderedVector<GenUnit*> existing;
  if (GEUnitList* buildings = level->UnitList(GS_LIST_BUILDINGS)) {
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(buildings->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i) {
      GenUnit* unit = (*units)[i];
      for (size_t d = 0; d < needed.entries(); ++d)
        if (unit->GetDescID() == needed[d]) existing.append(unit);
    }
  }
  gsCanBuildHereScript->QueueArgument_lu(existing);
  return true;
}

bool CreateConstructDragUnit(GE_Level* level, unsigned long type) {
  auto* gsLevel = dynamic_cast<GS_Level*>(level);
  if (gsLevel == nullptr) return false;
  // One ghost per level: an earlier one left by a start without a cancel
  // goes first.
  DisposeConstructDragUnit(level);
  // The ghost's agent takes the drag unit's number and none of the
  // sequence every machine shares.
  GplAI::classState |= GplAI::AI_DRAG_UNIT;
  GenUnit* ghost = CreateFreeUnit<ConstructionDummyRec>(level, static_cast<uint32_t>(type));
  gsLevel->SetDragUnit(ghost);
  if (ghost != nullptr) {
    PlaceGhost(ghost, {kParked, kParked});
    RecalcBuildingRects(level);
  }
  GplAI::classState &= ~uint32_t{GplAI::AI_DRAG_UNIT};
  return ghost != nullptr;
}

void DisposeConstructDragUnit(GE_Level* level) {
  auto* gsLevel = dynamic_cast<GS_Level*>(level);
  GenUnit* ghost = gsLevel != nullptr ? gsLevel->GetDragUnit() : nullptr;
  if (ghost == nullptr) return;
  gsLevel->SetDragUnit(nullptr);
  ghost->Dealloc();
  RecalcBuildingRects(level);
}

void SnapToPathCell(GenUnit*, int32_t& x, int32_t& y) {
  x = x / 16 * 16;
  y = y / 16 * 16;
}

void CheckConstructionSite(GSGameView* view, GE_Level* level, int x, int y, bool campMove) {
  GameView* engine = view != nullptr ? view->GetGameView() : nullptr;
  GenUnit* ghost = level != nullptr ? level->GetDragUnit() : nullptr;
  if (engine == nullptr || ghost == nullptr) return;
  if (!engine->IsPointInView(x, y)) {
    // The last verdict stays in force while the mouse is elsewhere.
    PlaceGhost(ghost, {kParked, kParked});
    return;
  }
  ZVPoint at;
  if (!engine->DisplayToWorld2D(x, y, &at)) at = ghost->GetPos2D();
  SnapToPathCell(ghost, at.x, at.y);
  PlaceGhost(ghost, at);
  ghost->UpdatePosition();

  int32_t& code = sgConstructBlockedReason;
  code = 0;
  auto* gsLevel = dynamic_cast<GS_Level*>(level);
  const uint32_t type = ghost->GetDescID();
  if (!campMove) {
    if (!sgAllBuildingsBuildable && IsBuildingType(type) && gsLevel != nullptr) {
      ZVIDDependencyList missing;
      if (gsLevel->IsUnitTypeDisabled(type)) code = kDisabled;
      else if (!gsLevel->CheckDependencies(LocalPlayer(), type, missing)) code = kDependencies;
    }
    if (code == 0 && gsLevel != nullptr && gsLevel->GS_CheckFlags(GSLEVEL_PLACEHOLDER) != 0)
      code = kPlaceholderPending;
    if (code != 0) return;
  }

  const ZVLRect foot = ghost->GetFootprintRect();
  const int64_t left = int64_t{foot.left} + at.x, top = int64_t{foot.top} + at.y;
  const int64_t right = int64_t{foot.right} + at.x, bottom = int64_t{foot.bottom} + at.y;
  Map* map = level->GetMap();
  const auto inMap = [map](int64_t column, int64_t row) {
    return column >= 0 && column < map->CellColumnCount() && row >= 0 && row < map->CellRowCount();
  };
  if (map == nullptr || !inMap(CellOf(left), CellOf(top)) || !inMap(CellOf(right), CellOf(bottom))) {
    code = kUnseen;
    return;
  }
  if (!EnoughRevealed(map, left, top, right, bottom)) {
    code = kUnseen;
    return;
  }

  const ZVPoint cell{at.x / 16, at.y / 16};
  PathGrid* grid = level->GetPathGrid();
  if (grid == nullptr || grid->UnitBlocked(ghost, cell, kCollideAnyUnit, 0) ||
      grid->UnitBlocked(ghost, cell, kCollideBuildings, GSConstructData::Instance()->constructMargin)) {
    code = kTaken;
    return;
  }

  if (!campMove && sgCanBuildHereEnabled != 0 && gsCanBuildHereScript != nullptr) {
    gsCanBuildHereScript->Run();
    sgCanBuildHereResult = gsCanBuildHereScript->GetReturnValue();
    if (sgCanBuildHereResult != 0) code = kScriptSaidNo;
  }
}

namespace {

// One pass of a placement mode: a right press cancels (1); a left press
// over the view is refused with its reason (0) or ends the mode and sends
// what send sends for the ghost (1); a left press elsewhere stays queued
// (0); without a press the site under the mouse is tested (0). The camp's
// price is taken when the move happens, on its frame: a cancel has nothing
// to give back.
int32_t PlacementPass(GS_Cursor* cursor, GSGameView* view, GE_Level* level, bool campMove,
                      const std::function<void(GenUnit*)>& send) {
  int32_t x = 0, y = 0;
  if (PeekPress(kButtonRight, &x, &y)) {
    TakePress(kButtonRight);
    CancelConstructDrag(level);
    if (campMove) cursor->SetTargetUnitID(0);
    return 1;
  }
  if (PeekPress(kButtonLeft, &x, &y)) {
    GameView* engine = view->GetGameView();
    if (!engine->IsPointInView(x, y)) return 0;
    TakePress(kButtonLeft);
    // The verdict in force may be of another site: the pointer can reach
    // the view and press within one pass, while the ghost still stands
    // parked or elsewhere. Judged by that verdict, the press would send a
    // building the site under it refuses, which then comes to nothing
    // without a word; so the site under the press is tested first.
    ZVPoint at;
    GenUnit* placed = level->GetDragUnit();
    const bool tested = placed != nullptr && engine->DisplayToWorld2D(x, y, &at) &&
                        placed->GetPos2D() == ZVPoint{at.x / 16 * 16, at.y / 16 * 16};
    if (!tested) CheckConstructionSite(view, level, x, y, campMove);
    if (sgConstructBlockedReason != 0) {
      Refuse(sgConstructBlockedReason, campMove);
      return 0;
    }
    GenUnit* ghost = level->GetDragUnit();
    // Nothing left to place (the ghost was taken meanwhile): the mode ends.
    if (ghost == nullptr) {
      CancelConstructDrag(level);
      return 1;
    }
    cursor->SetTrackingState(0);
    cursor->SetToTemplate(kSele, false);
    send(ghost);
    DisposeConstructDragUnit(level);
    InvalidateInterface();
    return 1;
  }
  MSPos(&x, &y);
  CheckConstructionSite(view, level, x, y, campMove);
  return 0;
}

}  // namespace

int32_t CheckConstructionDragUnit(GSGameView* view) {
  GS_Cursor* cursor = GS_Cursor::Instance();
  GE_Level* level = LevelOf(view);
  if (cursor->GetCurrentTemplateID() != kDrag || level == nullptr) return 0;
  if (GenUnit* ghost = level->GetDragUnit()) ghost->Show(true);
  return PlacementPass(cursor, view, level, false, [level](GenUnit* ghost) {
    if (ghost->GetDescID() == kRedrawnOnPlacement) ghost->Invalidate();
    ZVAttribList attributes;
    attributes.Insert(ATTRIB_HP, 1);
    SendCreateBuilding(level, static_cast<int32_t>(ghost->GetDescID()), kGhostSet, ghost->GetPos2D(), LocalPlayer(),
                       kPlacedByPlayer, GSConstructData::Instance()->constructMargin, attributes);
  });
}

int32_t CheckMoveRangersCamp(GSGameView* view) {
  GS_Cursor* cursor = GS_Cursor::Instance();
  GE_Level* level = LevelOf(view);
  if (cursor->GetCurrentTemplateID() != kMove || level == nullptr) return 0;
  return PlacementPass(cursor, view, level, true, [cursor](GenUnit* ghost) {
    SendGuildAction(kMoveCampAction, cursor->GetTargetUnitID(), ghost->GetPos2D());
  });
}

int GetDragDropCursorState(GE_Cursor& c) {
  GS_Cursor* cursor = Cursor(c);
  GE_Level* level = LevelOf(cursor->GetGameView());
  GenUnit* ghost = level != nullptr ? level->GetDragUnit() : nullptr;
  if (ghost == nullptr) return 0;
  int32_t cost = 0;
  FigureCost(LocalPlayer(), static_cast<int32_t>(ghost->GetDescID()), &cost, 0, false);
  cursor->SetCost(cost);
  GS_Player* local = GameController::Instance()->GetLocalPlayer();
  return local != nullptr && cost > local->Balance(ATTRIB_TotalGold) ? 2 : 0;
}

bool DragDropCursorAction(GE_Cursor& c, bool) { return CheckConstructionDragUnit(Cursor(c)->GetGameView()) != 0; }

// Leaving "Drag" for another mode only hides the ghost; the next pass of
// "Drag" shows it again.
void ConstructionCursor_Cleanup(GE_Cursor& c) {
  GE_Level* level = LevelOf(Cursor(c)->GetGameView());
  if (GenUnit* ghost = level != nullptr ? level->GetDragUnit() : nullptr) ghost->Show(false);
}

int GetMoveCampCursorState(GE_Cursor&) { return 0; }

bool MoveRangersCampCursorAction(GE_Cursor& c, bool) { return CheckMoveRangersCamp(Cursor(c)->GetGameView()) != 0; }

bool CancelConstructDrag(GE_Level* level) {
  bool wasPlacing = false;
  if (auto* cursor = dynamic_cast<GS_Cursor*>(GE_Cursor::InstanceIfAny())) {
    const uint32_t mode = cursor->GetCurrentTemplateID();
    if (mode == kDrag || mode == kMove) {
      wasPlacing = true;
      cursor->SetTrackingState(0);
      cursor->SetToTemplate(kSele, false);
      if (GenUnit* ghost = level != nullptr ? level->GetDragUnit() : nullptr) ghost->Invalidate();
      // The guild panel refreshes its move button on this notice.
      GenUnit* camp = level != nullptr && mode == kMove
                          ? level->FindUnitID(static_cast<uint32_t>(cursor->GetTargetUnitID()))
                          : nullptr;
      if (camp != nullptr)
        GameController::Instance()->ObjectChanged(camp->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_COMPLETED_CAMP_MOVE, 0);
    }
  }
  if (level != nullptr && level->GetDragUnit() != nullptr) {
    DisposeConstructDragUnit(level);
    InvalidateInterface();
  }
  delete gsCanBuildHereScript;
  gsCanBuildHereScript = nullptr;
  return wasPlacing;
}

void DrawConstructUnit(GE_Level* level, GameView* view, ZVOffport* port) {
  GenUnit* ghost = level != nullptr ? level->GetDragUnit() : nullptr;
  if (ghost == nullptr || !ghost->IsVisible()) return;
  ZVOffportManager::Push(port);
  GEDrawEffect effect(sgConstructBlockedReason == 0 ? kGhostFree : kGhostRefused);
  ghost->SetDrawEffectOverride(effect);
  ghost->Draw(view, -1);
  ghost->ClearDrawEffectOverride();
  ZVOffportManager::Pop();
}
