#pragma once
// The services the game sets up with its own settings: the resource cache's
// limits and garbage collector, the static palettes, the music manager and
// its track list, the sound manager.

#include <cstdint>

class ZVPalette;

// From the game INI keys; 0 means chosen automatically.
extern uint32_t gGameZVLibCache_Total;
extern int32_t gGameZVLibCache_PercentTotal;
extern uint32_t gGameZVLibCache_TILE_Low;
extern uint32_t gGameZVLibCache_TILE_High;
extern uint32_t gGameZVLibCache_WAVE_Low;
extern uint32_t gGameZVLibCache_WAVE_High;
extern int32_t gGameZVLibGarbageCollectionInterval;  // ms [300000]
extern int32_t gGameZVLibGarbageCollectionLRULimit;  // ms [240000]

void GS_InitCacheLimits();
void GS_InitCacheLimitsByPercentage(int32_t percent);
// Sizes are worked in 64 bits and capped at 0xFFFFFFFF.
void GS_InitCacheLimits(uint64_t size);
void GS_ZVLibGarbageCollector();
void GS_FlushDataCache();
void GS_ResetAndFlushCache();
void GS_SetOutOfMemoryHandler();

// "RED ", "GRAY", "GRN ": draw-effect palettes 1 to 3; null when missing.
extern ZVPalette* gpRedPalette;
extern ZVPalette* gpGreyPalette;
extern ZVPalette* gpGreenPalette;
int32_t Game_StaticData_Load();

int32_t GS_MusicManager_Init();
void GS_MusicManager_Shutdown();
int32_t GS_SoundManager_Init(bool silent);
