// Every engine built-in misused: references whose unit is gone, missing
// cells, values of every kind, coordinates far off the map. Each call
// either does what its built-in does or raises a script error; nothing
// reaches undefined behaviour (the sanitizer build runs this sweep). And a
// script error in a thread stops that thread only.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "builtins_fixture.h"
#include "gplagent.h"
#include "gplbreakpoint.h"
#include "gplfunction_type.h"
#include "projectfunctions.h"

namespace {

class BuiltinMisuseTest : public BuiltinsTest {
 protected:
  void SetUp() override {
    BuiltinsTest::SetUp();
    peasantAgent = peasant->GetAgentID();
    knightAgent = knight->GetAgentID();
  }
  void TearDown() override {
    g_breakpointCountdown = 0;
    g_breakpointCountdownSet = false;
    GplAI::classState |= GplAI::AI_ACTIVE;
    BuiltinsTest::TearDown();
  }
  std::string Source() const override {
    return "script Stopper\n"
           "  x = call $NullAgent()\n"
           "  call $StopMoving(x)\n"
           "  call $CountUp()\n"
           "end\n"
           "script Counter\n"
           "  call $CountUp()\n"
           "end\n"
           // A character above 255 makes the constants 16-bit texts once
           // loaded from the compiled file.
           "script WideTexts(u: agentref)\n"
           "  c = call $MakeCoord(400, 400)\n"
           "  call $Move(u, c, \"loop\u20ac\", 40)\n"
           "  call $CheckEffector(u, \"Fire\u20ac\")\n"
           "  call $CountUp()\n"
           "end\n";
  }
  void RegisterMore() override {
    Functions().RegisterFunction(ZVString("CountUp"), CountUp, NULLTYPE, nullptr, nullptr);
    sCount = 0;
  }
  static void CountUp(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { ++sCount; }

  // The engine's built-ins: the registry's natively coded entries but ours.
  static std::vector<std::string> EngineNames() {
    std::vector<std::string> names;
    for (const auto& entry : Functions()) {
      const std::string name = Utf8(entry.first);
      if (entry.second.first->IsCppCoded() && name != "CountUp") names.push_back(name);
    }
    return names;
  }

  // A 16-bit text: a keyword and a type name with a character above 255.
  static GplType* WideStr() {
    static const unsigned short kText[] = {'l', 'o', 'o', 'p', 0x20AC, 0};
    GplType* v = Cache().NewGplType(STRING);
    v->asSTRING() = kText;
    return v;
  }

  // The values a misused argument takes, by number.
  static constexpr int32_t kMisfits = 17;
  GplType* Misfit(int32_t kind) {
    switch (kind % kMisfits) {
      case 0: return GoneRef();
      case 1: return UnitlessRef();
      case 2: return RefID(GplAgentRef::kNullAgentID);
      case 3: return RefID(INT32_MAX);
      case 4: return Coord(INT32_MIN, INT32_MAX);
      case 5: return Coord(-1, -1);
      case 6: return Coord(100000, 640);
      case 7: return Int(INT32_MIN);
      case 8: return Int(INT32_MAX);
      case 9: return Int(-1);
      case 10: return FloatRaw(INT32_MIN);
      case 11: return Str("");
      case 12: return Str("INFINITE");
      case 13: return List({GoneRef(), Int(0)});
      case 14: return Bool(true);
      case 15: return WideStr();
      default: return Cache().NewGplType(FUNCTION);
    }
  }

  static inline int32_t sCount = 0;
  int32_t peasantAgent = 0;
  int32_t knightAgent = 0;
};

// The cells of a misuse: a live first reference or a misfit, then misfits.
TEST_F(BuiltinMisuseTest, EveryBuiltinTakesMisuseWithoutHarm) {
  const std::vector<std::string> names = EngineNames();
  ASSERT_EQ(names.size(), 68u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    for (int32_t count = 0; count <= 6; ++count) {
      for (int32_t kind = 0; kind < kMisfits; ++kind) {
        for (bool liveFirst : {false, true}) {
          std::vector<GplType*> args;
          for (int32_t i = 0; i < count; ++i)
            args.push_back(i == 0 && liveFirst ? RefID(knightAgent) : Misfit(kind + i));
          auto call = std::make_unique<BuiltinCall>();
          GplScript* script = Functions().GetScript(ZVString(name.c_str()));
          ASSERT_NE(script, nullptr);
          call->values.append(Cache().NewGplType(Functions().GetScriptReturnType(ZVString(name.c_str()))));
          for (GplType* a : args) call->values.append(a);
          call->cells.Assign(call->values);
          try {
            script->Run(call->cells);
          } catch (const GplException& e) {
            EXPECT_GT(e.GetMessage().length(), 0);
          }
          // The result cell holds a value whatever happened.
          ASSERT_NE(call->Result(), nullptr);
          GplAI::classState |= GplAI::AI_ACTIVE;  // Halt's doing
        }
      }
    }
    Tick(2);  // orders the misuse gave run on
  }
}

// Missing cells of the built-ins that read them without a count: a line -1
// error naming the built-in, no effect.
TEST_F(BuiltinMisuseTest, AbsentRequiredCellsRaiseTheBuiltinsLineMinusOneError) {
  for (const std::string& name : EngineNames()) {
    auto call = CallBuiltin(name.c_str());
    // Needs no argument; or the runtime's Breakpoint, whose error is its own.
    if (!call->raised || name == "Breakpoint") continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(call->line, -1) << call->error;
    EXPECT_NE(call->error.find(name + "()"), std::string::npos) << call->error;
  }
}

// StopMoving on a reference without unit ends its thread with the line -1
// error; the next unit's scripts run on.
TEST_F(BuiltinMisuseTest, AnErrorInOneThreadLeavesTheOthersRunning) {
  auto start = [](int32_t agentID, const char* script) {
    GplAgent* agent = GetGplAI_Imp()->AccessAgentCatalog()->RetrieveAgent(agentID);
    ASSERT_NE(agent, nullptr);
    GplFunction& f = agent->GetAttributePtr(ZVString("Think"))->asGplFunction();
    f.SetScriptName(ZVString(script));
    f.AccessTimer().interval = 1;
    f.AccessTimer().lastRunTick = gGameSyncTick;
    f.AccessTimer().runMode = 2;
    agent->Wake();
  };
  start(peasantAgent, "Stopper");
  start(knightAgent, "Counter");
  Tick(1);
  EXPECT_NE(Log().find("GplError: StopMoving() tried to stop a non-existent game-object, line#-1\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(sCount, 1);  // the knight's count; the peasant's script stopped before its own
  Tick(1);
  EXPECT_EQ(sCount, 2);
}

// Texts with a character above 255, from the compiled file, reach the
// built-ins as 16-bit texts: a keyword that matches none, and an error
// message that names the text as it was written.
TEST_F(BuiltinMisuseTest, SixteenBitTextsFromAScriptAreKeywordsAndNamesLikeAnyOther) {
  auto parameters = Args();
  parameters->QueueArgument_u(knight);
  try {
    Script("WideTexts").Run(*parameters);
  } catch (const GplException&) {
  }
  EXPECT_NE(Log().find("GplError: CheckEffector() couldn't find effector named Fire\xE2\x82\xAC, line#-1\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(sCount, 0);  // the error ended the script
}

}  // namespace
