#pragma once
// The timed building activities: recruiting, a gamble, a market day, a
// research item, clearing a ruin's rubble and a wizard tower's enchantment.
// Each is an order on stack 1 of its building that waits its delay and then
// calls its completion procedure, which carries out the effect.
//
// - GS_BaseDelayedOrder: the wait. The first due step starts it (counter 1,
//   due again after the rate), the next one completes the order. Putting the
//   counter back to 0 while it waits makes the next due step start a new
//   full wait: that is how a market day or an enchantment is extended.
// - GS_DelayedOrder<type, name>: one kind; kinds differ only in their type
//   number, the give operation (GS_OrderProcessor) and the procedure.
//
// Stored form of every kind, each word 32-bit little-endian: kind version 1,
// base version 1, the OrderEntry record, the counter. Both versions are read
// and ignored. The checksum feeds 1, 1, the entry's checksum, the counter.
//
// The stack owns its orders. Game logic thread only.

#include <cstdint>
#include <fstream>

#include "ge_orders.h"
#include "gs_orderstack.h"

class GE_Level;
class GenUnit;
class ibstream;
class obstream;
class OrderStack;
class ZVCRC32;

class GS_BaseDelayedOrder : public OrderEntry {
 public:
  GS_BaseDelayedOrder() = default;
  ~GS_BaseDelayedOrder() override = default;

  // Base version, the entry, the counter.
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;
  // Reason 0 only: the procedure with reason 0, then (unless that ended
  // the order) the wait starts or the order completes. Answers 1.
  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;

  int32_t GetCounter() const { return _counter; }
  void ResetCounter() { _counter = 0; }

 protected:
  // The kind's own record around the base's; name heads the dumps.
  int32_t ReadKind(ibstream& in);
  int32_t WriteKind(obstream& out);
  void DebugOutKind(std::ofstream& out, const char* name);
  void ChecksumKind(ZVCRC32* crc);
  void DumpDataKind(uint32_t log, const char* name);

 private:
  int32_t _counter = 0;  // 0: the wait has not started; 1: it runs
};

template <uint32_t kType, const char* kName>
class GS_DelayedOrder : public GS_BaseDelayedOrder {
 public:
  GS_DelayedOrder() { SetType(kType); }
  int32_t Read(ibstream& in) override { return ReadKind(in); }
  int32_t Write(obstream& out) override { return WriteKind(out); }
  void DebugOut(std::ofstream& out) override { DebugOutKind(out, kName); }
  void Checksum(ZVCRC32* crc) override { ChecksumKind(crc); }
  void DumpData(uint32_t log) override { DumpDataKind(log, kName); }
};

inline constexpr char kDelayedRecruitOrderName[] = "GS_DelayedRecruitOrder";
inline constexpr char kRubbleRemovalOrderName[] = "GS_RubbleRemovalOrder";
inline constexpr char kMarketDayOrderName[] = "GS_MarketDayOrder";
inline constexpr char kResearchOrderName[] = "GS_ResearchOrder";
inline constexpr char kWizTowerEnchantOrderName[] = "GS_WizTowerEnchantOrder";
inline constexpr char kGambleOrderName[] = "GS_GambleOrder";

class GS_DelayedRecruitOrder final : public GS_DelayedOrder<kOrderDelayedRecruit, kDelayedRecruitOrderName> {};
class GS_RubbleRemovalOrder final : public GS_DelayedOrder<kOrderRubbleRemoval, kRubbleRemovalOrderName> {};
class GS_MarketDayOrder final : public GS_DelayedOrder<kOrderMarketDay, kMarketDayOrderName> {};
class GS_ResearchOrder final : public GS_DelayedOrder<kOrderResearch, kResearchOrderName> {};
class GS_GambleOrder final : public GS_DelayedOrder<kOrderGamble, kGambleOrderName> {};
class GS_WizTowerEnchantOrder final : public GS_DelayedOrder<kOrderWizTowerEnchant, kWizTowerEnchantOrderName> {
 public:
  // Raises a tower of enchantment level 0 to 1: free with flag bit 0, else
  // paid with "#WizTowerUpgradeCost" (string 41 to the owner when it cannot
  // pay). 1 when the tower was enchanted.
  static int32_t DoEnchantTower(GenUnit* tower, uint32_t flags);
};

// ---- completion procedures (level, unit, stack, order, reason); each
// answers 0.
// Reason 2 on a building still standing: string 10 with the type's long
// name to the owner and the recruit at the exit point. Reasons 1 and 2: the
// recruit attributes go and the panel's countdown ends.
int32_t GS_EndDelayedRecruit(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// Reason 2: the ruin is removed.
int32_t GS_EndRubbleRemoval(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// Reason 2: ATTRIB_MarketTime 0 and the script "EndMarketDay".
int32_t GS_EndMarketDay(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// Reason 2: the item's attribute 1, the building's research sound, the
// feed line; a cancelled research keeps nothing and returns nothing.
int32_t GS_EndResearch(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// Reason 2: ATTRIB_EnchantDuration 0 and the script "EndWizTowerEnchant".
int32_t GS_EndWizTowerEnchant(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                              int32_t reason);
// Reason 2: the script "Gamble" decides the winnings; reason 1: the gamble
// is off.
int32_t GS_EndGamble(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);

// The script constants of the delays and the tower's price are read once
// per run; this forgets them so the next give reads them again (tests).
void GS_ResetDelayedOrderConstants();
