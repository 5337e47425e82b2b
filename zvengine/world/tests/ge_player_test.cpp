// A player's resources and its bit in the per-player masks.

#include <gtest/gtest.h>

#include "ge_player.h"
#include "zvfourcc.h"

namespace {

// Checks a player by itself, without a level: resource balances kept by identifier, where a
// resource that was never earned counts as 0, and the mask bit that follows from its slot.
constexpr uint32_t kGold = ZVMakeID("GOLD");
constexpr uint32_t kWood = ZVMakeID("WOOD");

TEST(PlayerTest, SpendingTakesOnlyWhatThePlayerHas) {
  const struct {
    const char* name;
    bool haveGold;
    int32_t gold;
    int32_t spend;
    bool spent;
    int32_t left;
  } cases[] = {
      {"all of it", true, 10, 10, true, 0},
      {"more than there is", true, 9, 10, false, 9},
      {"a missing resource", false, 0, 10, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GE_Player p;
    if (c.haveGold) p.Earn(kGold, c.gold);
    // Spending is all or nothing: with 9 held, spending 10 answers false and leaves 9.
    EXPECT_EQ(p.Spend(kGold, c.spend), c.spent);
    EXPECT_EQ(p.Balance(kGold), c.left);
  }
}

TEST(PlayerTest, EarningCreatesAMissingResource) {
  GE_Player p;
  EXPECT_EQ(p.Balance(kWood), 0);
  EXPECT_TRUE(p.CanAfford(kWood, 0));
  EXPECT_FALSE(p.CanAfford(kWood, 1));
  p.Earn(kWood, 5);
  p.Earn(kWood, 2);
  EXPECT_EQ(p.Balance(kWood), 7);
  EXPECT_TRUE(p.CanAfford(kWood, 7));
  p.Remove(kWood);
  EXPECT_EQ(p.Balance(kWood), 0);
}

TEST(PlayerTest, TheRevealMaskIsTheSlotsBit) {
  GE_Player p;
  for (int32_t index : {0, 5, 7}) {
    p.SetIndex(index);
    // The bit needs no level, so null will do; slot 5 gives 0x20.
    EXPECT_EQ(p.GetRevealMask(nullptr), 1u << index) << index;
  }
}

}  // namespace
