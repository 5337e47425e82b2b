#pragma once
// The spell table and the spells panel ("KQ66").
//
// The table lists the spells the kingdom casts with gold: the building
// family and level that make a spell castable, the cursor mode that aims it
// and its price. It is built from the "#SpellCost_" script constants at the
// first lookup of a game and freed at the end of the game (DeleteSpellMap,
// gs_interfaceservices.h), so a game's prices are those the constants had
// at its first lookup. Every row is found under two keys: its button item
// (4401 to 4422) and its cursor template ("Sp10" to "Sp31").
//
// The panel shows one button per spell: enabled when the local player owns
// a building of the family at the spell's level or higher, with the price
// beside it. A press arms the spell's cursor; Super Charge, which needs no
// target, is cast at once. The static operations also serve the quick
// spell book (SpellFastbookController) and any dialog with spell buttons.
// Game thread only.

#include <cstdint>

#include "statswindowcontroller.h"

class GS_Player;

struct SPELL_ENTRY {
  uint32_t spellID = 0;  // the cursor template
  uint32_t family = 0;   // three characters, top byte 0 ("ABY" is 0x594241)
  int32_t level = 0;     // the lowest building level that grants the spell
  int32_t cost = 0;      // gold
};

class SpellsController : public StatsWindowController {
 public:
  // SetupSpellButton flags.
  enum : int32_t { kForceDisabled = 1, kForceEnabled = 2, kCompact = 4 };

  // Observes the local player and, when there is one, its palace.
  SpellsController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  // Drops an armed spell cursor: the views go back to selecting.
  ~SpellsController() override;

  void Init() override;
  // The base's text plus the spell's part for a spell button.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  // Spell buttons keep the panel open; 8013 goes back to the building's
  // panel.
  int32_t ButtonPressed(int32_t item) override;
  // New building types and the palace's Super Charge redraw the buttons.
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // ---- the table
  // The row under a button item or a cursor template; null when none.
  // Builds the table when it is not built.
  static const SPELL_ENTRY* GetSpellEntry(uint32_t id);
  // Arms the spell's cursor with its price, or casts Super Charge. An item
  // without a row does nothing.
  static void SpellButtonPressed(uint32_t item);
  // Appends the spell's part of a spell button's tooltip: the price of an
  // enabled spell, else why it is disabled.
  static void GetSpellSpecificTooltip(DialogView* view, uint32_t item, const SPELL_ENTRY* row, ZVString& text);
  // Enables or disables one spell button for the player; kCompact hides
  // item + 2000 instead of touching the price and companion items.
  static void SetupSpellButton(DialogView* view, GS_Player* player, uint32_t item, int32_t flags);
  // Every spell button of the view's dialog for the local player. A button
  // in 4401..4500 without a row is skipped with a log line.
  static void RefreshSpellButtons(DialogView* view, bool compact);

  // ---- tests
  // Builds the table, then puts the row under entry.spellID: an existing
  // row takes its values (under all its keys), else a new row is added.
  static void SetSpellEntry(const SPELL_ENTRY& entry);
  // The same as DeleteSpellMap.
  static void ClearSpellTable();
  // Whether the table is built.
  static bool IsSpellMapBuilt();
};
