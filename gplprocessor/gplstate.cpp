// Saving and restoring the script state block.
#include "gplai_imp.h"

void GplAI::Implementation::SaveGameState(void*& block, int32_t& size) {
  block = nullptr;
  size = 0;
}

bool GplAI::Implementation::RestoreGameState(void*, int32_t) { return false; }

void GplAI::Implementation::ResetGameState() {}
