/*
 * Checks that the interface factory makes name generators from the tables and seed it is given,
 * and that it finds the right dialog controller for a four-character identifier. The first tests
 * call the factory itself and read the seam log to see which form of the generator call ran. The
 * table test compares the factory's rows with a list written out by hand, in both directions, and
 * does so by maker function, without building a controller. The factory is one shared instance, so
 * a controller maker set in a test must be taken out again before that test ends.
 */
#include "interfacefactory.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "buildingcontrollers.h"
#include "buildinglistcontroller.h"
#include "chatcontroller.h"
#include "dialogview.h"
#include "endgame.h"
#include "gs_messagefeed.h"
#include "guildcontrollers.h"
#include "herocontrollers.h"
#include "messageboxes.h"
#include "optionmenucontrollers.h"
#include "researchbuildingcontrollers.h"
#include "researchcontroller.h"
#include "rewardcontrollers.h"
#include "smallpanelcontrollers.h"
#include "spellscontroller.h"
#include "statswindowcontroller.h"
#include "unitlistcontrollers.h"
#include "unitlistpanels.h"
#include "vehiclecontrollers.h"
#include "gs_seamlog.h"
#include "namegeneratorimp.h"
#include "tempfolder_fixture.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"

namespace {

// Gives its tests a temporary home, the common library setup and an empty seam log. TearDown
// undoes this in reverse, dropping the library manager's instance before the home goes.
class InterfaceFactoryTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVLibManager_InitCommonProcessing();
    // The log is shared by the whole process. It is cleared before and after a test because the
    // generator test compares the complete log, and one entry left over would break that.
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    GS_ClearSeamCallLog();
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
};

// Each form passes its tables and seed on; tables the libraries lack are
// one empty syllable each.
TEST_F(InterfaceFactoryTest, MakesGeneratorsWithTheGivenTablesAndSeed) {
  InterfaceFactory* factory = InterfaceFactory::Instance();
  EXPECT_EQ(InterfaceFactory::Instance(), factory);
  // One identifier serves for all the tables, since what tells the forms apart is how many tables
  // they take.
  const uint32_t t = ZVMakeID("NM01");
  std::vector<std::unique_ptr<NameGeneratorIMP>> made;
  // The seed is told from the tables by its position alone: it is the last argument, so (t, t, 12)
  // means two tables and the seed 12. The vector's unique_ptr takes over the raw pointer that
  // comes back.
  made.emplace_back(factory->MakeNameGenerator(t, 11));
  made.emplace_back(factory->MakeNameGenerator(t, t, 12));
  made.emplace_back(factory->MakeNameGenerator(t, t, t, 13));
  made.emplace_back(factory->MakeNameGenerator(t, t, t, t, 14));
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_NE(made[i], nullptr);
    // Entry i was made with i + 1 tables and the seed 11 + i, so entry 2 must report three tables
    // and 13. The name count stays 1 at any number of tables, as one syllable per table leaves one
    // combination.
    EXPECT_EQ(made[i]->GetTableCount(), i + 1);
    EXPECT_EQ(made[i]->GetSeed(), 11 + i);
    EXPECT_EQ(made[i]->GetNameCount(), 1);
  }
  // Four entries in the order of the calls and nothing else; the number in an entry is the count
  // of tables.
  EXPECT_EQ(GS_SeamCallLog(), (std::vector<std::string>{"MakeNameGenerator 1", "MakeNameGenerator 2",
                                                        "MakeNameGenerator 3", "MakeNameGenerator 4"}));
}

// Rows decide without a test maker: the main frame has one; an identifier
// without a row is refused, and making it anyway is a fatal check.
TEST_F(InterfaceFactoryTest, MakesTheControllersOfItsRows) {
  InterfaceFactory* factory = InterfaceFactory::Instance();
  EXPECT_TRUE(factory->HasDialogController(ZVMakeID("KQMK")));
  EXPECT_FALSE(factory->HasDialogController(ZVMakeID("KQzz")));
  // The main frame's controller can be made with neither a view nor a unit, which lets the test
  // check the class without opening a dialog.
  std::unique_ptr<DialogController> frame(factory->MakeDialogController(ZVMakeID("KQMK"), nullptr, nullptr, 0));
  EXPECT_NE(dynamic_cast<MainFrameController*>(frame.get()), nullptr);
  // The statement dies in a child process, so the factory used in the lines below is unharmed.
  EXPECT_DEATH(factory->MakeDialogController(ZVMakeID("KQzz"), nullptr, nullptr, 0), "debug_chk");

  // With a maker set, an identifier without a row counts as available. The lambda captures
  // nothing; it is only asked about through HasDialogController here and does not have to run.
  factory->SetDialogControllerMaker(
      [](uint32_t, DialogView* view, GenUnit* unit, uint32_t) { return new DialogController(view, unit); });
  EXPECT_TRUE(factory->HasDialogController(ZVMakeID("KQzz")));
  // Taking the maker out brings back the answer from the rows alone. Left in place it would stay
  // in the shared factory, and the checks of HasDialogController in the table test could not fail.
  factory->SetDialogControllerMaker(nullptr);
  EXPECT_FALSE(factory->HasDialogController(ZVMakeID("KQzz")));
}

}  // namespace

namespace factorytable {

using Make = InterfaceFactory::DialogControllerMake;

// Reads the lowest byte first: 0x3230514B gives 4B, 51, 30 and 32, which is "KQ02". It serves the
// failure messages, where a bare number would be hard to match with a row.
std::string IdText(uint32_t id) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((id >> shift) & 0xFF);
  return text;
}

// The maker is what gets compared. The class name appears in messages and lets identifiers that
// share a class be counted once.
struct TableRow {
  const char* id;
  const char* className;
  Make make;
};

// Each class gives its own instance of the function template, so comparing two makers for equality
// compares the classes behind them. The kind of maker counts too: the right class under View
// instead of Unit is a mismatch.
template <class C>
constexpr Make Unit = GS_MakeUnitController<C>;
// The message, chat and spell fastbook rows use this form; the two help rows name
// GS_MakeExtraController directly.
template <class C>
constexpr Make View = GS_MakeViewController<C>;

// The whole table: every identifier the game opens and the class behind
// it. A row pointing at the wrong class, or one lost in a merge, shows here.
const TableRow kTable[] = {
    {"KQ02", "BlacksmithController", Unit<BlacksmithController>},
    {"KQ03", "BuildingListController", Unit<BuildingListController>},
    {"KQ04", "QuitMenuController", Unit<QuitMenuController>},
    {"KQ09", "BuildingVisitorController", Unit<BuildingVisitorController>},
    {"KQ11", "GenericMessageController", View<GenericMessageController>},
    {"KQ15", "GraveyardController", Unit<GraveyardController>},
    {"KQ16", "GraveyardListController", Unit<GraveyardListController>},
    {"KQ17", "GuardhouseController", Unit<GuardhouseController>},
    {"KQ18", "GuildMemberController", Unit<GuildMemberController>},
    {"KQ20", "HeroController", Unit<HeroController>},
    {"KQ21", "HeroAttribController", Unit<HeroAttribController>},
    {"KQ22", "HeroItemController", Unit<HeroItemController>},
    {"KQ31", "MarketplaceController", Unit<MarketplaceController>},
    {"KQ36", "OptionMenuController", Unit<OptionMenuController>},
    {"KQ37", "Option2MenuController", Unit<Option2MenuController>},
    {"KQ39", "PalaceController", Unit<PalaceController>},
    {"KQ40", "SummaryChartsController", Unit<SummaryChartsController>},
    {"KQ41", "Reward1Controller", Unit<Reward1Controller>},
    {"KQ46", "Reward2Controller", Unit<Reward2Controller>},
    {"KQ47", "RangersGuild_Controller", Unit<RangersGuild_Controller>},
    {"KQ52", "WarGuildController", Unit<WarGuildController>},
    {"KQ53", "WizardsGuildController", Unit<WizardsGuildController>},
    {"KQ54", "WizardsTower_Controller", Unit<WizardsTower_Controller>},
    {"KQ60", "EndGameController", Unit<EndGameController>},
    {"KQ61", "EndGameController", Unit<EndGameController>},
    {"KQ62", "KillConfirmController", Unit<KillConfirmController>},
    {"KQ65", "ChatController", View<ChatController>},
    {"KQ66", "SpellsController", Unit<SpellsController>},
    {"KQ74", "TaxCollectorController", Unit<TaxCollectorController>},
    {"KQ75", "MessageDisplayController", Unit<MessageDisplayController>},
    {"KQ77", "EventMessageController", Unit<EventMessageController>},
    {"KQ78", "HeroSpellsController", Unit<HeroSpellsController>},
    {"KQ80", "Reward2Controller", Unit<Reward2Controller>},
    {"KQ85", "Top5Controller", Unit<Top5Controller>},
    {"KQ86", "RewardFlagMemberController", Unit<RewardFlagMemberController>},
    {"KQ87", "RewardFlagMemberController", Unit<RewardFlagMemberController>},
    {"KQ88", "Option3MenuController", Unit<Option3MenuController>},
    {"KQ91", "BuildingVisitorController", Unit<BuildingVisitorController>},
    {"KQ92", "SpellFastbookController", View<SpellFastbookController>},
    {"KQ94", "HelpController", GS_MakeExtraController<HelpController>},
    {"KQ95", "HelpController", GS_MakeExtraController<HelpController>},
    {"KQ96", "Base_BuildingController", Unit<Base_BuildingController>},
    {"KQ97", "MonsterController", Unit<MonsterController>},
    {"KQ98", "HenchmanController", Unit<HenchmanController>},
    {"KQ99", "ResearchController", Unit<ResearchController>},
    {"KQMK", "MainFrameController", Unit<MainFrameController>},
    {"KQa1", "ResearchController", Unit<ResearchController>},
    // The wizards' guild's research panel, the kit's own.
    {"KQa2", "ResearchController", Unit<ResearchController>},
    {"KQa3", "ResearchController", Unit<ResearchController>},
    {"KQa5", "LairController", Unit<LairController>},
    {"KQa6", "SignPostController", Unit<SignPostController>},
    {"KQa7", "SignPostController", Unit<SignPostController>},
    {"KQa8", "ResourceController", Unit<ResourceController>},
    {"KQa9", "LairController", Unit<LairController>},
    {"KQb1", "SignPostController", Unit<SignPostController>},
    {"KQb4", "Base_BuildingController", Unit<Base_BuildingController>},
    {"KQb5", "HeroController", Unit<HeroController>},
    {"KQb6", "Reward2Controller", Unit<Reward2Controller>},
    {"KQb9", "CoverController", Unit<CoverController>},
    {"KQc1", "KingdomBuildingsController", Unit<KingdomBuildingsController>},
    {"KQc2", "HenchmenListController", Unit<HenchmenListController>},
    {"KQc8", "QuitMenuController", Unit<QuitMenuController>},
    {"KQd0", "Reward2Controller", Unit<Reward2Controller>},
    {"KQd1", "GuildMemberController", Unit<GuildMemberController>},
    {"KQd3", "QuitMenuController", Unit<QuitMenuController>},
    {"KQd4", "LairController", Unit<LairController>},
    {"KQd5", "Option4MenuController", Unit<Option4MenuController>},
};

// Every identifier has its row with its class's maker and nothing else has
// one; the temple and the rogues' guild are never made from the table.
TEST(InterfaceFactoryTableTest, EveryIdentifierMakesItsClassAndNoOtherRowExists) {
  const auto rows = GS_DialogControllerRows();
  std::map<uint32_t, Make> made;
  // emplace refuses a key that is already present and reports false, so an identifier with two
  // rows fails here by name. Otherwise the second row would be dropped unnoticed.
  for (const auto& row : rows) EXPECT_TRUE(made.emplace(row.dialogID, row.make).second) << IdText(row.dialogID);
  std::set<std::string> classes;
  for (const TableRow& row : kTable) {
    SCOPED_TRACE(row.id);
    const auto it = made.find(ZVMakeID(row.id[0], row.id[1], row.id[2], row.id[3]));
    // This has to be an assertion that ends the test: the lines below read through the iterator
    // and erase it, and the end iterator allows neither.
    ASSERT_NE(it, made.end());
    EXPECT_EQ(it->second, row.make) << row.className;
    EXPECT_TRUE(InterfaceFactory::Instance()->HasDialogController(ZVMakeID(row.id[0], row.id[1], row.id[2], row.id[3])));
    classes.insert(row.className);
    // Erasing a matched row leaves the rows nobody listed for the check at the end. It also means
    // that an identifier written twice in the list fails on its second turn.
    made.erase(it);
  }
  // Both counts are fixed numbers and have to change along with the list. There are fewer classes
  // than rows because identifiers share them: KQ60 and KQ61 both stand for EndGameController.
  EXPECT_EQ(std::size(kTable), 67u);
  EXPECT_EQ(classes.size(), 48u);
  // Whatever is left has a row in the factory but none in the list, and each one is reported with
  // its identifier.
  for (const auto& [id, make] : made) ADD_FAILURE() << "row without a panel: " << IdText(id);
  // This goes through the factory's own rows again, because the map has been emptied of its
  // matches by now.
  for (const auto& row : rows) {
    EXPECT_NE(row.make, Unit<TempleToKrolm_Controller>);
    EXPECT_NE(row.make, Unit<RoguesGuild_Controller>);
  }
}

}  // namespace factorytable
