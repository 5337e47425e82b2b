// Scripts hand the engine's built-ins whatever values they hold: every
// built-in, called with any cells (types 0 to 8, 0 to 6 arguments) on a
// level with units, must do its work or raise a script error, never reach
// undefined behaviour; the level's ticks then run the orders and threads
// the calls left. Input form: enginebuiltins_fuzz_common.h.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "enginebuiltins_fuzz_common.h"
#include "gplagentref.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gplfunction_type.h"
#include "gplinterpreterutility.h"
#include "gplparameters.h"
#include "gplscript.h"
#include "gpltypecache.h"

namespace {

using namespace builtinsfuzz;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint32_t Byte() { return at < size ? data[at++] : 0; }
  int32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= Byte() << (8 * i);
    return static_cast<int32_t>(v);
  }
};

GplType* Value(GplTypeCache& cache, const World& world, GplTypeID type, int32_t a, int32_t b) {
  GplType* v = cache.NewGplType(type);
  switch (type) {
    case INTEGER: v->asINT() = a; break;
    case FLOAT: v->asFLOAT() = zvFixedLP::FromRaw(a); break;
    case STRING: {
      ZVString text(kTexts[static_cast<uint32_t>(a) % kTextCount]);
      if (b & 1) text.toLower();
      v->asSTRING() = text;
      break;
    }
    case LIST:
      for (uint32_t i = 0; i < static_cast<uint32_t>(a) % 3; ++i)
        v->asLIST().append(i == 0 ? Value(cache, world, INTEGER, b, 0) : Value(cache, world, AGENTREF, b, b));
      break;
    case AGENTREF: {
      const int32_t ids[] = {world.peasantAgent, world.knightAgent, GplAgentRef::kNullAgentID,
                             world.goneAgent,    world.unitlessAgent, b};
      *v = GplAgentRef(ids[static_cast<uint32_t>(a) % 6]);
      break;
    }
    case BOOLEAN: v->asBOOL() = (a & 1) != 0; break;
    case COORD: v->asCOORD() = GplCoordPair{a, b}; break;
    case FUNCTION: {
      static const char* const kScripts[] = {"", "Counter", "Pair"};
      const char* name = kScripts[static_cast<uint32_t>(a) % 3];
      if (*name) v->asGplFunction().SetScriptName(ZVString(name));
      break;
    }
    default: break;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Script errors and debug output go to standard output; libFuzzer reports
  // on standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Reader in{data, size};
  World world;
  GplAI::Implementation& engine = *GetGplAI_Imp();
  GplTypeCache& cache = *engine.AccessGplTypeCache();
  const std::vector<ZVString> names = EngineNames();
  if (static_cast<int32_t>(names.size()) != kEngineCount) __builtin_trap();
  for (int32_t call = 0; call < kMaxCalls && in.More(); ++call) {
    const ZVString& name = names[in.Byte() % kEngineCount];
    const uint32_t count = in.Byte() % (kMaxArguments + 1);
    GplFunctionSet& functions = *engine.AccessProjectFunctionSet();
    GTMArgumentVector values;
    values.append(cache.NewGplType(functions.GetScriptReturnType(name)));
    for (uint32_t i = 0; i < count; ++i) {
      const auto type = static_cast<GplTypeID>(in.Byte() % 9);
      const int32_t a = in.Word();
      const int32_t b = in.Word();
      values.append(Value(cache, world, type, a, b));
    }
    GTMArgumentReference cells;
    cells.Assign(values);
    try {
      functions.GetScript(name)->Run(cells);
    } catch (const GplException&) {
      // A script error: the call ends, nothing else.
    }
    if (GplInterpreterUtility::GetCallDepth() != 0) __builtin_trap();
    const uint32_t ticks = in.Byte() % 4;
    GplAI::classState |= GplAI::AI_ACTIVE;  // Halt's doing
    for (uint32_t t = 0; t < ticks; ++t) {
      gGameSyncTick += 5;
      world.level->Process();
    }
  }
  return 0;
}
