#pragma once
// GplAI: the script engine's facade. This part holds the engine's global
// state word and its three text outputs; loading, building and agents join
// it with the engine's implementation object.
//
// Outputs: Output is the debug listing channel (standard output, only while
// AI_DEBUG_OUTPUT is set). ModalOutput (load and binding errors) and
// LoggedOutput (script run-time errors) always go to the error log, so no
// load or script error is lost whatever the debug switch says. Each formats
// printf-style into one shared buffer of kGplOutputBufferSize bytes; a longer
// text is cut to kGplOutputBufferSize - 1 characters.
//
// Everything here belongs to the game's logic thread: the state word and
// the buffer are plain process-wide data without locks.

#include <cstdint>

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
};
