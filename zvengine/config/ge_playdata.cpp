// The play data and the static game data.

#include "ge_playdata.h"

#include "actiondesc.h"
#include "gamedesc.h"
#include "ge_datapaths.h"
#include "ge_managers.h"
#include "ge_pathfinder.h"
#include "ge_posfinder.h"
#include "genattribute.h"
#include "geplayercolors.h"
#include "sounddesc.h"
#include "terraindesc.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

// Holds the play settings and brings the static game data up and down. InitStaticGameData loads
// the descriptions, colours and cursor and ends with the play surface, which is sized from
// gPlayWidth and gPlayHeight, so settings must be read before it runs. CloseStaticGameData
// releases all this, together with the finders and the XML tree.
ZVOffport* gPlayOffport = nullptr;
int32_t gPlayWidth = 640;
int32_t gPlayHeight = 480;
int32_t gPlayDepth = 16;
// 2 is the value that the PixAlloc tag DirectDraw stands for.
int32_t gPlayOffAllocType = 2;
int32_t gPlayDisplayIntro = 1;
int32_t gPlayDebug_ExternalLogging = 0;
int32_t gScrollSpeedLow = 32;
int32_t gScrollSpeedHigh = 64;
ZVImage* gpMainArrowCursorImg = nullptr;
void* gpGenFontPalette = nullptr;

// A failed step is logged and the later ones still run, so one start shows every missing part; the
// answer is false if at least one failed.
bool InitStaticGameData() {
  bool ok = true;
  auto step = [&](bool done, const char* what) {
    if (done) return;
    WriteErrLog("Static game data: %s not loaded\r\n", what);
    ok = false;
  };
  step(FactionDesc_Load() != 0, "faction descriptions");
  step(ActionDesc_Load() != 0, "action descriptions");
  step(SoundDesc_Load() != 0, "sound descriptions");
  step(UnitDesc_Load() != 0, "unit descriptions");
  step(TerrainDesc_Load() != 0, "terrain descriptions");
  step(GEPlayerColors::Instance()->Load(0), "player colours");
  gpMainArrowCursorImg = ZVImage::Load(ZVMakeID("CUR1"));
  step(gpMainArrowCursorImg != nullptr, "arrow cursor image CUR1");
  InitGamePlayData();
  // InitGamePlayData answers true in any case, so the surface pointer itself is tested.
  step(gPlayOffport != nullptr, "play surface");
  return ok;
}

bool CloseStaticGameData() {
  // Factions, actions, sounds, sound groups, sound phases, units, terrain.
  GE_DescManagers_Release();
  GEPlayerColors::SetInstance(nullptr);
  GE_LevelManager::SetInstance(nullptr);
  GenAttribute::DeleteInstance();
  if (gpMainArrowCursorImg) gpMainArrowCursorImg->Release(true);
  gpMainArrowCursorImg = nullptr;
  CloseGamePlayData();
  DeleteXMLGameDataTreeRoot();
  return true;
}

// False means either that a surface of the right size was already there or that the allocation
// failed; gPlayOffport tells which. With a 640 × 480 surface and settings of 800 × 600, the old
// surface is released and a new one made.
bool InitStaticBackBuffer() {
  if (gPlayOffport) {
    if (gPlayOffport->GetWidth() == gPlayWidth && gPlayOffport->GetHeight() == gPlayHeight) return false;
    // A surface of an old size would be lost when the new one replaces it.
    CloseStaticBackBuffer();
  }
  gPlayOffport = ZVOffportManager::Instance()->AllocateOffport(gPlayWidth, gPlayHeight, glUsePixFormat,
                                                               ZVOffportManager::TYPE_DEFAULT);
  if (!gPlayOffport) return false;
  gDrawPage = 0;
  URClear(0);
  URSetMax(0, 0, gPlayWidth, gPlayHeight);
  URSetOrigin(0, 0);
  return true;
}

bool CloseStaticBackBuffer() {
  if (gPlayOffport) gPlayOffport->Release();
  gPlayOffport = nullptr;
  gDrawPage = 0;
  return true;
}

bool InitGamePlayData() {
  InitStaticBackBuffer();
  return true;
}

bool CloseGamePlayData() {
  CloseStaticBackBuffer();
  DeallocMPPtr(gpGenFontPalette);
  // Cleared so that a second close does not free the same block again.
  gpGenFontPalette = nullptr;
  GE_PathFinder::Release();
  GE_PosFinder::Release();
  return true;
}
