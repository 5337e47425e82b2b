#include "gplscript.h"

#include "gplai.h"
#include "gplinterpreterutility.h"
#include "gplparameters.h"
#include "gplvalueops.h"
#include "zverror.h"

void NullFunction(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {}

// Made during static start-up (nothing uses it before main) and never
// freed, so every function value may point at it until the process ends.
GplScript* const GplScript::gpNullScript = new GplScript(ZVString("NullFunction"), NullFunction, nullptr, nullptr);

GplScript::GplScript(const ZVString& name, GplNativeFunction native, GplTapeStore* tape, GplTapeMachine* machine)
    : mName(name), mMachine(machine), mTape(tape), mNative(native) {
  if (native == GplInterpreterUtility::function) ZV_CHECK(machine != nullptr && tape != nullptr);
}

void GplScript::Run(GplParameters& parameters) const { Run(parameters.AccessArgumentCells()); }

void GplScript::Run(GTMArgumentReference& cells) const {
  if (mNative == nullptr) {
    GplAI::LoggedOutput("Gpl: \"%s\" is an expression and cannot be run\n", GplUtf8(mName).c_str());
    return;
  }
  ++mRuns;
  mNative(cells, mMachine, mTape);
}

void GplScript::EvaluateExpression(GplType** destination) const {
  // The stored tape is not required: it is freed after the build, and the
  // host evaluates named constants after that.
  ZV_CHECK(IsExpression());
  GplInterpreterUtility::expression(destination, mMachine, mTape);
}

bool GplScript::IsCppCoded() const { return mNative != GplInterpreterUtility::function; }
