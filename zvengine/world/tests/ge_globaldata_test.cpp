// The engine's process-wide data: what the global data makes and drops and
// in which order, the data view's camera, the run-time data's levels,
// clocks and views, the unit manager's particle manager and the game timer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "footprintrectmanager.h"
#include "gamedesc.h"
#include "sounddesc.h"
#include "gameview_fixture.h"
#include "ge_globaldata.h"
#include "ge_gplhost.h"
#include "ge_interface.h"
#include "ge_level.h"
#include "ge_managers.h"
#include "ge_orders.h"
#include "ge_unitaccess.h"
#include "isocamera.h"
#include "unitimg.h"
#include "zv3dparticles.h"
#include "zvclock.h"
#include "zvcursor.h"
#include "zvdialogmanager.h"
#include "zvimage.h"

namespace {

// Every manager the global data makes is gone before and after each test.
void DropEngineManagers() {
  GE_GlobalData::DeleteInstance();
  GE_RuntimeData::DeleteInstance();
  GE_UnitManager::Release();
  GE_OrderProcessor::SetInstance(nullptr);
  GameDescManager::SetInstance(nullptr);
  FootprintRectManager::SetInstance(nullptr);
  GE_DescManagers_Release();
  GE_MapIOManager::Release();
  // Deleting a null camera does nothing, and clearing the pointer lets this function run again
  // without deleting the camera twice.
  delete gpIsoCamera;
  gpIsoCamera = nullptr;
  // Cleared last, because the releases above can write entries of their own, and a test compares
  // the whole log.
  GE_ClearManagerCallLog();
}

// Gives each test a process without engine managers but with a fresh dialog manager, and
// afterwards puts back the globals and the clock that tests change. Dropping on both sides keeps a
// test independent of whatever ran before it.
class GlobalDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DropEngineManagers();
    ZVDialogManager::SetInstance(new ZVDialogManager(0x20, nullptr));
  }
  void TearDown() override {
    DropEngineManagers();
    ZVDialogManager::SetInstance(nullptr);
    ZVCursor::SetInstance(nullptr);
    // These settings outlive a test, so a test that changes them must not decide what the next one
    // reads.
    gPlayDefaultIsoCameraAngle = 55, gPlayDefaultMaxSlope = 55;
    gbUseDeferredUnitSpriteLoading = true;
    gbZVImageUseDeferredSpriteLoading = true;
    // Tests that set a test time would otherwise leave the clock standing still for later ones.
    ZVMilliTick_UseRealTime();
  }
};

using Log = std::vector<std::string>;

TEST_F(GlobalDataTest, MakesItsManagersInOrderAndDropsThemAgain) {
  // Set before the first Instance call, since making the global data carries this choice over to
  // the image flag checked further down.
  gbUseDeferredUnitSpriteLoading = false;
  GE_GlobalData* data = GE_GlobalData::Instance();
  // The whole log is compared, so a missing, extra or reordered entry fails. The descriptions come
  // before the level manager, and the order processor comes last.
  EXPECT_EQ(GE_ManagerCallLog(),
            (Log{"GameDescManager made", "GE_MoveDescManager_Init", "GE_ExplosionDescManager_Init",
                 "GE_WeaponDescManager_Init", "GE_ActionDescManager_Init", "GE_UnitDescManager_Init",
                 "GE_TerrainDescManager_Init", "GE_FactionDescManager_Init", "GE_SoundDescManager_Init",
                 "Level_InitManager(0)", "GE_OrderProcessor made"}));
  EXPECT_NE(gpFootprintRectManager, nullptr);
  EXPECT_NE(gpUnitTypeList, nullptr);
  EXPECT_NE(gpSoundTypeList, nullptr);
  EXPECT_NE(gpParticleManager, nullptr);
  ASSERT_NE(data->Interface(), nullptr);
  EXPECT_EQ(GE_GetInterface(), data->Interface());
  EXPECT_EQ(data->GetTickPerFrame(), 50);
  EXPECT_EQ(data->GetDataView(), 0);
  EXPECT_FALSE(gbZVImageUseDeferredSpriteLoading);
  EXPECT_EQ(GE_GlobalData::Instance(), data);
  // A dynamic_cast of null gives null, so this shows both that an accessor is installed and that
  // it is the engine's own type.
  EXPECT_NE(dynamic_cast<GE_UnitAccess*>(ZVUnitAccess::Instance()), nullptr);
  EXPECT_NE(dynamic_cast<GE_GplHost*>(GplHost::Instance()), nullptr);

  // Makes a camera first; without one, the check below that gpIsoCamera is null would prove
  // nothing.
  data->SetDataView(GE_GlobalData::DATA_VIEW_ISO);
  // Drops the entries from the start-up, so that the next comparison sees the shutdown alone.
  GE_ClearManagerCallLog();
  GE_GlobalData::DeleteInstance();
  EXPECT_EQ(gpZVEngineGlobalData, nullptr);
  EXPECT_EQ(GE_ManagerCallLog(),
            (Log{"Level_ShutdownManager", "GE_OrderProcessor::DeleteInstance", "GE_MapIOManager::Release"}));
  EXPECT_EQ(GE_GetInterface(), nullptr);
  EXPECT_EQ(gpParticleManager, nullptr);
  EXPECT_EQ(gpIsoCamera, nullptr);
  EXPECT_EQ(gpFootprintRectManager, nullptr);
  // Passes whether no accessor is left or one of another type has taken its place; only the
  // engine's own must be gone.
  EXPECT_EQ(dynamic_cast<GE_UnitAccess*>(ZVUnitAccess::Instance()), nullptr);
  EXPECT_EQ(dynamic_cast<GE_GplHost*>(GplHost::Instance()), nullptr);
  // The description manager went too: asking again makes a new one.
  GE_ClearManagerCallLog();
  GameDescManager::Instance();
  EXPECT_EQ(GE_ManagerCallLog(), Log{"GameDescManager made"});
}

TEST_F(GlobalDataTest, TheIsometricDataViewMakesOneCameraFromTheSettings) {
  // Both values differ from the usual 55 and from each other, so a camera that ignored or swapped
  // the settings would show.
  gPlayDefaultIsoCameraAngle = 40, gPlayDefaultMaxSlope = 30;
  GE_GlobalData* data = GE_GlobalData::Instance();
  data->SetDataView(GE_GlobalData::DATA_VIEW_ISO);
  IsoCamera* camera = gpIsoCamera;
  FootprintRectManager* manager = gpFootprintRectManager;
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->viewAngle, 40);
  EXPECT_EQ(camera->viewScale, 1.0f);
  // The expected camera has angle 55 instead of 40 but the same slope of 30, so the two agree only
  // if the tangent does not depend on the viewing angle.
  EXPECT_EQ(camera->maxSlopeTangent, IsoCamera(55, 30, 1.0f).maxSlopeTangent);
  EXPECT_NE(dynamic_cast<IsoFootprintRectManager*>(manager), nullptr);

  // Setting the view that is already current must keep both objects, as other code may hold
  // pointers to them.
  data->SetDataView(GE_GlobalData::DATA_VIEW_ISO);
  EXPECT_EQ(gpIsoCamera, camera);
  EXPECT_EQ(gpFootprintRectManager, manager);
  // Leaving the isometric view changes only the stored kind; camera and footprint manager stay
  // until something replaces them.
  data->SetDataView(GE_GlobalData::DATA_VIEW_NONE);
  EXPECT_EQ(data->GetDataView(), 0);
  EXPECT_EQ(gpIsoCamera, camera);
  EXPECT_EQ(gpFootprintRectManager, manager);

  // Back to isometric: the old camera is replaced, not leaked (the
  // sanitizer build checks the leak).
  data->SetDataView(GE_GlobalData::DATA_VIEW_ISO);
  // The new address is not compared with the old one, because the allocator may hand out the same
  // memory again.
  EXPECT_NE(gpIsoCamera, nullptr);
  EXPECT_EQ(gpIsoCamera->viewAngle, 40);

  // Any other kind only makes sure a footprint manager exists.
  FootprintRectManager::SetInstance(nullptr);
  data->SetDataView(2);
  EXPECT_EQ(data->GetDataView(), 2);
  EXPECT_NE(gpFootprintRectManager, nullptr);
  // The pointer was just found not to be null, so a null cast here means a manager of another
  // type.
  EXPECT_EQ(dynamic_cast<IsoFootprintRectManager*>(gpFootprintRectManager), nullptr);
}

TEST_F(GlobalDataTest, NamesAndReplacement) {
  GE_GlobalData* data = GE_GlobalData::Instance();
  data->SetSovereignName("Aldric");
  EXPECT_STREQ(data->GetSovereignName().data(), "Aldric");
  // The cast picks the overload, since a bare nullptr would fit both the character pointer and the
  // string pointer. A null name is stored as an empty one.
  data->SetSovereignName(static_cast<const char*>(nullptr));
  EXPECT_STREQ(data->GetSovereignName().data(), "");
  const ZVString name("Brenna");
  // Sets a real name first, so that the null string pointer on the next line has something to
  // clear.
  data->SetSovereignName(&name);
  data->SetSovereignName(static_cast<const ZVString*>(nullptr));
  EXPECT_STREQ(data->GetSovereignName().data(), "");
  data->SetSovereignName(name);
  data->SetSovereignName(data->GetSovereignName());  // itself, through the copy
  EXPECT_STREQ(data->GetSovereignName().data(), "Brenna");
  data->SetLoadedFileName(ZVString("maps/vale.lvl"));
  EXPECT_STREQ(data->GetLoadedFileName().data(), "maps/vale.lvl");

  // The game installs its own data; the one it replaces is deleted.
  struct GameData : GE_GlobalData {
    explicit GameData(bool* gone) : gone(gone) {}
    // Reports the deletion through a flag that outlives the object, so the test never has to touch
    // freed memory.
    ~GameData() override { *gone = true; }
    bool* gone;
  };
  bool firstGone = false, secondGone = false;
  GE_GlobalData::SetInstance(new GameData(&firstGone));
  GE_GlobalData::SetInstance(new GameData(&secondGone));
  EXPECT_TRUE(firstGone);
  EXPECT_FALSE(secondGone);
  GE_GlobalData::SetInstance(gpZVEngineGlobalData);  // itself: kept
  EXPECT_FALSE(secondGone);
  GE_GlobalData::DeleteInstance();
  EXPECT_TRUE(secondGone);
  EXPECT_EQ(gpZVEngineGlobalData, nullptr);
}

// ---- run-time data

class CountedLevel : public GE_Level {
 public:
  // The counter belongs to the caller and must outlive the level, whose destructor adds one to it.
  // A count rather than a flag can tell one deletion from two.
  explicit CountedLevel(int32_t* deaths) : mDeaths(deaths) {}
  ~CountedLevel() override { ++*mDeaths; }

 private:
  int32_t* mDeaths;
};

TEST_F(GlobalDataTest, RuntimeDataDeletesEachLevelOnceAndItsViews) {
  // With same set, client and server share one level, whose deletion is counted under the server
  // alone.
  const struct {
    const char* name;
    bool client, server, same;
  } cases[] = {
      {"one level for both", true, true, true},
      {"two levels", true, true, false},
      {"client only", true, false, false},
      {"server only", false, true, false},
      {"none", false, false, false},
  };
  for (const auto& c : cases) {
    int32_t clientDeaths = 0, serverDeaths = 0, viewDeaths = 0;
    GE_RuntimeData* data = GE_RuntimeData::CreateInstance();
    // A second call returns the existing instance instead of replacing it.
    EXPECT_EQ(GE_RuntimeData::CreateInstance(), data);
    GE_Level* server = c.server ? new CountedLevel(&serverDeaths) : nullptr;
    // For "one level for both" this is the server pointer, so clientDeaths stays 0 and
    // serverDeaths must end at 1, not 2.
    GE_Level* client = c.same ? server : c.client ? new CountedLevel(&clientDeaths) : nullptr;
    data->SetServerLevel(server);
    data->SetClientLevel(client);
    // The AI works on the server's level, so this is null in the cases without a server, even if
    // there is a client level.
    EXPECT_EQ(data->GetAILevel(), server);
    // Attaching hands the views over: the test never deletes them, and both must be gone once the
    // run-time data is.
    data->GetGameViewList()->Attach(new gvtest::RecordingView(1, nullptr, nullptr, &viewDeaths));
    data->GetGameViewList()->Attach(new gvtest::RecordingView(2, nullptr, nullptr, &viewDeaths));
    GE_RuntimeData::DeleteInstance();
    EXPECT_EQ(gpRuntimeData, nullptr);
    EXPECT_EQ(serverDeaths, c.server ? 1 : 0) << c.name;
    EXPECT_EQ(clientDeaths, c.client && !c.same ? 1 : 0) << c.name;
    EXPECT_EQ(viewDeaths, 2) << c.name;
  }
}

TEST_F(GlobalDataTest, NetworkTimeIsTheServerClock) {
  // The clocks take their base when the data is constructed, so the test time has to be set before
  // that.
  ZVMilliTick_SetTestTime(1000);
  GE_RuntimeData data;
  ZVMilliTick_SetTestTime(1500);
  // Only the client clock moves its base to 1500. At 1700 it reads 200, while the network time
  // still counts from 1000 and reads 700, which tells the two clocks apart.
  data.ClientClock().ResetTime();
  ZVMilliTick_SetTestTime(1700);
  EXPECT_EQ(data.GetNetworkTime(nullptr), 700u);
  EXPECT_EQ(data.ClientClock().GetTime(), 200u);
}

// ---- unit manager and timer

TEST_F(GlobalDataTest, TheUnitManagerOwnsTheParticleManager) {
  GE_UnitManager* manager = GE_UnitManager::Instance();
  EXPECT_EQ(GE_UnitManager::Instance(), manager);
  ASSERT_NE(gpParticleManager, nullptr);
  EXPECT_FALSE(manager->EffectorsHaveAgents());
  manager->EffectorsHaveAgents(true);
  EXPECT_TRUE(manager->EffectorsHaveAgents());

  // A replacement keeps its own particle manager when the old one goes.
  GE_UnitManager* replacement = new GE_UnitManager;
  // Read after the replacement is constructed, so this is the particle manager that must survive
  // the deletion of the old unit manager.
  ZV3D_PS_Manager* particles = gpParticleManager;
  GE_UnitManager::SetInstance(replacement);
  EXPECT_EQ(gpParticleManager, particles);
  // The old manager had this flag on, so false shows that the replacement is now the instance.
  EXPECT_FALSE(GE_UnitManager::Instance()->EffectorsHaveAgents());
  GE_UnitManager::Release();
  EXPECT_EQ(gpParticleManager, nullptr);
}

// Replays clock readings against a level's timer. A reset after a pause resumes the count: 500
// before the pause at 1500, nothing up to the reset at 3000, then 200 more gives 700.
TEST_F(GlobalDataTest, TheTimerCountsElapsedClockTimeWithoutPauses) {
  struct Step {
    char op;  // r reset, p pause, u update and read
    uint32_t at;
    uint32_t reads;
  };
  // The wrap cases rely on unsigned differences: 0x100 - 0xFFFFFF00 is 0x200. In the last case
  // 0xF0 passes before the pause and 0x10 after the restart, 0x100 in all.
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"reset and update", {{'r', 1000, 0}, {'u', 1500, 500}}},
      {"paused and restarted", {{'r', 1000, 0}, {'u', 1500, 500}, {'p', 1500, 0}, {'r', 3000, 0}, {'u', 3200, 700}}},
      {"across the clock's wrap", {{'r', 0xFFFFFF00u, 0}, {'u', 0x100, 0x200}}},
      {"paused before the wrap", {{'r', 0xFFFFFF00u, 0}, {'p', 0xFFFFFFF0u, 0}, {'r', 0x10, 0}, {'u', 0x20, 0x100}}},
  };
  for (const auto& c : cases) {
    // A new level for each case, so no time carries over from the one before.
    GE_Level level;
    GE_Timer& timer = level.GetTimer();
    for (const Step& s : c.steps) {
      ZVMilliTick_SetTestTime(s.at);
      if (s.op == 'r') timer.Reset(ZVMilliTick());
      if (s.op == 'p') timer.Pause(ZVMilliTick());
      if (s.op == 'u') {
        timer.Update(ZVMilliTick());
        EXPECT_EQ(timer.GetTime(), s.reads) << c.name << " at " << s.at;
      }
    }
  }
  // The constructor's argument is the base time: the timer reads 0 until its first update, and an
  // update at 1000 then gives 1000 - 400 = 600.
  EXPECT_EQ(GE_Timer(400).GetTime(), 0u);
  GE_Timer based(400);
  based.Update(1000);
  EXPECT_EQ(based.GetTime(), 600u);
}

}  // namespace
