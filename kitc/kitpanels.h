#pragma once
// The items the game's panel controllers fill and read, by the dialog
// identifier the interface factory pairs with each controller: a template
// compiled for one of those identifiers must hold every such item once.
// Without the item the game silently shows an empty or dead panel (every
// item message to a missing ID is ignored); an ID given twice leaves the
// second item for ever untouched. Refused at the dialog block (a missing
// item) or at the second item (an ID given twice).
//
// Every identifier the game's interface factory pairs with a controller has
// a row; a template under such an identifier without one is refused, so a new
// panel cannot slip in unchecked. The menus the shell runs itself (the main
// menu, the quest start menu, the instructions) are not the factory's and are
// not checked.

#include <cstdint>

#include "kitdlg.h"
#include "kitform.h"

// Checks the template compiled from src (a dialog, its id the dialog
// identifier); true when it passes or is not the factory's.
bool KitCheckPanelItems(const KitSource& src, const KitDlgTemplate& dlg, KitDiag& diag);
