/*
 * Every method here answers with a constant and touches neither its arguments nor any storage:
 * loads and description reads give -1, SaveToFileName gives false, and the remaining calls with a
 * result give 0.
 */
#include "gs_mapiomanager.h"

GS_MapIOManager::~GS_MapIOManager() = default;

bool GS_MapIOManager::SaveToFileName(const ZVString&, GE_Level*) { return false; }

int32_t GS_MapIOManager::LoadByFileName(const ZVString&, GE_Level**) { return -1; }

int32_t GS_MapIOManager::ReadDescFromStream(ibstream*, ZVString*) { return -1; }

int32_t GS_MapIOManager::ReadDescByFileName(const ZVString&, ZVString*) { return -1; }

int32_t GS_MapIOManager::ReadDescByDisplayName(const ZVString&, ZVString*) { return -1; }

int32_t GS_MapIOManager::DeleteByDisplayName(const ZVString&) { return 0; }

// The level pointer stays as the caller set it.
int32_t GS_MapIOManager::LoadByDisplayName(const ZVString&, GE_Level**) { return -1; }

int32_t GS_MapIOManager::SaveToDisplayName(const ZVString&, GE_Level*) { return 0; }

int32_t GS_MapIOManager::GetFileName(const ZVString&, ZVString*) { return 0; }

void GS_MapIOManager::MakeFileName(const ZVString&, ZVString*) {}
