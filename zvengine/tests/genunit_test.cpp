// The engine unit: its record, set-up through the level, the way out and
// copies.

#include "unit_fixture.h"

namespace {

TEST_F(UnitLevelTest, ANewUnitStartsEmpty) {
  DescBuilder::Unit(ZVMakeID("PEAS"), "Peasant");
  TestUnit* u = Alloc(ZVMakeID("PEAS"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetID(), 1u);
}

}  // namespace
