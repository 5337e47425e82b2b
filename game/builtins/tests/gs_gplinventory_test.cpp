// The quest item built-ins over the level's inventory.
#include <gtest/gtest.h>

#include <string>

#include "game_level.h"
#include "gs_builtincall_fixture.h"
#include "questiteminventory.h"

namespace {

// Calls the quest item built-ins as a script would and checks each effect twice, by the built-ins'
// own answers and on the level's inventory, which Items() reaches directly. The steps of a test
// build on one another: the holders left by one call are what the next one counts, moves or
// deletes.
class GplInventoryTest : public GSBuiltinCallTest {
 protected:
  QuestItemInventory& Items() { return *level->GetQuestItemInventory(); }
};

TEST_F(GplInventoryTest, ItemsAreCreatedOnceUnlessForcedAndMoveBetweenHolders) {
  // The index ends up in the top byte of the item number: 2 gives 0x02 in front of the fixed
  // 0x564E49.
  EXPECT_EQ(Call("MakeInventoryAttribute", {Int(2)})->Result()->asINT(), 0x02564E49);
  EXPECT_EQ(Call("MakeInventoryAttribute", {Int(258)})->Result()->asINT(), 0x02564E49);  // modulo 256
  const uint32_t item = 0x02564E49u;
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero);
  GSUnit* other = Agented(GEUNIT_KIND_VEHICLE, kHero, 1);
  EXPECT_EQ(Call("CountInventoryItem", {Int(2)})->Result()->asINT(), 0);
  EXPECT_EQ(AgentOf(*Call("FindInventoryItem", {Int(2)})), GplAgentRef::kNullAgentID);

  EXPECT_FALSE(Call("CreateNewInventoryItem", {Int(2), Ref(hero)})->raised);
  // The last argument is the force switch. With 0 the item is refused although this holder has
  // none, because a holder elsewhere on the level is enough to make it a duplicate.
  auto duplicate = Call("CreateNewInventoryItem", {Int(2), Ref(other), Int(0)});
  EXPECT_EQ(duplicate->error, "Tried to create duplicate quest item \"" +
                                  Utf8(Items().GetItemDescription(item)) + "\"");
  EXPECT_NE(duplicate->line, -1);
  EXPECT_FALSE(Items().HasItem(item, other));
  EXPECT_FALSE(Call("CreateNewInventoryItem", {Int(2), Ref(other), Int(1)})->raised);
  EXPECT_EQ(Call("CountInventoryItem", {Int(2)})->Result()->asINT(), 2);
  // With two holders the search gives the one who got the item first.
  EXPECT_EQ(AgentOf(*Call("FindInventoryItem", {Int(2)})), hero->GetAgentID());

  Call("DeleteInventoryItem", {Int(2), Ref(hero)});
  EXPECT_EQ(Call("CountInventoryItem", {Int(2)})->Result()->asINT(), 1);
  GSUnit* third = Agented(GEUNIT_KIND_VEHICLE, kHero, 1);
  Call("TransferInventoryItem", {Int(2), Ref(other), Ref(third)});
  EXPECT_TRUE(Items().HasItem(item, third));
  EXPECT_FALSE(Items().HasItem(item, other));
  // No unit is passed on as none, which the inventory ignores.
  EXPECT_FALSE(Call("TransferInventoryItem", {Int(2), Ref(third), UnitlessRef()})->raised);
  // The item has left its holder without reaching another, and the hero's was deleted before, so
  // none remain.
  EXPECT_EQ(Call("CountInventoryItem", {Int(2)})->Result()->asINT(), 0);
}

TEST_F(GplInventoryTest, AgentHasInventoryItemWritesTheHeldItemBack) {
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero);
  GSUnit* empty = Agented(GEUNIT_KIND_VEHICLE, kHero);
  Call("CreateNewInventoryItem", {Int(5), Ref(hero)});
  Call("CreateNewInventoryItem", {Int(3), Ref(hero)});

  // An index of -1 asks for any item, and the answer is written over that argument. Item 5 was
  // created before 3, so getting 3 shows that creation order does not matter.
  auto any = Call("AgentHasInventoryItem", {Int(-1), Ref(hero)});
  EXPECT_TRUE(any->Result()->asBOOL());
  EXPECT_EQ((*any->cells.std()[1])->asINT(), 3);  // the first in item order
  auto none = Call("AgentHasInventoryItem", {Int(-1), Ref(empty)});
  EXPECT_FALSE(none->Result()->asBOOL());
  EXPECT_TRUE(Call("AgentHasInventoryItem", {Int(5), Ref(hero)})->Result()->asBOOL());
  EXPECT_FALSE(Call("AgentHasInventoryItem", {Int(4), Ref(hero)})->Result()->asBOOL());
  // The index is the script's variable: only an integer will do.
  EXPECT_TRUE(Call("AgentHasInventoryItem", {Float(-1), Ref(hero)})->raised);
}

}  // namespace
