#include "gplfunction_type.h"

#include "gplai.h"
#include "gplai_imp.h"
#include "gplboolean.h"
#include "gplfunctionset.h"
#include "gplscript.h"
#include "gpltapemachinecontainer.h"
#include "gplvalueops.h"
#include "memserialblock.h"

void GplTimer::SerUnserialize(MemSerialBlock& block) {
  block.Process_ulong(interval);
  block.Process_ulong(lastRunTick);
  block.Process_int(runMode);
  block.Process_int(remaining);
}

GplFunction::GplFunction() : GplType(FUNCTION), mScript(GplScript::gpNullScript) { mParameters.QueueArgument_i(0); }

GplFunction::GplFunction(const GplFunction& other) : GplType(FUNCTION), mScript(other.mScript) {
  mParameters.QueueArgument_i(0);
}

bool GplFunction::IsNull() const { return mScript == nullptr || mScript == GplScript::gpNullScript; }

void GplFunction::SetScriptName(const ZVString& name) {
  if (GplAI::GetState(GplAI::AI_LOADING)) {
    GplTapeMachineContainer::functionBackpatchList.append(GplTapeMachineContainer::FunctionEntry(name, this));
    return;
  }
  const GplFunctionSet* functions = GetGplAI_Imp()->AccessProjectFunctionSet();
  GplScript* script = functions ? functions->GetScript(name) : nullptr;
  if (script) {
    mPendingScript = nullptr;
    mScript = script;
    return;
  }
  GplAI::classState |= GplAI::AI_BINDING_ERRORS;
  GplAI::ModalOutput("Error: Function $%s() not found", GplUtf8(name).c_str());
}

bool GplFunction::IsRunning() const { return (mTimer.runMode & ~GplTimer::kSuspended) != 0 || mRunning != 0; }

void GplFunction::BinaryOp(GTM_Frame& frame, OperationKind op) {
  switch (op) {
    case opAssignEqual:
      *this = GplRightOperand(frame);
      return;
    case opEqual:
    case opNotEqual: {
      const bool equal = operator==(GplRightOperand(frame));
      GplResultValue(frame).asBOOL() = op == opEqual ? equal : !equal;
      return;
    }
    default:
      // The function kind reports at the interpreter's line.
      throw GplException("Unsupported operation attempted on FUNCTION type");
  }
}

ZVString GplFunction::FormattedType() const { return ZVString("function"); }

void GplFunction::Zap() {
  mScript = GplScript::gpNullScript;
  mPendingScript = nullptr;
  mParameters.AccessArgumentValues().Clear();
  mParameters.QueueArgument_i(0);
  mTimer.runMode = 0;
  mRunning = 0;
}

bool GplFunction::operator==(const GplType& other) const {
  const GplScript* theirs = const_cast<GplType&>(other).asGplFunction().mScript;
  if (mRunning) return theirs == mScript;
  return theirs == (mPendingScript ? mPendingScript : mScript);
}

GplFunction& GplFunction::operator=(const GplType& other) {
  GplScript* script = const_cast<GplType&>(other).asGplFunction().mScript;
  if (IsRunning()) {
    mPendingScript = script;
  } else {
    mScript = script;
  }
  return *this;
}
