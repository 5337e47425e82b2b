// ListObjects: a unit's script finds the units around it (or around a
// point) whose script type matches a name, filtered by ownership, team,
// unit attributes and one more script attribute, nearest first.
//
// The hits are sorted stably on the distance alone, so units at equal
// distances keep the order of the lists walked and every machine in a
// lock-step game gets the same result. The game's logic thread only.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "game_level.h"
#include "ge_unit.h"
#include "genattribute.h"
#include "gplagent.h"
#include "gplagentref.h"
#include "gplai_imp.h"
#include "gplcatalog.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gpllist.h"
#include "gpltypecache.h"
#include "gs_builtins.h"
#include "obj_list.h"
#include "projectfunctions.h"

namespace {

constexpr const char* kName = "ListObjects";
constexpr int32_t kMaxConditions = 5;
// The script attributes the search reads (made on first use: strings take
// their text from the memory pool).
const ZVString& TypeAttribute() {
  static const ZVString name("type");
  return name;
}
const ZVString& TitleAttribute() {
  static const ZVString name("title");
  return name;
}
const ZVString& SubtypeAttribute() {
  static const ZVString name("subtype");
  return name;
}

// Search modifiers 0 to 9; any other integer names a unit attribute.
enum : int32_t {
  kWholeLists = 0,
  kSamePlayer = 1,
  kOtherPlayers = 2,
  kSameTeam = 3,
  kOtherTeams = 4,
  kInside = 5,
  kRewardFlags = 6,
  kMatchTitle = 7,
  kMatchSubtype = 8,
  kFirstOnly = 9,
};

struct Condition {
  uint32_t attribute;
  int32_t value;
};

// One call's search, set up anew each time.
struct Search {
  GenUnit* searcher = nullptr;
  ZVString typeName;
  bool limited = false;
  int64_t limit = 0;  // squared path cells
  bool wholeLists = false;
  int32_t playerRelation = 0;  // +1 same only, -1 others only
  int32_t teamRelation = 0;
  bool inside = false;
  const ZVString* matchAttribute = nullptr;  // "title", "subtype" or none
  bool hasMatchText = false;
  ZVString matchText;
  bool firstOnly = false;
  bool hasOrigin = false;
  ZVPoint origin{0, 0};  // path cell
  Condition conditions[kMaxConditions] = {};
  int32_t conditionCount = 0;
  // Of the searcher, for the relations.
  int32_t player = -1;
  int32_t team = -1;
  TeamAssignments* teams = nullptr;
};

// Whole texts without regard to case (a-z as A-Z only), either width.
bool SameTextNoCase(const ZVString& a, const ZVString& b) {
  const int32_t n = a.length();
  if (b.length() != n) return false;
  auto upper = [](uint32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  if (!a.isWide() && !b.isWide()) {
    const char* x = a.data();
    const char* y = b.data();
    for (int32_t i = 0; i < n; ++i)
      if (upper(static_cast<unsigned char>(x[i])) != upper(static_cast<unsigned char>(y[i]))) return false;
    return true;
  }
  for (int32_t i = 0; i < n; ++i)
    if (upper(a.charAt(i)) != upper(b.charAt(i))) return false;
  return true;
}

// The agent's string attribute of that name equals the text; an agent
// without it, or with a value of another kind, does not match.
bool AttributeTextIs(const GplAgent& agent, const ZVString& name, const ZVString& text) {
  if (!agent.HasAttribute(name)) return false;
  const GplType* value = agent.GetAttributePtr(name);
  return value != nullptr && value->isA() == STRING && SameTextNoCase(const_cast<GplType*>(value)->asSTRING(), text);
}

bool SameTeam(const Search& s, int32_t player) {
  const int32_t team = s.teams ? s.teams->GetPlayerTeamNumber(player) : -1;
  return team >= 0 && team == s.team;
}

// The squared distance of the unit when it passes the test, else -1.
int32_t Test(const Search& s, GenUnit* unit, GplAgent*& agentOut) {
  if (unit == s.searcher) return -1;
  if (unit->GetParentID() != 0 && !s.inside) return -1;
  const int32_t distance = s.hasOrigin ? unit->Get2DSqrDistanceToUnit(unit->GetGridPos(), nullptr, s.origin)
                                       : s.searcher->Get2DSqrDistanceToUnit(unit);
  if (s.limited && distance > s.limit) return -1;
  if (s.playerRelation != 0 && (unit->GetPlayer() == s.player) != (s.playerRelation > 0)) return -1;
  if (s.teamRelation != 0 && SameTeam(s, unit->GetPlayer()) != (s.teamRelation > 0)) return -1;
  const int32_t agentID = unit->GetAgentID();
  if (agentID == 0) return -1;
  GplAgent* agent = GetGplAI_Imp()->AccessAgentCatalog()->RetrieveAgent(agentID);
  if (agent == nullptr || agent->IsDeleted()) return -1;
  if (!AttributeTextIs(*agent, TypeAttribute(), s.typeName)) return -1;
  // Without a text, a match attribute adds no condition.
  if (s.matchAttribute != nullptr && s.hasMatchText &&
      !AttributeTextIs(*agent, *s.matchAttribute, s.matchText))
    return -1;
  for (int32_t i = 0; i < s.conditionCount; ++i)
    if (unit->GetAttribDef(s.conditions[i].attribute, 0) != s.conditions[i].value) return -1;
  agentOut = agent;
  return distance;
}

// Reads the modifiers from cell 5 on. Raises before anything is searched.
void ReadModifiers(GTMArgumentReference& cells, Search& s) {
  const int32_t count = GE_ArgCount(cells);
  for (int32_t i = 5; i <= count; ++i) {
    GplType* modifier = GE_ArgOrNull(cells, i);
    if (modifier == nullptr) continue;
    switch (modifier->isA()) {
      case INTEGER: {
        const int32_t n = modifier->asINT();
        switch (n) {
          case kWholeLists: s.wholeLists = true; break;
          case kSamePlayer: s.playerRelation = 1; break;
          case kOtherPlayers: s.playerRelation = -1; break;
          case kSameTeam: s.teamRelation = 1; break;
          case kOtherTeams: s.teamRelation = -1; break;
          case kInside: s.inside = true; break;
          case kRewardFlags:
            s.typeName = "RewardFlag";
            s.inside = true;
            break;
          case kMatchTitle: s.matchAttribute = &TitleAttribute(); break;
          case kMatchSubtype: s.matchAttribute = &SubtypeAttribute(); break;
          case kFirstOnly: s.firstOnly = true; break;
          default: {
            const uint32_t attribute = static_cast<uint32_t>(n);
            if (GenAttribute::Find(attribute) == nullptr)
              throw GplException("$ListObjects() was given an unknown search modifier(==%d)", n);
            if (i == count) GE_RaiseLine1("ListObjects() was given attribute %d without its value", n);
            if (s.conditionCount == kMaxConditions)
              GE_RaiseLine1("ListObjects() was given more than %d attribute conditions", kMaxConditions);
            s.conditions[s.conditionCount++] = {attribute, GE_ArgIntOnly(cells, ++i, kName)};
            break;
          }
        }
        break;
      }
      case STRING:
        s.matchText = modifier->asSTRING();
        s.hasMatchText = true;
        break;
      case COORD: {
        // Path cells, truncating toward 0.
        const GplCoordPair& at = modifier->asCOORD();
        s.origin = {at.x / 16, at.y / 16};
        s.hasOrigin = true;
        break;
      }
      default: break;
    }
  }
}

}  // namespace

void ListObjects(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  Search s;
  s.searcher = GE_ArgUnit(cells, 1, kName, "ListObjects() was given a searcher without a unit");
  s.typeName = GE_ArgString(cells, 2, kName);
  const int32_t range = GE_ArgInt(cells, 3, kName);
  GplList& result = GE_Arg(cells, 4, kName).asGplList();
  if (range >= 0) {
    s.limited = true;
    const int64_t cellsAway = range / 16;
    s.limit = cellsAway * cellsAway;
  }
  ReadModifiers(cells, s);

  GE_Level* level = s.searcher->GetLevel();
  s.player = s.searcher->GetPlayer();
  if (auto* gsLevel = dynamic_cast<GS_Level*>(level)) {
    s.teams = gsLevel->GetTeamAssignments();
    s.team = s.teams->GetPlayerTeamNumber(s.player);
  }

  // The searcher's player's visible units, or the whole lists; a searcher
  // of no player sees nothing.
  uint32_t lists[3];
  int32_t listCount = 0;
  if (s.wholeLists) {
    lists[listCount++] = GS_LIST_BUILDINGS;
    lists[listCount++] = GS_LIST_VEHICLES;
    lists[listCount++] = GS_LIST_REWARDFLAGS;
  } else if (s.player >= 0 && s.player < GE_Level::kMaxPlayers) {
    lists[listCount++] = GS_LIST_VISIBLE0 + static_cast<uint32_t>(s.player);
  }

  // Vectors kept for every call: the search cannot call back into a
  // script. The units are walked from a snapshot of each list, one block
  // copy, rather than by list positions.
  static std::vector<std::pair<int32_t, int32_t>> hits;  // squared distance, agent
  static std::vector<GenUnit*> units;
  hits.clear();
  for (int32_t l = 0; l < listCount; ++l) {
    GEUnitList* list = level ? level->UnitList(lists[l]) : nullptr;
    if (list == nullptr) continue;
    list->SnapshotUnits(units);
    for (GenUnit* unit : units) {
      if (unit == nullptr) continue;
      GplAgent* agent = nullptr;
      const int32_t distance = Test(s, unit, agent);
      if (distance < 0) continue;
      hits.emplace_back(distance, agent->GetID());
      if (s.firstOnly) break;
    }
  }

  result.clear();
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& hit : hits) GE_AppendCopy(result.asLIST(), GplAgentRef(hit.second));
  GE_SetResultInt(cells, static_cast<int32_t>(hits.size()));
}
