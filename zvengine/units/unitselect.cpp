// Selecting, removing and listing a unit.

#include "ge_level.h"
#include "ge_unit.h"
#include "obj_list.h"
#include "zverror.h"

// Flips a unit's selected, marked and hidden flags, and passes list membership and removal on to
// the unit's level. A selection redraw invalidates before and after the rectangles are recomputed,
// so the old and the new area are both repainted.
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
  if (IsRemoved()) return;
  if (mObject.mpLevel == nullptr) debugfail(__LINE__, "unitselect");
  mObject.mpLevel->AddToRemoveList(this);
}

void GenUnit::AddToList(uint32_t listID) {
  ObjListList* lists = mObject.mpLevel ? mObject.mpLevel->ObjLists() : nullptr;
  // The identifier is passed as both ends of a list range, so exactly one list is addressed.
  if (lists) lists->AddToLists(listID, listID, mObject.mUniqueID, this);
}

void GenUnit::RemoveFromList(uint32_t listID) {
  ObjListList* lists = mObject.mpLevel ? mObject.mpLevel->ObjLists() : nullptr;
  if (lists) lists->RemoveFromLists(listID, listID, mObject.mUniqueID);
}

void GenUnit::ToggleSelection() {
  Invalidate();
  mObject.mFlags ^= GEUNIT_SELECTED;
  RecalcRects(true);
  Invalidate();
}

int32_t GenUnit::Mark(int32_t mark) {
  if (mark != 0) mObject.mFlags |= GEUNIT_MARKED;
  else mObject.mFlags &= ~GEUNIT_MARKED;
  // Yields the masked flag bit, not the argument: test it against zero.
  return static_cast<int32_t>(mObject.mFlags & GEUNIT_MARKED);
}

// Attached units (container type 1) are shown and hidden with their
// carrier, whatever state each one is in.
void GenUnit::Show(int32_t show) {
  const bool hidden = (mObject.mFlags & GEUNIT_HIDDEN) != 0;
  // The XOR below is right only when the state differs: show = 1 on a visible unit would hide it.
  if (show != 0 ? hidden : !hidden) {
    mObject.mFlags ^= GEUNIT_HIDDEN;
    // Makes the next UpdateVisibilityPercentage recompute instead of returning early.
    mDirtyBits |= 1;
    Invalidate();
  }
  UnitContainer* attached = mContainers.FindListPtr(1);
  if (attached == nullptr) return;
  // Recurses even when this unit's own flag did not change.
  for (UnitContainerEntry* e = attached->Begin(); e != attached->End(); ++e)
    if (!e->IsIDForm() && e->GetUnit() != nullptr) e->GetUnit()->Show(show);
}

// The only removal is deferred to the end of the tick.
void GenUnit::Remove(bool deferred) {
  if (!deferred) debugfail(__LINE__, "unitselect");
  MarkForRemoval();
}
