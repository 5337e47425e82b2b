#pragma once
// The steps the terrain views (isometric and overhead) take alike on their
// landscape buffer: an offport of the view's size holding rendered terrain,
// with its own dirty list in buffer coordinates (view coordinates minus the
// view position; bounds (0, 0, w, h), origin (0, 0)). The views own both
// and keep the pointers; these functions only do the common work on them.
// Game thread only.

#include <cstdint>

#include "dclip.h"
#include "urectlist.h"
#include "zvrect.h"

class ZVOffport;

// A new w x h buffer in the working pixel format, allocated in system
// memory (the allocation options restored afterwards), and the dirty list
// made when *dirty is null. Null (and no list made) when the manager gives
// no offport with pixels.
ZVOffport* LandscapeBuffer_Allocate(int32_t w, int32_t h, URectList** dirty);

// Releases the buffer unless it is the shared secondary offport, deletes
// the dirty list, and clears both pointers.
void LandscapeBuffer_Release(ZVOffport** buffer, URectList** dirty);

// Adds rect (view coordinates; none: the whole visible area) clipped to
// the visible area to the dirty list's page, stored in buffer coordinates.
void LandscapeBuffer_AddDirty(URectList* dirty, const ZVLRect* rect, const ZVLRect& visible, int32_t viewX,
                              int32_t viewY, int32_t page);

// Brings the buffer up to date for the current draw page: an invalid
// landscape is filled whole (fillAll()) and the page's dirty rectangles
// dropped; otherwise each dirty rectangle in turn becomes the draw clip
// and fillRect(&GLDClipRect) renders it, then the page is emptied.
template <class FillAll, class FillRect>
void LandscapeBuffer_Refresh(bool invalid, URectList* dirty, FillAll fillAll, FillRect fillRect) {
  if (invalid) {
    fillAll();
    if (dirty) dirty->SetCount(gDrawPage, 0);
    return;
  }
  if (!dirty || dirty->GetCount(gDrawPage) == 0) return;
  PushDClip();
  for (int32_t i = 0; i < dirty->GetCount(gDrawPage); ++i) {
    dirty->SetDClipRect(i, gDrawPage);
    const ZVLRect r = GLDClipRect;
    fillRect(&r);
  }
  dirty->SetCount(gDrawPage, 0);
  PopDClip();
}
