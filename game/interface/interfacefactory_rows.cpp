// The controller table: every dialog identifier with the controller class
// behind it. A new panel adds its row here; the order does not matter.
#include "buildingcontrollers.h"
#include "buildinglistcontroller.h"
#include "dialogview.h"
#include "endgame.h"
#include "gs_messagefeed.h"
#include "guildcontrollers.h"
#include "herocontrollers.h"
#include "interfacefactory.h"
#include "messageboxes.h"
#include "optionmenucontrollers.h"
#include "statswindowcontroller.h"
#include "vehiclecontrollers.h"
#include "unitlistcontrollers.h"
#include "unitlistpanels.h"
#include "zvfourcc.h"

// The InterfaceFactory constructor walks these rows and copies them into its map from identifier
// to maker. A row holds only a function, so listing a controller here builds none: that happens
// when MakeDialogController finds the row and calls it with the view, the unit and the extra
// value. Being a static inside the function, the array is set up by the first call at the latest,
// so the factory can ask for it without depending on the order in which globals of other files are
// initialised.
std::span<const InterfaceFactory::DialogControllerRow> GS_DialogControllerRows() {
  // An identifier may stand here once only, since registration checks for duplicates, but a class
  // may serve several: KQ04, KQc8 and KQd3 all make a QuitMenuController. Both maker templates
  // have to produce the function type that a row stores. KQc2 and KQ85 are also written out in
  // KingdomBuildingsController::ButtonPressed, which opens those dialogs, so a changed identifier
  // must be changed there too.
  static const InterfaceFactory::DialogControllerRow rows[] = {
      {ZVMakeID("KQMK"), GS_MakeUnitController<MainFrameController>},
      {ZVMakeID("KQ75"), GS_MakeUnitController<MessageDisplayController>},
      {ZVMakeID("KQ11"), GS_MakeViewController<GenericMessageController>},
      {ZVMakeID("KQ04"), GS_MakeUnitController<QuitMenuController>},
      {ZVMakeID("KQc8"), GS_MakeUnitController<QuitMenuController>},
      {ZVMakeID("KQd3"), GS_MakeUnitController<QuitMenuController>},
      {ZVMakeID("KQ60"), GS_MakeUnitController<EndGameController>},
      {ZVMakeID("KQ61"), GS_MakeUnitController<EndGameController>},
      {ZVMakeID("KQ36"), GS_MakeUnitController<OptionMenuController>},
      {ZVMakeID("KQ37"), GS_MakeUnitController<Option2MenuController>},
      {ZVMakeID("KQ88"), GS_MakeUnitController<Option3MenuController>},
      {ZVMakeID("KQd5"), GS_MakeUnitController<Option4MenuController>},
      {ZVMakeID("KQ96"), GS_MakeUnitController<Base_BuildingController>},
      {ZVMakeID("KQb4"), GS_MakeUnitController<Base_BuildingController>},
      {ZVMakeID("KQ39"), GS_MakeUnitController<PalaceController>},
      {ZVMakeID("KQ54"), GS_MakeUnitController<WizardsTower_Controller>},
      {ZVMakeID("KQ03"), GS_MakeUnitController<BuildingListController>},
      {ZVMakeID("KQb9"), GS_MakeUnitController<CoverController>},
      {ZVMakeID("KQ74"), GS_MakeUnitController<TaxCollectorController>},
      {ZVMakeID("KQa5"), GS_MakeUnitController<LairController>},
      {ZVMakeID("KQa9"), GS_MakeUnitController<LairController>},
      {ZVMakeID("KQd4"), GS_MakeUnitController<LairController>},
      {ZVMakeID("KQa8"), GS_MakeUnitController<ResourceController>},
      {ZVMakeID("KQa6"), GS_MakeUnitController<SignPostController>},
      {ZVMakeID("KQa7"), GS_MakeUnitController<SignPostController>},
      {ZVMakeID("KQb1"), GS_MakeUnitController<SignPostController>},
      {ZVMakeID("KQ97"), GS_MakeUnitController<MonsterController>},
      {ZVMakeID("KQ98"), GS_MakeUnitController<HenchmanController>},
      {ZVMakeID("KQ20"), GS_MakeUnitController<HeroController>},
      {ZVMakeID("KQb5"), GS_MakeUnitController<HeroController>},
      {ZVMakeID("KQ21"), GS_MakeUnitController<HeroAttribController>},
      {ZVMakeID("KQ22"), GS_MakeUnitController<HeroItemController>},
      {ZVMakeID("KQ78"), GS_MakeUnitController<HeroSpellsController>},
      {ZVMakeID("KQc2"), GS_MakeUnitController<HenchmenListController>},
      {ZVMakeID("KQ16"), GS_MakeUnitController<GraveyardListController>},
      {ZVMakeID("KQ09"), GS_MakeUnitController<BuildingVisitorController>},
      {ZVMakeID("KQ91"), GS_MakeUnitController<BuildingVisitorController>},
      {ZVMakeID("KQ18"), GS_MakeUnitController<GuildMemberController>},
      {ZVMakeID("KQd1"), GS_MakeUnitController<GuildMemberController>},
      {ZVMakeID("KQ86"), GS_MakeUnitController<RewardFlagMemberController>},
      {ZVMakeID("KQ87"), GS_MakeUnitController<RewardFlagMemberController>},
      {ZVMakeID("KQ85"), GS_MakeUnitController<Top5Controller>},
      {ZVMakeID("KQ40"), GS_MakeUnitController<SummaryChartsController>},
      {ZVMakeID("KQc1"), GS_MakeUnitController<KingdomBuildingsController>},
      {ZVMakeID("KQ52"), GS_MakeUnitController<WarGuildController>},
      {ZVMakeID("KQ53"), GS_MakeUnitController<WizardsGuildController>},
      {ZVMakeID("KQ47"), GS_MakeUnitController<RangersGuild_Controller>},
  };
  // The span does not own the rows, which is why the array must be static: a plain local would be
  // gone on return. Its length comes from the array, so a new row needs no count adjusted.
  return rows;
}
