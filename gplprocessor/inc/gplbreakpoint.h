#pragma once
// Breakpoint: the script built-in that asks a script debugger to break
// (GplInterpreterUtility::IS_BREAK_REQUESTED); nothing in the system reads
// the request. The engine's function library registers it under
// "Breakpoint" with no result.
//
// The first call ever takes its argument, read as an integer (any other
// type raises the conversion error), as a countdown. Every call with an
// integer then counts it down and requests a break once the count before
// was 1 or less, so Breakpoint(3) breaks on its third call; a boolean
// requests one when true; any other argument does nothing. A call without
// an argument raises a script error.
//
// The countdown and its initialised flag are process-wide, 0 and false at
// start (tests put them back). The game's logic thread only.

#include <cstdint>

class GplTapeMachine;
class GplTapeStore;
class GTMArgumentReference;

extern int32_t g_breakpointCountdown;
extern bool g_breakpointCountdownSet;

void Breakpoint(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape);
