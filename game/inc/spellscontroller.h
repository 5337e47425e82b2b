#pragma once
// The spell table as the game objects see it: which building family grants
// a spell, the building level it needs and its price. For now a stand-in table that
// tests fill. Game logic thread only.

#include <cstdint>

struct SPELL_ENTRY {
  uint32_t spellID = 0;
  uint32_t family = 0;  // a building type without its level character
  int32_t level = 0;
  int32_t cost = 0;  // gold
};

class SpellsController {
 public:
  // The spell's entry, or null when the table lacks it.
  static const SPELL_ENTRY* GetSpellEntry(uint32_t spellID);

  // ---- stand-in table
  static void SetSpellEntry(const SPELL_ENTRY& entry);
  static void ClearSpellTable();
};
