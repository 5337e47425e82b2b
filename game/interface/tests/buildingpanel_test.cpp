// The building panel base and the guild panel base on the real toolkit:
// the cover while a building goes up, the upgrade button, the tax and
// repair switches, recruiting, and what their commands do on the
// executing side for the sender's and another player's building.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buildingpanel_fixture.h"
#include "feed_recorder.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "gs_unitkinds.h"
#include "gs_upgradeservices.h"
#include "namegeneratorimp.h"
#include "packedchar.h"
#include "strtbl_writer.h"
#include "zvlib.h"

namespace {

using namespace bptest;

// ---- construction and upgrade

TEST_F(BuildingPanelTest, TheCoverLiesOverABuildingGoingUpUntilItStands) {
  GSUnit* site = Standing(kShop1, 0, false);
  ASSERT_NE(Open(site), nullptr);
  // The panel is requested first and the cover second, so the index [1] used for the cover's unit
  // depends on this order.
  ASSERT_EQ(Requested(), (std::vector<uint32_t>{kPanelID, kCoverID}));
  EXPECT_EQ(OpenRequests()[1].unit, site);
  EXPECT_TRUE(IsOpen(gpTheCoverDialog));
  for (int32_t item : {8007, 8015, 8026, 8027}) EXPECT_FALSE(Shown(item)) << item;

  // A second refresh while it is covered opens no second cover.
  Controller()->ObjectChanged(site->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_ENTERED, 0);
  // Altering the attribute is enough to close the cover; the test sends no notice of its own here.
  // The request count stays at 2 through both the extra refresh and the completion.
  site->AlterAttribute(ATTRIB_FirstStageBuilt, 1);
  EXPECT_EQ(gpTheCoverDialog, nullptr);
  EXPECT_EQ(Requested().size(), 2u);
  for (int32_t item : {8007, 8015, 8026, 8027}) EXPECT_TRUE(Shown(item)) << item;

  // Closing the panel takes the cover with it.
  GSUnit* other = Standing(kShop1, 0, false);
  // Open() moves the fixture's view on to the new panel, so the earlier one is kept here to check
  // at the end that deleting the second panel and its cover leaves it open.
  DialogView* first = view;
  ASSERT_NE(Open(other), nullptr);
  EXPECT_TRUE(IsOpen(gpTheCoverDialog));
  Controller()->DeleteDialog(view);
  EXPECT_EQ(gpTheCoverDialog, nullptr);
  EXPECT_TRUE(IsOpen(first));
}

TEST_F(BuildingPanelTest, TheCoverTellsAWizardBuildingFromAnyOther) {
  struct Case {
    uint32_t type;
    int32_t part;
    const char* text;
  };
  SetInGameString(265, "Building");
  SetInGameString(266, "Conjuring");
  const Case cases[] = {{kTower, 1035, "Conjuring"}, {kWizards1, 1035, "Conjuring"}, {kShop1, 1023, "Building"}};
  // The cover is chosen by building type alone: the tower and the wizards' building get part 1035
  // with string 266, the shop gets part 1023 with string 265. Each panel is deleted before the
  // next round so that gpTheCoverDialog belongs to the current case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_NE(Open(Standing(c.type, 0, false)), nullptr);
    ASSERT_NE(gpTheCoverDialog, nullptr);
    EXPECT_EQ(gpTheCoverDialog->ZVDialog_Linux()->BackgroundImage().GetPart(), c.part);
    EXPECT_EQ(viewtest::ItemText(*gpTheCoverDialog, 1), c.text);
    Controller()->DeleteDialog(view);
  }
}

TEST_F(BuildingPanelTest, TheUpgradeButtonSaysWhyOrWhatItCosts) {
  SetGold(0, 1000);
  // The last stage: no upgrade at all.
  ASSERT_NE(Open(Standing(kShop3)), nullptr);
  uint32_t image = 0;
  int32_t part = 0;
  // Both messages write their answer through the pointer passed as the last argument. The
  // variables start at 0, so a message the item ignores fails the comparison instead of passing on
  // a leftover value.
  view->SendItemMessage(8007, DLGMSG_GET_IMAGE_ID, 0, reinterpret_cast<uintptr_t>(&image));
  view->SendItemMessage(8007, DLGMSG_GET_IMAGE_PART, 0, reinterpret_cast<uintptr_t>(&part));
  EXPECT_EQ(image, ZVMakeID("INBb"));
  EXPECT_EQ(part, 1013);
  EXPECT_EQ(Text(8007), "");
  // With no next stage the button stays visible but is disabled and blank, while the price beside
  // it is hidden altogether.
  EXPECT_TRUE(Shown(8007));
  EXPECT_TRUE(Disabled(8007));
  EXPECT_FALSE(Shown(8015));
  EXPECT_EQ(Text(7720), "3");
  Controller()->DeleteDialog(view);

  // A second stage whose upgrade is going up: level 1, the reason told
  // with the level it becomes.
  ASSERT_NE(Open(Standing(kShop2, 0, true, false)), nullptr);
  EXPECT_EQ(Text(7720), "1");
  EXPECT_EQ(Text(8007), "Level 2 going up");
  EXPECT_TRUE(Disabled(8007));
  EXPECT_FALSE(Shown(8015));
  Controller()->DeleteDialog(view);
}

TEST_F(BuildingPanelTest, APriceAboveTheTreasuryIsRedAndRecolouredByTheTreasury) {
  SetGold(0, 100);
  ASSERT_NE(Open(Standing(kShop1)), nullptr);
  EXPECT_EQ(Text(8007), "Upgrade to level 2");
  // Too little gold does not disable the upgrade button; the shortage shows only in the colour of
  // the price.
  EXPECT_FALSE(Disabled(8007));
  EXPECT_TRUE(Shown(8015));
  // The literal is split after \x01 because a hex escape takes in as many hex digits as follow it,
  // and the letters and digits of FF0000 would become part of the escape.
  EXPECT_EQ(sentTexts[8015], "\x01" "FF0000" + std::to_string(kShop2Price));
  // The treasury is the local player's notice.
  SetGold(0, kShop2Price);
  // Gold exactly equal to the price counts as enough, so the colour code disappears. The panel is
  // not reopened: the notice alone makes it send the price text again.
  Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_TotalGold, kShop2Price);
  EXPECT_EQ(sentTexts[8015], std::to_string(kShop2Price));

  // The upgrade is a command; the panel stays.
  Sent();
  Controller()->ButtonPressed(view, 8007);
  ASSERT_EQ(Sent()->Types(), std::vector<int32_t>{1005});
  EXPECT_TRUE(IsOpen(view));
}

TEST_F(BuildingPanelTest, GetUpgradeCostWithoutANextStageStops) {
  GSUnit* last = Standing(kShop3);
  int32_t cost = 0;
  // The death test runs the call in a child process and matches the pattern against what that
  // process writes to stderr, so the test's own state survives the stop. Callers have to make sure
  // that a next stage exists before they ask for its cost.
  EXPECT_DEATH(GetUpgradeCost(last, &cost), "base_buildingcontroller");
}

TEST_F(BuildingPanelTest, ATooltipForAnItemTheDialogLacksStops) {
  ASSERT_NE(Open(Standing(kShop1)), nullptr);
  ZVString text;
  Base_BuildingController* panel = dynamic_cast<Base_BuildingController*>(Controller()->GetDialogController(view));
  ASSERT_NE(panel, nullptr);
  EXPECT_DEATH(panel->GetTooltip(4242, -1, text), "base_buildingcontroller");
}

// ---- taxes, repairs, lists

TEST_F(BuildingPanelTest, ACategoryThreeBuildingHasNoTaxSwitches) {
  GSUnit* b = Standing(kUntaxed);
  // The attribute is set before the panel opens, so the missing ticks come from the building's
  // category and not from an untaxed building. The repair switch stays visible, which shows that
  // only the tax pair is withheld.
  b->Attributes().Insert(ATTRIB_IsTaxed, 1);
  ASSERT_NE(Open(b), nullptr);
  for (int32_t item : {8024, 8025}) {
    EXPECT_FALSE(Shown(item)) << item;
    EXPECT_FALSE(Ticked(item)) << item;
  }
  EXPECT_TRUE(Shown(8026));
}

TEST_F(BuildingPanelTest, TheSwitchesSendTheirGuildActionsAndFollowTheAttributes) {
  GSUnit* b = Standing(kShop1);
  ASSERT_NE(Open(b), nullptr);
  Sent();
  // Within each pair the action codes run against the item numbers: 8024, the quick tax, sends 7
  // and 8025, the plain tax, sends 6; 8026 and 8027 send 9 and 8 for repairs in the same way.
  const std::pair<int32_t, int32_t> presses[] = {{8024, 7}, {8025, 6}, {8026, 9}, {8027, 8}};
  for (const auto& [item, action] : presses) {
    SCOPED_TRACE(item);
    // Clearing before every press lets the size check below count the commands of this press
    // alone.
    Sent()->Clear();
    Controller()->ButtonPressed(view, item);
    const std::vector<GSSentCommand> sent = Sent()->Commands();
    ASSERT_EQ(sent.size(), 1u);
    auto* m = dynamic_cast<GuildActionMessage*>(sent[0].message.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetCode(), action);
    EXPECT_EQ(m->GetUnitID(), b->GetID());
    EXPECT_EQ(m->GetPos(), (ZVPoint{0, 0}));
    EXPECT_TRUE(IsOpen(view));
  }

  // (switch, quick switch) → (switch ticked, quick ticked)
  struct Case {
    int32_t on, quick;
    bool onTicked, quickTicked;
  };
  // The plain switch wins over the quick one: with both attributes at 1 only the plain item is
  // ticked. The quick item is ticked just when its attribute is 1 and the plain one is 0.
  const Case cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {1, 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on * 10 + c.quick);
    // The panel stays open through all the cases, so the ticks have to follow the attribute
    // changes themselves. They are read only after all four attributes are set, since the steps
    // between pass through mixed states.
    b->AlterAttribute(ATTRIB_IsTaxed, c.on);
    b->AlterAttribute(ATTRIB_QuickTax, c.quick);
    b->AlterAttribute(ATTRIB_IsRepaired, c.on);
    b->AlterAttribute(ATTRIB_QuickRepair, c.quick);
    EXPECT_EQ(Ticked(8025), c.onTicked);
    EXPECT_EQ(Ticked(8024), c.quickTicked);
    EXPECT_EQ(Ticked(8027), c.onTicked);
    EXPECT_EQ(Ticked(8026), c.quickTicked);
  }
}

TEST_F(BuildingPanelTest, ListsHelpAndTheKillConfirmationTakeThePanelsPlace) {
  GSUnit* b = Standing(kShop1);
  const std::pair<int32_t, uint32_t> presses[] = {{8002, ZVMakeID("KQ62")}, {8004, ZVMakeID("KQd1")},
                                                  {8018, ZVMakeID("KQd1")}, {8021, ZVMakeID("KQ91")},
                                                  {8029, ZVMakeID("KQ95")}};
  for (const auto& [item, dialog] : presses) {
    SCOPED_TRACE(item);
    // A press closes the panel, so every round opens a new one.
    ASSERT_NE(Open(b), nullptr);
    // Opening the panel records a request too. Without this clear the count of one below would
    // include the panel as well as the dialog that takes its place.
    Controller()->mOpenRequests.clear();
    Controller()->ButtonPressed(view, item);
    ASSERT_EQ(OpenRequests().size(), 1u);
    EXPECT_EQ(OpenRequests()[0], (GSDialogRequest{dialog, b, DialogViewManager::CREATE_VIEW_NORMAL, 0}));
    EXPECT_FALSE(IsOpen(view));
  }
}

TEST_F(BuildingPanelTest, AnotherPlayersBuildingNamesItsOwnerAndTheMonstersNone) {
  SetInGameString(84, "Owner: %s");
  ASSERT_NE(Open(Standing(kShop1, 1)), nullptr);
  EXPECT_TRUE(Shown(8030));
  // rfind with position 0 is a prefix test; the owner's name after the prefix is left unchecked.
  EXPECT_EQ(Text(8030).rfind("Owner: ", 0), 0u);
  Controller()->DeleteDialog(view);
  ASSERT_NE(Open(Standing(kShop1, 0)), nullptr);
  EXPECT_FALSE(Shown(8030));
}

// ---- recruiting

TEST_F(BuildingPanelTest, AnIdleGuildOffersItsRecruitAndAFullOneDoesNot) {
  SetGold(0, 50);
  GSUnit* guild = Standing(kGuild);
  ASSERT_NE(OpenGuild(guild), nullptr);
  // As with upgrades, a price above the treasury leaves the button enabled and only turns the
  // price red. The refusal comes when the button is pressed.
  EXPECT_FALSE(Disabled(8008));
  EXPECT_EQ(Text(8008), "Hire a Ranger");
  EXPECT_TRUE(Shown(8017));
  EXPECT_EQ(sentTexts[8017], "\x01" "FF0000" + std::to_string(kRecruitCost));
  EXPECT_FALSE(Shown(8022));
  EXPECT_FALSE(Shown(8023));
  Controller()->DeleteDialog(view);

  // Two members fill this guild. The panel was closed beforehand and is opened again afterwards,
  // so the full state is what it reads on opening.
  for (int32_t i = 0; i < 2; ++i) {
    GSUnit* member = Unit(1, kRecruit, 0, "Hero", {100 + 20 * i, 100});
    guild->UnitContainers().Add(member, guild, 100);
  }
  ASSERT_NE(OpenGuild(guild), nullptr);
  EXPECT_TRUE(Shown(8008));
  EXPECT_TRUE(Disabled(8008));
  EXPECT_EQ(Text(8008), "S19");
  EXPECT_FALSE(Shown(8017));
  EXPECT_EQ(Text(8019), "2");
}

TEST_F(BuildingPanelTest, ARecruitOnItsWayShowsAnEmptyBarAndNoButtons) {
  SetGold(0, 1000);
  GSUnit* guild = Standing(kGuild);
  ASSERT_NE(OpenGuild(guild), nullptr);
  // A running game: the command waits in the frame's bundle.
  GSMessageManager& m = *GSMessageManager::Instance();
  // The manager needs its level and a begun frame before the press, so that the command is held as
  // a pending order of the guild. The panel shows that pending state before any recruiting
  // attribute has been set on the guild.
  m.InitMessageManager();
  m.SetLevel(level.get());
  m.BeginFrame(1);
  // Bars sent while the panel opened are dropped, so LastBar can find only what the press caused.
  bars.clear();
  Controller()->ButtonPressed(view, 8008);
  EXPECT_EQ(m.GetPendingOrderFlags(guild->GetID()), 2u);
  EXPECT_EQ(LastBar(8022), (Bar{7, 0, 0, 1}));
  EXPECT_TRUE(Shown(8022));
  for (int32_t item : {8008, 8017, 8023}) EXPECT_FALSE(Shown(item)) << item;
  // The manager is a singleton; cleaning it up and deleting it keeps the begun frame and the
  // waiting command out of later tests.
  m.CleanUpMessageManager();
  GSMessageManager::DeleteInstance();
}

TEST_F(BuildingPanelTest, ARunningRecruitMovesItsBarEveryFrameAndNamesTheUnit) {
  // The name generator's first table set: each code is four syllables.
  {
    ZVLibBuilder b;
    for (char n = '1'; n <= '4'; ++n) {
      const std::string id = std::string("HN0") + n;
      // Every table holds three syllables that spell out their own table and position, so the
      // finished name shows which entry was taken from which table.
      b.AddEntry(ZVMakeID("STRT"), ZVMakeID('H', 'N', '0', n), "names",
                 ZVTestStrTblBytes({id + "a", id + "b", id + "c"}));
    }
    ASSERT_EQ(b.WriteFile("names.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("names.vrk"), nullptr);
  }
  GSUnit* guild = Standing(kGuild);
  ZVAttribList& a = guild->Attributes();
  a.Insert(ATTRIB_ButtonStartTime, 1000);
  a.Insert(ATTRIB_ButtonDelayTime, 5000);
  a.Insert(ATTRIB_RecruitType, static_cast<int32_t>(kRecruit));
  // The packed codes index the four tables in turn: 0, 1, 2, 0 pick HN01a, HN02b, HN03c and HN04a,
  // which join to the name expected in item 8023.
  a.Insert(ATTRIB_PendingUnitName, PackedChar(0, 1, 2, 0).GetLong());
  gGameSyncTick = 3000;
  ASSERT_NE(OpenGuild(guild), nullptr);
  // The bar runs from 0 to the delay of 5000 and stands at the current tick less the start time:
  // 3000 - 1000 = 2000. At tick 3050 it stands at 2050.
  EXPECT_EQ(LastBar(8022), (Bar{7, 2000, 0, 5000}));
  EXPECT_TRUE(Shown(8022));
  EXPECT_TRUE(Shown(8023));
  EXPECT_EQ(Text(8023), "HN01aHN02bHN03cHN04a");
  for (int32_t item : {8008, 8017}) EXPECT_FALSE(Shown(item)) << item;

  gGameSyncTick = 3050;
  // Nothing on the guild has changed, so the frame tick notice is the only thing that moves the
  // bar.
  Controller()->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, 3050);
  EXPECT_EQ(LastBar(8022), (Bar{7, 2050, 0, 5000}));
  Controller()->DeleteDialog(view);
  NameGeneratorManager::DeleteInstance();
}

TEST_F(BuildingPanelTest, ARecruitPressSendsOneCommandOrTellsThePlayerItCannotPay) {
  GSUnit* guild = Standing(kGuild);
  FeedRecorder feed(0);
  // One gold short is the closest refusal, and the exact price further down is the closest
  // acceptance. Together they pin the limit: gold equal to the cost pays.
  SetGold(0, kRecruitCost - 1);
  ASSERT_NE(OpenGuild(guild), nullptr);
  Sent();
  // The log is emptied after opening, so the two feed calls expected below, colour first and then
  // text, come from the press.
  GS_ClearSeamCallLog();
  Controller()->ButtonPressed(view, 8008);
  EXPECT_TRUE(Sent()->Commands().empty());
  EXPECT_EQ(GS_SeamCallLog(), (std::vector<std::string>{"FeedColorChange 1 0x8000FF00 0xFF", "FeedText S31\r"}));
  EXPECT_TRUE(IsOpen(view));

  SetGold(0, kRecruitCost);
  Controller()->ButtonPressed(view, 8008);
  const std::vector<GSSentCommand> sent = Sent()->Commands();
  ASSERT_EQ(sent.size(), 1u);
  auto* m = dynamic_cast<CreateVehicleMessage*>(sent[0].message.get());
  ASSERT_NE(m, nullptr);
  ZVPoint exit{0, 0};
  // The expected position is asked of the guild itself, so the check holds wherever the fixture
  // places the building.
  guild->GetUnitExitPoint(&exit);
  EXPECT_EQ(m->GetUnitType(), kRecruit);
  EXPECT_EQ(m->GetImageSet(), 8u);
  EXPECT_EQ(m->GetPos(), exit);
  EXPECT_EQ(m->GetPlayer(), 0);
  EXPECT_EQ(m->GetFlags(), 3);
  EXPECT_EQ(m->GetBuffer(), 0);
  EXPECT_EQ(m->GetAttribList().Count(), 0);
  EXPECT_EQ(m->GetParent(), guild->GetID());
}

TEST_F(BuildingPanelTest, TheGuildPanelHearsItsMembersAsTheyComeAndGo) {
  GSUnit* guild = Standing(kGuild);
  GSUnit* first = Unit(1, kRecruit, 0, "Hero", {100, 100});
  guild->UnitContainers().Add(first, guild, 100);
  Base_GuildController* panel = OpenGuild(guild);
  ASSERT_NE(panel, nullptr);
  // An entry matches only if both the unit's ID and the kind of change agree.
  const auto hears = [panel](GenUnit* u) {
    for (auto it = panel->ObservedBegin(); it != panel->ObservedEnd(); ++it)
      if (*it == DialogController::ObservedChange{u->GetID(), STATE_CHANGE_UNIT}) return true;
    return false;
  };
  GSUnit* second = Unit(1, kRecruit, 0, "Hero", {120, 100});
  EXPECT_TRUE(hears(first));
  EXPECT_FALSE(hears(second));
  // The second unit is never added to the guild's containers, so the panel can learn of it only
  // from the ID carried in the notice. In the same way the first unit is dropped on its notice
  // although it is still in the containers.
  Controller()->ObjectChanged(guild->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_CHILD_CREATED, second->GetID());
  EXPECT_TRUE(hears(second));
  Controller()->ObjectChanged(guild->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_CHILD_DESTROYED, first->GetID());
  EXPECT_FALSE(hears(first));
  EXPECT_TRUE(hears(second));
}

// ---- the executing side: the sender's rights

TEST_F(BuildingPanelTest, CommandsForAnotherPlayersBuildingChangeNothingWhenExecuted) {
  GS_OrderProcessor::InstallInstance();
  // Both players can afford everything, so a command that changes nothing for player 1 was not
  // stopped by a lack of gold.
  for (int32_t p : {0, 1}) SetGold(p, 5000);
  GSUnit* shop = Standing(kShop1);
  GSUnit* guild = Standing(kGuild);
  const auto state = [&] {
    // The order of these five values matters, because the checks at the end read them by index. A
    // missing attribute reads as 0, the same as a switch that is off or a recruitment that is not
    // running.
    return std::vector<int32_t>{static_cast<int32_t>(shop->GetDescID()), shop->GetAttribDef(ATTRIB_HP, 0),
                                guild->GetAttribDef(ATTRIB_IsTaxed, 0), guild->GetAttribDef(ATTRIB_ButtonDelayTime, 0),
                                level->GetPlayer(0)->Balance(ATTRIB_TotalGold)};
  };
  // Player `sender` presses on player 0's panels; the bundle of that player
  // executes the commands.
  const auto sendAs = [&](int32_t sender) {
    Controller()->SetLocalPlayer(sender);
    Sent()->Clear();
    Sent()->SetLevel(level.get());
    // A message manager sets the session's player list up as a game of one.
    GSNetworkData::Instance()->SetPlayerCount(2);
    // A failed ASSERT returns from this lambda only, and the test body goes on after it.
    ASSERT_NE(Open(shop), nullptr);
    Controller()->ButtonPressed(view, 8007);
    Controller()->DeleteDialog(view);
    ASSERT_NE(OpenGuild(guild), nullptr);
    Controller()->ButtonPressed(view, 8025);
    Controller()->ButtonPressed(view, 8008);
    Controller()->DeleteDialog(view);
    // The kill confirmation sends the destroy command.
    SendDestroyBuilding(level.get(), shop, 0);
    ASSERT_EQ(Sent()->Types(), (std::vector<int32_t>{1005, 1010, 1003, 1002}));
    // Nothing runs until here: the recorder collects all four commands, and decoding executes them
    // in the order sent. The upgrade therefore comes before the destruction of the same shop.
    for (GSSentCommand& c : Sent()->Commands()) Sent()->DecodeGSMessage(c.message);
  };
  const std::vector<int32_t> before = state();
  // The other player goes first because the owner's run alters the buildings for good. Running the
  // same commands as the owner afterwards proves that they do have an effect, so the unchanged
  // state means a refusal.
  sendAs(1);
  EXPECT_EQ(state(), before);

  sendAs(0);
  const std::vector<int32_t> after = state();
  // The shop is read after its destruction: the unit is still there with its new type and 0 hit
  // points.
  EXPECT_EQ(static_cast<uint32_t>(after[0]), kShop2);  // upgraded
  EXPECT_EQ(after[1], 0);                               // torn down
  EXPECT_EQ(after[2], 1);                               // taxed
  EXPECT_NE(after[3], 0);                               // recruiting
  EXPECT_LT(after[4], before[4]);                       // paid
  GS_OrderProcessor::DeleteInstance();
}

// Tooltips: the switches say what a press does, a disabled list button
// why, the upgrade button what the upgrade check says, an enabled recruit
// button the guild's room and the price.
TEST_F(BuildingPanelTest, TooltipsFollowTheSwitchesAndTheButtonsState) {
  // Each string spells its own number, so the tooltip shows which string the panel chose.
  for (int32_t n : {238, 252, 253, 254, 255, 256, 257, 258, 259, 269, 270, 271})
    SetInGameString(n, ("T" + std::to_string(n)).c_str());
  SetInGameString(9, " (%d of %d)");
  SetInGameString(0, " %d gold");
  GSUnit* guild = Standing(kGuild);
  // One switch of each pair is on: the plain tax and the quick repair. The four switch cases thus
  // cover an on and an off state for both kinds, for example T253 for the tax that is on and T256
  // for the repair that is off.
  guild->Attributes().Insert(ATTRIB_IsTaxed, 1);
  guild->Attributes().Insert(ATTRIB_QuickRepair, 1);
  Base_GuildController* panel = OpenGuild(guild);
  ASSERT_NE(panel, nullptr);
  // A tooltip starts from the item's own text.
  for (int32_t item : {8024, 8025, 8026, 8027}) view->SetItemText(item, "tip");
  struct Case {
    int32_t item;
    int32_t answer;
    const char* text;
  };
  // The recruit tooltip joins the button's text, string 9 and string 0. The guild is empty, so the
  // count names the place the new recruit would take, 1 of 2.
  const Case cases[] = {{8025, 1, "T253"}, {8024, 1, "T254"}, {8027, 1, "T256"}, {8026, 1, "T259"},
                        {8004, 1, "T271"}, {8021, 1, "T269"}, {8007, 1, "T238"},
                        {8008, 1, "Hire a Ranger (1 of 2) 100 gold"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ZVString text;
    EXPECT_EQ(panel->GetTooltip(c.item, -1, text), c.answer);
    // The string's data may be null, and building a std::string from a null pointer is undefined,
    // so null is compared as empty text.
    EXPECT_EQ(std::string(text.data() != nullptr ? text.data() : ""), c.text);
  }
}

}  // namespace
