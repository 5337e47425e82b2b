// Spawning built-ins (SpawnUnit, SpawnGraveyard) and the title and lair
// list built-ins. Spawned units are free of cost; a lair's data, when it
// has monsters, chooses what a lair spawns.
#include <cstdint>
#include <utility>
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamedesc.h"
#include "gplagentref.h"
#include "gplai_imp.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gpllist.h"
#include "gplstring.h"
#include "gpltypecache.h"
#include "gs_builtins.h"
#include "gs_builtinsupport.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_player.h"
#include "gs_unitkinds.h"
#include "rgslairdata.h"
#include "vehicles.h"
#include "zvfourcc.h"

namespace {

// Creates units for scripts and sorts script lists of agents and type names. The spawners take a
// spawner unit and a type name, resolve the description, settle position and player, and gather
// attributes before calling CreateBuilding or CreateVehicle. The kind letter in the type's
// identifier picks the branch, and errors in the arguments are thrown before that call. SpawnUnit
// also consults the lair data, which can replace the type the script named, while SpawnGraveyard
// moves the owner's dead from morgue to graves first. The list built-ins work on the lists in
// their argument cells.
constexpr int32_t kSpawnImageSet = 8;
constexpr int32_t kSpawnFree = 4;
constexpr int32_t kSpawnClear = 8;
constexpr uint32_t kNoLairType = ZVMakeID("NONE");

// Gives null both when the type list is not loaded and when the name is unknown, so callers make
// one null check and raise their own error.
GameDescData* FindUnitDesc(const ZVString& name) {
  return gpUnitTypeList ? gpUnitTypeList->FindName(name) : nullptr;
}
GameDescData* FindUnitDesc(uint32_t id) { return gpUnitTypeList ? gpUnitTypeList->FindID(id) : nullptr; }

// The kind letter of a type identifier: its second character.
char KindLetter(const GameDescData* desc) { return static_cast<char>((desc->GetID() >> 8) & 0xFF); }

// Full hit points of a type; a record without its game part counts as a
// fresh site (1).
int32_t BuildingMaxHP(const GameDescData* desc) {
  // The cast yields null when the game part is missing or of another kind, and 1 keeps the hit
  // points above zero.
  const auto* part = dynamic_cast<const BuildingDesc*>(desc->GetGamePart());
  return part ? part->hitPoints : 1;
}
int32_t VehicleMaxHP(const GameDescData* desc) {
  const auto* part = dynamic_cast<const VehicleDesc*>(desc->GetGamePart());
  return part ? part->hitPoints : 1;
}

// The point starts as the unit's own position, so that remains the answer if GetUnitExitPoint
// writes nothing.
ZVPoint ExitPoint(GenUnit* unit) {
  ZVPoint point = unit->GetPos2D();
  unit->GetUnitExitPoint(&point);
  return point;
}

// A point on the map edge the off-map lair at x (-1000 to -1003) faces;
// the script runtime's generator draws the free coordinate.
ZVPoint OffMapLairPoint(int32_t x) {
  // The last valid coordinate is the extent minus one. On a board 3200 wide and high, x = -1002
  // gives y = 3199 with a drawn x, and -1003 falls to the default, giving x = 0 with a drawn y.
  const ZVPoint board = ComputeBoardExtents();
  GplAI::Implementation* engine = GetGplAI_Imp();
  switch (x) {
    case -1000: return {engine->RandomNumber(board.x - 1), 0};
    case -1001: return {board.x - 1, engine->RandomNumber(board.y - 1)};
    case -1002: return {engine->RandomNumber(board.x - 1), board.y - 1};
    default: return {0, engine->RandomNumber(board.y - 1)};
  }
}

// Tests x alone, so y plays no part in marking a lair as off the map.
bool IsOffMapLair(const ZVPoint& pos) { return pos.x >= -1003 && pos.x <= -1000; }

// The title of the agent in a list element, as the script set it.
ZVString TitleOf(GplType* element) {
  return element->asGplAgentRef().GetAttributePtr(ZVString("title"))->asSTRINGVAL();
}

}  // namespace

void SpawnUnit(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kName[] = "SpawnUnit";
  GenUnit* spawner = GE_ArgUnit(cells, 1, kName, "SpawnUnit() was given a non-existent game-object as spawner");
  const ZVString typeName = GE_Arg(cells, 2, kName).asSTRING();
  GS_Level* level = GS_ScriptGameLevel(kName);

  // The lair draws on every call, so every machine consumes the same numbers.
  int32_t artifice = 0;
  // Must stay ahead of argument parsing and its errors: even a call that later says "override" has
  // to use up its draw.
  const uint32_t drawn = RGSLairData::GetLair(spawner->GetID()).Spawn(&artifice);
  // NONE means the lair made no choice, and the script's type name is used. An identifier that was
  // drawn but has no description leaves desc null and ends in the error below.
  bool lairChoice = drawn != kNoLairType;
  GameDescData* desc = lairChoice ? FindUnitDesc(drawn) : FindUnitDesc(typeName);

  ZVPoint position = ExitPoint(spawner);
  int32_t player = spawner->GetPlayer();
  bool maxHP = false;
  int32_t flags = kSpawnFree;
  GplType* pairs = nullptr;
  // Optional arguments are told apart by their type, not their place, so they may come in any
  // order. When two of the same type are given, the later one wins; empty cells and unknown
  // keywords are skipped.
  for (int32_t i = 3; i <= GE_ArgCount(cells); ++i) {
    GplType* value = GE_ArgOrNull(cells, i);
    if (value == nullptr) continue;
    switch (value->isA()) {
      case COORD: {
        const GplCoordPair& c = value->asCOORD();
        position = {c.x, c.y};
        break;
      }
      case INTEGER:
        player = GS_CheckPlayerRange(value->asINT(), "player", kName);
        break;
      case STRING: {
        const ZVString& keyword = value->asSTRING();
        if (GE_KeywordIs(keyword, "override")) {
          desc = FindUnitDesc(typeName);
          // Clearing this also drops the lair's artifice value and makes an off-map spawner fail,
          // since it needs a lair choice.
          lairChoice = false;
        } else if (GE_KeywordIs(keyword, "maxhp")) {
          maxHP = true;
        } else if (GE_KeywordIs(keyword, "clear")) {
          // Added to the free flag rather than replacing it: 4 | 8 gives 12.
          flags |= kSpawnClear;
        }
        break;
      }
      case LIST:
        if (value->asLIST().entries() % 2 != 0)
          throw GplException("SpawnUnit() attribute list parameter contained an uneven #of entries");
        pairs = value;
        break;
      default:
        break;
    }
  }

  // Runs after the arguments are read, because "override" decides whether a lair choice still
  // stands. The edge point also replaces a coordinate the script passed, as the lair's own
  // position lies outside the board.
  if (IsOffMapLair(spawner->GetPos2D())) {
    if (!lairChoice) {
      const GameDescData* own = spawner->GetDescPtr();
      throw GplException("SpawnUnit() could not find lair data for %s", own ? own->GetShortNameString().data() : "");
    }
    position = OffMapLairPoint(spawner->GetPos2D().x);
  }
  // Tested only now because "override" may have looked the description up again.
  if (desc == nullptr)
    throw GplException("SpawnUnit() could not make unit of type %s (could not find description) ",
                       GplUtf8(typeName).c_str());

  // Read before anything is created: the creation runs unit scripts.
  std::vector<std::pair<uint32_t, int32_t>> pairList;
  // Holds the script's pairs first; the hit point and artifice entries of the chosen kind are
  // inserted after them.
  ZVAttribList attributes;
  if (pairs != nullptr) {
    const GplValueList& elements = pairs->asLIST();
    for (auto it = elements.begin(); it != elements.end(); ++it) {
      const auto id = static_cast<uint32_t>((*it)->asINTVAL());
      // Steps the iterator a second time within one pass, so {a, 5, b, 7} gives the pairs (a, 5)
      // and (b, 7). An odd count would run past the end here.
      const int32_t v = (*++it)->asINTVAL();  // the count is even
      pairList.emplace_back(id, v);
      attributes.Insert(id, v);
    }
  }

  const int32_t constructBuffer = GSConstructData::Instance()->constructMargin;
  GenUnit* unit = nullptr;
  switch (KindLetter(desc)) {
    case 'B':
      // A finished building needs its stage marks as well as full hit points. Without "maxhp" it
      // begins as a site with 1 hit point.
      if (maxHP) {
        attributes.Insert(ATTRIB_HP, BuildingMaxHP(desc));
        attributes.Insert(ATTRIB_FirstStageBuilt, 1);
        attributes.Insert(ATTRIB_CurrentStageBuilt, 1);
      } else {
        attributes.Insert(ATTRIB_HP, 1);
      }
      unit = CreateBuilding(level, static_cast<int32_t>(desc->GetID()), kSpawnImageSet, position, player, 0, flags,
                            constructBuffer, attributes);
      break;
    case 'V':
      if (maxHP) attributes.Insert(ATTRIB_HP, VehicleMaxHP(desc));
      // The artifice was drawn together with the lair's type, so it is not given to a type the
      // script named.
      if (artifice != 0 && lairChoice) attributes.Insert(ATTRIB_Artifice, artifice);
      // The last argument ties the vehicle to its spawner only while both belong to one player; a
      // vehicle spawned for another player gets 0.
      unit = CreateVehicle(level, desc->GetID(), kSpawnImageSet, position, player, flags, constructBuffer, attributes,
                           player == spawner->GetPlayer() ? spawner->GetID() : 0);
      break;
    default:
      throw GplException("SpawnUnit() could not make unit of type %s (not a building or vehicle) ",
                         GplUtf8(typeName).c_str());
  }
  // A refusal (a full guild, no place) is no script error.
  if (unit == nullptr) return;
  for (const auto& [id, value] : pairList) {
    // The mask drops the top byte, which holds the fourth character, so any identifier beginning
    // with INV matches. These items need the finished unit, hence the separate pass after
    // creation.
    if ((id & 0x00FFFFFFu) == (ZVMakeID("INV ") & 0x00FFFFFFu))
      level->GetQuestItemInventory()->PlaceNewItem(id, unit, true);
  }
}

void SpawnGraveyard(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kName[] = "SpawnGraveyard";
  GenUnit* spawner = GE_ArgUnit(cells, 1, kName, "SpawnGraveyard() was given a non-existent game-object as spawner");
  const ZVString typeName = GE_Arg(cells, 2, kName).asSTRING();
  GameDescData* desc = FindUnitDesc(typeName);
  ZVPoint position;
  // With two arguments the graveyard appears at the spawner's exit point.
  if (GE_ArgCount(cells) >= 3) {
    const GplCoordPair& c = GE_ArgCoord(cells, 3, kName);
    position = {c.x, c.y};
  } else {
    position = ExitPoint(spawner);
  }
  if (desc == nullptr)
    throw GplException("SpawnGraveyard() could not make unit of type %s (could not find description) ",
                       GplUtf8(typeName).c_str());
  // The kind is known before the dead heroes move, so a refused call
  // leaves them waiting in the morgue.
  const char kind = KindLetter(desc);
  if (kind == 'V') throw GplException("SpawnGraveyard() called on a vehicle ");
  if (kind != 'B')
    throw GplException("SpawnGraveyard() could not make unit of type %s (not a building or vehicle) ",
                       GplUtf8(typeName).c_str());

  GS_Level* level = GS_ScriptGameLevel(kName);
  const int32_t player = spawner->GetPlayer();
  auto* owner = dynamic_cast<GS_Player*>(level->GetPlayer(player));
  if (owner == nullptr) GE_RaiseLine1("SpawnGraveyard() found no player %d on the level", player);
  // The returned value goes into the building's attributes to link it with these graves. The
  // morgue may be cleared only after the transfer has read its bodies.
  const int32_t graves = level->GetGraves()->TransferList(owner->GetMorgue().GetBodys());
  owner->ClearMorgue();

  ZVAttribList attributes;
  attributes.Insert(ATTRIB_HP, 1);
  attributes.Insert(ATTRIB_GravesIndex, graves);
  CreateBuilding(level, static_cast<int32_t>(desc->GetID()), kSpawnImageSet, position, player, 0, kSpawnFree,
                 GSConstructData::Instance()->constructMargin, attributes);
}

// Appends copies of the matching agents, ignoring case, and leaves the source list as it was.
void ListTitles(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const GplValueList& agents = GE_ArgList(cells, 1, "ListTitles");
  const ZVString title = GE_ArgString(cells, 2, "ListTitles");
  GplValueList& result = GE_Result(cells).asLIST();
  for (GplType* agent : agents)
    if (TitleOf(agent).compareTo(title, ZVString::ignoreCase) == 0) GE_AppendCopy(result, *agent);
}

void RemoveTitles(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplValueList& agents = GE_ArgList(cells, 1, "RemoveTitles");
  const ZVString title = GE_ArgString(cells, 2, "RemoveTitles");
  GplValueList& result = GE_Result(cells).asLIST();
  // Every title is read before the lists change, so a bad element leaves
  // both lists whole.
  const size_t count = agents.entries();
  // Indexed by an element's original position, which stays valid below because exactly one element
  // is taken from the front per step.
  std::vector<bool> matches;
  for (GplType* agent : agents) matches.push_back(TitleOf(agent).compareTo(title, ZVString::ignoreCase) == 0);
  for (size_t i = 0; i < count; ++i) {
    // Rotates the list once: matches move to the result without copying, the rest return to the
    // back in their old order. From {A, B, C} with B matching, the list ends as {A, C} and the
    // result as {B}.
    GplType* element = agents.removeFirst();
    if (matches[i]) result.append(element);
    else agents.append(element);
  }
}

// Replaces the contents of the script's list with the short names of the lair's special units,
// passing over types that have no description.
void FillSpecialLairList(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  static const char kName[] = "FillSpecialLairList";
  GenUnit* lair = GE_ArgUnit(cells, 1, kName, "FillSpecialLairList() was given a non-existent game-object");
  GplList& list = GE_Arg(cells, 2, kName).asGplList();
  const RWTValVector<uint32_t>& types = RGSLairData::GetLair(lair->GetID()).GetSpecialUnits();
  list.clear();
  GplTypeCache* store = GetGplAI_Imp()->AccessGplTypeCache();
  for (size_t i = 0; i < types.length(); ++i) {
    const GameDescData* desc = FindUnitDesc(types[i]);
    if (desc == nullptr) continue;
    GplType* name = store->NewGplType(STRING);
    name->asSTRING() = desc->GetShortNameString();
    list.asLIST().append(name);
  }
  GE_SetResultInt(cells, static_cast<int32_t>(types.length()));
}
