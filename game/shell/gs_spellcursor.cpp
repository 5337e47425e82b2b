// Spell aiming: what each spell mode may target, the cursor state while
// aiming, and the player-spell command on a left press.
#include <cstdint>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "gs_messagefeed.h"
#include "gs_overheadgameview.h"
#include "gs_player.h"
#include "gs_unitkinds.h"
#include "map_support.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kRewardFlagKind = 4;
constexpr int32_t kEventFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));
// The unit information panel sets this location while the pointer is over
// it, and this tracking state around its own call of the action.
constexpr uint32_t kLocationUnitPanel = 1;
constexpr int32_t kTrackingPanelCast = 1;
constexpr uint32_t kMiniMapViewID = 2;
// These three numbers are what GetSpellCursorState returns, so its caller depends on their values.
constexpr int32_t kStateValid = 0;
constexpr int32_t kStateInvalid = 1;
constexpr int32_t kStateTooPoor = 2;
constexpr uint32_t kSearchFlags = 0x80000030u;
constexpr int32_t kSearchMargin = 4;
// World units along one side of a map cell: world x 100 lies in cell 3, as 100 / 32 = 3.
constexpr int32_t kCellSize = 32;
constexpr int32_t kStringTooPoor = 34;
constexpr int32_t kStringOutOfRange = 40;
// Left and right are separate bits, so they can be joined into one mask when asking for either
// button.
constexpr int32_t kLeft = 1;
constexpr int32_t kRight = 2;

// What a spell aims at and how its unit is judged.
enum class Aim { kUnrevealedPoint, kRevealedPointInRange, kRevealedPoint, kUnit };
enum class UnitRule { kNever, kInRangeVisible, kInRangeVehicle, kInRangeAny, kVehicle, kWounded, kDeadVehicle };

// One row per spell. `aim` decides what a press on the map is tested against, while `rule` judges
// a unit. Spells aimed at a point need a rule as well, because the panel route and
// IsValidSpellTarget always judge a unit.
struct SpellRule {
  uint32_t spell;
  Aim aim;
  UnitRule rule;
  uint32_t without;  // a vehicle target carrying this attribute is refused; 0: none
};

// A spell without a row here is refused by every check, since FindRule then returns null. The
// `without` column has an effect only with kInRangeAny and kVehicle, the two rules that look at
// it.
const SpellRule kRules[] = {
    {ZVMakeID("Sp10"), Aim::kUnrevealedPoint, UnitRule::kNever, 0},
    {ZVMakeID("Sp11"), Aim::kUnit, UnitRule::kInRangeVehicle, 0},
    {ZVMakeID("Sp12"), Aim::kUnit, UnitRule::kInRangeAny, 0},
    {ZVMakeID("Sp13"), Aim::kUnit, UnitRule::kInRangeAny, ATTRIB_HasEffectAntiMagic},
    {ZVMakeID("Sp14"), Aim::kRevealedPointInRange, UnitRule::kInRangeVisible, 0},
    {ZVMakeID("Sp16"), Aim::kUnit, UnitRule::kWounded, 0},
    {ZVMakeID("Sp17"), Aim::kUnit, UnitRule::kVehicle, ATTRIB_HasEffectBlessing},
    {ZVMakeID("Sp18"), Aim::kUnit, UnitRule::kDeadVehicle, 0},
    {ZVMakeID("Sp19"), Aim::kUnit, UnitRule::kVehicle, ATTRIB_HasEffectStoneSkin},
    {ZVMakeID("Sp20"), Aim::kUnit, UnitRule::kVehicle, ATTRIB_HasEffectPetrify},
    {ZVMakeID("Sp21"), Aim::kUnit, UnitRule::kVehicle, ATTRIB_HasEffectVigilance},
    {ZVMakeID("Sp22"), Aim::kUnit, UnitRule::kWounded, 0},
    {ZVMakeID("Sp23"), Aim::kUnit, UnitRule::kVehicle, ATTRIB_HasEffectVines},
    {ZVMakeID("Sp24"), Aim::kUnit, UnitRule::kVehicle, ATTRIB_HasEffectIllusionaryHero},
    {ZVMakeID("Sp25"), Aim::kUnit, UnitRule::kVehicle, ATTRIB_HasEffectAnimateBones},
    {ZVMakeID("Sp26"), Aim::kUnit, UnitRule::kVehicle, ATTRIB_HasEffectWither},
    {ZVMakeID("Sp27"), Aim::kUnit, UnitRule::kDeadVehicle, 0},
    {ZVMakeID("Sp28"), Aim::kUnit, UnitRule::kVehicle, ATTRIB_HasEffectWingedFeet},
    {ZVMakeID("Sp29"), Aim::kRevealedPoint, UnitRule::kInRangeVisible, 0},
    {ZVMakeID("Sp30"), Aim::kUnit, UnitRule::kVehicle, 0},
    {ZVMakeID("Sp31"), Aim::kRevealedPoint, UnitRule::kInRangeVisible, 0},
};

// The cursor class must first agree that the code is a spell mode, so adding a row to the table is
// not enough by itself to make a new spell work.
const SpellRule* FindRule(uint32_t spell) {
  if (!GS_Cursor::IsSpellCursor(spell)) return nullptr;
  for (const SpellRule& rule : kRules)
    if (rule.spell == spell) return &rule;
  return nullptr;
}

int32_t LocalPlayer() { return GameController::Instance()->GetLocalPlayerNum(); }

// Without a level or a player this answers 0, so only a spell that costs nothing would pass the
// price checks.
int32_t LocalGold() {
  GE_Level* level = GS_ClientLevel();
  GE_Player* player = level != nullptr ? level->GetPlayer(LocalPlayer()) : nullptr;
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : 0;
}

bool Playing() { return GameController::Instance()->GetGameState() == GameController::STATE_PLAYING; }

// The engine view of the cursor's game view while playing; null otherwise.
GameView* AimingView(GS_Cursor& cursor) {
  GSGameView* view = cursor.GetGameView();
  return view != nullptr && Playing() ? view->GetGameView() : nullptr;
}

bool Alive(GenUnit* unit) { return !unit->IsDead() && !unit->IsRemoved(); }
bool Visible(GenUnit* unit) { return unit->GetVisibilityPercentage(LocalPlayer()) != 0; }
bool Invisible(GenUnit* unit) { return unit->GetAttribDef(ATTRIB_HasEffectInvisibility, 0) != 0; }

// Demands a living unit, so a rule for dead targets can't be built on it.
bool VehicleTarget(GenUnit* unit) {
  return Visible(unit) && CursorTemplate_IsThisAValidVehicle(unit) &&
         !VehicleRec::IsReallyAGroundObject(unit->GetDescID()) && !Invisible(unit) && Alive(unit);
}

// Wider than VehicleTarget, as it accepts any selectable unit, but the two flag kinds are
// selectable too and have to be excluded by hand.
bool AnyTarget(GenUnit* unit) {
  const int32_t kind = unit->GetType();
  return Visible(unit) && CursorTemplate_IsThisUnitAValidSelection(unit) && kind != kEventFlagKind &&
         kind != kRewardFlagKind && !VehicleRec::IsReallyAGroundObject(unit->GetDescID()) && !Invisible(unit) &&
         Alive(unit);
}

bool UnitRuleHolds(const SpellRule& rule, GenUnit* unit) {
  // An attribute of 0 means the row has no exclusion, so the unit isn't even asked.
  const bool carries = rule.without != 0 && unit->GetAttribDef(rule.without, 0) != 0;
  switch (rule.rule) {
    case UnitRule::kNever: return false;
    case UnitRule::kInRangeVisible: return IsUnitWithinSpellRange(LocalPlayer(), unit) && Visible(unit);
    case UnitRule::kInRangeVehicle: return IsUnitWithinSpellRange(LocalPlayer(), unit) && VehicleTarget(unit);
    case UnitRule::kInRangeAny: return IsUnitWithinSpellRange(LocalPlayer(), unit) && AnyTarget(unit) && !carries;
    case UnitRule::kVehicle: return VehicleTarget(unit) && !carries;
    case UnitRule::kWounded:
      // Strictly less: a unit with 50 of 50 hit points is refused, one with 49 of 50 is accepted.
      return VehicleTarget(unit) && unit->GetAttribDef(ATTRIB_HP, 0) < unit->GetAttribDef(ATTRIB_MaxHP, 0);
    // Repeats the vehicle test instead of calling VehicleTarget, which would refuse every dead
    // unit. Here a unit that is dead or already removed passes.
    case UnitRule::kDeadVehicle: return Visible(unit) && CursorTemplate_IsThisAValidVehicle(unit) && !Alive(unit);
  }
  // Reached only by a value outside the enumeration, which counts as no valid target.
  return false;
}

// The display point in 2D world units: the ground under the pointer, as
// the press casts there. The flat conversion leaves out the land's height,
// which on hills puts the point cells away from the ground shown; it
// serves only where the view finds no ground.
ZVPoint DisplayPointToWorld(GameView* view, int32_t x, int32_t y) {
  ZVPoint ground{0, 0};
  if (view->DisplayToWorld2D(x, y, &ground)) return ground;
  const LongPoint at = view->DisplayPtToViewPt(x, y);
  return view->ViewToWorld2D(at.x, at.y);
}

// Each coordinate into 0 .. world size - 1 of the level's map.
ZVPoint ClampIntoMap(ZVPoint point) {
  GE_Level* level = GS_ClientLevel();
  // Without a level or a map the point is returned as it came.
  if (Map* map = level != nullptr ? level->GetMap() : nullptr) map->ClipToWorld2D(&point);
  return point;
}

void Tell(int32_t string) {
  GS_FeedColorChange(1, 0x8000FF00u, 0xFFu);
  GS_FeedText(&GameController::Instance()->GetInGameString(string), -1, true);
}

bool IsWizardSpell(uint32_t spell) {
  // These are the spells whose rows in kRules all limit the range, so a refusal may be due to
  // distance and the player can be told so.
  for (const char* id : {"Sp10", "Sp11", "Sp12", "Sp13", "Sp14"})
    if (spell == ZVMakeID(id[0], id[1], id[2], id[3])) return true;
  return false;
}

GSOverheadGameView* MiniMap() {
  // Null when there is no view controller, no view with this ID, or a view of another class.
  // Callers test for it and then do nothing.
  GSGameView* view = gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->FindID(kMiniMapViewID)
                                                            : nullptr;
  return view != nullptr ? dynamic_cast<GSOverheadGameView*>(view->GetGameView()) : nullptr;
}

}  // namespace

bool IsViewPointWithinSpellRange(int32_t player, GameView* view, int32_t x, int32_t y) {
  if (view == nullptr) return false;
  return IsSpellWithinBounds(DisplayPointToWorld(view, x, y), player);
}

// Measures from the unit's own position and not from the pointer, so a large unit clicked at its
// edge is judged by where it stands.
bool IsUnitWithinSpellRange(int32_t player, GenUnit* unit) {
  return unit != nullptr && IsSpellWithinBounds(unit->GetPos2D(), player);
}

bool IsViewPointRevealed(GameView* view, int32_t x, int32_t y) {
  GE_Level* level = GS_ClientLevel();
  Map* map = level != nullptr ? level->GetMap() : nullptr;
  const int32_t player = LocalPlayer();
  // The player number becomes a bit of a 32-bit mask below, so only 0 to 31 can be shifted.
  if (view == nullptr || map == nullptr || player < 0 || player > 31) return false;
  const ZVPoint world = DisplayPointToWorld(view, x, y);
  // Off the map there is no cell to ask about: nothing there is revealed.
  if (world.x < 0 || world.y < 0) return false;
  // Integer division rounds towards zero, so -5 / 32 would give cell 0; that is why negative
  // points are turned away before this line. At the far side, on a map 40 cells wide, x = 1279
  // gives cell 39 and passes while 1280 gives cell 40 and is refused.
  const LongPoint cell{world.x / kCellSize, world.y / kCellSize};
  if (cell.x >= map->CellXCount() || cell.y >= map->CellYCount()) return false;
  return map->IsCellRevealed(&cell, 1u << player);
}

bool IsValidSpellTarget(uint32_t spell, GenUnit* unit) {
  const SpellRule* rule = FindRule(spell);
  if (rule == nullptr || unit == nullptr) return false;
  // Holds for every spell ahead of its own rule: units marked as no spell target and units that
  // belong to a parent are refused.
  if (unit->GetAttribDef(ATTRIB_NotSpellTarget, 0) != 0 || unit->GetParentID() != 0) return false;
  return UnitRuleHolds(*rule, unit);
}

bool CheckSpellTargetAtPoint(int32_t x, int32_t y, GS_Cursor& cursor, GenUnit** unit) {
  // Cleared first, so the caller never sees an old unit. A point spell returns true and leaves it
  // null, so a true result doesn't promise a unit.
  if (unit != nullptr) *unit = nullptr;
  GameView* view = AimingView(cursor);
  if (view == nullptr || !view->IsPointInView(x, y)) return false;
  const uint32_t spell = cursor.GetCurrentTemplateID();
  const SpellRule* rule = FindRule(spell);
  if (rule == nullptr) return false;
  switch (rule->aim) {
    case Aim::kUnrevealedPoint:
      return !IsViewPointRevealed(view, x, y) && IsViewPointWithinSpellRange(LocalPlayer(), view, x, y);
    case Aim::kRevealedPointInRange:
      return IsViewPointRevealed(view, x, y) && IsViewPointWithinSpellRange(LocalPlayer(), view, x, y);
    case Aim::kRevealedPoint: return IsViewPointRevealed(view, x, y);
    case Aim::kUnit: break;
  }
  GenUnit* found = nullptr;
  // Only spells aimed at a unit get here; the point cases above have all returned.
  if (GS_FindUnitAtDisplayPt(view, x, y, &found, kSearchFlags, kSearchMargin) == 0 || found == nullptr) return false;
  if (!IsValidSpellTarget(spell, found)) return false;
  if (unit != nullptr) *unit = found;
  return true;
}

int GetSpellCursorState(GE_Cursor& c) {
  auto& cursor = static_cast<GS_Cursor&>(c);
  GenUnit* unit = nullptr;
  int state = kStateTooPoor;
  // The price comes first, and a player who can't pay gets that state without any target being
  // looked up. With a cost of 500, a balance of 500 passes and 499 does not.
  if (cursor.GetCost() <= LocalGold()) {
    if (cursor.GetLocationID() == kLocationUnitPanel) {
      GE_Level* level = GS_ClientLevel();
      unit = level != nullptr ? level->FindUnitID(static_cast<uint32_t>(cursor.GetTargetUnitID())) : nullptr;
      // The unit is kept even if the spell refuses it, so it can still be highlighted. In the
      // pointer branch below, only a valid target comes back.
      state = unit != nullptr && IsValidSpellTarget(cursor.GetCurrentTemplateID(), unit) ? kStateValid : kStateInvalid;
    } else {
      int32_t x = 0, y = 0;
      MSPos(&x, &y);
      state = CheckSpellTargetAtPoint(x, y, cursor, &unit) ? kStateValid : kStateInvalid;
    }
  }
  // Called on every pass, with null when there is nothing to highlight, so the controller also
  // hears when the pointer has left a unit.
  GameController::Instance()->UnitHighlighted(CursorTemplate_CanHighlight(unit) ? unit : nullptr, 0, true);
  return state;
}

// Returns true only for a right press, which casts nothing; a cast, a refusal and an idle call all
// return false. The target comes either from the panel's unit ID or from the mouse, and both
// routes meet at the test of `accepted`.
bool SpellCursorAction(GE_Cursor& c, bool fromPanel) {
  auto& cursor = static_cast<GS_Cursor&>(c);
  const uint32_t spell = cursor.GetCurrentTemplateID();
  GenUnit* target = nullptr;
  ZVPoint castAt{0, 0};
  bool accepted = false;
  // Where a refusal judges the range when there is no target unit.
  GameView* pressView = nullptr;
  int32_t pressX = 0, pressY = 0;

  if (cursor.GetTrackingState() == kTrackingPanelCast) {
    GE_Level* level = GS_ClientLevel();
    // While the panel's tracking state is set, a call that doesn't come from the panel finds no
    // target and ends here, so one click can't cast twice.
    target = fromPanel && level != nullptr ? level->FindUnitID(static_cast<uint32_t>(cursor.GetTargetUnitID()))
                                           : nullptr;
    if (target == nullptr) return false;
    accepted = IsValidSpellTarget(spell, target);
    // A panel cast has no point on the map, so the unit's own position is sent.
    castAt = target->GetPos2D();
  } else {
    GameView* view = AimingView(cursor);
    if (view == nullptr) return false;
    // Any other tracking state only waits for a button to be released. That call resets the state
    // and still casts nothing; a press is looked at from the next call on.
    if (cursor.GetTrackingState() != 0) {
      int32_t x = 0, y = 0;
      if (MSRelease(kLeft | kRight, &x, &y, nullptr) != 0) cursor.SetTrackingState(0);
      return false;
    }
    int32_t x = 0, y = 0;
    const int32_t button = MSPeekPress(kLeft | kRight, &x, &y, nullptr);
    // The press is only peeked at until it is known to lie in this view; one outside it is not
    // taken by the MSPress below.
    if (button == 0 || !view->IsPointInView(x, y)) return false;
    MSPress(button, &x, &y, nullptr);
    if (button == kRight) {
      cursor.SetTrackingState(0);
      return true;
    }
    ZVPoint world{0, 0};
    // The target test runs first, and the ground point is required as well: without real ground
    // under the pointer the spell is refused rather than cast at 0, 0.
    accepted = CheckSpellTargetAtPoint(x, y, cursor, &target) && view->DisplayToWorld2D(x, y, &world);
    castAt = ClampIntoMap(world);
    pressView = view;
    pressX = x;
    pressY = y;
  }

  if (accepted) {
    // Checked again at the moment of casting, because gold may have been spent since the cursor
    // state was last worked out.
    if (cursor.GetCost() > LocalGold()) {
      Tell(kStringTooPoor);
    } else {
      // A unit ID of 0 tells the command that the spell goes to the point alone. The cost shown by
      // the cursor is sent along with it.
      SendPlayerSpell(static_cast<int32_t>(spell), LocalPlayer(), castAt.x, castAt.y,
                      target != nullptr ? target->GetID() : 0, cursor.GetCost());
    }
    return false;
  }
  if (IsWizardSpell(spell)) {
    // When the press found no valid unit the target is null, so the range is judged at the pressed
    // point. The panel route always has a target here, which is why it can leave pressView null.
    const bool inRange = target != nullptr ? IsUnitWithinSpellRange(LocalPlayer(), target)
                                           : IsViewPointWithinSpellRange(LocalPlayer(), pressView, pressX, pressY);
    // A refusal for another reason, such as an unsuitable unit within range, gives no message.
    if (!inRange) Tell(kStringOutOfRange);
  }
  return false;
}

// Succeeds even without a mini-map; the range display is only an aid and must not keep the spell
// mode from starting.
bool WizSpellCursorStartup(GE_Cursor&) {
  if (GSOverheadGameView* map = MiniMap()) map->ShowWizardSpellRanges(true);
  return true;
}

// The counterpart of WizSpellCursorStartup. It looks the mini-map up again instead of keeping a
// pointer, so the view may have gone in the meantime.
void WizSpellCursorCleanup(GE_Cursor&) {
  if (GSOverheadGameView* map = MiniMap()) map->ShowWizardSpellRanges(false);
}
