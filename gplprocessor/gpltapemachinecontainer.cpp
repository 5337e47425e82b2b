/*
 * Builds the runnable machines for a set of loaded tapes and links them by name.
 * BuildFromGTSContainer sorts the tapes into functions, expressions and prototypes, sizes one
 * frame pool, then builds each machine in its own stretch of the pool and registers it.
 * BackpatchBytecode runs last and fills in function names and constants that had to wait. The
 * waiting lists are static and hold raw pointers, so they have meaning during one build and are
 * cleared at its start and end. A tape that does not build is logged and left out while the others
 * go on.
 */
#include "gpltapemachinecontainer.h"

#include <limits>
#include <string>
#include <vector>

#include "genattribute.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gpldatainitializationtable.h"
#include "gplfunction_type.h"
#include "gplfunctionset.h"
#include "gplhost.h"
#include "gplinterpreterutility.h"
#include "gplsymbols.h"
#include "gpltapemachine.h"
#include "gpltapestorecontainer.h"
#include "gplvalueops.h"
#include "zverror.h"

RWTValOrderedVector<GplTapeMachineContainer::FunctionEntry> GplTapeMachineContainer::functionBackpatchList;
RWTValOrderedVector<GplTapeMachineContainer::ExpressionEntry> GplTapeMachineContainer::expressionBackpatchList;
std::map<ZVString, OperationKind, string_less_ci> GplTapeMachineContainer::itsInlinedScripts;

namespace {

// A tape that starts with opAdvance is a function. Otherwise the text of the second frame decides:
// a leading # makes it an expression, anything else a prototype, which gets no machine.
enum class TapeKind { kFunction, kExpression, kPrototype };

// A tape that does not build: logged, and the build reports errors.
void LeaveOut(const ZVString& name, const GplBuildFault& fault) {
  GplAI::classState |= GplAI::AI_BINDING_ERRORS;
  const std::string text = GplUtf8(name);
  // A negative frame means that the fault concerns the tape as a whole.
  if (fault.frame >= 0) {
    GplAI::ModalOutput("Error: the script \"%s\" was left out: frame %d: %s\n", text.c_str(), fault.frame,
                       fault.reason);
  } else {
    GplAI::ModalOutput("Error: the script \"%s\" was left out: %s\n", text.c_str(), fault.reason);
  }
}

void LeaveOut(const ZVString& name, const char* reason) {
  GplBuildFault fault;
  fault.reason = reason;
  LeaveOut(name, fault);
}

GplType* NewInteger(int32_t n) {
  GplType* value = GplValueCache().NewGplType(INTEGER);
  value->asINT() = n;
  return value;
}

// The value of the named constant: see the class comment.
GplType* ConstantValue(const ZVString& name, const GplFunctionSet* functions) {
  ZVString shortName(name);
  // Drops the first character, so "#speed" is looked up as "speed" among the attributes and unit
  // types. The script lookup below keeps the full name.
  shortName.remove(0, 1);
  const std::string text = GplUtf8(shortName);
  const GplScript* script = functions ? functions->GetScript(name) : nullptr;
  // An expression script comes first, then an attribute, then a unit type. A script that fails
  // ends the search with 0 and does not fall through to the other two.
  if (script && script->IsExpression()) {
    GplType* value = nullptr;
    try {
      script->EvaluateExpression(&value);
    } catch (const GplException& error) {
      // The error has reported itself; the constant must still get a value.
      GplAI::ModalOutput("expression %s error: %s\n", text.c_str(), GplUtf8(error.GetMessage()).c_str());
      return NewInteger(0);
    }
    if (value) return value;
    GplAI::ModalOutput("expression %s error: no value\n", text.c_str());
    return NewInteger(0);
  }
  if (const GenAttribute* attribute = GenAttribute::Find(shortName))
    return NewInteger(static_cast<int32_t>(attribute->GetZVID()));
  uint32_t unitType = 0;
  if (GplHost::Instance()->FindUnitType(shortName, unitType)) return NewInteger(static_cast<int32_t>(unitType));
  GplAI::ModalOutput("expression %s error: not found\n", text.c_str());
  return NewInteger(0);
}

// Drops the entries from position size on; size must not be larger than the count.
template <class T>
void Truncate(RWTValOrderedVector<T>& list, size_t size) {
  list.std().erase(list.std().begin() + static_cast<std::ptrdiff_t>(size), list.std().end());
}

}  // namespace

GplTapeMachineContainer::~GplTapeMachineContainer() {
  // The machines point into the pool, so the pool goes after them.
  for (auto& entry : *this) delete entry.second;
  delete[] mPool;
}

void GplTapeMachineContainer::BuildFromGTSContainer(GplTapeStoreContainer& tapes) {
  // A container is built once: mPool is assigned below, and an earlier pool would be lost.
  ZV_CHECK(entries() == 0 && mPool == nullptr);
  GplAI::classState &= ~GplAI::AI_BINDING_ERRORS;
  functionBackpatchList.clear();
  expressionBackpatchList.clear();

  // Sort the tapes and count the frames of the machines.
  struct Work {
    const ZVString* name;
    GplTapeStore* tape;
    TapeKind kind;
  };
  std::vector<Work> work;
  int64_t frames = 0;
  for (auto& entry : tapes) {
    GplTapeStore* tape = entry.second;
    if (tape->size() == 0) {
      LeaveOut(entry.first, "it has no frames");
      continue;
    }
    TapeKind kind = TapeKind::kFunction;
    if (tape->at(0).GetOpCell().GetOp() != opAdvance) {
      // The kind is read from frame 1, so frame 0 alone is not enough.
      if (tape->size() < 2) {
        LeaveOut(entry.first, "it has one frame only");
        continue;
      }
      const ZVString text = tape->at(1).GetOpCell().GetStr();
      kind = (text.length() > 0 && text.charAt(0) == '#') ? TapeKind::kExpression : TapeKind::kPrototype;
    }
    if (kind != TapeKind::kPrototype) frames += tape->size();
    work.push_back(Work{&entry.first, tape, kind});
  }
  // Frames come from files already read whole, so the count fits.
  ZV_CHECK(frames <= std::numeric_limits<int32_t>::max());
  mPoolSize = static_cast<int32_t>(frames);
  // One array sized up front, because frames point at each other and must not move. Tapes of 10
  // and 3 frames need 13: the first machine uses frames 0 to 9, the second 10 to 12.
  if (mPoolSize > 0) mPool = new GTM_Frame[static_cast<size_t>(mPoolSize)];

  GplAI::Implementation* implementation = GetGplAI_Imp();
  for (const Work& w : work) {
    if (w.kind == TapeKind::kPrototype) {
      CreatePrototypes(*w.name, w.tape);
      continue;
    }
    GplSymbols* symbols = implementation->AccessSymbolTable();
    // The result type for the registration comes from the symbol, so a tape without one is left
    // out before any frame is used.
    if (symbols == nullptr || !symbols->SymbolExists(*w.name)) {
      LeaveOut(*w.name, "it has no symbol");
      continue;
    }
    const int32_t n = w.tape->size();
    ZV_CHECK(n <= mPoolSize - mPoolUse);
    auto* machine = new GplTapeMachine(mPool + mPoolUse, n);
    // The list lengths are remembered so that a failed build can take back just the entries it
    // added.
    const size_t functionsBefore = functionBackpatchList.entries();
    const size_t expressionsBefore = expressionBackpatchList.entries();
    GplBuildFault fault;
    if (machine->BuildFromGTS(*w.tape, &fault) != 0) {
      // Its frames are reset: nothing may wait on them any more.
      delete machine;
      Truncate(functionBackpatchList, functionsBefore);
      Truncate(expressionBackpatchList, expressionsBefore);
      LeaveOut(*w.name, fault);
      continue;
    }
    // Moves on after a success alone, so the frames of a failed tape serve the next one.
    mPoolUse += n;
    insertKeyAndValue(*w.name, machine);
    const GplTypeID resultType = ExpressionTypeToGplTypeID(symbols->AccessSymbol(*w.name).GetType());
    GplFunctionSet* functions = implementation->AccessProjectFunctionSet();
    if (functions) {
      functions->RegisterFunction(*w.name, w.kind == TapeKind::kFunction ? GplInterpreterUtility::function : nullptr,
                                  resultType, machine, w.tape);
    }
  }

  // Runs once the machines are registered, so a script may name another that comes later in the
  // container.
  BackpatchBytecode();
  if (GplAI::GetState(GplAI::AI_BINDING_ERRORS)) GplAI::ModalOutput("There were errors loading GPL");
  functionBackpatchList.clear();
  expressionBackpatchList.clear();
}

void GplTapeMachineContainer::BackpatchBytecode() {
  GplAI::classState &= ~GplAI::AI_LOADING;
  const GplFunctionSet* functions = GetGplAI_Imp()->AccessProjectFunctionSet();

  // Function names are set before the constants, because evaluating a constant may run a script
  // that calls functions.
  auto& waiting = functionBackpatchList.std();
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
    if (functions && functions->IsValidScriptName(it->first)) {
      it->second->SetScriptName(it->first);
    } else {
      // A missing function does not stop the build; the flag makes the caller report errors at the
      // end.
      GplAI::classState |= GplAI::AI_BINDING_ERRORS;
      GplAI::ModalOutput("Error: Function $%s() not found", GplUtf8(it->first).c_str());
    }
  }

  auto& constants = expressionBackpatchList.std();
  // ConstantValue falls back to the integer 0, so a waiting row gets a value even when its name is
  // unknown.
  for (auto it = constants.rbegin(); it != constants.rend(); ++it)
    it->second.first->SetCellToValue(it->second.second, ConstantValue(it->first, functions));
}

void GplTapeMachineContainer::PushUnresolvedExpression(const ZVString& name, GTM_Frame* frame,
                                                       OperandRowIdentifier row) {
  // The frame must keep its address until the entry is patched or taken back.
  expressionBackpatchList.append(ExpressionEntry(name, std::make_pair(frame, row)));
}

void GplTapeMachineContainer::SetFunctionToInline(const ZVString& name, OperationKind kind) {
  itsInlinedScripts[name] = kind;
}

// A name that is not listed gives opLParen, the ordinary call, so the caller can assign the answer
// without a test.
OperationKind GplTapeMachineContainer::GetFunctionInlineOpcode(const ZVString& name) {
  const auto it = itsInlinedScripts.find(name);
  return it == itsInlinedScripts.end() ? opLParen : it->second;
}

// The machine still belongs to the container; an unknown name gives null.
GplTapeMachine* GplTapeMachineContainer::FindMachine(const ZVString& name) const {
  GplTapeMachine* machine = nullptr;
  return findValue(name, machine) ? machine : nullptr;
}

void GplTapeMachineContainer::Format() const {
  if (!GplAI::GetState(GplAI::AI_DEBUG_OUTPUT)) return;
  for (const auto& entry : *this) {
    GplAI::Output("\n%s\n", std::string(46, '*').c_str());
    entry.second->Format();
  }
}

void CreatePrototypes(const ZVString& name, GplTapeStore* tape) {
  GplDataInitializationTable* table = GetGplAI_Imp()->AccessPrototypeInitTable();
  if (table == nullptr || tape == nullptr) return;
  // A prototype that exists already is extended, not replaced.
  if (table->AccessPrototype(name) == nullptr) table->AddPrototype(name);
  GplPrototypeData* prototype = table->AccessPrototype(name);
  for (const GTS_Frame& frame : *tape) {
    const GTS_OperatorNode& op = frame.GetOpCell();
    // Just the declare frames count: the operator text gives the name, and the operand type of the
    // left cell gives the type.
    if (op.GetOp() != opDeclare) continue;
    prototype->AddPair(op.GetStr(), ExpressionTypeToGplTypeID(frame.GetCell(ROW_LEFT).GetType()), ZVString());
  }
}
