// The spell built-ins on a mobile unit with a script agent: known spells
// and their recharge, the best-spell choice, spell numbers, spell units and
// speed trails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actiondesc.h"
#include "game_misc_globals.h"
#include "ge_orders.h"
#include "gs_builtins_fixture.h"
#include "gs_descparts.h"
#include "gs_unitkinds.h"

namespace {

// Tests fill this by position, so the field order matters: {"fire", 1, 1, 2, 10} is kind 1, rank
// 1, level 2 and timeout 10. A spell given by name alone is of kind 1 and rank 1, with no level to
// reach, no wait and no condition script.
struct SpellNumbers {
  const char* name;
  int32_t kind = 1;
  int32_t rank = 1;
  int32_t level = 0;
  int32_t timeout = 0;
  const char* script = "";
};

// Holds one scripted vehicle of player 0 as the caster. Tests put spells into the global action
// list with AddSpell and then work on the caster through the built-ins. Known reads the unit's
// records directly, so it can check what those built-ins stored.
class GplSpellsTest : public GSBuiltinsTest {
 protected:
  // Accepts and Refuses serve as condition scripts, named through SpellNumbers::script. Struck
  // only passes its two agents on to the native Noted, which makes a script run visible to the
  // test.
  std::string Scripts() const override {
    return "script Accepts(u: agentref) : integer\n"
           "  opReturnValue 1\n"
           "end\n"
           "script Refuses(u: agentref) : integer\n"
           "  opReturnValue 0\n"
           "end\n"
           "script Struck(s: agentref, t: agentref)\n"
           "  call $Noted(s, t)\n"
           "end\n";
  }
  std::string LevelSource() const override {
    // The list is static and outlives a fixture, so without this a test would start with the pairs
    // of an earlier one.
    sStruck.clear();
    Functions().RegisterFunction(ZVString("Noted"), Noted, NULLTYPE, nullptr, nullptr);
    return GSBuiltinsTest::LevelSource();
  }
  void SetUp() override {
    GSBuiltinsTest::SetUp();
    if (gpActionTypeList == nullptr) GE_ActionDescManager_Init();
    caster = static_cast<VehicleRec*>(Scripted(GEUNIT_KIND_VEHICLE, 0, {96, 96}));
    ASSERT_NE(dynamic_cast<VehicleRec*>(caster), nullptr);
  }

 public:
  // The agents a Struck script ran with.
  static void Noted(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sStruck.push_back({GE_ArgAgent(cells, 1, "Noted").GetID(), GE_ArgAgent(cells, 2, "Noted").GetID()});
  }
  // Static because Noted is registered as a plain function and gets no fixture to write into.
  static inline std::vector<std::pair<int32_t, int32_t>> sStruck;

  // A spell in the action list, identified "Sp" and a running number.
  uint32_t AddSpell(const SpellNumbers& n) {
    // The running number is added to the packed id as an integer, so the third spell of a test has
    // the id of the first plus 2.
    const uint32_t id = ZVMakeID("Sp00") + nextSpell++;
    GameDescData* desc = gpActionTypeList->AllocData(1);
    desc->SetShortName(n.name);
    auto* numbers = new Game_ActionDesc;
    numbers->spellKind = n.kind;
    numbers->spellRank = n.rank;
    numbers->characterLevel = n.level;
    numbers->timeoutDuration = n.timeout;
    // The same for each spell; the test of spell numbers expects this 7 back as
    // "effector_duration".
    numbers->effectorDuration = 7;
    numbers->conditionScript = ZVString(n.script);
    desc->SetGamePart(numbers);
    gpActionTypeList->Add(id, desc, true);
    return id;
  }
  // The record takes its tick from gGameSyncTick, so a test that cares about ticks sets that
  // before calling this.
  void Learn(const char* name) {
    auto call = Call("LearnSpell", {Ref(caster), Str(name)});
    EXPECT_FALSE(call->raised) << call->error;
  }
  // A negative anyTime leaves the third argument out of the call, which tests the two-argument
  // form; 0 and 1 are passed on as given.
  bool Available(const char* name, int32_t anyTime = -1) {
    auto call = anyTime < 0 ? Call("IsSpellAvailable", {Ref(caster), Str(name)})
                            : Call("IsSpellAvailable", {Ref(caster), Str(name), Int(anyTime)});
    EXPECT_FALSE(call->raised) << call->error;
    return call->Result()->asBOOL();
  }
  // Gives the name of the chosen spell, or "NOTHING" when no known spell qualifies.
  std::string Best(int32_t kind) {
    auto call = Call("GetBestSpell", {Ref(caster), Int(kind)});
    EXPECT_FALSE(call->raised) << call->error;
    return Utf8(call->Result()->asSTRING());
  }
  std::vector<uint32_t> Known() {
    std::vector<uint32_t> ids;
    for (const KnownSpellType& k : caster->GetKnownSpells()) ids.push_back(k.spellType);
    return ids;
  }

  VehicleRec* caster = nullptr;
  // Goes on counting when a test releases and rebuilds the action list, so spells added afterwards
  // do not reuse the ids of earlier ones.
  uint32_t nextSpell = 0;
};

TEST_F(GplSpellsTest, LearningAndForgettingKeepOneRecordPerSpellInOrder) {
  const uint32_t a = AddSpell({"fire"}), b = AddSpell({"ice"}), c = AddSpell({"wind"});
  gGameSyncTick = 5;
  for (const char* name : {"fire", "ICE", "wind"}) Learn(name);
  gGameSyncTick = 9;
  // A second record would show up in Known as a fourth entry, and a replaced one as tick 9 instead
  // of 5.
  Learn("fire");
  EXPECT_EQ(Known(), (std::vector<uint32_t>{a, b, c}));
  EXPECT_EQ(caster->GetKnownSpells().front().learnt, 5);  // learning again keeps the first tick

  ASSERT_FALSE(Call("ForgetSpell", {Ref(caster), Str("ice")})->raised);
  EXPECT_EQ(Known(), (std::vector<uint32_t>{a, c}));
}

TEST_F(GplSpellsTest, ACastSpellWaitsItsTimeoutUnlessReadinessIsWaived) {
  // Needs level 2 and waits 10 ticks. Cast at tick 100, it is still waiting at 109 and ready at
  // 110; a third argument of 1 waives the wait but not the level.
  AddSpell({"fire", 1, 1, 2, 10});
  AddSpell({"ice"});
  caster->AlterAttribute(ATTRIB_ExperienceLevel, 2);
  gGameSyncTick = 100;
  Learn("fire");
  EXPECT_TRUE(Available("fire"));  // ready the tick it is learnt

  auto cast = Call("CastSpell", {Ref(caster), Str("fire"), Coord(200, 200)});
  ASSERT_FALSE(cast->raised) << cast->error;
  EXPECT_EQ(caster->GetKnownSpells().front().learnt, 100);
  gGameSyncTick = 109;
  EXPECT_FALSE(Available("fire"));
  EXPECT_FALSE(Available("fire", 0));
  EXPECT_TRUE(Available("fire", 1));
  gGameSyncTick = 110;
  EXPECT_TRUE(Available("fire"));

  // Too low a level, or a spell not known: never available.
  caster->AlterAttribute(ATTRIB_ExperienceLevel, 1);
  EXPECT_FALSE(Available("fire", 1));
  EXPECT_FALSE(Available("ice", 1));

  // An unknown spell cast does nothing, not even the action.
  auto unlearned = Call("CastSpell", {Ref(caster), Str("ice"), Coord(200, 200)});
  // A spell that is in the list but not learnt raises nothing, whereas a name missing from the
  // list is a script error. The cast must not teach the spell either, so one record remains.
  EXPECT_FALSE(unlearned->raised) << unlearned->error;
  EXPECT_EQ(Known().size(), 1u);
}

TEST_F(GplSpellsTest, TheBestSpellIsTheReadyHighestRankTheUnitMayCast) {
  struct Case {
    const char* what;
    // Learning follows this order, which decides between equal ranks.
    std::vector<SpellNumbers> learnt;  // in this order
    int32_t kind;
    const char* best;
  };
  const Case cases[] = {
      {"higher rank wins", {{"low", 1, 2}, {"high", 1, 3}, {"other", 2, 9}}, 1, "high"},
      {"of equal ranks the first learnt", {{"first", 1, 3}, {"second", 1, 3}}, 1, "first"},
      {"no spell of the kind", {{"low", 1, 2}}, 3, "NOTHING"},
      {"rank 0 never wins", {{"zero", 1, 0}}, 1, "NOTHING"},
      {"too high a level is passed over", {{"low", 1, 2}, {"master", 1, 9, 5}}, 1, "low"},
      {"a refusing script is passed over", {{"low", 1, 2}, {"picky", 1, 9, 0, 0, "Refuses"}}, 1, "low"},
      {"an accepting script wins", {{"low", 1, 2}, {"keen", 1, 9, 0, 0, "Accepts"}}, 1, "keen"},
  };
  // Level 1 puts "master", which needs 5, out of reach while the spells of level 0 stay castable.
  caster->AlterAttribute(ATTRIB_ExperienceLevel, 1);
  for (const Case& c : cases) {
    // Names such as "low" come back in several cases, so the list is rebuilt for each. The
    // caster's records hold spell ids and have to be cleared along with it.
    GE_ActionDescManager_Release();
    GE_ActionDescManager_Init();
    caster->GetKnownSpells().clear();
    for (const SpellNumbers& n : c.learnt) {
      AddSpell(n);
      Learn(n.name);
    }
    EXPECT_EQ(Best(c.kind), c.best) << c.what;
  }

  // A spell cast a moment ago waits; a record whose spell has gone from
  // the list is passed over.
  GE_ActionDescManager_Release();
  GE_ActionDescManager_Init();
  caster->GetKnownSpells().clear();
  // Pushed by hand, as LearnSpell refuses a name it cannot find. It stands first, so the search
  // has to get past it to reach the others.
  caster->GetKnownSpells().push_back({ZVMakeID("Gone"), 0, 0});
  AddSpell({"slow", 1, 5, 0, 50});
  AddSpell({"quick", 1, 1});
  Learn("slow");
  Learn("quick");
  EXPECT_EQ(Best(1), "slow");
  // The tick does not move after this cast, so "slow" with rank 5 still has its 50 ticks to wait
  // and "quick" wins with rank 1.
  ASSERT_FALSE(Call("CastSpell", {Ref(caster), Str("slow"), Coord(200, 200)})->raised);
  EXPECT_EQ(Best(1), "quick");
}

TEST_F(GplSpellsTest, SpellNumbersAreReadByWholeNameInAnyCase) {
  // Rank 6, timeout 25, level 3 and the fixed 7 all differ, so a number read from the wrong field
  // shows.
  AddSpell({"fire", 4, 6, 3, 25});
  const std::pair<const char*, int32_t> cases[] = {
      {"SPELL_RANK", 6}, {"timeout_duration", 25}, {"Character_Level", 3}, {"effector_duration", 7}};
  for (const auto& [attribute, value] : cases) {
    auto call = Call("GetSpellAttribute", {Str("Fire"), Str(attribute)});
    ASSERT_FALSE(call->raised) << call->error;
    EXPECT_EQ(call->Result()->asINT(), value) << attribute;
  }
}

TEST_F(GplSpellsTest, UnknownSpellsAndUnitsAreScriptErrors) {
  AddSpell({"fire"});
  GSUnit* building = Scripted(GEUNIT_KIND_BUILDING, 0, {300, 300});
  struct Case {
    const char* builtin;
    std::vector<GplType*> arguments;
    const char* message;
    // Whether the error is expected to carry line -1.
    bool line1;
  };
  // A text with a character above 255 is held as 16-bit.
  auto wide = [](const char* utf8) {
    GplType* v = Str(utf8);
    v->asSTRING().fromUTF8();
    return v;
  };
  // The blank after "spell_rank " makes it another name, and the message repeats it unchanged.
  const Case cases[] = {
      {"LearnSpell", {Ref(caster), Str("nope")}, "Couldn't find spell nope to learn", false},
      {"ForgetSpell", {Ref(caster), Str("nope")}, "Couldn't find spell nope to forget", false},
      {"IsSpellAvailable", {Ref(caster), Str("nope")}, "IsSpellAvailable() couldn't find spell nope", false},
      {"CastSpell", {Ref(caster), Str("nope"), Coord(1, 1)}, "Couldn't cast spell nope", false},
      {"GetSpellAttribute", {Str("nope"), Str("spell_rank")}, "GetSpellAttribute() couldn't find spell nope", false},
      {"GetSpellAttribute", {Str("fire"), Str("spell_rank ")},
       "GetSpellAttribute():Descriptor value spell_rank  not found", false},
      {"LearnSpell", {Ref(caster), wide("n\u20acpe")}, "Couldn't find spell n\u20acpe to learn", false},
      {"GetSpellAttribute", {wide("n\u20acpe"), Str("spell_rank")}, "GetSpellAttribute() couldn't find spell n\u20acpe",
       false},
      {"GetSpellAttribute", {Str("fire"), wide("spell_rank\u20ac")},
       "GetSpellAttribute():Descriptor value spell_rank\u20ac not found", false},
      {"LearnSpell", {UnitlessRef(), Str("fire")}, "LearnSpell() was given an agent without a unit", true},
      {"GetBestSpell", {Ref(building), Int(1)}, "GetBestSpell() was given a unit that cannot know spells", true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<BuiltinCall> call;
    // A braced argument list has its length fixed at compile time, so each length is written out.
    // Rows must have two or three arguments: the default branch reads a third and would drop a
    // fourth.
    switch (c.arguments.size()) {
      case 2: call = Call(c.builtin, {c.arguments[0], c.arguments[1]}); break;
      default: call = Call(c.builtin, {c.arguments[0], c.arguments[1], c.arguments[2]}); break;
    }
    EXPECT_TRUE(call->raised) << c.message;
    EXPECT_EQ(call->error, c.message);
    EXPECT_EQ(call->line == -1, c.line1) << c.message;
  }
}

// ---- spell units and speed trails

class GplSpellUnitTest : public GplSpellsTest {
 protected:
  void SetUp() override {
    GplSpellsTest::SetUp();
    AddTestUnitDesc(kBolt, "bolt", GEDESC_UNIT_ALT).mCleanup.SetGPLProc("Struck");
    AddTestUnitDesc(kSparks, "sparks", GEDESC_PARTICLE_SYSTEM).mCleanup.SetGPLProc("Struck");
    AddTestUnitDesc(kStatue, "statue", GEDESC_UNIT);
    target = Scripted(GEUNIT_KIND_VEHICLE, 1, {304, 304});
  }

 public:
  static constexpr uint32_t kBolt = ZVMakeID("XLb1");
  static constexpr uint32_t kSparks = ZVMakeID("XLs1");
  static constexpr uint32_t kStatue = ZVMakeID("AVt1");
  GSUnit* target = nullptr;
};

TEST_F(GplSpellUnitTest, ASpellUnitAppearsAtItsTargetAndRunsItsScript) {
  for (uint32_t type : {kBolt, kSparks}) {
    sStruck.clear();
    const std::vector<uint32_t> before = Members(1);
    auto call = Call("CreateSpellUnit", {Ref(caster), Str(type == kBolt ? "BOLT" : "sparks"), Ref(target)});
    ASSERT_FALSE(call->raised) << call->error;
    EXPECT_EQ(call->Result()->asGplAgentRef().GetID(), GplAgentRef::kNullAgentID);  // never written
    std::vector<uint32_t> after = Members(1);
    ASSERT_EQ(after.size(), before.size() + 1);
    // Relies on a new unit being last in the member list.
    GenUnit* made = level->FindUnitID(after.back());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDescID(), type);
    EXPECT_EQ(made->GetPlayer(), caster->GetPlayer());
    EXPECT_EQ(made->GetPos2D().x, target->GetPos2D().x);
    // Exactly one run is expected, with the new unit as first agent and the target as second.
    EXPECT_EQ(sStruck, (std::vector<std::pair<int32_t, int32_t>>{{made->GetAgentID(), target->GetAgentID()}}));
  }
}

TEST_F(GplSpellUnitTest, ASpellUnitNeedsATargetThenAKnownVehicleType) {
  struct Case {
    GplType* target;
    const char* type;
    const char* message;  // empty: nothing raised
  };
  // The first row has both a target without a unit and an unknown type, yet expects no error: the
  // target is looked at first and ends the call silently.
  const Case cases[] = {
      {UnitlessRef(), "no such type", ""},
      {Ref(target), "no such type",
       "CreateSpellUnit() could not make unit of type no such type (could not find description) "},
      {Ref(target), "statue", "CreateSpellUnit() could not make unit of type statue (not a vehicle) "},
  };
  const size_t units = Members(1).size();
  for (const Case& c : cases) {
    auto call = Call("CreateSpellUnit", {Ref(caster), Str(c.type), c.target});
    EXPECT_EQ(call->error, c.message);
    EXPECT_EQ(Members(1).size(), units) << c.type;
  }
}

TEST_F(GplSpellUnitTest, ASpeedTrailComesAndGoes) {
  // Counts the units that name the target as their clone parent; a unit without that attribute
  // reads as 0 and is not counted.
  auto clones = [&] {
    size_t n = 0;
    for (uint32_t id : Members(1))
      n += level->FindUnitID(id)->GetAttribDef(ATTRIB_CloneParentID, 0) == static_cast<int32_t>(target->GetID());
    return n;
  };
  auto on = Call("TurnOnSpeedTrail", {Ref(target), Int(3)});
  ASSERT_FALSE(on->raised) << on->error;
  EXPECT_EQ(target->GetAttribDef(ATTRIB_NumClones, 0), 3);
  EXPECT_EQ(clones(), 3u);
  auto has = Call("HasSpeedTrail", {Ref(target)});
  EXPECT_TRUE(has->Result()->asBOOL());
  EXPECT_FALSE(Call("HasSpeedTrail", {Ref(caster)})->Result()->asBOOL());
  ASSERT_FALSE(Call("TurnOffSpeedTrail", {Ref(target)})->raised);
  // The whole trail goes at the end of the tick, not just its first clone.
  level->DeallocRemoveList();
  EXPECT_EQ(clones(), 0u);
  EXPECT_FALSE(Call("HasSpeedTrail", {Ref(target)})->Result()->asBOOL());

  for (const char* builtin : {"TurnOnSpeedTrail", "TurnOffSpeedTrail", "HasSpeedTrail"}) {
    // Only TurnOnSpeedTrail takes a clone count, so it is called with one argument more.
    auto call = std::string(builtin) == "TurnOnSpeedTrail" ? Call(builtin, {UnitlessRef(), Int(1)})
                                                          : Call(builtin, {UnitlessRef()});
    EXPECT_EQ(call->error, std::string(builtin) + "(): Invalid unit ");
  }
  // A trail long enough to fill the level is refused before any clone.
  const size_t vehicles = Members(1).size();
  auto huge = Call("TurnOnSpeedTrail", {Ref(caster), Int(2000000000)});
  EXPECT_EQ(huge->line, -1);
  EXPECT_EQ(Members(1).size(), vehicles);
}

TEST_F(GplSpellUnitTest, ASpellUnitTimeoutIsAnEndOfSpellWait) {
  // Unlike the speed trail built-ins, this one accepts an agent without a unit and raises nothing.
  ASSERT_FALSE(Call("SetSpellUnitTimeout", {UnitlessRef(), Int(5)})->raised);
  ASSERT_FALSE(Call("SetSpellUnitTimeout", {Ref(target), Int(5)})->raised);
  EXPECT_NE(target->FindOrderType(1, kOrderWait), nullptr);
}

}  // namespace
