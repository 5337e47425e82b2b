// The game's cache limits, palettes, music and sound set-up.
#include "gs_gameservices.h"

#include <algorithm>
#include <cmath>

#include "gamecontroller.h"
#include "ge_datapaths.h"
#include "ge_musicmanager.h"
#include "gedraweffect.h"
#include "gs_prefs.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvlinuxsnd.h"
#include "zvmempool.h"
#include "zvpalette.h"
#include "zvsndmanager.h"

// Settings for the cache limits, where 0 means not set. GS_InitCacheLimits() lets
// gGameZVLibCache_Total (bytes) win over the percentage, and the percentage over a default picked
// from physical memory. The four low and high values replace a computed limit as they stand,
// without its floor. They take effect when the limits are next set up, not when they are assigned.
uint32_t gGameZVLibCache_Total = 0;
int32_t gGameZVLibCache_PercentTotal = 0;
uint32_t gGameZVLibCache_TILE_Low = 0;
uint32_t gGameZVLibCache_TILE_High = 0;
uint32_t gGameZVLibCache_WAVE_Low = 0;
uint32_t gGameZVLibCache_WAVE_High = 0;
// The interval is handed to the manager during set-up, while the LRU limit is read afresh on each
// run of GS_ZVLibGarbageCollector. The limit is in milliseconds, so 240000 spares whatever was
// used in the last four minutes.
int32_t gGameZVLibGarbageCollectionInterval = 300000;
int32_t gGameZVLibGarbageCollectionLRULimit = 240000;
// Filled by Game_StaticData_Load. A palette that cannot be loaded or registered leaves its pointer
// null, so test it before use.
ZVPalette* gpRedPalette = nullptr;
ZVPalette* gpGreyPalette = nullptr;
ZVPalette* gpGreenPalette = nullptr;

namespace {

constexpr uint32_t kMiB = 0x100000;
constexpr uint64_t kMemoryFloor = 32 * kMiB;  // smaller machines are counted as this
constexpr uint64_t kCacheFloor = 10 * kMiB;
constexpr uint64_t kCacheCeiling = 0xFFFFFFFFu;  // a translator's limits are 32-bit
constexpr uint32_t kLRUTime = 10000;             // ms

const uint32_t kWAVE = ZVMakeID("WAVE");
const uint32_t kIMAG = ZVMakeID("IMAG");
const uint32_t kTILE = ZVMakeID("TILE");

// The type's own translator; none while the type falls to the default one,
// whose limits serve every unregistered type alike.
ZVLibTranslator* TypeTranslator(uint32_t type) {
  ZVLibManager* manager = ZVLibManager::Instance();
  ZVLibTranslator* t = manager->GetTranslator(type);
  return t == manager->GetDefaultTranslator() ? nullptr : t;
}

uint64_t PhysicalMemoryBase() { return std::max<uint64_t>(ExGetMaxMem(2), kMemoryFloor); }

void SetLimits(ZVLibTranslator* t, int32_t method, uint32_t time, uint32_t low, uint32_t high) {
  t->SetPreferedCacheLimitMethod(method);
  t->SetCacheLimitMin(low);
  t->SetCacheLimitMax(high);
  t->SetLRUTimeLimit(time);
}

void LogLimits(const char* type, const char* method, uint32_t time, uint32_t low, uint32_t high) {
  WriteErrLog("%s caching: Using %s method\r\n", type, method);
  WriteErrLog("              LRU time %u, low limit %u, high limit %u\r\n", time, low, high);
}

// A limit lowered by 1 MiB, not below its floor.
uint32_t Lowered(uint32_t limit, uint32_t floor) { return limit > floor + kMiB ? limit - kMiB : floor; }

// Lowers both limits; true when the minimum is down at its floor.
bool LowerLimits(ZVLibTranslator* t, uint32_t lowFloor, uint32_t highFloor) {
  // Lowered also lifts a limit that stands below its floor. With a 4 MiB floor, 8 MiB becomes 7
  // MiB, while 4.5 MiB and 3 MiB both become 4 MiB.
  const uint32_t low = Lowered(t->GetCacheLimitMin(), lowFloor);
  // The maximum is kept 1 MiB above the minimum, so WAVE with both floors at 2 MiB ends at 2 and 3
  // MiB. The sum is taken in 64 bits because a minimum near 4 GiB would wrap, and it is cut back
  // to 32 bits below.
  const uint64_t high = std::max<uint64_t>(Lowered(t->GetCacheLimitMax(), highFloor), uint64_t{low} + kMiB);
  t->SetCacheLimitMin(low);
  t->SetCacheLimitMax(static_cast<uint32_t>(std::min(high, kCacheCeiling)));
  return low == lowFloor;
}

void LoadStaticPalette(uint32_t id, int32_t number, ZVPalette** out) {
  *out = nullptr;
  ZVLibManager* manager = ZVLibManager::Instance();
  // The load takes a reference on the resource, which DisposeDataHandle gives back once the new
  // palette has been built from it. Data must not be used after that.
  void* data = manager->GetDataHandle(nullptr, ZVMakeID("PALT"), id, ZVLIB_BY_ID, kZVLibLoadAddRef | 1, nullptr);
  if (!data) return;
  auto* palette = new ZVPalette(static_cast<const ZVPalette*>(data));
  manager->DisposeDataHandle(data, true);
  // The shadow colours from 247 up stay out of colour matching.
  for (int32_t i = 247; i < palette->GetCount(); ++i) palette->GetEntry(i)[3] = 1;
  palette->MakeInvMap();
  // Until AddPalette accepts it, the palette belongs to this function. A refused one is deleted
  // here and the caller's pointer stays null.
  if (!GEDrawEffect::AddPalette(palette, number)) {
    delete palette;
    return;
  }
  *out = palette;
}

// A preference that cannot be read comes back as 0, which the sound set-up treats like any other
// unusable value and replaces with a default.
int32_t Pref(int32_t index) {
  int32_t value = 0;
  return GS_GetZVPref(index, &value) ? value : 0;
}

// Exists() is asked first so that a music callback arriving without a game controller does not
// reach Instance().
bool PlayingAGame() {
  return GameController::Exists() && GameController::Instance()->GetGameState() == GameController::STATE_PLAYING;
}

}  // namespace

// ---- the resource cache

void GS_InitCacheLimits() {
  WriteErrLog("Physical memory total: %llu\r\n", static_cast<unsigned long long>(ExGetMaxMem(2)));
  WriteErrLog("Physical memory available: %llu\r\n", static_cast<unsigned long long>(ExGetMaxMem(1)));
  if (gGameZVLibCache_Total != 0) {
    GS_InitCacheLimits(uint64_t{gGameZVLibCache_Total});
  } else if (gGameZVLibCache_PercentTotal != 0) {
    GS_InitCacheLimitsByPercentage(gGameZVLibCache_PercentTotal);
  } else {
    // The larger share goes to small machines: 64 MiB gives 65 %, about 41.6 MiB, while 256 MiB
    // gives 50 %, 128 MiB. Exactly 65 MiB still counts as small.
    GS_InitCacheLimitsByPercentage(PhysicalMemoryBase() > 65 * uint64_t{kMiB} ? 50 : 65);
  }
}

void GS_InitCacheLimitsByPercentage(int32_t percent) {
  // The percentage is taken of gGameZVLibCache_Total when that is set, otherwise of physical
  // memory.
  const uint64_t base = gGameZVLibCache_Total != 0 ? gGameZVLibCache_Total : PhysicalMemoryBase();
  // Single precision, as the sizes have always been worked out; the result
  // is brought into range before it becomes an integer.
  const float size = static_cast<float>(base) * 0.01f * static_cast<float>(percent);
  uint64_t bytes = 0;
  // As a float the ceiling rounds up to 2^32, so a size that passes this test fits when converted.
  // Converting a float outside the integer's range is undefined, hence the checks on both sides. A
  // zero or negative percentage leaves 0 bytes, which the clamp in GS_InitCacheLimits raises to 10
  // MiB.
  if (size >= static_cast<float>(kCacheCeiling)) {
    bytes = kCacheCeiling;
  } else if (size > 0.0f) {
    bytes = static_cast<uint64_t>(size);
  }
  GS_InitCacheLimits(bytes);
}

void GS_InitCacheLimits(uint64_t size) {
  ZVLibManager* manager = ZVLibManager::Instance();
  manager->SetGarbageCollectorProc(GS_ZVLibGarbageCollector);
  manager->SetGarbageCollectionInterval(static_cast<uint32_t>(gGameZVLibGarbageCollectionInterval));
  const uint32_t s = static_cast<uint32_t>(std::clamp(size, kCacheFloor, kCacheCeiling));
  WriteErrLog("Using ZVLib cache size of: %u\r\n", s);

  if (ZVLibTranslator* t = TypeTranslator(kWAVE)) {
    // A cache of 128 MiB gives WAVE about 21.3 and 25.6 MiB. At the smallest cache, 10 MiB, both
    // limits come to 2 MiB.
    const uint32_t low = gGameZVLibCache_WAVE_Low ? gGameZVLibCache_WAVE_Low : std::max(s / 6, 2 * kMiB);
    const uint32_t high = gGameZVLibCache_WAVE_High ? gGameZVLibCache_WAVE_High : std::max(s / 5, 2 * kMiB);
    SetLimits(t, ZVLibTranslator::DISPOSE_MIN, kLRUTime, low, high);
    LogLimits("WAVE", "MIN", kLRUTime, low, high);
  }
  if (ZVLibTranslator* t = TypeTranslator(kTILE)) {
    const uint32_t low = gGameZVLibCache_TILE_Low ? gGameZVLibCache_TILE_Low : std::max(s / 4, 8 * kMiB);
    // Two thirds is written as s - s / 3 because s * 2 could overflow 32 bits. With 128 MiB the
    // limits are 32 and about 85.3 MiB; with 10 MiB both are held at 8 MiB.
    const uint32_t high = gGameZVLibCache_TILE_High ? gGameZVLibCache_TILE_High : std::max(s - s / 3, 8 * kMiB);
    SetLimits(t, ZVLibTranslator::DISPOSE_MAX, 0, low, high);
    LogLimits("TILE", "MAX", 0, low, high);
  }
  if (ZVLibTranslator* t = TypeTranslator(kIMAG)) {
    const uint32_t low = std::max(s / 8, kMiB);
    // SetLimits is not used here because IMAG gets no maximum from this code; whatever maximum the
    // translator had stays in force.
    t->SetPreferedCacheLimitMethod(ZVLibTranslator::DISPOSE_LRU);
    t->SetLRUTimeLimit(kLRUTime);
    t->SetCacheLimitMin(low);
    WriteErrLog("IMAG caching: Using LRU method\r\n");
    WriteErrLog("              LRU time %u, low limit %u\r\n", kLRUTime, low);
  }
  // FONT and PALT get fixed limits that do not grow with the cache size: 128 KiB for both FONT
  // limits, 32 and 128 KiB for PALT.
  if (ZVLibTranslator* t = TypeTranslator(ZVMakeID("FONT")))
    SetLimits(t, ZVLibTranslator::DISPOSE_MIN, kLRUTime, 0x20000, 0x20000);
  if (ZVLibTranslator* t = TypeTranslator(ZVMakeID("PALT")))
    SetLimits(t, ZVLibTranslator::DISPOSE_MIN, kLRUTime, 0x8000, 0x20000);
}

void GS_ZVLibGarbageCollector() {
  ZVLibManager* manager = ZVLibManager::Instance();
  for (uint32_t type : {kWAVE, kIMAG, kTILE}) {
    ZVLibTranslator* t = TypeTranslator(type);
    if (!t) continue;
    // The translator's own time limit (0 for TILE, 10 seconds for the others after set-up) is
    // swapped for the collector's longer one during this pass. It must be put back, or later
    // disposals of the type would work with the collector's limit.
    const uint32_t saved = t->GetLRUTimeLimit();
    t->SetLRUTimeLimit(static_cast<uint32_t>(gGameZVLibGarbageCollectionLRULimit));
    manager->DisposeUnused(type, ZVLibTranslator::DISPOSE_LRU);
    t->SetLRUTimeLimit(saved);
  }
}

void GS_FlushDataCache() {
  ZVLibManager* manager = ZVLibManager::Instance();
  // The limits stay as they are. DISPOSE_NONE is the method GS_ResetAndFlushCache turns to once a
  // minimum has reached its floor.
  for (uint32_t type : {kWAVE, kIMAG, kTILE}) manager->DisposeUnused(type, ZVLibTranslator::DISPOSE_NONE);
}

void GS_ResetAndFlushCache() {
  // Each call lowers the WAVE and TILE limits by up to 1 MiB, and they stay lowered until the
  // limits are set up again. A TILE minimum of 6 MiB becomes 5 with DISPOSE_MIN, then 4 on the
  // next call, where the method changes to DISPOSE_NONE.
  int32_t waveMode = ZVLibTranslator::DISPOSE_MIN, tileMode = ZVLibTranslator::DISPOSE_MIN;
  if (ZVLibTranslator* t = TypeTranslator(kWAVE))
    if (LowerLimits(t, 2 * kMiB, 2 * kMiB)) waveMode = ZVLibTranslator::DISPOSE_NONE;
  if (ZVLibTranslator* t = TypeTranslator(kTILE))
    if (LowerLimits(t, 4 * kMiB, 8 * kMiB)) tileMode = ZVLibTranslator::DISPOSE_NONE;
  ZVLibManager* manager = ZVLibManager::Instance();
  manager->DisposeUnused(kWAVE, waveMode);
  // IMAG's limits are not lowered here, so it follows the method chosen for TILE.
  manager->DisposeUnused(kIMAG, tileMode);
  manager->DisposeUnused(kTILE, tileMode);
}

void GS_SetOutOfMemoryHandler() {}

// ---- static data

int32_t Game_StaticData_Load() {
  // The result is 1 even when a palette fails to load; the null pointer is the sole sign of it.
  LoadStaticPalette(ZVMakeID("RED "), 1, &gpRedPalette);
  LoadStaticPalette(ZVMakeID("GRAY"), 2, &gpGreyPalette);
  LoadStaticPalette(ZVMakeID("GRN "), 3, &gpGreenPalette);
  return 1;
}

// ---- music

int32_t GS_MusicManager_Init() {
  GE_MusicManager* music = GE_MusicManager::Instance();
  music->SetCDAudioStoppedCallback(GS_CDMusicCallbackProc);
  music->SetDigitalAudioStoppedCallback(GS_DigitalMusicCallbackProc);
  const ZVString name("data/musictracks.txt");
  // Just a file that cannot be opened leads to the second try, under the local data path. Other
  // read errors are not retried, and set-up reports success either way.
  if (music->ReadTrackList(name) == GE_MusicManager::kErrFileNotOpen) {
    ZVString local;
    music->ReadTrackList(MakeLocalDataPath(name, &local));
  }
  return 1;
}

void GS_MusicManager_Shutdown() { GE_MusicManager::SetInstance(nullptr); }

int32_t GS_CDMusicCallbackProc(int32_t event, uint32_t value, uint32_t unused) {
  // Other events are answered with 0. A stop outside a running game is answered with 1 but not
  // passed on, so the music manager does not act on it.
  if (event != 1) return 0;
  if (PlayingAGame()) GE_MusicManager::CDAudio_CallbackProc(1, value, unused);
  return 1;
}

int32_t GS_DigitalMusicCallbackProc(ZVSndBuffer* buffer) {
  if (PlayingAGame()) GE_MusicManager::DigitalAudio_StoppedCallback(buffer);
  return 1;
}

// ---- sound

tWAVEFORMATEX GS_SoundOutputFormat(int32_t rate, int32_t bits, int32_t channels) {
  // Each value is checked by itself, so one bad preference does not discard the others. Three
  // unread preferences, all 0, give 22050 Hz, 16 bits, stereo.
  if (rate != 11025 && rate != 22050 && rate != 44100) rate = 22050;
  if (bits != 8 && bits != 16) bits = 16;
  if (channels != 1 && channels != 2) channels = 2;
  tWAVEFORMATEX format;
  format.wFormatTag = kWAVEFormatPCM;
  format.nChannels = static_cast<uint16_t>(channels);
  format.nSamplesPerSec = static_cast<uint32_t>(rate);
  // For 22050 Hz, 16 bits and two channels this is 22050 * 2 * 2 = 88200 bytes a second, with a
  // block of 4 bytes.
  format.nAvgBytesPerSec = static_cast<uint32_t>(rate * (bits / 8) * channels);
  format.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
  format.wBitsPerSample = static_cast<uint16_t>(bits);
  format.cbSize = 18;  // the record's own size; PCM ignores it
  return format;
}

int32_t GS_SoundManager_Init(bool silent) {
  const tWAVEFORMATEX format = GS_SoundOutputFormat(
      Pref(kPrefSoundPlaybackFrequency), Pref(kPrefSoundPlaybackBitsPerSample), Pref(kPrefSoundPlaybackChannels));
  // The old manager is destroyed before its successor is built, so pointers to it must not be kept
  // across this call. Deleting null on the first call does nothing.
  delete gpZVSndManager;
  if (silent) {
    // The silent manager gets the same format and settings, so the code below need not know which
    // of the two it has.
    gpZVSndManager = new ZVNULLSndManager(1, &format);
  } else {
    gpZVSndManager = new ZVLinuxSndManager(gPlayExclusive, &format);
  }
  gpZVSndManager->PlayInaudible(false);
  gpZVSndManager->AutoUpdateSoundViews(true);
  // Zero, negative or unreadable preferences fall back to 6500 here and to the channel count
  // below.
  const int32_t audible = Pref(kPrefAudibleVolumeLimit);
  gpZVSndManager->SetAudibleVolumeLimit(audible > 0 ? audible : 6500);
  const int32_t plays = Pref(kPrefMaxConcurrentSounds);
  gpZVSndManager->SetTotalPlayLimit(plays > 0 ? plays : gLinuxNumChannels);
  return 1;
}
