#pragma once
// The game-specific parts of the shell's start-up.

// Loads the unit-type and action-type name tables of the open libraries
// and hands them to the type lists. Runs at start-up and again after each
// data release switch.
void GameSpecificLanguageSetup();
