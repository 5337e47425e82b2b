// The classification of units by their script agents, and the game's
// unit lists.

#include "game_level.h"

#include "gplagent.h"
#include "gplai_imp.h"
#include "gplhost.h"
#include "gplstring.h"
#include "gs_unit.h"

namespace {

// Created when the program starts, like the rest of the game's texts.
const ZVString kHero("hero");
const ZVString kHenchman("henchman");
const ZVString kBuilding("building");
const ZVString kMonster("monster");

constexpr int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));

// The agent's attribute as text, compared without case; false when the
// agent lacks it.
bool AttributeIs(GplAgent* agent, const char* name, const ZVString& text) {
  const ZVString key(name);
  // Checked first so that a missing attribute is simply no match.
  if (!agent->HasAttribute(key)) return false;
  GplType* value = agent->GetAttributePtr(key);
  return value && value->asSTRINGVAL().compareTo(text, ZVString::ignoreCase) == 0;
}

// The lists hand their objects over as void pointers, so this must be given a GenUnit.
int32_t KindOf(void* unit) { return static_cast<GenUnit*>(unit)->GetType(); }

}  // namespace

// Goes from the unit to its agent's identifier and then to the agent; a gap anywhere on that way
// gives GS_UNITCLASS_NONE.
int32_t GetUnitType(GenUnit* unit) {
  if (!unit) return GS_UNITCLASS_NONE;
  const int32_t agentID = GplHost::Instance()->GetAgentID(unit);
  if (agentID == 0) return GS_UNITCLASS_NONE;
  GplAgent* agent = GetGplAI_Imp()->LookupAgent(agentID);
  if (!agent) return GS_UNITCLASS_NONE;
  // The first match wins, so an agent whose subtype is hero is a hero whatever its type says.
  if (AttributeIs(agent, "subtype", kHero)) return GS_UNITCLASS_HERO;
  if (AttributeIs(agent, "subtype", kHenchman)) return GS_UNITCLASS_HENCHMAN;
  if (AttributeIs(agent, "type", kBuilding)) return GS_UNITCLASS_GPLBUILDING;
  if (AttributeIs(agent, "original_type", kMonster)) return GS_UNITCLASS_MONSTER;
  return GS_UNITCLASS_NONE;
}

bool UnitIsHero(GenUnit* unit) { return GetUnitType(unit) == GS_UNITCLASS_HERO; }
bool UnitIsHenchman(GenUnit* unit) { return GetUnitType(unit) == GS_UNITCLASS_HENCHMAN; }
bool UnitIsGPLBuilding(GenUnit* unit) { return GetUnitType(unit) == GS_UNITCLASS_GPLBUILDING; }

// ---------------------------------------------------------------- filters

bool AllUnitsList::Filter(uint32_t, void* unit) {
  // Kinds are let in by number, so a new kind stays out of this list, and of lists fed from it,
  // until it is added here.
  switch (KindOf(unit)) {
    case 0: case 1: case 2: case 4: case 7: case kMessageFlagKind:
      return true;
    default:
      return false;
  }
}


bool VisibleUnitList::Filter(uint32_t, void* object) {
  // Only the game's kinds come through list 3.
  auto* unit = static_cast<GSUnit*>(object);
  if (!unit->IsSelectable()) return false;
  // Kind 4, the reward flag, is neither building nor vehicle and has to be named separately.
  if (!unit->IsBuilding(false) && !unit->IsVehicle() && unit->GetType() != 4) return false;
  // The player comes from the list's own identifier: the list at GS_LIST_VISIBLE0 + 3 asks about
  // player 3. Any percentage other than 0 is enough.
  return unit->GetVisibilityPercentage(static_cast<int32_t>(GetID() - GS_LIST_VISIBLE0)) != 0;
}

// ---------------------------------------------------------------- making them

namespace {

template <class List>
int32_t AddList(GE_Level* level, uint32_t id, ObjList* parent) {
  if (!level) return 0;
  // Gives 1 when the level accepted the list and 0 otherwise.
  return level->AddObjList(new List(id, 1, parent)) ? 1 : 0;
}

}  // namespace

int32_t InitUnitList(GE_Level* level) { return AddList<AllUnitsList>(level, GS_LIST_ALLUNITS, nullptr); }
int32_t InitBuildingList(GE_Level* level) {
  // The level is tested here because it is used for the parent lookup before AddList can test it.
  // InitUnitList has to run earlier, or there is no parent list to find.
  return level ? AddList<BuildingList>(level, GS_LIST_BUILDINGS, level->UnitList(GS_LIST_ALLUNITS)) : 0;
}
int32_t InitVehicleList(GE_Level* level) { return AddList<VehicleList>(level, GS_LIST_VEHICLES, nullptr); }
int32_t InitTerrainFeatureList(GE_Level* level) {
  return AddList<TerrainFeatureList>(level, GS_LIST_TERRAINFEATURES, nullptr);
}
int32_t InitRewardFlagList(GE_Level* level) { return AddList<RewardFlagList>(level, GS_LIST_REWARDFLAGS, nullptr); }
int32_t InitMessageFlagList(GE_Level* level) {
  return AddList<MessageFlagList>(level, GS_LIST_MESSAGEFLAGS, nullptr);
}
int32_t InitOffMapLairList(GE_Level* level) { return AddList<OffMapLairList>(level, GS_LIST_OFFMAPLAIRS, nullptr); }

int32_t InitVisibleUnitsLists(GE_Level* level) {
  if (!level) return 0;
  // One list for each player number from 0 to 7, all with the list of all units as parent, so that
  // list must exist by now.
  for (uint32_t player = 0; player < 8; ++player)
    AddList<VisibleUnitList>(level, GS_LIST_VISIBLE0 + player, level->UnitList(GS_LIST_ALLUNITS));
  // The results of the single AddList calls are not collected; 1 just means that there was a
  // level.
  return 1;
}
