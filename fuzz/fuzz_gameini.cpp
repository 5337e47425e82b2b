// The game's INI text comes from the GOPT resource of a data library and
// from the user's "-inifile" file: the game's reader must get through any
// bytes in either form, whatever values its keys meet. The first byte picks
// the form (even: GOPT, odd: file); the rest is the text. Every setting goes
// back to its start value after each input, so runs stay independent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "engineini_fuzz_common.h"
#include "fuzz_home.h"
#include "gplcatalog.h"
#include "gs_figurecost.h"
#include "gs_gameservices.h"
#include "gs_isogameview.h"
#include "gs_messagemanager.h"
#include "gs_prefs.h"
#include "gs_unitkinds.h"
#include "gsinifile.h"
#include "questdata.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

int32_t* const kIntSettings[] = {
    &gFramesPerAutosave, &gAutosaveConfig, &gFramesPerChecksum, &gExecutionWindow, &gTimePerFrame, &gBundleFactor,
    &gReportIfFrameLongerThan, &gTossPlayerAfter, &g_CurrentGplInstructionsPerFrame, &gBuildingTaxRouteDefault,
    &gFramesPerExecutionAdjustment, &gDiffLimitBeginnerLow, &gDiffLimitBeginnerHigh, &gDiffLimitAdvancedLow,
    &gDiffLimitAdvancedHigh, &gDiffLimitExpertLow, &gDiffLimitExpertHigh, &gGameZVLibCache_PercentTotal,
    &gGS_LanguageInUse, &gGameZVLibGarbageCollectionInterval, &gGameZVLibGarbageCollectionLRULimit,
};
uint32_t* const kSizeSettings[] = {&gGameZVLibCache_Total, &gGameZVLibCache_TILE_Low, &gGameZVLibCache_TILE_High,
                                   &gGameZVLibCache_WAVE_Low, &gGameZVLibCache_WAVE_High};

struct GameIniSettings {
  int32_t ints[std::size(kIntSettings)];
  uint32_t sizes[std::size(kSizeSettings)];
  int32_t constructMargin;
  zvFixed constructValue2, bonus, refund;
  float radius;

  void Save() {
    for (size_t i = 0; i < std::size(kIntSettings); ++i) ints[i] = *kIntSettings[i];
    for (size_t i = 0; i < std::size(kSizeSettings); ++i) sizes[i] = *kSizeSettings[i];
    constructMargin = GSConstructData::Instance()->constructMargin;
    constructValue2 = GSConstructData::Instance()->constructValue2;
    bonus = blacksmithBonus, refund = buildingRefund;
    radius = gfSoundViewRadius;
  }
  void Restore() const {
    for (size_t i = 0; i < std::size(kIntSettings); ++i) *kIntSettings[i] = ints[i];
    for (size_t i = 0; i < std::size(kSizeSettings); ++i) *kSizeSettings[i] = sizes[i];
    GSConstructData::Instance()->constructMargin = constructMargin;
    GSConstructData::Instance()->constructValue2 = constructValue2;
    blacksmithBonus = bonus, buildingRefund = refund;
    gfSoundViewRadius = radius;
    QuestData::SetQuestDirectory(ZVString(""));
  }
};

GameIniSettings& GameStartSettings() {
  static GameIniSettings settings;
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  if (FuzzMakeHome("gameini")) {
    ZVLibManager_InitCommonProcessing();
    std::atexit([] { ZVLibManager::SetInstance(nullptr); });
    EngineIniStartSettings().Save();
    GameStartSettings().Save();
  }
  const bool asFile = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (asFile) {
    // The file reader adds the zero byte; a zero inside ends the text early.
    const std::string path = FuzzHome() + "game.ini";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    ReadGSINIFile(ZVString("game.ini"));
  } else {
    // The resource carries no zero byte: the reader must stop at its size.
    ZVLibBuilder b;
    b.AddEntry(ZVMakeID("DATA"), ZVMakeID("GOPT"), "gopt", text);
    const std::string name = "misc.vrk";
    if (b.WriteFile(ZVString(name.c_str())) == 0) {
      ZVLibManager* libraries = ZVLibManager::Instance();
      ZVLibHeader* library = libraries->AddLibrary(ZVString((FuzzHome() + name).c_str()));
      ReadGSINIFile(library);
      if (library) libraries->RemoveLibrary(library);
    }
  }
  GameStartSettings().Restore();
  EngineIniStartSettings().Restore();
  return 0;
}
