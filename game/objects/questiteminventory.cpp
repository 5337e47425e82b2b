/*
 * Tracks which units hold which quest items, in two places that must change together: a table of
 * item and holder ID pairs here, and an attribute named by the item on the unit itself. HasItem
 * asks the unit, while counting, locating and saving go by the table. Holders are kept as IDs, so
 * a unit may vanish without notice; counting and locating first drop the entries of such units.
 */
#include "questiteminventory.h"

#include "bstream.h"
#include "ge_globaldata.h"
#include "ge_iotranslator.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {

GE_Level* ServerLevel() { return gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr; }

GenUnit* FindOnServer(int32_t holder) {
  GE_Level* level = ServerLevel();
  return level != nullptr ? level->FindUnitID(static_cast<uint32_t>(holder)) : nullptr;
}

}  // namespace

QuestItemInventory::QuestItemInventory() : mStrings(LoadZVStrTbl(nullptr, ZVMakeID("QITM"))) {}

QuestItemInventory::~QuestItemInventory() {
  if (mStrings != nullptr) UnloadZVStrTbl(mStrings);
}

bool QuestItemInventory::HasItem(uint32_t item, GenUnit* unit) const {
  int32_t value = 0;
  return unit != nullptr && unit->Attributes().Find(item, &value);
}

// With force, a unit that already has the item gets a second table entry, so ItemCount rises.
// HasItem looks only for the attribute's presence, so its value of 0 carries no meaning.
void QuestItemInventory::PlaceNewItem(uint32_t item, GenUnit* unit, bool force) {
  if (unit == nullptr || (!force && HasItem(item, unit))) return;
  mItems.emplace(item, static_cast<int32_t>(unit->GetID()));
  unit->AlterAttribute(item, 0);
}

void QuestItemInventory::DeleteItem(uint32_t item, GenUnit* unit) {
  if (!HasItem(item, unit)) return;
  const int32_t holder = static_cast<int32_t>(unit->GetID());
  auto range = mItems.equal_range(item);
  for (auto it = range.first; it != range.second; ++it) {
    // One entry goes per call, even if the unit was given the item several times; the loop must
    // stop there because the erased iterator is no longer valid.
    if (it->second == holder) {
      mItems.erase(it);
      break;
    }
  }
  unit->Attributes().Remove(item);
  GameController::Instance()->ObjectChanged(unit->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_ITEM_LOST, 0);
}

// Removal comes first so that a transfer to the same unit works: placed first, the item would be
// refused as already held and then deleted. A null receiver leaves the item with nobody.
void QuestItemInventory::TransferItem(uint32_t item, GenUnit* from, GenUnit* to) {
  DeleteItem(item, from);
  PlaceNewItem(item, to, false);
}

// Without a server level no holder can be found, so all of the item's entries are dropped.
void QuestItemInventory::PurgeItem(uint32_t item) {
  auto range = mItems.equal_range(item);
  for (auto it = range.first; it != range.second;) {
    if (FindOnServer(it->second) == nullptr)
      it = mItems.erase(it);
    else
      ++it;
  }
}

int32_t QuestItemInventory::ItemCount(uint32_t item) {
  PurgeItem(item);
  return static_cast<int32_t>(mItems.count(item));
}

// Counts from 0 among the entries left by the purge: with two holders, 0 and 1 find a unit and 2
// gives null.
GenUnit* QuestItemInventory::LocateItem(uint32_t item, int32_t n) {
  PurgeItem(item);
  if (n < 0) return nullptr;
  auto range = mItems.equal_range(item);
  for (auto it = range.first; it != range.second; ++it, --n) {
    if (n != 0) continue;
    if (it->second == 0) return nullptr;
    GenUnit* unit = FindOnServer(it->second);
    ZV_CHECK(unit != nullptr);
    return unit;
  }
  return nullptr;
}

// Stops at the first entry found for the unit, so a unit with several items reports just one. A
// null item pointer makes this a plain yes or no question.
bool QuestItemInventory::GetUnitItem(GenUnit* unit, uint32_t* item) const {
  if (unit == nullptr) return false;
  const int32_t holder = static_cast<int32_t>(unit->GetID());
  for (const auto& entry : mItems) {
    if (entry.second == holder) {
      if (item != nullptr) *item = entry.first;
      return true;
    }
  }
  return false;
}

const ZVString& QuestItemInventory::GetItemDescription(uint32_t item) const {
  static const ZVString kUnknown("Unknown Item");
  // The number is a signed byte: items 128 to 255 give negative indexes,
  // which no table has.
  const int32_t index = static_cast<int8_t>(item >> 24);
  if (mStrings == nullptr || index < 0 || index >= mStrings->GetCount()) return kUnknown;
  const ZVString* text = GetZVStrPtr(mStrings, 0, index);
  return text != nullptr ? *text : kUnknown;
}

GameSerializeInfo& operator<<(GameSerializeInfo& context, const QuestItemInventory& inventory) {
  obstream& out = *context.out;
  out.WriteLONG(static_cast<int32_t>(inventory.mItems.size()));
  for (const auto& entry : inventory.mItems) {
    out.WriteZVID(entry.first);
    out.WriteLONG(entry.second);
  }
  return context;
}

// Entries are added to those already in the table, which is not cleared here. A pair cut off
// halfway is not added, but the complete pairs before it stay.
GameUnserializeInfo& operator>>(GameUnserializeInfo& context, QuestItemInventory& inventory) {
  if (context.target == nullptr || context.in == nullptr) return context;
  ibstream& in = *context.in;
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0) return context;
  // A count beyond what the bytes left can hold is read only as far as
  // the data goes.
  for (int32_t i = 0; i < count && in.GetError() == 0; ++i) {
    uint32_t item = 0;
    int32_t holder = 0;
    if (in.ReadZVID(&item) != 0 || in.ReadLONG(&holder) != 0) break;
    inventory.mItems.emplace(item, holder);
  }
  return context;
}
