// The game's buildings: birth attributes, naming, upgrades, guild members,
// self-repair, placement with the flattening of the ground under them, the
// clearing of the ground for a new building and the save record.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "blkheader.h"
#include "bstream.h"
#include "flagbitmap.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_posfinder.h"
#include "gplai.h"
#include "gpldispatcherhandle.h"
#include "gs_descparts.h"
#include "gs_recorderrors.h"
#include "gs_unitimg.h"
#include "gs_unitnaming.h"
#include "gs_unitkinds.h"
#include "isomap.h"
#include "namegeneratorimp.h"
#include "obj_list.h"
#include "pathgrid.h"
#include "researchcontroller.h"
#include "unitimg.h"
#include "zverror.h"
#include "zvfourcc.h"

// Read when a building is set up without ATTRIB_IsTaxed; changing it later does not touch
// buildings that already hold the attribute.
int32_t gBuildingTaxRouteDefault = 1;
uint32_t gBuildingDefaultMapTextureType = ZVMakeID("GR00");

namespace {

// Tells an absent attribute from one that holds 0, which GetAttribDef with a default of 0 cannot
// do.
bool HasAttribOf(const GenUnit* unit, uint32_t id) {
  int32_t value = 0;
  return unit->Attributes().Find(id, &value);
}

constexpr uint32_t kTagSECD = ZVMakeID("SECD");
constexpr int32_t kBuildingRecordVersion = 1;
constexpr uint32_t kPlacedDisplaySet = 208;  // shown while a building settles
constexpr uint32_t kFiringDisplaySet = 16;
constexpr int32_t kPlacementSearchFlags = 4096;
constexpr uint32_t kScriptStateNoRuinCleanup = 0x40;
constexpr uint32_t kGuildList = 100;
// At most this many units are recorded in one path cell.
constexpr int32_t kUnitsPerGridCell = PathGrid::kUnitsPerCell;

GameController* BldgController() { return GameController::Instance(); }

// Calls visit(x, y) for every path cell of the building's footprint at the
// grid point: the set bits of its bitmap for the growth when it has one,
// else its footprint rectangle grown by the growth. Cells may lie outside
// the grid.
template <typename Visit>
void ForEachFootprintCell(BuildingRec* building, const ZVPoint& grid, int32_t growth, PathGrid* pathGrid,
                          Visit visit) {
  // The bitmap cells are not clipped to the grid, while the rectangle below is. Visitors must
  // therefore check each cell themselves, as FlattenGround does with PointInGrid and the sweep
  // does with its null list test.
  const FlagBitmap* bitmap = building->GetFootprintPolyBitmap(growth);
  if (bitmap != nullptr && bitmap->bits != nullptr) {
    const int64_t ox = int64_t{grid.x} + bitmap->originX, oy = int64_t{grid.y} + bitmap->originY;
    for (int32_t i = 0; i < bitmap->height; ++i) {
      const uint8_t* row = bitmap->bits + static_cast<size_t>(i) * static_cast<size_t>(bitmap->rowBytes);
      for (int32_t j = 0; j < bitmap->width; ++j) {
        // Bits run from the lowest upwards within each byte: column 10 is bit 2 of byte 1.
        if (((row[j / 8] >> (j % 8)) & 1) == 0) continue;
        const int64_t x = ox + j, y = oy + i;
        // The sums are made in 64 bits, and a cell that does not fit 32 bits is skipped rather
        // than wrapped round to a wrong place.
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
        visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
      }
    }
    return;
  }
  ZVLRect r;
  pathGrid->TransformUnitBase(grid, building, &r);
  // Right and bottom are exclusive. With growth 2, a rectangle from 1 to 4 becomes 0 to 6 after
  // clipping, so columns 0 to 5 are visited on a wide enough grid.
  const int64_t left = std::max<int64_t>(int64_t{r.left} - growth, 0);
  const int64_t top = std::max<int64_t>(int64_t{r.top} - growth, 0);
  const int64_t right = std::min<int64_t>(int64_t{r.right} + growth, pathGrid->GetWidth());
  const int64_t bottom = std::min<int64_t>(int64_t{r.bottom} + growth, pathGrid->GetHeight());
  for (int64_t y = top; y < bottom; ++y)
    for (int64_t x = left; x < right; ++x) visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Marks the matching units of the footprint's cells for removal; answers
// how many it marked.
template <typename Match>
int32_t SweepUnderBuilding(GE_Level* level, BuildingRec* building, int32_t growth, Match match) {
  PathGrid* grid = level != nullptr ? level->GetPathGrid() : nullptr;
  if (grid == nullptr) return 0;
  std::vector<GenUnit*> doomed;
  ForEachFootprintCell(building, building->GetGridPos(), growth, grid, [&](int32_t x, int32_t y) {
    GenUnit** list = grid->GetGridList(x, y);
    if (list == nullptr) return;
    // A cell's list ends at the first null or when it is full, so both tests are needed.
    for (int32_t k = 0; k < kUnitsPerGridCell && list[k] != nullptr; ++k) {
      GenUnit* unit = list[k];
      if (unit == building || unit->IsRemoved() || !match(unit)) continue;
      // A unit can be listed in several cells of the footprint; it is collected once so that it is
      // marked and counted once.
      if (std::find(doomed.begin(), doomed.end(), unit) == doomed.end()) doomed.push_back(unit);
    }
  });
  // Marked after the walk: marking may take a unit off the grid lists.
  for (GenUnit* unit : doomed) unit->MarkForRemoval();
  return static_cast<int32_t>(doomed.size());
}

}  // namespace

BuildingRec* NewBuildingObject(GE_Level* level) { return new BuildingRec(level, GEUNIT_KIND_BUILDING); }

GenUnit* BuildingRec::Copy() {
  // The copy is made without a level. The name is copied here in addition to what CopyDataTo
  // transfers.
  auto* copy = new BuildingRec(nullptr, GetType());
  CopyDataTo(copy);
  copy->overrideName = overrideName;
  return copy;
}

// ---------------------------------------------------------------- birth

bool BuildingRec::SetupAttributes() {
  BuildingDesc* d = GetGSBuildingDesc();
  if (d == nullptr) return true;
  // These values come from the description at every setup, so a new stage brings its own limits.
  // The guarded inserts further down hold state that the building gathers during play.
  mAttributes.Insert(ATTRIB_MaxHP, d->hitPoints);
  mAttributes.Insert(ATTRIB_SightRange, d->sightRange);
  mAttributes.Insert(ATTRIB_MaxGuildMembers, d->maxMembers);
  // The masked flag bit itself is stored, not 1, so test this attribute and the next for nonzero.
  mAttributes.Insert(ATTRIB_NotFlaggable, d->flags & BuildingDesc::kNotFlaggable);
  mAttributes.Insert(ATTRIB_NotSpellTarget, d->flags & BuildingDesc::kNotSpellTarget);
  if (d->revenueKind == 2) mAttributes.Insert(ATTRIB_TaxRate, d->taxRate);
  // A building set up again (a new stage, a loaded map) keeps these.
  if (!HasAttribOf(this, ATTRIB_Gold)) mAttributes.Insert(ATTRIB_Gold, d->gold);
  if (!HasAttribOf(this, ATTRIB_IsRepaired)) mAttributes.Insert(ATTRIB_IsRepaired, 1);
  if (!HasAttribOf(this, ATTRIB_IsTaxed)) mAttributes.Insert(ATTRIB_IsTaxed, gBuildingTaxRouteDefault);
  if (!ResearchController::IsResearchCompleted(this, 0)) mAttributes.Insert(ATTRIB_ResearchNotCompleted, 1);
  // A building that already has a name or name components keeps them. Otherwise a name table gives
  // random-table components that GetName decodes later, and without a table the building may be
  // numbered.
  if (overrideName.isEmpty() && !HasAttribOf(this, ATTRIB_NameComponents)) {
    if (d->nameTable != 0)
      mAttributes.Insert(ATTRIB_NameComponents, NameGeneratorManager::Instance()->GetName(d->nameTable));
    else
      NameUnitByNumber();
  }
  return true;
}

void BuildingRec::NameUnitByNumber() {
  BuildingDesc* d = GetGSBuildingDesc();
  // Only types flagged for it are numbered; others are left without a name here.
  if (d == nullptr || (d->flags & BuildingDesc::kNamedByNumber) == 0) return;
  // Every stage of a chain carries the first stage's name.
  GameDescData* base = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(GetBaseBuildingType(GetDescID())) : nullptr;
  const ZVString* longName = base != nullptr ? base->GetLongName() : nullptr;
  GS_NameUnitByNumber(this, longName != nullptr ? *longName : ZVString());
}

ZVString BuildingRec::GetName() {
  // The name is decoded on first use and kept in overrideName, so later calls skip this block. A
  // table number in the attribute goes before the one in the description.
  if (overrideName.isEmpty() && HasAttribOf(this, ATTRIB_NameComponents)) {
    BuildingDesc* d = GetGSBuildingDesc();
    const uint32_t table =
        static_cast<uint32_t>(GetAttribDef(ATTRIB_NameGenTable, d != nullptr ? static_cast<int32_t>(d->nameTable) : 0));
    if (table != 0)
      SetOverideName(NameGeneratorManager::Instance()->DecodeName(GetAttribDef(ATTRIB_NameComponents, 0), table));
  }
  return overrideName;
}

// ---------------------------------------------------------------- upgrade

void BuildingRec::Upgrade() {
  BuildingDesc* d = GetGSBuildingDesc();
  // The upgrade command checks the next stage first.
  ZV_CHECK(d != nullptr && d->upgradeTo != 0);
  // The order matters: d is the old stage's description and supplies the target, while the
  // research test and the image update below must see the new type.
  ChangeType(d->upgradeTo, true);
  ClearOrderType(1, kOrderAnimate);
  AlterAttribute(ATTRIB_CurrentStageBuilt, 0);
  AlterAttribute(ATTRIB_HP, GetAttribDef(ATTRIB_HP, 0));
  mAttributes.Insert(ATTRIB_ResearchNotCompleted, ResearchController::IsResearchCompleted(this, 0) ? 0 : 1);
  // The notice goes out under the player's index, not the building's ID, because it concerns the
  // set of building types the player has.
  BldgController()->ObjectChanged(static_cast<uint32_t>(GetPlayer()), STATE_CHANGE_PLAYER,
                                  ATTRIB_SC_BLDG_TYPES_CHANGED, 0);
  Bldg_UpdateImage(this, false);
  // An agent ID of 0 counts as dead in IsDead, so the script runs only for a building that has an
  // agent.
  if (GetAttribDef(ATTRIB_AgentID, 0) != 0) {
    GplDispatcherHandle script(ZVString("building_upgraded"));
    script.QueueArgument_u(this);
    script.Run();
  }
}

// ---------------------------------------------------------------- guild members

namespace {

// The guild's member list, or null for a building that is no guild. A
// guild that never had a member has no list yet and counts as empty, so
// that it can take its first recruit.
UnitContainer* GuildMembers(BuildingRec* building) {
  BuildingDesc* d = building->GetGSBuildingDesc();
  if (d == nullptr || (d->flags & BuildingDesc::kGuild) == 0) return nullptr;
  return building->UnitContainers().FindListPtr(kGuildList);
}

int32_t CountMembers(BuildingRec* building, uint32_t type, bool dead) {
  UnitContainer* members = GuildMembers(building);
  if (members == nullptr) return 0;
  int32_t n = 0;
  const UnitContainer::Entries& entries = members->GetEntries();
  for (size_t i = 0; i < entries.entries(); ++i) {
    // Entries still in ID form have no unit to ask and are not counted. Type 0 matches members of
    // all types.
    GenUnit* unit = entries[i].IsIDForm() ? nullptr : entries[i].GetUnit();
    if (unit == nullptr || unit->IsDead() != dead) continue;
    if (type == 0 || unit->GetDescID() == type) ++n;
  }
  return n;
}

}  // namespace

int32_t BuildingRec::GetNumMembers(uint32_t type) { return CountMembers(this, type, false); }
int32_t BuildingRec::GetNumDeadMembers(uint32_t type) { return CountMembers(this, type, true); }

int32_t BuildingRec::GetMaxMembers() {
  BuildingDesc* d = GetGSBuildingDesc();
  if (d == nullptr || (d->flags & BuildingDesc::kGuild) == 0) return 0;
  // The limit is the attribute that SetupAttributes fills from the description, so a change to the
  // attribute on one building changes that guild alone.
  return GetAttribDef(ATTRIB_MaxGuildMembers, 0);
}

bool BuildingRec::HasMaxMembers() {
  BuildingDesc* d = GetGSBuildingDesc();
  if (d == nullptr || (d->flags & BuildingDesc::kGuild) == 0) return false;
  // A guild with a limit of 0 is full even when empty, whereas a building that is no guild is
  // never full.
  return GetNumMembers(0) >= GetMaxMembers();
}

bool BuildingRec::HasOpenSlots() {
  BuildingDesc* d = GetGSBuildingDesc();
  if (d == nullptr || (d->flags & BuildingDesc::kGuild) == 0) return false;
  const int32_t members = GetNumMembers(0);
  const int32_t most = GetMaxMembers();
  if (members < most && GetAttribDef(ATTRIB_ButtonDelayTime, 0) == 0) return true;
  // While a recruit is under way one more slot is spoken for.
  return int64_t{members} < int64_t{most} - 1;
}

// Compares the dead members by experience level first and by experience within a level. On a full
// tie the earlier entry stays, and the answer is null if the building is no guild or has no dead
// member.
GenUnit* BuildingRec::GetLeastValuableDeadUnit() {
  UnitContainer* members = GuildMembers(this);
  if (members == nullptr) return nullptr;
  GenUnit* choice = nullptr;
  int32_t level = 0, experience = 0;
  const UnitContainer::Entries& entries = members->GetEntries();
  for (size_t i = 0; i < entries.entries(); ++i) {
    GenUnit* unit = entries[i].IsIDForm() ? nullptr : entries[i].GetUnit();
    if (unit == nullptr || !unit->IsDead()) continue;
    const int32_t l = unit->GetAttribDef(ATTRIB_ExperienceLevel, 0);
    const int32_t x = unit->GetAttribDef(ATTRIB_Experience, 0);
    // "No choice yet" is kept apart from a choice of level 0 with no
    // experience, which nothing cheaper can replace.
    if (choice == nullptr || l < level || (l == level && x < experience)) {
      choice = unit;
      level = l;
      experience = x;
    }
  }
  return choice;
}

bool BuildingRec::IsDead() {
  if ((GetFlags() & GEUNIT_DEAD) != 0) return true;
  return GetAttribDef(ATTRIB_AgentID, 0) == 0;
}

// ---------------------------------------------------------------- repair

void BuildingRec::PeriodicHPDelta(int32_t count, int32_t, int32_t healingInterval) {
  BuildingDesc* d = GetGSBuildingDesc();
  if (d == nullptr || (d->flags & BuildingDesc::kRepairs) == 0) return;
  const int32_t hp = GetAttribDef(ATTRIB_HP, 0);
  // A building at 0 hit points or below is not brought back by repair.
  if (hp <= 0) return;
  // The modifier is added to the interval, so a negative one speeds repair: 10 with a modifier of
  // -4 gives a period of 6, and the building gains a point at counts 6, 12 and 18.
  const int64_t period = int64_t{healingInterval} + GetAttribDef(ATTRIB_HealingRateModifier, 0);
  // An interval below 1 repairs on every pass, as mobile units heal.
  if (period >= 1 && count % period != 0) return;
  const int32_t most = GetAttribDef(ATTRIB_MaxHP, 0);
  // Normally 1 point. At the maximum the change is 0, and above it the surplus goes at once: 120
  // of 100 gives -20.
  const int64_t change = int64_t{hp} + 1 <= most ? 1 : int64_t{most} - hp;
  // AlterAttribute takes the new value, not the difference.
  if (change != 0) AlterAttribute(ATTRIB_HP, static_cast<int32_t>(hp + change));
}

// ---------------------------------------------------------------- missiles and drawing

GenUnit* BuildingRec::FireMissile(uint32_t descID, GenUnit* target, ZVPoint point) {
  UnitIMG* image = GetIMG();
  if (image == nullptr) return GSUnit::FireMissile(descID, target, point);
  // The firing display set is shown only while the base class launches the missile; the previous
  // set is put back afterwards, also when no missile results.
  const uint32_t before = image->GetDisplaySet(0);
  image->SetDisplaySet(kFiringDisplaySet, 1);
  GenUnit* missile = GSUnit::FireMissile(descID, target, point);
  image->SetDisplaySet(before, 1);
  return missile;
}

void BuildingRec::DrawOverlay(GameView* view, int32_t how) {
  if ((GetFlags() & GEUNIT_HIDDEN) != 0 || GetHealthState() > 2) return;
  GSUnit::DrawOverlay(view, how);
}

bool BuildingRec::GetOverlayEnclosingRect(ZVLRect* rect) {
  GSUnit::GetOverlayEnclosingRect(rect);
  // The base class's own answer is not used: a rectangle without width or height counts as no
  // overlay.
  return rect->left < rect->right && rect->top < rect->bottom;
}

// ---------------------------------------------------------------- placement

int32_t BuildingRec::CommonSetup(int32_t size, int32_t flags) {
  if (UnitIMG* image = GetIMG()) image->SetDisplaySet(kPlacedDisplaySet, 1);
  bool found = false;
  // Bit 2 of the flags passes 0 in place of the given size to the position search.
  const ZVPoint pos = FindBestPos(&found, GetLevel(), this, GetPos2D(), (flags & 2) != 0 ? 0 : size,
                                  kPlacementSearchFlags, nullptr);
  // Without a place the ground and the position stay untouched, and 0 tells the caller that the
  // building was not placed.
  if (!found) return 0;
  // The ground is levelled before the building is set on it. The building still has its old
  // position at this point, which is why the new one is passed along.
  FlattenGround(pos);
  SetPos(pos);
  GSUnit::CommonSetup(size, flags);
  if (GE_Level* level = GetLevel()) level->SetMapTextureUnderUnit(this, gBuildingDefaultMapTextureType);
  return 1;
}

void BuildingRec::FlattenGround(ZVPoint pos) {
  GE_Level* level = GetLevel();
  if (level == nullptr) return;
  auto* map = dynamic_cast<IsoMap*>(level->GetMap());
  PathGrid* grid = level->GetPathGrid();
  // Without an isometric map or a path grid there is nothing to level, and placement goes on.
  if (map == nullptr || grid == nullptr) return;

  // Each covered path cell gives the vertex at half its coordinates.
  std::vector<LongPoint> vertices;
  // Inclusive bounds of the covered vertices. The zeros are replaced by the first vertex, so they
  // do not stretch the rectangle to the map's corner.
  ZVLRect covered{0, 0, 0, 0};
  const ZVPoint cell{pos.x / PathGrid::kCellSize, pos.y / PathGrid::kCellSize};
  ForEachFootprintCell(this, cell, 0, grid, [&](int32_t x, int32_t y) {
    if (!grid->PointInGrid(x, y)) return;
    const LongPoint v{x * PathGrid::kCellSize / 32, y * PathGrid::kCellSize / 32};
    if (!map->VertexInMap(v)) return;
    if (vertices.empty()) covered = {v.x, v.y, v.x, v.y};
    covered.left = std::min(covered.left, v.x);
    covered.top = std::min(covered.top, v.y);
    covered.right = std::max(covered.right, v.x);
    covered.bottom = std::max(covered.bottom, v.y);
    // Neighbouring cells share a vertex, so the list holds repeats: cells 6 and 7 both give 3.
    vertices.push_back(v);
  });
  // A footprint wholly outside the grid: there is nothing to level.
  if (vertices.empty()) return;

  // Summed as raw fixed-point values in 64 bits, since many heights could overflow 32. Repeats
  // give weight: a vertex at raw 100 under four cells and one at 200 under a single cell average
  // 600 / 5 = 120.
  int64_t sum = 0;
  for (const LongPoint& v : vertices) sum += map->GetVertexHeight(v).v;
  const zvFixed average = zvFixed::FromRaw(static_cast<int32_t>(sum / static_cast<int64_t>(vertices.size())));
  const zvFixed target = map->LimitHeight(&covered, average);

  // One target serves all vertices, so the footprint ends up level and a repeated vertex is just
  // set to the same height again.
  for (const LongPoint& v : vertices) {
    map->SetVertexHeight(v, target);
    map->SmoothMap(v, &covered, false);
  }

  // One vertex more on each side, because the slopes next to the levelled area change with it.
  // Clipping keeps the rectangle usable at the map's border.
  ZVLRect grown{covered.left - 1, covered.top - 1, covered.right + 1, covered.bottom + 1};
  map->ClipVertexRectToMap(&grown);
  // Vertex v stands for path cells 2v and 2v + 1.
  ZVLRect cells{grown.left * 2, grown.top * 2, grown.right * 2 + 2, grown.bottom * 2 + 2};
  GEUnitList around;
  grid->GetUnitsInGridRect(&cells, &around);
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(around.GetUnitListVector());
  for (size_t i = 0; units && i < units->entries(); ++i) {
    GenUnit* unit = (*units)[i];
    // The building itself is positioned by CommonSetup after this method returns. Units with move
    // orders are left alone here.
    if (unit == this || HasMoveOrders(level, unit)) continue;
    // The unit keeps its x and y; setting the position again is for the ground height, which has
    // just changed beneath it.
    unit->SetPos(unit->GetPos2D());
  }
  // Lighting depends on the slopes, so it is worked out after the last height change and over the
  // grown rectangle.
  map->CalculateIntensities(&level->GetLight(), &grown);
  for (int32_t y = grown.top; y <= grown.bottom; ++y)
    for (int32_t x = grown.left; x <= grown.right; ++x) map->VisibilityChanged(x, y);
}

// Two sweeps from the building's current grid position, so it must already stand in its place. The
// first covers the bare footprint, the second the footprint grown by size. The result counts only
// the units marked by the second.
int32_t CleanupUnitsUnderBuilding(GE_Level* level, GSUnit* building, int32_t size) {
  auto* b = dynamic_cast<BuildingRec*>(building);
  if (b == nullptr) return 0;
  const bool keepRuins = GplAI::GetState(kScriptStateNoRuinCleanup);
  SweepUnderBuilding(level, b, 0, [&](GenUnit* unit) {
    // Ruins go only while the script state is clear; ground objects are matched in either case.
    if (!keepRuins && unit->IsBuilding(false) && unit->IsDead()) return true;
    return VehicleRec::IsReallyAGroundObject(unit->GetDescID());
  });
  // A dead building counts as a terrain feature too, but ruins go only from
  // under the footprint and only outside state 0x40 (sweep 1).
  return SweepUnderBuilding(level, b, size,
                            [](GenUnit* unit) { return unit->IsTerrainFeature() && !unit->IsBuilding(false); });
}

// ---------------------------------------------------------------- entering

void GS_EnterBuildingCallbackProc(GenUnit* building, GenUnit* unit, int32_t what) {
  // The engine calls with 1 (entered) or 2 (left) only.
  ZV_CHECK(what == 1 || what == 2);
  if (building == nullptr) return;
  // A null unit is reported as ID 0, so the building's listeners still hear of the event.
  BldgController()->ObjectChanged(building->GetID(), STATE_CHANGE_UNIT,
                                  what == 1 ? ATTRIB_SC_UNIT_ENTERED : ATTRIB_SC_UNIT_EXITED,
                                  unit != nullptr ? unit->GetID() : 0);
}

// ---------------------------------------------------------------- save record

int32_t BuildingRec::Serialize(BLKHeaderEx* parent) {
  obstream& out = *parent->Out();
  BLKHeaderEx header(out, kTagSECD, 0, kBuildingRecordVersion, 0);
  // The header goes out before its length is known, and CalcLengthAndReWrite fills that in after
  // the name. The parent counts the block only once the header has been written.
  if (int32_t e = header.Write()) return e;
  parent->IncSubBlockCount();
  if (int32_t e = overrideName.serialize(out)) return e;
  return header.CalcLengthAndReWrite();
}

int32_t BuildingRec::Unserialize(BLKHeaderEx* header) {
  if (header->GetVersion() != kBuildingRecordVersion) return kGSRecordUnknownVersion;
  ibstream& in = *header->In();
  ZVString name;
  if (int32_t e = name.unserialize(in)) return e;
  // Assigned only after a successful read, so a failed load keeps the old name. An empty name is
  // valid: GetName then decodes it from the name components if there are any.
  overrideName = name;
  // The loaded name replaces whatever was marked valid before, so the mark has to go.
  gsFlags &= ~GSUNIT_NAME_VALID;
  return 0;
}
