#pragma once
// The play surface and the arrow cursor image the engine draws with, the
// screen and view settings the INI text gives, and the static game data
// that start-up loads and shut-down releases.
//
// InitStaticGameData loads the description lists, the player colours, the
// "CUR1" arrow image and the play surface (gPlayOffport, gPlayWidth by
// gPlayHeight in the display's pixel format); CloseStaticGameData releases
// all of it and the game-data tree, clearing every global it set. Until
// then the surface and the image are null, and tests point them at
// surfaces and images of their own. Game thread only.

#include <cstdint>

class ZVImage;
class ZVOffport;

// The back buffer the game views render into and the dialogs draw over;
// owned here once InitStaticBackBuffer made it.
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
// The main arrow cursor image, loaded by InitStaticGameData.
extern ZVImage* gpMainArrowCursorImg;
// The generated font palette: a pool block (DeallocMPPtr) or null until a
// font palette is made; CloseGamePlayData frees it.
extern void* gpGenFontPalette;

// Loads factions, actions, sounds, units and terrain, the player colours,
// the arrow image and the play data, in that order. Every step that fails
// is logged and makes the answer false; the later steps still run.
bool InitStaticGameData();
// Releases the description lists, the player colours, the level manager,
// the attribute dictionary, the arrow image, the play data and the
// game-data tree. Always true.
bool CloseStaticGameData();

// Makes the play surface at the play size and resets the drawing page and
// update list 0 to it. False, keeping it, when the surface already has
// that size; a surface of another size is released first. False when no
// surface can be had.
bool InitStaticBackBuffer();
// Releases the play surface, if any, and resets the drawing page.
bool CloseStaticBackBuffer();
// InitStaticBackBuffer; always true.
bool InitGamePlayData();
// The back buffer, the font palette and both path searches' instances.
bool CloseGamePlayData();
