/*
 * Lets a script request an interpreter break, by countdown or by condition. The countdown is
 * shared by all callers and takes its start from the argument only while its set flag is off.
 */
#include "gplbreakpoint.h"

#include "gplexception.h"
#include "gplinterpreterutility.h"
#include "gplparameters.h"
#include "gplvalueops.h"

int32_t g_breakpointCountdown = 0;
bool g_breakpointCountdownSet = false;

void Breakpoint(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  if (cells.entries() < 2 || cells[1] == nullptr || *cells[1] == nullptr)
    throw GplException("Breakpoint() needs an argument");
  GplType& argument = **cells[1];
  if (!g_breakpointCountdownSet) {
    g_breakpointCountdown = argument.asINT();
    g_breakpointCountdownSet = true;
  }
  switch (argument.isA()) {
    case INTEGER: {
      const int32_t before = g_breakpointCountdown;
      g_breakpointCountdown = GplWrapAdd(before, -1);
      // Starting from 3, the calls see 3, 2 and 1, so the third requests the break, as do later
      // calls at 0 and below.
      if (before <= 1) GplInterpreterUtility::SetState(GplInterpreterUtility::IS_BREAK_REQUESTED, true);
      break;
    }
    case BOOLEAN:
      if (argument.asBOOL()) GplInterpreterUtility::SetState(GplInterpreterUtility::IS_BREAK_REQUESTED, true);
      break;
    default:
      break;
  }
}
