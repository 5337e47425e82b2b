#pragma once
// The engine's process-wide state:
// - GE_GlobalData (gpZVEngineGlobalData): made at start-up, after the INI
//   text was read; it creates the engine's managers in a fixed order (see
//   the constructor) and owns the interface layer, the isometric camera of
//   the data view, the sovereign name and the name of the level file last
//   loaded. The game derives its own and installs it with SetInstance.
// - GE_RuntimeData (gpRuntimeData): what exists while a game runs: the
//   client and server levels (owned; the same level once), two network
//   clocks and the master list of game views (owned, with its views).
// - GE_UnitManager: owns the particle-system manager (gpParticleManager).
//
// Shut-down deletes the run-time data before the global data. Game thread
// only.

#include <cstdint>

#include "networkclock.h"
#include "zvstring.h"

class GE_Interface;
class GE_Level;
class GameViewMasterList;
class ZV3D_PS_Manager;

// The camera settings of the isometric data view (INI "IsoCameraAngle"
// and "MaxSlope"), in degrees.
extern int32_t gPlayDefaultIsoCameraAngle;
extern int32_t gPlayDefaultMaxSlope;

class GE_GlobalData {
 public:
  enum : int32_t { DATA_VIEW_NONE = 0, DATA_VIEW_ISO = 1 };

  GE_GlobalData();
  virtual ~GE_GlobalData();
  GE_GlobalData(const GE_GlobalData&) = delete;
  GE_GlobalData& operator=(const GE_GlobalData&) = delete;

  // Kind 1 makes the isometric camera (once) and its footprint manager;
  // any other kind only makes sure a footprint manager exists.
  virtual void SetDataView(int32_t kind);
  int32_t GetDataView() const { return mDataView; }

  // Null empties the name.
  void SetSovereignName(const char* name);
  void SetSovereignName(const ZVString* name);
  void SetSovereignName(const ZVString& name);
  const ZVString& GetSovereignName() const { return mSovereignName; }
  void SetLoadedFileName(const ZVString& name) { mLoadedFileName = name; }
  const ZVString& GetLoadedFileName() const { return mLoadedFileName; }

  GE_Interface* Interface() { return mpInterface; }
  int32_t GetTickPerFrame() const { return mTickPerFrame; }
  void SetTickPerFrame(int32_t tick) { mTickPerFrame = tick; }

  // Made (as GE_GlobalData) on first use.
  static GE_GlobalData* Instance();
  // Deletes the current one and installs data.
  static void SetInstance(GE_GlobalData* data);
  static void DeleteInstance();

 private:
  ZVString mSovereignName;
  ZVString mLoadedFileName;
  GE_Interface* mpInterface = nullptr;
  int32_t mTickPerFrame = 0;
  int32_t mDataView = DATA_VIEW_NONE;
};

extern GE_GlobalData* gpZVEngineGlobalData;

class GE_RuntimeData {
 public:
  GE_RuntimeData();
  virtual ~GE_RuntimeData();
  GE_RuntimeData(const GE_RuntimeData&) = delete;
  GE_RuntimeData& operator=(const GE_RuntimeData&) = delete;

  virtual void SetServerLevel(GE_Level* level) { mpServerLevel = level; }
  GE_Level* GetServerLevel() { return mpServerLevel; }
  // The level the computer players act on.
  GE_Level* GetAILevel() { return mpServerLevel; }
  void SetClientLevel(GE_Level* level) { mpClientLevel = level; }
  void SpawnClientLevel(GE_Level* level) { mpClientLevel = level; }
  GE_Level* GetClientLevel() { return mpClientLevel; }

  // Milliseconds on the server clock (the level is not used).
  uint32_t GetNetworkTime(GE_Level* level) const;
  NetworkClock& ClientClock() { return mClientClock; }
  NetworkClock& ServerClock() { return mServerClock; }
  GameViewMasterList* GetGameViewList() { return mpGameViews; }

  // Made on first use.
  static GE_RuntimeData* CreateInstance();
  static void SetInstance(GE_RuntimeData* data);
  static void DeleteInstance();

 private:
  GE_Level* mpClientLevel = nullptr;
  NetworkClock mClientClock;
  GE_Level* mpServerLevel = nullptr;
  NetworkClock mServerClock;
  GameViewMasterList* mpGameViews = nullptr;
};

extern GE_RuntimeData* gpRuntimeData;

// The run-time data's master list of views; null without run-time data.
GameViewMasterList* GE_RuntimeGameViews();

class GE_UnitManager {
 public:
  // Creates its particle manager as gpParticleManager.
  GE_UnitManager();
  // Deletes its particle manager (and clears gpParticleManager when that
  // is still the one).
  virtual ~GE_UnitManager();
  GE_UnitManager(const GE_UnitManager&) = delete;
  GE_UnitManager& operator=(const GE_UnitManager&) = delete;

  virtual bool EffectorsHaveAgents() { return mEffectorsHaveAgents; }
  virtual void EffectorsHaveAgents(bool on) { mEffectorsHaveAgents = on; }

  static GE_UnitManager* Instance();
  static void SetInstance(GE_UnitManager* manager);
  static void Release();

 private:
  bool mEffectorsHaveAgents = false;
  ZV3D_PS_Manager* mpParticleManager;
  static inline GE_UnitManager* sInstance = nullptr;
};
