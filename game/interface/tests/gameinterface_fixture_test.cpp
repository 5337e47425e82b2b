// The panel tests' world itself: what a panel test relies on must hold
// before any panel is tested on it.

#include "gameinterface_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gs_commands.h"
#include "playerresourcemessage.h"
#include "zvclock.h"
#include "zvdialogmanager.h"

namespace {

// Checks the shared test world by putting something in through a fixture helper and reading it
// back through the ordinary game or toolkit calls a panel would use. Requests, strings, input,
// time and sent commands are each covered this way, and MakeSmallLevel supplies the units where a
// test needs some. The tests do not build on one another, so each sets up the local player, level
// or template it relies on.
TEST_F(GameInterfaceTest, OpenRequestsAreKeptInOrderWithTheirValues) {
  const gitest::SmallLevel l = MakeSmallLevel();
  ASSERT_NE(l.guild, nullptr);
  GameController* c = Controller();
  c->CreateDialogView(ZVMakeID("KQ01"), l.hero, DialogViewManager::CREATE_VIEW_MODAL, 7);
  c->CreateDialogView(ZVMakeID("KQ02"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  const std::vector<GSDialogRequest> want = {
      {ZVMakeID("KQ01"), l.hero, DialogViewManager::CREATE_VIEW_MODAL, 7},
      {ZVMakeID("KQ02"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0}};
  EXPECT_EQ(OpenRequests(), want);
}

TEST_F(GameInterfaceTest, StringsAndLocalPlayerAreTheTests) {
  SetInGameString(12, "Gold: %d");
  EXPECT_EQ(Controller()->GetInGameString(12), "Gold: %d");
  // Number 13 was not set, so it must come back empty and not borrow the text of its neighbour 12.
  EXPECT_TRUE(Controller()->GetInGameString(13).isEmpty());
  SetLocalPlayer(2);
  EXPECT_EQ(Controller()->GetLocalPlayerNum(), 2);
  ASSERT_NE(LocalPlayer(), nullptr);
  EXPECT_EQ(LocalPlayer()->GetIndex(), 2);
}

TEST_F(GameInterfaceTest, SmallLevelHoldsEachKindOnItsList) {
  const gitest::SmallLevel l = MakeSmallLevel();
  // Stops here if anything failed while the level was built, because the loop below dereferences
  // every unit in the table.
  ASSERT_FALSE(HasFailure());
  struct Case {
    GSUnit* unit;
    int32_t unitType;  // GetUnitType
    int32_t list;
    int32_t player;
    int32_t health;
  };
  // The columns separate units that look alike: the dead hero shares type 1 and list 1 with the
  // living one and differs by health state 3, while flag and lair are both type 0 and differ by
  // lists 4 and 7.
  const Case cases[] = {{l.hero, 1, 1, 0, 0},  {l.henchman, 2, 1, 0, 0}, {l.guild, 3, 0, 0, 0},
                        {l.monster, 4, 1, 1, 0}, {l.dead, 1, 1, 0, 3},   {l.flag, 0, 4, 0, 0},
                        {l.lair, 0, 7, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit->GetID());
    EXPECT_EQ(GetUnitType(c.unit), c.unitType);
    EXPECT_EQ(c.unit->GetPlayer(), c.player);
    EXPECT_EQ(c.unit->GetHealthState(), c.health);
    const std::vector<uint32_t> members = Members(static_cast<uint32_t>(c.list));
    // Looks for membership, not position, since list 1 holds the hero, the henchman, the monster
    // and the dead hero together.
    EXPECT_NE(std::find(members.begin(), members.end(), c.unit->GetID()), members.end());
  }
  EXPECT_EQ(l.hero->GetAttribDef(ATTRIB_HP, 0), 7);
  EXPECT_EQ(l.hero->GetAttribDef(ATTRIB_MaxHP, 0), 20);
  UnitContainerList& lists = l.guild->UnitContainers();
  // All three lists must exist before their counts are read, as FindListPtr returns a pointer that
  // is dereferenced next.
  ASSERT_TRUE(lists.FindListPtr(1) && lists.FindListPtr(2) && lists.FindListPtr(100));
  EXPECT_EQ(lists.FindListPtr(1)->Count(), 1);
  EXPECT_EQ(lists.FindListPtr(2)->Count(), 2);
  EXPECT_EQ(lists.FindListPtr(100)->Count(), 1);
  EXPECT_EQ(l.henchman->GetParentID(), l.guild->GetID());
  // A link is mutual: the hero holds the guild in its own 101.
  ASSERT_NE(l.hero->UnitContainers().FindListPtr(101), nullptr);
  EXPECT_TRUE(l.hero->UnitContainers().FindListPtr(101)->Exists(l.guild));
}

TEST_F(GameInterfaceTest, InputAndTimeAreTheTests) {
  Press(30, 40, 2);
  int32_t x = 0, y = 0;
  // Asking for the wrong button has to come first: it shows that a query for 1 neither reports nor
  // uses up the press of 2.
  EXPECT_EQ(MSPress(1, &x, &y, nullptr), 0);
  EXPECT_EQ(MSPress(2, &x, &y, nullptr), 2);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(MSDown(), 2);
  Release(30, 40, 2);
  EXPECT_EQ(MSDown(), 0);
  Key(0xE007);
  EXPECT_EQ(KRemoveEx(), 0xE007u);
  // The first read removed the only key, so the second finds none and returns 0.
  EXPECT_EQ(KRemoveEx(), 0u);
  const uint32_t before = ZVMilliTick();
  Advance(250);
  EXPECT_EQ(ZVMilliTick(), before + 250);
}

TEST_F(GameInterfaceTest, SendersAreKeptNotRun) {
  SetLocalPlayer(0);
  const gitest::SmallLevel l = MakeSmallLevel();
  ASSERT_NE(l.guild, nullptr);
  Sent();
  SendGuildAction(6, static_cast<int32_t>(l.guild->GetID()), ZVPoint{0, 0});
  SendPlayerResourceMessage(0, ATTRIB_TotalGold, 50, 1);
  // Types come back in sending order: the guild action's 1010, then the resource message's 11.
  EXPECT_EQ(Sent()->Types(), (std::vector<int32_t>{1010, 11}));
  EXPECT_FALSE(Sent()->Commands()[0].payload.empty());
  EXPECT_EQ(l.guild->GetAttribDef(ATTRIB_IsTaxed, 0), 0);  // never executed
  Sent()->Clear();
  EXPECT_TRUE(Sent()->Commands().empty());
}

TEST_F(GameInterfaceTest, TemplatesOpenOnTheToolkitOverThePlaySurface) {
  ASSERT_NE(AddTemplates({{ZVMakeID("KQt1"), ButtonsTemplate(100, 50, 200, 100, {5, 6})}}), nullptr);
  EXPECT_EQ(gPlayOffport, &screen->port);
  EXPECT_EQ(screen->Width(), 640);
  EXPECT_EQ(screen->Height(), 480);
  ZVDialog* d = ZVDialogManager::Instance()->CreateFromTemplate(nullptr, ZVMakeID("KQt1"), true, true);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->FindID(5), nullptr);
  ASSERT_NE(d->FindID(6), nullptr);
  ZVLRect r{};
  // Message 1 writes the item's rectangle through the pointer in the last argument. As r starts
  // zeroed, an unanswered message would fail on left being 40.
  d->SendItemMessage(6, 1, 0, reinterpret_cast<uintptr_t>(&r));
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.right - r.left, 20);
  // An ID without a template must give null, not an empty dialog.
  EXPECT_EQ(ZVDialogManager::Instance()->CreateFromTemplate(nullptr, ZVMakeID("KQzz"), true, true), nullptr);
}

}  // namespace
