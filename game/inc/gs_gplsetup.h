#pragma once
// Registration of the script built-ins.

// Registers the engine's and the game's built-in functions with the script
// runtime: at start-up before any compiled script loads, and again after a
// data release switch has emptied the runtime's registry.
void SetupGpl();
