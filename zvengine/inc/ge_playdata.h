#pragma once
// The play surface and the arrow cursor image the engine draws with. The
// static game data allocates the play offport at the play size and loads the
// "CUR1" image; until then they are null and 0, and tests point them at
// surfaces and images of their own. Game thread only.

#include <cstdint>

class ZVImage;
class ZVOffport;

// The back buffer the game views render into and the dialogs draw over.
extern ZVOffport* gPlayOffport;
extern int32_t gPlayWidth;
extern int32_t gPlayHeight;
// The main arrow cursor image (not owned here).
extern ZVImage* gpMainArrowCursorImg;
