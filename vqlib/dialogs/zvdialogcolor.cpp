/*
 * Stores dialog colours by item type, each type with three values: normal at index 0, highlighted
 * at 1, disabled at 2. The list owns its heap-made states, which the map keeps as untyped
 * pointers, so removal and destruction cast them back before deleting.
 */
#include "zvdialogcolor.h"

ZVDialogColorState::ZVDialogColorState(uint32_t normal)
    : mValues{normal, COLOR_DEFAULT_BLACK, COLOR_DEFAULT_BLACK} {}

// The argument order differs from the stored order: disabled comes second here but goes to index
// 2.
ZVDialogColorState::ZVDialogColorState(uint32_t normal, uint32_t disabled, uint32_t highlighted)
    : mValues{normal, highlighted, disabled} {}

ZVDialogColorState::ZVDialogColorState(const uint32_t values[3]) : mValues{values[0], values[1], values[2]} {}

ZVDialogColorState::ZVDialogColorState(int32_t index, uint32_t value)
    : mValues{COLOR_DEFAULT_BLACK, COLOR_DEFAULT_BLACK, COLOR_DEFAULT_BLACK} {
  Set(index, value);
}

bool ZVDialogColorState::Set(int32_t index, uint32_t value) {
  if (index < 0 || index >= kCount) return false;
  mValues[index] = value;
  return true;
}

ZVDialogColorList::~ZVDialogColorList() {
  while (void* p = mStates.Remove()) delete static_cast<ZVDialogColorState*>(p);
}

void ZVDialogColorList::Add(int32_t type, const ZVDialogColorState& state) {
  // Overwriting in place keeps pointers from Find usable.
  if (ZVDialogColorState* s = Find(type)) {
    *s = state;
    return;
  }
  mStates.Add(static_cast<uint32_t>(type), new ZVDialogColorState(state));
}

bool ZVDialogColorList::Add(int32_t type, int32_t index, uint32_t value) {
  // Checked before the lookup, so a bad index never creates an entry.
  if (index < 0 || index >= ZVDialogColorState::kCount) return false;
  if (ZVDialogColorState* s = Find(type)) return s->Set(index, value);
  mStates.Add(static_cast<uint32_t>(type), new ZVDialogColorState(index, value));
  return true;
}

void ZVDialogColorList::Remove(int32_t type) {
  delete static_cast<ZVDialogColorState*>(mStates.Remove(static_cast<uint32_t>(type)));
}

ZVDialogColorState* ZVDialogColorList::Find(int32_t type) const {
  return static_cast<ZVDialogColorState*>(mStates.Find(static_cast<uint32_t>(type)));
}

uint32_t ZVDialogColorList::Find(int32_t type, int32_t index) const {
  const ZVDialogColorState* s = Find(type);
  return s ? s->Get(index) : COLOR_INVALID;
}

// Merges: types found only in this list stay, shared ones take the other's values.
void ZVDialogColorList::Copy(const ZVDialogColorList& other) {
  if (&other == this) return;
  uint32_t id;
  void* data;
  for (int32_t i = 0; other.mStates.GetIndexed(i, &id, &data); ++i)
    Add(static_cast<int32_t>(id), *static_cast<ZVDialogColorState*>(data));
}
