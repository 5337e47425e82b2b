// The engine's messages on their frame: which unit command, order or
// player change each one gives, sent through the manager.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "allocmessage.h"
#include "alterattributemessage.h"
#include "ge_player.h"
#include "log_capture.h"
#include "msgtest_fixture.h"
#include "orders_fake.h"
#include "playerresourcemessage.h"
#include "unit_fixture.h"
#include "unitmessages.h"

namespace enginedecoders_test {

using Handle = UseCountedHandle<Message>;

constexpr uint32_t kWalker = ZVMakeID("WALK");
constexpr uint32_t kGold = ZVMakeID("GOLD");
constexpr uint32_t kHealth = ZVMakeID("HLTH");

// Notes the halts it is given.
struct HaltingUnit : TestUnit {
  using TestUnit::TestUnit;
  // Records the call instead of halting, agentID first and info second, so a test can compare the
  // whole list of calls.
  void Halt(uint32_t agentID, int32_t info) override { halts.push_back({agentID, info}); }
  std::vector<std::pair<uint32_t, int32_t>> halts;
};

// Makes a HaltingUnit whatever the kind, which the static_cast in Walker relies on. The count in
// emptyAllocs lets a test prove that exactly one unit was made.
struct HaltingLevel : TestLevel {
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override {
    ++emptyAllocs;
    return new HaltingUnit(this, kind);
  }
};

class EngineDecoderTest : public UnitLevelTest {
 protected:
  // The base class sets up first, then its level is replaced by a HaltingLevel. Whatever keeps a
  // pointer to the level, the GPL host and the manager, must therefore be given the new one after
  // the reset.
  void SetUp() override {
    UnitLevelTest::SetUp();
    level.reset(new HaltingLevel);
    GE_GplHost::SetServerLevel(level.get());
    DescBuilder::Unit(kWalker, "Walker", GEDESC_UNIT, CommonUnitDesc_Engine::kBlockGroundUnits)
        .SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    // The processor writes through this pointer into the fixture's own vector, so TearDown deletes
    // the processor while the vector still exists.
    GE_OrderProcessor::SetInstance(new RecordingOrderProcessor(&orders));
    manager = std::make_unique<TestMessageManager>(0, std::vector<uint32_t>{0}, 1);
    manager->SetLevel(level.get());
    InitMessageManagerInstance(manager.get());
  }
  // Undoes SetUp from the end: the global pointer is cleared before the manager behind it is
  // destroyed, and the base class, which deals with the level, comes last.
  void TearDown() override {
    gpMessageManagerInstance = nullptr;
    manager.reset();
    GE_OrderProcessor::DeleteInstance();
    UnitLevelTest::TearDown();
  }

  // What the sends ask for, executed on its frame.
  void Run(const std::function<void()>& sends) {
    // The sends run inside the first frame, and the next frame is run too before the caller looks
    // at results. Advancing by 2 keeps frame numbers from repeating: the first Run uses frames 0
    // and 1, the second 2 and 3.
    manager->RunFrame(frame, sends);
    manager->RunFrame(frame + 1);
    frame += 2;
  }
  HaltingUnit* Walker(ZVPoint at = {48, 48}) { return static_cast<HaltingUnit*>(Alloc(kWalker, GEUNIT_KIND_VEHICLE, 0, at)); }
  // The identifier of a unit that was and is no more.
  uint32_t GoneID() {
    // Placed at 200, 200, away from the units the tests put at 48 and 96. The identifier is read
    // before Dealloc, because the pointer must not be used afterwards.
    GenUnit* u = Walker({200, 200});
    const uint32_t id = u->GetID();
    u->Dealloc();
    return id;
  }
  // Builds the expected record. The fourth member is always null, and args must stand in the order
  // in which the order call takes them, not in that of the Send function.
  RecordedOrder Order(const char* function, GenUnit* unit, GenUnit* other, ZVPoint point, std::vector<int64_t> args) {
    return RecordedOrder{function, unit, other, nullptr, point, std::move(args)};
  }

  std::vector<RecordedOrder> orders;
  std::unique_ptr<TestMessageManager> manager;
  // The next unused frame number; Run alone moves it on.
  int32_t frame = 0;
};

// Distinct numbers, so a swap shows: 7 the script, 0x40 the info, 3 and 9
// the ranges, 5 the action, 2 the action part.
TEST_F(EngineDecoderTest, UnitCommandsGiveTheirOrdersOrNothing) {
  HaltingUnit* unit = Walker();
  HaltingUnit* target = Walker({96, 96});
  const uint32_t gone = GoneID();
  GE_Level* l = level.get();
  const ZVPoint at{160, 96};
  // Cases with a vanished unit build their message by hand, since the Send functions take live
  // pointers and not identifiers. A vanished target cancels a follow, but a vanished building
  // still gives an enter order with a null target. The arguments for a follow with action are
  // part, action, script and info, {2, 5, 7, 0x40}; a plain action expects 0 in the first place
  // although 2 was sent.
  const struct {
    const char* name;
    std::function<void()> send;
    // Holds one order or none; an empty vector means that no order may be given at all.
    std::vector<RecordedOrder> last;  // the last order asked for, if any
  } cases[] = {
      {"follow unit with action",
       [&] { SendFollowUnitWithAction(l, unit, 7, target, 5, 0x40, 2); },
       {Order("GiveOrder_FollowUnitWithAction", unit, target, {}, {2, 5, 7, 0x40})}},
      {"follow unit", [&] { SendFollowUnit(l, unit, 7, target, 3, 9, 0x40); },
       {Order("GiveOrder_FollowUnit", unit, target, {}, {3, 9, 7, 0x40})}},
      {"follow path", [&] { SendFollowPath(l, unit, 7, at, 3, 0x40); },
       {Order("GiveOrder_FollowPath", unit, nullptr, at, {3, 7, 0x40})}},
      {"follow a vanished target",
       [&] { gpMessageManagerInstance->SendMessage(new MoveMessage(unit->GetID(), 7, gone, at, 3, 9, 0, 0x40, 0)); },
       {}},
      {"move a vanished unit",
       [&] { gpMessageManagerInstance->SendMessage(new MoveMessage(gone, 7, 0, at, 3, 9, 0, 0x40, 0)); },
       {}},
      {"action without target", [&] { SendAction(l, unit, 7, 5, nullptr, at, 0x40, 2); },
       {Order("GiveOrder_Action", unit, nullptr, at, {0, 5, 7, 0x40})}},
      {"action on a target", [&] { SendAction(l, unit, 7, 5, target, at, 0x40, 2); },
       {Order("GiveOrder_Action", unit, target, at, {0, 5, 7, 0x40})}},
      {"enter a vanished building",
       [&] { gpMessageManagerInstance->SendMessage(new EnterBuildingMessage(unit->GetID(), 7, gone, 0x40)); },
       {Order("GiveOrder_EnterBuilding", unit, nullptr, {}, {7, 0x40})}},
      {"enter a building", [&] { SendEnterBuilding(l, unit, 7, target, 0x40); },
       {Order("GiveOrder_EnterBuilding", unit, target, {}, {7, 0x40})}},
      {"exit building", [&] { SendExitBuilding(l, unit, 7, 0x40); },
       {Order("GiveOrder_ExitBuilding", unit, nullptr, {}, {7, 0x40})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this an order left by the case before could satisfy the check below.
    orders.clear();
    Run(c.send);
    // An empty expectation demands silence. Otherwise the last order alone is compared, so earlier
    // ones in the same run are tolerated, and the test for an empty vector comes first because
    // back() on one is undefined.
    if (c.last.empty())
      EXPECT_TRUE(orders.empty());
    else if (!orders.empty())
      EXPECT_EQ(orders.back(), c.last[0]);
    else
      ADD_FAILURE() << "no order";
  }
}

// The test manager notes halts itself; the engine's decoder is called here.
TEST_F(EngineDecoderTest, HaltReachesALiveUnitOnly) {
  HaltingUnit* unit = Walker();
  // The qualified name bypasses the virtual override and runs the engine's own decoder at once,
  // with no frame in between.
  manager->MessageManager::DecodeHaltMessage(Handle(new HaltMessage(unit->GetID(), 7, 0x40)));
  // Uses agent 8 instead of 7, so a halt that wrongly got through would show as a second,
  // different entry.
  manager->MessageManager::DecodeHaltMessage(Handle(new HaltMessage(GoneID(), 8, 0x40)));
  const std::vector<std::pair<uint32_t, int32_t>> expected = {{7, 0x40}};
  EXPECT_EQ(unit->halts, expected);
}

// The new unit is asked for on the very cell the first one holds, so it has to move aside. The
// second half follows two deallocations: one of a unit already on the remove list, one of a unit
// that is not.
TEST_F(EngineDecoderTest, AllocUnitTakesTheNearestFreeCellAndDeallocSparesARemovedUnit) {
  HaltingUnit* first = Walker({48, 48});
  ASSERT_NE(first, nullptr);
  level->CreatePlayer(2);
  const int32_t before = level->emptyAllocs;
  AllocUnit(level.get(), GEUNIT_KIND_VEHICLE, kWalker, 0, 0, ZVPoint{48, 48}, 2, 99);
  EXPECT_EQ(level->emptyAllocs, before + 1);
  // Relies on identifiers being handed out in sequence: no other unit is made in between, which
  // the count above confirms.
  GenUnit* second = level->FindUnitID(first->GetID() + 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Object().mFlags & (GEUNIT_REMOVED | GEUNIT_DEAD), 0u);
  EXPECT_EQ(second->GetPlayer(), 2);
  EXPECT_NE(second->GetGridPos(), first->GetGridPos());
  // Together with the inequality above, this allows just the eight cells around the first unit,
  // diagonals included.
  EXPECT_EQ(std::abs(second->GetGridPos().x - first->GetGridPos().x) <= 1 &&
                std::abs(second->GetGridPos().y - first->GetGridPos().y) <= 1,
            true);

  // Marked removed in this frame: the level's clean-up deletes it, once.
  level->AddToRemoveList(second);
  // Read now, because the unit is deleted by the time its identifier is compared below.
  const uint32_t secondID = second->GetID();
  manager->MessageManager::DecodeDeallocUnitMessage(Handle(new DeallocUnitMessage(secondID, 0)));
  // The message must leave a unit on the remove list alone; deleting it here would make
  // DeallocRemoveList touch it a second time.
  EXPECT_TRUE(TestUnit::sDestroyed.empty());
  level->DeallocRemoveList();
  EXPECT_EQ(TestUnit::sDestroyed, std::vector<uint32_t>{secondID});

  // The first unit is on no list, so this message destroys it directly, without a clean-up call.
  manager->MessageManager::DecodeDeallocUnitMessage(Handle(new DeallocUnitMessage(first->GetID(), 0)));
  EXPECT_EQ(level->FindUnitID(TestUnit::sDestroyed.back()), nullptr);
  // One entry for each unit: a double deletion would make it three.
  EXPECT_EQ(TestUnit::sDestroyed.size(), 2u);
}

// A delta whose result leaves the bounds is dropped whole: 90 + 20 = 110 is over 100, so 90 stays.
// Bounds that are equal switch the check off, which is how 10 - 25 can reach -15.
TEST_F(EngineDecoderTest, BoundedDeltasApplyWholeOrNotAtAll) {
  const struct {
    int32_t lower, upper;
    bool present;
    int32_t start, delta, result;
  } cases[] = {
      {0, 0, true, 10, -25, -15},   // equal bounds: none
      {0, 100, true, 90, 20, 90},   // past the upper bound: dropped, not clamped
      {0, 100, true, 90, 10, 100},  // on the bound
      {0, 100, false, 0, 30, 30},   // a missing attribute counts as 0
      {5, 100, false, 0, 3, 0},     // ... and stays missing when dropped
      {-50, -10, true, -5, -20, -25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.delta));
    HaltingUnit* unit = Walker();
    // Rows marked false leave the attribute unset, so the delta starts from the default of 0.
    if (c.present) unit->AlterAttribute(kHealth, c.start);
    const LongPoint bounds{c.lower, c.upper};
    Run([&] { SendAlterAttributeDelta(level.get(), unit, kHealth, c.delta, &bounds); });
    // The default of 0 is returned for an unset attribute, so the row 0 + 3 with lower bound 5
    // reads 0 where a stored result would read 3.
    EXPECT_EQ(unit->GetAttribDef(kHealth, 0), c.result);
    // The next case puts its walker on the same default point, so this one is removed first.
    unit->Dealloc();
  }
  // The whole list is set; a unit that is gone takes nothing.
  HaltingUnit* unit = Walker();
  // Starts at 1 so that setting and adding differ: the list's 4 must give 4, not 5.
  unit->AlterAttribute(kGold, 1);
  ZVAttribList list;
  list.Insert(kGold, 4);
  list.Insert(kHealth, -2);
  // Both messages travel in the same run, so the one for the vanished unit must neither fail nor
  // disturb the one beside it.
  Run([&] {
    SendAlterAttribute(level.get(), unit, &list);
    gpMessageManagerInstance->SendMessage(new AlterAttributeMessage(GoneID(), list));
  });
  EXPECT_EQ(unit->GetAttribDef(kGold, 0), 4);
  EXPECT_EQ(unit->GetAttribDef(kHealth, 0), -2);
}

TEST_F(EngineDecoderTest, PlayerResourcesAndDictionary) {
  GE_Player* player = level->CreatePlayer(1);
  player->Earn(kGold, 100);
  // Differs from the key sent below in its first letter's case alone. Two entries at the end prove
  // that keys are case-sensitive; a match would have overwritten "old".
  player->GetDictionary().Set(ZVString("Name"), ZVString("old"));

  // Spending 30 of 100 leaves 70, and earning works for a resource the player never held. The null
  // level is fine because SendAlterPlayerDictionaryMessage does not use that parameter.
  Run([] {
    SendPlayerResourceMessage(1, kGold, 30, PLAYERRESOURCE_SPEND);
    SendPlayerResourceMessage(1, ZVMakeID("WOOD"), 5, PLAYERRESOURCE_EARN);
    SendAlterPlayerDictionaryMessage(nullptr, 1, ZVString("name"), ZVString("new"));
  });
  EXPECT_EQ(player->Balance(kGold), 70);
  EXPECT_EQ(player->Balance(ZVMakeID("WOOD")), 5);
  ASSERT_EQ(player->GetDictionary().Count(), 2);
  EXPECT_EQ(*player->GetDictionary().Find(ZVString("Name")), "old");
  EXPECT_EQ(*player->GetDictionary().Find(ZVString("name")), "new");

  LogCapture log;
  // One more than the balance of 70: the spend is refused whole and does not take what is there.
  Run([] { SendPlayerResourceMessage(1, kGold, 71, PLAYERRESOURCE_SPEND); });
  EXPECT_EQ(player->Balance(kGold), 70);
  EXPECT_NE(log.Text().find("cannot afford 71"), std::string::npos) << log.Text();
}

// Bad values from outside are logged and dropped; nothing stops.
TEST_F(EngineDecoderTest, BadPlayerMessagesAreLoggedAndDropped) {
  GE_Player* player = level->CreatePlayer(1);
  player->Earn(kGold, 100);
  // Each row has one bad value and is otherwise valid. The negative spend matters because
  // subtracting -50 would raise the balance to 150.
  const struct {
    const char* name;
    int32_t player, amount, type;
  } cases[] = {
      {"type 2", 1, 10, 2},
      {"type -1", 1, 10, -1},
      {"player 8", 8, 10, PLAYERRESOURCE_EARN},
      {"player -1", -1, 10, PLAYERRESOURCE_EARN},
      {"missing player", 3, 10, PLAYERRESOURCE_EARN},
      {"amount 0", 1, 0, PLAYERRESOURCE_EARN},
      {"negative spend", 1, -50, PLAYERRESOURCE_SPEND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture per case, so a refusal logged for an earlier row cannot pass for this one.
    LogCapture log;
    Run([&] { SendPlayerResourceMessage(c.player, kGold, c.amount, c.type); });
    // Looks at player 1 even where the row names another player, so a message applied to the wrong
    // one shows.
    EXPECT_EQ(player->Balance(kGold), 100);
    EXPECT_NE(log.Text().find("refused"), std::string::npos) << log.Text();
  }
  LogCapture log;
  Run([] { SendAlterPlayerDictionaryMessage(nullptr, 5, ZVString("k"), ZVString("v")); });
  // The message must not create the player it names.
  EXPECT_EQ(level->GetPlayer(5), nullptr);
  EXPECT_NE(log.Text().find("no player 5"), std::string::npos) << log.Text();
}

}  // namespace enginedecoders_test
