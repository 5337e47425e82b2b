#pragma once
// A process-wide log of calls between the game's concerns: the start
// menus, the progress bar and the interface factory's makers append a line
// when called, so tests can check what a rule calls and in which order;
// tests may append their own fakes' calls to see them in the same order.
// Game logic thread only.

#include <string>
#include <vector>

const std::vector<std::string>& GS_SeamCallLog();
void GS_ClearSeamCallLog();
void GS_LogSeamCall(std::string entry);
