// The isometric view's terrain: the landscape buffer and its dirty
// rectangles, the terrain renderer, enclosing rectangles, the Z buffer.

#include "isogameview.h"

#include "ge_level.h"
#include "map_support.h"
#include "urectlist.h"
#include "zvrenderdevice.h"

// The rectangle is reset even though the result is false, so a caller doesn't go on with old
// coordinates. out must not be null.
bool IsoGameView::GetMapCellEnclosingRect(int32_t, int32_t, ZVLRect* out) {
  *out = ZVLRect{};
  return false;
}
bool IsoGameView::GetMapCellEnclosingNeighborRect(int32_t, int32_t, ZVLRect* out) {
  *out = ZVLRect{};
  return true;
}
bool IsoGameView::GetMapAreaEnclosingRect(ZVLRect*, ZVLRect*) { return false; }
bool IsoGameView::FillLandscapeBuffer() {
  // Clears the flag that InvalidateLandscapeBuffer() and ReleaseLandscapeBuffer set. Init comes
  // through here, so the flag is 0 once a view has been initialised.
  mLandscapeInvalid = 0;
  return true;
}
void IsoGameView::InvalidateLandscapeBuffer() { mLandscapeInvalid = 1; }
void IsoGameView::InvalidateLandscapeBuffer(GE_Level*) {}
void IsoGameView::InvalidateLandscapeBuffer(Map*) {}
// Hands the rectangle on as it is and leaves mLandscapeInvalid alone, unlike
// InvalidateLandscapeBuffer(), which marks the buffer as a whole.
void IsoGameView::InvalidateLandscapeViewRect(const ZVLRect* rect, int32_t page) { InvalidateViewRect(rect, page); }
void IsoGameView::RefreshLandscapeBuffer() {}
void IsoGameView::DrawMap(ZVLRect*, const ZVLRect*, const ZVLRect*) {}
void IsoGameView::DrawCanopy(ZVOffport*, ZVLRect*, const ZVLRect*, const ZVLRect*) {}
bool IsoGameView::FillLandscapeBuffer(const ZVLRect*) { return true; }
bool IsoGameView::LandscapeBuffering(int32_t) { return false; }
bool IsoGameView::AllocateLandscapeBuffer() { return false; }
// Once released, the buffer counts as invalid until FillLandscapeBuffer() runs again.
void IsoGameView::ReleaseLandscapeBuffer() { mLandscapeInvalid = 1; }
void IsoGameView::InvalidateChangedLandscape() {}
ZVOffport* IsoGameView::GetZBuffer() { return nullptr; }
