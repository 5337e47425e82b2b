// The wizards' spell casting range: the tower constants, a player's range
// from the palace, and whether a point lies within reach of the player's
// wizard buildings.
//
// Distances are in world units, those of GetPos2D, of the points the spell
// cursor asks about and of the mini-map's range circles; a building is
// measured from its footprint rectangle in world units (GetFootprintRect,
// edges included, around GetPos2D), not from its path-grid cells, whose
// 16-unit steps would blur the range by up to a cell.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gpldispatcherhandle.h"
#include "gs_interfaceservices.h"
#include "obj_list.h"
#include "zvfourcc.h"
#include "zvstring.h"

int32_t sgWizTowerEnchantmentDuration = 0;
int32_t sgWizTowerUpgradeCost = 0;
int32_t sgSpellCastRange = 0;
int32_t sgLevelSpellRangeBonus = 0;

namespace {

bool sgWizTowerConstantsRead = false;

constexpr int32_t kUnlimitedRange = 1000000;
constexpr uint32_t kFamilyMask = 0x00FFFFFFu;
constexpr uint32_t kPalaceFamily = ZVMakeID("ABJ") & kFamilyMask;
constexpr uint32_t kGuildFamily = ZVMakeID("ABY") & kFamilyMask;
constexpr uint32_t kTowerFamily = ZVMakeID("ABM") & kFamilyMask;
constexpr uint32_t kGuild2 = ZVMakeID("ABY2");
constexpr uint32_t kGuild3 = ZVMakeID("ABY3");

struct CastingRangeAnswer {
  int32_t answer;
  int32_t range;
  int32_t bonus;
};
std::optional<CastingRangeAnswer> sgCastingRangeStandIn;

std::function<bool(ZVPoint, int32_t)>& SpellBoundsStandIn() {
  static std::function<bool(ZVPoint, int32_t)> answer;
  return answer;
}

int32_t ReadConstant(const char* name) { return GplExpressionHandle(ZVString(name)).GetIntegerResult(); }

// The buildings of the level being played, in list order. The mini-map
// and the spell cursor ask every pass: the snapshot reuses one vector.
const std::vector<GenUnit*>* Buildings() {
  static std::vector<GenUnit*> units;
  GE_Level* level = GS_ClientLevel();
  GEUnitList* list = level != nullptr ? level->UnitList(GS_LIST_BUILDINGS) : nullptr;
  if (list == nullptr) return nullptr;
  list->SnapshotUnits(units);
  return &units;
}

GenUnit* FindPalace(const std::vector<GenUnit*>* buildings, int32_t player) {
  if (buildings == nullptr) return nullptr;
  for (GenUnit* unit : *buildings)
    if ((unit->GetDescID() & kFamilyMask) == kPalaceFamily && unit->GetPlayer() == player) return unit;
  return nullptr;
}

// The range's answer; palace tells whether the player has one (the tests'
// answer counts as one).
int32_t CastingRangeOf(const std::vector<GenUnit*>* buildings, int32_t player, int32_t& range, int32_t& bonus, bool& palace) {
  palace = true;
  if (sgCastingRangeStandIn) {
    if (sgCastingRangeStandIn->answer != 0) return sgCastingRangeStandIn->answer;
    range = sgCastingRangeStandIn->range;
    bonus = sgCastingRangeStandIn->bonus;
    return 0;
  }
  InitWizardTowerConstants();
  // The game always has a palace; a level without one (a test's, or a
  // player knocked out) lets no spell reach anywhere.
  GenUnit* found = FindPalace(buildings, player);
  if (found == nullptr) {
    palace = false;
    range = 0;
    bonus = 0;
    return 0;
  }
  if (found->GetAttribDef(ATTRIB_CheatWizGuildRange, 0) != 0) {
    range = kUnlimitedRange;
    bonus = 0;
    return 1;
  }
  // The constants come from the scripts: the doubled range saturates.
  const int64_t doubled = int64_t{sgSpellCastRange} * 2;
  range = found->GetAttribDef(ATTRIB_SuperChargeActive, 0) != 0
              ? static_cast<int32_t>(std::clamp<int64_t>(doubled, INT32_MIN, INT32_MAX))
              : sgSpellCastRange;
  bonus = sgLevelSpellRangeBonus;
  return 0;
}

// The facing edges' difference of the point and the closed range [lo, hi];
// 0 inside.
int64_t Gap(int64_t p, int64_t lo, int64_t hi) {
  if (p < lo) return lo - p;
  if (p > hi) return p - hi;
  return 0;
}

// The integer square root of dx² + dy² is at most reach exactly when
// dx² + dy² < (reach + 1)²: the same answer as the root, without it. The
// sums take 128 bits: reach and the gaps go past 2^32 only on absurd script
// constants or coordinates, but must not wrap then.
bool WithinReach(int64_t dx, int64_t dy, int64_t reach) {
  if (reach < 0 || dx > reach || dy > reach) return false;
  using Wide = unsigned __int128;
  const Wide limit = static_cast<Wide>(reach + 1) * static_cast<Wide>(reach + 1);
  return static_cast<Wide>(dx) * static_cast<Wide>(dx) + static_cast<Wide>(dy) * static_cast<Wide>(dy) < limit;
}

}  // namespace

void InitWizardTowerConstants() {
  if (sgWizTowerConstantsRead) return;
  sgWizTowerEnchantmentDuration = ReadConstant("#Wiz_Tower_Enchantment_Duration");
  sgWizTowerUpgradeCost = ReadConstant("#WizTowerUpgradeCost");
  sgSpellCastRange = ReadConstant("#SpellCastRange");
  sgLevelSpellRangeBonus = ReadConstant("#LevelSpellRangeBonus");
  sgWizTowerConstantsRead = true;
}

void SetWizardTowerConstants(int32_t enchantmentDuration, int32_t upgradeCost, int32_t castRange, int32_t rangeBonus) {
  sgWizTowerEnchantmentDuration = enchantmentDuration;
  sgWizTowerUpgradeCost = upgradeCost;
  sgSpellCastRange = castRange;
  sgLevelSpellRangeBonus = rangeBonus;
  sgWizTowerConstantsRead = true;
}

void ResetWizardTowerConstants() {
  sgWizTowerEnchantmentDuration = 0;
  sgWizTowerUpgradeCost = 0;
  sgSpellCastRange = 0;
  sgLevelSpellRangeBonus = 0;
  sgWizTowerConstantsRead = false;
}

int32_t GetWizardSpellCastingRange(int32_t player, int32_t& range, int32_t& bonus) {
  bool palace = false;
  return CastingRangeOf(Buildings(), player, range, bonus, palace);
}

void SetWizardSpellCastingRangeStandIn(int32_t answer, int32_t range, int32_t bonus) {
  sgCastingRangeStandIn = CastingRangeAnswer{answer, range, bonus};
}

void ClearWizardSpellCastingRangeStandIn() { sgCastingRangeStandIn.reset(); }

bool IsSpellWithinBounds(ZVPoint point, int32_t player) {
  if (SpellBoundsStandIn()) return SpellBoundsStandIn()(point, player);
  const std::vector<GenUnit*>* buildings = Buildings();
  int32_t range = 0, bonus = 0;
  bool palace = false;
  if (CastingRangeOf(buildings, player, range, bonus, palace) != 0) return true;
  // Range 0 would still reach a point on a footprint.
  if (!palace || buildings == nullptr) return false;
  // Most buildings are someone else's or no wizards': two words of the
  // unit tell. They are sorted out without a branch, so the loads of many
  // units overlap; the few left are measured.
  static std::vector<GenUnit*> wizards;
  wizards.resize(buildings->size());
  size_t count = 0;
  const size_t total = buildings->size();
  GenUnit* const* units = buildings->data();
  for (size_t i = 0; i < total; ++i) {
    GenUnit* unit = units[i];
    if (i + 8 < total) __builtin_prefetch(&units[i + 8]->Object().mDescID);
    const GenObject& object = unit->Object();
    const uint32_t family = object.mDescID & kFamilyMask;
    wizards[count] = unit;
    count += static_cast<size_t>(((family == kGuildFamily) | (family == kTowerFamily)) & (object.mPlayer == player));
  }
  // A type's footprint is the same for all its units: asked once per type.
  uint32_t footType[4] = {};
  ZVLRect feet[4] = {};
  for (size_t i = 0; i < count; ++i) {
    GenUnit* unit = wizards[i];
    const uint32_t type = unit->GetDescID();
    const size_t slot = (type >> 24) & 3;
    if (footType[slot] != type) {
      feet[slot] = unit->GetFootprintRect();
      footType[slot] = type;
    }
    const ZVLRect& foot = feet[slot];
    const int64_t reach = int64_t{range} + (type == kGuild2 ? int64_t{bonus} : type == kGuild3 ? 2 * int64_t{bonus} : 0);
    const ZVPoint at = unit->GetPos2D();
    const int64_t dx = Gap(point.x, int64_t{at.x} + foot.left, int64_t{at.x} + foot.right);
    const int64_t dy = Gap(point.y, int64_t{at.y} + foot.top, int64_t{at.y} + foot.bottom);
    // The attributes last: they are map look-ups, the distance is not.
    if (!WithinReach(dx, dy, reach)) continue;
    if (unit->GetAttribDef(ATTRIB_HP, 0) > 0 && unit->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0) return true;
  }
  return false;
}

void SetSpellWithinBoundsStandIn(std::function<bool(ZVPoint, int32_t)> answer) {
  SpellBoundsStandIn() = std::move(answer);
}
