// The guild action command: the actions the building panels and
// the camp-move cursor offer, carried out on their frame. The owner pays
// for the camp move, the rage and the assembly here, only when the action
// happens, so the panels take nothing up front and nothing is refunded.
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_player.h"
#include "ge_posfinder.h"
#include "ge_soundmanager.h"
#include "gpldispatcherhandle.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_interfaceservices.h"
#include "gs_messagefeed.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

enum GuildAction : int32_t {
  kMoveCamp = 0,
  kRageOfKrolm = 1,
  kExtortion = 2,
  kAssembly = 3,
  kTowerEnchant = 4,
  kDismiss = 5,
  kSwitchTax = 6,
  kSwitchQuickTax = 7,
  kSwitchRepair = 8,
  kSwitchQuickRepair = 9,
  kMarketDay = 10,
  kGamble = 11,
  kCloseGamble = 12,
};

constexpr uint32_t kRefusalColour = 0x8000FF00u;
// A placed camp clears the ground under it; nothing else may collide.
constexpr uint32_t kCampCollision = 0x1000;

// What an action costs (the price the game start read) and the string the
// owner sees when the treasury cannot pay.
struct GuildPrice {
  int32_t (*cost)();
  int32_t tooPoorString;
};
constexpr GuildPrice kMoveCampPrice{GetMoveCampCost, 38};
constexpr GuildPrice kRagePrice{GetRageOfKrolmCost, 36};
constexpr GuildPrice kAssemblyPrice{GetAssemblyCost, 37};

bool HasAgent(GenUnit* unit) { return unit->GetAttribDef(ATTRIB_AgentID, 0) != 0; }

void RunScriptOn(const char* name, GenUnit* unit) {
  GplDispatcherHandle script{ZVString(name)};
  script.QueueArgument_u(unit);
  script.Run();
}

// Takes the price from the unit's owner. False, and the owner is told,
// when the treasury cannot pay. A price of 0 or less (an undefined
// constant reads 0) costs nothing.
bool Charge(GE_Level* level, GenUnit* unit, const GuildPrice& price) {
  const int32_t cost = price.cost();
  if (cost <= 0) return true;
  GE_Player* owner = level->GetPlayer(unit->GetPlayer());
  if (owner != nullptr && owner->Spend(ATTRIB_TotalGold, cost)) return true;
  GS_FeedColorChange(1, kRefusalColour, 0xFFu);
  GS_FeedText(&GameController::Instance()->GetInGameString(price.tooPoorString), unit->GetPlayer(), true);
  return false;
}

// The actions that name a building: a hero or any other unit is not one.
bool ActsOnBuilding(int32_t code) {
  return code == kMoveCamp || code == kRageOfKrolm || code == kExtortion || code == kAssembly || code == kMarketDay;
}

// 0 becomes 1, anything else 0; then the partner attribute goes to 0.
void SwitchAttribute(GSUnit* unit, uint32_t attribute, uint32_t partner) {
  unit->AlterAttribute(attribute, unit->GetAttribDef(attribute, 0) == 0 ? 1 : 0);
  unit->AlterAttribute(partner, 0);
}

void MoveCamp(GE_Level* level, GSUnit* camp, ZVPoint point) {
  if (!HasAgent(camp)) return;
  const int32_t margin = GSConstructData::Instance()->constructMargin;
  bool found = false;
  const ZVPoint at = FindBestPos(&found, level, camp, point, margin, kCampCollision, nullptr);
  if (!found) return;
  if (!Charge(level, camp, kMoveCampPrice)) return;
  RunScriptOn("KickoutRangers", camp);
  camp->SetPos(at);
  CleanupUnitsUnderBuilding(level, camp, margin);
  RunScriptOn("MoveCamp", camp);
  GameController::Instance()->ObjectChanged(camp->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_COMPLETED_CAMP_MOVE, 0);
  gmVector3 position = camp->GetPos();
  GE_SoundManager::Instance()->Play(ZVMakeID("PB01"), ZVMakeID("EBE0"), false, &position,
                                    camp->GetPlayer() == level->GetLocalPlayerID());
}

// The rage happens only for a unit with an agent whose owner's palace has
// not raged yet; that is when it is paid for.
bool RageCanHappen(GenUnit* unit) {
  if (!HasAgent(unit)) return false;
  GenUnit* palace = GameController::Instance()->GetPalace(unit->GetPlayer());
  return palace != nullptr && palace->GetAttribDef(ATTRIB_RageOfKrolmCount, 0) == 0;
}

void Dismiss(GSUnit* unit) {
  if (!HasAgent(unit)) return;
  ZVAttribList dismissed;
  dismissed.Insert(ATTRIB_HasBeenDismissed, 1);
  unit->AlterAttribute(dismissed);
  RunScriptOn("Unit_Dismissed", unit);
}

}  // namespace

void SendGuildAction(int32_t code, int32_t unitID, ZVPoint pos) {
  GSMessageManager::Instance()->SendMessage(new GuildActionMessage(code, static_cast<uint32_t>(unitID), pos));
}

void DoGuildAction(int32_t code, uint32_t unitID, ZVPoint pos) {
  GE_Level* level = GS_ClientLevel();
  if (level == nullptr || unitID == 0) return;
  auto* unit = dynamic_cast<GSUnit*>(level->FindUnitID(unitID));
  if (unit == nullptr || (ActsOnBuilding(code) && dynamic_cast<BuildingRec*>(unit) == nullptr)) return;
  switch (code) {
    case kMoveCamp: MoveCamp(level, unit, pos); break;
    case kRageOfKrolm:
      if (RageCanHappen(unit) && Charge(level, unit, kRagePrice)) DoRageOfKrolm(unit);
      break;
    case kExtortion: DoExtortion(unit); break;
    case kAssembly:
      if (HasAgent(unit) && Charge(level, unit, kAssemblyPrice)) CallAssembly(unit);
      break;
    case kTowerEnchant: GS_OrderProcessor::Instance()->GiveOrder_WizTowerEnchant(unit, 0); break;
    case kDismiss: Dismiss(unit); break;
    case kSwitchTax: SwitchAttribute(unit, ATTRIB_IsTaxed, ATTRIB_QuickTax); break;
    case kSwitchQuickTax: SwitchAttribute(unit, ATTRIB_QuickTax, ATTRIB_IsTaxed); break;
    case kSwitchRepair: SwitchAttribute(unit, ATTRIB_IsRepaired, ATTRIB_QuickRepair); break;
    case kSwitchQuickRepair: SwitchAttribute(unit, ATTRIB_QuickRepair, ATTRIB_IsRepaired); break;
    case kMarketDay: GS_OrderProcessor::Instance()->GiveOrder_MarketDay(unit); break;
    case kGamble: GS_OrderProcessor::Instance()->GiveOrder_Gamble(unit); break;
    case kCloseGamble: unit->AlterAttribute(ATTRIB_GambleClose, 0); break;
    default: break;
  }
}

void GSMessageManager::DecodeGuildActionMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<GuildActionMessage*>(message.get());
  if (m == nullptr || level == nullptr || m->GetUnitID() == 0) return;
  GenUnit* unit = level->FindUnitID(m->GetUnitID());
  if (unit == nullptr) return;
  const int32_t acting = GetActingGamePlayer();
  if (unit->GetPlayer() != acting) {
    WriteErrLog("Guild action %d on unit %u of player %d refused: sent by player %d\r\n",
                static_cast<int>(m->GetCode()), m->GetUnitID(), static_cast<int>(unit->GetPlayer()),
                static_cast<int>(acting));
    return;
  }
  DoGuildAction(m->GetCode(), m->GetUnitID(), m->GetPos());
}
