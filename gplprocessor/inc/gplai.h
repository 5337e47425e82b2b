#pragma once
// GplAI: the script engine's facade. It holds the engine's global state
// word and its three text outputs, loads compiled script files, turns what
// was loaded into runnable code and forwards the rest to the engine's
// implementation object (gplai_imp.h), which owns the stores.
//
// The game drives it in a fixed order: the built-ins are registered (with
// AI_LOADING set), every compiled file the game data names is loaded once
// (LoadBytecode, skipped when GplBytecodeIsLoaded), then CreateRuntimeGplCode
// builds the tape machines and frees the stored tapes and symbols. Another
// data release starts again with ClearBytecodes. A load after the build and
// before ClearBytecodes is refused (false, with a log line): the stores it
// would read into are gone.
//
// Outputs: Output is the debug listing channel (standard output, only while
// AI_DEBUG_OUTPUT is set). ModalOutput (load and binding errors) and
// LoggedOutput (script run-time errors) always go to the error log, so no
// load or script error is lost whatever the debug switch says. Each formats
// printf-style into one shared buffer of kGplOutputBufferSize bytes; a longer
// text is cut to kGplOutputBufferSize - 1 characters.
//
// One facade per process (GetGplAI makes it on first use, DeleteInstance
// ends it, and with it the implementation). It reaches the implementation
// through GetGplAI_Imp at every use, so an implementation deleted and made
// again is never reached through a stale pointer. Everything here belongs to
// the game's logic thread: the state word and the buffer are plain
// process-wide data without locks.

#include <cstdint>
#include <set>

#include "zvstring.h"

class GenUnit;

constexpr int kGplOutputBufferSize = 5000;

class GplAI {
 public:
  // The owner of the runtime's stores (gplai_imp.h).
  class Implementation;

  // Bits of classState.
  enum AIState : uint32_t {
    AI_LOADING = 0x1,           // script names are queued for binding, not bound
    AI_TRACING_AGENT = 0x2,     // the threads of a traced agent are running
    AI_ACTIVE = 0x4,            // agents are scheduled
    AI_BYTECODE_LOADED = 0x8,   // the last load succeeded
    AI_PSEUDORANDOM = 0x10,     // "GplPseudorandom"
    AI_BINDING_ERRORS = 0x20,   // a script name not bound or a tape left out; cleared when a build starts
    AI_AGENTS_DISABLED = 0x40,  // units get no agent
    AI_SILENT_ERRORS = 0x80,    // script errors are not reported
    AI_DEBUG_OUTPUT = 0x100,    // Output writes
    AI_STAY_INACTIVE = 0x400,   // a reset leaves the agents off
    AI_DRAG_UNIT = 0x1000,      // the unit being made follows the mouse
  };

  // The engine's state word: AI_ACTIVE at start. Set and cleared by plain
  // read-modify-write.
  static uint32_t classState;

  // True when any of the given bits is set.
  static bool GetState(uint32_t bits);

  static void Output(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void ModalOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void LoggedOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // ---- the singleton
  // The facade, made (with the implementation) on first use.
  static GplAI* Instance();
  // Deletes the current facade, when there is one, and installs the given.
  static void SetInstance(GplAI* facade);
  // Deletes the facade (and so the implementation) and clears the pointer.
  static void DeleteInstance();

  GplAI();
  // Deletes the implementation (DeleteGplAI_Imp), then the loaded names.
  virtual ~GplAI();
  GplAI(const GplAI&) = delete;
  GplAI& operator=(const GplAI&) = delete;

  // ---- loading and building
  // Loads one compiled file into the stores: AI_LOADING around the read;
  // on success "Loaded gpl file <path>." (Output), the file's bare name in
  // lower case joins the loaded names and AI_BYTECODE_LOADED is set; on
  // failure the bit is cleared and no name is recorded.
  bool LoadBytecode(const ZVString& path);
  // The reading step of LoadBytecode (gplbytecode.h), into the
  // implementation's stores. False, with a log line, once they are freed.
  bool UnserializeGplBytecode(const ZVString& path);
  // True when the name is a loaded name, compared exactly: only a
  // lower-case bare file name ("mixed.gpl") can match.
  bool GplBytecodeIsLoaded(const ZVString& name) const;
  // Replaces the function set, symbol table, stored tapes, tape machines
  // and initial data table with empty ones and forgets the loaded names.
  // The built-ins must be registered again; agents, the value cache, the
  // random generator, the unique identifier and the state word stay.
  void ClearBytecodes();
  // Builds the tape machines from everything loaded (AI_LOADING around the
  // build; the value cache's stores sized for it), then frees the stored
  // tapes and the symbol table and sets every allocation size to 100.
  // Without stored tapes (built already) it logs and builds nothing.
  void CreateRuntimeGplCode();

  // Forgets the implementation (deleting it) and the loaded names; nothing
  // of the game calls it.
  void ShutdownGame();

  // ---- agents
  // Makes the agent of a unit, while a script file is loaded, when its
  // description's subtype is 2 or 3, or 5 without engine flag 0x10000, or
  // (any other subtype) the unit's kind is 4: MakeAgent of the
  // description's short name, unnamed; the agent keeps the unit and its
  // identifier, the unit the agent's identifier (GplHost::SetAgentID). A
  // unit whose agent cannot be made (no short name, no data set or
  // prototype) stays without one, with a log line. The description
  // identifier is not consulted.
  void NewAgent(GenUnit* unit, int32_t descriptionID);
  // While a script file is loaded and AI_ACTIVE is set, the catalog's
  // DeleteAgent. Otherwise the agent stays, cut off its unit (no cached
  // unit, game-object identifier 0), so it never reaches the unit that is
  // going.
  void DeleteAgent(int32_t agentID);
  // Forwarded to the implementation.
  void SuspendScript(int32_t agentID, const ZVString& thread);
  void ResumeScript(int32_t agentID, const ZVString& thread, int32_t unused);
  void SuspendAIActivity(int32_t agentID);
  void ResumeAIActivity(int32_t agentID);

  // ---- the script state block, forwarded to the implementation
  void SaveGameState(void*& block, int32_t& size);
  bool RestoreGameState(void* block, int32_t size);
  void ResetGameState();

  // ---- forwarded to the implementation
  int32_t UniqueID();
  void SetGplsPerExecutionFrame(int32_t frames);
  int32_t GetGplsPerExecutionFrame() const;

 private:
  // Orders the loaded names with letter case significant.
  struct NameLess {
    bool operator()(const ZVString& a, const ZVString& b) const { return a.compareTo(b) < 0; }
  };

  std::set<ZVString, NameLess> mLoadedNames;  // bare lower-case file names
};

// The facade (GplAI::Instance).
GplAI* GetGplAI();
