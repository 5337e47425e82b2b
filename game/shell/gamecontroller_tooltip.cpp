// The tooltip of a unit under the mouse in a game view: its name, hit
// points, gold and, for the player's own units, what its script intends.
// The texts are in-game strings whose formats come from data, so they go
// through the checked formatter.
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_level.h"
#include "gplai_imp.h"
#include "gs_descparts.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {

constexpr int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));
constexpr int32_t kLastLivingHealth = 2;
// In-game strings: hit points; gold; hit points and gold; the intention.
constexpr int32_t kStrHitPoints = 3;
constexpr int32_t kStrGold = 4;
constexpr int32_t kStrHitPointsGold = 5;
constexpr int32_t kStrIntention = 6;

// The unit the tooltip names: a flag stands for its parent when its type
// says so, a speed-trail clone for the unit it follows.
GenUnit* ShownUnit(GenUnit* unit) {
  if (((unit->GetDescID() >> 8) & 0xFF) == 'R') {
    GameDescData* desc = unit->GetDescPtr();
    auto* overlay = desc != nullptr ? dynamic_cast<GS_OverlayDesc*>(desc->GetGamePart()) : nullptr;
    if (overlay != nullptr && (overlay->flags & GS_OverlayDesc::kTooltipShowsParent) != 0) {
      if (GenUnit* parent = unit->GetParentID_Deref()) return parent;
    }
    return unit;
  }
  const uint32_t cloneParent = static_cast<uint32_t>(unit->GetAttribDef(ATTRIB_CloneParentID, 0));
  if (cloneParent != 0 && unit->GetLevel() != nullptr) {
    if (GenUnit* parent = unit->GetLevel()->FindUnitID(cloneParent)) return parent;
  }
  return unit;
}

// The script's text of that number; null when the scripts have none.
const ZVString* ScriptString(int32_t index) {
  ZVStrTbl* table = GetGplAI_Imp()->GetAIStringTable();
  return table != nullptr ? table->GetIndexed(index) : nullptr;
}

}  // namespace

int32_t GameController::GetTooltip(GenUnit* unit, ZVString& text) {
  if (mState != STATE_PLAYING || unit == nullptr) return 0;
  if (DialogViewManager::Instance()->IsModalPresent(nullptr) != 0) return 0;
  auto* gs = dynamic_cast<GSUnit*>(unit);
  if (gs == nullptr || gs->IsPlaceholder()) return 0;
  const bool building = unit->IsBuilding(false);
  const bool vehicle = unit->IsVehicle();
  const int32_t health = unit->GetHealthState();
  if (!((building && health <= kLastLivingHealth) || vehicle || unit->GetType() == kMessageFlagKind)) return 0;

  text = GS_Unit_GetName(ShownUnit(unit), 0);

  BuildingDesc* buildingDesc = building ? gs->GetGSBuildingDesc() : nullptr;
  VehicleDesc* vehicleDesc = vehicle ? gs->GetGSVehicleDesc() : nullptr;
  bool showHP = !building || (buildingDesc != nullptr && (buildingDesc->flags & BuildingDesc::kShowsHitPoints) != 0);
  if (showHP && vehicleDesc != nullptr) {
    showHP = (vehicleDesc->flags & VehicleDesc::kShowsHitPoints) != 0 &&
             !VehicleRec::IsReallyAGroundObject(unit->GetDescID());
  }
  const bool goldShown = (buildingDesc != nullptr && (buildingDesc->flags & BuildingDesc::kTooltipShowsGold) != 0) ||
                         (vehicleDesc != nullptr && (vehicleDesc->flags & VehicleDesc::kTooltipShowsGold) != 0);
  const int32_t gold = goldShown ? unit->GetAttribDef(ATTRIB_Gold, 0) : 0;
  const bool own = unit->GetPlayer() == mLocalPlayerNum;

  int32_t hp = 0;
  if (showHP && unit->Attributes().Find(ATTRIB_HP, &hp)) {
    if (hp < 1) hp = 0;
    const int32_t maxHP = unit->GetAttribDef(ATTRIB_MaxHP, hp);
    if (gold > 0 && own)
      text.append(GS_FormatString(GetInGameString(kStrHitPointsGold), {hp, maxHP, gold}));
    else
      text.append(GS_FormatString(GetInGameString(kStrHitPoints), {hp, maxHP}));
  } else if (!showHP && gold > 0 && own) {
    text.append(GS_FormatString(GetInGameString(kStrGold), {gold}));
  }

  int32_t intention = 0;
  if (vehicle && health <= kLastLivingHealth && own && unit->Attributes().Find(ATTRIB_AIIntentionString, &intention)) {
    // Scripts name the text by number; one the table lacks shows nothing.
    if (const ZVString* said = ScriptString(intention)) {
      text.append(GetInGameString(kStrIntention));
      text.append(*said);
    }
  }
  return 1;
}
