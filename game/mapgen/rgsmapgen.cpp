// Generation of a level from a mission template: the charts in order, then
// the filling (players, off-map lairs, textures, map objects, units).

#include <memory>

#include "game_level.h"
#include "game_misc_globals.h"
#include "ge_managers.h"
#include "gs_globaldata.h"
#include "gs_interfaceservices.h"
#include "gs_player.h"
#include "gs_playerstat.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "map_support.h"
#include "questdata.h"
#include "rgscnstn.h"
#include "rgsforcechart.h"
#include "rgsfractalchart.h"
#include "rgslandscapechart.h"
#include "rgsmissiontemplate.h"
#include "rgsmobjectchart.h"
#include "rgsrandomizer.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"
#include "rgssurfacechart.h"
#include "rgsterrainchart.h"
#include "rgsunitchart.h"
#include "terraindesc.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

// Map units along one side of a cell. Cell (3, 5) has its corner at (96, 160), and a level 128
// cells wide is 4096 units wide.
constexpr int32_t kCellSize = 32;
constexpr int32_t kProgressTotal = 100;
// The monsters' player index. It comes right after the indices 0 to 6 that ProcessPlayers takes
// from the player records, and it also stands in for a chart owner of -1.
constexpr int32_t kMonsterPlayer = 7;
// The limit for a 256-cell map, which AdjustMaxObjects then scales by the map's width.
constexpr int32_t kMaxObjectsBase = 3000;
constexpr uint32_t kNoUnit = ZVMakeID("NONE");
constexpr uint32_t kFootprintCell = ZVMakeID("FOOT");

// Unit kinds handed to AllocUnit.
constexpr int32_t kKindBuilding = 0;
constexpr int32_t kKindMobile = 1;
constexpr int32_t kKindGround = 2;
constexpr int32_t kKindOffMapLair = 7;

constexpr uint32_t kImageSetupPlaced = 0x40;
constexpr uint32_t kImageSetupBuilding = 0xD0;

// The kind character of a unit type: its second character.
char UnitKindChar(uint32_t type) { return static_cast<char>((type >> 8) & 0xFF); }

// Both values mean that a chart cell makes no unit, so the two placement passes skip them alike.
bool IsEmptyCell(uint32_t type) { return type == kNoUnit || type == kFootprintCell; }

void Progress(int32_t value) { UpdateProgressBar(kProgressTotal, value); }

void ShowMessage(const ZVString& text) { KQGenMessageMPInfo(&text); }

// The lair's non-zero values become the unit's attributes, and the lair is
// registered for the unit (an all-zero lair too).
void AttachLair(GenUnit* unit, const RGSLairData& lair) {
  // The lair is registered under the unit's id, so this can run only once AllocUnit has made the
  // unit.
  RGSLairData::SetLair(unit->GetID(), lair);
  ZVAttribList& attributes = unit->Attributes();
  if (lair.GetDispersion() != 0) attributes.Insert(ATTRIB_Lair_Dispersion, lair.GetDispersion());
  if (lair.GetBaseSpawnRate() != 0) attributes.Insert(ATTRIB_Lair_BaseSpawnRate, lair.GetBaseSpawnRate());
  // Maximum and current hit points are set together, so a lair with its own hit points starts
  // undamaged.
  if (lair.GetHitPoints() != 0) {
    attributes.Insert(ATTRIB_MaxHP, lair.GetHitPoints());
    attributes.Insert(ATTRIB_HP, lair.GetHitPoints());
  }
  if (lair.GetHistoryModifier() != 0) attributes.Insert(ATTRIB_Lair_History_Mod, lair.GetHistoryModifier());
}

// The x of an off-map lair's location; the even locations have none.
bool OffMapLairX(unsigned char location, int32_t* x) {
  // Locations 1, 3, 5 and 7 step one unit further left each time: location 5 gives -1002. With the
  // y of -1000 used by the caller, these points lie outside the map, whose coordinates start at 0.
  switch (location) {
    case 1: *x = -1000; return true;
    case 3: *x = -1001; return true;
    case 5: *x = -1002; return true;
    case 7: *x = -1003; return true;
    default: return false;
  }
}

}  // namespace

// Builds the charts, creates the level, fills it from the charts and hands it to the caller, who
// owns it from then on. A failure answers null, after a message for a bad template or absent
// constants and a log line for a level or fractal chart failure.
GS_Level* RGSMissionTemplate::GenerateRandomMap() {
  ZVString message;
  if (Validate(message) == 0) {
    ShowMessage(message);
    return nullptr;
  }
  RGSRnd();
  // Without any constant set there is nothing to generate from.
  if (RGSConstantSupport::_constantsList.entries() == 0) {
    ShowMessage(ZVString("No constant sets"));
    return nullptr;
  }
  // A negative index means that no set answers to this release; the first set is then used, which
  // the check above has shown to exist.
  int32_t setIndex = RGSConstantSupport::GetConstantsByRelease(mRelease);
  if (setIndex < 0) setIndex = 0;
  RGSConstant() = RGSConstantSupport::_constantsList[static_cast<size_t>(setIndex)];

  // The template's own release counts only when the current quest has game type 1; otherwise the
  // level is classified as first release.
  const bool quest = GetQuestData()->GetGameType(QuestData::kCurrentQuest) == 1;
  GS_GlobalData::Instance()->SetReleaseClassification(quest ? mRelease : kFirstRelease);

  // Reset before each scaling, because AdjustMaxObjects multiplies or divides in place. Without
  // the reset, a second 512-cell map would go from 12000 to 48000.
  mMaxObjects = kMaxObjectsBase;
  AdjustMaxObjects();
  Progress(0);

  // A free-style template with a force pattern of its own uses that one; otherwise the pattern is
  // looked up by its id.
  const RGSLayoutPattern& forces = IsFreestyleTemplate() && mFreestyleForces.GetID() != kNoUnit
                                       ? mFreestyleForces
                                       : GetForcePattern(mForcePatternID);
  // The charts are built in the order of their inputs: forces feed units and regions, regions feed
  // terrain and landscape, terrain feeds the surface, and landscape with regions feeds the map
  // objects. SetChart hands each chart to the template, so the local pointers stay usable until
  // Clear.
  auto* forceChart = new RGSForceChart(forces, *this, {5, 5}, mSeed);
  SetChart(kForceChart, forceChart);
  SetChart(kUnitChart, new RGSUnitChart(forceChart, *this, mSize, mSeed));
  auto* regionChart = new RGSRegionChart(*this, GetRegionPattern(mRegionPatternID), *forceChart, mSize, mSeed);
  SetChart(kRegionChart, regionChart);
  Progress(12);
  auto* terrainChart = new RGSTerrainChart(regionChart, mSize, mSeed, *this);
  SetChart(kTerrainChart, terrainChart);
  Progress(24);
  SetChart(kSurfaceChart, new RGSSurfaceChart(terrainChart, mSize, mSeed));
  Progress(36);
  auto* landscapeChart = new RGSLandscapeChart(regionChart, mSize, mSeed, *this);
  SetChart(kLandscapeChart, landscapeChart);
  Progress(55);
  SetChart(kMapObjectChart, new RGSMobjectChart(*this, landscapeChart, regionChart, mSize, mSeed, mMaxObjects));

  // The level stays in this pointer until the end, so an early return destroys it.
  std::unique_ptr<GE_Level> made(Level_Create(mSize.x * kCellSize, mSize.y * kCellSize, DEFAULT_TEXTURE, nullptr));
  auto* level = dynamic_cast<GS_Level*>(made.get());
  if (level == nullptr) {
    WriteErrLog("GenerateRandomMap: the level factory made no game level\r\n");
    Clear();
    return nullptr;
  }
  mLevel = level;
  level->GS_SetFlags(GSLEVEL_AI_SETUP);

  Progress(75);
  zvFixed fractal;
  fractal = static_cast<int>(mFractalValue);
  // Unlike the earlier charts, this one works on the level itself, so it has to wait until the
  // level exists.
  auto* fractalChart = new RGSFractalChart(*regionChart, mRegionPatternID, level, mSize, mSeed, fractal, *this);
  SetChart(kFractalChart, fractalChart);
  if (fractalChart->GetError() != 0) {
    WriteErrLog("GenerateRandomMap: the fractal chart refused the map (error %d)\r\n",
                static_cast<int>(fractalChart->GetError()));
    // Clear also drops mLevel, so the template does not keep a pointer to the level that is
    // destroyed on return.
    Clear();
    return nullptr;
  }

  Progress(90);
  // Filling reads the surface, map object and unit charts, so it must come before Clear deletes
  // them.
  FillLevel();
  level->CleanupUnitLists();

  // Clear forgets the level too; the template keeps it.
  Clear();
  mLevel = level;
  // Ownership passes to the caller here; mLevel remains a plain pointer that the template does not
  // delete.
  made.release();
  Progress(100);
  return level;
}

// The order matters: players come first because the later steps place units for them and count
// units in their statistics, and off-map lairs come before the map because that step empties the
// lair register.
void RGSMissionTemplate::FillLevel() {
  mLevel->SetGoal(mGoal);
  mLevel->SetGoalValue(mGoalValue);
  GetQuestData()->SetCurrentQuest(mQuestID);
  ProcessPlayers();
  ProcessOffMapLairs();
  ProcessMap();
}

void RGSMissionTemplate::ProcessPlayers() {
  for (int32_t i = 0; i < kMonsterPlayer; ++i) {
    const RGSPlayer& record = mPlayers[static_cast<size_t>(i)];
    // Records not in use leave a gap: with records 0 and 3 in use, players 0 and 3 are created
    // under those same indices.
    if (!record.InUse()) continue;
    auto* player = static_cast<GS_Player*>(mLevel->CreatePlayer(i));
    player->SetType(0);
    int32_t gold = record.GetGold();
    // Earn refuses anything below 1 as a fault; a stored negative gold
    // counts as none.
    if (gold < 0) {
      WriteErrLog("GenerateRandomMap: player %d has gold %d; none given\r\n", static_cast<int>(i),
                  static_cast<int>(gold));
      gold = 0;
    }
    if (gold != 0) player->Earn(ATTRIB_TotalGold, gold);
    player->SetName(record.GetName());
    player->GetStats().startingGold = gold;
  }
  // The monsters' player is made whether or not its record is in use, since off-map lairs,
  // vehicles and unowned units are placed under index 7.
  mLevel->CreatePlayer(kMonsterPlayer)->SetType(1);
}

void RGSMissionTemplate::ProcessOffMapLairs() {
  // Empties the register of any earlier map's lairs. Moving this call after ProcessUnits would
  // also wipe the lairs registered there.
  RGSLairData::ClearLairs();
  for (int32_t i = 0; i < mFreestyleForces.GetSize(); ++i) {
    RGSLayoutNode& node = mFreestyleForces.GetNode(i);
    if (node.GetNumberOfLocations() == 0) continue;
    const unsigned char location = node.GetLocation(0);
    // A location outside 1 to 8 is passed over silently, while an even one within the range is
    // logged below.
    if (location < 1 || location > 8) continue;
    int32_t x = 0;
    if (!OffMapLairX(location, &x)) {
      WriteErrLog("GenerateRandomMap: off-map lair of node %d at location %d has no place; not made\r\n",
                  static_cast<int>(i), static_cast<int>(location));
      continue;
    }
    RGSLayoutPattern& units = GetUnitPattern(node.GetType());
    // The index j counts all entries of the unit pattern, not just the 'B' ones, because the lair
    // key depends on the entry's place in the pattern.
    for (int32_t j = 0; j < units.GetSize(); ++j) {
      const uint32_t type = units.GetNode(j).GetType();
      if (UnitKindChar(type) != 'B') continue;
      GenUnit* unit = mLevel->AllocUnit(kKindOffMapLair, type, 0, kImageSetupPlaced, ZVPoint{x, -1000},
                                        kMonsterPlayer, 0);
      if (unit == nullptr) continue;
      if (auto* gsUnit = dynamic_cast<GSUnit*>(unit)) GS_Editor_SetupUnit(gsUnit);
      // The key joins force node and pattern entry: node 2 with entry 3 looks for 2003. A building
      // without a stored lair still stands, just without lair attributes.
      const auto lair = mLairs.find(static_cast<uint32_t>(i * 1000 + j));
      if (lair != mLairs.end()) AttachLair(unit, lair->second);
    }
  }
}

void RGSMissionTemplate::ProcessMap() {
  ProcessSurfaceAndMapObjects();
  ProcessUnits();
  mLevel->GetMap()->RandomizeMap(-1);
}

void RGSMissionTemplate::ProcessSurfaceAndMapObjects() {
  auto* surface = static_cast<RGSSurfaceChart*>(mCharts[kSurfaceChart]);
  auto* mobjects = static_cast<RGSMobjectChart*>(mCharts[kMapObjectChart]);
  Map* map = mLevel->GetMap();
  // Without a terrain description the texture step is skipped for the whole map, but map objects
  // are still placed.
  GameDescData* desc = gpTerrainTypeList != nullptr ? gpTerrainTypeList->Find(DEFAULT_TEXTURE) : nullptr;
  const auto* terrain = desc != nullptr ? dynamic_cast<const TerrainDesc_Engine*>(desc->GetEnginePart()) : nullptr;
  for (int32_t x = 0; x < mSize.x; ++x) {
    // TweakPos draws random numbers for each 'V' object along the way, so swapping the two loops
    // would change where objects land.
    for (int32_t y = 0; y < mSize.y; ++y) {
      const LongPoint cell{x, y};
      int32_t part = 0;
      if (terrain != nullptr && TerrainDesc_Engine_FindPartIDIndex(terrain, surface->GetCellTexture(cell), &part))
        map->SetCellTexture(x, y, part, -3, -1, nullptr);

      const uint32_t type = mobjects->GetCellMobject(cell);
      if (IsEmptyCell(type)) continue;
      const ZVPoint corner{x * kCellSize, y * kCellSize};
      if (UnitKindChar(type) == 'V') {
        GenUnit* unit = mLevel->AllocUnit(kKindMobile, type, 0, kImageSetupPlaced, TweakPos(corner),
                                          kMonsterPlayer, 0);
        if (unit == nullptr) continue;
        // Allocated for the monsters first, then set to no player (-1) if the type is really a
        // ground object.
        unit->SetPlayer(VehicleRec::IsReallyAGroundObject(type) ? -1 : kMonsterPlayer);
        SetupGeneratedUnit(unit, type, 0);
      } else {
        // Other map objects stand exactly on the cell corner, belong to nobody and draw no random
        // numbers.
        GenUnit* unit = mLevel->AllocUnit(kKindGround, type, 0, kImageSetupPlaced, corner, -1, 0);
        if (unit != nullptr) SetupGeneratedUnit(unit, type, 0);
      }
    }
  }
}

void RGSMissionTemplate::ProcessUnits() {
  auto* units = static_cast<RGSUnitChart*>(mCharts[kUnitChart]);
  // Cells are visited in an order built from the map size and the seed, not row by row. Units are
  // allocated, and their random offsets drawn, in that order.
  const RGSRandomizer order(mSize, mSeed);
  const int32_t cells = mSize.x * mSize.y;
  for (int32_t i = 0; i < cells; ++i) {
    const LongPoint cell = order[i];
    const RGSCell* chartCell = units->GetCell(cell);
    if (chartCell == nullptr || IsEmptyCell(chartCell->value)) continue;
    const uint32_t type = chartCell->value;
    const char kind = UnitKindChar(type);
    const ZVPoint corner{cell.x * kCellSize, cell.y * kCellSize};
    // Building placement is the default: exactly on the cell corner, with the building image
    // setup. Kinds 'V' and 'G' replace all three values and get a scattered position.
    int32_t unitKind = kKindBuilding;
    uint32_t imageSetup = kImageSetupBuilding;
    ZVPoint position = corner;
    if (kind == 'V' || kind == 'G') {
      unitKind = kind == 'V' ? kKindMobile : kKindGround;
      imageSetup = kImageSetupPlaced;
      position = TweakPos(corner);
    }
    int32_t owner = chartCell->owner == -1 ? kMonsterPlayer : chartCell->owner;
    // This must follow the line above, which would otherwise turn the -1 of a ground object into
    // the monsters' player.
    if (VehicleRec::IsReallyAGroundObject(type)) owner = -1;

    if (auto* player = dynamic_cast<GS_Player*>(mLevel->GetPlayer(owner))) {
      ZVAttribList& counts = player->GetStats().receivedCounts;
      const uint32_t countType = GS_PlayerStat::GetCountType(type);
      int32_t count = 0;
      counts.Find(countType, &count);
      // Counts are kept per count type, which GetCountType derives from the unit type; the count
      // starts from 0 for the owner's first unit of a type.
      counts.Insert(countType, count + 1);
    }

    GenUnit* unit = mLevel->AllocUnit(unitKind, type, 0, imageSetup, position, owner, 0);
    if (unit == nullptr) continue;
    SetupGeneratedUnit(unit, type, 1);
    if (kind != 'B') continue;
    const int32_t key = units->GetLair(cell);
    const auto lair = mLairs.find(static_cast<uint32_t>(key));
    // A negative key means the cell has no lair. The cast above turns -1 into a very large key, so
    // the sign is tested before the search result is used.
    if (key >= 0 && lair != mLairs.end()) AttachLair(unit, lair->second);
  }
}

// Scatters a unit around its cell corner by drawing x and then y from the shared random generator.
// The draws advance that generator, so an extra call shifts the positions of units placed later.
ZVPoint RGSMissionTemplate::TweakPos(const ZVPoint& p) {
  // Both windows are 100 units wide and kept on the map; the bottom edge
  // is treated like the right one, so no unit lands below the map.
  const auto windowStart = [](int32_t v, int32_t extent) {
    if (v - 50 < 0) return 0;
    // On a 128-cell map (4096 units) a corner at 4064 would reach 4114, so the window starts at
    // 3996 instead. The fallback to 0 covers an extent under 100; the smallest size Validate
    // accepts, 64 cells, already gives 2048.
    if (v + 50 > extent) return extent - 100 < 0 ? 0 : extent - 100;
    return v - 50;
  };
  const int32_t xStart = windowStart(p.x, mSize.x * kCellSize);
  const int32_t yStart = windowStart(p.y, mSize.y * kCellSize);
  const int32_t x = xStart + RGSRnd().RandomN(100);
  const int32_t y = yStart + RGSRnd().RandomN(100);
  return ZVPoint{x, y};
}

void RGSMissionTemplate::SetupGeneratedUnit(GenUnit* unit, uint32_t /*type*/, int32_t setupFlag) {
  auto* gsUnit = dynamic_cast<GSUnit*>(unit);
  // A unit that is not a GSUnit is left as AllocUnit made it.
  if (gsUnit == nullptr) return;
  GS_Editor_SetupUnit(gsUnit);
  // The flag is 0 for map objects and 1 for units from the unit chart.
  gsUnit->CommonSetup(GSConstructData::Instance()->constructMargin, setupFlag);
}
