// The engine unit: its record, set-up through the level, the way out and
// copies.

#include <algorithm>

#include "unit_fixture.h"

namespace {

constexpr uint32_t kPeasant = ZVMakeID("PEAS");  // short name "Peasant": gets an agent
constexpr uint32_t kKnight = ZVMakeID("KNIG");   // short name "Knight": gets an agent
constexpr uint32_t kTree = ZVMakeID("TREE");     // subtype 0: never an agent

// Looks in a static record of identifiers instead of at a unit, so a test can ask about a unit
// after its pointer has gone stale. It tells whether the identifier was recorded, not how often.
bool Destroyed(uint32_t id) {
  const auto& d = TestUnit::sDestroyed;
  return std::find(d.begin(), d.end(), id) != d.end();
}

// A unit made outside any level, as the factory makes one; it must leave
// as a removed unit.
struct LooseUnit {
  LooseUnit() : unit(nullptr, GEUNIT_KIND_VEHICLE) {}
  // The destructor body runs before the member is destroyed, so the flag is set by the time
  // TestUnit's own destructor runs. Deleting a unit without it is fatal, as GenUnitDeathTest
  // checks.
  ~LooseUnit() { unit._ForceRemovedFlag(); }
  TestUnit unit;
};

// ---- the record

TEST(GenUnitRecord, ANewUnitStartsEmpty) {
  LooseUnit l;
  TestUnit& u = l.unit;
  EXPECT_EQ(u.GetID(), 0u);
  EXPECT_EQ(u.GetPlayer(), 0);
  EXPECT_EQ(u.GetType(), GEUNIT_KIND_VEHICLE);
  for (int32_t p = 0; p < 8; ++p) EXPECT_EQ(u.GetVisibilityPercentage(p), -1) << p;
  EXPECT_EQ(u.GetDirtyBits(), 1u);
  EXPECT_EQ(u.GetFlags(), 0u);
  GEDrawEffect effect;
  // Zeroed first, so the 0xFF expected below can only have been written by the call.
  effect.value = 0;
  EXPECT_TRUE(u.GetDrawEffectOverride(&effect));
  EXPECT_EQ(effect.value, 0x000000FFu);
  // Starts at -1 so that a zero must come from the list: the attribute is present with the value
  // 0, which differs from being absent.
  int32_t agent = -1;
  EXPECT_TRUE(u.Attributes().Find(0x00004541u, &agent));
  EXPECT_EQ(agent, 0);
  EXPECT_EQ(u.GetAgentID(), 0);
  EXPECT_EQ(u.GetIMG(), nullptr);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(u.GetOrderStack(i), nullptr);
  EXPECT_EQ(u.UnitContainers().Count(), 0);
}

TEST(GenUnitRecord, LocalOnlyAboveTheLastGlobalIdentifier) {
  // The boundary lies between 0x7FFFFFFE and 0x7FFFFFFF. The two values from 0x80000000 up would
  // be negative in a signed comparison and land on the wrong side, so the test must be unsigned.
  const struct {
    uint32_t id;
    bool local;
  } cases[] = {{0, false}, {1, false}, {0x7FFFFFFE, false}, {0x7FFFFFFF, true}, {0x80000000, true}, {0xFFFFFFFF, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    LooseUnit l;
    // No level hands out an identifier here, so it is written straight into the record.
    l.unit.Object().mUniqueID = c.id;
    EXPECT_EQ(l.unit.IsLocalOnly(), c.local);
    EXPECT_EQ(l.unit.CanHaveAI(), !c.local);
  }
}

TEST(GenUnitRecord, SetPlayerRedrawsOnlyOnAChange) {
  LooseUnit l;
  // A new unit already has player 0, so this call changes nothing and must leave the counter at 0.
  // The step to 3 then counts exactly one redraw.
  l.unit.SetPlayer(0);
  EXPECT_EQ(l.unit.invalidations, 0);
  l.unit.SetPlayer(3);
  EXPECT_EQ(l.unit.invalidations, 1);
  EXPECT_EQ(l.unit.GetPlayer(), 3);
}

TEST(GenUnitRecord, ClearingTheDrawEffectKeepsTheLevel) {
  LooseUnit l;
  GEDrawEffect e;
  // All three parts get values unlike their cleared ones, so the checks tell them apart: kind goes
  // from 0x12 to 0xFF, palette from 0x78 to 0, and level stays 0x3456.
  e.SetKind(0x12);
  e.SetLevel(0x3456);
  e.SetPalette(0x78);
  l.unit.SetDrawEffectOverride(e);
  l.unit.ClearDrawEffectOverride();
  GEDrawEffect out;
  l.unit.GetDrawEffectOverride(&out);
  EXPECT_EQ(out.GetKind(), 0xFFu);
  EXPECT_EQ(out.GetLevel(), 0x3456u);
  EXPECT_EQ(out.GetPalette(), 0u);
}

TEST(GenUnitRecord, AttributesAnswerTheStoredValueOrTheDefault) {
  LooseUnit l;
  // A stored 0 must not be taken for a missing attribute: GOLD answers 0 while WOOD, which was not
  // set, answers the default 7.
  l.unit.AlterAttribute(ZVMakeID("GOLD"), 0);
  EXPECT_EQ(l.unit.GetAttribDef(ZVMakeID("GOLD"), 7), 0);
  EXPECT_EQ(l.unit.GetAttribDef(ZVMakeID("WOOD"), 7), 7);
  ZVAttribList more;
  more.Insert(ZVMakeID("GOLD"), 5);
  more.Insert(ZVMakeID("WOOD"), 6);
  // The list form merges into what is there: GOLD is overwritten from 0 to 5 and WOOD is added
  // with 6.
  l.unit.AlterAttribute(more);
  EXPECT_EQ(l.unit.GetAttribDef(ZVMakeID("GOLD"), 7), 5);
  EXPECT_EQ(l.unit.GetAttribDef(ZVMakeID("WOOD"), 7), 6);
}

TEST(GenUnitRecord, DrawCallsUnderlayImageOverlayInOrder) {
  // Each override records its step in the tens and the argument it was given in the units, so one
  // vector checks both order and argument: with 4 the result is 14, 24, 34. The overrides ignore
  // the view, which is why a null one will do.
  struct Drawn : TestUnit {
    Drawn() : TestUnit(nullptr, 1) {}
    ~Drawn() override { _ForceRemovedFlag(); }
    void DrawUnderlay(GameView*, int32_t how) override { order.push_back(10 + how); }
    void DrawIMAG(GameView*, int32_t how) override { order.push_back(20 + how); }
    void DrawOverlay(GameView*, int32_t how) override { order.push_back(30 + how); }
    std::vector<int32_t> order;
  } u;
  u.Draw(nullptr, 4);
  EXPECT_EQ(u.order, (std::vector<int32_t>{14, 24, 34}));
  // The rectangle starts with nonzero sides, so a right side of 0 shows that the call clears its
  // output even though it answers false.
  ZVLRect r{1, 2, 3, 4};
  EXPECT_FALSE(u.GetOverlayEnclosingRect(&r));
  EXPECT_EQ(r.right, 0);
}

// Clearing the parent is allowed before the unit has an identifier.
TEST(GenUnitRecord, ClearingTheParentOfAnUnattachedUnitWorks) {
  LooseUnit l;
  // The unit's own identifier is still 0, so this parent equals it. Naming a unit as its own
  // parent is otherwise fatal (see FatalStopsNameTheirSource), so 0 has to be exempt from that
  // check.
  l.unit.SetParentID(0);
  EXPECT_EQ(l.unit.GetParentID(), 0u);
  l.unit.SetParentID(5);
  EXPECT_EQ(l.unit.GetParentID(), 5u);
}

using GenUnitDeathTest = UnitLevelTest;

TEST_F(GenUnitDeathTest, FatalStopsNameTheirSource) {
  DescBuilder::Unit(kTree, "Tree", 0);
  // The statement of a death test runs in a child process, so the units allocated in these blocks
  // do not appear in this process's level. The text is matched against what the child writes to
  // the error stream before it dies.
  EXPECT_DEATH(
      {
        TestUnit* u = Alloc(kTree);
        u->SetParentID(u->GetID());
      },
      "file ge_unit");
  EXPECT_DEATH(delete Alloc(kTree), "file unitalloc");  // not marked removed
  EXPECT_DEATH(
      {
        TestUnit* u = Alloc(kTree);
        u->_ForceRemovedFlag();
        u->SetAgentID(12);  // still holds an agent
        delete u;
      },
      "file unitalloc");
}

// ---- allocation through the level

using UnitAllocTest = UnitScriptTest;

TEST_F(UnitAllocTest, AllocationAttachesSetsUpAndGreetsTheUnit) {
  UnitDesc_Engine& d = DescBuilder::Unit(kPeasant, "Peasant");
  d.SetFootprint({0, 0, 32, 32}, {0, 0, 2, 2});
  // Of the two flags passed in, GEUNIT_REMOVED is dropped and GEUNIT_DETACHED kept; the allocation
  // adds GEUNIT_GLOBAL_ID when it chooses the identifier.
  TestUnit* u = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, GEUNIT_REMOVED | GEUNIT_DETACHED, {48, 80}, 2);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetFlags(), GEUNIT_DETACHED | GEUNIT_GLOBAL_ID);
  EXPECT_EQ(u->GetID(), 1u);
  EXPECT_EQ(u->GetLevel(), level.get());
  EXPECT_EQ(u->GetDescPtr(), gpUnitTypeList->Find(kPeasant));
  EXPECT_EQ(u->GetPlayer(), 2);
  // World units over 32 in 16.16 are a shift by 16 - 5 = 11: 48 becomes 98304, or 1.5 cells, and
  // 80 becomes 163840, or 2.5.
  EXPECT_EQ(u->GetRelativePos().x.v, 48 << 11);
  EXPECT_EQ(u->GetRelativePos().y.v, 80 << 11);
  // The grid steps by 16 world units, half a map cell: 48 / 16 = 3 and 80 / 16 = 5. The two by two
  // footprint from there covers columns 3 to 4 and rows 5 to 6, so (4, 6) is taken and (5, 6) is
  // free.
  EXPECT_EQ(u->GetGridPos().x, 3);
  EXPECT_EQ(u->GetGridPos().y, 5);
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(4, 6), u);
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(5, 6), nullptr);
  // The agent is made and greeted once, with the unit's reference.
  ASSERT_NE(u->GetAgentID(), 0);
  EXPECT_EQ(sBirths, std::vector<int32_t>{u->GetAgentID()});
  ASSERT_NE(Agent(u->GetAgentID()), nullptr);
  EXPECT_EQ(Agent(u->GetAgentID())->GameObjectID(), 1);
  // Lists: all units and vehicles; no player sees it yet.
  EXPECT_EQ(level->FindUnitID(1), u);
  EXPECT_EQ(level->UnitList(1)->FindID(1), u);
  EXPECT_EQ(level->UnitList(0)->FindID(1), nullptr);
  for (uint32_t p = 8; p < 16; ++p) EXPECT_EQ(level->UnitList(p)->FindID(1), nullptr) << p;
  EXPECT_GE(u->invalidations, 1);
}

TEST_F(UnitAllocTest, AnUnknownDescriptionGivesNullAndTheHalfMadeUnitGoes) {
  EXPECT_EQ(Alloc(kKnight), nullptr);
  EXPECT_EQ(level->emptyAllocs, 1);
  // The recorded identifier is 0: the unit was destroyed before it was given one, so a failed
  // allocation uses up no number.
  EXPECT_EQ(TestUnit::sDestroyed, std::vector<uint32_t>{0u});
  EXPECT_EQ(level->UnitList()->Size(), 0);
  EXPECT_TRUE(sBirths.empty());
  // The description is supplied this time, so the null answer can only come from the level's
  // refusal.
  level->refuse = true;
  DescBuilder::Unit(kKnight, "Knight");
  EXPECT_EQ(Alloc(kKnight), nullptr);
}

TEST_F(UnitAllocTest, IdentifiersComeFromTheRangeTheFlagsOrDescriptionAsk) {
  DescBuilder::Unit(kPeasant, "Peasant");
  DescBuilder::Unit(kKnight, "Knight", GEDESC_UNIT, CommonUnitDesc_Engine::kAllocateLocalID);
  const struct {
    const char* name;
    uint32_t desc;
    int32_t flags;
    uint32_t given;
    uint32_t id;
    uint32_t idFlags;
  } cases[] = {
      {"global", kPeasant, 0, 0, 1, GEUNIT_GLOBAL_ID},
      {"local by flag", kPeasant, GEUNIT_LOCAL_ID, 0, 0x80000000u, GEUNIT_LOCAL_ID},
      {"local by description", kKnight, 0, 0, 0x80000001u, GEUNIT_LOCAL_ID},
      {"global flag wins over the description", kKnight, GEUNIT_GLOBAL_ID, 0, 2, GEUNIT_GLOBAL_ID},
      {"given, flags untouched", kKnight, 0, 0x55, 0x55, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestUnit* u = Alloc(c.desc, GEUNIT_KIND_VEHICLE, c.flags, {48, 48}, 0, c.given);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->GetID(), c.id);
    EXPECT_EQ(u->GetFlags() & (GEUNIT_LOCAL_ID | GEUNIT_GLOBAL_ID), c.idFlags);
    EXPECT_EQ(level->FindUnitID(c.id), u);
    // A local-only unit never gets an agent.
    EXPECT_EQ(u->GetAgentID() != 0, c.id <= kLastGlobalUnitID);
  }
}

TEST_F(UnitAllocTest, EngineFlagsSetGridAndOverheadFlags) {
  const struct {
    uint32_t engine;
    uint32_t flags;
  } cases[] = {{0, 0},
               {CommonUnitDesc_Engine::kDontBlockOtherUnits, GEUNIT_OFF_GRID},
               {CommonUnitDesc_Engine::kNotVisibleInOverheadGameView, GEUNIT_HIDDEN_OVERHEAD}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engine);
    DescBuilder::Unit(kTree, "Tree", 0, c.engine).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    TestUnit* u = Alloc(kTree, GEUNIT_KIND_TERRAIN_FEATURE);
    EXPECT_EQ(u->GetFlags() & (GEUNIT_OFF_GRID | GEUNIT_HIDDEN_OVERHEAD), c.flags);
    // Only GEUNIT_OFF_GRID keeps the unit out of the path grid; a unit hidden in the overhead view
    // still occupies its place.
    EXPECT_EQ(level->GetPathGrid()->GetGridUnit(3, 3) == u, c.flags != GEUNIT_OFF_GRID);
    // Clears the grid place and lets go of the description before the next pass registers another
    // under the same identifier.
    u->Dealloc();
  }
}

TEST_F(UnitAllocTest, TheFirstMovementEntryGivesTheTypeAndType4RaisesTheHeight) {
  const struct {
    uint32_t type;
    double minHeight, offset;
    double z;  // cell units; the terrain is flat at 0
  } cases[] = {{7, 2, 1, 0}, {4, 2, 1, 2}, {4, 1, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    UnitDesc_Engine& d = DescBuilder::Unit(kPeasant, "Peasant");
    GameDescData* move = DescBuilder::Movement(d, 0, c.type, c.minHeight, c.offset);
    TestUnit* u = Alloc(kPeasant);
    EXPECT_EQ(u->GetMovementType(), c.type);
    EXPECT_EQ(u->GetMovementDesc(), move);
    EXPECT_EQ(u->GetRelativePos().z.v, static_cast<int32_t>(c.z * 65536));
    u->Dealloc();  // before its description is replaced
  }
  DescBuilder::Unit(kTree, "Tree", 0);
  EXPECT_EQ(Alloc(kTree)->GetMovementType(), 0u);  // no movement entries for subtype 0
}

TEST_F(UnitAllocTest, AgentsFollowTheNoAgentFlagUnlessForced) {
  DescBuilder::Unit(kPeasant, "Peasant");
  TestUnit* u = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, GEUNIT_NO_AI);
  EXPECT_FALSE(u->CanHaveAI());
  EXPECT_EQ(u->GetAgentID(), 0);
  EXPECT_TRUE(sBirths.empty());
  // True does not mean that an agent was made: the call also succeeds when the unit may not have
  // one. Test GetAgentID for that.
  EXPECT_TRUE(u->SetupAI(false));
  EXPECT_EQ(u->GetAgentID(), 0);
  EXPECT_TRUE(u->SetupAI(true));
  EXPECT_NE(u->GetAgentID(), 0);
  // With agents switched off nothing is made, forced or not.
  TestUnit* v = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, GEUNIT_NO_AI);
  GplAI::classState |= GplAI::AI_AGENTS_DISABLED;
  EXPECT_TRUE(v->SetupAI(true));
  EXPECT_EQ(v->GetAgentID(), 0);
  // The state is static, shared beyond this level, so the bit has to be taken out again.
  GplAI::classState &= ~GplAI::AI_AGENTS_DISABLED;
}

// When a level starts, units that may have an agent and have none get one
// and are greeted; the others are left alone.
TEST_F(UnitAllocTest, StartingTheLevelGivesAgentsToUnitsWithout) {
  DescBuilder::Unit(kPeasant, "Peasant");
  // Switching agents off during allocation is how a unit that may have an agent ends up without
  // one. The second unit lacks one because of its flag, and the third is made normally.
  GplAI::classState |= GplAI::AI_AGENTS_DISABLED;
  TestUnit* free = Alloc(kPeasant);
  TestUnit* barred = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, GEUNIT_NO_AI);
  GplAI::classState &= ~GplAI::AI_AGENTS_DISABLED;
  TestUnit* greeted = Alloc(kPeasant);
  ASSERT_EQ(sBirths.size(), 1u);
  level->SetupUnitAI(false);
  EXPECT_NE(free->GetAgentID(), 0);
  EXPECT_EQ(barred->GetAgentID(), 0);
  // The births are in order of greeting. The third unit's agent appears once, at the front, so
  // starting the level did not greet it again.
  EXPECT_EQ(sBirths, (std::vector<int32_t>{greeted->GetAgentID(), free->GetAgentID()}));
}

// ---- the way out

using UnitDeallocTest = UnitScriptTest;

TEST_F(UnitDeallocTest, DeallocTakesChildrenAlongAndLinksApart) {
  DescBuilder::Unit(kPeasant, "Peasant").SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  DescBuilder::Unit(kTree, "Tree", 0);
  TestUnit* a = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, 0, {80, 80});
  TestUnit* k1 = Alloc(kTree);
  TestUnit* k2 = Alloc(kTree);
  TestUnit* b = Alloc(kTree);
  TestUnit* c = Alloc(kTree);
  // Identifiers and the agent number are saved beforehand because a, k1 and k2 are destroyed by
  // the Dealloc below and their pointers must not be used after it.
  const uint32_t ids[] = {a->GetID(), k1->GetID(), k2->GetID(), b->GetID(), c->GetID()};
  // Lists 1 and 2 hold children: adding to them makes a the parent, and they go when it goes. List
  // 100 is a plain link, mirrored in the other unit's 101, so b and c survive with those entries
  // removed.
  a->UnitContainers().Add(k1, a, 1);
  a->UnitContainers().Add(k2, a, 2);
  a->UnitContainers().Add(b, a, 100);
  c->UnitContainers().Add(a, c, 100);  // a is in c's 100, c in a's 101
  ASSERT_EQ(k1->GetParentID(), ids[0]);
  const int32_t agent = a->GetAgentID();
  ASSERT_NE(agent, 0);
  ASSERT_EQ(level->GetPathGrid()->GetGridUnit(5, 5), a);

  a->Dealloc();
  EXPECT_EQ(sDeletes, std::vector<int32_t>{agent});
  EXPECT_EQ(Agent(agent), nullptr);
  for (uint32_t id : {ids[0], ids[1], ids[2]}) {
    EXPECT_TRUE(Destroyed(id)) << id;
    EXPECT_EQ(level->FindUnitID(id), nullptr) << id;
  }
  for (uint32_t id : {ids[3], ids[4]}) EXPECT_FALSE(Destroyed(id)) << id;
  EXPECT_EQ(b->UnitContainers().FindListPtr(101)->Count(), 0);
  EXPECT_EQ(c->UnitContainers().FindListPtr(100)->Count(), 0);
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(5, 5), nullptr);
  // Goes through the level's lists one by one, since a list that still held the unit would hand
  // out a dangling pointer.
  for (auto it = level->ObjLists()->Begin(); it != level->ObjLists()->End(); ++it)
    EXPECT_EQ((*it)->FindID(ids[0]), nullptr) << (*it)->GetID();
}

TEST_F(UnitDeallocTest, TheRemoveListDeallocatesAtTheEndOfTheTick) {
  DescBuilder::Unit(kPeasant, "Peasant");
  TestUnit* a = Alloc(kPeasant);
  TestUnit* b = Alloc(kPeasant);
  const uint32_t bid = b->GetID();
  // a takes b with it when it goes: the list copes with units leaving
  // while it is worked off.
  a->onDealloc = [this, bid](TestUnit*) {
    // b is not queued when the work starts; this adds it while a is being deallocated, and the
    // same DeallocRemoveList call must still reach it. It is looked up by identifier so that a
    // unit already gone gives null.
    if (GenUnit* other = level->FindUnitID(bid)) other->MarkForRemoval();
  };
  a->MarkForRemoval();
  a->MarkForRemoval();  // once only
  EXPECT_TRUE(a->IsRemoved());
  EXPECT_EQ(level->RemoveList().entries(), 1u);
  EXPECT_EQ(level->FindUnitID(1), a);  // still there until the tick ends
  level->DeallocRemoveList();
  EXPECT_EQ(TestUnit::sDestroyed, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(sDeletes.size(), 2u);
  EXPECT_EQ(level->UnitList()->Size(), 0);
}

// The agents are cut off, not deleted: no script runs while the level goes.
TEST_F(UnitDeallocTest, TheLevelTakesItsUnitsAlongWhenItGoes) {
  DescBuilder::Unit(kPeasant, "Peasant");
  const int32_t agent = Alloc(kPeasant)->GetAgentID();
  TestUnit* queued = Alloc(kPeasant);
  // This unit is both in the level's lists and on the remove list, yet must be destroyed once: two
  // units give two records.
  queued->MarkForRemoval();
  level.reset();
  EXPECT_EQ(TestUnit::sDestroyed.size(), 2u);
  EXPECT_TRUE(sDeletes.empty());
  // The agent object outlives the level, but its unit reference is reset to 0 so that it no longer
  // names a destroyed unit.
  ASSERT_NE(Agent(agent), nullptr);
  EXPECT_EQ(Agent(agent)->GameObjectID(), 0);
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_ACTIVE));
}

// ---- copies

using UnitCopyTest = UnitScriptTest;

TEST_F(UnitCopyTest, ACopyTakesTheRecordAndAttributesButNoLevel) {
  DescBuilder::Unit(kPeasant, "Peasant");
  TestUnit* u = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, 0, {48, 80}, 3);
  u->AlterAttribute(ZVMakeID("GOLD"), 9);
  auto* copy = static_cast<TestUnit*>(u->Copy());
  EXPECT_EQ(copy->GetLevel(), nullptr);
  EXPECT_EQ(copy->GetID(), u->GetID());
  EXPECT_EQ(copy->GetRelativePos(), u->GetRelativePos());
  EXPECT_EQ(copy->GetGridPos().x, 3);
  EXPECT_EQ(copy->GetPlayer(), 3);
  EXPECT_EQ(copy->GetFlags(), u->GetFlags());
  EXPECT_EQ(copy->GetDescPtr(), u->GetDescPtr());
  EXPECT_EQ(copy->GetAttribDef(ZVMakeID("GOLD"), 0), 9);
  // The original's agent goes along with the rest; no new one, no greeting.
  EXPECT_EQ(copy->GetAgentID(), u->GetAgentID());
  EXPECT_EQ(sBirths.size(), 1u);
  // The copy carries the number of an agent that belongs to the original. It is cleared, not
  // deleted with DeleteAI, which would take the original's agent; left in place, it would make the
  // delete below fatal.
  copy->SetAgentID(0);
  copy->_ForceRemovedFlag();
  delete copy;
}

TEST_F(UnitCopyTest, WithoutAnAgentTheCopyGetsOneAndIsGreeted) {
  DescBuilder::Unit(kPeasant, "Peasant");
  TestUnit* u = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, GEUNIT_NO_AI);
  ASSERT_EQ(u->GetAgentID(), 0);
  GenUnit* copy = u->Copy();
  EXPECT_EQ(u->GetAgentID(), 0);
  const int32_t agent = copy->GetAgentID();
  ASSERT_NE(agent, 0);
  EXPECT_EQ(sBirths, std::vector<int32_t>{agent});
  EXPECT_EQ(Agent(agent)->GetUnitPtr(), copy);
  // This agent was made for the copy, so here it is really deleted. The caller owns a copy and
  // must release its agent and mark it removed before deleting it.
  copy->DeleteAI();
  copy->_ForceRemovedFlag();
  delete copy;
}

TEST_F(UnitCopyTest, RestoringRebuildsWhatALoadDoesNotStore) {
  UnitDesc_Engine& d = DescBuilder::Unit(kPeasant, "Peasant", GEDESC_UNIT, CommonUnitDesc_Engine::kDontBlockOtherUnits);
  GameDescData* walk = DescBuilder::Movement(d, 0, 3);
  GameDescData* fly = DescBuilder::Movement(d, 1, 5);
  TestUnit* u = Alloc(kPeasant, GEUNIT_KIND_VEHICLE, GEUNIT_NO_AI);
  const struct {
    uint32_t stored;
    uint32_t type;
    GameDescData* desc;
  } cases[] = {{0, 3, walk}, {5, 5, fly}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Puts the record in the state it has after a load: no description pointer, no grid flag and
    // just the stored movement type. Type 0 falls back to the first movement entry, 3, while 5
    // must find the second entry and its description.
    u->Object().mpDesc = nullptr;
    u->Object().mFlags &= ~GEUNIT_OFF_GRID;
    u->Object().mMovementType = c.stored;
    // The counter runs on from pass to pass, so it is compared with its value just before the
    // call.
    const int32_t recalcs = u->rectRecalcs;
    EXPECT_EQ(u->_RestoreCalculatedData(), 1);
    EXPECT_EQ(u->GetDescPtr(), gpUnitTypeList->Find(kPeasant));
    EXPECT_TRUE(u->GetFlags() & GEUNIT_OFF_GRID);
    EXPECT_EQ(u->GetMovementType(), c.type);
    EXPECT_EQ(u->GetMovementDesc(), c.desc);
    EXPECT_GT(u->rectRecalcs, recalcs);
  }
  // With no description under this identifier, both calls report failure by returning 0 instead of
  // stopping the program.
  u->Object().mDescID = ZVMakeID("GONE");
  EXPECT_EQ(u->_RestoreCalculatedData(), 0);
  EXPECT_EQ(u->SetupIMAG(0), 0);
  // Put back so that the unit names an existing description again when the level is taken down.
  u->Object().mDescID = kPeasant;
}

}  // namespace
