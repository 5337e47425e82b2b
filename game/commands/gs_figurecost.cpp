// The building and recruit price rules.
#include "gs_figurecost.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamedesc.h"
#include "ge_unit.h"
#include "gpldispatcherhandle.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "obj_list.h"
#include "rw/tvordvec.h"
#include "zverror.h"
#include "zvfixedlp.h"
#include "zvfourcc.h"

zvFixed blacksmithBonus = zvFixed::FromRaw(Str2Fixed(ZVString("0.05")));
zvFixed buildingRefund = zvFixed::FromRaw(Str2Fixed(ZVString("0.125")));

namespace {

constexpr int32_t kRecruitSubType = GEDESC_UNIT_ALT;
constexpr int32_t kRepeatGoal = 3;
constexpr uint32_t kFamilyMask = 0x00FFFFFFu;  // the first three characters
constexpr uint32_t kBlacksmithFamily = ZVMakeID("ABC") & kFamilyMask;
constexpr int32_t kLastLivingHealthState = 2;

struct RepeatMultiplier {
  uint32_t family;
  const char* constant;
  int32_t value;  // 22.10
};
RepeatMultiplier gRepeatMultipliers[] = {
    {ZVMakeID("ABB") & kFamilyMask, "#LPS_BallistaMultiplier", 0},
    {ZVMakeID("ABM") & kFamilyMask, "#LPS_WizTowerMultiplier", 0},
    {ZVMakeID("ABE") & kFamilyMask, "#LPS_GuardhseMultiplier", 0},
    {ZVMakeID("ABh") & kFamilyMask, "#LPS_RylGardnMultiplier", 0},
    {ZVMakeID("ABF") & kFamilyMask, "#LPS_InnMultiplier", 0},
};
bool gRepeatMultipliersLoaded = false;

int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A constant holds ten times the multiplier: constant / 10 in 22.10, the
// division in 64 bits so that no constant overflows on the way.
void LoadRepeatMultipliers() {
  for (RepeatMultiplier& m : gRepeatMultipliers) {
    const int64_t constant = GplExpressionHandle(ZVString(m.constant)).GetIntegerResult();
    m.value = Saturate(constant * 1024 * 1024 / (10 * 1024));
  }
  gRepeatMultipliersLoaded = true;
}

// The repeat multiplier of the type's family in a level of the goal.
int32_t RepeatMultiplierOf(uint32_t type, float costFactor, int32_t goal) {
  if (goal == kRepeatGoal) {
    if (!gRepeatMultipliersLoaded) LoadRepeatMultipliers();
    for (const RepeatMultiplier& m : gRepeatMultipliers)
      if ((type & kFamilyMask) == m.family) return m.value;
  }
  return IEEE854_Float2FixedLP(costFactor);
}

}  // namespace

void GS_ResetBuildingCostMultipliers() {
  gRepeatMultipliersLoaded = false;
  for (RepeatMultiplier& m : gRepeatMultipliers) m.value = 0;
}

bool FigureCost(uint32_t type, int32_t* cost) {
  *cost = 0;
  GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(type) : nullptr;
  if (desc == nullptr) {
    WriteErrLog("FigureCost: type 0x%08X unknown\r\n", type);
    return false;
  }
  if (desc->GetSubType() != kRecruitSubType) return true;
  if (const auto* vehicle = dynamic_cast<const VehicleDesc*>(desc->GetGamePart())) *cost = vehicle->cost;
  else if (const auto* building = dynamic_cast<const BuildingDesc*>(desc->GetGamePart())) *cost = building->cost;
  return true;
}

// Every step runs in 64 bits and the running cost is held within 32 bits,
// so many buildings of a dear type end at INT32_MAX instead of wrapping.
void FigureCost(int32_t player, int32_t unitType, int32_t* result, int freeCount, bool noRepeatCharge) {
  *result = 0;
  const uint32_t type = static_cast<uint32_t>(unitType);
  GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(type) : nullptr;
  const auto* building = desc != nullptr ? dynamic_cast<const BuildingDesc*>(desc->GetGamePart()) : nullptr;
  if (building == nullptr) {
    // Commands and scripts name the type; one without a price costs nothing.
    WriteErrLog("FigureCost: type 0x%08X has no building description\r\n", type);
    return;
  }
  GE_Level* level = GS_ClientLevel();
  auto* gsLevel = dynamic_cast<GS_Level*>(level);
  int64_t cost = building->cost;
  const int32_t goal = gsLevel != nullptr ? gsLevel->GetGoal() : 0;
  const int64_t multiplier = RepeatMultiplierOf(type, building->costFactor, goal);
  // The bonus in 22.10; cost * 1024 - FixedLPMul(bonus, cost * 1024) is
  // cost * (1024 - bonus) exactly.
  const int64_t keep = 1024 - (blacksmithBonus.v >> 6);

  GEUnitList* list = level != nullptr ? level->UnitList(GS_LIST_ALLUNITS) : nullptr;
  if (list != nullptr) {
    const uint32_t family = type & kFamilyMask;
    bool discounted = false;
    // A snapshot is one block copy; walking it beats stepping the list.
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
    for (size_t i = 0, n = units->entries(); i < n; ++i) {
      GenUnit* unit = (*units)[i];
      const uint32_t unitFamily = unit->GetDescID() & kFamilyMask;
      const bool smithy = !discounted && unitFamily == kBlacksmithFamily;
      const bool repeat = !noRepeatCharge && unitFamily == family;
      // The cheap tests first: most units are of neither family.
      if (!smithy && !repeat) continue;
      if (unit->GetPlayer() != player || unit->GetHealthState() > kLastLivingHealthState) continue;
      if (smithy && unit->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0) {
        discounted = true;
        cost = Saturate((cost * keep) >> 10);
      }
      if (!repeat) continue;
      if (freeCount > 0) --freeCount;
      else cost = Saturate((cost * multiplier) >> 10);
    }
  }
  *result = static_cast<int32_t>(cost);
}
