#pragma once
// The make-on-first-use and replace steps of the engine's singletons, each
// kept in a pointer slot of its own.

#include <utility>

template <typename T>
T* MadeOnFirstUse(T*& slot) {
  if (!slot) slot = new T;
  return slot;
}

// Deletes the current object (unless it is the one given) and installs the
// given one. The slot is cleared before the delete, so a dying object is
// never reached as the singleton from its own destructor.
template <typename T>
void Replace(T*& slot, T* with) {
  if (with == slot) return;
  delete std::exchange(slot, nullptr);
  slot = with;
}
