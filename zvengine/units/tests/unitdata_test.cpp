// What a unit reads from its description: movement types and their rates,
// weapons, action rates and sets, and attribute changes through the unit's
// own slot.

#include <initializer_list>
#include <vector>

#include "unit_fixture.h"

namespace {

constexpr uint32_t kRider = ZVMakeID("RIDR");

class UnitDataTest : public UnitLevelTest {
 protected:
  // A unit of that subtype whose description lists movement types 10 and
  // 20 in its first two entries, each with its own rates.
  TestUnit* Mover(int32_t subType = GEDESC_UNIT) {
    UnitDesc_Engine& d = DescBuilder::Unit(kRider, "Rider", subType);
    walk = DescBuilder::Movement(d, 0, 10);
    ride = DescBuilder::Movement(d, 1, 20);
    SetRates(walk, 3, 30);
    SetRates(ride, 5, 50);
    return Alloc(kRider);
  }
  static void SetRates(GameDescData* move, int32_t turn, int32_t rate) {
    auto* e = static_cast<MovementDesc_Linear_Engine*>(move->GetEnginePart());
    e->mTurnRate = turn;
    e->mMoveRate = rate;
  }
  // A weapon description linked as entry index of the unit's.
  static GameDescData* Weapon(UnitDesc_Engine& unit, int32_t index, uint32_t id) {
    GE_WeaponDescManager_Init();
    auto* desc = new GameDescData(id, 0, "");
    gpWeaponTypeList->Add(desc);
    unit.mWeapons[index] = {0, id, desc};
    return desc;
  }

  GameDescData* walk = nullptr;
  GameDescData* ride = nullptr;
};

TEST_F(UnitDataTest, MovementTypesAreLookedUpAndCachedWithTheirRates) {
  TestUnit* u = Mover();
  ASSERT_EQ(u->GetMovementType(), 10u);  // the first entry is the default
  const struct {
    uint32_t type;
    int32_t position;
  } has[] = {{10, 1}, {20, 2}, {30, 0}};
  for (const auto& c : has) EXPECT_EQ(u->HasMovementType(c.type), c.position) << c.type;

  EXPECT_FALSE(u->SetMovementType(30));
  EXPECT_EQ(u->GetMovementType(), 10u);
  EXPECT_EQ(u->GetMovementDesc(), walk);
  EXPECT_EQ(u->GetMoveRate(), 30);
  EXPECT_EQ(u->GetTurnRate(), 3);

  EXPECT_TRUE(u->SetMovementType(20));
  EXPECT_EQ(u->GetMovementType(), 20u);
  EXPECT_EQ(u->GetMovementDesc(), ride);
  EXPECT_EQ(u->GetMoveRate(), 50);
  EXPECT_EQ(u->GetTurnRate(), 5);
  u->Dealloc();
}

TEST_F(UnitDataTest, IndexedEntriesStopAtTheEighth) {
  TestUnit* u = Mover();
  const struct {
    int32_t index;
    GameDescData* desc;
    uint32_t type;  // what the out value holds afterwards (99: untouched)
  } cases[] = {{0, walk, 10}, {1, ride, 20}, {2, nullptr, 0}, {7, nullptr, 0}, {8, nullptr, 99}, {-1, nullptr, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    uint32_t type = 99;
    EXPECT_EQ(u->GetMovementDescIndexed(c.index, &type), c.desc);
    EXPECT_EQ(type, c.type);
  }
  EXPECT_EQ(u->GetMovementDescIndexed(1, nullptr), ride);
  u->Dealloc();
}

// Only projectiles and the two unit subtypes read their movement entries;
// the others cannot move, and asking them for a movement position is a
// caller's fault.
TEST_F(UnitDataTest, OnlySubtypesOneToThreeHaveMovement) {
  for (int32_t sub : std::initializer_list<int32_t>{0, GEDESC_PROJECTILE, GEDESC_UNIT, GEDESC_UNIT_ALT, GEDESC_OVERLAY, GEDESC_COMMAND_UNIT}) {
    SCOPED_TRACE(sub);
    TestUnit* u = Mover(sub);
    const bool moves = sub >= GEDESC_PROJECTILE && sub <= GEDESC_UNIT_ALT;
    EXPECT_EQ(u->GetMovementDesc(20), moves ? ride : nullptr);
    uint32_t type = 99;
    EXPECT_EQ(u->GetMovementDescIndexed(0, &type), moves ? walk : nullptr);
    EXPECT_EQ(type, moves ? 10u : 99u);
    EXPECT_EQ(u->SetMovementType(10), moves);
    EXPECT_EQ(u->CanMove(), moves);
    if (moves) {
      EXPECT_EQ(u->HasMovementType(20), 2);
    } else {
      EXPECT_EQ(u->GetMovementDesc(), nullptr);
      EXPECT_DEATH(u->HasMovementType(10), "unitdata");
      EXPECT_DEATH(u->GetMoveRate(), "unitdata");
      EXPECT_DEATH(u->GetTurnRate(), "unitdata");
    }
    u->Dealloc();
  }
}

TEST_F(UnitDataTest, WeaponsByIndexOrByIdentifier) {
  for (int32_t sub : {GEDESC_UNIT, GEDESC_UNIT_ALT}) {
    SCOPED_TRACE(sub);
    UnitDesc_Engine& d = DescBuilder::Unit(kRider, "Rider", sub);
    GameDescData* bow = Weapon(d, 0, ZVMakeID("WBOW"));
    GameDescData* axe = Weapon(d, 1, ZVMakeID("WAXE"));
    TestUnit* u = Alloc(kRider);
    const struct {
      uint32_t value;
      int32_t mode;
      GameDescData* desc;
    } cases[] = {
        {0, 0, bow},
        {1, 0, axe},
        {2, 0, nullptr},
        {0xFFFFFFFF, 0, nullptr},
        {1, 5, axe},  // every mode but 1 takes an index
        {ZVMakeID("WAXE"), 1, axe},
        {ZVMakeID("WBOW"), 1, bow},
        {ZVMakeID("WSPR"), 1, nullptr},
        {1, 1, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(u->GetWeaponDesc(c.value, c.mode), c.desc) << c.value << " " << c.mode;
    u->Dealloc();
  }
}

TEST_F(UnitDataTest, WeaponsOfAnotherSubtypeAreAFault) {
  for (int32_t sub : std::initializer_list<int32_t>{0, GEDESC_PROJECTILE, GEDESC_OVERLAY}) {
    SCOPED_TRACE(sub);
    DescBuilder::Unit(kRider, "Rider", sub);
    TestUnit* u = Alloc(kRider);
    EXPECT_DEATH(u->GetWeaponDesc(0, 0), "unitdata");
    u->Dealloc();
  }
}

TEST_F(UnitDataTest, ActionsGiveTheirRateAndSet) {
  TestUnit* u = Mover();
  ActionDesc chop(ZVMakeID("CHOP"), 1, "Chop");
  auto* part = new ActionDesc_Std_Engine;
  part->mRate = 140;
  part->mIMAGID = ZVMakeID("SCHP");
  chop.SetEnginePart(part);
  EXPECT_EQ(u->GetActionRate(&chop), 140);
  uint32_t set = 0;
  EXPECT_TRUE(u->GetActionIMAGID(&chop, &set));
  EXPECT_EQ(set, ZVMakeID("SCHP"));

  set = 7;
  EXPECT_FALSE(u->GetActionIMAGID(nullptr, &set));  // an unknown action: no set
  EXPECT_EQ(set, 7u);
  EXPECT_DEATH(u->GetActionRate(nullptr), "unitdata");
  u->Dealloc();
}

// A unit that notes every single attribute change it is given.
struct NotingUnit : TestUnit {
  NotingUnit() : TestUnit(nullptr, GEUNIT_KIND_VEHICLE) {}
  ~NotingUnit() override { _ForceRemovedFlag(); }
  void AlterAttribute(uint32_t id, int32_t value) override {
    changes.push_back({id, value});
    GenUnit::AlterAttribute(id, value);
  }
  using GenUnit::AlterAttribute;
  std::vector<ZVAttrib> changes;
};

TEST(UnitAttributes, AListReachesTheUnitsOwnSlotPairByPairInAscendingOrder) {
  NotingUnit u;
  ZVAttribList list;
  list.Insert(0x300, 3);
  list.Insert(0x100, 1);
  list.Insert(0x80000000, 4);  // an identifier read as signed would come first
  list.Insert(0x200, 2);
  u.AlterAttribute(list);
  const std::vector<std::pair<uint32_t, int32_t>> expected = {{0x100, 1}, {0x200, 2}, {0x300, 3}, {0x80000000, 4}};
  ASSERT_EQ(u.changes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(u.changes[i].id, expected[i].first) << i;
    EXPECT_EQ(u.changes[i].value, expected[i].second) << i;
    EXPECT_EQ(u.GetAttribDef(expected[i].first, -1), expected[i].second) << i;
  }
}

}  // namespace
