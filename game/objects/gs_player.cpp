/*
 * Holds the game's side of a player: money changes that are announced, shared map visibility
 * within a team, questions about the player's finished buildings, and the saved record. The
 * building questions share one walk over the client level's list, while visibility works on player
 * bit masks and the server level. Team numbers live in the level, not here, so saving fetches the
 * number from there and loading puts it back.
 */
#include "gs_player.h"

#include <memory>

#include "bstream.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gs_descparts.h"
#include "gs_unitkinds.h"
#include "gsnetworkdata.h"
#include "map_support.h"
#include "spellscontroller.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kFamilyMask = 0x00FFFFFFu;  // a type without its level character
constexpr uint32_t kAllFamilies = ZVMakeID("ALL ") & kFamilyMask;
constexpr int32_t kMonsterPlayer = 7;

int32_t TeamOf(GE_Level* level, int32_t player) {
  auto* gsLevel = dynamic_cast<GS_Level*>(level);
  return gsLevel != nullptr ? gsLevel->GetTeamAssignments()->GetPlayerTeamNumber(player) : -1;
}

// The team the record stores: the level's, else where a new level puts the
// player (the monster player on a team of its own); never a team the
// reader refuses.
int32_t StoredTeamOf(GE_Level* level, int32_t player) {
  int32_t team = TeamOf(level, player);
  if (team < 0) team = TeamAssignments().GetPlayerTeamNumber(player);
  return team < 0 ? 0 : team;
}

// A player without the attribute counts as not sharing.
bool SharesVisibility(GE_Player* player) {
  int32_t value = 0;
  return player->Attributes().Find(ATTRIB_ShareVisibility, &value) && value != 0;
}

// The level's buildings that belong to the player, are alive and have
// their first stage built, in list order.
template <typename Visit>
void ForFinishedBuildings(int32_t player, Visit visit) {
  GE_Level* level = GS_ClientLevel();
  GEUnitList* list = level != nullptr ? level->UnitList(GS_LIST_BUILDINGS) : nullptr;
  if (list == nullptr) return;
  // The vector is a copy made for the caller and is deleted here; the units in it still belong to
  // the level.
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
  for (size_t i = 0; i < units->entries(); ++i) {
    GenUnit* unit = (*units)[i];
    if (unit->GetPlayer() != player || unit->GetHealthState() > 2) continue;
    // A missing attribute counts as not built. GS_Editor_SetupUnit sets it to 1, so buildings set
    // up there pass.
    if (unit->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) continue;
    // The visitor returns true to go on and false to end the walk.
    if (!visit(unit)) return;
  }
}

}  // namespace

GS_Player::GS_Player() {
  lowTreasuryCheck.Init();
  needHeroesCheck.Init();
  elvesCheck.Init();
  dwarvesCheck.Init();
}

bool GS_Player::Spend(uint32_t resource, int32_t amount) {
  ZV_CHECK(amount > 0);
  // A refused payment returns before anything is announced, so listeners hear only of changes that
  // took place.
  if (!GE_Player::Spend(resource, amount)) return false;
  GameController::Instance()->ObjectChanged(static_cast<uint32_t>(GetIndex()), STATE_CHANGE_PLAYER, resource, 0);
  return true;
}

void GS_Player::Earn(uint32_t resource, int32_t amount) {
  ZV_CHECK(amount > 0);
  GE_Player::Earn(resource, amount);
  GameController::Instance()->ObjectChanged(static_cast<uint32_t>(GetIndex()), STATE_CHANGE_PLAYER, resource, 0);
  stats.AddGoldTotalEarned(amount);
}

// Bit i stands for player i. The other player's share attribute decides, not this player's own:
// for player 1 with a sharing teammate 3 the mask is 2 | 8 = 10. An index outside 0 to 7 gives 0,
// and without a level only the own bit is set.
uint32_t GS_Player::GetRevealMask(GE_Level* level) {
  const int32_t self = GetIndex();
  if (self < 0 || self > kMonsterPlayer) return 0;
  uint32_t mask = 1u << self;
  if (self == kMonsterPlayer) return mask;
  if (level == nullptr) level = GS_ServerLevel();
  if (level == nullptr) return mask;
  const int32_t team = TeamOf(level, self);
  const int32_t count = GSNetworkData::Instance()->GetPlayerCount();
  // The upper bound keeps the shift within the eight player bits whatever count the network data
  // reports.
  for (int32_t i = 0; i < count && i <= kMonsterPlayer; ++i) {
    if (i == self) continue;
    GE_Player* other = level->GetPlayer(i);
    if (other != nullptr && SharesVisibility(other) && TeamOf(level, i) == team) mask |= 1u << i;
  }
  return mask;
}

// The opposite direction to GetRevealMask: here this player's own attribute must be set, and the
// teammates' are not asked. Player 0 with teammates 2 and 3 passes source 4 | 8 = 12 and target 1.
void GS_Player::RevealShared() {
  if (!SharesVisibility(this)) return;
  GE_Level* level = GS_ServerLevel();
  const int32_t self = GetIndex();
  if (level == nullptr || level->GetMap() == nullptr || self < 0 || self > kMonsterPlayer) return;
  const int32_t team = TeamOf(level, self);
  uint32_t source = 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (i != self && level->GetPlayer(i) != nullptr && TeamOf(level, i) == team) source |= 1u << i;
  }
  if (source != 0) level->GetMap()->ShareRevealRect(nullptr, source, 1u << self, true);
}

int32_t GS_Player::GetHighestBuildingLevel(uint32_t family, GenUnit** unit) {
  if (unit != nullptr) *unit = nullptr;
  family &= kFamilyMask;
  int32_t best = 0;
  ForFinishedBuildings(GetIndex(), [&](GenUnit* building) {
    const uint32_t type = building->GetDescID();
    if (family != kAllFamilies && family != (type & kFamilyMask)) return true;
    // The type's top byte is its level as a digit, so '3' gives 3. While the current stage is
    // unfinished the building counts as the stage before, here 2. An unfinished first level thus
    // gives 0 and is not reported.
    int32_t level = static_cast<int32_t>(type >> 24) - '0';
    if (building->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) == 0) --level;
    // Strictly greater, so among equals the first in list order is the one returned in unit.
    if (level > best) {
      best = level;
      if (unit != nullptr) *unit = building;
    }
    return true;
  });
  return best;
}

bool GS_Player::CanCast(uint32_t spellID, GenUnit** unit) {
  if (unit != nullptr) *unit = nullptr;
  if ((spellID & 0xFFFFu) != (ZVMakeID("Sp  ") & 0xFFFFu)) return false;
  const SPELL_ENTRY* entry = SpellsController::GetSpellEntry(spellID);
  if (entry == nullptr) return false;
  // The unit is filled in even when its level is too low, so callers must go by the result and not
  // by a non-null unit.
  return GetHighestBuildingLevel(entry->family, unit) >= entry->level;
}

GenUnit* GS_Player::GetFreeGuild() {
  GenUnit* found = nullptr;
  ForFinishedBuildings(GetIndex(), [&](GenUnit* building) {
    GameDescData* desc = building->GetDescPtr();
    auto* part = desc != nullptr ? dynamic_cast<BuildingDesc*>(desc->GetGamePart()) : nullptr;
    auto* rec = dynamic_cast<BuildingRec*>(building);
    // Both are needed: the description says whether the type is a guild, the live building whether
    // it has room. Anything else is passed over.
    if (part == nullptr || rec == nullptr || (part->flags & BuildingDesc::kGuild) == 0) return true;
    if (!rec->HasOpenSlots()) return true;
    found = building;
    return false;
  });
  return found;
}

void GS_Player::AddToDead(const ZVString& name, uint32_t type, int32_t level) { morgue.AddHero(name, type, level); }

void GS_Player::CheckAdvisors() {
  lowTreasuryCheck.Check();
  needHeroesCheck.Check();
  elvesCheck.Check();
  dwarvesCheck.Check();
}

// The order is the one Unserialize reads. Only two of the four advisor checks are stored; the
// other two start from their Init in the constructor.
int32_t GS_Player::Serialize(GE_Level* level, obstream& out) {
  out.WriteLONG(kRecordVersion);
  morgue.Serialize(out);
  stats.Serialize(out);
  elvesCheck.Serialize(out);
  dwarvesCheck.Serialize(out);
  out.WriteLONG(StoredTeamOf(level, GetIndex()));
  return out.GetError();
}

// Reads straight into this player and stops at the first error, so the members read before it stay
// changed.
int32_t GS_Player::Unserialize_Unversioned(GE_Level*, ibstream& in) {
  if (int32_t error = morgue.Unserialize2(in)) return error;
  if (int32_t error = stats.Unserialize(in)) return error;
  if (int32_t error = elvesCheck.Unserialize(in)) return error;
  return dwarvesCheck.Unserialize(in);
}

int32_t GS_Player::Unserialize(GE_Level* level, ibstream& in) {
  int32_t version = 0;
  if (in.ReadLONG(&version) != 0) return in.GetError();
  if (version < 1 || version > kRecordVersion) return kErrBadVersion;
  if (int32_t error = Unserialize_Unversioned(level, in)) return error;
  // Versions 1 and 2 end here and leave the level's team assignment as it is.
  if (version < 3) return 0;
  int32_t team = -1;
  if (in.ReadLONG(&team) != 0) return in.GetError();
  if (team < 0 || team >= TeamAssignments::kTeams) return kErrBadTeam;
  // The player's index must be set by now, as it names the slot. For a level of another class the
  // team is read and checked, then dropped.
  if (auto* gsLevel = dynamic_cast<GS_Level*>(level)) gsLevel->GetTeamAssignments()->SetPlayerTeamNumber(GetIndex(), team);
  return 0;
}
