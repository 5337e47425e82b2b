// Compiled script files come from the game's data, and the interpreter runs
// whatever tapes they hold: whatever the bytes, a run must end (by itself
// or with a script error), leave no activation counted, and never read
// through an empty cell or past the call's cells. Each script function the
// file builds is run once as a host call and once as a thread, on a few
// arguments of several kinds; the machines then go with everything in them.
//
// Input: the serial block of a compiled script file (the file without its
// length word), as fuzz_gplbytecode reads it.
#include <cstddef>
#include <cstdint>

#include "gpl_fuzz_common.h"
#include "gplexception.h"
#include "gplfunction_type.h"
#include "gplinterpreterutility.h"
#include "gpllist.h"
#include "gplparameters.h"
#include "gplscript.h"
#include "gpltypecache.h"

namespace {

// Frames one run may execute. A value may double at every frame (s += s,
// l << l), so runs stay short and texts short, to keep every input small.
constexpr int32_t kFramesPerRun = 20;
constexpr int32_t kMaxTextLength = 16;
constexpr int kMaxScripts = 16;

bool HasLongText(GplTapeStoreContainer& tapes) {
  for (auto& entry : tapes) {
    const GplTapeStore& tape = *entry.second;
    for (int32_t i = 0; i < tape.size(); ++i) {
      const GTS_Frame& frame = tape.at(i);
      for (const OperandRowIdentifier row : {ROW_RESULT, ROW_LEFT, ROW_RIGHT})
        if (frame.GetCell(row).GetStr().length() > kMaxTextLength) return true;
    }
  }
  return false;
}

// Cell 0 an integer 0, then an integer, a list of two and a text.
void Queue(GplParameters& parameters) {
  parameters.QueueArgument_i(0);
  parameters.QueueArgument_i(2);
  GplList* list = &GetGplAI_Imp()->AccessGplTypeCache()->NewGplType(LIST)->asGplList();
  list->InitFromString(ZVString("a b"));
  parameters.QueueArgument_l(list);
  parameters.QueueArgument_s(ZVString("t"));
}

void RunAll(GplAI::Implementation& engine) {
  int run = 0;
  for (const auto& entry : *engine.AccessGTMContainer()) {
    if (run++ == kMaxScripts) break;
    GplScript* script = engine.AccessProjectFunctionSet()->GetScript(entry.first);
    if (script == nullptr || script->IsCppCoded() || script->IsExpression()) continue;
    {
      GplParameters parameters;
      Queue(parameters);
      try {
        script->Run(parameters);
      } catch (const GplException&) {
        // A script error: the run ends, nothing else.
      }
    }
    if (GplInterpreterUtility::GetCallDepth() != 0) __builtin_trap();

    // As a thread it catches its own errors.
    GplFunction* thread = &engine.AccessGplTypeCache()->NewGplType(FUNCTION)->asGplFunction();
    thread->SetScriptName(entry.first);
    GplParameters& parameters = thread->AccessParameters();
    parameters.PopBackArgument();
    Queue(parameters);
    thread->AccessTimer().runMode = 2;
    thread->RunScriptIfTimerReady(100);
    if (thread->AccessTimer().lastRunTick != 100 || GplInterpreterUtility::GetCallDepth() != 0) __builtin_trap();
    engine.AccessGplTypeCache()->DeleteGplType(thread);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gplfuzz::Initialize();
  GplInterpreterUtility::SetRunFrameLimit(kFramesPerRun);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  gplfuzz::Input input(data, size);
  GplAI::classState = GplAI::AI_ACTIVE;
  GplAI::Implementation& engine = *GetGplAI_Imp();
  if (gplfuzz::Load(input.reader, engine) && !gplfuzz::HasLongExpression(*engine.AccessGTSContainer()) &&
      !HasLongText(*engine.AccessGTSContainer())) {
    gplfuzz::Build(engine);
    RunAll(engine);
  }
  DeleteGplAI_Imp();
  return 0;
}
