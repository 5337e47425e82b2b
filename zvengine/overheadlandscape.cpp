// The overhead view's terrain: the MIP texture, the cell blocks and the
// landscape buffer.

#include "overheadgameview.h"

// Tracks whether the landscape buffer is out of date: the invalidate call without arguments sets
// the flag to 1, and the fill without arguments sets it back to 0. The overloads taking a level, a
// map or a rectangle leave the flag alone.
bool OverheadGameView::GetMapCellEnclosingRect(int32_t, int32_t, ZVLRect*) { return true; }
void OverheadGameView::DrawLandscapeInRect(ZVOffport*, const ZVLRect*, URectList*) {}
void OverheadGameView::InvalidateChangedLandscape() {}
void OverheadGameView::FillLandscapeBuffer(const ZVLRect*) {}
void OverheadGameView::FillLandscapeBuffer() { mLandscapeInvalid = 0; }
void OverheadGameView::InvalidateLandscapeBuffer() { mLandscapeInvalid = 1; }
void OverheadGameView::InvalidateLandscapeBuffer(GE_Level*) {}
void OverheadGameView::InvalidateLandscapeBuffer(Map*) {}
void OverheadGameView::InvalidateLandscapeViewRect(const ZVLRect*, int32_t) {}
void OverheadGameView::RefreshLandscapeBuffer() {}
// Tells whether a buffer exists and creates none: a null pointer gives false.
bool OverheadGameView::AllocateLandscapeBuffer() { return mpLandscapeBuffer != nullptr; }
void OverheadGameView::ReleaseLandscapeBuffer() {}
void OverheadGameView::DrawMap(ZVOffport*, const ZVLRect*, const ZVLRect*) {}
bool OverheadGameView::BuildMIPTexture() { return false; }
