#pragma once
// The play surface and the arrow cursor image the engine draws with, and
// the screen and view settings the INI text gives. The static game data
// allocates the play offport at the play size and loads the "CUR1" image;
// until then they are null, and tests point them at surfaces and images of
// their own. Game thread only.

#include <cstdint>

class ZVImage;
class ZVOffport;

// The back buffer the game views render into and the dialogs draw over.
extern ZVOffport* gPlayOffport;
extern int32_t gPlayWidth;        // 640
extern int32_t gPlayHeight;       // 480
extern int32_t gPlayDepth;        // 16 bits per pixel
extern int32_t gPlayOffAllocType; // 2; nothing reads it
extern int32_t gPlayDisplayIntro; // 1
extern int32_t gPlayDebug_ExternalLogging;  // 0
// The slow and fast view scrolling speeds the game's options offer.
extern int32_t gScrollSpeedLow;   // 32
extern int32_t gScrollSpeedHigh;  // 64
// The main arrow cursor image (not owned here).
extern ZVImage* gpMainArrowCursorImg;
