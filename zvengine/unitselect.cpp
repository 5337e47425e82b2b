// Selecting, removing and listing a unit.

#include "ge_level.h"
#include "ge_unit.h"
#include "obj_list.h"
#include "zverror.h"

// With redraw set the unit is invalidated twice: once before the flag changes, so the area it
// covers now is repainted, and again after RecalcRects, because its rectangles may differ once it
// is selected. Without redraw only the flag changes.
void GenUnit::Select(bool select, bool redraw) {
  if (redraw) Invalidate();
  if (select) mObject.mFlags |= GEUNIT_SELECTED;
  else mObject.mFlags &= ~GEUNIT_SELECTED;
  if (redraw) {
    RecalcRects(true);
    Invalidate();
  }
}

void GenUnit::MarkForRemoval() {
  // A second request for a unit already removed is ignored.
  if (IsRemoved()) return;
  if (mObject.mpLevel == nullptr) debugfail(__LINE__, "unitselect");
  mObject.mpLevel->AddToRemoveList(this);
}

void GenUnit::AddToList(uint32_t listID) {
  // A unit that belongs to no level is skipped silently.
  ObjListList* lists = mObject.mpLevel ? mObject.mpLevel->ObjLists() : nullptr;
  if (lists) lists->AddToLists(listID, listID, mObject.mUniqueID, this);
}

void GenUnit::RemoveFromList(uint32_t listID) {
  ObjListList* lists = mObject.mpLevel ? mObject.mpLevel->ObjLists() : nullptr;
  if (lists) lists->RemoveFromLists(listID, listID, mObject.mUniqueID);
}

// The code of these comes with the selection code.
void GenUnit::ToggleSelection() {}
int32_t GenUnit::Mark(int32_t) { return 0; }
void GenUnit::Show(int32_t) {}
void GenUnit::Remove(bool) {}
