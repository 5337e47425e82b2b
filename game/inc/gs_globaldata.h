#pragma once
// The game's global data: the engine's global-data singleton with the
// active data release, and the switching between releases.
//
// The game's data (unit, action and sound descriptions, compiled scripts,
// data libraries, type-name tables) exists per release; a quest plays
// with the data of its release. A release is "Rel" and a release byte:
// 0x006C6552 the base release, 0x026C6552 the second. Its data group is
// named by the value plus 0x30000000 as text ("Rel0", "Rel2"). The common
// game data is the XML text of resource "DATA"/"XML1", whose group
// "TolvaneCommonData" every release shares.
//
// Installed by Instance as gpZVEngineGlobalData at program start and kept
// until the process ends (GE_GlobalData::DeleteInstance in tests). It keeps
// the engine's SetDataView. Game logic thread only.

#include <cstdint>

#include "ge_globaldata.h"

constexpr uint32_t kGSBaseRelease = 0x006C6552u;    // "Rel" 0
constexpr uint32_t kGSSecondRelease = 0x026C6552u;  // "Rel" 2

class GS_GlobalData : public GE_GlobalData {
 public:
  // The installed global data; when there is none (or only the engine's
  // own kind) a new GS_GlobalData is made and installed.
  static GS_GlobalData* Instance();

  // Installs the game's level factory (GS_Level_Create) and, when it is
  // still installed, puts the engine's back.
  GS_GlobalData();
  ~GS_GlobalData() override;

  // Reads the common game data, loads its group and makes the base
  // release active (its own group is not loaded here), then builds the
  // script code. 1; 0 (logged, nothing loaded, release still 0) when
  // "DATA"/"XML1" cannot be had.
  int32_t SetInitialReleaseClassification();
  // Switches every description list and all scripts to the release's data;
  // the active release costs nothing. Back to the base release from
  // another one, the expansion's libraries are closed as well. Made only
  // between games.
  void SetReleaseClassification(uint32_t release);
  uint32_t GetReleaseClassification() const { return releaseClassification; }

 private:
  uint32_t releaseClassification = 0;
};
