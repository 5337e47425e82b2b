#pragma once
// The game's neighbouring services that are still stand-ins (script
// function registration, the shell's language set-up, the interface
// factory) append their name to this process-wide log when called, so
// tests can check what a rule calls and in which order; tests may append
// their own fakes' calls to see them in the same order. Real services do
// not log. Game logic thread only.

#include <string>
#include <vector>

const std::vector<std::string>& GS_SeamCallLog();
void GS_ClearSeamCallLog();
void GS_LogSeamCall(std::string entry);
