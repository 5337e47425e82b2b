/*
 * Builds and tears down the engine's process-wide objects, and keeps the levels and view list of a
 * running game. Constructing GE_GlobalData starts the description managers, the level and unit
 * managers, the order processor and the script host; its destructor takes the interface and level
 * manager down first and the description and footprint managers last. SetDataView swaps in the iso
 * camera and footprint manager at run time. The singletons share one pattern: MadeOnFirstUse hands
 * out the instance and Replace installs another, with null serving as deletion.
 */
#include "ge_globaldata.h"

#include <utility>

#include "footprintrectmanager.h"
#include "actiondesc.h"
#include "gamedesc.h"
#include "sounddesc.h"
#include "terraindesc.h"
#include "gameview.h"
#include "ge_gplhost.h"
#include "ge_interface.h"
#include "ge_level.h"
#include "ge_managers.h"
#include "ge_orders.h"
#include "ge_singleton.h"
#include "ge_unitaccess.h"
#include "isocamera.h"
#include "unitimg.h"
#include "zv3dparticles.h"
#include "zvimage.h"

int32_t gPlayDefaultIsoCameraAngle = 55;
int32_t gPlayDefaultMaxSlope = 55;

GE_GlobalData* gpZVEngineGlobalData = nullptr;
GE_RuntimeData* gpRuntimeData = nullptr;

// ---- global data

GE_GlobalData::GE_GlobalData() {
  FootprintRectManager::Instance();
  GameDescManager::Instance();
  GE_MoveDescManager_Init();
  GE_ExplosionDescManager_Init();
  GE_WeaponDescManager_Init();
  GE_ActionDescManager_Init();
  GE_UnitDescManager_Init();
  GE_TerrainDescManager_Init();
  GE_FactionDescManager_Init();
  GE_SoundDescManager_Init();
  Level_InitManager(0);
  GE_UnitManager::Instance();
  GE_OrderProcessor::Instance();
  // The motion tracker finds its target units through it.
  ZVUnitAccess::SetInstance(new GE_UnitAccess);
  // The scripts learn units' identifiers and descriptions through it:
  // without it no unit gets an agent.
  GE_GplHost_Install();
  mpInterface = new GE_Interface;
  mTickPerFrame = 50;
  // The setting is copied once, here; a later change to gbUseDeferredUnitSpriteLoading does not
  // reach the image flag by this route.
  gbZVImageUseDeferredSpriteLoading = gbUseDeferredUnitSpriteLoading;
}

GE_GlobalData::~GE_GlobalData() {
  delete std::exchange(mpInterface, nullptr);
  // Runs while the unit manager, order processor and unit access are still installed, so whatever
  // goes down with the levels can still reach them.
  Level_ShutdownManager();
  GE_UnitManager::Release();
  GE_OrderProcessor::DeleteInstance();
  ZVUnitAccess::SetInstance(nullptr);
  GplHost::SetInstance(nullptr);
  GE_MapIOManager::Release();
  delete std::exchange(gpIsoCamera, nullptr);
  GameDescManager::SetInstance(nullptr);
  FootprintRectManager::SetInstance(nullptr);
}

void GE_GlobalData::SetDataView(int32_t kind) {
  if (kind == mDataView) return;
  if (kind == DATA_VIEW_ISO) {
    // A camera left from an earlier switch is replaced, not leaked.
    delete gpIsoCamera;
    gpIsoCamera = new IsoCamera(55, 55, 1.0f);
    // Both values are read from the globals at the moment of the switch; changing a global
    // afterwards does not touch a camera already made.
    gpIsoCamera->SetViewAngle(gPlayDefaultIsoCameraAngle);
    gpIsoCamera->SetMaxSlope(gPlayDefaultMaxSlope);
    FootprintRectManager::SetInstance(new IsoFootprintRectManager);
  } else {
    FootprintRectManager::Instance();
  }
  mDataView = kind;
}

void GE_GlobalData::SetSovereignName(const char* name) { mSovereignName = name ? name : ""; }

void GE_GlobalData::SetSovereignName(const ZVString* name) {
  if (name)
    mSovereignName = *name;
  else
    mSovereignName = "";
}

void GE_GlobalData::SetSovereignName(const ZVString& name) {
  // Copied before the member is written, so a reference to mSovereignName itself can be passed in.
  const ZVString copy(name);
  mSovereignName = copy;
}

GE_GlobalData* GE_GlobalData::Instance() { return MadeOnFirstUse(gpZVEngineGlobalData); }
void GE_GlobalData::SetInstance(GE_GlobalData* data) { Replace(gpZVEngineGlobalData, data); }
void GE_GlobalData::DeleteInstance() { SetInstance(nullptr); }

// ---- run-time data

GE_RuntimeData::GE_RuntimeData() : mpGameViews(new GameViewMasterList) {}

GE_RuntimeData::~GE_RuntimeData() {
  // One level may be both the server and the client level: it goes once,
  // and a distinct client level goes too.
  GE_Level* server = std::exchange(mpServerLevel, nullptr);
  // Both members are null before either level is deleted, so code run from a level's destructor
  // finds no half-destroyed level through them.
  GE_Level* client = std::exchange(mpClientLevel, nullptr);
  delete server;
  if (client != server) delete client;
  delete std::exchange(mpGameViews, nullptr);
}

uint32_t GE_RuntimeData::GetNetworkTime(GE_Level*) const { return mServerClock.GetTime(); }

GE_RuntimeData* GE_RuntimeData::CreateInstance() { return MadeOnFirstUse(gpRuntimeData); }
void GE_RuntimeData::SetInstance(GE_RuntimeData* data) { Replace(gpRuntimeData, data); }
void GE_RuntimeData::DeleteInstance() { SetInstance(nullptr); }

// Does not create the run-time data, unlike CreateInstance: callers get null before it exists and
// after it is deleted.
GameViewMasterList* GE_RuntimeGameViews() { return gpRuntimeData ? gpRuntimeData->GetGameViewList() : nullptr; }

// ---- unit manager

GE_UnitManager::GE_UnitManager() : mpParticleManager(new ZV3D_PS_Manager) { gpParticleManager = mpParticleManager; }

GE_UnitManager::~GE_UnitManager() {
  // A manager replacing this one has installed its own particle manager
  // already: that one stays.
  if (gpParticleManager == mpParticleManager) gpParticleManager = nullptr;
  delete mpParticleManager;
}

GE_UnitManager* GE_UnitManager::Instance() { return MadeOnFirstUse(sInstance); }
void GE_UnitManager::SetInstance(GE_UnitManager* manager) { Replace(sInstance, manager); }
void GE_UnitManager::Release() { SetInstance(nullptr); }
