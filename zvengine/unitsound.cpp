// The sounds a unit plays.

#include "ge_unit.h"

bool GenUnit::PlaySnd(uint32_t, uint32_t, float) { return false; }
bool GenUnit::PlayAmbientSnd(uint32_t) { return false; }
void GenUnit::ClearAmbientSnds() {}
bool GenUnit::IsSndPhasePlaying(uint32_t, uint32_t) { return false; }
