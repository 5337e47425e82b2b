// The built-ins on what belongs to a player: the treasury, the palaces, the
// local player's advisor checks and a line in the message feed.
#include <cstdint>
#include <limits>

#include "advisorchecks.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gplagentref.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplexception.h"
#include "gs_builtins.h"
#include "gs_builtinsupport.h"
#include "gs_messagefeed.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "obj_list.h"
#include "zvstrtbl.h"

namespace {

// Gives scripts a way to read and change a player's gold, find palaces, tune the local player's
// advisor checks and post a feed line. The gold and palace field calls reach their player through
// a unit the script passes, by way of PlayerOf, while the advisor settings go to the
// GameController's local player. Palace lookups share one walk over the script level's building
// list, and the callback decides whether to go on. Bad field names, unknown players and missing
// texts raise, but a missing local player or building list just leaves nothing to do.
constexpr int64_t kTreasuryCeiling = 2000000;
constexpr uint32_t kPalaceCode = ZVMakeID("ABJ") & 0x00FFFFFFu;  // any fourth character
constexpr uint32_t kChatColour = 0x8000FF00u;

bool IsPalace(const GenUnit* unit) { return (unit->GetDescID() & 0x00FFFFFFu) == kPalaceCode; }

// Calls visit for each building of the script level, in list order, until
// it answers true.
template <typename Visit>
void ForEachBuilding(Visit visit) {
  // A missing level, list table or building list all mean no visits, so callers must set their own
  // default answer beforehand.
  GE_Level* level = GE_ScriptLevel();
  ObjListList* lists = level != nullptr ? level->ObjLists() : nullptr;
  ObjList* buildings = lists != nullptr ? lists->FindID_Deref(GS_LIST_BUILDINGS) : nullptr;
  if (buildings == nullptr) return;
  for (ObjList::iterator it = buildings->Begin(); it != buildings->End(); ++it)
    if (visit(static_cast<GenUnit*>(it->object))) return;
}

// The unit's player.
GE_Player* PlayerOf(GSUnit* unit, const char* builtin) {
  // Callers use the result without a null check, so this relies on GE_RaiseLine1 not returning. A
  // unit outside a level raises just like an unknown player number.
  GE_Player* player = unit->GetLevel() ? unit->GetLevel()->GetPlayer(unit->GetPlayer()) : nullptr;
  if (player == nullptr) GE_RaiseLine1("%s() found no player %d", builtin, unit->GetPlayer());
  return player;
}

}  // namespace

void GetPlayerData(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* unit = GS_ArgGSUnit(cells, 1, "GetPlayerData");
  GE_Player* player = PlayerOf(unit, "GetPlayerData");
  const ZVString field = GE_ArgString(cells, 2, "GetPlayerData");
  if (GE_KeywordIs(field, "gold")) {
    GE_SetResultInt(cells, player->Balance(ATTRIB_TotalGold));
  } else if (GE_KeywordIs(field, "palace")) {
    // The null agent stands as the answer when the walk finds no palace of this owner. With
    // several palaces, the first in list order wins.
    int32_t agent = GplAgentRef::kNullAgentID;
    const int32_t owner = unit->GetPlayer();
    ForEachBuilding([&](GenUnit* building) {
      if (building->GetPlayer() != owner || !IsPalace(building)) return false;
      agent = building->GetAgentID();
      return true;
    });
    // The built-in is registered with an INTEGER result, so for a palace the result cell has to be
    // replaced by one of type AGENTREF.
    GE_ReplaceResult(cells, AGENTREF) = GplAgentRef(agent);
  } else {
    throw GplException("$GetPlayerData() could not get field \"%s\"", GplUtf8(field).c_str());
  }
}

void AdjustPlayerData(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_Player* player = PlayerOf(GS_ArgGSUnit(cells, 1, "AdjustPlayerData"), "AdjustPlayerData");
  const ZVString field = GE_ArgString(cells, 2, "AdjustPlayerData");
  if (!GE_KeywordIs(field, "gold"))
    throw GplException("$AdjustPlayerData() could not set field \"%s\"", GplUtf8(field).c_str());
  const int64_t delta = GE_ArgInt(cells, 3, "AdjustPlayerData");
  const int64_t balance = player->Balance(ATTRIB_TotalGold);
  // A treasury already above the ceiling is only cut back to it, and the delta is dropped whatever
  // its sign. At 2000300 with a delta of -100, the call spends 300 and returns.
  if (balance > kTreasuryCeiling) {
    player->Spend(ATTRIB_TotalGold, static_cast<int32_t>(balance - kTreasuryCeiling));
    return;
  }
  // In 64 bits: a huge delta must not wrap below the ceiling.
  const int64_t amount = balance + delta <= kTreasuryCeiling ? delta : kTreasuryCeiling - balance;
  // The amount is the smaller of the delta and the room left, so it fits the cast to 32 bits. At
  // 1999900 with a delta of 500, only 100 is earned; at exactly 2000000 a gain becomes 0 and
  // neither branch runs. The lowest 32-bit integer has no positive counterpart in that type, so
  // the second test skips it.
  if (amount > 0) {
    player->Earn(ATTRIB_TotalGold, static_cast<int32_t>(amount));
  } else if (amount < 0 && -amount <= std::numeric_limits<int32_t>::max()) {
    // A larger debt than that no treasury covers: nothing to spend.
    player->Spend(ATTRIB_TotalGold, static_cast<int32_t>(-amount));
  }
}

void ListPalaces(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplValueList& result = GE_Result(cells).asLIST();
  // Palaces of all players are listed, not just one owner's. The callback answers false each time
  // to keep the walk going to the end, and units without a positive agent ID are left out.
  ForEachBuilding([&](GenUnit* unit) {
    if (IsPalace(unit) && unit->GetAgentID() > 0) GE_AppendCopy(result, GplAgentRef(unit->GetAgentID()));
    return false;
  });
}

void SetTreasuryValues(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t period = GE_ArgInt(cells, 1, "SetTreasuryValues");
  const int32_t trigger = GE_ArgInt(cells, 2, "SetTreasuryValues");
  if (GS_Player* local = GameController::Instance()->GetLocalPlayer()) {
    local->LowTreasuryCheck().SetTimeout(period);
    local->LowTreasuryCheck().SetTriggerAmount(trigger);
  }
}

void ElvesVoice_SetOperative(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const bool on = GE_ArgInt(cells, 1, "ElvesVoice_SetOperative") != 0;
  if (GS_Player* local = GameController::Instance()->GetLocalPlayer()) local->ElvesCheck().SetOperativeState(on);
}

void DwarvesVoice_SetOperative(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const bool on = GE_ArgInt(cells, 1, "DwarvesVoice_SetOperative") != 0;
  if (GS_Player* local = GameController::Instance()->GetLocalPlayer()) local->DwarvesCheck().SetOperativeState(on);
}

void LocalChatMessage(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t player = GE_ArgInt(cells, 1, "LocalChatMessage");
  const int32_t index = GE_ArgInt(cells, 2, "LocalChatMessage");
  const ZVStrTbl* table = GetGplAI_Imp()->GetAIStringTable();
  // A null table and an index it does not hold both end as a null format, which must raise here
  // because the format is dereferenced below.
  const ZVString* format = table != nullptr ? table->GetIndexed(index) : nullptr;
  if (format == nullptr) GE_RaiseLine1("LocalChatMessage() was given text %d, which the script texts lack", index);

  // Stays empty when the third argument is absent or is not an agent reference, so the format is
  // then filled with an empty name.
  ZVString name;
  if (GplType* third = GE_ArgOrNull(cells, 3); third != nullptr && third->isA() == AGENTREF) {
    GenUnit* unit = GE_ArgUnitOrNull(cells, 3, "LocalChatMessage");
    const ZVString typeName = GS_Unit_GetName(unit, 5);
    name = GS_Unit_GetName(unit, 1);
    // The type name is added only when it says something new: "Aldric" with type "Paladin" gives
    // "Aldric (Paladin)", while two equal texts give the name once.
    if (!typeName.isEmpty() && !(typeName == name)) name = name + " (" + typeName + ")";
  }
  // The format is data: one it refuses is shown as it stands.
  ZVString message;
  GS_FormatString(&message, *format, {name});
  GS_FeedColorChange(1, kChatColour, 0xFF);
  GS_FeedText(&message, player, true);
}
