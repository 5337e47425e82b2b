#pragma once
// Registration of the script built-ins and the tick's script pass.

#include <vector>

// Registers the engine's and the game's built-in functions with the script
// runtime (marking it as loading): at start-up before any compiled script
// loads, and again after a data release switch has emptied the runtime's
// registry. Also installs GS_DoGpls as the level's script pass.
void SetupGpl();

// The level's script pass (the engine's DoGpls): runs the due agents of the
// script runtime at the current game tick; nothing while scripts are
// halted.
void GS_DoGpls();

// The names of the game's own built-ins (the engine's left out), in their
// registration order.
std::vector<const char*> GS_GameFunctionNames();
