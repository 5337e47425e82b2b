/*
 * Keeps spell entries in a map by spell ID; setting an ID again overwrites its entry.
 */
#include "spellscontroller.h"

#include <map>

#include "gs_seamlog.h"

namespace {
std::map<uint32_t, SPELL_ENTRY>& Table() {
  static std::map<uint32_t, SPELL_ENTRY> table;
  return table;
}
}  // namespace

const SPELL_ENTRY* SpellsController::GetSpellEntry(uint32_t spellID) {
  GS_LogSeamCall("SpellsController::GetSpellEntry");
  auto it = Table().find(spellID);
  // Map nodes don't move, so the pointer holds until ClearSpellTable empties the map.
  return it == Table().end() ? nullptr : &it->second;
}

void SpellsController::SetSpellEntry(const SPELL_ENTRY& entry) { Table()[entry.spellID] = entry; }

void SpellsController::ClearSpellTable() { Table().clear(); }
