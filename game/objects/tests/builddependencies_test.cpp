// Building prerequisites over a real "BDEP" resource and a level's
// building list: the census of one player's buildings decides each check.

#include "builddependencies.h"

#include <gtest/gtest.h>

#include <string>

#include "game_misc_globals.h"
#include "log_capture.h"
#include "tempfolder_fixture.h"
#include "unit_fixture.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

const uint32_t kX1 = ZVMakeID("ABx1");
const uint32_t kX2 = ZVMakeID("ABx2");
const uint32_t kY1 = ZVMakeID("ABy1");
const uint32_t kZ1 = ZVMakeID("ABz1");
// This type gets no unit description. It only appears in the malformed line, where the check needs
// its identifier and no building of it.
const uint32_t kW1 = ZVMakeID("ABw1");
// The first line makes ABx2 need an ABx1, and the second bars ABy1 once there is an ABz1. The two
// lines end differently, so both kinds of line end have to be accepted.
const char kTable[] = "ABx2 : ABx1\r\nABy1 : ABz1 NOT\n";

class BuildDependenciesTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVLibManager_InitCommonProcessing();
    world.Open();
    for (uint32_t id : {kX1, kX2, kY1, kZ1}) DescBuilder::Unit(id, "building");
  }
  void TearDown() override {
    // The table is kept between checks, so it has to go here or the next test would be judged by
    // this one's rules.
    BuildDependencies_DeleteTable();
    world.Close();
    GplHost::SetInstance(nullptr);
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
  // A library with the resource (none for null) becomes the data.
  void Data(const char* text) {
    // For null the library still gets an unrelated entry, so the test has a valid library in which
    // just the dependency resource is missing.
    ZVLibBuilder lib;
    if (text) lib.AddEntry(ZVMakeID("DATA"), ZVMakeID("BDEP"), "bdep", std::string(text));
    else lib.AddEntry(ZVMakeID("DATA"), ZVMakeID("XML1"), "other", std::string("x"));
    ASSERT_EQ(lib.WriteFile(ZVString("deps.vrk")), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary(ZVString(Path("deps.vrk").c_str())), nullptr);
  }
  GenUnit* Building(uint32_t type, int32_t player, bool finished, int32_t flags = 0) {
    GenUnit* unit = world.Alloc(type, GEUNIT_KIND_BUILDING, flags, {48, 48}, player, 0);
    // A building counts as finished once its CurrentStageBuilt is 1. Without the attribute it is
    // placed but unfinished.
    if (unit && finished) unit->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
    return unit;
  }
  static bool Allowed(int32_t player, uint32_t type) {
    ZVIDDependencyList tokens;
    return BuildDependencies_UpdateExistingBuildings(player, type, tokens);
  }

  UnitWorld world;
};

TEST_F(BuildDependenciesTest, FinishedPrerequisitesOfThePlayerAloneCount) {
  Data(kTable);
  struct Case {
    const char* what;
    // Player -1 means that no building is placed at all. The check itself is always made for
    // player 0.
    int32_t player;
    bool finished;
    int32_t flags;
    bool allowed;
  } cases[] = {
      {"none at all", -1, false, 0, false},
      {"own, unfinished", 0, false, 0, false},
      {"another player's, finished", 1, true, 0, false},
      {"own ruin, finished", 0, true, GEUNIT_DEAD, false},
      {"own, finished", 0, true, 0, true},
  };
  for (const Case& c : cases) {
    // A fresh world for each case keeps buildings of earlier rows out of the census. The
    // description of ABx1 has to be added again afterwards.
    world.Close();
    world.Open();
    DescBuilder::Unit(kX1, "building");
    if (c.player >= 0) {
      ASSERT_NE(Building(kX1, c.player, c.finished, c.flags), nullptr) << c.what;
    }
    ZVIDDependencyList tokens;
    EXPECT_EQ(BuildDependencies_UpdateExistingBuildings(0, kX2, tokens), c.allowed) << c.what;
    // The prerequisite is listed whether or not it is met, so a caller can show it in both cases.
    ASSERT_EQ(tokens.entries(), 1u) << c.what;
    EXPECT_EQ(tokens[0], kX1);
  }
}

TEST_F(BuildDependenciesTest, NotBarsAsSoonAsOneIsPlaced) {
  Data(kTable);
  EXPECT_TRUE(Allowed(0, kY1));
  Building(kZ1, 1, true);  // another player's does not bar
  EXPECT_TRUE(Allowed(0, kY1));
  // An unfinished building is enough to bar the type, while a plain prerequisite has to be
  // finished before it counts.
  Building(kZ1, 0, false);
  EXPECT_FALSE(Allowed(0, kY1));
}

TEST_F(BuildDependenciesTest, ATypeWithoutALineIsAllowedWithNoTokens) {
  Data(kTable);
  ZVIDDependencyList tokens;
  // A leftover token from an earlier call has to be cleared even when the type has no line of its
  // own.
  tokens.append(kX1);
  EXPECT_TRUE(BuildDependencies_UpdateExistingBuildings(0, kZ1, tokens));
  EXPECT_EQ(tokens.entries(), 0u);
}

TEST_F(BuildDependenciesTest, EachCheckCountsItsOwnPlayer) {
  Data(kTable);
  Building(kX1, 0, true);
  EXPECT_TRUE(Allowed(0, kX2));
  EXPECT_FALSE(Allowed(1, kX2));
  // Asking for player 0 again after player 1 shows that the census is taken anew for each call and
  // not carried over from the last one.
  EXPECT_TRUE(Allowed(0, kX2));
}

TEST_F(BuildDependenciesTest, WithoutTheResourceEverythingIsAllowed) {
  Data(nullptr);
  EXPECT_TRUE(Allowed(0, kX2));
  EXPECT_TRUE(BuildDependencies_GetTable()->GetTable().isEmpty());
}

TEST_F(BuildDependenciesTest, AnEmptyResourceIsLoggedAndAllowsAll) {
  LogCapture log;
  Data("");
  EXPECT_TRUE(Allowed(0, kX2));
  EXPECT_NE(LogCapture::Text().find("BDEP"), std::string::npos) << LogCapture::Text();
}

TEST_F(BuildDependenciesTest, AMalformedLineIsLoggedAndRefusesItsType) {
  LogCapture log;
  Data("ABw1 : ABx1 &&\n");
  // The one valid operand is met by this building, so the refusal below is owed to the dangling
  // operator and not to a missing prerequisite.
  Building(kX1, 0, true);
  EXPECT_FALSE(Allowed(0, kW1));
  EXPECT_NE(LogCapture::Text().find("ABw1"), std::string::npos) << LogCapture::Text();
}

}  // namespace
