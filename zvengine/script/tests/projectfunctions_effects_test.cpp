// The effector, missile and action built-ins called with a script's cells
// on units with agents: which unit operation each one reaches with which
// values, and the errors for descriptions, units and targets that are not
// there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects_fixture.h"
#include "gamesynctick.h"
#include "projectfunctions.h"

namespace {

using Cells = std::vector<Arg>;

// Calls the effector, missile and action built-ins through their native functions, on units that
// record the operations that reach them. Call runs a built-in and returns its result as text,
// ErrorOf returns the error with its line in front, and an FxUnit's effectorCalls, missiles and
// actions show which values got through. Two pieces of shared state matter for effectors:
// gGameSyncTick, from which their time limits run, and the level's remove list, where deleted ones
// wait until DeallocRemoveList. An argument for a missing unit is made while the unit still
// exists, before Gone is called on it.
class EffectsBuiltinTest : public BuiltinUnitTest {};

TEST_F(EffectsBuiltinTest, CreateEffectorTakesNumberAndKeywordInEitherOrder) {
  struct Case {
    Cells extra;
    int32_t flags;
    bool numbered;
  };
  // Keywords match in either case but not with a trailing space, so "Infinite " sets no flag. Text
  // that is no keyword and values of other kinds are passed over without using up the one keyword
  // allowed: after "later", "after" still gives 8.
  const Case cases[] = {
      {{}, 0, false},
      {{Arg::I(3), Arg::S("after")}, 8, true},
      {{Arg::S("after"), Arg::I(3)}, 8, true},
      {{Arg::S("INFINITE")}, 16, false},
      {{Arg::S("Infinite ")}, 0, false},
      {{Arg::S("later"), Arg::S("after")}, 8, false},
      {{Arg::B(true), Arg::S("after")}, 8, false},
  };
  for (const Case& c : cases) {
    // A new unit for each case, so that its record holds just the call under test.
    FxUnit* a = Peasant();
    Cells args = {Arg::U(a), Arg::S("glow"), Arg::I(200)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Call(CreateEffector, NULLTYPE, args);
    ASSERT_EQ(a->effectorCalls.size(), 1u);
    const FxUnit::EffectorCall& got = a->effectorCalls[0];
    EXPECT_EQ(got.descID, kGlow);
    EXPECT_EQ(got.time, 200);
    EXPECT_EQ(got.flags, c.flags);
    EXPECT_EQ(got.numbered, c.numbered);
    if (c.numbered) {
      EXPECT_EQ(got.number, 3);
    }
  }
}

TEST_F(EffectsBuiltinTest, SecondEffectorRestartsTheRunningTimeLimit) {
  FxUnit* a = Peasant();
  gGameSyncTick = 1000;
  Call(CreateEffector, NULLTYPE, {Arg::U(a), Arg::S("glow"), Arg::I(200)});
  GenUnit* fx = a->FindEffector(kGlow);
  ASSERT_NE(fx, nullptr);
  gGameSyncTick = 1100;
  Call(CreateEffector, NULLTYPE, {Arg::U(a), Arg::S("glow"), Arg::I(300)});
  EXPECT_EQ(Carried(a), 1);
  OrderEntry* wait = fx->FindOrderType(1, kOrderWait);
  ASSERT_NE(wait, nullptr);
  // The second call reuses the effector: its wait now ends 300 ticks after that call, at 1100 +
  // 300 = 1400, and not at the first limit of 1200.
  EXPECT_EQ(wait->GetWhen() + wait->GetDelta(), 1400u);
  // A particle system always adds another.
  Call(CreateEffector, NULLTYPE, {Arg::U(a), Arg::S("sparks"), Arg::I(200)});
  Call(CreateEffector, NULLTYPE, {Arg::U(a), Arg::S("sparks"), Arg::I(200)});
  EXPECT_EQ(Carried(a), 3);
  // The tick is global and would carry over into later tests.
  gGameSyncTick = 0;
}

TEST_F(EffectsBuiltinTest, EffectorsAreFoundTurnedAndRemovedByType) {
  FxUnit* a = Peasant();
  Call(CreateEffector, NULLTYPE, {Arg::U(a), Arg::S("glow"), Arg::I(-1)});
  Call(CreateEffector, NULLTYPE, {Arg::U(a), Arg::S("sparks"), Arg::I(-1)});
  EXPECT_EQ(Call(CheckEffector, BOOLEAN, {Arg::U(a), Arg::S("GLOW")}), "true");
  auto* fx = static_cast<FxUnit*>(a->FindEffector(kGlow));
  const int32_t refreshes = fx->displayRefreshes;
  // The direction may be a float, here 8.0, or an integer as in the next call.
  Call(SetEffectorDirection, NULLTYPE, {Arg::U(a), Arg::S("glow"), Arg::F(8 << 10)});
  EXPECT_EQ(fx->displayRefreshes, refreshes + 1);
  // Without an effector of that type nothing happens.
  Call(SetEffectorDirection, NULLTYPE, {Arg::U(a), Arg::S("arrow"), Arg::I(8)});
  // Removed effectors leave with the level's next clean-up.
  Call(DeleteEffector, NULLTYPE, {Arg::U(a), Arg::S("glow")});
  level->DeallocRemoveList();
  EXPECT_EQ(Call(CheckEffector, BOOLEAN, {Arg::U(a), Arg::S("glow")}), "false");
  // DeleteEffector takes away the named type only; the sparks stay until DeleteAllEffectors.
  EXPECT_EQ(Call(CheckEffector, BOOLEAN, {Arg::U(a), Arg::S("sparks")}), "true");
  Call(DeleteAllEffectors, NULLTYPE, {Arg::U(a)});
  level->DeallocRemoveList();
  EXPECT_EQ(Call(CheckEffector, BOOLEAN, {Arg::U(a), Arg::S("sparks")}), "false");
}

TEST_F(EffectsBuiltinTest, MissilesFlyOnlyAtWhatIsThere) {
  FxUnit* a = Peasant();
  FxUnit* b = Peasant();
  Call(CreateMissile, NULLTYPE, {Arg::S("arrow"), Arg::U(a), Arg::U(b)});
  Call(CreateMissile, NULLTYPE, {Arg::S("Arrow"), Arg::U(a), Arg::C(5000, -7)});
  // The reference has to be made while b still has its unit. The call that uses it fires nothing,
  // which is why only 2 missiles are recorded.
  const Arg gone = Arg::U(b);
  Gone(b);
  Call(CreateMissile, NULLTYPE, {Arg::S("arrow"), Arg::U(a), gone});
  ASSERT_EQ(a->missiles.size(), 2u);
  EXPECT_EQ(a->missiles[0], (FxUnit::MissileCall{kArrow, b, {0, 0}}));
  // A point target arrives with a null unit and its coordinates unclamped, even off the map; a
  // unit target leaves the point at 0, 0.
  EXPECT_EQ(a->missiles[1], (FxUnit::MissileCall{kArrow, nullptr, {5000, -7}}));
}

TEST_F(EffectsBuiltinTest, ActionsTargetAUnitOrAPointAndSuspendTheActor) {
  FxUnit* a = Peasant();
  FxUnit* b = Peasant();
  Call(PerformAction, NULLTYPE, {Arg::U(a), Arg::S("CHOP"), Arg::U(b)});
  Call(PerformAction, NULLTYPE, {Arg::U(a), Arg::S("chop"), Arg::C(-3, 90000)});
  ASSERT_EQ(a->actions.size(), 2u);
  // Both records have to carry the actor's agent ID, not the target's.
  const uint32_t agent = static_cast<uint32_t>(a->GetAgentID());
  EXPECT_EQ(a->actions[0], (FxUnit::ActionCall{agent, static_cast<int32_t>(kChop), b, {0, 0}}));
  EXPECT_EQ(a->actions[1], (FxUnit::ActionCall{agent, static_cast<int32_t>(kChop), nullptr, {-3, 90000}}));
}

// Every error: its message, and whether it has the script's line (0 in a
// direct call) or line -1.
TEST_F(EffectsBuiltinTest, MisuseRaisesTheBuiltinsError) {
  FxUnit* a = Peasant();
  FxUnit* b = Peasant();
  // Two kinds of missing unit are used: none refers to an agent whose unit is gone, while
  // nullAgent has the ID -1.
  const Arg none = Arg::U(b);
  Gone(b);
  const Arg nullAgent = Arg::A(-1);
  struct Case {
    GplNativeFunction f;
    Cells args;
    // Line and message in the form ErrorOf returns them, as in "-1: bad conversion to int&".
    std::string error;
  };
  // Some rows fix the order of the checks: PerformAction with both an unknown action and a missing
  // actor reports the action. The time given to CreateEffector does not count as its optional
  // number, so 5 and 1 are accepted and the 2 is one too many.
  const Case cases[] = {
      {CreateEffector, {Arg::U(a), Arg::S("nothing"), Arg::I(5)},
       "0: CreateEffector() could not make unit of type nothing (could not find description) "},
      {CreateEffector, {Arg::U(a), Arg::S("glow"), Arg::I(5), Arg::I(1), Arg::I(2)},
       "-1: CreateEffector() was given more than one number"},
      {CreateEffector, {Arg::U(a), Arg::S("glow"), Arg::I(5), Arg::S("after"), Arg::S("infinite")},
       "-1: CreateEffector() was given more than one keyword"},
      {CreateEffector, {Arg::U(a), Arg::S("glow")}, "-1: CreateEffector() was called with too few arguments"},
      {CreateEffector, {Arg::U(a), Arg::S("glow"), Arg::F(5 << 10)}, "-1: bad conversion to int&"},
      {DeleteEffector, {none, Arg::S("glow")}, "-1: DeleteEffector() tried to operate on a non-existent game-object"},
      {DeleteEffector, {Arg::U(a), Arg::S("nothing")}, "-1: DeleteEffector() couldn't find effector named nothing"},
      {CheckEffector, {nullAgent, Arg::S("glow")},
       "-1: CheckEffector() tried to operate on a non-existent game-object"},
      {CheckEffector, {Arg::U(a), Arg::S("nothing")}, "-1: CheckEffector() couldn't find effector named nothing"},
      {SetEffectorDirection, {Arg::U(a), Arg::S("nothing"), Arg::I(3)},
       "0: SetEffectorDirection( (), " + Text(Arg::U(a)) + ", nothing, 3 ): couldn't find effector named nothing"},
      {SetEffectorDirection, {none, Arg::S("glow"), Arg::I(3)},
       "-1: SetEffectorDirection() tried to turn an effector of a non-existent game-object"},
      {DeleteAllEffectors, {nullAgent}, "0: DeleteAllEffectors() was given invalid agent#-1"},
      {CreateMissile, {Arg::S("nothing"), Arg::U(a), Arg::U(a)},
       "0: CreateMissile() could not make unit of type nothing (could not find description) "},
      {CreateMissile, {Arg::S("arrow"), none, Arg::U(a)}, "-1: CreateMissile() was given a firer that had no unit"},
      {CreateMissile, {Arg::S("arrow"), Arg::U(a), Arg::I(4)}, "-1: CreateMissile() has no valid target"},
      {CreateMissile, {Arg::S("arrow"), Arg::U(a)}, "-1: CreateMissile() has no valid target"},
      {PerformAction, {Arg::U(a), Arg::S("chop"), Arg::S("b")},
       "0: PerformAction() parameter 2 (action type string) was wrong type"},
      {PerformAction, {none, Arg::S("dance"), Arg::U(a)}, "0: Couldn't perform action dance"},
      {PerformAction, {none, Arg::S("chop"), Arg::U(a)},
       "0: PerformAction() tried to operate on an agent that had no corresponding unit"},
      {PerformAction, {Arg::U(a), Arg::S("chop"), none},
       "-1: PerformAction() was given a target agent that had no corresponding unit"},
  };
  // The rows share the unit a, so one look at its records afterwards covers the whole table.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.f, NULLTYPE, c.args), c.error);
  // None of them reached the unit.
  EXPECT_TRUE(a->effectorCalls.empty());
  EXPECT_TRUE(a->missiles.empty());
  EXPECT_TRUE(a->actions.empty());
  // An agent without a unit takes no effector, whatever the type.
  Call(CreateEffector, NULLTYPE, {none, Arg::S("nothing"), Arg::I(5)});
}

}  // namespace
