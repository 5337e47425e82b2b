// Placeholder: the game's cache limits, palettes, music and sound set-up.
#include "gs_gameservices.h"

uint32_t gGameZVLibCache_Total = 0;
int32_t gGameZVLibCache_PercentTotal = 0;
uint32_t gGameZVLibCache_TILE_Low = 0;
uint32_t gGameZVLibCache_TILE_High = 0;
uint32_t gGameZVLibCache_WAVE_Low = 0;
uint32_t gGameZVLibCache_WAVE_High = 0;
int32_t gGameZVLibGarbageCollectionInterval = 300000;
int32_t gGameZVLibGarbageCollectionLRULimit = 240000;
ZVPalette* gpRedPalette = nullptr;
ZVPalette* gpGreyPalette = nullptr;
ZVPalette* gpGreenPalette = nullptr;

void GS_InitCacheLimits() {}
void GS_InitCacheLimitsByPercentage(int32_t) {}
void GS_InitCacheLimits(uint64_t) {}
void GS_ZVLibGarbageCollector() {}
void GS_FlushDataCache() {}
void GS_ResetAndFlushCache() {}
void GS_SetOutOfMemoryHandler() {}
int32_t Game_StaticData_Load() { return 1; }
int32_t GS_MusicManager_Init() { return 1; }
void GS_MusicManager_Shutdown() {}
int32_t GS_SoundManager_Init(bool) { return 1; }
