#pragma once
// How the readers of compiled script files refuse bad data they find
// themselves: one log line through the engine's load-error output, and the
// block marked failed, so the loader's one GetError check after each section
// sees it. Only the first fault of a block is logged; later ones follow from
// it.

#include <cstdint>

class MemSerialBlock;

void GplRefuseData(MemSerialBlock& block, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for the script state block of a saved game.
void GplRefuseState(MemSerialBlock& block, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reads or writes a count. A count read below 0 is refused and becomes 0,
// so a loop over it does nothing.
void GplProcessCount(MemSerialBlock& block, int32_t& count, const char* what);

// The same for a count of the script state block.
void GplProcessStateCount(MemSerialBlock& block, int32_t& count, const char* what);

// True when the block is being read.
bool GplReading(MemSerialBlock& block);
