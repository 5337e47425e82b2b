#pragma once
// The services the game sets up with its own settings: the resource cache's
// limits and garbage collector, the static palettes, the music manager and
// its track list, the sound manager. Start-up and the game thread only.

#include <cstdint>

#include "zvwave.h"

class ZVPalette;
class ZVSndBuffer;

// From the game INI keys; 0 means chosen automatically.
extern uint32_t gGameZVLibCache_Total;
extern int32_t gGameZVLibCache_PercentTotal;
extern uint32_t gGameZVLibCache_TILE_Low;
extern uint32_t gGameZVLibCache_TILE_High;
extern uint32_t gGameZVLibCache_WAVE_Low;
extern uint32_t gGameZVLibCache_WAVE_High;
extern int32_t gGameZVLibGarbageCollectionInterval;  // ms [300000]
extern int32_t gGameZVLibGarbageCollectionLRULimit;  // ms [240000]

// The cache size from the INI keys or the physical memory (ExGetMaxMem),
// then the limits of each resource type.
void GS_InitCacheLimits();
// Percent of ZVLibCacheTotal, else of the physical memory (at least 32 MiB).
void GS_InitCacheLimitsByPercentage(int32_t percent);
// Installs the garbage collector and sets the per-type limits for a cache
// of `size` bytes (at least 10 MiB). Sizes are worked in 64 bits and capped
// at 0xFFFFFFFF, the widest limit a translator keeps.
void GS_InitCacheLimits(uint64_t size);
// The resource manager's collector: unused sounds, images and tiles older
// than gGameZVLibGarbageCollectionLRULimit go.
void GS_ZVLibGarbageCollector();
// Every unused sound, image and tile goes (before a new level).
void GS_FlushDataCache();
// Lowers the sound and tile limits by 1 MiB each and trims to them.
void GS_ResetAndFlushCache();
void GS_SetOutOfMemoryHandler();

// "RED ", "GRAY", "GRN ": draw-effect palettes 1 to 3; null when missing.
// The draw-effect cache holds their one reference: they go with
// GEDrawEffect::ReleaseStatic at the game's shut-down.
extern ZVPalette* gpRedPalette;
extern ZVPalette* gpGreyPalette;
extern ZVPalette* gpGreenPalette;
int32_t Game_StaticData_Load();

// Makes the music manager, gives it the game's end-of-track procedures and
// reads "data/musictracks.txt" (else the same name in the local data
// folder).
int32_t GS_MusicManager_Init();
void GS_MusicManager_Shutdown();
// Hand the end of a CD track or of digital music to the music manager
// while a game is being played (state 3); both answer 1 (the CD procedure
// 0 for any event but 1).
int32_t GS_CDMusicCallbackProc(int32_t event, uint32_t value, uint32_t unused);
int32_t GS_DigitalMusicCallbackProc(ZVSndBuffer* buffer);

// The PCM output format: 22050 Hz, 16 bits, 2 channels, each replaced by a
// rate of 11025, 22050 or 44100, bits of 8 or 16 and channels of 1 or 2
// (the preferences; any other value keeps the default).
tWAVEFORMATEX GS_SoundOutputFormat(int32_t rate, int32_t bits, int32_t channels);
// Makes gpZVSndManager (the silent one with `silent`) for the preferred
// format, with the preferences' audible volume and play limits.
int32_t GS_SoundManager_Init(bool silent);
