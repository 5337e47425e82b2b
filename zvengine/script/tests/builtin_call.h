#pragma once
// Calls of single engine built-ins through the registry, with the cells
// given in code: the unit world with scripts (UnitScriptTest), the engine
// set registered, and units of "Peasant", which get agents.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamesynctick.h"
#include "gplexception.h"
#include "projectfunctions.h"
#include "unit_fixture.h"

class BuiltinCallTest : public UnitScriptTest {
 protected:
  static constexpr uint32_t kPeasant = ZVMakeID("PEAS");

  void SetUp() override {
    UnitScriptTest::SetUp();
    RegisterEngineFunctions();
    DescBuilder::Unit(kPeasant, "Peasant");
    gGameSyncTick = 0;
  }

 public:
  TestUnit* Peasant(ZVPoint at) {
    TestUnit* u = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, 0, at);
    EXPECT_TRUE(u != nullptr && u->GetAgentID() != 0);
    return u;
  }

  // Runs the built-in on the cells; "" when it raised nothing, else the
  // message and, for a line -1 error, " @-1".
  static std::string Run(const char* name, GplParameters& cells) {
    try {
      Script(name).Run(cells);
    } catch (const GplException& e) {
      std::string text = e.GetMessage().data();
      if (e.GetLine() == -1) text += " @-1";
      return text;
    }
    return "";
  }
  static std::unique_ptr<GplParameters> Cells() { return std::make_unique<GplParameters>(); }
  uint32_t RandomState() { return Engine().GetRandomSeed(); }
};
