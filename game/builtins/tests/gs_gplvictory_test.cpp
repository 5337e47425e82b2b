// The victory, team, ownership, teleport, reveal and draw-effect built-ins
// on a game level of 640 x 640 world units (20 x 20 map cells, 40 x 40
// path cells).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gameover_probe.h"
#include "gedraweffect.h"
#include "gs_builtins_fixture.h"
#include "gs_playerstat.h"
#include "gs_seamlog.h"
#include "gsteamassignments.h"
#include "map_support.h"

namespace {

// The tests call built-ins by name and then read the level, the units or the player objects, so
// what is checked is the effect on the game and not just the call's result. A call that fails has
// raised set and its message in error.
class GplVictoryTest : public GSBuiltinsTest {
 public:
  static constexpr uint32_t kPalace = ZVMakeID("ABJ1");

  static ZVPoint Pos(GenUnit* unit) { return unit->GetPos2D(); }
  // How many map vertices any player has uncovered.
  int32_t RevealedVertices() {
    Map* map = level->GetMap();
    int32_t n = 0;
    for (int32_t y = 0; y < map->VertexYCount(); ++y)
      for (int32_t x = 0; x < map->VertexXCount(); ++x) {
        const LongPoint v{x, y};
        // The break makes a vertex that several of the eight players have uncovered count once, so
        // the sum is a number of vertices and not of player and vertex pairs.
        for (int32_t p = 0; p < 8; ++p)
          if (map->IsVertexRevealed(&v, p)) {
            ++n;
            break;
          }
      }
    return n;
  }
};

// The numbers after "GameOver" are the player, 1 for a victory or 0 for a loss, and the x and y of
// the place. Palace and hero stand apart, so the outcome shows which of them gave the place.
TEST_F(GplVictoryTest, VictoryIsDeclaredAtThePalaceOrTheGivenPlace) {
  AddTestUnitDesc(kPalace, "Nothing");
  GSUnit* palace = Alloc(GEUNIT_KIND_BUILDING, kPalace, 2, {320, 160});
  ASSERT_NE(palace, nullptr);
  GSUnit* hero = Scripted(GEUNIT_KIND_VEHICLE, 2, {96, 96});
  // The expected places are read back from the units, so the strings hold even if a unit does not
  // stand exactly on the point asked for.
  const std::string atPalace = "GameOver 2 1 " + std::to_string(Pos(palace).x) + " " + std::to_string(Pos(palace).y);
  const std::string atHero = "GameOver 2 1 " + std::to_string(Pos(hero).x) + " " + std::to_string(Pos(hero).y);
  struct Case {
    std::vector<GplType*> arguments;
    std::string outcome;  // the last seam call, or the error
  };
  // A unit as first argument stands for its player: the hero alone still gives the palace's place,
  // and gives its own place only as second argument. Player 3 has no palace, so it wins with a
  // coordinate and gets an error without one.
  const Case cases[] = {
      {{Int(2)}, atPalace},
      {{Ref(hero)}, atPalace},
      {{Int(2), Coord(7, 9)}, "GameOver 2 1 7 9"},
      {{Int(3), Coord(7, 9)}, "GameOver 3 1 7 9"},  // no palace needed
      {{Int(2), Ref(hero)}, atHero},
      {{Int(3)}, "$DeclareVictory(): no palace found for default victory location."},
      {{Str("2")}, "$DeclareVictory(): 1st parameter must be an agent or a player number."},
      {{Int(2), Int(5)}, "$DeclareVictory(): 2nd parameter must be an agent or a coordinate."},
      {{Int(9), Coord(7, 9)}, "DeclareVictory() was given player number 9, outside 0-7"},
  };
  GameOverProbe probe(level.get(), 2);
  // "GameOver " is nine characters long, so outcome[9] is the player's digit: "GameOver 3 1 7 9"
  // makes the probe watch player 3.
  for (const Case& c : cases) {
    // The player whose end is expected is the local one.
    if (c.outcome.rfind("GameOver ", 0) == 0) probe.Watch(c.outcome[9] - '0');
    auto call = c.arguments.size() == 1 ? Call("DeclareVictory", {c.arguments[0]})
                                        : Call("DeclareVictory", {c.arguments[0], c.arguments[1]});
    // A raised call is judged by its error text and the probe is left unread; otherwise the
    // probe's record must match the row.
    EXPECT_EQ(call->raised ? call->error : probe.Take(), c.outcome);
  }

  // A loss has no place, so both coordinates read 0.
  probe.Watch(2);
  ASSERT_FALSE(Call("DeclareLoss", {Ref(hero)})->raised);
  EXPECT_EQ(probe.Take(), "GameOver 2 0 0 0");
  EXPECT_EQ(Call("DeclareLoss", {Str("x")})->error,
            "$DeclareLoss(): 1st parameter must be an agent or a player number.");
}

TEST_F(GplVictoryTest, TeamsTakeOnlyNumbersFromZeroToSeven) {
  TeamAssignments& teams = *level->GetTeamAssignments();
  GSUnit* hero = Scripted(GEUNIT_KIND_VEHICLE, 2, {96, 96});
  EXPECT_EQ(Call("NeutralTeamNumber")->Result()->asINT(), 0);
  auto fresh = Call("NewTeamNumber");
  ASSERT_FALSE(fresh->raised) << fresh->error;
  EXPECT_EQ(fresh->Result()->asINT(), 2);  // 0 and 1 are taken

  ASSERT_FALSE(Call("SetPlayerTeamNumber", {Ref(hero), Int(5)})->raised);
  EXPECT_EQ(Call("GetPlayerTeamNumber", {Ref(hero)})->Result()->asINT(), 5);
  // One number above the range and one below it. Team 5, set just before, must survive both, which
  // shows that a refused call writes nothing.
  for (int32_t bad : {9, -1}) {
    auto call = Call("SetPlayerTeamNumber", {Ref(hero), Int(bad)});
    EXPECT_EQ(call->line, -1);
    EXPECT_EQ(call->error, "SetPlayerTeamNumber() was given team number " + std::to_string(bad) + ", outside 0-7");
    EXPECT_EQ(teams.GetPlayerTeamNumber(2), 5);
  }

  // With every team in use there is no new one.
  for (int32_t p = 0; p < 8; ++p) teams.SetPlayerTeamNumber(p, p);
  auto none = Call("NewTeamNumber");
  EXPECT_TRUE(none->raised);
  EXPECT_EQ(none->line, -1);
}

// The unit starts with player 0, the local one, and goes to player 3. The statistics are looked up
// by the count type derived from the unit's description.
TEST_F(GplVictoryTest, AUnitGivenAwayCountsForItsReceiver) {
  GSUnit* hero = Scripted(GEUNIT_KIND_VEHICLE, 0, {96, 96});
  const uint32_t countType = GS_PlayerStat::GetCountType(hero->GetDescID());
  ASSERT_FALSE(Call("SetUnitPlayerNumber", {Ref(hero), Int(3)})->raised);
  EXPECT_EQ(hero->GetPlayer(), 3);
  EXPECT_EQ(Call("GetUnitPlayerNumber", {Ref(hero)})->Result()->asINT(), 3);
  int32_t received = 0;
  EXPECT_TRUE(players[3]->GetStats().receivedCounts.Find(countType, &received));
  EXPECT_EQ(received, 1);
  EXPECT_FALSE(players[0]->GetStats().receivedCounts.Find(countType, &received));  // the local player's

  // 8 is the first number past the last player, 7; the refused call must leave the unit with
  // player 3.
  EXPECT_EQ(Call("SetUnitPlayerNumber", {Ref(hero), Int(8)})->line, -1);
  EXPECT_EQ(hero->GetPlayer(), 3);
  // A reference without a unit reads as player 1 here and is not tested as an error.
  EXPECT_EQ(Call("GetUnitPlayerNumber", {UnitlessRef()})->Result()->asINT(), 1);
}

TEST_F(GplVictoryTest, TeleportsMoveAtMostTheirMaximumAndStopShortOfEnemies) {
  struct Case {
    const char* what;
    ZVPoint from;
    int32_t maximum;
    ZVPoint to;            // the point, or where the target unit stands
    int32_t standOff;      // -1: TeleportToPoint
    int32_t targetPlayer;  // 0 shares the unit's team
    ZVPoint expected;
  };
  // The unit moves along the line to its goal: 48 + 64 = 112 in the first row. With a stand-off of
  // 16 the enemy at 112 is approached to 112 - 16 = 96. In the row after it, 110 - 16 = 94 would
  // be 24 away, more than the maximum of 10, so the unit stops at 70 + 10 = 80.
  const Case cases[] = {
      {"a point 640 away, maximum 64", {48, 304}, 64, {688, 304}, -1, 0, {112, 304}},
      {"a point within reach", {48, 304}, 1000, {208, 400}, -1, 0, {208, 400}},
      {"a negative maximum counts as 0", {48, 304}, -64, {688, 304}, -1, 0, {48, 304}},
      {"already on the point", {48, 304}, 64, {48, 304}, -1, 0, {48, 304}},
      {"far off the map, wide offsets", {48, 304}, 1000000, {INT32_MAX, 304}, -1, 0, {1000048, 304}},
      {"an enemy 40 away, stand-off 16", {72, 304}, 100, {112, 304}, 16, 7, {96, 304}},
      {"an enemy out of reach: the maximum", {70, 304}, 10, {110, 304}, 16, 7, {80, 304}},
      {"on the enemy's point", {112, 304}, 100, {112, 304}, 16, 7, {112, 304}},
  };
  // Each case on a row of its own, 64 units below the one before.
  int32_t dy = 304 - 32;
  // The offset is subtracted from start, goal and expected point alike. It falls from 272 by 64
  // before each use, so the first row lies at y = 304 - 208 = 96 and the eighth at 304 + 240 =
  // 544, still on the map.
  for (const Case& c : cases) {
    dy -= 64;
    GSUnit* unit = Scripted(GEUNIT_KIND_VEHICLE, 0, {c.from.x, c.from.y - dy});
    // The expected points count from the exact start, so a unit placed elsewhere would make the
    // row meaningless.
    ASSERT_EQ(Pos(unit).x, c.from.x) << c.what;
    std::unique_ptr<BuiltinCall> call;
    if (c.standOff < 0) {
      call = Call("TeleportToPoint", {Ref(unit), Int(c.maximum), Coord(c.to.x, c.to.y - dy)});
    } else {
      GSUnit* target = Scripted(GEUNIT_KIND_VEHICLE, c.targetPlayer, {c.to.x, c.to.y - dy});
      call = Call("TeleportToUnit", {Ref(unit), Int(c.maximum), Ref(target), Int(c.standOff)});
    }
    ASSERT_FALSE(call->raised) << c.what << ": " << call->error;
    EXPECT_EQ(Pos(unit).x, c.expected.x) << c.what;
    EXPECT_EQ(Pos(unit).y, c.expected.y - dy) << c.what;
  }
}

TEST_F(GplVictoryTest, TeleportingOntoAFriendEndsNextToIt) {
  GSUnit* unit = Scripted(GEUNIT_KIND_VEHICLE, 0, {48, 48});
  GSUnit* friendly = Scripted(GEUNIT_KIND_VEHICLE, 1, {304, 304});  // players 0 and 1 share team 0
  ASSERT_FALSE(Call("TeleportToUnit", {Ref(unit), Int(1000), Ref(friendly), Int(16)})->raised);
  // The friend is about 362 units away, well within the maximum of 1000. The end point is checked
  // only to within one map cell of 32 units on each axis, since the exact free spot is not fixed.
  EXPECT_LE(std::abs(Pos(unit).x - 304), 32);
  EXPECT_LE(std::abs(Pos(unit).y - 304), 32);
}

TEST_F(GplVictoryTest, RevealAreaUncoversOnlyAroundPointsOnTheMap) {
  GSUnit* hero = Scripted(GEUNIT_KIND_VEHICLE, 0, {96, 96});
  // Counted once the hero stands, so that anything its own sight uncovers is not taken for the
  // work of RevealArea.
  const int32_t before = RevealedVertices();
  struct Case {
    ZVPoint at;
    int32_t radius;
  };
  // A radius of 31 is less than one cell of 32 units and uncovers nothing. The other points lie
  // off the map, some just past an edge (-1, 640) and some at the integer limits, where adding the
  // radius could overflow.
  const Case nothing[] = {
      {{320, 320}, 31},         {{-32, 100}, 640},       {{100, -1}, 640},        {{640, 100}, 640},
      {{INT32_MIN, INT32_MIN}, INT32_MAX}, {{INT32_MAX, INT32_MAX}, INT32_MAX}, {{INT32_MIN, 100}, 640},
  };
  for (const Case& c : nothing) {
    ASSERT_FALSE(Call("RevealArea", {Ref(hero), Coord(c.at.x, c.at.y), Int(c.radius)})->raised);
    EXPECT_EQ(RevealedVertices(), before) << c.at.x << "," << c.at.y;
  }
  ASSERT_FALSE(Call("RevealArea", {Ref(hero), Coord(330, 330), Int(64)})->raised);
  Map* map = level->GetMap();
  // 330 / 32 rounds down to 10, so the centre is vertex (10, 10). A radius of 64 is two cells:
  // (11, 11) falls inside, (13, 10) is three cells off.
  const LongPoint centre{10, 10}, near{11, 11}, far{13, 10};
  EXPECT_TRUE(map->IsVertexRevealed(&centre, 0));
  EXPECT_TRUE(map->IsVertexRevealed(&near, 0));
  EXPECT_FALSE(map->IsVertexRevealed(&far, 0));
}

TEST_F(GplVictoryTest, DrawEffectsTakeAColourAndALevel) {
  GSUnit* hero = Scripted(GEUNIT_KIND_VEHICLE, 0, {96, 96});
  struct Case {
    const char* colour;
    int32_t level;
    uint32_t word;
  };
  // Gray at level 4 shows the layout: 02 on top for the colour, 04 for the level, 05 at the
  // bottom. Levels 0 and 10 give FF at the bottom instead. Case does not matter in a colour name
  // but a trailing blank does: "red " counts as unknown, like "purple", and leaves the top byte 0.
  // An unknown colour at level 0 keeps the earlier word whole.
  const Case cases[] = {
      {"RED", 0, 0x010000FFu},  {"Gray", 4, 0x02000405u},  {"green", 10, 0x030000FFu},
      {"purple", 3, 0x00000305u}, {"purple", 0, 0x123456FFu},         {"red ", 9, 0x00000905u},
  };
  for (const Case& c : cases) {
    // The override is set anew for each row, so a word left by the row before cannot pass for a
    // result.
    GEDrawEffect before(0x123456FFu);
    hero->SetDrawEffectOverride(before);
    ASSERT_FALSE(Call("SetDrawEffects", {Ref(hero), Str(c.colour), Int(c.level)})->raised);
    GEDrawEffect effect;
    hero->GetDrawEffectOverride(&effect);
    EXPECT_EQ(effect.value, c.word) << c.colour << " " << c.level;
  }
  ASSERT_FALSE(Call("ClearDrawEffects", {Ref(hero)})->raised);
  GEDrawEffect effect;
  hero->GetDrawEffectOverride(&effect);
  EXPECT_EQ(effect.GetKind(), 0xFFu);
  EXPECT_EQ(effect.GetPalette(), 0u);
  // Without a unit both calls do nothing and raise no error, unlike the built-ins of the next
  // test.
  EXPECT_FALSE(Call("SetDrawEffects", {UnitlessRef(), Str("red"), Int(1)})->raised);
  EXPECT_FALSE(Call("ClearDrawEffects", {UnitlessRef()})->raised);
}

TEST_F(GplVictoryTest, ReferencesWithoutUnitAreScriptErrors) {
  for (const char* builtin : {"GetPlayerTeamNumber", "CombatSignal"}) {
    auto call = Call(builtin, {UnitlessRef()});
    EXPECT_EQ(call->error, std::string(builtin) + "() was given an agent without a unit");
    EXPECT_EQ(call->line, -1);
  }
}

}  // namespace
