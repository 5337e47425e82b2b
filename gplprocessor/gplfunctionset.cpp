/*
 * Maps script names to heap-allocated scripts paired with their return types. The set owns the
 * scripts and deletes them when destroyed, so a pointer from GetScript must not outlive it.
 */
#include "gplfunctionset.h"

#include "gplinterpreterutility.h"
#include "zverror.h"

GplFunctionSet::~GplFunctionSet() {
  for (auto& entry : mEntries) delete entry.second.first;
}

void GplFunctionSet::RegisterFunction(const ZVString& name, GplNativeFunction native, GplTypeID resultType,
                                      GplTapeMachine* machine, GplTapeStore* tape) {
  // The interpreter takes its frames from the machine, so such a script cannot be registered
  // without one.
  if (native == GplInterpreterUtility::function) ZV_CHECK(machine != nullptr && tape != nullptr);
  if (IsValidScriptName(name)) return;
  mEntries.emplace(name, Entry(new GplScript(name, native, tape, machine), resultType));
}

GplScript* GplFunctionSet::GetScript(const ZVString& name) const {
  const auto it = mEntries.find(name);
  return it == mEntries.end() ? nullptr : it->second.first;
}

GplTypeID GplFunctionSet::GetScriptReturnType(const ZVString& name) const {
  const auto it = mEntries.find(name);
  return it == mEntries.end() ? UNKNOWTYPE : it->second.second;
}

void GplFunctionSet::ClearStoredTapes() {
  for (auto& entry : mEntries) entry.second.first->ClearTapeStore();
}
