#include "ge_interface.h"

#include <vector>

#include "dclip.h"
#include "ge_cursor.h"
#include "ge_globaldata.h"
#include "ge_playdata.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvcursor.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvttipmanager.h"

namespace {

// The interface made last: the answer until the engine's global data
// exists (and while it makes its own).
GE_Interface* sLastInterface = nullptr;

// The rectangles of one page of a list, taken before drawing: drawing may
// queue new ones, which wait for the next frame.
void Snapshot(const URectList* list, int32_t page, std::vector<ZVLRect>* out) {
  out->clear();
  if (!list) return;
  for (int32_t i = 0; i < list->GetCount(page); ++i)
    if (const ZVLRect* r = list->GetRect(i, page)) out->push_back(*r);
}

}  // namespace

GE_Interface* GE_GetInterface() {
  if (gpZVEngineGlobalData && gpZVEngineGlobalData->Interface()) return gpZVEngineGlobalData->Interface();
  return sLastInterface;
}

// ---- the interface

GE_Interface::GE_Interface() {
  const uint32_t options = ZVDialogManager::Instance()->GetOptions();
  auto* manager = new GE_ZVDialogManager(options, gPlayOffport);
  ZVDialogManager::SetInstance(manager);
  manager->SetOptions(MGR_OPT_COPY_TO_PRIMARY | MGR_OPT_POLL_CD_AUDIO);
  URectList* list = manager->GetUpdateRectList();
  list->SetMax(0, 0, gPlayWidth, gPlayHeight);
  list->SetOrigin(0, 0);
  ZVCursor::Instance()->SetCallback(GE_CursorHook, 0);
  sLastInterface = this;
}

GE_Interface::~GE_Interface() {
  if (gpZVCursor) gpZVCursor->SetCallback(nullptr, 0);
  if (sLastInterface == this) sLastInterface = nullptr;
}

void GE_Interface::Invalidate(const ZVLRect* rect, int32_t list) {
  ZVDialogManager::Instance()->GetUpdateRectList()->Add(rect, list);
}

void GE_Interface::Invalidate(const URectList* other) {
  if (other) ZVDialogManager::Instance()->GetUpdateRectList()->Add(other, 0, 0);
}

URectList* GE_Interface::GetUpdateRects() { return ZVDialogManager::Instance()->GetUpdateRectList(); }

int32_t GE_CursorHook(uint32_t, int32_t code, int32_t, int32_t, const ZVLRect* rect) {
  if (code != kZVCursorNotifyRemove) return 0;
  // Without an interface the area must not be lost: answering 0 sends it
  // to the process-wide dirty rectangles.
  GE_Interface* gi = GE_GetInterface();
  if (!gi) return 0;
  gi->Invalidate(rect, gDrawPage);
  return 1;
}

void GEInterface_CopyToPrimary(ZVOffport* source, const ZVLRect* sourceRect, const ZVLRect* targetRect,
                               int32_t mode, const ZVLRect* clip) {
  if (!source || !gpPrimaryOffport || source == gpPrimaryOffport) return;
  // A cursor drawing from its own thread is not in the play picture: it is
  // put there for the copy and taken out again.
  const bool bracket = ZVCursorDraw::IsThreaded() && gpZVCursor && source == gPlayOffport;
  ZVOffport* under = nullptr;
  ZVLRect underRect{};
  if (bracket) gpZVCursor->DrawToOffport(source, sourceRect, &under, &underRect);
  source->Blit(gpPrimaryOffport, sourceRect, targetRect, clip, clip, mode);
  if (bracket) {
    if (under) {
      const ZVLRect from{0, 0, underRect.right - underRect.left, underRect.bottom - underRect.top};
      under->Blit(gPlayOffport, &from, &underRect, nullptr, nullptr, 0);
    }
    gpZVCursor->CopyEraseBits(gPlayOffport, nullptr);
  }
}

// ---- the manager

int32_t GE_ZVDialogManager::SetCursor() {
  GE_Cursor::Instance()->SetToTemplate(GetCursorID(), false);
  return 1;
}

void GE_ZVDialogManager::DrawBackgroundDarken(ZVDialog* dialog, int32_t level) {
  if (Count() > 1) ZVDialogManager::DrawBackgroundDarken(dialog, level);
}

void GE_ZVDialogManager::Update() {
  ZVOffport* offport = GetOffport();
  const bool pushed = offport && ZVOffportManager::Push(offport);
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Poll();
  GE_Cursor::Instance()->UpdateCursor();

  URectList* updates = GetUpdateRectList();
  const URectList* overlay = GetOverlayRectList();
  const int32_t page = gDrawPage;
  std::vector<ZVLRect> rects;
  if (overlay && overlay->GetCount(page) > 0 && updates) {
    // Overlay areas belong to someone else: they are copied but not drawn.
    URectList drawn(*updates);
    drawn.Remove(overlay, page);
    Snapshot(&drawn, page, &rects);
  } else {
    Snapshot(updates, page, &rects);
  }

  PushDClip();
  for (size_t i = rects.size(); i-- > 0;) {
    SetDClip(&rects[i]);
    DrawBackdrop(rects[i]);
    Draw();
  }

  const bool cursorDrawn = gpZVCursor && !ZVCursorDraw::IsThreaded() && ZVCursor::IsActive() &&
                           ZVCursor::IsVisible() > 0 && gpZVCursor->GetImage() && gPlayOffport;
  if (cursorDrawn) {
    gpZVCursor->CopyEraseBits(nullptr, nullptr);
    ZVLRect bounds{};
    gPlayOffport->GetBoundsRect(&bounds);
    ZVOffport* under = nullptr;
    ZVLRect underRect{};
    gpZVCursor->DrawToOffport(gPlayOffport, &bounds, &under, &underRect);
    ZVLRect r{};
    gpZVCursor->GetRect(&r);
    if (updates) updates->Add(&r, page);
  }

  if (updates && updates->GetCount(page) > 0 && offport && TestOptions(MGR_OPT_COPY_TO_PRIMARY)) {
    Snapshot(updates, page, &rects);
    for (size_t i = rects.size(); i-- > 0;) {
      SetDClip(&rects[i]);
      GEInterface_CopyToPrimary(offport, &rects[i], &rects[i], 0, &GLDClipRect);
    }
  }

  if (cursorDrawn) gpZVCursor->Erase();
  PopDClip();
  if (updates && OwnUpdateRects()) updates->SetCount(page, 0);
  if (pushed) ZVOffportManager::Pop();
}
