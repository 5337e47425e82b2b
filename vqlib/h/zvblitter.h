#pragma once
// The blitter set-up's process-wide state. The set-up (ZVBlitter_Init and
// ZVBlitter_Shutdown) owns it; so far that is the scratch block glScratch,
// work space lent to the inverse colour map builder. Drawing thread only.

#include <cstdint>

// At least kZVScratchWords 32-bit words, or null before it is made.
constexpr int32_t kZVScratchWords = 4096;
extern uint32_t* glScratch;

// glScratch, made from the memory pool when missing (null when refused),
// so the palette can build its inverse map before the set-up has run.
uint32_t* ZVBlitter_GetScratch();
// Returns glScratch to the pool (the set-up's shut-down).
void ZVBlitter_FreeScratch();
