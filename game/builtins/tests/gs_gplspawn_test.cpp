// Spawning, title and lair list built-ins on a game level: what a spawn
// makes, where and for whom, how a lair's data chooses, and what a refused
// call leaves behind.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "gs_builtins_level_fixture.h"
#include "gs_descparts.h"
#include "rgslairdata.h"
#include "rgsrnd.h"

namespace {

constexpr uint32_t kTower = ZVMakeID("ABt1");
constexpr uint32_t kGoblin = ZVMakeID("AVg1");
constexpr uint32_t kOrc = ZVMakeID("AVo1");
constexpr uint32_t kRock = ZVMakeID("AGr1");
constexpr uint32_t kGhost = ZVMakeID("AVz9");  // no description
constexpr uint32_t kItem = ZVMakeID("INVa");
constexpr int32_t kTowerHP = 200;
constexpr int32_t kGoblinHP = 30;
constexpr uint32_t kGuildMembers = 100;  // the parent's list of the units it made

class SpawnTest : public GameBuiltinsTest {
 protected:
  std::string Scripts() const override {
    return "dataset Tower : Kind\n  type = \"building\"\nend\n"
           "dataset Goblin : Kind\n  original_type = \"monster\"\nend\n"
           "dataset Orc : Kind\n  original_type = \"monster\"\nend\n"
           "prototype Titled\n  attr title string\nend\n"
           "dataset Squire : Titled\nend\n";
  }
  void SetUp() override {
    GameBuiltinsTest::SetUp();
    RGSLairData::ClearLairs();
    RGSRnd_ResetTestHook();
    AddTestUnitDesc(kTower, "Tower", GEDESC_UNIT);
    auto* tower = new BuildingDesc;
    tower->hitPoints = kTowerHP;
    gpUnitTypeList->Find(kTower)->SetGamePart(tower);
    for (auto [id, name] : {std::pair{kGoblin, "Goblin"}, std::pair{kOrc, "Orc"}}) {
      AddTestUnitDesc(id, name, GEDESC_UNIT_ALT);
      auto* part = new VehicleDesc;
      part->hitPoints = kGoblinHP;
      gpUnitTypeList->Find(id)->SetGamePart(part);
    }
    AddTestUnitDesc(kRock, "Rock", GEDESC_UNIT);
    spawner = Alloc(GEUNIT_KIND_VEHICLE, kScripted, 0, {200, 200});
    ASSERT_GT(spawner->GetAgentID(), 0);
  }
  void TearDown() override {
    RGSLairData::ClearLairs();
    RGSRnd_ResetTestHook();
    GameBuiltinsTest::TearDown();
  }

  // Run's outcome; both spawners leave the result as the interpreter gave it.
  static std::string Spawn(const char* builtin, std::initializer_list<GplType*> arguments) {
    auto call = BuiltinsTest::CallBuiltin(builtin, arguments);
    EXPECT_EQ(call->Result()->asGplAgentRef().GetID(), GplAgentRef::kNullAgentID);
    return Outcome(*call);
  }
  GplType* Me() const { return BuiltinsTest::Ref(spawner); }
  // The units of the type on the level, in list order.
  std::vector<GenUnit*> OfType(uint32_t type) {
    std::vector<GenUnit*> out;
    for (GenUnit* u : Units(GS_LIST_ALLUNITS))
      if (u->GetDescID() == type) out.push_back(u);
    return out;
  }
  // Placed on the free place nearest the point.
  static bool Near(GenUnit* unit, ZVPoint p) {
    return std::abs(unit->GetPos2D().x - p.x) + std::abs(unit->GetPos2D().y - p.y) <= 32;
  }
  ZVPoint Exit() const {
    ZVPoint p = spawner->GetPos2D();
    spawner->GetUnitExitPoint(&p);
    return p;
  }

  GSUnit* spawner = nullptr;
};

// Without lair data the name is used, at the spawner's exit point, for the
// spawner's player; a building starts as a site unless "maxhp" (in any case)
// fills it; list pairs enter the attributes, the hit points of a building
// replacing theirs.
TEST_F(SpawnTest, SpawnUnitWithoutLairDataUsesTheName) {
  struct Case {
    const char* keyword;
    int32_t hp;
    int32_t stage;  // -1: absent
  } cases[] = {
      {"", 1, -1}, {"MaxHP", kTowerHP, 1}, {"MAXHPX", 1, -1}, {"max", 1, -1}, {"cLeAr", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    for (GenUnit* old : OfType(kTower)) old->Dealloc();
    EXPECT_EQ(Spawn("SpawnUnit", {Me(), Str("tower"), Str(c.keyword), List({Int(ATTRIB_HP), Int(77)})}), "");
    const std::vector<GenUnit*> made = OfType(kTower);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetPlayer(), 0);
    EXPECT_TRUE(Near(made[0], Exit()));
    EXPECT_EQ(made[0]->GetAttribDef(ATTRIB_HP, 0), c.hp);
    EXPECT_EQ(made[0]->GetAttribDef(ATTRIB_CurrentStageBuilt, -1), c.stage);
  }
  EXPECT_EQ(Gold(0), kStartGold);  // free of cost

  // A mobile unit keeps a listed hit point value; the coordinate and player
  // arguments place it, and another player's unit has no parent.
  EXPECT_EQ(Spawn("SpawnUnit", {Me(), Str("Goblin"), Coord(320, 96), Int(1), List({Int(ATTRIB_HP), Int(7)})}), "");
  ASSERT_EQ(OfType(kGoblin).size(), 1u);
  GenUnit* goblin = OfType(kGoblin)[0];
  EXPECT_EQ(goblin->GetPlayer(), 1);
  EXPECT_TRUE(Near(goblin, {320, 96}));
  EXPECT_EQ(goblin->GetAttribDef(ATTRIB_HP, 0), 7);
  EXPECT_EQ(spawner->UnitContainers().Find(goblin, kGuildMembers), nullptr);
  // The spawner's own player: the spawner is the parent.
  EXPECT_EQ(Spawn("SpawnUnit", {Me(), Str("Goblin"), Int(1), Int(0), Str("MAXHP")}), "");
  ASSERT_EQ(OfType(kGoblin).size(), 2u);
  EXPECT_EQ(spawner->UnitContainers().Find(OfType(kGoblin)[1], kGuildMembers), OfType(kGoblin)[1]);
  EXPECT_EQ(OfType(kGoblin)[1]->GetAttribDef(ATTRIB_HP, 0), kGoblinHP);
}

// Each refusal by its exact message; nothing is made.
TEST_F(SpawnTest, SpawnUnitRefusals) {
  const std::pair<std::string, std::string> cases[] = {
      {Spawn("SpawnUnit", {Me(), Str("Tower"), List({Int(1), Int(2), Int(3)})}),
       "SpawnUnit() attribute list parameter contained an uneven #of entries"},
      {Spawn("SpawnUnit", {Me(), Str("Nobody")}),
       "SpawnUnit() could not make unit of type Nobody (could not find description) "},
      {Spawn("SpawnUnit", {Me(), Str("Rock")}),
       "SpawnUnit() could not make unit of type Rock (not a building or vehicle) "},
      {Spawn("SpawnUnit", {Me(), Str("Tower"), Int(8)}), "SpawnUnit() was given player number 8, outside 0-7 @-1"},
      {Spawn("SpawnUnit", {BuiltinsTest::RefID(GplAgentRef::kNullAgentID), Str("Tower")}),
       "SpawnUnit() was given a non-existent game-object as spawner @-1"},
  };
  for (const auto& [error, expected] : cases) EXPECT_EQ(error, expected);
  EXPECT_TRUE(OfType(kTower).empty());
  // An empty list is no error.
  EXPECT_EQ(Spawn("SpawnUnit", {Me(), Str("Tower"), List({})}), "");
  // Script points off the map reach the placement, which finds its own.
  for (const char* type : {"Tower", "Goblin"})
    for (auto [x, y] : {std::pair{-5000, 100}, std::pair{INT_MAX, INT_MIN}})
      EXPECT_EQ(Spawn("SpawnUnit", {Me(), Str(type), Coord(x, y)}), "") << type << " " << x;
  EXPECT_EQ(Spawn("SpawnGraveyard", {Me(), Str("Tower"), Coord(INT_MIN, INT_MAX)}), "");
}

// A lair with monsters chooses the type whatever the name, unless
// "override" names it; the draw is made either way (one draw more than the
// same spawn by a unit without lair data).
TEST_F(SpawnTest, LairDataChoosesUnlessOverridden) {
  GSUnit* plain = Alloc(GEUNIT_KIND_VEHICLE, kScripted, 0, {400, 400});
  EXPECT_EQ(Spawn("SpawnUnit", {BuiltinsTest::Ref(plain), Str("Goblin")}), "");
  const int32_t unitDraws = RGSRnd_DrawCount();
  for (GenUnit* old : OfType(kGoblin)) old->Dealloc();

  RGSLairData lair;
  lair.AddMonster(kOrc, 1);
  RGSLairData::GetLair(spawner->GetID()) = lair;
  EXPECT_EQ(Spawn("SpawnUnit", {Me(), Str("Goblin")}), "");
  EXPECT_EQ(OfType(kOrc).size(), 1u);
  EXPECT_TRUE(OfType(kGoblin).empty());

  RGSRnd_ResetTestHook();
  EXPECT_EQ(Spawn("SpawnUnit", {Me(), Str("Goblin"), Str("Override")}), "");
  EXPECT_EQ(RGSRnd_DrawCount(), unitDraws + 1);
  EXPECT_EQ(OfType(kGoblin).size(), 1u);
  EXPECT_EQ(OfType(kOrc).size(), 1u);

  // A drawn type without description is named by the argument.
  RGSLairData ghosts;
  ghosts.AddMonster(kGhost, 1);
  spawner->Dealloc();
  spawner = Alloc(GEUNIT_KIND_VEHICLE, kScripted, 0, {200, 200});
  RGSLairData::GetLair(spawner->GetID()) = ghosts;
  EXPECT_EQ(Spawn("SpawnUnit", {Me(), Str("Goblin")}),
            "SpawnUnit() could not make unit of type Goblin (could not find description) ");
}

// Off-map lairs spawn on the map edge they face (the placement then takes
// the free place nearest it), only what their data chose, whatever
// coordinate is given.
TEST_F(SpawnTest, OffMapLairSpawnsOnItsEdge) {
  GSUnit* south = Alloc(GEUNIT_KIND_VEHICLE, kScripted, 0, {-1002, 300});
  ASSERT_EQ(south->GetPos2D().x, -1002);
  EXPECT_EQ(Spawn("SpawnUnit", {BuiltinsTest::Ref(south), Str("Goblin"), Coord(100, 100)}),
            "SpawnUnit() could not find lair data for Nothing");
  EXPECT_TRUE(OfType(kGoblin).empty());

  RGSLairData data;
  data.AddMonster(kGoblin, 1);
  // Which half of the 640 x 640 map each edge lies in.
  const struct {
    int32_t x;
    bool (*onEdge)(ZVPoint);
  } edges[] = {
      {-1000, [](ZVPoint p) { return p.y < 160; }},
      {-1001, [](ZVPoint p) { return p.x >= 480; }},
      {-1002, [](ZVPoint p) { return p.y >= 480; }},
      {-1003, [](ZVPoint p) { return p.x < 160; }},
  };
  for (const auto& edge : edges) {
    for (GenUnit* old : OfType(kGoblin)) old->Dealloc();
    GSUnit* lair = Alloc(GEUNIT_KIND_VEHICLE, kScripted, 0, {edge.x, 300});
    RGSLairData::GetLair(lair->GetID()) = data;
    EXPECT_EQ(Spawn("SpawnUnit", {BuiltinsTest::Ref(lair), Str("ignored"), Coord(320, 320)}), "");
    ASSERT_EQ(OfType(kGoblin).size(), 1u);
    const ZVPoint at = OfType(kGoblin)[0]->GetPos2D();
    EXPECT_TRUE(edge.onEdge(at)) << edge.x << ": " << at.x << "," << at.y;
  }
}

// "INV" pairs give the new unit the quest item, indexed even though the
// pair already put it in the unit's attributes.
TEST_F(SpawnTest, InventoryPairsArePlacedForced) {
  const uint32_t other = ZVMakeID("KQU9");
  EXPECT_EQ(Spawn("SpawnUnit", {Me(), Str("Goblin"), List({Int(static_cast<int32_t>(kItem)), Int(0),
                                                             Int(static_cast<int32_t>(other)), Int(4)})}),
            "");
  ASSERT_EQ(OfType(kGoblin).size(), 1u);
  GenUnit* goblin = OfType(kGoblin)[0];
  QuestItemInventory* items = level->GetQuestItemInventory();
  EXPECT_EQ(items->ItemCount(kItem), 1);
  EXPECT_EQ(items->LocateItem(kItem, 0), goblin);
  EXPECT_EQ(items->ItemCount(other), 0);
  EXPECT_EQ(goblin->GetAttribDef(other, 0), 4);
}

// A graveyard takes the player's dead heroes; a type of the wrong kind is
// refused before the morgue is touched.
TEST_F(SpawnTest, SpawnGraveyardMovesTheMorgueOnlyWhenItBuilds) {
  players[0]->GetMorgue().AddHero(ZVString("Ulf"), kGoblin, 3);
  players[0]->GetMorgue().AddHero(ZVString("Ida"), kOrc, 5);
  struct Case {
    const char* type;
    std::string error;
  } refused[] = {
      {"Goblin", "SpawnGraveyard() called on a vehicle "},
      {"Rock", "SpawnGraveyard() could not make unit of type Rock (not a building or vehicle) "},
      {"Nobody", "SpawnGraveyard() could not make unit of type Nobody (could not find description) "},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(Spawn("SpawnGraveyard", {Me(), Str(c.type)}), c.error);
    EXPECT_EQ(players[0]->GetMorgue().GetBodys().entries(), 2u) << c.type;
    EXPECT_EQ(level->GetGraves()->GetCount(), 0);
  }

  EXPECT_EQ(Spawn("SpawnGraveyard", {Me(), Str("Tower"), Coord(320, 320)}), "");
  EXPECT_TRUE(players[0]->GetMorgue().GetBodys().isEmpty());
  ASSERT_EQ(level->GetGraves()->GetCount(), 1);
  const DeadHeroList& graves = level->GetGraves()->GetSomeDeadGuys(0);
  ASSERT_EQ(graves.entries(), 2u);
  EXPECT_EQ(graves[1].name, ZVString("Ida"));
  ASSERT_EQ(OfType(kTower).size(), 1u);
  GenUnit* yard = OfType(kTower)[0];
  EXPECT_EQ(yard->GetAttribDef(ATTRIB_GravesIndex, -1), 0);
  EXPECT_EQ(yard->GetAttribDef(ATTRIB_HP, 0), 1);
  EXPECT_EQ(yard->GetPos2D(), (ZVPoint{320, 320}));
  EXPECT_EQ(yard->GetPlayer(), 0);
}

class TitleTest : public SpawnTest {
 protected:
  GplType* Titled(const ZVString& title) {
    GplAgent& agent = Agent("Squire");
    agent.GetAttributePtr(ZVString("title"))->asSTRING() = title;
    return BuiltinsTest::RefID(agent.GetID());
  }
  static std::vector<int32_t> Ids(const GplValueList& list) {
    std::vector<int32_t> ids;
    for (const GplType* v : list) ids.push_back(const_cast<GplType*>(v)->asGplAgentRef().GetID());
    return ids;
  }
};

TEST_F(TitleTest, ListAndRemoveByTitleKeepOrder) {
  GplType* a = Titled("Guard");
  GplType* b = Titled("hero");
  GplType* c = Titled("Heroine");
  const int32_t ia = a->asGplAgentRef().GetID(), ib = b->asGplAgentRef().GetID(), ic = c->asGplAgentRef().GetID();
  GplType* d = Titled("HERO");
  const int32_t id = d->asGplAgentRef().GetID();
  GplType* agents = List({a, b, c, d});

  auto listed = BuiltinsTest::CallBuiltin("ListTitles", {agents, Str("Hero")});
  ASSERT_FALSE(listed->raised) << listed->error;
  EXPECT_EQ(Ids(listed->Result()->asLIST()), (std::vector<int32_t>{ib, id}));
  // Copies: the argument list is untouched.
  EXPECT_EQ(Ids(agents->asLIST()), (std::vector<int32_t>{ia, ib, ic, id}));
  EXPECT_NE(listed->Result()->asLIST().first(), b);
  listed.reset();

  GplType* three = List({Titled("Guard"), Titled("hero"), Titled("Cook")});
  const std::vector<int32_t> before = Ids(three->asLIST());
  GplType* second = three->asLIST()[1];
  auto removed = BuiltinsTest::CallBuiltin("RemoveTitles", {three, Str("HERO")});
  ASSERT_FALSE(removed->raised) << removed->error;
  ASSERT_EQ(removed->Result()->asLIST().entries(), 1u);
  EXPECT_EQ(removed->Result()->asLIST().first(), second);  // the value itself, moved
  EXPECT_EQ(Ids(three->asLIST()), (std::vector<int32_t>{before[0], before[2]}));

  // An element that is no agent stops the call with both lists whole.
  GplType* mixed = List({Titled("hero"), Int(5)});
  auto bad = BuiltinsTest::CallBuiltin("RemoveTitles", {mixed, Str("hero")});
  EXPECT_TRUE(bad->raised);
  EXPECT_EQ(mixed->asLIST().entries(), 2u);
  EXPECT_TRUE(bad->Result()->asLIST().isEmpty());
}

// Titles and searched texts of either width: a-z as A-Z, every other
// character as it is.
TEST_F(TitleTest, TitlesOfSixteenBitsMatchLikeAnyOther) {
  auto wide = [](const char* utf8) {
    ZVString text(utf8);
    text.fromUTF8();
    return text;
  };
  const ZVString titles[] = {wide("Ritter\u20ac"), ZVString("Ritter"), wide("RITTER\u20ac")};
  std::vector<int32_t> id;
  for (const ZVString& title : titles) id.push_back(Titled(title)->asGplAgentRef().GetID());
  // A call owns its arguments: each gets a list of its own.
  auto agents = [&] {
    return List({BuiltinsTest::RefID(id[0]), BuiltinsTest::RefID(id[1]), BuiltinsTest::RefID(id[2])});
  };
  auto text = [](const ZVString& title) {
    GplType* v = Str("");
    v->asSTRING() = title;
    return v;
  };
  const std::pair<ZVString, std::vector<int32_t>> cases[] = {
      {wide("ritter\u20ac"), {id[0], id[2]}}, {ZVString("rITTER"), {id[1]}}, {wide("Ritter\u20ad"), {}}};
  for (const auto& [title, ids] : cases) {
    auto listed = BuiltinsTest::CallBuiltin("ListTitles", {agents(), text(title)});
    ASSERT_FALSE(listed->raised) << listed->error;
    EXPECT_EQ(Ids(listed->Result()->asLIST()), ids) << Utf8(title);
  }
  GplType* all = agents();
  auto removed = BuiltinsTest::CallBuiltin("RemoveTitles", {all, text(wide("RiTtEr\u20ac"))});
  ASSERT_FALSE(removed->raised) << removed->error;
  EXPECT_EQ(Ids(removed->Result()->asLIST()), (std::vector<int32_t>{id[0], id[2]}));
  EXPECT_EQ(Ids(all->asLIST()), (std::vector<int32_t>{id[1]}));
}

TEST_F(SpawnTest, FillSpecialLairListNamesTheKnownTypes) {
  RGSLairData lair;
  lair.AddSpecialUnit(kGoblin);
  lair.AddSpecialUnit(kGhost);
  lair.AddSpecialUnit(kTower);
  RGSLairData::SetLair(spawner->GetID(), lair);
  GplType* names = List({Str("old")});
  auto call = BuiltinsTest::CallBuiltin("FillSpecialLairList", {Me(), names});
  ASSERT_FALSE(call->raised) << call->error;
  EXPECT_EQ(call->Result()->asINT(), 3);
  ASSERT_EQ(names->asLIST().entries(), 2u);
  EXPECT_EQ(names->asLIST()[0]->asSTRING(), ZVString("Goblin"));
  EXPECT_EQ(names->asLIST()[1]->asSTRING(), ZVString("Tower"));

  // A unit without lair data: an empty list and 0.
  GSUnit* plain = Alloc(GEUNIT_KIND_VEHICLE, kScripted, 0, {100, 100});
  GplType* list = List({Str("old")});
  auto none = BuiltinsTest::CallBuiltin("FillSpecialLairList", {BuiltinsTest::Ref(plain), list});
  EXPECT_EQ(none->Result()->asINT(), 0);
  EXPECT_TRUE(list->asLIST().isEmpty());
}

}  // namespace
