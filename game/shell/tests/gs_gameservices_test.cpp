/*
 * Checks the services the game sets up around its engine: cache limits and sweeps of the resource
 * library, static palettes, the music track list, the sound format and the sound manager. All
 * tests but the sound format one use a fixture that installs a new library manager and captures
 * the log. The cache tests set global keys, make a GS_ call, then read the outcome from the
 * translators, the log text or the recorded sweeps. Keys, memory answers and managers are process
 * globals, so the fixture resets the cache ones after each test, and tests that change others
 * restore them themselves.
 */
#include "gs_gameservices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "fake_mixer.h"
#include "ge_datapaths.h"
#include "ge_musicmanager.h"
#include "gedraweffect.h"
#include "log_capture.h"
#include "platform_folders.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxsnd.h"
#include "zvmempool.h"
#include "zvmixer.h"
#include "zvpalette.h"
#include "zvsndmanager.h"

namespace {

// The widths differ on purpose: 16 * kGiB needs 64 bits to reach the code uncut, while products of
// kMiB are 32-bit and must stay below 4096 MiB.
constexpr uint32_t kMiB = 0x100000;
constexpr uint64_t kGiB = 0x40000000;
const uint32_t kWAVE = ZVMakeID("WAVE");
const uint32_t kTILE = ZVMakeID("TILE");
const uint32_t kIMAG = ZVMakeID("IMAG");

// A translator that notes each sweep the resource manager asks of it: the
// method and the least-recently-used time in force during the sweep.
class SweepTranslator : public ZVLibTranslator {
 public:
  struct Sweep {
    uint32_t type;
    int32_t method;
    uint32_t lruTime;
    bool operator==(const Sweep& o) const {
      return std::tie(type, method, lruTime) == std::tie(o.type, o.method, o.lruTime);
    }
  };
  explicit SweepTranslator(std::vector<Sweep>* sweeps) : mSweeps(sweeps) {}
  // Reads the time limit during the call, so a limit that the caller changes only for the sweep is
  // still seen. Nothing is disposed of.
  int32_t DisposeUnused(ZVLibHeader*, uint32_t type, int32_t, int32_t method) override {
    mSweeps->push_back({type, method, GetLRUTimeLimit()});
    return 0;
  }

 private:
  // Not owned. The translators of one test share this list, which therefore also shows the order
  // of the sweeps across types.
  std::vector<Sweep>* mSweeps;
};

// Lets a failed comparison of sweep lists print readable entries; the stream goes back to decimal
// after the type so that the numbers that follow are not in hex.
std::ostream& operator<<(std::ostream& os, const SweepTranslator::Sweep& s) {
  return os << std::hex << s.type << std::dec << " method " << s.method << " lru " << s.lruTime;
}

// The cache keys and the memory answers at their start values; a fresh
// resource manager whose sounds and tiles (and, when asked, images, fonts
// and palettes) have translators of their own.
class GameServicesTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    ZVLibManager::SetInstance(new ZVLibManager);
    mLog = std::make_unique<LogCapture>();
  }
  // The capture and the manager go before the base class takes its folders down. The keys are
  // reset here rather than in SetUp, so a new key that a test changes must be added to this list
  // or it leaks into the next test.
  void TearDown() override {
    mLog.reset();
    ZVLibManager::SetInstance(nullptr);
    ExSetMaxMem(kGiB, kGiB);
    gGameZVLibCache_Total = 0;
    gGameZVLibCache_PercentTotal = 0;
    gGameZVLibCache_TILE_Low = gGameZVLibCache_TILE_High = 0;
    gGameZVLibCache_WAVE_Low = gGameZVLibCache_WAVE_High = 0;
    gGameZVLibGarbageCollectionInterval = 300000;
    gGameZVLibGarbageCollectionLRULimit = 240000;
    PlatformFolders::TearDown();
  }
  ZVLibTranslator* Register(uint32_t type) {
    auto* t = new SweepTranslator(&sweeps);
    ZVLibManager::Instance()->RegisterTranslator(type, t);
    return t;
  }
  // The size the last set-up logged; -1 when none.
  static int64_t LoggedCacheSize() {
    // Searches from the end, so after several set-ups the last one counts. The number is parsed as
    // 64-bit because the ceiling 4294967295 does not fit a signed 32-bit value, and parsing stops
    // at the line end.
    const std::string text = LogCapture::Text();
    const std::string key = "Using ZVLib cache size of: ";
    const size_t at = text.rfind(key);
    return at == std::string::npos ? -1 : std::stoll(text.substr(at + key.size()));
  }
  // The order is method, LRU time, low limit, high limit; the expected strings below rely on it.
  static std::string Limits(ZVLibTranslator* t) {
    return std::to_string(t->GetPreferedCacheLimitMethod()) + " " + std::to_string(t->GetLRUTimeLimit()) + " " +
           std::to_string(t->GetCacheLimitMin()) + " " + std::to_string(t->GetCacheLimitMax());
  }

  std::vector<SweepTranslator::Sweep> sweeps;
  std::unique_ptr<LogCapture> mLog;
};

TEST_F(GameServicesTest, CacheSizeFromMemoryOrKeysWithinItsFloorAndCeiling) {
  // With neither key set, 1 GiB gives half, 512 MiB. For 48 MiB the exact 65 percent is
  // 32715571.2, yet 32715570 is expected, so the table also pins the rounding of the calculation.
  // A percentage counts from the total memory, not the available: 25 percent of 1 GiB is
  // 268435456. A negative percentage ends at the 10 MiB floor.
  const struct {
    uint64_t memory;  // what the platform reports
    uint32_t total;   // "ZVLibCacheTotal"
    int32_t percent;  // "ZVLibCachePercentTotal"
    int64_t size;
  } cases[] = {
      {kGiB, 0, 0, 512 * kMiB},
      {48 * kMiB, 0, 0, 32715570},  // 65 percent at or below 65 MiB
      {16 * kMiB, 0, 0, 21810380},  // counted as 32 MiB
      {kGiB, 0, 25, 268435456},
      {kGiB, 200 * kMiB, 50, 200 * kMiB},  // the total wins
      {kGiB, 4000000, 0, 10 * kMiB},       // raised to the floor
      {kGiB, 0, -5, 10 * kMiB},
      // Beyond 32 bits: capped, not wrapped.
      {16 * kGiB, 0, 0, 0xFFFFFFFFll},
      {kGiB, 0, 1000, 0xFFFFFFFFll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.memory << " " << c.total << " " << c.percent);
    // Available is set to half the total so that the two log lines carry different numbers and
    // cannot be mixed up.
    ExSetMaxMem(c.memory, c.memory / 2);
    gGameZVLibCache_Total = c.total;
    gGameZVLibCache_PercentTotal = c.percent;
    // The searches for the memory lines look through the whole text, so a line left by an earlier
    // case with the same memory would satisfy them.
    LogCapture::Text().clear();
    GS_InitCacheLimits();
    EXPECT_EQ(LoggedCacheSize(), c.size);
    EXPECT_NE(LogCapture::Text().find("Physical memory total: " + std::to_string(c.memory) + "\r\n"),
              std::string::npos);
    EXPECT_NE(LogCapture::Text().find("Physical memory available: " + std::to_string(c.memory / 2) + "\r\n"),
              std::string::npos);
  }
  // The variant that takes a 64-bit argument must end at the same 32-bit ceiling.
  GS_InitCacheLimits(uint64_t{16} * kGiB);
  EXPECT_EQ(LoggedCacheSize(), 0xFFFFFFFFll);
}

TEST_F(GameServicesTest, LimitsPerTypeWithTheirLogLines) {
  ZVLibTranslator* wave = Register(kWAVE);
  ZVLibTranslator* tile = Register(kTILE);
  ZVLibTranslator* image = Register(kIMAG);
  ZVLibTranslator* font = Register(ZVMakeID("FONT"));
  ZVLibTranslator* palette = Register(ZVMakeID("PALT"));
  gGameZVLibGarbageCollectionInterval = 1234;
  GS_InitCacheLimits();
  // From a cache of 536870912 bytes, sounds get a sixth and a fifth, tiles a quarter and about two
  // thirds, and images an eighth with no upper bound. Fonts and palettes get small fixed limits.
  EXPECT_EQ(Limits(wave), "3 10000 89478485 107374182");
  EXPECT_EQ(Limits(tile), "4 0 134217728 357913942");
  EXPECT_EQ(Limits(image), "1 10000 67108864 4294967295");
  EXPECT_EQ(Limits(font), "3 10000 131072 131072");
  EXPECT_EQ(Limits(palette), "3 10000 32768 131072");
  ZVLibManager* manager = ZVLibManager::Instance();
  // Both setters return the value they replace, which is how the installed collector and interval
  // are read back.
  EXPECT_EQ(manager->SetGarbageCollectorProc(nullptr), &GS_ZVLibGarbageCollector);
  EXPECT_EQ(manager->SetGarbageCollectionInterval(0), 1234u);

  // The small cache of the INI key; key limits override the computed ones.
  gGameZVLibCache_Total = 4000000;
  LogCapture::Text().clear();
  GS_InitCacheLimits();
  // At 10485760 bytes a sixth is only 1747626, so the low sound limit is raised to 2 MiB; a fifth
  // is exactly 2 MiB. A quarter and two thirds both fall short of the tiles' 8 MiB, so both tile
  // limits end there.
  EXPECT_EQ(Limits(wave), "3 10000 2097152 2097152");
  EXPECT_EQ(Limits(tile), "4 0 8388608 8388608");
  EXPECT_EQ(LogCapture::Text(),
            "Physical memory total: 1073741824\r\n"
            "Physical memory available: 1073741824\r\n"
            "Using ZVLib cache size of: 10485760\r\n"
            "WAVE caching: Using MIN method\r\n"
            "              LRU time 10000, low limit 2097152, high limit 2097152\r\n"
            "TILE caching: Using MAX method\r\n"
            "              LRU time 0, low limit 8388608, high limit 8388608\r\n"
            "IMAG caching: Using LRU method\r\n"
            "              LRU time 10000, low limit 1310720\r\n");
  // Tiny values show that the limits from the keys are taken as bytes and skip the floors applied
  // to computed ones.
  gGameZVLibCache_WAVE_Low = 5, gGameZVLibCache_WAVE_High = 6;
  gGameZVLibCache_TILE_Low = 7, gGameZVLibCache_TILE_High = 8;
  GS_InitCacheLimits();
  EXPECT_EQ(Limits(wave), "3 10000 5 6");
  EXPECT_EQ(Limits(tile), "4 0 7 8");
}

TEST_F(GameServicesTest, TypesWithoutTranslatorAreLeftAlone) {
  // The default translator serves types that have none of their own, so limits written to it would
  // reach unrelated types. Comparing its limits before and after catches that.
  ZVLibTranslator* fallback = ZVLibManager::Instance()->GetDefaultTranslator();
  const std::string before = Limits(fallback);
  GS_InitCacheLimits();
  GS_ZVLibGarbageCollector();
  EXPECT_EQ(Limits(fallback), before);
  EXPECT_EQ(LogCapture::Text().find("caching:"), std::string::npos);
}

TEST_F(GameServicesTest, CollectorFlushAndResetSweepSoundsImagesTiles) {
  using Sweep = SweepTranslator::Sweep;
  ZVLibTranslator* wave = Register(kWAVE);
  ZVLibTranslator* tile = Register(kTILE);
  Register(kIMAG);
  GS_InitCacheLimits(64 * kMiB);
  // Set after the limits are initialised: the collector reads this key when it runs, applies it to
  // each of the three types for the sweep, then restores the type's own time.
  gGameZVLibGarbageCollectionLRULimit = 777;

  GS_ZVLibGarbageCollector();
  EXPECT_EQ(sweeps, (std::vector<Sweep>{{kWAVE, 1, 777}, {kIMAG, 1, 777}, {kTILE, 1, 777}}));
  EXPECT_EQ(wave->GetLRUTimeLimit(), 10000u);  // put back
  EXPECT_EQ(tile->GetLRUTimeLimit(), 0u);

  sweeps.clear();
  GS_FlushDataCache();
  // A flush uses method 2 and leaves the time limits alone, so each sweep shows its type's own
  // value.
  EXPECT_EQ(sweeps, (std::vector<Sweep>{{kWAVE, 2, 10000}, {kIMAG, 2, 10000}, {kTILE, 2, 0}}));

  // Lowered by 1 MiB; a minimum at its floor empties the type (images
  // follow the tiles).
  const struct {
    uint32_t waveLow, waveHigh, tileLow, tileHigh;
    std::string wave, tile;
    int32_t waveMode, tileMode;
  } cases[] = {
      {10 * kMiB, 12 * kMiB, 20 * kMiB, 30 * kMiB, "9437184 11534336", "19922944 30408704", 3, 3},
      {3 * kMiB, 3 * kMiB, 5 * kMiB, 8 * kMiB, "2097152 3145728", "4194304 8388608", 2, 2},
      {2 * kMiB + 5, 2 * kMiB, 10 * kMiB, 9 * kMiB, "2097152 3145728", "9437184 10485760", 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wave + " / " + c.tile);
    wave->SetCacheLimitMin(c.waveLow), wave->SetCacheLimitMax(c.waveHigh);
    tile->SetCacheLimitMin(c.tileLow), tile->SetCacheLimitMax(c.tileHigh);
    sweeps.clear();
    GS_ResetAndFlushCache();
    EXPECT_EQ(std::to_string(wave->GetCacheLimitMin()) + " " + std::to_string(wave->GetCacheLimitMax()), c.wave);
    EXPECT_EQ(std::to_string(tile->GetCacheLimitMin()) + " " + std::to_string(tile->GetCacheLimitMax()), c.tile);
    ASSERT_EQ(sweeps.size(), 3u);
    // The sweeps come as sounds, images, tiles, so index 1 is the images, which use the tiles'
    // mode.
    EXPECT_EQ(sweeps[0].method, c.waveMode);
    EXPECT_EQ(sweeps[1].method, c.tileMode);
    EXPECT_EQ(sweeps[2].method, c.tileMode);
  }
}

// A "PALT" record of `count` colours, every flag byte clear.
std::string PaletteRecord(int32_t count) {
  ZVPalette palette(count);
  for (int32_t i = 0; i < count; ++i) palette.SetRGB(i, static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i));
  ZVPalette_Tile_Saved_Ver1 saved;
  palette.CopyTo(&saved);
  return std::string(reinterpret_cast<const char*>(saved.bytes), sizeof saved.bytes);
}

TEST_F(GameServicesTest, StaticPalettesBecomeDrawEffectPalettes) {
  ZVLibManager_AddCommonTranslators();
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("PALT"), ZVMakeID("RED "), "red", PaletteRecord(250));
  b.AddEntry(ZVMakeID("PALT"), ZVMakeID("GRN "), "green", PaletteRecord(256));
  ASSERT_EQ(b.WriteFile("palettes.vrk"), 0);
  ZVLibHeader* library = ZVLibManager::Instance()->AddLibrary("palettes.vrk");
  ASSERT_NE(library, nullptr);
  GEDrawEffect::ReleaseStatic();

  // Succeeds although the grey palette is absent: a missing palette leaves its pointer null and
  // does not fail the load.
  EXPECT_EQ(Game_StaticData_Load(), 1);
  ASSERT_NE(gpRedPalette, nullptr);
  ASSERT_NE(gpGreenPalette, nullptr);
  EXPECT_EQ(gpGreyPalette, nullptr);  // not in the libraries: skipped
  // Loading flags the last three colours of the palette's own count, not of the 256 slots: with
  // 250 colours these are 247 to 249, and 250 and 255 stay clear.
  for (int32_t i : {0, 246, 247, 249, 250, 255})
    EXPECT_EQ(gpRedPalette->GetEntry(i)[3], i >= 247 && i < 250 ? 1 : 0) << i;
  EXPECT_EQ(gpGreenPalette->GetEntry(255)[3], 1);
  EXPECT_EQ(gpRedPalette->GetEntry(12)[0], 12);
  EXPECT_NE(gpRedPalette->GetInvMap(), nullptr);
  const struct {
    uint32_t number;
    ZVPalette* palette;
  } effects[] = {{1, gpRedPalette}, {2, nullptr}, {3, gpGreenPalette}};
  for (const auto& e : effects) {
    GEDrawEffect effect;
    effect.SetPalette(e.number);
    EXPECT_EQ(effect.FindPalettePtr(), e.palette) << e.number;
  }
  // The copies are the game's; the resources went back to the cache.
  ZVLibDataEntry* entry = library->FindDataEntry(ZVMakeID("PALT"), ZVMakeID("RED "), ZVLIB_BY_ID);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetRefCount(), 0);
  EXPECT_NE(entry->GetData(), gpRedPalette);
  GEDrawEffect::ReleaseStatic();
}

TEST_F(GameServicesTest, TrackListFromDataFolderElseLocalDataFolder) {
  const ZVString savedLocal = GetLocalDataPath();
  const std::string local = mRoot + "/kit/data";
  Put(local + "/musictracks.txt", "local1.ogg\nlocal2.ogg\n");
  SetLocalDataPath(ZVString(local.c_str()));
  const struct {
    bool inDataFolder;
    std::vector<std::string> tracks;
  } cases[] = {{false, {"local1.ogg", "local2.ogg"}}, {true, {"main.ogg"}}};
  // The order of the cases matters. The data folder's file is added only for the second one, while
  // the local file stays in place, so that case proves which folder is preferred.
  for (const auto& c : cases) {
    if (c.inDataFolder) Put(mData + "/data/musictracks.txt", "main.ogg\n");
    EXPECT_EQ(GS_MusicManager_Init(), 1);
    std::vector<std::string> tracks;
    for (const ZVString& t : GE_MusicManager::Instance()->GetTrackList()) tracks.push_back(t.data());
    EXPECT_EQ(tracks, c.tracks);
    // Shuts down between the cases so that the next start reads the list again.
    GS_MusicManager_Shutdown();
  }
  SetLocalDataPath(savedLocal);
}

// Block align is channels times bits over 8, and the average is the rate times that: the default
// 22050 Hz, 16 bits, stereo gives 4 and 88200.
TEST(GameSoundFormat, PreferredValuesOrTheDefaults) {
  const struct {
    int32_t rate, bits, channels;
    uint32_t wantRate, wantAverage;
    uint16_t wantChannels, wantAlign, wantBits;
  } cases[] = {
      {0, 0, 0, 22050, 88200, 2, 4, 16},
      {32000, 24, 3, 22050, 88200, 2, 4, 16},
      {11025, 8, 1, 11025, 11025, 1, 1, 8},
      {44100, 16, 1, 44100, 88200, 1, 2, 16},
      {44100, 8, 2, 44100, 88200, 2, 2, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.bits << " " << c.channels);
    const tWAVEFORMATEX f = GS_SoundOutputFormat(c.rate, c.bits, c.channels);
    EXPECT_EQ(f.wFormatTag, kWAVEFormatPCM);
    EXPECT_EQ(f.nChannels, c.wantChannels);
    EXPECT_EQ(f.nSamplesPerSec, c.wantRate);
    EXPECT_EQ(f.nAvgBytesPerSec, c.wantAverage);
    EXPECT_EQ(f.nBlockAlign, c.wantAlign);
    EXPECT_EQ(f.wBitsPerSample, c.wantBits);
    EXPECT_EQ(f.cbSize, 18);
  }
}

TEST_F(GameServicesTest, SoundManagerSilentOrOverTheDevice) {
  FakeMixer mixer;
  // Installed before the managers are created, and removed only after the last one is deleted,
  // because the device manager plays through it and the mixer lives on this stack frame.
  ZVMixer_Install(&mixer);
  const int32_t savedChannels = gLinuxNumChannels;
  gLinuxNumChannels = 24;
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    EXPECT_EQ(GS_SoundManager_Init(silent), 1);
    ASSERT_NE(gpZVSndManager, nullptr);
    EXPECT_EQ(dynamic_cast<ZVNULLSndManager*>(gpZVSndManager) != nullptr, silent);
    EXPECT_EQ(dynamic_cast<ZVLinuxSndManager*>(gpZVSndManager) != nullptr, !silent);
    EXPECT_FALSE(gpZVSndManager->PlayInaudible());
    EXPECT_TRUE(gpZVSndManager->AutoUpdateSoundViews());
    EXPECT_EQ(gpZVSndManager->AudibleVolumeLimit(0), 6500);
    EXPECT_EQ(gpZVSndManager->AudibleVolumeLimit(11), 6500);
    // The limit follows the global channel count set above, for the silent manager as well.
    EXPECT_EQ(gpZVSndManager->GetTotalPlayLimit(), 24);
  }
  delete gpZVSndManager;
  gpZVSndManager = nullptr;
  gLinuxNumChannels = savedChannels;
  ZVMixer_Install(nullptr);
}

}  // namespace
