// The building commands: create (1001), destroy (1002) and upgrade (1005).
// The decoders check the sending player's rights and what a message may
// ask for; the executors, which the spawning built-ins also call, decide
// the price on the command's frame.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "actiondesc.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_orders.h"
#include "ge_soundmanager.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_figurecost.h"
#include "gs_interfaceservices.h"
#include "gs_messagefeed.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_unit.h"
#include "gs_unitimg.h"
#include "gs_unitkinds.h"
#include "isomap.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kStringNoGoldToBuild = 32;
constexpr int32_t kStringNoGoldToUpgrade = 33;
constexpr int32_t kWorldUnitsPerCellShift = 5;  // 32 world units a map cell
constexpr int32_t kPlacedMode = 3;              // no construct buffer
constexpr int32_t kSpawnedMode = 1;
// Health states above this one count as dying or dead, and such a unit takes no more commands.
constexpr int32_t kLastLivingHealthState = 2;
// The one building type that starts an action when it is created, where the others have their
// image updated.
const uint32_t kWizardTower = ZVMakeID("ABM1");

// Null stands for no level, no such player, or a player that is not a GS_Player, since the cast of
// a null pointer gives null too. Callers need one check for the three.
GS_Player* PlayerOf(GE_Level* level, int32_t player) {
  return level != nullptr ? dynamic_cast<GS_Player*>(level->GetPlayer(player)) : nullptr;
}

// Null when the type is unknown and also when it is known but not a building, so the create
// decoder can use it as its test for a valid building type.
const BuildingDesc* BuildingDescOf(uint32_t type) {
  GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(type) : nullptr;
  return desc != nullptr ? dynamic_cast<const BuildingDesc*>(desc->GetGamePart()) : nullptr;
}

// Called by the executors when the balance is short, before they have spent gold or changed a
// building.
void TellNoGold(int32_t player, int32_t string) {
  GS_FeedColorChange(1, 0x8000FF00u, 0xFFu);
  GS_FeedText(&GameController::Instance()->GetInGameString(string), player, true);
}

// The unit of a command on a unit, when it is still there, alive and the
// acting player's; null otherwise (a refusal is logged).
GenUnit* OwnLivingUnit(GE_Level* level, uint32_t id, int32_t acting, const char* command) {
  GenUnit* unit = level != nullptr ? level->FindUnitID(id) : nullptr;
  // A unit can die or go between the sending of a command and its frame, so this is an ordinary
  // outcome and not logged. It is tested before the owner, which is of no interest for a removed
  // unit.
  if (unit == nullptr || unit->IsRemoved() || unit->GetHealthState() > kLastLivingHealthState) return nullptr;
  if (unit->GetPlayer() != acting) {
    GS_LogRefusedCommand(command, acting, "not the player's unit");
    return nullptr;
  }
  return unit;
}

}  // namespace

void DropLocalPlaceholder(GE_Level* level, uint32_t placeholderID, int32_t player) {
  // The placeholder was made by SendCreateBuilding on the sender's machine alone. On another
  // machine the same identifier could belong to something else, so other players' commands leave
  // at once; 0 means no placeholder.
  if (level == nullptr || placeholderID == 0 || player != GameController::Instance()->GetLocalPlayerNum()) return;
  // Only a placeholder: the identifier comes with the message and may name
  // any unit by now.
  auto* shown = dynamic_cast<GSUnit*>(level->FindUnitID(placeholderID));
  if (shown != nullptr && shown->IsPlaceholder()) DeletePlaceholder(level, placeholderID);
}

void GS_LogRefusedCommand(const char* command, int32_t player, const char* why) {
  WriteErrLog("%s of player %d refused: %s\r\n", command, player, why);
}

// ---- senders

void SendCreateBuilding(GE_Level* level, int32_t unitType, int32_t imageSet, ZVPoint pos, int32_t player,
                        int32_t flags, int32_t constructBuffer, ZVAttribList attribs) {
  Map* map = level != nullptr ? level->GetMap() : nullptr;
  if (map == nullptr) return;
  const int32_t column = pos.x >> kWorldUnitsPerCellShift, row = pos.y >> kWorldUnitsPerCellShift;
  // There is one vertex more than cells on each axis, hence the - 1: with 21 vertex columns the
  // last cell is 19, so x = 639 passes and x = 640 does not. The shift rounds down, so x = -1
  // gives column -1 and is refused, where a division would give 0.
  if (column < 0 || column >= map->VertexColumnCount() - 1 || row < 0 || row >= map->VertexRowCount() - 1) return;
  // Made before the message, which carries its identifier: the executor and the refusals in the
  // decoder use it to take the placeholder away again.
  const uint32_t placeholder = CreatePlaceholderBuilding(level, pos);
  GSMessageManager::Instance()->SendMessage(new CreateBuildingMessage(static_cast<uint32_t>(unitType),
                                                                      static_cast<uint32_t>(imageSet), pos, player,
                                                                      flags, constructBuffer, attribs, placeholder));
}

// Nothing changes on the level yet. Owner and health are tested when the message is decoded, since
// both may differ by then.
void SendDestroyBuilding(GE_Level*, GenUnit* building, int32_t argument) {
  if (building == nullptr) return;
  GSMessageManager::Instance()->SendMessage(new DestroyBuildingMessage(building->GetID(), argument));
}

// A researchItem of 0 asks for the building's next stage; another value names the research to
// start in it.
void SendUpgradeBuilding(GE_Level*, GenUnit* building, int32_t researchItem) {
  if (building == nullptr) return;
  GSMessageManager::Instance()->SendMessage(new UpgradeBuildingMessage(building->GetID(), researchItem));
}

// ---- executors

GenUnit* CreateBuilding(GE_Level* level, int32_t unitType, int32_t imageSet, ZVPoint pos, int32_t player,
                        uint32_t placeholderID, int32_t flags, int32_t constructBuffer, ZVAttribList attribs) {
  if (level == nullptr) return nullptr;
  const uint32_t type = static_cast<uint32_t>(unitType);
  int32_t cost = 0;
  // A free building keeps a cost of 0, so nothing is spent on it further down.
  if ((flags & CreateBuildingMessage::kFlagFree) == 0) FigureCost(player, unitType, &cost, 0, false);

  GameController* controller = GameController::Instance();
  // This comes before the checks below, so that a building refused for want of gold also loses its
  // placeholder.
  DropLocalPlaceholder(level, placeholderID, player);

  GS_Player* owner = PlayerOf(level, player);
  if (owner == nullptr) {
    WriteErrLog("CreateBuilding: no player %d\r\n", player);
    return nullptr;
  }
  if (owner->Balance(ATTRIB_TotalGold) < cost) {
    TellNoGold(player, kStringNoGoldToBuild);
    return nullptr;
  }

  auto* unit = dynamic_cast<GSUnit*>(
      level->AllocUnit(GEUNIT_KIND_BUILDING, type, 0, static_cast<uint32_t>(imageSet), pos, player, 0));
  if (unit == nullptr) return nullptr;
  // Every building starts as a construction site.
  unit->AlterAttribute(ATTRIB_HP, 1);
  const int32_t mode = (flags & CreateBuildingMessage::kFlagPlaced) != 0 ? kPlacedMode : kSpawnedMode;
  // Nothing has been paid or entered in the statistics up to here, so giving the unit back is
  // enough to undo a failed setup.
  if (!unit->CommonSetup(constructBuffer, mode)) {
    unit->Dealloc();
    return nullptr;
  }

  owner->GetStats().BuildingBuilt(cost, type);
  unit->SetupData(false);
  // The caller's attributes go in after the construction site's 1 hit point and after SetupData,
  // so that starting hit points among them have the last word. They are in place before the unit
  // script runs.
  unit->Attributes().Insert(attribs);
  unit->SetPos(unit->GetPos());
  GE_OrderProcessor::CallUnitScript(level, unit, GE_OrderProcessor::GetBuiltInUnitScript(1), 0);
  InvalidateUnitMessageBar(unit);
  // The gold goes once no path can return null any more, so a building that fails to appear costs
  // nothing.
  if (cost > 0) owner->Spend(ATTRIB_TotalGold, cost);
  controller->ObjectChanged(static_cast<uint32_t>(player), STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, 0);

  if (unit->GetDescID() == kWizardTower) {
    GameDescData* action = gpActionTypeList != nullptr ? gpActionTypeList->FindName("wiztower_build") : nullptr;
    // A missing action is only logged: the tower stands and is returned all the same.
    if (action != nullptr) unit->Action(0, static_cast<int32_t>(action->GetID()), unit, ZVPoint{0, 0}, 0);
    else WriteErrLog("CreateBuilding: no action \"wiztower_build\"\r\n");
  } else {
    Bldg_UpdateImage(unit, false);
  }
  return unit;
}

// Pays the refund and sets the hit points to 0 but does not remove the unit, which still exists on
// return. The destroy decoder relies on that 0 to recognise a building already condemned.
void DestroyBuilding(GE_Level* level, GenUnit* building) {
  if (level == nullptr || building == nullptr) return;
  const int32_t owner = building->GetPlayer();
  int32_t price = 0;
  FigureCost(owner, static_cast<int32_t>(building->GetDescID()), &price, 1, false);
  // The refund share of the price, rounded down (an eighth by default); the
  // product in 64 bits, since a price as 16.16 need not fit 32.
  const int64_t share = price > 0 ? (static_cast<int64_t>(buildingRefund.v) * price) >> 16 : 0;
  // An eighth is 8192 in 16.16, so a price of 1001 gives 8200192 >> 16 = 125. The clamp matters
  // when the share is set below 0 or so high that the result passes INT32_MAX.
  const int32_t refund = static_cast<int32_t>(std::clamp<int64_t>(share, 0, INT32_MAX));
  if (refund > 0) {
    // Without a GS_Player as owner the refund is dropped, but the building still comes down.
    if (GS_Player* player = PlayerOf(level, owner)) player->Earn(ATTRIB_TotalGold, refund);
  }
  building->AlterAttribute(ATTRIB_HP, 0);
}

void UpgradeBuilding(GE_Level* level, GenUnit* building) {
  auto* rec = dynamic_cast<BuildingRec*>(building);
  if (level == nullptr || rec == nullptr) return;
  const BuildingDesc* desc = rec->GetGSBuildingDesc();
  const uint32_t next = desc != nullptr ? desc->upgradeTo : 0;
  auto* gsLevel = dynamic_cast<GS_Level*>(level);
  // No next stage is named, or the present one is not finished: an attribute that is missing reads
  // as 0 and counts as unfinished.
  if (next == 0 || rec->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) == 0) return;
  // A level that is not a GS_Level has no disabled types, so the test is passed over and the
  // upgrade goes on.
  if (gsLevel != nullptr && gsLevel->IsUnitTypeDisabled(next)) return;
  // Tested before any gold is taken, because the building's description may name a stage that has
  // no description of its own.
  if (gpUnitTypeList == nullptr || gpUnitTypeList->Find(next) == nullptr) {
    WriteErrLog("UpgradeBuilding: next stage 0x%08X of unit %u unknown\r\n", next, rec->GetID());
    return;
  }
  const int32_t owner = rec->GetPlayer();
  GS_Player* player = PlayerOf(level, owner);
  if (player == nullptr) return;
  int32_t price = 0;
  // The price is that of the next stage's type, not of the type the building has now.
  FigureCost(owner, static_cast<int32_t>(next), &price, 1, true);
  if (player->Balance(ATTRIB_TotalGold) < price) {
    TellNoGold(owner, kStringNoGoldToUpgrade);
    return;
  }
  InvalidateUnitMessageBar(rec);
  // A price of 0 or less upgrades for nothing and leaves the statistics as they are.
  if (price > 0) {
    player->Spend(ATTRIB_TotalGold, price);
    player->GetStats().SpentOnBuildings(price);
  }
  rec->Upgrade();
}

// ---- decoders

void GSMessageManager::DecodeCreateBuildingMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<CreateBuildingMessage*>(message.get());
  if (m == nullptr || level == nullptr) return;
  // The acting player comes from the manager and not from the message. A message that names
  // someone else is refused, and the placeholder is looked for under the acting player, who sent
  // it.
  const int32_t acting = GetActingGamePlayer();
  // A refused command takes its sender's placeholder away all the same.
  if (m->GetPlayer() != acting) {
    GS_LogRefusedCommand("Create building", acting, "for another player");
    DropLocalPlaceholder(level, m->GetPlaceholderID(), acting);
    return;
  }
  // Also needed further down, where the type's hit points bound those in the message.
  const BuildingDesc* desc = BuildingDescOf(m->GetUnitType());
  if (desc == nullptr) {
    GS_LogRefusedCommand("Create building", acting, "no building type");
    DropLocalPlaceholder(level, m->GetPlaceholderID(), acting);
    return;
  }
  // The price is the executor's: a message is never free, and of its
  // attributes only the starting hit points count, within the type's range.
  ZVAttribList attribs;
  // With a type of 400 hit points, 9000 becomes 400 and -5 becomes 1; without the attribute the
  // building keeps the 1 it starts with. The inner max keeps the upper bound at 1 or more, since
  // clamp needs its bounds in order.
  int32_t hp = 0;
  if (m->GetAttribList().Find(ATTRIB_HP, &hp))
    attribs.Insert(ATTRIB_HP, std::clamp(hp, 1, std::max(desc->hitPoints, 1)));
  // The free flag is masked out so that the executor figures the price; the other flags, such as
  // the placed one, pass unchanged.
  GenUnit* building = CreateBuilding(level, static_cast<int32_t>(m->GetUnitType()),
                                     static_cast<int32_t>(m->GetImageSet()), m->GetPos(), m->GetPlayer(),
                                     m->GetPlaceholderID(), m->GetFlags() & ~CreateBuildingMessage::kFlagFree,
                                     m->GetConstructBuffer(), attribs);
  // No sound for a building that did not come about; the executor has told the player if gold was
  // the reason.
  if (building == nullptr) return;
  gmVector3 at = static_cast<gmVector3>(building->GetPos());
  GE_SoundManager::Instance()->Play(ZVMakeID("PB01"), ZVMakeID("EBE0"), false, &at,
                                    building->GetPlayer() == GameController::Instance()->GetLocalPlayerNum());
}

void GSMessageManager::DecodeDestroyBuildingMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<DestroyBuildingMessage*>(message.get());
  if (m == nullptr) return;
  GenUnit* building = OwnLivingUnit(level, m->GetUnitID(), GetActingGamePlayer(), "Destroy building");
  // At 0 hit points it is coming down already: a second command in the
  // same frame refunds nothing more.
  if (building != nullptr && building->GetAttribDef(ATTRIB_HP, 1) > 0) DestroyBuilding(level, building);
}

void GSMessageManager::DecodeUpgradeBuildingMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<UpgradeBuildingMessage*>(message.get());
  if (m == nullptr) return;
  GenUnit* building = OwnLivingUnit(level, m->GetUnitID(), GetActingGamePlayer(), "Upgrade building");
  if (building == nullptr) return;
  // The sender's researchItem: 0 goes to the executor for the next stage, another value becomes a
  // research order for the building.
  const uint32_t item = static_cast<uint32_t>(m->GetArgument());
  if (item != 0) GS_OrderProcessor::Instance()->GiveOrder_Research(building, item);
  else UpgradeBuilding(level, building);
}
