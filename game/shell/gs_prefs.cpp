// Placeholder: the game's preferences and game-specific start-up.
#include "gs_prefs.h"

int32_t gGS_LanguageInUse = 0;
int32_t gCinematicVrkNumber = 0;
int32_t gDefaultNetworkProtocol = 3;

bool GS_GetZVPref(int32_t, int32_t*) { return false; }
bool GS_GetZVPref(int32_t, uint32_t*) { return false; }
bool GS_GetZVPref(int32_t, char*, int32_t) { return false; }
bool GS_GetZVPref(int32_t, ZVString*) { return false; }
bool GS_SetZVPref(int32_t, int32_t) { return false; }
bool GS_SetZVPref(int32_t, const ZVString*) { return false; }
void GS_SetPrefDefault(int32_t, int32_t) {}
int32_t GameSpecificStartup() { return 1; }
void GameSpecificShutdown() {}
void SetLastNameUsed() {}
void SetLastSessionNameUsed() {}
void SetDisplayOptions() {}
void InitCinematicPref() {}
int32_t GS_SetupCDPath() { return 0; }
