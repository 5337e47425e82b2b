// The landscape buffer steps both terrain views share.

#include "landscapebuffer.h"

#include "zvapp.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

ZVOffport* LandscapeBuffer_Allocate(int32_t w, int32_t h, URectList** dirty) {
  const ZVOffportManager::ALLOC_OPTIONS saved =
      ZVOffportManager::SetAllocationOptions(ZVOffportManager::ALLOC_SYSTEM);
  ZVOffport* buffer =
      ZVOffportManager::Instance()->AllocateOffport(w, h, glUsePixFormat, ZVOffportManager::TYPE_DEFAULT);
  ZVOffportManager::SetAllocationOptions(saved);
  // An empty view or refused memory leaves an offport without pixels, which
  // nothing may draw into.
  if (buffer && !buffer->GetBasePtr()) {
    buffer->Release();
    buffer = nullptr;
  }
  if (buffer && !*dirty) *dirty = new URectList(0, 0, w, h);
  return buffer;
}

void LandscapeBuffer_Release(ZVOffport** buffer, URectList** dirty) {
  if (*buffer && *buffer != gpSecondaryOffport) (*buffer)->Release();
  *buffer = nullptr;
  delete *dirty;
  *dirty = nullptr;
}

void LandscapeBuffer_AddDirty(URectList* dirty, const ZVLRect* rect, const ZVLRect& visible, int32_t viewX,
                              int32_t viewY, int32_t page) {
  if (!dirty) return;
  ZVLRect r = rect ? *rect : visible;
  if (!ZVRect_Clip(&r, &visible)) return;
  // With the origin at the view position the list stores buffer
  // coordinates.
  dirty->SetOrigin(viewX, viewY);
  dirty->Add(&r, page);
  dirty->SetOrigin(0, 0);
}
