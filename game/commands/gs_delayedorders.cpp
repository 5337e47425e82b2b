// The timed building orders: the common wait, the six kinds' stored forms,
// their give operations and completion procedures.
#include "gs_delayedorders.h"

#include <iterator>

#include "bstream.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "ge_soundmanager.h"
#include "ge_unit.h"
#include "gpldispatcherhandle.h"
#include "gs_descparts.h"
#include "gs_messagefeed.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "researchcontroller.h"
#include "vehicles.h"
#include "zvcrc32.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

// Written ahead of each layer of a stored order. The readers take the number to get past it and do
// not compare it.
constexpr int32_t kRecordVersion = 1;
// The give operations here put their orders on this stack and FindDelayed searches it. If the two
// differed, a running order would not be found and a second one could start.
constexpr int32_t kStackDelayed = 1;
constexpr int32_t kIntactHealth = 3;  // a health state from here on is dying or dead
// Also colours the notices of an arrived recruit and of finished research, not just refusals.
constexpr uint32_t kRefusalColour = 0x8000FF00u;
constexpr int32_t kStringRecruitArrived = 10;
constexpr int32_t kStringTowerNoGold = 41;
constexpr int32_t kStringResearchDone = 188;
constexpr int32_t kStringResearchNoGold = 262;

// ---- script constants, read once per run

struct DelayedOrderConstants {
  // The flags are kept apart from the values so that a constant of 0 still counts as read and is
  // not evaluated again.
  bool rubbleRead = false;
  int32_t rubbleCleanupPeriod = 0;
  bool marketRead = false;
  int32_t marketDayDuration = 0;
  bool towerRead = false;  // both tower constants come together
  int32_t towerUpgradeCost = 0;
  int32_t towerEnchantDuration = 0;
  bool gambleRead = false;
  int32_t gamblingInterval = 0;
};
// Shared by the orders of all buildings until GS_ResetDelayedOrderConstants empties it.
DelayedOrderConstants sgConstants;

// The name is evaluated as a script expression, which is why the constants carry their # sign.
int32_t ReadConstant(const char* name) { return GplExpressionHandle(ZVString(name)).GetIntegerResult(); }

// The flag and the value must be a pair from sgConstants; a flag borrowed from another constant
// would give back a value that was not read.
int32_t CachedConstant(bool* read, int32_t* value, const char* name) {
  if (!*read) {
    *value = ReadConstant(name);
    *read = true;
  }
  return *value;
}

// Called by DoEnchantTower for the price and again by GiveOrder_WizTowerEnchant for the duration,
// because a free enchantment skips the first call.
void ReadTowerConstants() {
  if (sgConstants.towerRead) return;
  sgConstants.towerUpgradeCost = ReadConstant("#WizTowerUpgradeCost");
  sgConstants.towerEnchantDuration = ReadConstant("#Wiz_Tower_Enchantment_Duration");
  sgConstants.towerRead = true;
}

// ---- small helpers

GS_Player* OwnerOf(GenUnit* unit) {
  // Null for a unit outside a level or an owner that is not a GS_Player. The paying operations
  // treat that as being unable to pay.
  GE_Level* level = unit->GetLevel();
  return level != nullptr ? dynamic_cast<GS_Player*>(level->GetPlayer(unit->GetPlayer())) : nullptr;
}

// A missing stack and a stack without such an order give the same null.
OrderEntry* FindDelayed(GenUnit* unit, uint32_t type) {
  OrderStack* stack = unit->GetOrderStack(kStackDelayed);
  return stack != nullptr ? stack->FindOrderType(type) : nullptr;
}

// A unit without the attribute reads as 0 and so has no agent.
bool HasAgent(GenUnit* unit) { return unit->GetAttribDef(ATTRIB_AgentID, 0) != 0; }

void RunScriptOn(const char* name, GenUnit* unit) {
  GplDispatcherHandle script{ZVString(name)};
  script.QueueArgument_u(unit);
  script.Run();
}

// The end of a scripted activity: its start tick to 0, then its script.
void EndWithScript(GenUnit* building, uint32_t startAttribute, const char* script) {
  // Cleared ahead of the script, which therefore finds 0 there, and cleared even when no agent
  // exists to run the script on.
  building->AlterAttribute(startAttribute, 0);
  if (HasAgent(building)) RunScriptOn(script, building);
}

void FeedColour() { GS_FeedColorChange(1, kRefusalColour, 0xFFu); }

void FeedString(int32_t number, int32_t player) {
  FeedColour();
  GS_FeedText(&GameController::Instance()->GetInGameString(number), player, true);
}

// The recruit's game part, or null (logged) when the data lacks it.
const VehicleDesc* RecruitDesc(GenUnit* building, GameDescData** record) {
  // A building without a recruit type looks up type 0. The result is null when the list, the
  // record or its VehicleDesc part is missing; *record may be set even then, so callers test the
  // returned part first.
  const uint32_t type = static_cast<uint32_t>(building->GetAttribDef(ATTRIB_RecruitType, 0));
  *record = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(type) : nullptr;
  const auto* part = *record != nullptr ? dynamic_cast<const VehicleDesc*>((*record)->GetGamePart()) : nullptr;
  if (part == nullptr)
    WriteErrLog("Building %u recruits type 0x%08X without a unit description; no recruit\r\n", building->GetID(),
                type);
  return part;
}

// The type and flags are removed, not zeroed; later reads fall back to their default of 0.
void ClearRecruit(GenUnit* building) {
  building->AlterAttribute(ATTRIB_ButtonDelayTime, 0);
  building->Attributes().Remove(ATTRIB_RecruitType);
  building->Attributes().Remove(ATTRIB_RecruitFlags);
}

// Research completion sounds by the first three characters of the
// building's type; the fourth (its level) does not matter.
struct ResearchSound {
  uint32_t family;
  uint32_t sound;
};
// Applied to both sides of the comparison in PlayResearchSound, so whatever the fourth byte holds
// in either value drops out.
constexpr uint32_t kFamilyMask = 0x00FFFFFFu;  // the first three characters
constexpr ResearchSound kResearchSounds[] = {
    {ZVMakeID("ABC"), ZVMakeID("RA12")}, {ZVMakeID("ABD"), ZVMakeID("RA13")}, {ZVMakeID("ABG"), ZVMakeID("RA15")},
    {ZVMakeID("ABH"), ZVMakeID("RA16")}, {ZVMakeID("ABL"), ZVMakeID("RA17")}, {ZVMakeID("ABE"), ZVMakeID("RA18")},
};

void PlayResearchSound(GenUnit* building) {
  // "ABC1" and "ABC3" both reduce to the family "ABC" and play RA12.
  const uint32_t family = building->GetDescID() & kFamilyMask;
  for (const ResearchSound& entry : kResearchSounds) {
    if ((entry.family & kFamilyMask) != family) continue;
    GE_Level* level = building->GetLevel();
    const bool local = level != nullptr && building->GetPlayer() == level->GetLocalPlayerID();
    GE_SoundManager::Instance()->Play(entry.sound, ZVMakeID("GVS5"), false, nullptr, local);
    // The first match ends the search; the log line below is reached only by a family without an
    // entry.
    return;
  }
  WriteErrLog("Building type 0x%08X has no research sound\r\n", building->GetDescID());
}

}  // namespace

// A fresh value sets the read flags back to false, so the next order evaluates its script constant
// anew.
void GS_ResetDelayedOrderConstants() { sgConstants = DelayedOrderConstants(); }

// ---- GS_BaseDelayedOrder

int32_t GS_BaseDelayedOrder::Read(ibstream& in) {
  int32_t version = 0;
  // A nonzero result is an error and ends the reading at once, leaving the later fields as they
  // were.
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  return in.ReadLONG(&_counter);
}

// The order is version, OrderEntry part, counter, exactly as Read takes them. The counter must be
// stored because it tells an order that is already waiting from one that has not begun.
int32_t GS_BaseDelayedOrder::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  return out.WriteLONG(_counter);
}

void GS_BaseDelayedOrder::Checksum(ZVCRC32* crc) {
  // Covers the same values in the same order as Write, so a difference in the counter changes the
  // checksum.
  OrderChecksumDWORD(crc, kRecordVersion);
  OrderEntry::Checksum(crc);
  OrderChecksumDWORD(crc, static_cast<uint32_t>(_counter));
}

void GS_BaseDelayedOrder::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order GS_BaseDelayedOrder:\n"
      << "_counter: " << _counter << "\n";
}

void GS_BaseDelayedOrder::DumpData(uint32_t log) {
  OrderEntry::DumpData(log);
  WriteErrLog(static_cast<int>(log), "\r\nOrder Counter");
  WriteErrLog(static_cast<int>(log), "\r\n _counter: %d", _counter);
}

// The stored form of a kind that adds no fields: the kind's version, then the whole base record
// with a version of its own. Naming the class in the call runs the base form even where a kind has
// its own Read.
int32_t GS_BaseDelayedOrder::ReadKind(ibstream& in) {
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  return GS_BaseDelayedOrder::Read(in);
}

int32_t GS_BaseDelayedOrder::WriteKind(obstream& out) {
  out.WriteLONG(kRecordVersion);
  return GS_BaseDelayedOrder::Write(out);
}

// Mirrors WriteKind, with two version numbers ahead of the rest: the kind's here and the base's in
// Checksum.
void GS_BaseDelayedOrder::ChecksumKind(ZVCRC32* crc) {
  OrderChecksumDWORD(crc, kRecordVersion);
  GS_BaseDelayedOrder::Checksum(crc);
}

void GS_BaseDelayedOrder::DebugOutKind(std::ofstream& out, const char* name) {
  out << "Order " << name << ":\n";
  GS_BaseDelayedOrder::DebugOut(out);
}

void GS_BaseDelayedOrder::DumpDataKind(uint32_t log, const char* name) {
  WriteErrLog(static_cast<int>(log), "\r\nOrder %s:", name);
  GS_BaseDelayedOrder::DumpData(log);
}

// The wait takes two steps. With a rate of 100, a first step at tick 500 finds _counter 0 and
// stores _delta 100, _when 500 and _counter 1; the next step finds 1 and completes the order.
// Reasons other than a step change nothing.
int32_t GS_BaseDelayedOrder::Process(GenUnit*, OrderStack* stack, int32_t reason) {
  if (reason != kOrderReasonStep) return 1;
  // The completion procedures get this call on both steps and must ignore the step reason, or they
  // would finish the activity as soon as it began.
  stack->DoOrderCallback(this, GetCallback(), kOrderReasonStep);
  // Tested after the callback, which may have changed the order; one whose type is now 0 is
  // neither completed nor timed again.
  if (GetType() == 0) return 1;
  if (_counter != 0) {
    // Nothing of the order is used after this call, so it may be disposed of in there.
    stack->NormalComplete(this);
    return 1;
  }
  _header._delta = _header._rate;
  _counter = 1;
  _header._when = gGameSyncTick;
  return 1;
}

// ---- the give operations

int32_t GS_OrderProcessor::GiveOrder_Delayed(GenUnit* unit, int32_t delay, uint32_t cProc, uint32_t type,
                                             uint32_t stack) {
  if (unit == nullptr) return 0;
  OrderEntry* order = unit->CreateOrder(type);
  if (order == nullptr) return 0;  // a type nobody makes; CreateOrder said so
  // Only the length is set here; Process copies it to _delta on its first step, and the wait
  // counts from then.
  order->SetRate(static_cast<uint32_t>(delay));
  order->AddInfoBits(kOrderRunAtOnce);
  order->SetCallbackCProc(cProc);
  // Added last, so that the stack receives an order whose rate, bits and callback are already in
  // place.
  unit->AddOrder(static_cast<int32_t>(stack), order);
  return 1;
}

int32_t GS_OrderProcessor::GiveOrder_DelayedRecruit(GenUnit* building) {
  // A second recruit is refused outright and the running one keeps its time, unlike a market day,
  // whose counter is reset.
  if (building == nullptr || FindDelayed(building, kOrderDelayedRecruit) != nullptr) return 0;
  GameDescData* record = nullptr;
  const VehicleDesc* desc = RecruitDesc(building, &record);
  if (desc == nullptr) {
    // Nobody will arrive: the panel must not wait for a recruit.
    ClearRecruit(building);
    return 0;
  }
  // The delay comes from the recruit's description, not from a script constant. No gold is taken
  // here.
  return GiveOrder_Delayed(building, VehicleRecruitDelay(*desc), kCProcEndDelayedRecruit, kOrderDelayedRecruit,
                           kStackDelayed);
}

int32_t GS_OrderProcessor::GiveOrder_RubbleRemoval(GenUnit* unit) {
  if (unit == nullptr) return 0;
  // The cast is unchecked and relies on this order type being made as a GS_BaseDelayedOrder. The
  // answer is 0 because no new order was given.
  if (auto* running = static_cast<GS_BaseDelayedOrder*>(FindDelayed(unit, kOrderRubbleRemoval))) {
    running->ResetCounter();
    return 0;
  }
  // Counted after the check for a running order, so a repeated call does not add the same building
  // twice. Construction dummies are left out of the count.
  if (unit->GetLevel() != nullptr && dynamic_cast<ConstructionDummyRec*>(unit) == nullptr) {
    if (GS_Player* owner = OwnerOf(unit)) owner->GetStats().BuildingDestroyed();
  }
  const int32_t delay = CachedConstant(&sgConstants.rubbleRead, &sgConstants.rubbleCleanupPeriod,
                                       "#RubbleCleanupPeriod");
  return GiveOrder_Delayed(unit, delay, kCProcEndRubbleRemoval, kOrderRubbleRemoval, kStackDelayed);
}

int32_t GS_OrderProcessor::GiveOrder_MarketDay(GenUnit* building) {
  if (building == nullptr) return 0;
  if (auto* running = static_cast<GS_BaseDelayedOrder*>(FindDelayed(building, kOrderMarketDay))) {
    running->ResetCounter();
    return 0;
  }
  // The market day exists through its script, so without an agent it neither starts nor takes up
  // an order.
  if (!HasAgent(building)) return 0;
  // Set before the script runs, so that DoMarketDay can already read the start tick;
  // GS_EndMarketDay puts it back to 0.
  building->AlterAttribute(ATTRIB_MarketTime, static_cast<int32_t>(gGameSyncTick));
  RunScriptOn("DoMarketDay", building);
  const int32_t delay = CachedConstant(&sgConstants.marketRead, &sgConstants.marketDayDuration,
                                       "#Market_Day_Duration");
  return GiveOrder_Delayed(building, delay, kCProcEndMarketDay, kOrderMarketDay, kStackDelayed);
}

int32_t GS_OrderProcessor::GiveOrder_Research(GenUnit* building, uint32_t item) {
  // One research per building: a second request is refused before its price is looked at.
  if (building == nullptr || FindDelayed(building, kOrderResearch) != nullptr) return 0;
  const RESEARCH_ENTRY* entry = ResearchController::GetResearchEntry(item);
  if (entry == nullptr) {
    WriteErrLog("Research item 0x%08X has no research entry; not started\r\n", item);
    return 0;
  }
  // The entry's price is adjusted for this building, so the checks below use the result and not
  // entry->cost.
  const int32_t cost = FigureResearchCost(entry->cost, building);
  GS_Player* owner = OwnerOf(building);
  if (cost > 0) {
    // Nothing has changed yet when this refuses: with 499 gold and a cost of 500 the player gets
    // the message and keeps the 499.
    if (owner == nullptr || owner->Balance(ATTRIB_TotalGold) < cost) {
      FeedString(kStringResearchNoGold, building->GetPlayer());
      return 0;
    }
    owner->Spend(ATTRIB_TotalGold, cost);
    owner->GetStats().spentOnResearch += cost;
  } else if (cost < 0) {
    // The treasury never takes a negative amount.
    WriteErrLog("Research item 0x%08X costs %d; taken as free\r\n", item, cost);
  }
  // GS_EndResearch receives no item and reads it from this attribute, so it must be set before the
  // order is given.
  building->AlterAttribute(ATTRIB_CurrentResearchItem, static_cast<int32_t>(item));
  building->AlterAttribute(ATTRIB_ButtonStartTime, static_cast<int32_t>(gGameSyncTick));
  // The button and the order get the same duration, which keeps the displayed progress in step
  // with the real end.
  building->AlterAttribute(ATTRIB_ButtonDelayTime, entry->time);
  return GiveOrder_Delayed(building, entry->time, kCProcEndResearch, kOrderResearch, kStackDelayed);
}

int32_t GS_WizTowerEnchantOrder::DoEnchantTower(GenUnit* tower, uint32_t flags) {
  if (tower == nullptr) return 0;
  const int32_t level = tower->GetAttribDef(ATTRIB_EnchantmentLevel, 0);
  // A tower that already has a level is refused before payment, so it cannot be charged twice.
  if (level > 0) return 0;
  // Bit 0 of flags waives the price, and with it the reading of the constants and the spending
  // statistics.
  if ((flags & 1u) == 0) {
    ReadTowerConstants();
    const int32_t cost = sgConstants.towerUpgradeCost;
    if (cost > 0) {
      GS_Player* owner = OwnerOf(tower);
      // Spend both tests and takes the gold. It is not reached without an owner, and the tower is
      // unchanged on refusal.
      if (owner == nullptr || !owner->Spend(ATTRIB_TotalGold, cost)) {
        FeedString(kStringTowerNoGold, tower->GetPlayer());
        return 0;
      }
      owner->GetStats().SpentOnBuildings(cost);
    } else {
      // Spending 0 or less would stop the game; such a price is free.
      WriteErrLog("#WizTowerUpgradeCost is %d; the enchantment is free\r\n", cost);
    }
  }
  // From the usual level 0 this gives 1, which makes the test above refuse another call until the
  // level has dropped again.
  tower->AlterAttribute(ATTRIB_EnchantmentLevel, level + 1);
  return 1;
}

int32_t GS_OrderProcessor::GiveOrder_WizTowerEnchant(GenUnit* tower, uint32_t flags) {
  if (tower == nullptr) return 0;
  if (auto* running = static_cast<GS_BaseDelayedOrder*>(FindDelayed(tower, kOrderWizTowerEnchant))) {
    running->ResetCounter();  // extended without payment
    return 0;
  }
  if (!HasAgent(tower)) return 0;
  // Payment comes before the start tick and the script, so a tower that cannot pay shows no sign
  // of an enchantment.
  if (GS_WizTowerEnchantOrder::DoEnchantTower(tower, flags) != 1) return 0;
  tower->AlterAttribute(ATTRIB_EnchantDuration, static_cast<int32_t>(gGameSyncTick));
  RunScriptOn("DoWizTowerEnchant", tower);
  // Needed even after DoEnchantTower, which does not read the constants when the price was waived;
  // the duration would otherwise be 0.
  ReadTowerConstants();
  return GiveOrder_Delayed(tower, sgConstants.towerEnchantDuration, kCProcEndWizTowerEnchant,
                           kOrderWizTowerEnchant, kStackDelayed);
}

int32_t GS_OrderProcessor::GiveOrder_Gamble(GenUnit* building) {
  if (building == nullptr) return 0;
  const int32_t amount = building->GetAttribDef(ATTRIB_GambleAmount, 0);
  // No stake, or a negative one, ends the call before Spend could see it.
  if (amount <= 0) return 0;
  // One gamble at a time: a second stake is refused before it is taken.
  if (FindDelayed(building, kOrderGamble) != nullptr) return 0;
  building->AlterAttribute(ATTRIB_GambleTime, static_cast<int32_t>(gGameSyncTick));
  GS_Player* owner = OwnerOf(building);
  if (owner == nullptr || !owner->Spend(ATTRIB_TotalGold, amount)) {
    // Takes back the start tick set above, so that a refused gamble does not look like a running
    // one.
    building->AlterAttribute(ATTRIB_GambleTime, 0);
    return 0;
  }
  owner->GetStats().SpentOnBuildings(amount);
  const int32_t delay = CachedConstant(&sgConstants.gambleRead, &sgConstants.gamblingInterval,
                                       "#gambling_interval");
  return GiveOrder_Delayed(building, delay, kCProcEndGamble, kOrderGamble, kStackDelayed);
}

// ---- the completion procedures

int32_t GS_EndDelayedRecruit(GE_Level* level, GenUnit* building, OrderStack*, OrderEntry*, int32_t reason) {
  // The step reason must leave here early: Process sends it when the wait begins, and clearing the
  // recruit then would lose the type needed on arrival.
  if (reason != kOrderReasonComplete && reason != kOrderReasonClear) return 0;
  // A dying or dead building produces no unit, but its recruit attributes are still cleared below.
  if (reason == kOrderReasonComplete && building->GetHealthState() < kIntactHealth) {
    GameDescData* record = nullptr;
    // Looked up again instead of being kept from the start of the order. A non-null answer also
    // means that record is set, which the next line relies on.
    if (RecruitDesc(building, &record) != nullptr) {
      const ZVString name = record->GetLongName() != nullptr ? *record->GetLongName() : ZVString();
      const ZVString& format = GameController::Instance()->GetInGameString(kStringRecruitArrived);
      ZVString text;
      // A string that does not take one name is shown, then the name.
      if (!GS_FormatString(&text, format, {name})) text = format + " " + name;
      FeedColour();
      GS_FeedText(&text, building->GetPlayer(), true);
      ZVPoint exit{0, 0};
      building->GetUnitExitPoint(&exit);
      // The recruit was paid when it began: the unit comes free.
      CreateVehicle(level, static_cast<uint32_t>(building->GetAttribDef(ATTRIB_RecruitType, 0)), 8, exit,
                    building->GetPlayer(), building->GetAttribDef(ATTRIB_RecruitFlags, 0) | VEHICLE_FREE, 0,
                    ZVAttribList(), building->GetID());
    }
  }
  // Must stay behind CreateVehicle, which takes the type and flags from the attributes removed
  // here.
  ClearRecruit(building);
  return 0;
}

int32_t GS_EndRubbleRemoval(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry*, int32_t reason) {
  // On any other reason the rubble stays.
  if (reason == kOrderReasonComplete) unit->MarkForRemoval();
  return 0;
}

int32_t GS_EndMarketDay(GE_Level*, GenUnit* building, OrderStack*, OrderEntry*, int32_t reason) {
  if (reason == kOrderReasonComplete) EndWithScript(building, ATTRIB_MarketTime, "EndMarketDay");
  return 0;
}

// A cancelled research (reason 1) keeps its price: paying for research is
// a commitment in this game.
int32_t GS_EndResearch(GE_Level*, GenUnit* building, OrderStack*, OrderEntry*, int32_t reason) {
  if (reason != kOrderReasonComplete) return 0;
  // The item GiveOrder_Research stored, or 0 when the attribute is missing.
  const uint32_t item = static_cast<uint32_t>(building->GetAttribDef(ATTRIB_CurrentResearchItem, 0));
  const RESEARCH_ENTRY* entry = ResearchController::GetResearchEntry(item);
  // Set before IsResearchCompleted is asked, so that the question is put with this item already
  // recorded as done.
  if (entry != nullptr) building->AlterAttribute(entry->completionAttribute, 1);
  else WriteErrLog("Research item 0x%08X has no research entry; nothing completed\r\n", item);
  PlayResearchSound(building);
  if (ResearchController::IsResearchCompleted(building, 0)) building->AlterAttribute(ATTRIB_ResearchNotCompleted, 0);
  if (entry != nullptr) {
    auto* gsUnit = dynamic_cast<GSUnit*>(building);
    // A building that is not a GSUnit has no name to give; the notice then begins with an empty
    // one.
    const ZVString name = gsUnit != nullptr ? gsUnit->GetName() : ZVString();
    GameController* controller = GameController::Instance();
    // "%s %s : %s\r", put together without a format: the texts are data.
    const ZVString text = name + " " + controller->GetInGameString(kStringResearchDone) + " : " +
                          controller->GetInGameString(entry->nameString) + "\r";
    FeedColour();
    GS_FeedText(&text, building->GetPlayer(), false);
  }
  // Cleared last, with the item's entry already used for the notice.
  building->AlterAttribute(ATTRIB_CurrentResearchItem, 0);
  building->AlterAttribute(ATTRIB_ButtonDelayTime, 0);
  return 0;
}

int32_t GS_EndWizTowerEnchant(GE_Level*, GenUnit* tower, OrderStack*, OrderEntry*, int32_t reason) {
  // The enchantment level falls back through the script alone.
  if (reason == kOrderReasonComplete) EndWithScript(tower, ATTRIB_EnchantDuration, "EndWizTowerEnchant");
  return 0;
}

int32_t GS_EndGamble(GE_Level*, GenUnit* building, OrderStack*, OrderEntry*, int32_t reason) {
  // A cleared gamble just loses its start tick: the script does not run and the stake is not paid
  // back here.
  if (reason == kOrderReasonClear) {
    building->AlterAttribute(ATTRIB_GambleTime, 0);
    return 0;
  }
  if (reason != kOrderReasonComplete || !HasAgent(building)) return 0;
  GplDispatcherHandle script{ZVString("Gamble")};
  script.QueueArgument_u(building);
  // The script takes its arguments in this order: building, colour, stake.
  script.QueueArgument_i(building->GetAttribDef(ATTRIB_GambleColor, 0));
  script.QueueArgument_i(building->GetAttribDef(ATTRIB_GambleAmount, 0));
  script.Run();
  // Valid only after Run. For a stake of 100, a result of 250 pays 250 to the owner; the stake
  // left the treasury at the start and is not subtracted again.
  const int32_t winnings = script.GetReturnValue();
  if (winnings > 0) {
    if (GS_Player* owner = OwnerOf(building)) owner->Earn(ATTRIB_TotalGold, winnings);
  }
  // Stored even when it is 0 or less, so a loss replaces the result of the gamble before it.
  building->AlterAttribute(ATTRIB_GambleWinnings, winnings);
  building->AlterAttribute(ATTRIB_GambleTime, 0);
  building->AlterAttribute(ATTRIB_GambleClose, 1);
  return 0;
}
