// The static game data and the play surface.

#include "ge_playdata.h"

#include "desc_blocks.h"
#include "ge_managers.h"
#include "ge_pathfinder.h"
#include "genattribute.h"
#include "startup_fixture.h"
#include "urectlist.h"
#include "zvimage.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

// Notes its own deletion.
class TrackedLevelManager : public GE_LevelManager {
 public:
  explicit TrackedLevelManager(bool* deleted) : mDeleted(deleted) {}
  ~TrackedLevelManager() override { *mDeleted = true; }

 private:
  bool* mDeleted;
};

class StaticDataTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    mWidth = gPlayWidth, mHeight = gPlayHeight;
  }
  void TearDown() override {
    CloseStaticGameData();
    gPlayWidth = mWidth, gPlayHeight = mHeight;
    StartupTest::TearDown();
  }
  // A library with the arrow image and the given resources.
  static void OpenLibrary(const std::vector<std::pair<uint32_t, std::string>>& records) {
    EngineTestLibrary lib;
    lib.Tile(1000, 4, 4);
    lib.Image(ZVMakeID("CUR1"));
    uint32_t id = 1;
    for (const auto& [type, bytes] : records) lib.Add(type, id++, bytes);
    ASSERT_NE(lib.Open("static.vrk"), nullptr);
  }
  // The log lines of failed steps, in order.
  static std::vector<std::string> FailedSteps() {
    std::vector<std::string> steps;
    const std::string& log = Log();
    const std::string mark = "Static game data: ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
      const size_t from = at + mark.size();
      steps.push_back(log.substr(from, log.find(" not loaded", from) - from));
    }
    return steps;
  }

  int32_t mWidth = 0, mHeight = 0;
};

TEST_F(StaticDataTest, LoadsEverythingAndClosingClearsWhatItTouched) {
  MakeLists();
  OpenLibrary({{ZVMakeID("FACT"), DescRecord(ZVMakeID("FACT"), ZVMakeID("ORCS"), 0, 1, "", 0)}});
  bool levelManagerGone = false;
  GE_LevelManager::SetInstance(new TrackedLevelManager(&levelManagerGone));
  GenAttribute::FindOrInsert(ZVString("hits"), 'h', 'i', 't', 's');
  GE_PathFinder::Instance()->SetPathHorizon(77);
  gpGenFontPalette = AllocMPPtr(64);
  Tree("<XmlDataRoot/>");
  gDrawPage = 1;

  EXPECT_TRUE(InitStaticGameData()) << Log();
  EXPECT_TRUE(FailedSteps().empty());
  ASSERT_NE(gpFactionTypeList, nullptr);
  EXPECT_EQ(gpFactionTypeList->Count(), 1);
  EXPECT_NE(gpMainArrowCursorImg, nullptr);
  ASSERT_NE(gPlayOffport, nullptr);
  EXPECT_EQ(gPlayOffport->GetWidth(), 640);
  EXPECT_EQ(gPlayOffport->GetHeight(), 480);
  EXPECT_EQ(gDrawPage, 0);
  EXPECT_NE(GEPlayerColors::Instance()->GetWorkPalette(0), nullptr);

  EXPECT_TRUE(CloseStaticGameData());
  for (const void* list : {static_cast<const void*>(gpFactionTypeList), static_cast<const void*>(gpActionTypeList),
                           static_cast<const void*>(gpSoundTypeList), static_cast<const void*>(gpSoundGroupList),
                           static_cast<const void*>(gpSoundPhaseIDList), static_cast<const void*>(gpUnitTypeList),
                           static_cast<const void*>(gpMoveTypeList), static_cast<const void*>(gpTerrainTypeList)})
    EXPECT_EQ(list, nullptr);
  EXPECT_TRUE(levelManagerGone);
  EXPECT_EQ(GenAttribute::classGenAttributeSet, nullptr);
  EXPECT_EQ(gpMainArrowCursorImg, nullptr);
  EXPECT_EQ(gPlayOffport, nullptr);
  EXPECT_EQ(gpGenFontPalette, nullptr);
  EXPECT_NE(GE_PathFinder::Instance()->GetPathHorizon(), 77);  // a fresh one
  EXPECT_EQ(GetXMLGameDataTreeRoot()->GetChildren(), nullptr);
  EXPECT_EQ(GEPlayerColors::Instance()->GetWorkPalette(0), nullptr);  // a fresh one
}

TEST_F(StaticDataTest, EveryFailedStepIsLoggedInOrderAndAnswersFalse) {
  // No description lists and no arrow image: every loading step fails (the
  // sounds count themselves loaded without lists), the colours and the play
  // surface are still made.
  EXPECT_FALSE(InitStaticGameData());
  EXPECT_EQ(FailedSteps(), (std::vector<std::string>{"faction descriptions", "action descriptions",
                                                     "unit descriptions",
                                                     "terrain descriptions", "arrow cursor image CUR1"}));
  EXPECT_NE(gPlayOffport, nullptr);
  CloseStaticGameData();

  // One movement record of a kind the loader refuses fails the units.
  LogCapture::Text().clear();
  MakeLists();
  const std::string prim = DescWords({1, 1, 1, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  OpenLibrary({{ZVMakeID("DMOV"), DescRecord(ZVMakeID("DMOV"), ZVMakeID("SUB2"), 2, 2, prim, 52)}});
  EXPECT_FALSE(InitStaticGameData());
  EXPECT_EQ(FailedSteps(), std::vector<std::string>{"unit descriptions"}) << Log();
  EXPECT_NE(gpMainArrowCursorImg, nullptr);
}

TEST_F(StaticDataTest, ThePlaySurfaceIsMadeAtThePlaySizeAndResetsTheUpdateList) {
  const struct {
    const char* name;
    int32_t width;  // of a surface there before; 0 for none
    bool made;
  } cases[] = {{"none before", 0, true}, {"the play size", 640, false}, {"another size", 320, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayWidth = 640, gPlayHeight = 480;
    ZVOffport* before = nullptr;
    if (c.width) {
      before = ZVOffportManager::Instance()->AllocateOffport(c.width, 480, 0, ZVOffportManager::TYPE_DEFAULT);
      // Made with no count, so one Release deletes it; two references keep
      // it alive here to see whether the back buffer released its own.
      before->Reference();
      before->Reference();
      gPlayOffport = before;
    }
    gDrawPage = 1;
    URSetMax(0, 0, 10, 10);
    URSetOrigin(3, 4);
    const ZVLRect dirty{1, 1, 5, 5};
    URAdd(&dirty, 0);
    ASSERT_EQ(URCount(0), 1);

    EXPECT_EQ(InitStaticBackBuffer(), c.made);
    ASSERT_NE(gPlayOffport, nullptr);
    EXPECT_EQ(gPlayOffport->GetWidth(), 640);
    EXPECT_EQ(gPlayOffport->GetHeight(), 480);
    if (c.made) {
      EXPECT_EQ(gDrawPage, 0);
      EXPECT_EQ(URCount(0), 0);
      EXPECT_EQ(_URMax.left, 0);
      EXPECT_EQ(_URMax.top, 0);
      EXPECT_EQ(_URMax.right, 640);
      EXPECT_EQ(_URMax.bottom, 480);
      EXPECT_EQ(_UROriginX, 0);
      EXPECT_EQ(_UROriginY, 0);
    } else {
      EXPECT_EQ(gPlayOffport, before);
      EXPECT_EQ(gDrawPage, 1);
    }
    if (before) {
      // Released by the back buffer when it was replaced, else still its.
      EXPECT_EQ(before->GetRefCount(), c.made ? 1 : 2);
      while (before->GetRefCount() > 1) before->Release();
      if (!c.made) gPlayOffport = nullptr;
      before->Release();
    }
    CloseStaticBackBuffer();
    EXPECT_EQ(gPlayOffport, nullptr);
  }
}

}  // namespace
