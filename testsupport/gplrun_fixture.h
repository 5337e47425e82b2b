#pragma once
// Tests that run scripts: everything GplMachineTest gives, with the frame
// counter at 0, the run frame limit at its default and no deficits for
// every test. Prepare assembles, loads and builds a source (after the
// test's built-ins are registered, as the game registers them first); Call
// runs a script by name on queued arguments and gives its return cell.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gplfunction_type.h"
#include "gplinterpreterutility.h"
#include "gpllist.h"
#include "gplmachine_fixture.h"
#include "gplparameters.h"

class GplRunTest : public GplMachineTest {
 protected:
  void SetUp() override {
    GplMachineTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    GplMachineTest::TearDown();
  }
  static void Reset() {
    g_accumulatedFramesOfExecution = 0;
    g_MaximumScriptTimerDeficit = 0;
    g_TotalScriptTimerDeficit = 0;
    GplInterpreterUtility::SetRunFrameLimit(GplInterpreterUtility::kDefaultRunFrameLimit);
  }

 public:
  // Assembles, loads and builds the source; every name must bind.
  void Prepare(const std::string& source) {
    ASSERT_TRUE(LoadSource(source));
    Build();
    ASSERT_FALSE(GplAI::GetState(GplAI::AI_LOADING));
    ASSERT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS)) << Log();
  }

  static GplScript& Script(const char* name) {
    GplScript* script = Functions().GetScript(ZVString(name));
    if (script == nullptr) throw std::runtime_error(std::string("no script ") + name);
    return *script;
  }

  // Parameters whose return cell holds an integer 0, as a host call's do.
  static std::unique_ptr<GplParameters> Args() {
    auto p = std::make_unique<GplParameters>();
    p->QueueArgument_i(0);
    return p;
  }
  // Parameters whose return cell holds an empty list.
  static std::unique_ptr<GplParameters> ListArgs() {
    auto p = std::make_unique<GplParameters>();
    p->QueueArgument_l(&Cache().NewGplType(LIST)->asGplList());
    return p;
  }
  static GplList* NewList(std::initializer_list<int32_t> values) {
    GplType* list = Cache().NewGplType(LIST);
    for (int32_t v : values) list->asLIST().append(Int(v));
    return &list->asGplList();
  }
  // A function value of the cache bound to the script (bound now: the
  // build is over).
  static GplFunction* NewFunction(const char* name) {
    GplFunction* f = &Cache().NewGplType(FUNCTION)->asGplFunction();
    f->SetScriptName(ZVString(name));
    return f;
  }

  static GplType* ReturnCell(GplParameters& p) { return *p.AccessArgumentCells().std()[0]; }
  static GplType* Cell(GplParameters& p, size_t i) { return *p.AccessArgumentCells().std()[i]; }

  // Runs the script on the parameters and gives the return cell's text.
  static std::string Call(const char* name, GplParameters& p) {
    Script(name).Run(p);
    return Text(ReturnCell(p));
  }
};
