#pragma once
// The quest items of a level: which unit holds which item. An item is a
// four-character identifier "INV" plus its number in the top byte; the
// holder carries the item as an attribute too, and the inventory is the
// index from item to holders. Holders gone from the level are dropped
// when the item is next counted or located. Game thread only.

#include <cstdint>
#include <map>

#include "zvstring.h"

class GenUnit;
class GameSerializeInfo;
class GameUnserializeInfo;
class ZVStrTbl;

class QuestItemInventory {
 public:
  QuestItemInventory();
  virtual ~QuestItemInventory();
  QuestItemInventory(const QuestItemInventory&) = delete;
  QuestItemInventory& operator=(const QuestItemInventory&) = delete;

  // Gives the unit the item unless it holds it already; with force it is
  // indexed a second time.
  void PlaceNewItem(uint32_t item, GenUnit* unit, bool force);
  // Takes the item from a unit holding it and tells the game controller.
  void DeleteItem(uint32_t item, GenUnit* unit);
  void TransferItem(uint32_t item, GenUnit* from, GenUnit* to);
  // Drops the holders of the item that the server level no longer has.
  void PurgeItem(uint32_t item);
  int32_t ItemCount(uint32_t item);
  // The n-th holder (from 0) of the item, or null.
  GenUnit* LocateItem(uint32_t item, int32_t n);
  // By the unit's attributes alone.
  bool HasItem(uint32_t item, GenUnit* unit) const;
  // The first item, in item order, indexed for the unit.
  bool GetUnitItem(GenUnit* unit, uint32_t* item) const;
  // The item's string, or "Unknown Item".
  const ZVString& GetItemDescription(uint32_t item) const;

  using Map = std::multimap<uint32_t, int32_t>;
  const Map& Entries() const { return mItems; }

  // The record: count, then item and holder per entry in item order. The
  // reader appends, and reads nothing when the context has no level.
  friend GameSerializeInfo& operator<<(GameSerializeInfo& context, const QuestItemInventory& inventory);
  friend GameUnserializeInfo& operator>>(GameUnserializeInfo& context, QuestItemInventory& inventory);

 private:
  Map mItems;
  ZVStrTbl* mStrings = nullptr;
};
