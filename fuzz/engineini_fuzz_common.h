/*
 * Copies engine globals into one struct and writes them back from it. Save must run before the
 * first Restore, since Restore writes whatever the struct holds, filled or not. Restore is const,
 * so one Save serves any number of inputs.
 */
#pragma once
// The engine settings an INI text can reach, saved once and put back after
// each input, so fuzz runs over INI readers stay independent.

#include <cstdint>

#include "ge_datapaths.h"
#include "ge_globaldata.h"
#include "ge_gplpath.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_pathfinder.h"
#include "ge_playdata.h"
#include "ge_vrkloadlist.h"
#include "geplayercolors.h"
#include "gplai.h"
#include "unitimg.h"
#include "zvcdaudio.h"
#include "zvlinuxglobals.h"

struct EngineIniSettings {
  // Array slots are tied to globals by position alone: Save puts gPlayDepth in screen[2] and
  // Restore must take it from there. A new setting needs a line in both methods.
  int32_t scroll[2], screen[3], exclusive, alloc, camera[2], intro, logging;
  GLLight light;
  uint32_t state;
  bool useColours, deferred;
  int32_t follow[2], parabola[2];
  ZVString local, cd;

  void Save() {
    scroll[0] = gScrollSpeedLow, scroll[1] = gScrollSpeedHigh;
    screen[0] = gPlayWidth, screen[1] = gPlayHeight, screen[2] = gPlayDepth;
    exclusive = gPlayExclusive, alloc = gPlayOffAllocType;
    camera[0] = gPlayDefaultIsoCameraAngle, camera[1] = gPlayDefaultMaxSlope;
    intro = gPlayDisplayIntro, logging = gPlayDebug_ExternalLogging;
    light = gPlayDefaultLighting;
    state = GplAI::classState;
    useColours = GEPlayerColors::UsePlayerColors(), deferred = gbUseDeferredUnitSpriteLoading;
    follow[0] = gCollisionDelay, follow[1] = gExpandCount;
    parabola[0] = gParabolaGravity, parabola[1] = gParabolaAngle;
    local = GetLocalDataPath(), cd = GetCDDataPath();
  }
  void Restore() const {
    gScrollSpeedLow = scroll[0], gScrollSpeedHigh = scroll[1];
    gPlayWidth = screen[0], gPlayHeight = screen[1], gPlayDepth = screen[2];
    gPlayExclusive = exclusive, gPlayOffAllocType = alloc;
    gPlayDefaultIsoCameraAngle = camera[0], gPlayDefaultMaxSlope = camera[1];
    gPlayDisplayIntro = intro, gPlayDebug_ExternalLogging = logging;
    gPlayDefaultLighting = light;
    GplAI::classState = state;
    GEPlayerColors::UsePlayerColors(useColours), gbUseDeferredUnitSpriteLoading = deferred;
    // From here some state goes to a fixed value instead of a saved one: both instances are set to
    // null and CD audio is turned off, whatever they were at Save.
    GEPlayerColors::SetInstance(nullptr);
    ZVCDAudio::Enable(false);
    GE_PathFinder::SetInstance(nullptr);
    gCollisionDelay = follow[0], gExpandCount = follow[1];
    gParabolaGravity = parabola[0], gParabolaAngle = parabola[1];
    SetLocalDataPath(local), SetCDDataPath(cd);
    // Save keeps no copy of these lists or the XML tree, so entries made before it are dropped
    // too.
    ClearVRKLoadList();
    ClearGplPathList();
    DeleteXMLGameDataTreeRoot();
  }
};

// The function's static gives all callers the same object, built on the first call but not filled:
// the caller runs Save.
inline EngineIniSettings& EngineIniStartSettings() {
  static EngineIniSettings settings;
  return settings;
}
