#include "gplinterpreterutility.h"

#include <algorithm>
#include <iterator>
#include <list>

#include "gplagentref.h"
#include "gplboolean.h"
#include "gplexpressiontypedecoder.h"
#include "gplfunction_type.h"
#include "gplfunctionset.h"
#include "gplhost.h"
#include "gplinteger.h"
#include "gplparameters.h"
#include "gplscript.h"
#include "gpltapemachine.h"
#include "gplvalueops.h"
#include "zverror.h"

int32_t g_accumulatedFramesOfExecution = 0;
int32_t GplInterpreterUtility::classLineNumber = 0;
GplAgent* GplInterpreterUtility::classCallingAgent = nullptr;

namespace {

int32_t gCallDepth = 0;
int32_t gRunFrameLimit = GplInterpreterUtility::kDefaultRunFrameLimit;
// Frames the outermost run under way may still execute.
int32_t gRunFramesLeft = 0;

// The errors, kept out of the loop's way.
[[noreturn, gnu::cold, gnu::noinline]] void ThrowMissing(const char* what) {
  throw GplException("Missing %s", what);
}
[[noreturn, gnu::cold, gnu::noinline]] void ThrowUnknownOperation() {
  throw GplException("Unknown operation attempted in interpreter");
}
[[noreturn, gnu::cold, gnu::noinline]] void ThrowJump(int32_t k) { throw GplException("Jump to frame %d", k); }
[[noreturn, gnu::cold, gnu::noinline]] void ThrowFrameLimit() {
  throw GplException("Script run stopped after %d frames", gRunFrameLimit);
}

// One activation of function: counts the nesting and starts the frame
// budget of an outermost run; both are put back however the run ends.
class Activation {
 public:
  Activation() {
    if (gCallDepth >= GplInterpreterUtility::kMaxCallDepth)
      throw GplException("Script calls nested deeper than %d", GplInterpreterUtility::kMaxCallDepth);
    if (gCallDepth == 0) gRunFramesLeft = gRunFrameLimit;
    ++gCallDepth;
  }
  ~Activation() {
    if (--gCallDepth == 0) gRunFramesLeft = 0;
  }
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;
};

// The frames an activation runs, counted in registers: they reach
// g_accumulatedFramesOfExecution and the run's budget before anything that
// may run other frames or read the counts, and when the activation ends
// however it ends.
class FrameTally {
 public:
  FrameTally() : mLeft(gRunFramesLeft), mRemaining(mLeft) {}
  ~FrameTally() { Flush(); }
  FrameTally(const FrameTally&) = delete;
  FrameTally& operator=(const FrameTally&) = delete;

  // Counts one frame; false, counting nothing, when the run's budget is
  // spent. Written as a decrement undone on failure: in this form GCC gives
  // every place of the loop its own jump to the next instead of merging
  // them into a few shared ones (count the indirect jumps after changing it).
  bool Take() {
    if (--mRemaining >= 0) return true;
    ++mRemaining;
    return false;
  }
  void Flush() {
    const int32_t counted = mLeft - mRemaining;
    gRunFramesLeft -= counted;
    mLeft = mRemaining;
    g_accumulatedFramesOfExecution = GplWrapAdd(g_accumulatedFramesOfExecution, counted);
  }
  // Runs work that may run frames of its own with the counts up to date.
  template <class Work>
  void Run(Work work) {
    Flush();
    work();
    mLeft = mRemaining = gRunFramesLeft;
  }

 private:
  int32_t mLeft;       // the run's budget as it was at the last flush
  int32_t mRemaining;  // of it now: never below 0
};

inline GplType& Left(GTM_Frame& frame) {
  GplType* value = frame.GetCellValue(ROW_LEFT);
  if (value == nullptr) ThrowMissing("left operand");
  return *value;
}

inline GplType& Right(GTM_Frame& frame) {
  GplType* value = frame.GetCellValue(ROW_RIGHT);
  if (value == nullptr) ThrowMissing("right operand");
  return *value;
}

[[noreturn, gnu::cold, gnu::noinline]] void ThrowMissingArgument(int32_t i) {
  throw GplException("Argument %d of the call is missing", i);
}
[[noreturn, gnu::cold, gnu::noinline]] void ThrowEmptyArgument(int32_t i) {
  throw GplException("Argument %d of the call holds no value", i);
}

// The value in cell i of the call's cells.
inline GplType& CellValue(const GTMArgumentReference& cells, int32_t i) {
  const auto& list = cells.std();
  if (i < 0 || static_cast<size_t>(i) >= list.size() || list[static_cast<size_t>(i)] == nullptr)
    ThrowMissingArgument(i);
  GplType* value = *list[static_cast<size_t>(i)];
  if (value == nullptr) ThrowEmptyArgument(i);
  return *value;
}

// Bit k is set when the typing table has a row for operator kind k. The
// others (the assignments among them) never get a result value, so their
// frames, which run with an empty result row every time, skip the look-up.
uint32_t KindsWithResults() {
  if (ExpressionTypeDecoder::itsTable.empty()) ExpressionTypeDecoder::InitializeTable();
  uint32_t kinds = 0;
  for (const auto& row : ExpressionTypeDecoder::itsTable) {
    const int32_t kind = std::get<0>(row.first);
    if (kind >= 0 && kind <= opNegate) kinds |= 1u << kind;
  }
  return kinds;
}

// The integer-with-integer operations loops are made of, done here without
// virtual calls exactly as GplInteger::BinaryOp does them (an integer
// right operand as a 22.10 number is GplLP of it). Each answers false,
// having changed nothing, when the operands or the result are of other
// kinds or missing: the frame then runs as OperatorFrame runs it.

inline GplInteger* AsInteger(GplType* value) {
  return value != nullptr && value->isA() == INTEGER ? static_cast<GplInteger*>(value) : nullptr;
}

// The assignments into an integer from an integer, and ++ and -- of an
// integer (which read no right operand).
inline bool IntegerAssignment(GTM_Frame& frame, OperationKind kind) {
  GplInteger* left = AsInteger(frame.GetCellValue(ROW_LEFT));
  if (left == nullptr) return false;
  int32_t& l = left->GplInteger::asINT();
  if (kind == opInc || kind == opDec) {
    l = kind == opInc ? GplWrapAdd(l, 1) : GplWrapSub(l, 1);
    return true;
  }
  const GplInteger* right = AsInteger(frame.GetCellValue(ROW_RIGHT));
  if (right == nullptr) return false;
  const int32_t r = right->GplInteger::asINTVAL();
  switch (kind) {
    case opAssignEqual: l = r; return true;
    case opPlusEqual: l = GplWrapAdd(l, GplFloorLP(GplLP(r))); return true;
    case opMinusEqual: l = GplWrapSub(l, GplFloorLP(GplLP(r))); return true;
    case opTimesEqual: l = GplWrapMul(l, GplFloorLP(GplLP(r))); return true;
    case opDivideEqual: {
      const int32_t divisor = GplFloorLP(GplLP(r));
      if (divisor == 0) return false;  // BinaryOp raises the error
      l = divisor == -1 ? GplWrapNeg(l) : l / divisor;
      return true;
    }
    case opModEqual:
      if (r == 0) return false;
      l = r == -1 ? 0 : l % r;
      return true;
    default: return false;
  }
}

// A comparison of two integers into a boolean result; the answer is in
// *answer.
inline bool IntegerComparison(GTM_Frame& frame, OperationKind kind, bool* answer) {
  const GplInteger* left = AsInteger(frame.GetCellValue(ROW_LEFT));
  if (left == nullptr) return false;
  const GplInteger* right = AsInteger(frame.GetCellValue(ROW_RIGHT));
  if (right == nullptr) return false;
  GplType* result = frame.GetCellValue(ROW_RESULT);
  if (result == nullptr || result->isA() != BOOLEAN) return false;
  const int32_t l = left->GplInteger::asINTVAL();
  const int32_t r = right->GplInteger::asINTVAL();
  bool a = false;
  switch (kind) {
    case opEqual: a = l == r; break;
    case opNotEqual: a = GplLP(l) != GplLP(r); break;
    case opLessThan: a = GplLP(l) < GplLP(r); break;
    case opGreaterThan: a = GplLP(l) > GplLP(r); break;
    case opLessThanOrEqualTo: a = GplLP(l) <= GplLP(r); break;
    case opGreaterThanOrEqualTo: a = GplLP(l) >= GplLP(r); break;
    default: return false;
  }
  static_cast<GplBoolean*>(result)->GplBoolean::asBOOL() = a;
  *answer = a;
  return true;
}

// +, -, *, / and % of two integers into an integer result.
inline bool IntegerArithmetic(GTM_Frame& frame, OperationKind kind) {
  const GplInteger* left = AsInteger(frame.GetCellValue(ROW_LEFT));
  if (left == nullptr) return false;
  const GplInteger* right = AsInteger(frame.GetCellValue(ROW_RIGHT));
  if (right == nullptr) return false;
  GplInteger* result = AsInteger(frame.GetCellValue(ROW_RESULT));
  if (result == nullptr) return false;
  const int32_t l = left->GplInteger::asINTVAL();
  const int32_t r = right->GplInteger::asINTVAL();
  int32_t& x = result->GplInteger::asINT();
  switch (kind) {
    case opPlus: x = GplFloorLP(GplWrapAdd(GplLP(l), GplLP(r))); return true;
    case opMinus: x = GplFloorLP(GplWrapSub(GplLP(l), GplLP(r))); return true;
    case opStar: x = GplFloorLP(FixedLPMul(GplLP(l), GplLP(r))); return true;
    case opDivide:
      // A divisor past 22 bits is 0 as a 22.10 number.
      if (GplLP(r) == 0) return false;  // BinaryOp raises the error
      x = GplFloorLP(GplDivLP(GplLP(l), GplLP(r)));
      return true;
    case opMod:
      if (r == 0) return false;
      x = r == -1 ? 0 : l % r;
      return true;
    default: return false;
  }
}

// - of an integer into an integer result.
inline bool IntegerNegation(GTM_Frame& frame) {
  const GplInteger* left = AsInteger(frame.GetCellValue(ROW_LEFT));
  GplInteger* result = AsInteger(frame.GetCellValue(ROW_RESULT));
  if (left == nullptr || result == nullptr) return false;
  result->GplInteger::asINT() = GplWrapNeg(left->GplInteger::asINTVAL());
  return true;
}

inline bool IntegerFastPath(GTM_Frame& frame, OperationKind kind) {
  switch (kind) {
    case opAssignEqual:
    case opTimesEqual:
    case opDivideEqual:
    case opModEqual:
    case opPlusEqual:
    case opMinusEqual:
    case opInc:
    case opDec:
      return IntegerAssignment(frame, kind);
    case opEqual:
    case opNotEqual:
    case opLessThan:
    case opGreaterThan:
    case opLessThanOrEqualTo:
    case opGreaterThanOrEqualTo: {
      bool answer = false;
      return IntegerComparison(frame, kind, &answer);
    }
    case opPlus:
    case opMinus:
    case opStar:
    case opDivide:
    case opMod:
      return IntegerArithmetic(frame, kind);
    case opNegate:
      return IntegerNegation(frame);
    default:
      return false;
  }
}

// to = from, an integer into an integer without a virtual call.
inline void Assign(GplType& to, const GplType& from) {
  if (to.isA() == INTEGER && from.isA() == INTEGER) {
    static_cast<GplInteger&>(to).GplInteger::asINT() = static_cast<const GplInteger&>(from).GplInteger::asINTVAL();
    return;
  }
  to = from;
}

// A value made ready for reuse; an integer without a virtual call.
inline void Reset(GplType& value) {
  if (value.isA() == INTEGER) {
    static_cast<GplInteger&>(value).GplInteger::Zap();
    return;
  }
  value.Zap();
}

// A condition: the boolean read without a virtual call when it is one.
inline bool Condition(GplType& value) {
  if (value.isA() == BOOLEAN) return static_cast<GplBoolean&>(value).GplBoolean::asBOOL();
  return value.asBOOL();
}

// An operator frame in full: when its result cell holds no value and the
// typing table has a row for the kind, a fresh value of the type it gives
// becomes the result; then the integer operations above or the left
// value's BinaryOp.
[[gnu::noinline]] void OperatorFrame(GTM_Frame& frame) {
  static const uint32_t kindsWithResults = KindsWithResults();
  const OperationKind kind = frame.GetOperationKind();
  GplType* left = frame.GetCellValue(ROW_LEFT);
  if (left == nullptr) throw GplException(-1, ZVString(), "Missing left operand");
  if (((kindsWithResults >> kind) & 1u) != 0 && frame.GetCellValue(ROW_RESULT) == nullptr) {
    const GplType* right = frame.GetCellValue(ROW_RIGHT);
    const ExpressionType type =
        ExpressionTypeDecoder::GetResultType(kind, left->isType(), right ? right->isType() : EXPR_NONE);
    if (type != EXPR_NONE) {
      // The table gives kinds 1 to 8 only.
      ZV_CHECK(type >= EXPR_INTEGER && type <= EXPR_FUNCTION);
      frame.SetCellToValue(ROW_RESULT, GplValueCache().NewGplType(type));
    }
  }
  if (IntegerFastPath(frame, kind)) return;
  left->BinaryOp(frame, kind);
}

// ---- loops over lists

using Items = std::list<GplType*>;

// The element at index i and i, or the end and the size when i is past it;
// walked from the nearer end.
Items::iterator ElementAt(Items& items, size_t i) {
  const size_t n = items.size();
  if (i >= n) return items.end();
  if (i <= n / 2) return std::next(items.begin(), static_cast<std::ptrdiff_t>(i));
  return std::prev(items.end(), static_cast<std::ptrdiff_t>(n - i));
}

size_t IndexOf(Items& items, Items::iterator it) {
  return static_cast<size_t>(std::distance(items.begin(), it));
}

// True when the element is the one the position knew under that address.
inline bool Same(const GplType* element, const GplType* known, uint32_t issue) {
  return element == known && element->IssueNumber() == issue;
}

Items::iterator FindSame(Items& items, const GplType* known, uint32_t issue) {
  return std::find_if(items.begin(), items.end(), [&](const GplType* e) { return e && Same(e, known, issue); });
}

// Runs of scripts are numbered as they start: a run that ends normally
// lets go of the places of the loops it left by a return (see the header).
uint32_t sRunSerial = 0;

// Where a loop under way over this list goes on (see the header).
Items::iterator Resume(Items& items, const GTM_ForeachPosition& p, size_t& index) {
  index = items.size();
  if (p.nextElement == nullptr) return items.end();  // the end stays the end
  auto it = ElementAt(items, static_cast<size_t>(p.next));
  if (it != items.end() && *it && Same(*it, p.nextElement, p.nextIssue)) {
    index = static_cast<size_t>(p.next);
    return it;
  }
  // The list changed since the last step.
  it = FindSame(items, p.nextElement, p.nextIssue);
  if (it == items.end() && p.visited != nullptr) {
    it = FindSame(items, p.visited, p.visitedIssue);
    if (it != items.end()) ++it;
  }
  if (it == items.end()) it = ElementAt(items, static_cast<size_t>(p.next));
  if (it != items.end()) index = IndexOf(items, it);
  return it;
}

// One step of an opForeach frame: true when an element was visited (the
// body comes next), false when the loop is over (its way out comes next).
bool ForeachStep(GTM_Frame& frame, uint32_t run) {
  GplType& variable = Left(frame);
  GplType& listValue = Right(frame);
  GplValueList& list = listValue.asLIST();
  const uint32_t listIssue = listValue.IssueNumber();
  Items& items = list.std();
  GTM_ForeachPosition& p = frame.AccessForeachPosition();
  Items::iterator it;
  size_t index = 0;
  if (p.list != &list || p.listIssue != listIssue) {
    // Entered, or another list object stands in the row: from the start.
    p = GTM_ForeachPosition();
    it = items.begin();
  } else {
    it = Resume(items, p, index);
  }
  if (it == items.end()) {
    p = GTM_ForeachPosition();
    return false;
  }
  GplType* element = *it;
  if (element == nullptr) throw GplException("A list element holds no value");
  const auto after = std::next(it);
  const GplType* following = after == items.end() ? nullptr : *after;
  // The place is the element until the copy is made: an error in it leaves
  // the loop there. The iterators are not used after the copy, which may
  // change the list (a loop variable that is the list itself).
  const uint32_t elementIssue = element->IssueNumber();
  const uint32_t followingIssue = following ? following->IssueNumber() : 0;
  p.list = &list;
  p.listIssue = listIssue;
  p.run = run;
  p.next = static_cast<int32_t>(index);
  p.nextElement = element;
  p.nextIssue = elementIssue;
  variable = *element;
  p.next = static_cast<int32_t>(index + 1);
  p.nextElement = following;
  p.nextIssue = followingIssue;
  p.visited = element;
  p.visitedIssue = elementIssue;
  return true;
}

// ---- inline attribute kinds

void InlineAttribute(GTM_Frame& frame, OperationKind kind) {
  const GTMArgumentReference* list = frame.GetArgumentList();
  ZV_CHECK(list != nullptr);  // built as a call
  const GTMArgumentReference& cells = *list;
  const GplAgentRef& agent = CellValue(cells, 1).asGplAgentRef();
  const uint32_t attribute = static_cast<uint32_t>(CellValue(cells, 2).asINTVAL());
  GplHost& host = *GplHost::Instance();
  GenUnit* unit = agent.GetUnitPtr();
  if (kind == opInlineAttributeRead) {
    GplType** result = frame.GetCellReference(ROW_RESULT);
    if (*result == nullptr) frame.SetCellToValue(ROW_RESULT, GplValueCache().NewGplType(INTEGER));
    // A reference without a unit reads as an absent attribute.
    frame.GetCellValue(ROW_RESULT)->asINT() = unit ? host.GetAttribDef(unit, attribute, 0) : 0;
    return;
  }
  const int32_t value = CellValue(cells, 3).asINTVAL();
  if (unit == nullptr) return;  // nothing to change
  if (kind == opInlineAttributeSet) {
    host.AlterAttribute(unit, attribute, value);
  } else {
    host.AlterAttribute(unit, attribute, GplWrapAdd(host.GetAttribDef(unit, attribute, 0), value));
  }
}

// ---- calls

// The result value of a call frame that has none yet: one of the callee's
// return type.
[[gnu::noinline]] void MakeCallResult(GTM_Frame& frame, const GplScript* script) {
  const GplFunctionSet* functions = GetGplAI_Imp()->AccessProjectFunctionSet();
  const GplTypeID type = (script && functions) ? functions->GetScriptReturnType(script->GetName()) : UNKNOWTYPE;
  // An unknown result type gives no value: a script declares its own.
  if (GplType* fresh = GplValueCache().NewGplType(type)) frame.SetCellToValue(ROW_RESULT, fresh);
}

inline void Call(GTM_Frame& frame) {
  GplType& left = Left(frame);
  GplFunction& callee = left.isA() == FUNCTION ? static_cast<GplFunction&>(left) : left.asGplFunction();
  GplScript* script = callee.GetScript();
  if (GplType* result = frame.GetCellValue(ROW_RESULT)) {
    Reset(*result);
  } else {
    MakeCallResult(frame, script);
  }
  GTMArgumentReference* cells = frame.GetArgumentList();
  ZV_CHECK(cells != nullptr);  // every call frame is built with its list
  // The callee works on the caller's cells; nothing is copied. A compiled
  // script is run here directly, as GplScript::Run would run it.
  if (script != nullptr && script->GetNativeFunction() == GplInterpreterUtility::function) {
    GplInterpreterUtility::function(*cells, script->GetMachine(), script->GetTapeStore());
  } else {
    GplFunction::RunScriptWith(script, *cells);
  }
}

// ---- the end of a run

void ResetLocals(GplTapeMachine& machine, uint32_t run, bool looped) {
  const int32_t count = machine.size();
  ZV_CHECK(count >= 1 && count <= machine.capacity());
  GTM_Frame* frames = machine.begin();
  // A loop this run left by a return is over: its place would otherwise
  // send the next run's loop, over a list made anew, to the old count (or,
  // left at its last element, past the end: no element at all). One left
  // by opBreak keeps its place at the end.
  for (int32_t k = 0; looped && k < count; ++k) {
    if (frames[k].GetOperationKind() != opForeach) continue;
    GTM_ForeachPosition& p = frames[k].AccessForeachPosition();
    if (p.list != nullptr && p.run == run && !p.broken) p = GTM_ForeachPosition();
  }
  int32_t i = 3;
  while (i < count && frames[i].GetOperationKind() != opDeclare && frames[i].GetOperationKind() != opEndOfLocals) ++i;
  for (; i < count && frames[i].GetOperationKind() != opEndOfLocals; ++i) {
    if (frames[i].GetOperationKind() != opDeclare) continue;
    if (GplType* local = frames[i].GetCellValue(ROW_LEFT)) local->Zap();
  }
}

}  // namespace

void GplInterpreterUtility::SetRunFrameLimit(int32_t frames) { gRunFrameLimit = frames < 1 ? 1 : frames; }

int32_t GplInterpreterUtility::GetRunFrameLimit() { return gRunFrameLimit; }

int32_t GplInterpreterUtility::GetCallDepth() { return gCallDepth; }

void GplInterpreterUtility::function(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore*) {
  ZV_CHECK(machine != nullptr);
  // Where each kind of frame is run, in the order of the kinds. Every
  // frame ends by going straight on to the next one's place (one jump per
  // kind, which the processor tells apart far better than one shared jump).
  static const void* const kPlaces[] = {
      &&assign,      &&timesEqual,    &&divideEqual,   &&modEqual,       // = *= /= %=
      &&plusEqual,   &&minusEqual,    &&operatorFrame, &&operatorFrame,  // += -= << ||
      &&operatorFrame, &&equal,       &&notEqual,      &&lessThan,       // && == != <
      &&greaterThan, &&lessOrEqual,   &&greaterOrEqual, &&plus,          // > <= >= +
      &&minus,       &&star,          &&divide,        &&mod,            // - * / %
      &&operatorFrame, &&increment,   &&decrement,     &&negate,         // 's ++ -- negate
      &&nothing,     &&localize,      &&reference,     &&declare,        // nop localize reference declare
      &&jump,        &&jump,          &&nothing,       &&condition,      // advance rewind exit if
      &&foreach,     &&condition,     &&continueAt,    &&breakLoop,      // foreach while continue break
      &&returnPlain, &&returnValue,   &&call,          &&nothing,        // return return-value call end-of-locals
      &&attribute,   &&attribute,     &&attribute,                       // the inline attribute kinds
  };
  static_assert(sizeof kPlaces / sizeof kPlaces[0] == kGplLastOperationKind + 1, "a place for every kind");
  // The places the loop goes to: kPlaces, but an assignment of a kind the
  // typing table gives a result (none as the table is shipped) goes first
  // to a place that checks for the result value, so the others test
  // nothing for it. Chosen once, as the table is read once.
  struct Places {
    const void* at[kGplLastOperationKind + 1];
  };
  struct Checked {
    OperationKind kind;
    const void* place;
  };
  static const Checked checked[] = {
      {opAssignEqual, &&assignChecked}, {opTimesEqual, &&timesEqualChecked}, {opDivideEqual, &&divideEqualChecked},
      {opModEqual, &&modEqualChecked},  {opPlusEqual, &&plusEqualChecked},   {opMinusEqual, &&minusEqualChecked},
      {opInc, &&incrementChecked},      {opDec, &&decrementChecked},
  };
  // A static's first use is safe on any thread.
  static const Places places = [](const void* const(&plain)[kGplLastOperationKind + 1], const auto& withCheck) {
    Places chosen;
    std::copy(std::begin(plain), std::end(plain), chosen.at);
    const uint32_t kindsWithResults = KindsWithResults();
    for (const Checked& c : withCheck) {
      if ((kindsWithResults >> c.kind) & 1u) chosen.at[c.kind] = c.place;
    }
    return chosen;
  }(kPlaces, checked);
  Activation activation;
  const uint32_t run = ++sRunSerial;
  bool looped = false;
  FrameTally tally;
  const int32_t count = machine->size();
  GTM_Frame* const frames = machine->begin();
  GTM_Frame* const end = frames + count;
  // The frame running; the loop walks it as a pointer (no index to scale
  // for each frame) that never passes the end.
  GTM_Frame* frame = frames;
  bool answer = false;

  // Counts the frame and goes to its place.
#define GPL_RUN_FRAME()                                                                                  \
  do {                                                                                                   \
    if (!tally.Take()) ThrowFrameLimit();                                                                \
    const uint32_t kind = static_cast<uint32_t>(frame->GetOperationKind());                              \
    if (kind > static_cast<uint32_t>(kGplLastOperationKind)) ThrowUnknownOperation();                    \
    goto* places.at[kind];                                                                                  \
  } while (false)
  // The frame after this one; after the last the run is over.
#define GPL_NEXT_FRAME()               \
  do {                                 \
    if (++frame == end) goto finished; \
    GPL_RUN_FRAME();                   \
  } while (false)
  // Frame k (one unsigned comparison on the way of a jump that stays
  // inside); at or past the end the run is over.
#define GPL_GO_TO(k)                                                            \
  do {                                                                          \
    const int32_t target = (k);                                                 \
    if (static_cast<uint32_t>(target) >= static_cast<uint32_t>(count)) {        \
      if (target < 0) ThrowJump(target);                                        \
      goto finished;                                                            \
    }                                                                           \
    frame = frames + target;                                                    \
    GPL_RUN_FRAME();                                                            \
  } while (false)

  // A comparison's answer: a condition on it in the next frame runs at
  // once, as it would run.
#define GPL_COMPARED()                                                                                   \
  do {                                                                                                   \
    GTM_Frame* const next = frame + 1;                                                                   \
    if (next != end) {                                                                                   \
      const OperationKind nextKind = next->GetOperationKind();                                           \
      if ((nextKind == opWhile || nextKind == opIf) && next->GetCellValue(ROW_LEFT) == frame->GetCellValue(ROW_RESULT) && \
          tally.Take()) {                                                                                \
        frame = next;                                                                                    \
        if (!answer) GPL_GO_TO(frame->GetIntegerOperand());                                              \
      }                                                                                                  \
    }                                                                                                    \
    GPL_NEXT_FRAME();                                                                                    \
  } while (false)

#define GPL_COMPARISON(place, op)                                                    \
  place:                                                                             \
  if (IntegerComparison(*frame, op, &answer)) GPL_COMPARED();                        \
  goto operatorFrame;

  // A frame that changes its left value: only one with a result value, or
  // of a kind the typing table never gives one, may skip OperatorFrame
  // (places says which kinds come through the check).
#define GPL_ASSIGNMENT(place, op)                                     \
  place##Checked:                                                     \
  if (frame->GetCellValue(ROW_RESULT) == nullptr) goto operatorFrame; \
  place:                                                              \
  if (IntegerAssignment(*frame, op)) GPL_NEXT_FRAME();                \
  goto operatorFrame;

#define GPL_ARITHMETIC(place, op)                                                    \
  place:                                                                             \
  if (IntegerArithmetic(*frame, op)) GPL_NEXT_FRAME();                               \
  goto operatorFrame;

  if (frame == end) goto finished;
  GPL_RUN_FRAME();

  GPL_ASSIGNMENT(assign, opAssignEqual)
  GPL_ASSIGNMENT(timesEqual, opTimesEqual)
  GPL_ASSIGNMENT(divideEqual, opDivideEqual)
  GPL_ASSIGNMENT(modEqual, opModEqual)
  GPL_ASSIGNMENT(plusEqual, opPlusEqual)
  GPL_ASSIGNMENT(minusEqual, opMinusEqual)
  GPL_ASSIGNMENT(increment, opInc)
  GPL_ASSIGNMENT(decrement, opDec)

  GPL_COMPARISON(equal, opEqual)
  GPL_COMPARISON(notEqual, opNotEqual)
  GPL_COMPARISON(lessThan, opLessThan)
  GPL_COMPARISON(greaterThan, opGreaterThan)
  GPL_COMPARISON(lessOrEqual, opLessThanOrEqualTo)
  GPL_COMPARISON(greaterOrEqual, opGreaterThanOrEqualTo)
  GPL_ARITHMETIC(plus, opPlus)
  GPL_ARITHMETIC(minus, opMinus)
  GPL_ARITHMETIC(star, opStar)
  GPL_ARITHMETIC(divide, opDivide)
  GPL_ARITHMETIC(mod, opMod)

negate:
  if (IntegerNegation(*frame)) GPL_NEXT_FRAME();
  goto operatorFrame;

operatorFrame:
  tally.Run([&] { OperatorFrame(*frame); });
  GPL_NEXT_FRAME();

nothing:
  GPL_NEXT_FRAME();

localize: {
  GplType* local = frame->GetCellValue(ROW_RESULT);
  if (local == nullptr) ThrowMissing("parameter value");
  Assign(*local, CellValue(cells, frame->GetIntegerOperand()));
  GPL_NEXT_FRAME();
}

reference: {
  // The return value is the caller's: later frames read and write it in
  // place through this frame's result.
  if (cells.isEmpty() || cells.std()[0] == nullptr) ThrowMissing("return cell");
  GplType** returnCell = cells.std()[0];
  if (*returnCell == nullptr) {
    const GplTypeID type = Left(*frame).isA();
    *returnCell = GplValueCache().NewGplType(type);
  } else {
    Reset(**returnCell);
  }
  frame->SetCellToValue(ROW_RESULT, *returnCell);
  GPL_NEXT_FRAME();
}

declare:
  if (GplType* local = frame->GetCellValue(ROW_LEFT)) Reset(*local);
  GPL_NEXT_FRAME();

jump:
  GPL_GO_TO(frame->GetIntegerOperand());

condition:
  if (!Condition(Left(*frame))) GPL_GO_TO(frame->GetIntegerOperand());
  GPL_NEXT_FRAME();

foreach:
  // The body starts two frames on; the frame after is the way out.
  looped = true;
  if (ForeachStep(*frame, run)) GPL_GO_TO(static_cast<int32_t>(frame - frames) + 2);
  GPL_NEXT_FRAME();

continueAt: {
  const int32_t k = frame->GetIntegerOperand();
  if (k < 0) ThrowJump(k);
  // The frame after k runs next.
  GPL_GO_TO(k < count ? k + 1 : count);
}

breakLoop: {
  const int32_t k = frame->GetIntegerOperand();
  if (k < 0 || k >= count || frames[k].GetOperationKind() != opForeach)
    throw GplException("Break to frame %d, which is no foreach loop", k);
  // Left at the end, not released: its next run takes the way out.
  GTM_Frame& loop = frames[k];
  GplType& listValue = Right(loop);
  GplValueList& list = listValue.asLIST();
  GTM_ForeachPosition& p = loop.AccessForeachPosition();
  p.list = &list;
  p.listIssue = listValue.IssueNumber();
  p.next = static_cast<int32_t>(list.entries());
  p.nextElement = nullptr;
  p.broken = true;
  GPL_GO_TO(k + 1);
}

returnPlain:
  GPL_GO_TO(3);

returnValue: {
  GplType& value = Right(*frame);
  if (cells.isEmpty() || cells.std()[0] == nullptr || *cells.std()[0] == nullptr) ThrowMissing("return value");
  Assign(**cells.std()[0], value);
  GPL_GO_TO(3);
}

call:
  tally.Run([&] { Call(*frame); });
  GPL_NEXT_FRAME();

attribute:
  tally.Run([&] { InlineAttribute(*frame, frame->GetOperationKind()); });
  GPL_NEXT_FRAME();

#undef GPL_ARITHMETIC
#undef GPL_ASSIGNMENT
#undef GPL_COMPARISON
#undef GPL_COMPARED
#undef GPL_GO_TO
#undef GPL_NEXT_FRAME
#undef GPL_RUN_FRAME

finished:
  tally.Flush();
  ResetLocals(*machine, run, looped);
}

void GplInterpreterUtility::RunOperatorFrame(GTM_Frame& frame) { OperatorFrame(frame); }

void GplInterpreterUtility::expression(GplType** destination, GplTapeMachine* machine, GplTapeStore*) {
  GplTypeCache& cache = GplValueCache();
  GTM_Frame* last = nullptr;
  if (machine && machine->size() > 0) {
    last = machine->at(0);
    for (int32_t i = 1; i < machine->size(); ++i) {
      GTM_Frame* frame = machine->at(i);
      if (frame->GetOperationKind() == opNop) continue;
      OperatorFrame(*frame);
      last = frame;
    }
  }
  cache.DeleteGplType(*destination);
  *destination = nullptr;
  const GplType* result = last ? last->GetCellValue(ROW_RESULT) : nullptr;
  if (result == nullptr) return;
  GplType* copy = cache.NewGplType(result->isA());
  if (copy == nullptr) return;  // no kind of value has another identifier
  try {
    *copy = *result;
  } catch (...) {
    cache.DeleteGplType(copy);
    throw;
  }
  *destination = copy;
}
