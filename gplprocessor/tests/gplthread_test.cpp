// Function values as threads: when a timer is due, what a run changes, the
// texts of a thread, binding by name, and script errors on the tick.
#include "gplfunction_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamesynctick.h"
#include "gplrun_fixture.h"

namespace {

// What the built-in Probe saw: its argument, whether the watched thread
// was running, and the watched thread's text.
struct ProbeCall {
  int32_t argument;
  bool running;
  std::string text;
};
std::vector<ProbeCall> gProbes;
GplFunction* gWatched = nullptr;
// Assigned to the watched thread by the next Probe call (before it looks),
// then cleared.
GplFunction* gAssignDuringRun = nullptr;

void Probe(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t argument = cells.std().size() > 1 ? (*cells.std()[1])->asINTVAL() : 0;
  if (gAssignDuringRun && gWatched) {
    *gWatched = *gAssignDuringRun;
    gAssignDuringRun = nullptr;
  }
  gProbes.push_back({argument, gWatched && gWatched->IsRunning(), gWatched ? Text(gWatched) : ""});
}

class GplThreadTest : public GplRunTest {
 protected:
  void SetUp() override {
    GplRunTest::SetUp();
    gProbes.clear();
    gWatched = nullptr;
    gAssignDuringRun = nullptr;
    gGameSyncTick = 0;
    Functions().RegisterFunction(ZVString("Probe"), Probe, NULLTYPE, nullptr, nullptr);
    Prepare(
        "script tick\n"
        "  call $Probe(1)\n"
        "end\n"
        "script tock\n"
        "  call $Probe(2)\n"
        "end\n"
        "script divide(d: integer)\n"
        "  call $Probe(d)\n"
        "  q = opDivide 10, d\n"
        "end\n"
        // Probes each element, then divides by it.
        "script each(items: list)\n"
        "  local item: integer\n"
        "loop:\n"
        "  opForeach item, items\n"
        "  opAdvance done\n"
        "  call $Probe(item)\n"
        "  q = opDivide 10, item\n"
        "  opRewind loop\n"
        "done:\n"
        "end\n");
  }
  void TearDown() override {
    for (GplFunction* f : mFunctions) Cache().DeleteGplType(f);
    gGameSyncTick = 0;
    GplRunTest::TearDown();
  }

  // A thread of the script, started at the tick with the interval and mode.
  GplFunction& Thread(const char* script, uint32_t start, uint32_t interval, int32_t mode) {
    GplFunction* f = NewFunction(script);
    mFunctions.push_back(f);
    GplTimer& timer = f->AccessTimer();
    timer.lastRunTick = start;
    timer.interval = interval;
    timer.runMode = mode;
    return *f;
  }
  static std::vector<int32_t> Arguments() {
    std::vector<int32_t> all;
    for (const ProbeCall& p : gProbes) all.push_back(p.argument);
    return all;
  }

  std::vector<GplFunction*> mFunctions;
};

TEST_F(GplThreadTest, RepeatingThreadIsDueAfterItsInterval) {
  GplFunction& thread = Thread("tick", 1000, 200, 2);
  const struct {
    uint32_t tick;
    bool runs;
  } calls[] = {{1100, false}, {1199, false}, {1250, true}, {1449, false}, {1450, true}};
  size_t runs = 0;
  for (const auto& c : calls) {
    thread.RunScriptIfTimerReady(c.tick);
    if (c.runs) ++runs;
    EXPECT_EQ(gProbes.size(), runs) << c.tick;
  }
  // Late by 50 at 1250, on time at 1450.
  EXPECT_EQ(g_MaximumScriptTimerDeficit, 50);
  EXPECT_EQ(g_TotalScriptTimerDeficit, 50);
  EXPECT_EQ(thread.AccessTimer().lastRunTick, 1450u);
  EXPECT_EQ(thread.AccessTimer().runMode, 2);

  // Interval 0: due at every call, twice in one tick too.
  GplFunction& every = Thread("tock", 1450, 0, 2);
  gProbes.clear();
  every.RunScriptIfTimerReady(1450);
  every.RunScriptIfTimerReady(1450);
  every.RunScriptIfTimerReady(1500);
  EXPECT_EQ(gProbes.size(), 3u);
}

TEST_F(GplThreadTest, OneShotSuspendedAndEarly) {
  GplFunction& once = Thread("tick", 0, 100, 1);
  gWatched = &once;
  once.RunScriptIfTimerReady(100);
  once.RunScriptIfTimerReady(200);
  ASSERT_EQ(gProbes.size(), 1u);
  EXPECT_TRUE(gProbes[0].running);
  EXPECT_EQ(gProbes[0].text, "$tick()");  // stopped during its own run
  EXPECT_FALSE(once.IsRunning());
  EXPECT_EQ(once.AccessTimer().runMode, 0);

  // Suspended (mode 2 with bit 0x80): never due, marked in its text.
  GplFunction& suspended = Thread("tick", 0, 200, 130);
  gProbes.clear();
  suspended.RunScriptIfTimerReady(100000);
  EXPECT_TRUE(gProbes.empty());
  EXPECT_EQ(Text(&suspended), "$tick(0), run @200ms (s) ");
  suspended.AccessTimer().runMode = 1;
  EXPECT_EQ(Text(&suspended), "$tick(0), run once @200ms  ");

  // A last run after the tick: due at once, with a negative lateness.
  GplFunction& early = Thread("tick", 2000, 200, 2);
  g_MaximumScriptTimerDeficit = 10;
  g_TotalScriptTimerDeficit = 10;
  early.RunScriptIfTimerReady(1500);
  EXPECT_EQ(gProbes.size(), 1u);
  EXPECT_EQ(g_MaximumScriptTimerDeficit, 10);
  EXPECT_EQ(g_TotalScriptTimerDeficit, 10 - 700);
  EXPECT_EQ(early.AccessTimer().lastRunTick, 1500u);
}

TEST_F(GplThreadTest, ScriptAssignedDuringItsRunTakesOverNextRun) {
  GplFunction& thread = Thread("tick", 0, 0, 2);
  GplFunction& tock = *NewFunction("tock");
  mFunctions.push_back(&tock);
  gWatched = &thread;
  gAssignDuringRun = &tock;
  thread.RunScriptIfTimerReady(10);
  // Pending during the run, the script afterwards.
  EXPECT_EQ(gProbes.at(0).text, "$tick(0), run @0ms  (r=$tock)");
  EXPECT_EQ(Utf8(thread.GetScriptName()), "tock");
  thread.RunScriptIfTimerReady(20);
  EXPECT_EQ(Arguments(), (std::vector<int32_t>{1, 2}));
}

// A run outside the scheduler (the host's GplAgent::Run) is a run too: the
// value says so while it lasts, a script assigned meanwhile waits, and the
// mark goes as the run ends, by an error too.
TEST_F(GplThreadTest, RunNowMarksTheValueRunning) {
  GplFunction& stopped = Thread("tick", 0, 0, 0);
  GplFunction& tock = *NewFunction("tock");
  mFunctions.push_back(&tock);
  gWatched = &stopped;
  gAssignDuringRun = &tock;
  stopped.RunScript();
  ASSERT_EQ(gProbes.size(), 1u);
  EXPECT_TRUE(gProbes[0].running);
  EXPECT_EQ(gProbes[0].text, "$tick()");  // still tick: tock waits
  EXPECT_FALSE(stopped.IsRunning());
  EXPECT_EQ(Utf8(stopped.GetScriptName()), "tock");

  GplFunction& failing = Thread("divide", 0, 0, 0);
  failing.AccessParameters().QueueArgument_i(0);
  gWatched = &failing;
  EXPECT_THROW(failing.RunScript(), GplException);
  EXPECT_TRUE(gProbes.back().running);
  EXPECT_FALSE(failing.IsRunning());
}

TEST_F(GplThreadTest, TextsAndBinding) {
  GplFunction fresh;
  EXPECT_EQ(Text(&fresh), "$NullFunction( 0 )");

  // A name that no script has: a null script pointer, guarded.
  GplFunction unknown{ZVString("Nowhere")};
  EXPECT_EQ(unknown.GetScript(), nullptr);
  EXPECT_TRUE(unknown.IsNull());
  testing::internal::CaptureStdout();
  unknown.RunScript();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "RunScript [gplfunction_type:302]: Guarding against NULL script\n");
  EXPECT_EQ(g_accumulatedFramesOfExecution, 0);

  // After loading, a name binds at once; an unknown one keeps the script.
  GplFunction& f = *NewFunction("tick");
  mFunctions.push_back(&f);
  EXPECT_EQ(Utf8(f.GetScriptName()), "tick");
  ClearLog();
  f.SetScriptName(ZVString("Nowhere"));
  EXPECT_EQ(Utf8(f.GetScriptName()), "tick");
  EXPECT_TRUE(GplAI::GetState(GplAI::AI_BINDING_ERRORS));
  EXPECT_EQ(Log(), "Error: Function $Nowhere() not found\n");
  f.SetScriptName(ZVString("TOCK"));
  EXPECT_EQ(Utf8(f.GetScriptName()), "tock");
}

TEST_F(GplThreadTest, ScriptErrorStopsOnlyItsThread) {
  GplFunction& bad = Thread("divide", 0, 50, 2);
  bad.AccessParameters().QueueArgument_i(0);
  GplFunction& good = Thread("tick", 0, 50, 2);
  g_accumulatedFramesOfExecution = 0;
  ClearLog();
  for (GplFunction* thread : {&bad, &good}) EXPECT_NO_THROW(thread->RunScriptIfTimerReady(100));
  EXPECT_EQ(Arguments(), (std::vector<int32_t>{0, 1}));
  EXPECT_NE(Log().find("Divide by zero"), std::string::npos) << Log();
  EXPECT_NE(Log().find("$divide stopped"), std::string::npos) << Log();
  // Stopped, not running, its last run recorded; the other goes on.
  EXPECT_EQ(bad.AccessTimer().runMode, 0);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_EQ(bad.AccessTimer().lastRunTick, 100u);
  EXPECT_EQ(good.AccessTimer().runMode, 2);
  // divide: frame 0, localize, end of locals, the call, the division;
  // tick: frame 0, end of locals, the literal, the call, the last frame.
  EXPECT_EQ(g_accumulatedFramesOfExecution, 5 + 5);
  EXPECT_EQ(GplInterpreterUtility::GetCallDepth(), 0);

  bad.RunScriptIfTimerReady(1000);
  EXPECT_EQ(gProbes.size(), 2u);  // stopped: never due
}

TEST_F(GplThreadTest, LoopLeftByAnErrorGoesOnFromItsPlace) {
  GplFunction& thread = Thread("each", 0, 0, 2);
  thread.AccessParameters().QueueArgument_l(NewList({1, 0, 2, 3}));
  thread.RunScriptIfTimerReady(1);
  EXPECT_EQ(Arguments(), (std::vector<int32_t>{1, 0}));
  // Started again: the loop takes up after the element that failed, though
  // the run copies the argument into the loop's list anew.
  thread.AccessTimer().runMode = 2;
  gProbes.clear();
  thread.RunScriptIfTimerReady(2);
  EXPECT_EQ(Arguments(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(thread.AccessTimer().runMode, 2);

  // Left by an error again, then its list is emptied: the loop just ends.
  GplValueList& items = (*thread.AccessParameters().AccessArgumentCells().std()[1])->asLIST();
  items.append(Int(0));
  items.append(Int(5));
  gProbes.clear();
  thread.RunScriptIfTimerReady(3);  // 1, 0: the error
  thread.AccessTimer().runMode = 2;
  thread.RunScriptIfTimerReady(4);  // 2, 3, 0: stopped again
  EXPECT_EQ(Arguments(), (std::vector<int32_t>{1, 0, 2, 3, 0}));
  (*thread.AccessParameters().AccessArgumentCells().std()[1])->asGplList().clear();
  thread.AccessTimer().runMode = 2;
  gProbes.clear();
  ClearLog();
  thread.RunScriptIfTimerReady(5);
  EXPECT_TRUE(gProbes.empty());
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(thread.AccessTimer().runMode, 2);
}

}  // namespace
