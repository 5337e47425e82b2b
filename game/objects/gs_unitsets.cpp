// Building display sets, speed-trail clone fades, the name label and the
// map reveal.

#include <algorithm>
#include <cstdint>

#include "game_misc_globals.h"
#include "gamedesc.h"
#include "gedraweffect.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_player.h"
#include "gs_descparts.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gs_unitimg.h"
#include "map_support.h"
#include "obj_container.h"
#include "order_animate.h"
#include "unitimg.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvimage.h"

namespace {

constexpr uint32_t kOccupants = 2;         // unit container of a building's occupants
constexpr int32_t kFollowStack = 1;
constexpr int32_t kActionStack = 2;
constexpr int32_t kMaxStageSets = 10;
constexpr uint32_t kFadeKind = 5;
constexpr int32_t kFadeOpaque = 10;        // the faintest level of a fade
constexpr int32_t kCellSize = 32;          // world units a map cell

// k of the occupied and empty sets from the current event.
uint32_t EventOffset(int32_t event) {
  switch (event) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 3: return 4;
    default: return 0;
  }
}

bool HasSet(ZVImage* image, uint32_t set) { return image != nullptr && image->GetChildSetCount(set) > 0; }

// The hit points of the building's previous stage; false when it names
// none that the unit-type list describes.
bool PreviousStageHP(GenUnit* unit, int32_t* prevHP) {
  GameDescData* desc = unit->GetDescPtr();
  auto* own = desc ? dynamic_cast<BuildingDesc*>(desc->GetGamePart()) : nullptr;
  if (own == nullptr || own->upgradeFrom == 0 || gpUnitTypeList == nullptr) return false;
  GameDescData* prev = gpUnitTypeList->Find(own->upgradeFrom);
  auto* prevPart = prev ? dynamic_cast<BuildingDesc*>(prev->GetGamePart()) : nullptr;
  if (prevPart == nullptr) return false;
  *prevHP = prevPart->hitPoints;
  return true;
}

// The construction (base 80) or damage (base 96) set for the percentage;
// 0 when the image has no set of the range that fits.
uint32_t StageSet(ZVImage* image, uint32_t base, int64_t pct) {
  int32_t n = 0;
  while (n < kMaxStageSets && HasSet(image, base + static_cast<uint32_t>(n))) ++n;
  for (int32_t j = 0; j < n; ++j)
    if (100 * j / n <= pct && pct < 100 * (j + 1) / n) return base + static_cast<uint32_t>(j);
  return 0;
}

// Progress of a building under construction, hp between 1 and max - 1. An
// upgrade counts from its previous stage's hit points; a previous stage
// that is not below the maximum (data gets this wrong) is ignored.
int64_t ConstructionPercent(GenUnit* unit, int32_t hp, int32_t max) {
  int32_t prev = 0;
  if (PreviousStageHP(unit, &prev)) {
    if (prev < max) {
      const int64_t done = std::max<int64_t>(static_cast<int64_t>(hp) - prev, 0);
      return 100 * done / (static_cast<int64_t>(max) - prev);
    }
    WriteErrLog("Building %u: previous stage has %d hit points, not below %d; stage ignored\r\n", unit->GetID(),
                prev, max);
  }
  return 100 * static_cast<int64_t>(hp) / max;
}

uint32_t DisplaySetFor(GenUnit* unit) {
  ZVImage* image = unit->GetIMG() ? unit->GetIMG()->GetBaseIMAG() : nullptr;
  const int32_t built = unit->GetAttribDef(ATTRIB_CurrentStageBuilt, 0);
  const int32_t hp = unit->GetAttribDef(ATTRIB_HP, 0);
  const int32_t max = unit->GetAttribDef(ATTRIB_MaxHP, 1);
  const int32_t event = unit->GetAttribDef(ATTRIB_CurrentEvent, 0);
  if (hp <= 0) return BLDG_SET_DESTROYED;
  // hp is above 0 and below max here, so max is at least 2.
  if (built == 0 && hp < max) return StageSet(image, BLDG_SET_CONSTRUCTION, ConstructionPercent(unit, hp, max));
  if (built != 0 && hp < max && event == 0) {
    const int64_t pct = 100 * (static_cast<int64_t>(max) - hp) / max;
    return StageSet(image, BLDG_SET_DAMAGE, pct);
  }
  UnitContainer* occupants = unit->UnitContainers().FindListPtr(kOccupants);
  bool occupied = occupants != nullptr && occupants->Count() > 0;
  const int32_t force = unit->GetAttribDef(ATTRIB_ForceBuildingState, 0);
  if (force == 1) occupied = false;
  if (force == 2) occupied = true;
  const uint32_t k = EventOffset(event);
  if (!occupied && HasSet(image, BLDG_SET_EMPTY)) return BLDG_SET_EMPTY + k;
  return BLDG_SET_OCCUPIED + k;
}

}  // namespace

int32_t Bldg_UpdateImage(GenUnit* unit, bool force) {
  if (unit == nullptr) return 0;
  if (!force && unit->FindOrderType(kActionStack, kOrderInitAction) != nullptr) return 1;
  const uint32_t set = DisplaySetFor(unit);
  if (set == 0) return 0;
  RegiveAnimateOrder(unit, set);
  return unit->PlayAmbientSnd(0) ? 1 : 0;
}

bool RegiveAnimateOrder(GenUnit* unit, uint32_t set) {
  if (unit == nullptr) return false;
  UnitIMG* img = unit->GetIMG();
  if (unit->FindOrderType(kFollowStack, kOrderAnimate) != nullptr && img != nullptr && img->GetDisplaySet(0) != 0)
    return false;
  GiveAnimateOrder(unit, set, 0, 0, 0, 0);
  return true;
}

void GSUnit::ActionComplete(OrderEntry* order) {
  if (IsBuilding(false)) {
    Bldg_UpdateImage(this, true);
    return;
  }
  IsoGenUnit::ActionComplete(order);
}

void GSUnit::SetCloneDrawEffect(GSUnit* parent, int32_t count, int32_t index) {
  if (parent == nullptr || count == 0) return;
  GEDrawEffect effect(0xFFu);
  if (!parent->GetDrawEffectOverride(&effect)) effect = GEDrawEffect(0xFFu);
  const int32_t base = effect.GetKind() == kFadeKind ? static_cast<int32_t>(effect.GetLevel()) : 0;
  // Scripts give the count and the index: widen before multiplying.
  int64_t level = base + static_cast<int64_t>(index) * (kFadeOpaque - base) / count;
  level = std::clamp<int64_t>(level, 0, kFadeOpaque);
  effect.SetKind(kFadeKind);
  effect.SetLevel(static_cast<uint32_t>(level));
  SetDrawEffectOverride(effect);
}

void GSUnit::SetCloneDrawEffect() {
  GE_Level* level = GetLevel();
  if (level == nullptr) return;
  const uint32_t parentID = static_cast<uint32_t>(GetAttribDef(ATTRIB_CloneParentID, 0));
  auto* parent = dynamic_cast<GSUnit*>(parentID != 0 ? level->FindUnitID(parentID) : nullptr);
  if (parent == nullptr) return;
  SetCloneDrawEffect(parent, parent->GetAttribDef(ATTRIB_NumClones, 0), GetAttribDef(ATTRIB_WhichClone, 0));
}

void GSUnit::UpdateNameTextBox() {
  if ((gsFlags & GSUNIT_NAME_VALID) != 0) return;
  gsFlags |= GSUNIT_NAME_VALID;
  nameTextBox.SetFont(ZVMakeID("fnt7"));
  const int32_t level = GetAttribDef(ATTRIB_ExperienceLevel, 0);
  const ZVString name = GetName();
  ZVString text;
  if (IsBuilding(false)) {
    const ZVString* longName = GetDescPtr() ? GetDescPtr()->GetLongName() : nullptr;
    text = name.length() == 0 && longName != nullptr ? *longName : name;
  } else if (level > 0) {
    text = GS_FormatString(ZVString("%s (%d)"), {name, level});
  } else {
    text = name;
  }
  nameTextBox.SetText(&text);
  nameTextBox.SetForeColor(0x80FFFFFFu);
  nameTextBox.SetFlags(5);
  int32_t w = 0;
  int32_t h = 0;
  // Measured without a width limit: the box still has the last text's
  // rectangle, to whose width a longer text would wrap.
  nameTextBox.GetPixelDimensions(&w, &h, 0);
  const ZVLRect foot = GetFootprintRect();
  const int32_t left = (foot.left + foot.right) / 2 - w / 2;
  nameTextBox.SetRect(ZVLRect{left, foot.bottom - h + 12, left + w, foot.bottom + 12});
}

void GS_RevealMapCallbackProc(GenUnit* unit) {
  if (unit == nullptr || !unit->IsVisible() || unit->IsLocalOnly()) return;
  const char kind = static_cast<char>((unit->GetDescID() >> 8) & 0xFF);
  if (kind != 'V' && kind != 'B') return;
  GE_Level* level = unit->GetLevel();
  Map* map = level ? level->GetMap() : nullptr;
  const int32_t player = unit->GetPlayer();
  // The mobile ground objects belong to no player: nobody's sight.
  if (map == nullptr || player < 0) return;

  const ZVLRect foot = unit->GetFootprintRect();
  const ZVPoint at = unit->GetPos2D();
  const netVec3 a = GE_WorldPointToMap(level, ZVPoint{at.x + foot.left, at.y + foot.top});
  const netVec3 b = GE_WorldPointToMap(level, ZVPoint{at.x + foot.right, at.y + foot.bottom});
  const LongPoint centre{static_cast<int32_t>((static_cast<int64_t>(a.x.v) + b.x.v) / 2 / 0x10000),
                         static_cast<int32_t>((static_cast<int64_t>(a.y.v) + b.y.v) / 2 / 0x10000)};
  int64_t radius = 0;
  if (unit->IsBuilding(false) || unit->IsVehicle()) radius = unit->GetAttribDef(ATTRIB_SightRange, 0) / kCellSize;
  const int64_t span = (static_cast<int64_t>(b.x.v) - a.x.v) + (static_cast<int64_t>(b.y.v) - a.y.v);
  radius += (span / 0x10000) / 4;
  if (radius <= 0) return;

  uint32_t mask = 0;
  if (GE_Player* owner = level->GetPlayer(player)) mask = owner->GetRevealMask(level);
  else if (player < 32) mask = 1u << player;
  if (mask == 0) return;
  map->RevealCells(&centre, mask, static_cast<int32_t>(std::min<int64_t>(radius, INT32_MAX)));
}
