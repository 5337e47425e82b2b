// The engine set's registration and the reading layer all built-ins share.
#include "projectfunctions.h"

#include <cstdarg>
#include <cstdio>

#include "ge_globaldata.h"
#include "ge_gplhost.h"
#include "ge_level.h"
#include "gplagentref.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplbreakpoint.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gplfunctionset.h"
#include "gplparameters.h"
#include "gpltypecache.h"
#include "map_support.h"

// ---- registration

namespace {

// One row of the built-in table: the name a script calls, the native function behind it and the
// type its result is registered with. RegisterEngineFunctions hands the rows over from first to
// last.
struct GE_EngineEntry {
  const char* name;
  GplNativeFunction function;
  GplTypeID result;
};

// Registration order is part of the contract: the first registration of a
// name wins, and tools list the registry in this order.
constexpr GE_EngineEntry kEngineFunctions[] = {
    {"Move", Move, NULLTYPE},
    {"StopMoving", StopMoving, NULLTYPE},
    {"IsMoving", IsMoving, BOOLEAN},
    {"IsAdjacent", IsAdjacent, BOOLEAN},
    {"RandomNumber", RandomNumber, INTEGER},
    {"RandomCoord", RandomCoord, COORD},
    {"RetrieveAgent", RetrieveAgent, AGENTREF},
    {"DebugOut", DebugOut, NULLTYPE},
    {"LocationOf", LocationOf, COORD},
    {"MakeCoord", MakeCoord, COORD},
    {"DistanceBetweenAgents", DistanceBetweenAgents, INTEGER},
    {"DistanceBetweenCoords", DistanceBetweenCoords, INTEGER},
    {"ListMember", ListMember, AGENTREF},
    {"RemoveListMember", RemoveListMember, NULLTYPE},
    {"ListSize", ListSize, INTEGER},
    {"CreateAgent", CreateAgent, AGENTREF},
    {"NewThread", NewThread, NULLTYPE},
    {"RunThread", RunThread, NULLTYPE},
    {"RunThreadOnce", RunThreadOnce, NULLTYPE},
    {"SetThreadInterval", SetThreadInterval, NULLTYPE},
    {"SuspendThread", SuspendThread, NULLTYPE},
    {"ResumeThread", ResumeThread, NULLTYPE},
    {"KillThread", KillThread, NULLTYPE},
    {"ClearList", ClearList, NULLTYPE},
    {"ValidFunction", ValidFunction, BOOLEAN},
    {"DeleteGamePiece", DeleteGamePiece, NULLTYPE},
    {"DeleteAgent", DeleteAgent, NULLTYPE},
    {"NullAgent", NullAgent, AGENTREF},
    {"IsValidGamePiece", IsValidGamePiece, BOOLEAN},
    {"LogOn", LogOn, NULLTYPE},
    {"LogOff", LogOff, NULLTYPE},
    {"PathCost", PathCost, FLOAT},
    {"GetNearestHiddenCoord", GetNearestHiddenCoord, BOOLEAN},
    {"IsRunning", IsRunning, BOOLEAN},
    {"Halt", Halt, NULLTYPE},
    {"PerformAction", PerformAction, NULLTYPE},
    {"FadeIn", FadeIn, NULLTYPE},
    {"FadeOut", FadeOut, NULLTYPE},
    {"GetBoardExtents", GetBoardExtents, COORD},
    {"GetX", GetX, INTEGER},
    {"GetY", GetY, INTEGER},
    {"Breakpoint", Breakpoint, NULLTYPE},
    {"HasAttribute", HasAttribute, BOOLEAN},
    {"AgentNumber", AgentNumber, AGENTREF},
    {"Parent", Parent, AGENTREF},
    {"NullFunction", NullFunction, NULLTYPE},
    {"NoDebugMessages", NoDebugMessages, NULLTYPE},
    {"CreateEffector", CreateEffector, NULLTYPE},
    {"DeleteEffector", DeleteEffector, NULLTYPE},
    {"CheckEffector", CheckEffector, BOOLEAN},
    {"GetContainerAgent", GetContainerAgent, AGENTREF},
    {"CreateMissile", CreateMissile, NULLTYPE},
    {"IsEnteringBuilding", IsEnteringBuilding, BOOLEAN},
    {"AddLists", AddLists, LIST},
    {"GetNextWayPoint", GetNextWayPoint, COORD},
    {"HasWayPoints", HasWayPoints, BOOLEAN},
    {"ShowMinimap", ShowMinimap, NULLTYPE},
    {"PlaySound", PlaySound, BOOLEAN},
    {"PlayMusic", PlayMusic, NULLTYPE},
    {"LastMusicTrack", LastMusicTrack, INTEGER},
    {"SetMusicStoppedCallback", SetMusicStoppedCallback, NULLTYPE},
    {"Concatenate", Concatenate, LIST},
    {"Sqrt", Sqrt, FLOAT},
    {"LookupFunction", LookupFunction, FUNCTION},
    {"SetEffectorDirection", SetEffectorDirection, NULLTYPE},
    {"DeleteAllEffectors", DeleteAllEffectors, NULLTYPE},
    {"GetBuildingContents", GetBuildingContents, LIST},
    {"", NullFunction, NULLTYPE},
};
// Pins the row count, so adding or dropping a built-in has to be matched here. The last row, with
// the empty name, is among the 68: it is no end marker, and the loop below registers it like the
// others.
static_assert(sizeof(kEngineFunctions) / sizeof(kEngineFunctions[0]) == 68);

}  // namespace

// Needs the script AI instance to exist already, since its function set is reached through that
// pointer without a check.
void RegisterEngineFunctions() {
  GplFunctionSet* set = GetGplAI_Imp()->AccessProjectFunctionSet();
  for (const GE_EngineEntry& entry : kEngineFunctions)
    set->RegisterFunction(ZVString(entry.name), entry.function, entry.result, nullptr, nullptr);
}

// ---- the reading layer

int32_t GE_ArgCount(const GTMArgumentReference& cells) {
  // Cell 0 holds the result, so four cells mean three arguments. The empty list is handled apart,
  // or it would count as -1.
  return cells.entries() == 0 ? 0 : static_cast<int32_t>(cells.entries()) - 1;
}

// Arguments are numbered from 1; index 0, the result, is refused like one past the end. Null
// covers an index out of range, a missing cell and a cell without a value, which suits optional
// arguments.
GplType* GE_ArgOrNull(GTMArgumentReference& cells, int32_t index) {
  if (index < 1 || index > GE_ArgCount(cells)) return nullptr;
  // A cell points to the slot that holds the value pointer, hence the two steps. GE_ReplaceResult
  // relies on the same indirection to swap a value in place.
  GplType** cell = cells[static_cast<size_t>(index)];
  return cell ? *cell : nullptr;
}

// The reader for required arguments: the typed readers below go through it, so a missing argument
// raises a script error that names the built-in.
GplType& GE_Arg(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  GplType* value = GE_ArgOrNull(cells, index);
  // The raise throws and does not come back, so the dereference below only sees a real value.
  if (value == nullptr) GE_RaiseLine1("%s() was called with too few arguments", builtin);
  return *value;
}

int32_t GE_ArgInt(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_Arg(cells, index, builtin).asINTVAL();
}

// Reads through asINT, the accessor GE_SetResultInt assigns through, where GE_ArgInt uses
// asINTVAL.
int32_t GE_ArgIntOnly(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_Arg(cells, index, builtin).asINT();
}

zvFixedLP GE_ArgFloat(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_Arg(cells, index, builtin).asFLOATVAL();
}

bool GE_ArgBool(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_Arg(cells, index, builtin).asBOOLVAL();
}

ZVString GE_ArgString(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_Arg(cells, index, builtin).asSTRINGVAL();
}

// Hands out a reference, not a copy, as the list, function and agent readers do: a change made
// through it reaches the object behind the argument.
GplCoordPair& GE_ArgCoord(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_Arg(cells, index, builtin).asCOORD();
}

GplValueList& GE_ArgList(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_Arg(cells, index, builtin).asLIST();
}

GplFunction& GE_ArgFunction(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_Arg(cells, index, builtin).asGplFunction();
}

GplAgentRef& GE_ArgAgent(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_Arg(cells, index, builtin).asGplAgentRef();
}

// Two kinds of absence stay apart here: a missing argument raises, while an agent that has no unit
// gives null for the caller to handle.
GenUnit* GE_ArgUnitOrNull(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GE_ArgAgent(cells, index, builtin).GetUnitPtr();
}

// For built-ins that cannot go on without a unit; the caller supplies the whole error text.
GenUnit* GE_ArgUnit(GTMArgumentReference& cells, int32_t index, const char* builtin, const char* message) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, index, builtin);
  // Passed through "%s" so that a percent sign in the message is printed and not taken as a
  // format.
  if (unit == nullptr) GE_RaiseLine1("%s", message);
  return unit;
}

// Always leaves by throwing, and callers count on it: they use the checked pointer right after the
// call without an else branch.
void GE_RaiseLine1(const char* format, ...) {
  char text[GplException::kMaxMessageLength + 1];
  va_list args;
  va_start(args, format);
  // Cuts a longer text to kMaxMessageLength characters and still ends it with a zero.
  std::vsnprintf(text, sizeof(text), format, args);
  // Has to come before the throw, as nothing after that would run.
  va_end(args);
  throw GplException(-1, ZVString(), ZVString(text));
}

// Compares whole texts, ignoring the case of the letters a to z only. An empty text matches just
// an empty keyword.
bool GE_KeywordIs(const ZVString& text, const char* keyword) {
  // Script texts come in either width.
  auto upper = [](int32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  const int32_t length = text.length();
  int32_t i = 0;
  for (; i < length; ++i) {
    // The keyword ended first, as with "moved" against "move" at index 4. The test also keeps the
    // loop from reading past the keyword's end.
    if (keyword[i] == '\0') return false;
    // The cast keeps keyword bytes from 0x80 up from turning negative where char is signed.
    if (upper(text.charAt(i)) != upper(static_cast<unsigned char>(keyword[i]))) return false;
  }
  // The text ended first if anything is left: "mov" against "move" stops at index 3 on 'e' and
  // fails.
  return keyword[i] == '\0';
}

// ---- results

GplType& GE_Result(GTMArgumentReference& cells) {
  // The interpreter always hands over cell 0; a call without it is a caller
  // bug, reported like any misuse rather than read past the list.
  if (cells.entries() == 0 || cells[0] == nullptr || *cells[0] == nullptr)
    GE_RaiseLine1("a built-in was called without a result cell");
  // The check above has covered each of the pointers followed here.
  return **cells[0];
}

// Writes into the value already in cell 0, as the setters below do; a result of another type needs
// GE_ReplaceResult first.
void GE_SetResultInt(GTMArgumentReference& cells, int32_t value) { GE_Result(cells).asINT() = value; }

void GE_SetResultFloat(GTMArgumentReference& cells, zvFixedLP value) { GE_Result(cells).asFLOAT() = value; }

void GE_SetResultBool(GTMArgumentReference& cells, bool value) { GE_Result(cells).asBOOL() = value; }

void GE_SetResultCoord(GTMArgumentReference& cells, int32_t x, int32_t y) {
  GE_Result(cells) = GplCoord(x, y);
}

// Stores the agent's number, not a unit pointer; the unit is looked up when the reference is read.
void GE_SetResultAgent(GTMArgumentReference& cells, int32_t agentID) { GE_Result(cells) = GplAgentRef(agentID); }

// Swaps cell 0's value for a new one of the given type and returns it for filling. References
// taken earlier from GE_Result must not be used afterwards.
GplType& GE_ReplaceResult(GTMArgumentReference& cells, GplTypeID type) {
  // Called only for its check, so that cell 0 can be followed below.
  GE_Result(cells);
  GplTypeCache& cache = *GetGplAI_Imp()->AccessGplTypeCache();
  GplType* fresh = cache.NewGplType(type);
  // Raised before the old value is deleted, so a failed request leaves the result cell intact.
  if (fresh == nullptr) GE_RaiseLine1("a built-in asked for a result of unknown type %d", static_cast<int32_t>(type));
  cache.DeleteGplType(*cells[0]);
  *cells[0] = fresh;
  return *fresh;
}

// Appends a separate value made by the type cache, so the list does not share the source object.
void GE_AppendCopy(GplValueList& list, const GplType& source) {
  GplTypeCache& cache = *GetGplAI_Imp()->AccessGplTypeCache();
  GplType* copy = cache.NewGplType(source.isA());
  if (copy == nullptr) copy = GplTypeCache::gpGplNull;
  try {
    *copy = source;
  } catch (...) {
    // The copy is not in the list yet, so nobody else would release it. The list stays unchanged
    // and the error travels on.
    cache.DeleteGplType(copy);
    throw;
  }
  // Comes last, so the list never holds a value whose assignment failed.
  list.append(copy);
}

// ---- places

GE_Level* GE_ScriptLevel() {
  // Follows the same rule as GE_GplHost::FindUnitID, so scripts and host agree on the level. The
  // answer can be null, and callers must test it.
  return gpRuntimeData ? gpRuntimeData->GetServerLevel() : GE_GplHost::GetServerLevel();
}

// Takes world units, not grid cells. Without a level or a map no point counts as on the map.
bool GE_CoordOnMap(int32_t x, int32_t y) {
  GE_Level* level = GE_ScriptLevel();
  Map* map = level ? level->GetMap() : nullptr;
  if (map == nullptr) return false;
  ZVPoint size = map->GetWorld2DSize();
  // The far edges are excluded: with a width of 640, x = 639 is on the map and x = 640 is off.
  return x >= 0 && y >= 0 && x < size.x && y < size.y;
}
