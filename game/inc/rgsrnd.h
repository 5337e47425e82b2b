#pragma once
// The shared random stream of the map generator and the game rules. Every
// machine of a game must draw the same values in the same order, so all
// lock-step rules draw through RGSRnd().RandomN. It lives for the whole
// process; the first use seeds it from the clock. Game thread only.

#include <cstdint>
#include <vector>

#include "glrandom.h"

// The stream: a GLRandom whose RandomN also feeds the test hook below.
struct RGSRandom : GLRandom {
  // As GLRandom::RandomN; a scripted answer, when one is queued, replaces
  // the value (the state still advances).
  int32_t RandomN(int32_t n);
};

RGSRandom& RGSRnd();

// ---- test hook
// Draws through RGSRnd().RandomN since the last reset.
int32_t RGSRnd_DrawCount();
// Queues answers that the next draws return, first first.
void RGSRnd_ScriptAnswers(const std::vector<int32_t>& answers);
// Zeroes the count and drops the queued answers.
void RGSRnd_ResetTestHook();
