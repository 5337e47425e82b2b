#pragma once
// Start-up tests: temporary home, data and CD folders (the local data
// folder "data" lives in the platform data folder), a resource manager that
// records every library it is asked to open, data-group actions that record
// script loading, the error log captured, and the game-data tree, play
// data and resource services put back afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "gamedesc.h"
#include "ge_datagroups.h"
#include "ge_datapaths.h"
#include "ge_playdata.h"
#include "ge_vrkloadlist.h"
#include "log_capture.h"
#include "platform_folders.h"
#include "geplayercolors.h"
#include "resource_env.h"
#include "sounddesc.h"
#include "terraindesc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvxml.h"
#include "zvxmlparser.h"

inline std::string StartupText(const ZVString& s) {
  ZVString narrow(s);
  narrow.toUTF8();
  return narrow.data();
}

// The resource manager, noting each path it is asked to open.
class RecordingLibManager : public ZVLibManager {
 public:
  ZVLibHeader* AddLibrary(const ZVString& path) override {
    tried.push_back(StartupText(path));
    return ZVLibManager::AddLibrary(path);
  }
  std::vector<std::string> tried;
};

// Script loading noted instead of done; a file counts as loaded once noted.
class RecordingGroupActions : public GE_DataGroupActions {
 public:
  bool ScriptIsLoaded(const ZVString& name) override { return loaded.count(StartupText(name)) != 0; }
  void LoadScript(const ZVString& path) override {
    scripts.push_back(StartupText(path));
    ZVString bare;
    ZVFileSystem::Instance()->GetName(path, &bare);
    bare.toLower();
    loaded.insert(StartupText(bare));
  }
  std::vector<std::string> scripts;
  std::set<std::string> loaded;
};

class StartupTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    mSavedLocal = GetLocalDataPath(), mSavedCD = GetCDDataPath();
    mCD = mRoot + "/cd";
    SetCDDataPath(ZVString(mCD.c_str()));
    mResources.Open();
    mLibraries = new RecordingLibManager;
    ZVLibManager::SetInstance(mLibraries);
    ZVLibManager_AddCommonTranslators();
    mActions = new RecordingGroupActions;
    GE_DataGroupActions::SetInstance(mActions);
    mLog = std::make_unique<LogCapture>();
  }
  void TearDown() override {
    GE_DescManagers_Release();
    GE_ExplosionDescManager_Release(), GE_WeaponDescManager_Release(), GE_MoveDescManager_Release();
    GameDescManager::SetInstance(nullptr);
    GEPlayerColors::SetInstance(nullptr);
    mLog.reset();
    GE_DataGroupActions::SetInstance(nullptr);
    ClearVRKLoadList();
    DeleteXMLGameDataTreeRoot();
    mResources.Close();
    SetLocalDataPath(mSavedLocal), SetCDDataPath(mSavedCD);
    PlatformFolders::TearDown();
  }

  // The description lists the engine's global data makes.
  static void MakeLists() {
    GE_MoveDescManager_Init(), GE_ExplosionDescManager_Init(), GE_WeaponDescManager_Init();
    GE_ActionDescManager_Init(), GE_UnitDescManager_Init(), GE_TerrainDescManager_Init();
    GE_FactionDescManager_Init(), GE_SoundDescManager_Init();
  }
  // A library holding one "DATA" resource, written where the test says.
  static void WriteLibrary(const std::string& path, uint32_t id = 1) {
    ZVLibBuilder b;
    b.AddEntry(ZVMakeID("DATA"), id, nullptr, std::string("data"));
    Put(path, b.ToBytes());
  }
  std::string Local(const std::string& name) const { return mData + "/data/" + name; }
  std::string CD(const std::string& name) const { return mCD + "/" + name; }
  void Tree(const char* xml) { ASSERT_EQ(ParseXmlBuffer(xml, GetXMLGameDataTreeRoot()), 0); }
  // The paths tried since the last call.
  std::vector<std::string> Tried() { return std::exchange(mLibraries->tried, {}); }
  static std::string Log() { return LogCapture::Text(); }

  std::string mCD;
  RecordingLibManager* mLibraries = nullptr;
  RecordingGroupActions* mActions = nullptr;

 private:
  EngineResourceEnv mResources;
  std::unique_ptr<LogCapture> mLog;
  ZVString mSavedLocal, mSavedCD;
};
