// The quest item built-ins: scripts name an item by its number, the
// inventory of the server level by "INV" and that number in the top byte.
// A reference without a unit reaches the inventory as no unit, which it
// ignores.
#include <cstdint>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gplexception.h"
#include "gs_builtins.h"
#include "gs_builtinsupport.h"
#include "questiteminventory.h"

namespace {

// Numbers are taken modulo 256 by the top byte.
uint32_t ItemOf(int32_t index) { return (static_cast<uint32_t>(index) << 24) + INVENTORY_ITEM_SPECIFIER; }

QuestItemInventory& Inventory(const char* builtin) { return *GS_ScriptGameLevel(builtin)->GetQuestItemInventory(); }

}  // namespace

void CreateNewInventoryItem(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const uint32_t item = ItemOf(GE_ArgInt(cells, 1, "CreateNewInventoryItem"));
  GenUnit* holder = GE_ArgUnitOrNull(cells, 2, "CreateNewInventoryItem");
  const bool force = GE_ArgCount(cells) >= 3 && GE_ArgInt(cells, 3, "CreateNewInventoryItem") != 0;
  QuestItemInventory& inventory = Inventory("CreateNewInventoryItem");
  if (!force && inventory.LocateItem(item, 0) != nullptr)
    throw GplException("Tried to create duplicate quest item \"%s\"", inventory.GetItemDescription(item).data());
  inventory.PlaceNewItem(item, holder, force);
}

void TransferInventoryItem(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const uint32_t item = ItemOf(GE_ArgInt(cells, 1, "TransferInventoryItem"));
  GenUnit* from = GE_ArgUnitOrNull(cells, 2, "TransferInventoryItem");
  GenUnit* to = GE_ArgUnitOrNull(cells, 3, "TransferInventoryItem");
  Inventory("TransferInventoryItem").TransferItem(item, from, to);
}

void DeleteInventoryItem(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const uint32_t item = ItemOf(GE_ArgInt(cells, 1, "DeleteInventoryItem"));
  Inventory("DeleteInventoryItem").DeleteItem(item, GE_ArgUnitOrNull(cells, 2, "DeleteInventoryItem"));
}

// With -1 the first item the unit holds is written back into the
// script's variable.
void AgentHasInventoryItem(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  int32_t& index = GE_Arg(cells, 1, "AgentHasInventoryItem").asINT();
  GenUnit* unit = GE_ArgUnitOrNull(cells, 2, "AgentHasInventoryItem");
  QuestItemInventory& inventory = Inventory("AgentHasInventoryItem");
  if (index == -1) {
    uint32_t held = 0;
    const bool has = inventory.GetUnitItem(unit, &held);
    if (has) index = static_cast<int32_t>(held >> 24);
    GE_SetResultBool(cells, has);
  } else {
    GE_SetResultBool(cells, inventory.HasItem(ItemOf(index), unit));
  }
}

void FindInventoryItem(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const uint32_t item = ItemOf(GE_ArgInt(cells, 1, "FindInventoryItem"));
  if (GenUnit* holder = Inventory("FindInventoryItem").LocateItem(item, 0))
    GE_SetResultAgent(cells, holder->GetAgentID());
}

void CountInventoryItem(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const uint32_t item = ItemOf(GE_ArgInt(cells, 1, "CountInventoryItem"));
  GE_SetResultInt(cells, Inventory("CountInventoryItem").ItemCount(item));
}

void MakeInventoryAttribute(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_SetResultInt(cells, static_cast<int32_t>(ItemOf(GE_ArgInt(cells, 1, "MakeInventoryAttribute"))));
}
