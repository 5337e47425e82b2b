// The debugger and profiler data of GplInterpreterUtility.

#include <algorithm>

#include "gplai_imp.h"
#include "gplhost.h"
#include "gplinterpreterutility.h"
#include "gpltapemachine.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "zverror.h"
#include "zvxml.h"

// A set of flag bits, none of them set at the start; SetState switches them on and off.
GplInterpreterUtility::InterpreterState GplInterpreterUtility::classState =
    static_cast<GplInterpreterUtility::InterpreterState>(0);
// Breakpoints by script name, then by line. RemoveBreakPoint erases a script along with its last
// breakpoint, so an empty outer map means that none is left anywhere.
std::map<ZVString, GplInterpreterUtility::LineBreakPoints, string_less_ci> GplInterpreterUtility::itsBreakpoints;
RWTValOrderedVector<GplFunction*> GplInterpreterUtility::classCallStack(50);
int32_t GplInterpreterUtility::classCallSiteStackSize = 0;
std::map<ZVString, GplInterpreterUtility::LineCounts, string_less_ci> GplInterpreterUtility::lineEvalTime;
std::map<ZVString, GplInterpreterUtility::LineCounts, string_less_ci> GplInterpreterUtility::lineHitCount;
std::map<ZVString, uint32_t, string_less_ci> GplInterpreterUtility::hierTime_script;
std::map<ZVString, uint32_t, string_less_ci> GplInterpreterUtility::selfTime_script;
uint32_t GplInterpreterUtility::totalHitCount = 0;
uint32_t GplInterpreterUtility::totalProfileTime = 0;

// ---- breakpoints

void GplInterpreterUtility::SetBreakPoint(const BreakPoint& breakpoint) {
  itsBreakpoints[breakpoint.script].insertKeyAndValue(breakpoint.line, breakpoint);
  // The flag follows whether the map has entries: it is raised here and dropped in
  // RemoveBreakPoint.
  SetState(IS_BREAKPOINTS_SET, true);
}

bool GplInterpreterUtility::GetBreakPoint(const ZVString& script, int32_t line, BreakPoint& breakpoint) {
  // Uses find and not the index operator, which would add an empty script entry and keep the map
  // from ever counting as empty.
  const auto it = itsBreakpoints.find(script);
  return it != itsBreakpoints.end() && it->second.findValue(line, breakpoint);
}

// Treats the breakpoints of all scripts as one list, in map order. With scripts holding 2 and 3
// breakpoints, index 3 skips the first script, becomes 1 and picks the second breakpoint of the
// second script. An index below 0 or past the end returns false and leaves the output alone.
bool GplInterpreterUtility::GetBreakPoint(int32_t index, BreakPoint& breakpoint) {
  if (index < 0) return false;
  for (const auto& script : itsBreakpoints) {
    const int32_t count = static_cast<int32_t>(script.second.entries());
    if (index >= count) {
      index -= count;
      continue;
    }
    for (const auto& entry : script.second) {
      if (index-- == 0) {
        breakpoint = entry.second;
        return true;
      }
    }
  }
  return false;
}

void GplInterpreterUtility::RemoveBreakPoint(const ZVString& script, int32_t line) {
  const auto it = itsBreakpoints.find(script);
  if (it != itsBreakpoints.end()) {
    it->second.remove(line);
    if (it->second.isEmpty()) itsBreakpoints.erase(it);
  }
  // Stands outside the block above, so the flag is also brought in line when the script had no
  // breakpoints.
  if (itsBreakpoints.empty()) SetState(IS_BREAKPOINTS_SET, false);
}

bool GplInterpreterUtility::ScriptHasBreakPoints(const ZVString& script) {
  const auto it = itsBreakpoints.find(script);
  return it != itsBreakpoints.end() && !it->second.isEmpty();
}

void GplInterpreterUtility::SetState(const InterpreterState& mask, bool on) {
  // Only the bits in the mask change: with state 5 and mask 1, switching off leaves 4.
  classState = static_cast<InterpreterState>(on ? (classState | mask) : (classState & ~static_cast<uint32_t>(mask)));
}

// ---- call stack

int32_t GplInterpreterUtility::CallStackPop() {
  const int32_t size = CallStackSize();
  if (size > 0) classCallStack.removeLast();
  return size;
}

GplFunction* GplInterpreterUtility::CallStackTop() {
  return classCallStack.isEmpty() ? nullptr : classCallStack.last();
}

// ---- profiling

void GplInterpreterUtility::AddLineProfileTime(const ZVString&, int32_t, uint32_t) {}

void GplInterpreterUtility::AddScriptProfileTime(const ZVString&, uint32_t) {}

uint32_t GplInterpreterUtility::GetScriptProfileTime_hier(const ZVString& script) { return hierTime_script[script]; }

// Asking for a script without an entry adds one with 0, which leaves the sum in
// GetTotalProfileTime as it was.
uint32_t GplInterpreterUtility::GetScriptProfileTime_self(const ZVString& script) { return selfTime_script[script]; }

uint32_t GplInterpreterUtility::GetTotalProfileTime() {
  uint32_t sum = 0;
  for (const auto& entry : selfTime_script) sum += entry.second;  // wraps as the total does
  // The sum of the self times has to match the running total, so code that changes selfTime_script
  // must change totalProfileTime by the same amount.
  ZV_CHECK(sum == totalProfileTime);
  return sum;
}

// Empties the maps and both totals together, which keeps the check in GetTotalProfileTime true.
void GplInterpreterUtility::ClearProfileTimes() {
  lineEvalTime.clear();
  lineHitCount.clear();
  hierTime_script.clear();
  selfTime_script.clear();
  totalHitCount = 0;
  totalProfileTime = 0;
  ZvXml::Element* root = GplHost::Instance()->GetGameDataTreeRoot();
  if (root == nullptr) return;
  ZvXml::Element* data = root->RemoveChild("ProfilingData", 0);
  // Once taken out of the tree the element has no other owner here, so it is deleted unless it is
  // a null element.
  if (data != nullptr && !data->IsNull()) delete data;
}

// ---- variables of a script

GplType* GplInterpreterUtility::GetFunctionVariable(const ZVString& script, int32_t index, ZVString& name) {
  GplAI::Implementation* engine = GetGplAI_Imp();
  GplTapeMachineContainer* machines = engine->AccessGTMContainer();
  GplTapeStoreContainer* tapes = engine->AccessGTSContainer();
  if (machines == nullptr || tapes == nullptr) return nullptr;
  GplTapeMachine* machine = machines->FindMachine(script);
  GplTapeStore* tape = tapes->FindTape(script);
  if (machine == nullptr || tape == nullptr) return nullptr;

  // The machine is built from the tape frame for frame, but walk only
  // where both have a frame.
  const int32_t frames = std::min(machine->size(), tape->size());
  int32_t declared = 0;
  for (int32_t i = 0; i < frames; ++i) {
    GTM_Frame* frame = machine->at(i);
    const OperationKind kind = frame->GetOperationKind();
    if (kind < opNop) break;  // the body's first operator ends the declarations
    // Other frames are passed over without being counted. With the kinds opDeclare, opNop,
    // opDeclare, index 1 gives the third frame.
    if (kind != opLocalize && kind != opReference && kind != opDeclare) continue;
    if (declared++ == index) {
      name = (*tape)[static_cast<size_t>(i)].GetOpCell().GetStr();
      return frame->GetCellValue(ROW_RESULT);
    }
  }
  return nullptr;
}

ZvXml::Element* AddToCriticalChain(ZvXml::Element& element, const ZVString& name) {
  // The name is handed on as narrow characters below, so it must not be a wide string.
  ZV_CHECK(!name.isWide());
  return element(name.data(), 0);
}
