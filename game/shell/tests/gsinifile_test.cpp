// The game's INI keys: what each sets, what is refused and logged, the
// hand-over of other words to the engine's keywords, and the two sources
// of the INI text (the GOPT text of "miscdata.vrk", the "-inifile" file).

#include "gsinifile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ge_playdata.h"
#include "ge_vrkloadlist.h"
#include "gplcatalog.h"
#include "gs_figurecost.h"
#include "gs_gameservices.h"
#include "gs_isogameview.h"
#include "gs_messagemanager.h"
#include "gs_prefs.h"
#include "gs_startup.h"
#include "gs_unitkinds.h"
#include "questdata.h"
#include "startup_fixture.h"
#include "zvfourcc.h"

namespace {

// Every setting a game key (and "PixWidth") reaches, by name.
std::map<std::string, std::string> IniSettings() {
  auto n = [](int64_t v) { return std::to_string(v); };
  char radius[32];
  std::snprintf(radius, sizeof radius, "%g", static_cast<double>(gfSoundViewRadius));
  GSConstructData* construct = GSConstructData::Instance();
  return {
      {"construct1", n(construct->constructMargin)},
      {"construct2", n(construct->constructValue2.v)},
      {"quests", StartupText(QuestData::GetQuestDirectory())},
      {"bonus", n(blacksmithBonus.v)},
      {"refund", n(buildingRefund.v)},
      {"autosave", n(gFramesPerAutosave) + "/" + n(gAutosaveConfig)},
      {"checksum", n(gFramesPerChecksum)},
      {"window", n(gExecutionWindow)},
      {"frame", n(gTimePerFrame)},
      {"bundle", n(gBundleFactor)},
      {"report", n(gReportIfFrameLongerThan)},
      {"toss", n(gTossPlayerAfter)},
      {"lines", n(g_CurrentGplInstructionsPerFrame)},
      {"tax", n(gBuildingTaxRouteDefault)},
      {"radius", radius},
      {"adjust", n(gFramesPerExecutionAdjustment)},
      {"difficulty", n(gDiffLimitBeginnerLow) + " " + n(gDiffLimitBeginnerHigh) + " " + n(gDiffLimitAdvancedLow) +
                         " " + n(gDiffLimitAdvancedHigh) + " " + n(gDiffLimitExpertLow) + " " +
                         n(gDiffLimitExpertHigh)},
      {"cache", n(gGameZVLibCache_Total) + " " + n(gGameZVLibCache_TILE_Low) + " " + n(gGameZVLibCache_TILE_High) +
                    " " + n(gGameZVLibCache_WAVE_Low) + " " + n(gGameZVLibCache_WAVE_High) + " " +
                    n(gGameZVLibCache_PercentTotal)},
      {"collector", n(gGameZVLibGarbageCollectionInterval) + " " + n(gGameZVLibGarbageCollectionLRULimit)},
      {"language", n(gGS_LanguageInUse)},
      {"width", n(gPlayWidth)},
  };
}

// The settings as they were, put back after each test.
struct SavedIniSettings {
  GSConstructData construct = *GSConstructData::Instance();
  ZVString quests = QuestData::GetQuestDirectory();
  zvFixed bonus = blacksmithBonus, refund = buildingRefund;
  int32_t ints[22] = {gFramesPerAutosave, gAutosaveConfig, gFramesPerChecksum, gExecutionWindow, gTimePerFrame,
                      gBundleFactor, gReportIfFrameLongerThan, gTossPlayerAfter, g_CurrentGplInstructionsPerFrame,
                      gBuildingTaxRouteDefault, gFramesPerExecutionAdjustment, gDiffLimitBeginnerLow,
                      gDiffLimitBeginnerHigh, gDiffLimitAdvancedLow, gDiffLimitAdvancedHigh, gDiffLimitExpertLow,
                      gDiffLimitExpertHigh, gGameZVLibCache_PercentTotal, gGS_LanguageInUse,
                      gGameZVLibGarbageCollectionInterval, gGameZVLibGarbageCollectionLRULimit, gPlayWidth};
  uint32_t cache[5] = {gGameZVLibCache_Total, gGameZVLibCache_TILE_Low, gGameZVLibCache_TILE_High,
                       gGameZVLibCache_WAVE_Low, gGameZVLibCache_WAVE_High};
  float radius = gfSoundViewRadius;
  ZVString iniName = gINIFileName;

  ~SavedIniSettings() {
    *GSConstructData::Instance() = construct;
    QuestData::SetQuestDirectory(quests);
    blacksmithBonus = bonus, buildingRefund = refund;
    int32_t* targets[] = {&gFramesPerAutosave, &gAutosaveConfig, &gFramesPerChecksum, &gExecutionWindow,
                          &gTimePerFrame, &gBundleFactor, &gReportIfFrameLongerThan, &gTossPlayerAfter,
                          &g_CurrentGplInstructionsPerFrame, &gBuildingTaxRouteDefault,
                          &gFramesPerExecutionAdjustment, &gDiffLimitBeginnerLow, &gDiffLimitBeginnerHigh,
                          &gDiffLimitAdvancedLow, &gDiffLimitAdvancedHigh, &gDiffLimitExpertLow,
                          &gDiffLimitExpertHigh, &gGameZVLibCache_PercentTotal, &gGS_LanguageInUse,
                          &gGameZVLibGarbageCollectionInterval, &gGameZVLibGarbageCollectionLRULimit, &gPlayWidth};
    for (size_t i = 0; i < std::size(targets); ++i) *targets[i] = ints[i];
    uint32_t* sizes[] = {&gGameZVLibCache_Total, &gGameZVLibCache_TILE_Low, &gGameZVLibCache_TILE_High,
                         &gGameZVLibCache_WAVE_Low, &gGameZVLibCache_WAVE_High};
    for (size_t i = 0; i < std::size(sizes); ++i) *sizes[i] = cache[i];
    gfSoundViewRadius = radius;
    gINIFileName = iniName;
  }
};

class GameIniTest : public StartupTest {
 protected:
  // A library in the local data folder holding the INI text as its GOPT.
  void WriteMiscData(const std::string& gopt) {
    ZVLibBuilder b;
    b.AddEntry(ZVMakeID("DATA"), ZVMakeID("GOPT"), "gopt", gopt);
    Put(Local("miscdata.vrk"), b.ToBytes());
  }

  // Put back while the file system is still there.
  void TearDown() override {
    mSaved.reset();
    StartupTest::TearDown();
  }

  std::optional<SavedIniSettings> mSaved{std::in_place};
};

// The settings after parsing the text, against those before: only the
// named ones may differ, and they must hold the given values.
void ExpectParsed(const char* text, const std::map<std::string, std::string>& changed) {
  std::map<std::string, std::string> expected = IniSettings();
  for (const auto& [name, value] : changed) {
    ASSERT_TRUE(expected.count(name)) << name;
    expected[name] = value;
  }
  GSINIFile ini;
  EXPECT_TRUE(ini.Parse_Buffer(text));
  EXPECT_EQ(IniSettings(), expected);
}

TEST_F(GameIniTest, EachKeySetsItsSettingAndRefusedValuesKeepTheDefault) {
  const struct {
    const char* text;
    std::map<std::string, std::string> changed;
    const char* logged;  // a part of the log line, or null for none
  } cases[] = {
      {"TimePerFrame 80", {{"frame", "80"}}, nullptr},
      // Keys match ignoring case; "=" and "," part a key from its value.
      {"timeperframe=70,BUNDLEFACTOR=3", {{"frame", "70"}, {"bundle", "3"}}, nullptr},
      // Words that are no game key reach the engine's keywords unchanged.
      {"PixWidth 800 TossPlayerAfter 500", {{"width", "800"}, {"toss", "500"}}, nullptr},
      {"FramesPerAutosave 3000", {{"autosave", "3000/1"}}, nullptr},
      {"ConstructData1 3 ConstructData2 4.5", {{"construct1", "3"}, {"construct2", "294912"}}, nullptr},
      {"GameValue1 0.5 GameValue2 0.25", {{"bonus", "32768"}, {"refund", "16384"}}, nullptr},
      {"QuestDirectory quests", {{"quests", "quests"}}, nullptr},
      // The save-game folder is read and dropped: the next key still counts.
      {"SaveGamePath saves ExecutionWindow 5", {{"window", "5"}}, nullptr},
      {"ReportIfFrameLongerThan 500 GPLLinesPerFrame 40", {{"report", "500"}, {"lines", "40"}}, nullptr},
      {"DefaultTaxRoute 7 SoundViewRadius 2.5 FramesPerChecksum 9 FramesPerExecutionAdjustment 11",
       {{"tax", "1"}, {"radius", "2.5"}, {"checksum", "9"}, {"adjust", "11"}},
       nullptr},
      {"DefaultTaxRoute 0", {{"tax", "0"}}, nullptr},
      {"DifficultyLimitBeginnerLow 1 DifficultyLimitBeginnerHigh 2 DifficultyLimitAdvancedLow 3 "
       "DifficultyLimitAdvancedHigh 4 DifficultyLimitExpertLow 5 DifficultyLimitExpertHigh 6",
       {{"difficulty", "1 2 3 4 5 6"}},
       nullptr},
      {"ZVLibCacheTotal 4000000 ZVLibCacheTILELow 1 ZVLibCacheTILEHigh 2 ZVLibCacheWAVELow 3 "
       "ZVLibCacheWAVEHigh 4 ZVLibCachePercentTotal 25",
       {{"cache", "4000000 1 2 3 4 25"}},
       nullptr},
      {"ZVLibGarbageCollectionInterval 1000 ZVLibGarbageCollectionLRULimit 900", {{"collector", "1000 900"}}, nullptr},
      {"Language 12", {{"language", "12"}}, nullptr},
      // Refused: logged, the setting kept, parsing goes on.
      {"Language 13 TimePerFrame 60", {{"frame", "60"}}, "Language 13"},
      {"Language -1", {}, "Language -1"},
      {"GameValue1 x", {}, "GameValue1 wants a fixed-point number"},
      {"ConstructData2 four", {}, "ConstructData2 wants a fixed-point number"},
      {"GameValue2 x1", {}, "GameValue2 wants a fixed-point number"},
      {"BundleFactor 0", {}, "BundleFactor 0 refused"},
      {"TimePerFrame -5", {}, "TimePerFrame -5 refused"},
      {"ExecutionWindow 0", {}, "ExecutionWindow 0 refused"},
      {"TossPlayerAfter soon", {}, "TossPlayerAfter wants a whole number"},
      {"TimePerFrame", {}, "TimePerFrame wants a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture::Text().clear();
    ExpectParsed(c.text, c.changed);
    if (c.logged) {
      EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    } else {
      EXPECT_EQ(Log().find("GSINIFile"), std::string::npos) << Log();
    }
  }
}

TEST_F(GameIniTest, TheCommandFileIsReadAfterTheLibraryText) {
  WriteMiscData("TimePerFrame 80\r\nExecutionWindow 7\r\nPixWidth 640\r\n");
  Put(mHome + "game.ini", "ExecutionWindow 5\n");
  gINIFileName = ZVString("game.ini");
  GS_ProcessINIFiles();
  EXPECT_EQ(gTimePerFrame, 80);
  EXPECT_EQ(gExecutionWindow, 5);
  EXPECT_EQ(gPlayWidth, 640);
  // The library stays open for the resources read later.
  EXPECT_EQ(Tried(), std::vector<std::string>{StartupText(MakeLocalDataPath(ZVString("miscdata.vrk")))});
  EXPECT_EQ(mLibraries->GetLibraryCount(), 1);
}

// The layers at start-up: the library text, then the named file, then the
// command line once more, which has the last word.
TEST_F(GameIniTest, TheCommandLineReadAgainWinsOverBothTexts) {
  WriteMiscData("TimePerFrame 80\r\nExecutionWindow 7\r\nShowIntro 1\r\n");
  Put(mHome + "game.ini", "ExecutionWindow 5\n");
  gPlayDisplayIntro = 1;
  char* argv[] = {const_cast<char*>("tlv_demo"), const_cast<char*>("-inifile"), const_cast<char*>("game.ini"),
                  const_cast<char*>("-nointro"), nullptr};
  ASSERT_EQ(GS_ReadSettings(4, argv), 1);
  EXPECT_EQ(gTimePerFrame, 80);
  EXPECT_EQ(gExecutionWindow, 5);
  EXPECT_EQ(gPlayDisplayIntro, 0);
}

// The default settings file is optional: missing, it leaves no fault in
// the log. A file named on the command line is the player's wish, and its
// absence is logged.
TEST_F(GameIniTest, OnlyAMissingNamedSettingsFileIsLogged) {
  const uint32_t level = GLErrLogLevel;
  GLErrLog_SetOptions(GLERRLOG_FILE_ERRORS);
  const struct {
    const char* name;
    const char* logged;
  } cases[] = {{"GAMEOPT.INI", nullptr}, {"gameopt.ini", nullptr}, {"absent.ini", "Error opening 'absent.ini'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture::Text().clear();
    gINIFileName = ZVString(c.name);
    GS_ProcessINIFiles();
    if (c.logged != nullptr) {
      EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    } else {
      EXPECT_EQ(Log().find("gameopt"), std::string::npos) << Log();
    }
  }
  GLErrLogLevel = level;
}

TEST_F(GameIniTest, MissingSourcesChangeNothing) {
  const std::map<std::string, std::string> before = IniSettings();
  gINIFileName = ZVString("absent.ini");
  GS_ProcessINIFiles();  // neither "miscdata.vrk" nor the file exists
  // A library without GOPT, and no library.
  ZVLibBuilder other;
  other.AddEntry(ZVMakeID("DATA"), ZVMakeID("XML1"), "xml", std::string("TimePerFrame 99"));
  Put(Local("other.vrk"), other.ToBytes());
  EXPECT_EQ(ReadGSINIFile(mLibraries->AddLibrary(ZVString(Local("other.vrk").c_str()))), 1);
  EXPECT_EQ(ReadGSINIFile(nullptr), 1);
  EXPECT_EQ(ReadGSINIFile(ZVString("")), 1);
  EXPECT_EQ(IniSettings(), before);
}

// A resource manager handing out the GOPT text from a buffer whose bytes go
// on past the entry's size, as a library's data area does.
class OverlongTextLibManager : public RecordingLibManager {
 public:
  explicit OverlongTextLibManager(std::string bytes, int32_t size) : mBytes(std::move(bytes)) {
    mEntry.SetDataSize(size);
  }
  void* GetDataHandle(ZVLibHeader*, uint32_t typeID, const ZVLibKey& key, int32_t, uint32_t,
                      ZVLibDataEntry** outEntry) override {
    if (typeID != ZVMakeID("DATA") || key.id != ZVMakeID("GOPT")) return nullptr;
    if (outEntry) *outEntry = &mEntry;
    ++handedOut;
    return mBytes.data();
  }
  int32_t DisposeDataHandle(void* data, bool) override {
    given_back += data == mBytes.data();
    return 1;
  }
  int handedOut = 0, given_back = 0;

 private:
  std::string mBytes;
  ZVLibDataEntry mEntry;
};

TEST_F(GameIniTest, TheLibraryTextEndsAtItsSizeWithoutAZeroByte) {
  const std::string text = "TimePerFrame 80";
  auto* manager = new OverlongTextLibManager(text + " ExecutionWindow 5", static_cast<int32_t>(text.size()));
  ZVLibManager::SetInstance(manager);
  mLibraries = manager;
  WriteLibrary(Local("any.vrk"));
  ZVLibHeader* library = manager->AddLibrary(ZVString(Local("any.vrk").c_str()));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(ReadGSINIFile(library), 1);
  EXPECT_EQ(gTimePerFrame, 80);
  EXPECT_EQ(gExecutionWindow, mSaved->ints[3]);
  EXPECT_EQ(manager->handedOut, 1);
  EXPECT_EQ(manager->given_back, 1);
}

TEST(GameIniKeywords, NoWordIsBothAGameAndAnEngineKey) {
  for (const INITagList* game = gGSINIKeywords; game->name; ++game) {
    int32_t id = 0;
    EXPECT_FALSE(GEINIFile::MatchTag(game->name, gGEINIKeywords, &id)) << game->name;
  }
}

}  // namespace
