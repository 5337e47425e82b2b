#include "gplai.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gplagent.h"
#include "gplai_imp.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplhost.h"
#include "gplsymbols.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "gpltypecache.h"
#include "gplvalueops.h"
#include "zvdebugout.h"
#include "zverror.h"
#include "zvfilesystem.h"

uint32_t GplAI::classState = GplAI::AI_ACTIVE;

namespace {

GplAI* gFacade = nullptr;

char gOutputBuffer[kGplOutputBufferSize];

// vsnprintf never writes past the buffer; a longer text is cut.
const char* Format(const char* format, va_list args) {
  gOutputBuffer[0] = '\0';
  if (format) std::vsnprintf(gOutputBuffer, sizeof gOutputBuffer, format, args);
  return gOutputBuffer;
}

// The error log formats each write into a smaller buffer of its own, so the
// text goes in pieces that fit it whole. The runtime's texts open with their
// line break ("\nGplError: ..."); in the log each ends its own line instead,
// so no line runs into the next writer's.
void ToErrorLog(const char* text) {
  while (*text == '\n') ++text;
  if (*text == '\0') return;
  const bool ended = text[std::strlen(text) - 1] == '\n';
  constexpr size_t kPiece = kGLErrLogTextSize - 1;
  char piece[kPiece + 1];
  for (size_t left = std::strlen(text); left > 0;) {
    const size_t n = left < kPiece ? left : kPiece;
    std::memcpy(piece, text, n);
    piece[n] = '\0';
    WriteErrLog("%s", piece);
    text += n;
    left -= n;
  }
  if (!ended) WriteErrLog("\n");
}

}  // namespace

bool GplAI::GetState(uint32_t bits) { return (classState & bits) != 0; }

void GplAI::Output(const char* format, ...) {
  if (!GetState(AI_DEBUG_OUTPUT)) return;
  va_list args;
  va_start(args, format);
  const char* text = Format(format, args);
  va_end(args);
  GLSendStrToDebugOut(text);
}

void GplAI::ModalOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = Format(format, args);
  va_end(args);
  ToErrorLog(text);
}

void GplAI::LoggedOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = Format(format, args);
  va_end(args);
  ToErrorLog(text);
}

// ---- the singleton

GplAI* GplAI::Instance() {
  if (gFacade == nullptr) gFacade = new GplAI;
  return gFacade;
}

GplAI* GetGplAI() { return GplAI::Instance(); }

void GplAI::SetInstance(GplAI* facade) {
  if (facade == gFacade) return;
  delete gFacade;
  gFacade = facade;
}

void GplAI::DeleteInstance() {
  delete gFacade;
  gFacade = nullptr;
}

GplAI::GplAI() { GetGplAI_Imp(); }

GplAI::~GplAI() {
  DeleteGplAI_Imp();
  mLoadedNames.clear();
}

// ---- loading and building

bool GplAI::LoadBytecode(const ZVString& path) {
  classState |= AI_LOADING;
  const bool loaded = UnserializeGplBytecode(path);
  if (loaded) {
    Output("Loaded gpl file %s.", GplUtf8(path).c_str());
    ZVString name;
    ZVFileSystem::Instance()->GetName(path, &name);
    name.toLower();
    mLoadedNames.insert(name);
  }
  classState &= ~AI_LOADING;
  if (loaded) {
    classState |= AI_BYTECODE_LOADED;
  } else {
    classState &= ~AI_BYTECODE_LOADED;
  }
  return loaded;
}

bool GplAI::UnserializeGplBytecode(const ZVString& path) {
  Implementation& engine = *GetGplAI_Imp();
  if (engine.AccessGTSContainer() == nullptr || engine.AccessSymbolTable() == nullptr ||
      engine.AccessPrototypeInitTable() == nullptr) {
    // The stores a load reads into are freed by the build.
    ModalOutput("Error: the Gpl Bytecode \"%s\" was not loaded: the scripts are built; clear them first;\n",
                GplUtf8(path).c_str());
    return false;
  }
  return GplUnserializeGplBytecode(path, *engine.AccessGTSContainer(), *engine.AccessSymbolTable(),
                                   *engine.AccessPrototypeInitTable());
}

bool GplAI::GplBytecodeIsLoaded(const ZVString& name) const { return mLoadedNames.count(name) != 0; }

namespace {

// Deletes what the slot holds and puts a new empty store there.
template <class T>
void Renew(T*& slot) {
  delete slot;
  slot = nullptr;
  slot = new T;
}

}  // namespace

void GplAI::ClearBytecodes() {
  Implementation& engine = *GetGplAI_Imp();
  Renew(engine.AccessProjectFunctionSet());
  Renew(engine.AccessSymbolTable());
  Renew(engine.AccessGTSContainer());
  Renew(engine.AccessGTMContainer());
  Renew(engine.AccessPrototypeInitTable());
  mLoadedNames.clear();
}

void GplAI::CreateRuntimeGplCode() {
  Implementation& engine = *GetGplAI_Imp();
  GplTapeStoreContainer*& tapes = engine.AccessGTSContainer();
  if (tapes == nullptr) {
    // A second build would have nothing to read; the first one's code stays.
    ModalOutput("Error: the Gpl scripts are built already; clear them before building again\n");
    return;
  }
  classState |= AI_LOADING;
  GplTypeCache& cache = *engine.AccessGplTypeCache();
  // The build takes many values of these kinds at once.
  cache.SetAllocationSize(INTEGER, 20000);
  cache.SetAllocationSize(FLOAT, 1000);
  cache.SetAllocationSize(LIST, 2000);
  cache.SetAllocationSize(AGENTREF, 10000);
  cache.SetAllocationSize(BOOLEAN, 1000);
  cache.SetAllocationSize(COORD, 1000);
  cache.SetAllocationSize(FUNCTION, 400);
  GplTapeMachineContainer*& machines = engine.AccessGTMContainer();
  if (machines == nullptr) machines = new GplTapeMachineContainer;
  machines->BuildFromGTSContainer(*tapes);

  delete tapes;
  tapes = nullptr;
  GplSymbols*& symbols = engine.AccessSymbolTable();
  delete symbols;
  symbols = nullptr;
  // The scripts must not keep pointers to the freed tapes.
  if (GplFunctionSet* functions = engine.AccessProjectFunctionSet()) functions->ClearStoredTapes();

  cache.SetAllocationSize(100);
  classState &= ~AI_LOADING;
}

void GplAI::ShutdownGame() {
  DeleteGplAI_Imp();
  mLoadedNames.clear();
}

// ---- agents

void GplAI::NewAgent(GenUnit* unit, int32_t) {
  if (!GetState(AI_BYTECODE_LOADED) || unit == nullptr) return;
  GplHost& host = *GplHost::Instance();
  const uint32_t unitID = host.GetUnitID(unit);
  GplUnitDescription description;
  if (!host.GetUnitDescription(unit, description)) {
    LoggedOutput("\nGpl: unit#%u has no description and gets no agent", unitID);
    return;
  }
  bool getsAgent;
  if (description.subtype == 2 || description.subtype == 3) {
    getsAgent = true;
  } else if (description.subtype == 5) {
    getsAgent = (description.engineFlags & 0x10000) == 0;
  } else {
    getsAgent = host.GetUnitKind(unit) == 4;
  }
  if (!getsAgent) return;
  // The short name names the data set; descriptions come from the data
  // files, so one without it is refused like a missing data set.
  if (description.shortName.isEmpty()) {
    LoggedOutput("\nGpl: unit#%u gets no agent: its description has no short name", unitID);
    return;
  }
  GplAgent* agent;
  try {
    agent = GetGplAI_Imp()->MakeAgent(description.shortName, ZVString());
  } catch (const GplException& error) {
    LoggedOutput("\nGpl: unit#%u gets no agent: %s %s", unitID, GplUtf8(error.GetMessage()).c_str(),
                 GplUtf8(description.shortName).c_str());
    return;
  }
  agent->GameObjectID(static_cast<int32_t>(unitID));
  agent->SetUnitPtr(unit);
  host.SetAgentID(unit, agent->GetID());
}

void GplAI::DeleteAgent(int32_t agentID) {
  Implementation& engine = *GetGplAI_Imp();
  if (GetState(AI_BYTECODE_LOADED) && GetState(AI_ACTIVE)) {
    engine.DeleteAgent(agentID);
    return;
  }
  // The unit is going all the same.
  if (GplAgent* agent = engine.LookupAgent(agentID)) {
    agent->SetUnitPtr(nullptr);
    agent->GameObjectID(0);
  }
}

void GplAI::SuspendScript(int32_t agentID, const ZVString& thread) { GetGplAI_Imp()->SuspendScript(agentID, thread); }

void GplAI::ResumeScript(int32_t agentID, const ZVString& thread, int32_t unused) {
  GetGplAI_Imp()->ResumeScript(agentID, thread, unused);
}

void GplAI::SuspendAIActivity(int32_t agentID) { GetGplAI_Imp()->SuspendAIActivity(agentID); }

void GplAI::ResumeAIActivity(int32_t agentID) { GetGplAI_Imp()->ResumeAIActivity(agentID); }

void GplAI::SaveGameState(void*& block, int32_t& size) { GetGplAI_Imp()->SaveGameState(block, size); }

bool GplAI::RestoreGameState(void* block, int32_t size) { return GetGplAI_Imp()->RestoreGameState(block, size); }

void GplAI::ResetGameState() { GetGplAI_Imp()->ResetGameState(); }

int32_t GplAI::UniqueID() { return GetGplAI_Imp()->UniqueID(); }

void GplAI::SetGplsPerExecutionFrame(int32_t frames) { GetGplAI_Imp()->SetGplsPerExecutionFrame(frames); }

int32_t GplAI::GetGplsPerExecutionFrame() const { return GetGplAI_Imp()->GetGplsPerExecutionFrame(); }
