/*
 * Gathers a player's totals of gold, buildings, heroes and losses, keeps them in a versioned
 * record and turns them into numbered lines of a summary. The counting methods add to the fields
 * as things happen, while the queries combine those fields with fresh snapshots of the level's
 * unit lists. GetHeroData also writes: it raises the best hero stored in the record. Serialize and
 * Unserialize walk the same fields in the same order and must be changed together.
 * GS_PlayerStat_GetString picks a line from a table, computes its number and formats it into the
 * in-game string.
 */
#include "gs_playerstat.h"

#include <memory>

#include "bstream.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "zvfourcc.h"

namespace {

// Health states above this are dying or dead.
constexpr int32_t kLastLivingHealthState = 2;

// The names of versions 1 and 2: fixed fields of 8-bit text.
constexpr int32_t kOldNameSize = 128;

int32_t Attribute(GenUnit* unit, uint32_t id) {
  int32_t value = 0;
  // The result of Find is not looked at; a lookup that writes nothing leaves the 0 set above.
  unit->Attributes().Find(id, &value);
  return value;
}

// A snapshot of a unit list of the level; empty without the list.
std::unique_ptr<RWTValOrderedVector<GenUnit*>> Units(GE_Level* level, uint32_t list) {
  GEUnitList* units = level != nullptr ? level->UnitList(list) : nullptr;
  if (units == nullptr) return std::make_unique<RWTValOrderedVector<GenUnit*>>();
  // The caller owns the vector, which is deleted when its pointer goes out of scope.
  return std::unique_ptr<RWTValOrderedVector<GenUnit*>>(units->GetUnitListVector());
}

// The text ends at the first NUL or with the field.
void ReadOldName(ibstream& in, ZVString* name) {
  char field[kOldNameSize];
  // A failed read leaves the name as it was.
  if (in.Read(field, kOldNameSize) != 0) return;
  // A name that fills all 128 bytes has no NUL, so the field size has to stop the scan as well.
  int32_t n = 0;
  while (n < kOldNameSize && field[n] != 0) ++n;
  *name = ZVString(field, n);
}

}  // namespace

// The two name strings are not cleared here; GetHeroData overwrites them through SetBestData
// straight afterwards.
void Best_Heros_Stats_t::Init() {
  heroCount = 0;
  averageLevel = 0;
  levelSum = 0;
  bestLevel = 0;
  bestPlayer = 0;
}

// ---- counting

void GS_PlayerStat::CountMade(uint32_t type) {
  // GetCountType folds variants first, so they share one count.
  madeCounts.AddTo(GetCountType(type), 1, ZVATTRIB_INSERT, 0, 0);
}

void GS_PlayerStat::BuildingBuilt(int32_t cost, uint32_t type) {
  spentOnBuildings += cost;
  ++buildingsBuilt;
  CountMade(type);
}

void GS_PlayerStat::HeroRecruited(int32_t cost, uint32_t type) {
  spentOnHeroes += cost;
  ++heroesRecruited;
  CountMade(type);
}

void GS_PlayerStat::HenchmanSpawned(uint32_t type) { CountMade(type); }

void GS_PlayerStat::AddGoldTotalEarned(int32_t amount) {
  // Zero and negative amounts are dropped, so this method cannot lower the total.
  if (amount > 0) goldEarned += amount;
}

// ---- queries

int32_t GS_PlayerStat::GetAllSpent() const {
  return spentOnResearch + spentOnBuildings + spentOnHeroes + spentOnSpells + spentOnFlags;
}

// Counts what stands in the level now instead of subtracting losses from buildingsBuilt. A null
// level gives 0.
int32_t GS_PlayerStat::GetBuildingCount(GE_Level* level, int32_t player) const {
  auto units = Units(level, GS_LIST_BUILDINGS);
  int32_t count = 0;
  for (size_t i = 0; i < units->entries(); ++i) {
    GenUnit* unit = (*units)[i];
    if (unit->GetPlayer() == player && unit->GetHealthState() <= kLastLivingHealthState &&
        Attribute(unit, ATTRIB_FirstStageBuilt) != 0)
      ++count;
  }
  return count;
}

// Leaves the counts in out alone, so GetHeroData can call it in the middle of its loop.
void GS_PlayerStat::SetBestData(Best_Heros_Stats_t& out) const {
  out.bestLevel = bestHeroLevel;
  out.bestPlayer = bestHeroPlayer;
  out.bestName = bestHeroName;
  out.bestTypeName = bestHeroTypeName;
}

void GS_PlayerStat::GetHeroData(GE_Level* level, int32_t player, Best_Heros_Stats_t& out) {
  out.Init();
  // The stored best goes out first, so a hero from an earlier call is still reported when no
  // living one beats it.
  SetBestData(out);
  auto units = Units(level, GS_LIST_VEHICLES);
  for (size_t i = 0; i < units->entries(); ++i) {
    GenUnit* unit = (*units)[i];
    // The list also holds units that are not heroes, and units the player started with do not
    // count.
    if (unit->GetPlayer() != player || !UnitIsHero(unit) || unit->GetHealthState() > kLastLivingHealthState ||
        Attribute(unit, ATTRIB_StartedWithThisUnit) != 0)
      continue;
    ++out.heroCount;
    const int32_t heroLevel = Attribute(unit, ATTRIB_ExperienceLevel);
    out.levelSum += heroLevel;
    // The comparison is strict, so on a tie the hero found earlier stays the best.
    if (heroLevel != 0 && heroLevel > bestHeroLevel) {
      bestHeroLevel = heroLevel;
      bestHeroName = GS_Unit_GetName(unit, 0);
      GameDescData* desc = unit->GetDescPtr();
      bestHeroTypeName = desc != nullptr ? desc->GetShortNameString() : ZVString();
      bestHeroPlayer = unit->GetPlayer();
      SetBestData(out);
    }
  }
  // Rounds up: three heroes with a level sum of 10 give 3, remainder 1, so 4. Without heroes the
  // average stays 0 and nothing is divided.
  if (out.heroCount != 0)
    out.averageLevel = out.levelSum / out.heroCount + (out.levelSum % out.heroCount != 0 ? 1 : 0);
}

uint32_t GS_PlayerStat::GetCountType(uint32_t type) {
  // Bits 8 to 15 of the identifier mark a building, which is counted under its base type.
  if (((type >> 8) & 0xFF) == 'B') return GetBaseBuildingType(type);
  if (type == ZVMakeID("AVj2")) return ZVMakeID("AVj1");
  return type;
}

// ---- the record

int32_t GS_PlayerStat::Serialize(obstream& out) const {
  // The version goes first because Unserialize needs it to choose the layout of the rest.
  out.WriteLONG(kVersion);
  for (int32_t v : {buildingsBuilt, buildingsDestroyed, heroesRecruited, heroesDied, bestHeroLevel, bestHeroPlayer})
    out.WriteLONG(v);
  bestHeroName.serialize(out);
  bestHeroTypeName.serialize(out);
  for (int32_t v : {henchmenDied, tripsToGutter, goldEarned, spentOnResearch, spentOnBuildings, spentOnHeroes,
                    spentOnSpells, spentOnFlags, startingGold})
    out.WriteLONG(v);
  madeCounts.Write(out);
  receivedCounts.Write(out);
  return out.GetError();
}

int32_t GS_PlayerStat::Unserialize(ibstream& in) {
  int32_t version = 0;
  if (in.ReadLONG(&version) != 0) return in.GetError();
  // An unknown version is refused before any field is changed.
  if (version < 1 || version > kVersion) return kErrorBadVersion;
  for (int32_t* v : {&buildingsBuilt, &buildingsDestroyed, &heroesRecruited, &heroesDied, &bestHeroLevel,
                     &bestHeroPlayer})
    in.ReadLONG(v);
  // Older records hold each name in 128 bytes, which must be read in full or the numbers after
  // them would be out of step.
  if (version == kVersion) {
    bestHeroName.unserialize(in);
    bestHeroTypeName.unserialize(in);
  } else {
    ReadOldName(in, &bestHeroName);
    ReadOldName(in, &bestHeroTypeName);
  }
  for (int32_t* v : {&henchmenDied, &tripsToGutter, &goldEarned, &spentOnResearch, &spentOnBuildings,
                     &spentOnHeroes, &spentOnSpells, &spentOnFlags, &startingGold})
    in.ReadLONG(v);
  // Version 1 has no count tables, so both keep what they held before the call.
  if (version >= 2) {
    madeCounts.Read(in);
    receivedCounts.Read(in);
  }
  return in.GetError();
}

// ---- the summary lines

namespace {

// The in-game string of each summary line and what fills it.
enum LineValue {
  // Marks a line without a number.
  kFixed,
  kGoldEarned,
  kBalance,
  kStartingGold,
  kAllSpent,
  kResearch,
  kBuildings,
  kHeroes,
  kSpells,
  kFlags,
  kBuilt,
  kDestroyed,
  kStanding,
  kRecruited,
  kHeroesDied,
  kHeroCount,
  kAverageLevel,
  kGutter,
  kHenchmenDied,
};

struct SummaryLine {
  int32_t string;
  LineValue value;
};

// Indexed by the line type, so the order must follow the STAT_ constants. A row left out would not
// fail to compile: the end of the array would be filled with string 0 and kFixed.
constexpr SummaryLine kLines[STAT_Count] = {
    {87, kFixed},        {88, kGoldEarned},   {89, kBalance},       {90, kStartingGold}, {91, kAllSpent},
    {92, kResearch},     {93, kBuildings},    {94, kHeroes},        {95, kSpells},       {96, kFlags},
    {108, kFixed},       {97, kFixed},        {98, kBuilt},         {99, kDestroyed},    {100, kStanding},
    {108, kFixed},       {101, kFixed},       {102, kRecruited},    {103, kHeroesDied},  {104, kHeroCount},
    {105, kAverageLevel}, {108, kFixed},      {106, kGutter},       {108, kFixed},       {107, kHenchmenDied},
    {108, kFixed},
};

}  // namespace

void GS_PlayerStat_GetString(int32_t type, ZVString* out, GS_PlayerStat& stats, GameController& controller,
                             GS_Level* level, GS_Player* player) {
  // For a bad type the output is left untouched.
  if (out == nullptr || type < 0 || type >= STAT_Count) return;
  const SummaryLine& line = kLines[type];
  const ZVString& text = controller.GetInGameString(line.string);
  // Copied without formatting, so a percent sign in such a text is not taken for a conversion.
  if (line.value == kFixed) {
    *out = text;
    return;
  }
  const int32_t playerNumber = player != nullptr ? player->GetIndex() : 0;
  Best_Heros_Stats_t heroes;
  int32_t value = 0;
  switch (line.value) {
    // With 1500 earned and 1000 at the start the line shows 500.
    case kGoldEarned: value = stats.goldEarned - stats.startingGold; break;
    case kBalance:
      if (player != nullptr) value = player->Balance(ATTRIB_TotalGold);
      break;
    case kStartingGold: value = stats.startingGold; break;
    case kAllSpent: value = stats.GetAllSpent(); break;
    case kResearch: value = stats.spentOnResearch; break;
    case kBuildings: value = stats.spentOnBuildings; break;
    case kHeroes: value = stats.spentOnHeroes; break;
    case kSpells: value = stats.spentOnSpells; break;
    case kFlags: value = stats.spentOnFlags; break;
    case kBuilt: value = stats.buildingsBuilt; break;
    case kDestroyed: value = stats.buildingsDestroyed; break;
    case kStanding: value = stats.GetBuildingCount(level, playerNumber); break;
    case kRecruited: value = stats.heroesRecruited; break;
    case kHeroesDied: value = stats.heroesDied; break;
    case kHeroCount:
      // Scans the vehicle list afresh and may raise the best hero held in stats.
      stats.GetHeroData(level, playerNumber, heroes);
      value = heroes.heroCount;
      break;
    case kAverageLevel:
      stats.GetHeroData(level, playerNumber, heroes);
      value = heroes.averageLevel;
      break;
    case kGutter: value = stats.tripsToGutter; break;
    case kHenchmenDied: value = stats.henchmenDied; break;
    // Already returned above; listed so that the switch names each enumerator.
    case kFixed: break;
  }
  // If the text does not take exactly one integer, GS_FormatString puts it out unchanged.
  GS_FormatString(out, text, {value});
}
