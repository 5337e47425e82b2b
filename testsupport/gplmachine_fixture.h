#pragma once
// Tests that build tape machines: everything GplValueTest gives (fresh
// engine implementation, captured error log, empty attribute dictionary),
// plus a fake host (gplhost_fake.h) installed for every test and an empty
// inline table afterwards. Sources are assembled with the project's
// assembler, read into the engine implementation's stores and built as the
// engine builds them.

#include <gtest/gtest.h>

#include <string>

#include "gplai_imp.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplhost_fake.h"
#include "gplscript.h"
#include "gplsymbols.h"
#include "gpltapemachine.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "gplvalue_fixture.h"

class GplMachineTest : public GplValueTest {
 protected:
  void SetUp() override {
    GplValueTest::SetUp();
    host = new FakeGplHost;
    GplHost::SetInstance(host);
  }
  void TearDown() override {
    DeleteGplAI_Imp();
    GplHost::SetInstance(nullptr);
    GplTapeMachineContainer::itsInlinedScripts.clear();
    GplValueTest::TearDown();
  }

 public:
  static GplAI::Implementation& Engine() { return *GetGplAI_Imp(); }
  static GplFunctionSet& Functions() { return *Engine().AccessProjectFunctionSet(); }
  static GplTapeMachineContainer& Machines() { return *Engine().AccessGTMContainer(); }

  // Assembles the source and reads it into the engine's stores; true when
  // the file was read whole.
  bool LoadSource(const std::string& source, const std::string& name = "test.gpl") {
    Put(name, Assemble(source));
    GplAI::Implementation& engine = Engine();
    return GplUnserializeGplBytecode(ZVString(name.c_str()), *engine.AccessGTSContainer(), *engine.AccessSymbolTable(),
                                     *engine.AccessPrototypeInitTable());
  }
  // Builds the machines of everything loaded, with AI_LOADING set as the
  // engine sets it.
  static void Build() {
    GplAI::classState |= GplAI::AI_LOADING;
    Machines().BuildFromGTSContainer(*Engine().AccessGTSContainer());
  }

  // The machine of a script, which must exist.
  static GplTapeMachine& Machine(const char* name) {
    GplTapeMachine* machine = Machines().FindMachine(ZVString(name));
    if (machine == nullptr) throw std::runtime_error(std::string("no machine ") + name);
    return *machine;
  }

  FakeGplHost* host = nullptr;  // owned by GplHost
};
