#pragma once
// The draw clip: the one process-wide rectangle every 2D drawing operation
// clips against, and the 20-entry stack on which callers save and restore it
// around nested drawing (PushDClip, then SetDClip or SetSubDClip per area,
// then PopDClip, paired within one routine).
//
// The clip is held twice and both copies are written together, only by
// SetDClip: GLDClipRect, passed by address to blits, and the four integers
// _dcleft .. _dcbottom that the raster primitives read directly. Both start
// all zero (an empty clip). The stack storage belongs to this module: the
// blitter set-up creates it with DClip_Init and its shut-down frees it with
// DClip_Shutdown. Unsynchronised: the game's drawing thread only.

#include <cstdint>

#include "zvrect.h"

extern ZVLRect GLDClipRect;
extern int32_t _dcleft, _dctop, _dcright, _dcbottom;

// The stack depth; one more push is a fatal stop.
constexpr int32_t kDClipStackDepth = 20;

// Sets both copies to r as given, even empty or inverted (null: all zero).
// 1 when r is non-null and non-empty.
int32_t SetDClip(const ZVLRect* r);
// r becomes r ∩ draw clip; 1 when non-empty. The clip is unchanged.
int32_t ClipToDClip(ZVLRect* r);
// Sets the clip to r ∩ clip (r itself is unchanged): the clip only shrinks.
int32_t SetSubDClip(const ZVLRect* r);
// Saves the clip; a push onto a full stack (or before DClip_Init) is a fatal
// stop ("dclip", line 70): unbalanced pushes are a programming error.
void PushDClip();
// Restores the last saved clip with SetDClip and answers its result; a pop
// of the empty stack is a fatal stop ("dclip", line 86), checked before any
// entry is read.
int32_t PopDClip();
// 1 when the stack exists (a second call keeps the first storage and what
// was pushed), 0 when the memory pool refuses.
int32_t DClip_Init();
void DClip_Shutdown();
