#include "networkclock.h"

#include "zvclock.h"

NetworkClock::NetworkClock() { ResetTime(); }

void NetworkClock::ResetTime() { mBase = ZVMilliTick(); }

uint32_t NetworkClock::GetTime() const {
  const uint32_t now = ZVMilliTick();
  // Unsigned: both differences wrap modulo 2^32 by definition.
  return now < mBase ? now - mBase - 1u : now - mBase;
}
