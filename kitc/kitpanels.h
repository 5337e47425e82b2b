#pragma once
// The items the game's panel controllers fill and read, by the dialog
// identifier the interface factory pairs with each controller: a template
// compiled for one of those identifiers must hold every such item once.
// Without the item the game silently shows an empty or dead panel (every
// item message to a missing ID is ignored); an ID given twice leaves the
// second item for ever untouched. Refused at the dialog block (a missing
// item) or at the second item (an ID given twice).
//
// A template whose identifier has no row is not checked: the menus the
// shell runs itself (the main menu, the quest start menu, the
// instructions) have none, and a panel of the factory's table gets its row
// with its first template.

#include <cstdint>

#include "kitdlg.h"
#include "kitform.h"

// Checks the template compiled from src (a dialog, its id the dialog
// identifier); true when it passes or has no row.
bool KitCheckPanelItems(const KitSource& src, const KitDlgTemplate& dlg, KitDiag& diag);
