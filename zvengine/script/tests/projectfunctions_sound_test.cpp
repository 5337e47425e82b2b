// The sound, music, overhead-view, fade and debug built-ins called with a
// script's cells: which set, phase and range each PlaySound form plays,
// who becomes the last unit heard everywhere, the music manager's script
// track and callback, the overhead bit, the fade order's steps and the
// debug line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects_fixture.h"
#include "gamesynctick.h"
#include "ge_musicmanager.h"
#include "ge_soundmanager.h"
#include "gplai.h"
#include "gplbreakpoint.h"
#include "gplinterpreterutility.h"
#include "gplrun_fixture.h"
#include "projectfunctions.h"

namespace {

// Notes the sounds made without a unit and makes none.
class NotingSoundManager : public GE_SoundManager {
 public:
  using GE_SoundManager::Create;
  // Records each request phase first, though the set comes first in the parameters, so that an
  // entry compares directly with the FxUnit::SoundCall rows. Returning null leaves the caller
  // without a sound object.
  GE_Sound* Create(uint32_t set, uint32_t phase, gmVector3* position, float distance, bool, uint32_t) override {
    made.push_back({phase, set, distance});
    EXPECT_EQ(position, nullptr);
    return nullptr;
  }
  std::vector<FxUnit::SoundCall> made;
};

class SoundBuiltinTest : public BuiltinUnitTest {
 protected:
  // The manager is installed after the base SetUp, and the pointer is kept so that tests can read
  // made. The last unit's ID lives outside the fixture, so it is set to 0 here and again in
  // TearDown; otherwise one test's ID could reach the next.
  void SetUp() override {
    BuiltinUnitTest::SetUp();
    sounds = new NotingSoundManager;
    GE_SoundManager::SetInstance(sounds);
    SetLastGlobalUnitSoundID(0);
  }
  void TearDown() override {
    SetLastGlobalUnitSoundID(0);
    GE_SoundManager::Delete();
    GE_MusicManager::DeleteInstance();
    BuiltinUnitTest::TearDown();
  }

  NotingSoundManager* sounds = nullptr;
};

TEST_F(SoundBuiltinTest, PlaySoundFormsPickSetPhaseAndRange) {
  FxUnit* a = Peasant();
  level->SetLocalPlayerID(0);
  struct Case {
    std::vector<Arg> args;
    std::vector<FxUnit::SoundCall> unit;  // played by the unit
    std::vector<FxUnit::SoundCall> free;  // made without a unit
  };
  const Arg u = Arg::U(a);
  // Recorded calls read phase, set, range. One name after a unit is the phase, with kVoice as the
  // set; two names are set, then phase, so "bell", "hum" gives {kHum, kBell}. Float cells are raw
  // values with 10 fraction bits: 2 << 10 is 2048, and 2048 / 1024 is the expected 2.0.
  const Case cases[] = {
      {{u, Arg::S("ring")}, {{kRing, kVoice, 0.0f}}, {}},
      {{u, Arg::S("RING"), Arg::F(2 << 10)}, {{kRing, kVoice, 2.0f}}, {}},
      {{u, Arg::S("bell"), Arg::S("hum")}, {{kHum, kBell, 0.0f}}, {}},
      {{u, Arg::S("bell"), Arg::S("hum"), Arg::F(10000 << 10)}, {{kHum, kBell, 10000.0f}}, {}},
      {{Arg::S("bell"), Arg::S("ring")}, {}, {{kRing, kBell, 0.0f}}},
      {{Arg::S("bell"), Arg::S("ring"), Arg::I(0)}, {}, {{kRing, kBell, 10000.0f}}},
      // Another player's machine plays form 6 for nobody here.
      {{Arg::S("bell"), Arg::S("ring"), Arg::I(1)}, {}, {}},
      // A set or phase that is not there plays nothing.
      {{u, Arg::S("bong")}, {}, {}},
      {{u, Arg::S("gong"), Arg::S("ring")}, {}, {}},
      {{Arg::S("bell"), Arg::S("bong")}, {}, {}},
  };
  for (const Case& c : cases) {
    // One unit and one manager serve all rows, so both records are emptied first; without this a
    // row would also see the calls of earlier rows.
    a->sounds.clear();
    sounds->made.clear();
    EXPECT_EQ(Call(PlaySound, BOOLEAN, c.args), "true");
    EXPECT_EQ(a->sounds, c.unit);
    EXPECT_EQ(sounds->made, c.free);
  }
}

// The first two calls each meet one condition only: full range but player 1's unit, then player
// 0's unit at range 0. Both must leave the ID at 0; the third call meets both conditions and
// stores it.
TEST_F(SoundBuiltinTest, OnlyTheLocalPlayersUnitHeardEverywhereIsRemembered) {
  level->SetLocalPlayerID(0);
  FxUnit* mine = Peasant(0);
  FxUnit* theirs = Peasant(1);
  const Arg global = Arg::F(10000 << 10);
  Call(PlaySound, BOOLEAN, {Arg::U(theirs), Arg::S("bell"), Arg::S("ring"), global});
  EXPECT_EQ(GetLastGlobalUnitSoundID(), 0u);
  Call(PlaySound, BOOLEAN, {Arg::U(mine), Arg::S("ring")});
  EXPECT_EQ(GetLastGlobalUnitSoundID(), 0u);
  Call(PlaySound, BOOLEAN, {Arg::U(mine), Arg::S("ring"), global});
  EXPECT_EQ(GetLastGlobalUnitSoundID(), mine->GetID());

  // A unit that plays nothing is not taken for the last sound's.
  SetLastGlobalUnitSoundID(0);
  FxUnit* quiet = Peasant(0);
  quiet->refuse = true;
  Call(PlaySound, BOOLEAN, {Arg::U(quiet), Arg::S("ring")});
  EXPECT_EQ(GetLastGlobalUnitSoundID(), 0u);
  // Nor is anybody for a form 6 sound of another player.
  Call(PlaySound, BOOLEAN, {Arg::S("bell"), Arg::S("ring"), Arg::I(1)});
  EXPECT_EQ(GetLastGlobalUnitSoundID(), 0u);
}

TEST_F(SoundBuiltinTest, MusicKeepsTheScriptsTrackAndCallback) {
  Call(PlayMusic, NULLTYPE, {Arg::I(3)});
  EXPECT_EQ(Call(LastMusicTrack, INTEGER, {}), "3");
  Call(SetMusicStoppedCallback, NULLTYPE, {Arg::S("MusicOver")});
  EXPECT_STREQ(GE_MusicManager::Instance()->GetGPLMusicStoppedCallback().data(), "MusicOver");
}

TEST_F(SoundBuiltinTest, ShowMinimapSetsAndClearsTheOverheadBit) {
  FxUnit* a = Peasant();
  Call(ShowMinimap, NULLTYPE, {Arg::U(a), Arg::B(false)});
  EXPECT_FALSE(a->IsVisibleOverhead());
  Call(ShowMinimap, NULLTYPE, {Arg::U(a), Arg::B(true)});
  EXPECT_TRUE(a->IsVisibleOverhead());
}

// Drives the order by hand over ticks 1000 to 1100. Ten steps of 5 ticks take about 50, so the 101
// passes leave room to see the fade finish and its order go.
TEST_F(SoundBuiltinTest, FadeOutStepsEveryPeriodToFullyFaded) {
  FxUnit* a = Peasant();
  gGameSyncTick = 1000;
  Call(FadeOut, NULLTYPE, {Arg::U(a), Arg::I(5)});
  std::vector<uint32_t> steps;  // the ticks the level rose on
  uint32_t last = 0;
  for (uint32_t t = 1000; t <= 1100; ++t) {
    gGameSyncTick = t;
    a->ProcessAllOrderStacks();
    GEDrawEffect effect(0xFFu);
    a->GetDrawEffectOverride(&effect);
    // Only a change of level is noted, so steps gets one entry per step, however many ticks a
    // level lasts.
    if (effect.GetLevel() != last) steps.push_back(t), last = effect.GetLevel();
  }
  EXPECT_EQ(last, 10u);
  ASSERT_EQ(steps.size(), 10u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 5u);
  EXPECT_EQ(a->FindOrderType(1, kOrderFade), nullptr);
  gGameSyncTick = 0;
}

TEST_F(SoundBuiltinTest, DebugOutPrintsOutsideATraceOnlyFor911) {
  const uint32_t saved = GplAI::classState;
  // Output is on and tracing off for the table below. classState is static, so the value saved
  // above is put back at the end.
  GplAI::classState |= GplAI::AI_DEBUG_OUTPUT;
  GplAI::classState &= ~static_cast<uint32_t>(GplAI::AI_TRACING_AGENT);
  struct Case {
    std::vector<Arg> args;
    std::string printed;
  };
  // The marker must be the integer 911 in first place: 912 and the text "911" print nothing. The
  // marker is printed too, and a space follows each value.
  const Case cases[] = {
      {{Arg::I(911), Arg::S("x")}, "911 x \n"},
      {{Arg::I(912), Arg::S("x")}, ""},
      {{Arg::S("911")}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    Call(DebugOut, NULLTYPE, c.args);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
  }
  // A traced agent's run prints everything; NoDebugMessages ends all output.
  GplAI::classState |= GplAI::AI_TRACING_AGENT;
  testing::internal::CaptureStdout();
  // With tracing on, a first value of 1 is enough to print. The 911 call after NoDebugMessages
  // must add nothing, so the capture holds a single line.
  Call(DebugOut, NULLTYPE, {Arg::I(1), Arg::C(2, 3)});
  Call(NoDebugMessages, NULLTYPE, {});
  Call(DebugOut, NULLTYPE, {Arg::I(911)});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 2, 3 \n");
  GplAI::classState = saved;
}

TEST_F(SoundBuiltinTest, MisuseRaisesTheBuiltinsError) {
  FxUnit* b = Peasant();
  // The argument is built before Gone(b), so it refers to a unit that did exist, unlike the
  // Arg::A(-1) row below.
  const Arg none = Arg::U(b);
  Gone(b);
  struct Case {
    GplNativeFunction f;
    GplTypeID result;
    std::vector<Arg> args;
    std::string error;
  };
  // The rows also fix the order of checks: PlaySound with only a gone unit reports too few
  // arguments, and ShowMinimap with an integer flag reports the conversion, not the unit.
  // PlaySound's player is not converted either: 1 << 10 is 1.0 as a float, yet it fails.
  const Case cases[] = {
      {PlaySound, BOOLEAN, {none, Arg::S("ring")},
       "-1: PlaySound() tried to play the sound of a non-existent game-object"},
      {PlaySound, BOOLEAN, {none}, "-1: PlaySound() was called with too few arguments"},
      {PlaySound, BOOLEAN, {Arg::S("bell")}, "-1: PlaySound() was called with too few arguments"},
      {PlaySound, BOOLEAN, {}, "-1: PlaySound() was called with too few arguments"},
      {PlaySound, BOOLEAN, {Arg::S("bell"), Arg::S("ring"), Arg::F(1 << 10)}, "-1: bad conversion to int&"},
      {PlayMusic, NULLTYPE, {}, "-1: PlayMusic() was called with too few arguments"},
      {ShowMinimap, NULLTYPE, {none, Arg::B(true)},
       "-1: ShowMinimap() tried to change visibility of a non-existent game-object"},
      {ShowMinimap, NULLTYPE, {none, Arg::I(1)}, "-1: bad conversion to bool"},
      {FadeIn, NULLTYPE, {none, Arg::I(5)}, "-1: FadeIn() tried to fade a non-existent game-object"},
      {FadeOut, NULLTYPE, {Arg::A(-1), Arg::I(5)}, "-1: FadeOut() tried to fade a non-existent game-object"},
      {SetMusicStoppedCallback, NULLTYPE, {}, "-1: SetMusicStoppedCallback() was called with too few arguments"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.f, c.result, c.args), c.error);
  // A form 3 or 4 sound of a unit that has gone plays nothing and is no error.
  EXPECT_EQ(Call(PlaySound, BOOLEAN, {none, Arg::S("bell"), Arg::S("ring")}), "true");
  EXPECT_TRUE(sounds->made.empty());
}

// Breakpoint as a compiled script reaches it through the engine's registry.
class BreakpointScriptTest : public GplRunTest {
 protected:
  // The engine's functions are registered before the script that names $Breakpoint is prepared.
  // The countdown starts cleared, since one left over would shift the call that breaks.
  void SetUp() override {
    GplRunTest::SetUp();
    RegisterEngineFunctions();
    Prepare(
        "script Tick()\n"
        "  call $Breakpoint(3)\n"
        "end\n");
    g_breakpointCountdown = 0;
    g_breakpointCountdownSet = false;
    GplInterpreterUtility::SetState(GplInterpreterUtility::IS_BREAK_REQUESTED, false);
  }
  void TearDown() override {
    g_breakpointCountdown = 0;
    g_breakpointCountdownSet = false;
    GplInterpreterUtility::SetState(GplInterpreterUtility::IS_BREAK_REQUESTED, false);
    GplRunTest::TearDown();
  }
};

TEST_F(BreakpointScriptTest, BreakpointThreeBreaksOnTheThirdCall) {
  // The request is not cleared between calls, so calls 1 and 2 must leave it off and call 3 must
  // turn it on; a break one call early already fails at 2.
  for (int call = 1; call <= 3; ++call) {
    auto p = Args();
    Call("Tick", *p);
    EXPECT_EQ(GplInterpreterUtility::GetState(GplInterpreterUtility::IS_BREAK_REQUESTED), call == 3) << call;
  }
}

}  // namespace
