// The game's preferences over a temporary home: what a first run stores,
// stored choices against defaults and INI keys, the text form's buffer,
// and the CD data path.

#include "gs_prefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "buildinglistcontroller.h"
#include "dialogview.h"
#include "equipmentmanager.h"
#include "gameviewcontroller.h"
#include "ge_datapaths.h"
#include "ge_musicmanager.h"
#include "ge_unit.h"
#include "gplai.h"
#include "gs_cursor.h"
#include "gs_interfaceservices.h"
#include "unitlistcontrollers.h"
#include "gs_messagemanager.h"
#include "gs_overheadgameview.h"
#include "gsnetworkdata.h"
#include "rgsfreestyletemplate.h"
#include "startup_fixture.h"
#include "unitimg.h"
#include "zvapp.h"
#include "zvdialogmanager.h"
#include "zvprefs.h"
#include "zvsndmanager.h"

namespace {

// The medium search answers as told and notes that it was asked.
class MediumApp : public ZVApp {
 public:
  // Only the pointer to the folder text is kept, so the text must outlive this object; the test
  // passes string literals.
  MediumApp(int32_t answer, const char* folder) : mAnswer(answer), mFolder(folder) {}
  // The answer and the folder are set independently, so a row can report success with an empty
  // folder.
  int32_t FindCD(ZVString& folder, const char*) override {
    ++asked;
    folder = mFolder;
    return mAnswer;
  }
  // Counting the calls lets a row prove that a path given beforehand skips the search altogether
  // (0 calls).
  int32_t asked = 0;

 private:
  int32_t mAnswer;
  const char* mFolder;
};

// Plays several runs of the program within one test: Restart swaps in a new preference manager,
// GameSpecificStartup turns stored values into the settings globals, and GameSpecificShutdown
// writes them back. The globals outlive each test, so the fixture saves them first and restores
// them last.
class PrefsTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    // Must come before any start-up, or the saved copies would already hold values changed by the
    // test.
    KeepSettings();
    Restart();
    mSound = new ZVNULLSndManager;
    gpZVSndManager = mSound;
    ZVDialogManager::SetInstance(new ZVDialogManager(0, nullptr));
    // Installing nullptr hands back the callback that was in place, which TearDown reinstalls.
    mRevealMap = Unit_SetRevealMapCallback(nullptr);
  }
  void TearDown() override {
    Unit_SetRevealMapCallback(mRevealMap);
    GE_MusicManager::DeleteInstance();
    ZVDialogManager::SetInstance(nullptr);
    // The global is cleared before the object behind it is deleted, so it never dangles.
    gpZVSndManager = nullptr;
    delete mSound;
    ZVPrefsManager::DeleteInstance();
    GplAI::DeleteInstance();
    // Runs after the managers are gone, so nothing they do on the way out can overwrite the
    // restored settings.
    for (auto& restore : mRestore) restore();
    StartupTest::TearDown();
  }
  // Puts the global back when the test ends.
  template <typename T>
  void Keep(T& value) {
    // Captures the variable by reference and its present value by copy. Only globals and static
    // members may be passed, since the reference is used as late as TearDown.
    mRestore.push_back([&value, saved = value]() { value = saved; });
  }
  void KeepSettings() {
    Keep(gScrollSpeedCurrent);
    Keep(MainFrameController::_displayFlags);
    Keep(GSOverheadGameView::_viewOptions);
    Keep(BuildingListController::_displayFlags);
    Keep(Base_UnitListController::_displayFlags);
    Keep(Base_UnitListController::_heroSortType);
    Keep(Base_UnitListController::_henchmenSortType);
    Keep(Base_UnitListController::_buildingsSortType);
    Keep(SpellFastbookController::_isVisible);
    Keep(gAutosaveConfig);
    Keep(gFramesPerAutosave);
    Keep(RGSFreeStyleTemplate::globalTemplate);
    Keep(gfZoomMessageFlags);
    Keep(gDefaultNetworkProtocol);
    Keep(gUIMGParticle_HidePerformanceHogs);
    Keep(gSessionName);
  }

  // A new preference manager, as at the next start of the program.
  static void Restart() { ZVPrefsManager::SetInstance(new ZVGenericPrefsManager); }
  std::string File() const { return Get(mHome + "tolvaneprefs"); }
  // Builds the form a number has in the file: Element("SFXVolume", 80) gives
  // <SFXVolume>80</SFXVolume>.
  static std::string Element(const char* name, int32_t value) {
    return std::string("<") + name + ">" + std::to_string(value) + "</" + name + ">";
  }
  // Starts from -1 so that a refused read does not look like a stored 0. It uses EXPECT because a
  // fatal assertion cannot be used in a function that returns a value.
  static int32_t Pref(int32_t index) {
    int32_t value = -1;
    EXPECT_TRUE(GS_GetZVPref(index, &value)) << index;
    return value;
  }
 public:
  // Table rows check volumes through these.
  int32_t Volume(uint32_t category) const {
    int32_t volume = -1;
    mSound->GetVolume(category, &volume);
    return volume;
  }
  // Converts with the sound manager's own scale, so expected percentages compare directly with
  // what GetVolume reports. Public because the table's lambdas take a PrefsTest&, and a test class
  // derived from it may not reach protected members through a base reference.
  int32_t VolumeOf(int32_t percent) const { return mSound->LinearRangeToVolume(percent, 0, 100); }

 protected:

  // Owned by the fixture; gpZVSndManager only points to the same object.
  ZVNULLSndManager* mSound = nullptr;
  Unit_RevealMapProc mRevealMap = nullptr;
  std::vector<std::function<void()>> mRestore;
};

TEST_F(PrefsTest, AFirstRunAppliesTheDefaultsAndStoresThemAtShutDown) {
  ASSERT_EQ(GameSpecificStartup(), 1);
  EXPECT_EQ(gScrollSpeedCurrent, 32);
  EXPECT_EQ(MainFrameController::_displayFlags, MAINFRAME_SHOW_NAMES | MAINFRAME_SHOW_HPBARS);
  // All bits but the top one are set. With the terrain choice stored as 0, the next test expects
  // 0x7ffffffb, the same value less bit 4.
  EXPECT_EQ(GSOverheadGameView::_viewOptions, 0x7fffffff);
  EXPECT_EQ(BuildingListController::_displayFlags, BuildingListController::kVerbose);
  EXPECT_EQ(Base_UnitListController::_displayFlags, Base_UnitListController::kVerbose);
  EXPECT_EQ(Base_UnitListController::_henchmenSortType, 2);
  EXPECT_EQ(SpellFastbookController::_isVisible, 1);
  EXPECT_EQ(Volume(2), VolumeOf(80));
  EXPECT_EQ(Volume(1), VolumeOf(80));
  EXPECT_EQ(Volume(6), VolumeOf(0));
  EXPECT_EQ(gAutosaveConfig, 0);
  EXPECT_TRUE(gfZoomMessageFlags);
  EXPECT_EQ(gDefaultNetworkProtocol, 3);
  // The free-style settings of the base release, with no seed or option.
  EXPECT_EQ(RGSFreeStyleTemplate::globalTemplate,
            RGSFreeStyleTemplate(ZVMakeID("BEGI"), ZVMakeID("BEGI"), ZVMakeID("NONE"), ZVMakeID("RAND"), 30000, 0,
                                 0, ZVMakeID("GRIT"), 128, 0, 0, 0x006C6552u));
  EXPECT_EQ(RGSFreeStyleTemplate::globalTemplate.GetRelease(), 0x006C6552u);

  // A hero panel built the equipment names; the shut-down gives them back
  // while the libraries are open.
  ASSERT_NE(EquipmentManager::Instance(), nullptr);
  // The test deletes no manager itself before reading the file, so this call alone has to get the
  // values to disk.
  GameSpecificShutdown();
  EXPECT_EQ(EquipmentManager::InstanceIfAny(), nullptr);
  const std::string file = File();
  // The four-character id is written as a signed decimal number, hence the cast; empty names still
  // get an element of their own.
  for (const std::string& stored :
       {Element("RGS1", static_cast<int32_t>(ZVMakeID("BEGI"))), Element("ScrollSpeed", 32),
        Element("SFXVolume", 80), Element("DisplayFlagTerrain", 1), Element("AutosaveConfig", 0),
        std::string("<LastNameUsed></LastNameUsed>"), std::string("<LastSessionNameUsed></LastSessionNameUsed>")}) {
    EXPECT_NE(file.find(stored), std::string::npos) << stored << "\n" << file;
  }
}

// Stored values against what start-up makes of them, and what shut-down
// writes back.
TEST_F(PrefsTest, StoredChoicesWinOverDefaultsUnlessTheIniDecided) {
  struct Case {
    const char* what;
    int32_t index;
    // The loop stores only values from 0 up, so -1 leaves the entry at its default.
    int32_t stored;  // -1: not stored
    int32_t iniFramesPerAutosave;  // 0: the INI key was not given
    int32_t defaultSFX;
    std::function<void(PrefsTest&)> check;
    // What a fresh manager reads after shut-down, which may differ from both the stored value and
    // the global.
    int32_t storedAfter;
  };
  const Case cases[] = {
      {"autosave choice 3", kPrefAutosaveConfig, 3, 0, 80,
       [](PrefsTest&) {
         EXPECT_EQ(gAutosaveConfig, 3);
         EXPECT_EQ(gFramesPerAutosave, 12000);
       },
       3},
      {"an unknown autosave choice is none", kPrefAutosaveConfig, 7, 0, 80,
       [](PrefsTest&) {
         // The unknown 7 turns into 0 in the global, and shut-down writes that 0 back, so the bad
         // value does not survive the run.
         EXPECT_EQ(gAutosaveConfig, 0);
         EXPECT_EQ(gFramesPerAutosave, 0);
       },
       0},
      {"the INI key keeps its interval; the choice stays stored", kPrefAutosaveConfig, 3, 3000, 80,
       [](PrefsTest&) {
         // The 1 is what the loop set for a given INI key. The stored 3 is neither applied nor
         // replaced by that 1.
         EXPECT_EQ(gAutosaveConfig, 1);
         EXPECT_EQ(gFramesPerAutosave, 3000);
       },
       3},
      {"no textured terrain on the mini-map", kPrefDisplayFlagTerrain, 0, 0, 80,
       [](PrefsTest&) { EXPECT_EQ(GSOverheadGameView::_viewOptions, 0x7ffffffb); }, 0},
      {"the INI's default volume while none is stored", kPrefSFXVolume, -1, 0, 50,
       [](PrefsTest& t) { EXPECT_EQ(t.Volume(2), t.VolumeOf(50)); }, 50},
      {"a stored volume wins over the INI's default", kPrefSFXVolume, 30, 0, 50,
       [](PrefsTest& t) { EXPECT_EQ(t.Volume(2), t.VolumeOf(30)); }, 30},
      {"names and statistics off", kPrefDisplayFlagNames, 0, 0, 80,
       [](PrefsTest&) { EXPECT_EQ(MainFrameController::_displayFlags, MAINFRAME_SHOW_HPBARS); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The manager writes its databases when it goes: first it, then the file.
    ZVPrefsManager::DeleteInstance();
    // A missing file is no error here: remove then just returns false.
    std::filesystem::remove(mHome + "tolvaneprefs");
    Restart();
    if (c.stored >= 0) {
      ASSERT_TRUE(GS_SetZVPref(c.index, c.stored));
    }
    // Drops the manager that took the value, so start-up has to read it from storage rather than
    // from memory.
    Restart();
    // Stands in for INI parsing, which happens before start-up. Both globals are set on every pass
    // because the previous row leaves its own result, such as 3 and 12000 after the first.
    gAutosaveConfig = c.iniFramesPerAutosave != 0 ? 1 : 0;
    gFramesPerAutosave = c.iniFramesPerAutosave;
    GS_SetPrefDefault(kPrefSFXVolume, c.defaultSFX);
    GameSpecificStartup();
    // The default is not among the settings KeepSettings saves, so it is put back to 80 by hand
    // for later rows and tests.
    GS_SetPrefDefault(kPrefSFXVolume, 80);
    c.check(*this);
    GameSpecificShutdown();
    // Another new manager, so the check sees what was written and not what the old one still held.
    Restart();
    EXPECT_EQ(Pref(c.index), c.storedAfter);
  }
}

TEST_F(PrefsTest, ValuesKeepTheirWidthAndTextsFitTheCallersBuffer) {
  gSessionName = "A session with a long name";
  SetLastSessionNameUsed();
  ASSERT_TRUE(GS_SetZVPref(kPrefRGS5, -7));
  Restart();

  char buffer[32];
  // The filler makes a write past the given size visible: with size 8, the text gets 7 characters
  // and the terminator, and the other 24 bytes must still be 'x'.
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_TRUE(GS_GetZVPref(kPrefLastSessionNameUsed, buffer, 8));
  EXPECT_STREQ(buffer, "A sessi");
  EXPECT_EQ(std::string(buffer + 8, sizeof buffer - 8), std::string(sizeof buffer - 8, 'x'));
  ZVString whole;
  ASSERT_TRUE(GS_GetZVPref(kPrefLastSessionNameUsed, &whole));
  EXPECT_EQ(StartupText(whole), "A session with a long name");

  int32_t gold = 0;
  uint32_t bits = 0;
  ASSERT_TRUE(GS_GetZVPref(kPrefRGS5, &gold));
  // Reads the same entry through the unsigned overload: the bits are kept, so -7 becomes 2^32 - 7,
  // or 0xFFFFFFF9.
  ASSERT_TRUE(GS_GetZVPref(kPrefRGS5, &bits));
  EXPECT_EQ(gold, -7);
  EXPECT_EQ(bits, 0xFFFFFFF9u);

  // Indexes outside the table are refused, not read past it.
  for (int32_t index : {-1, static_cast<int32_t>(kPrefCount)}) {
    // The two indexes are the nearest ones outside either end; number read, text read and write
    // must each refuse them.
    EXPECT_FALSE(GS_GetZVPref(index, &gold));
    EXPECT_FALSE(GS_GetZVPref(index, buffer, sizeof buffer));
    EXPECT_FALSE(GS_SetZVPref(index, 1));
  }
}

TEST_F(PrefsTest, TheCDPathIsKeptFoundOrEmpty) {
  struct Case {
    const char* given;  // "-cddata" or the engine INI
    int32_t answer;     // the medium search's
    const char* folder;
    const char* path;
    const char* log;
    // 0 when a path was given, since the search is then not consulted.
    int32_t asked;
  };
  const Case cases[] = {
      {"x", 1, "", "x", "", 0},
      {"", 1, "/media/cdrom", "/media/cdrom/Tolvane/Data", "CD data path: /media/cdrom/Tolvane/Data\r\n", 1},
      {"", 0, "", "", "CD not found\r\n", 1},
      // This platform's search answers yes without a folder: no medium,
      // which is the usual case and no fault.
      {"", 1, "", "", "No CD data path: the local data path serves alone\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.given) + " / " + c.folder + " / " + std::to_string(c.answer));
    auto* app = new MediumApp(c.answer, c.folder);
    ZVApp::SetInstance(app);
    // Set on every pass, even to empty: the second row leaves the path it found, and the third
    // would otherwise take it as given.
    SetCDDataPath(ZVString(c.given));
    // Emptied so the exact comparison below covers this row's messages alone.
    LogCapture::Text().clear();
    // The result follows the final path, not the search's answer: the last row's search answers 1,
    // yet 0 is expected because no folder came with it.
    EXPECT_EQ(GS_SetupCDPath(), c.path[0] != '\0' ? 1 : 0);
    EXPECT_EQ(StartupText(GetCDDataPath()), c.path);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(app->asked, c.asked);
    // Comes after the last use of app, so the count is read while the object is still installed.
    ZVApp::SetInstance(nullptr);
  }
}

}  // namespace
