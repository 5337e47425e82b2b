// What a unit is and what each player sees of it: the eight visibility
// percentages computed from the map's fog of war once per tick, and the
// simple questions the game and the orders ask of any unit.

#include <algorithm>
#include <limits>

#include "gamedesc.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "map_support.h"
#include "obj_list.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kPlayers = 8;
// Lists 8 + p hold the units player p sees.
constexpr uint32_t kFirstVisibleList = 8;
constexpr uint32_t kLastVisibleList = kFirstVisibleList + kPlayers - 1;
// The kind of a message flag, which every player sees.
constexpr int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

bool GenUnit::UpdateState() {
  Map* map = mObject.mpLevel ? mObject.mpLevel->GetMap() : nullptr;
  if (map != nullptr && map->IsVisibilityDirty()) mDirtyBits |= 1;
  return UpdateVisibilityPercentage();
}

bool GenUnit::UpdateVisibilityPercentage() {
  if ((mDirtyBits & 1) == 0) return false;
  mDirtyBits &= ~1u;

  CommonUnitDesc_Engine* desc = GetEngineDescPtr();
  const uint32_t engineFlags = desc ? desc->mEngineFlags : 0;
  Map* map = mObject.mpLevel ? mObject.mpLevel->GetMap() : nullptr;
  bool changed = false;
  if (map != nullptr) {
    const bool footprint =
        ((engineFlags & CommonUnitDesc_Engine::kRevealTerrainIfExposed) != 0 || IsBuilding(false)) && !IsLocalOnly();
    if (!footprint) {
      const netVec3 pos = GetPos();
      const LongPoint cell = Map::WorldToMap(&pos);
      changed = map->GetCellVisibilityPercentageArray(&cell, 0xFF, mVisibility);
    } else {
      // In 64 bits: the footprint comes from the description's data.
      const ZVLRect foot = GetFootprintRect();
      const ZVPoint at = GetPos2D();
      const int64_t l = (int64_t{foot.left} + at.x) / 32, t = (int64_t{foot.top} + at.y) / 32;
      const int64_t r = (int64_t{foot.right} + at.x) / 32, b = (int64_t{foot.bottom} + at.y) / 32;
      const ZVLRect cells{ClampToInt32(l), ClampToInt32(t), ClampToInt32(r), ClampToInt32(b)};
      changed = map->GetCellVisibilityPercentageArray_FivePoint(&cells, 0xFF, mVisibility);
      if (changed) {
        // A building seen in part is seen whole, and its footprint is
        // uncovered around its own centre.
        const int64_t halfX = (int64_t{cells.right} - cells.left) / 2;
        const int64_t halfY = (int64_t{cells.bottom} - cells.top) / 2;
        const LongPoint centre{ClampToInt32(cells.left + halfX), ClampToInt32(cells.top + halfY)};
        const int32_t radius = ClampToInt32(std::max(halfX, halfY) + 1);
        for (int32_t p = 0; p < kPlayers; ++p) {
          if (mVisibility[p] <= 0) continue;
          mVisibility[p] = 100;
          map->RevealCells(&centre, 1u << p, radius);
        }
      }
    }
  }

  // The overrides are no change of their own.
  if (engineFlags & CommonUnitDesc_Engine::kNotVisibleToOpponent)
    std::fill(mVisibility, mVisibility + kPlayers, 0);
  else if (mObject.mType == kMessageFlagKind)
    std::fill(mVisibility, mVisibility + kPlayers, 100);

  // The owner sees its own unit. Players reach units from level files and
  // script built-ins, so one above 7 owns nothing here instead of stopping.
  const int32_t player = GetPlayer();
  if (player >= 0 && player < kPlayers) {
    mVisibility[player] = 100;
  } else if (player >= kPlayers) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      WriteErrLog("GenUnit: unit %u has player %d, above 7; no player owns its visibility\n", GetID(),
                  static_cast<int>(player));
    }
  }

  if (!changed) return false;
  Invalidate();
  if (ObjListList* lists = mObject.mpLevel ? mObject.mpLevel->ObjLists() : nullptr) {
    lists->RemoveFromLists(kFirstVisibleList, kLastVisibleList, GetID());
    lists->AddToLists(kFirstVisibleList, kLastVisibleList, GetID(), this);
  }
  // Whether an ambient sound plays depends on who sees the unit.
  PlayAmbientSnd(0);
  return true;
}

// A player outside 0 to 7 sees nothing.
int32_t GenUnit::GetVisibilityPercentage(int32_t player) {
  return player >= 0 && player < kPlayers ? mVisibility[player] : 0;
}

// Taken at the top-level ancestor: attached units are seen as their
// carrier is.
int32_t GenUnit::GetMaxVisibilityPercentage(uint32_t mask) {
  GenUnit* top = this;
  while (GenUnit* parent = top->GetParentID_Deref()) top = parent;
  int32_t best = (mask & 1) ? top->mVisibility[0] : 0;
  for (int32_t p = 1; p < kPlayers; ++p)
    if ((mask & (1u << p)) != 0) best = std::max(best, top->mVisibility[p]);
  return best;
}

bool GenUnit::IsDead() { return (mObject.mFlags & GEUNIT_DEAD) != 0; }
// The game's unit classes decide what the argument means.
bool GenUnit::IsBuilding(bool) { return mObject.mType == GEUNIT_KIND_BUILDING; }
bool GenUnit::IsVehicle() { return mObject.mType == GEUNIT_KIND_VEHICLE; }
bool GenUnit::IsTerrainFeature() { return mObject.mType == GEUNIT_KIND_TERRAIN_FEATURE; }

// No unit is hostile to a unit that is not there.
bool GenUnit::IsHostile(GenUnit* other) { return other != nullptr && GetPlayer() != other->GetPlayer(); }

// A unit can move when it has a movement description.
bool GenUnit::CanMove() { return mpMovementDesc != nullptr; }

int32_t GenUnit::GetHealthState() {
  if (IsRemoved()) return 4;
  return IsDead() ? 3 : 0;
}
