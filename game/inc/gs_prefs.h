#pragma once
// The game's preferences ("tolvaneprefs"), the game-specific start-up that
// turns them into settings and the shut-down that writes them back, the CD
// data path and the language.

#include <cstdint>

class ZVString;

enum GSPrefIndex : int32_t {
  kPrefLastSaveGameUsed = 0,
  kPrefLastNameUsed,
  kPrefDisplayFlagNames,
  kPrefDisplayFlagStats,
  kPrefDisplayFlagTerrain,
  kPrefBuildingListVerbose,
  kPrefBuildingListShowUnavailable,
  kPrefSFXVolume,
  kPrefVoiceVolume,
  kPrefCDVolume,
  kPrefHeroListVerbose,
  kPrefHeroListSortType,
  kPrefSpellFastBook,
  kPrefLastSessionNameUsed,
  kPrefHenchmenListSortType,
  kPrefBuildingsListSortType,
  kPrefScrollSpeed,
  kPrefRGS1,
  kPrefRGS2,
  kPrefRGS3,
  kPrefRGS4,
  kPrefRGS5,
  kPrefRGS6,
  kPrefRGS7,
  kPrefRGS8,
  kPrefRGS9,
  kPrefAutosaveConfig,
  kPrefZoomMessageFlags,
  kPrefProtocolLastUsed,
  kPrefWhichCinematic,
  kPrefAudibleVolumeLimit,
  kPrefMaxConcurrentSounds,
  kPrefSoundPlaybackFrequency,
  kPrefSoundPlaybackBitsPerSample,
  kPrefSoundPlaybackChannels,
  kPrefPerformanceValue1,
  kPrefCount
};

// Reads entry `index`; true when the database answered.
bool GS_GetZVPref(int32_t index, int32_t* value);
bool GS_GetZVPref(int32_t index, uint32_t* value);
bool GS_GetZVPref(int32_t index, char* buffer, int32_t size);
bool GS_GetZVPref(int32_t index, ZVString* value);
// Stores and, when stored, flushes the database.
bool GS_SetZVPref(int32_t index, int32_t value);
bool GS_SetZVPref(int32_t index, const ZVString* value);
// The default of an integer entry (the INI's "Default..." keys).
void GS_SetPrefDefault(int32_t index, int32_t value);

int32_t GameSpecificStartup();
void GameSpecificShutdown();
void SetLastNameUsed();
void SetLastSessionNameUsed();
void SetDisplayOptions();
void InitCinematicPref();
// True when a CD data path is known afterwards.
int32_t GS_SetupCDPath();

extern int32_t gGS_LanguageInUse;        // [0], 0 to 12
extern int32_t gCinematicVrkNumber;      // [0]
extern int32_t gDefaultNetworkProtocol;  // [3]
