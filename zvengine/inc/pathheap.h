#pragma once
// The binary heap of the path searches (the A* open list and the position
// finder's candidates). Lock-step play needs every machine to break ties
// the same way, so the heap's moves are fixed here rather than left to a
// library heap: push rises while the parent comes after the node; pop fills
// the hole from the top down, taking the right child unless the left one
// strictly comes first, then places the last element by the push's rule.
//
// After(a, b) is true when a must come after b. Plain functions over a
// vector of entries: node pointers, or small values that carry their key
// beside the node so the moves read no node (== finds an entry); no
// ownership.

#include <cstddef>
#include <vector>

namespace pathheap {

// Places v from index i upward, never above index top.
template <typename E, typename After>
void RiseFrom(std::vector<E>& a, size_t i, size_t top, E v, After after) {
  while (i > top) {
    const size_t parent = (i - 1) / 2;
    if (parent < top || !after(a[parent], v)) break;
    a[i] = a[parent];
    i = parent;
  }
  a[i] = v;
}

template <typename E, typename After>
void Push(std::vector<E>& a, E node, After after) {
  a.push_back(node);
  RiseFrom(a, a.size() - 1, 0, node, after);
}

// Re-places v from a hole at index i: down to a leaf, then up, never above i.
template <typename E, typename After>
void SiftFrom(std::vector<E>& a, size_t i, E v, After after) {
  const size_t top = i;
  const size_t n = a.size();
  // While both children exist the choice is a select, not a branch: which
  // child wins is a coin toss to the branch predictor.
  while (2 * i + 2 < n) {
    const size_t left = 2 * i + 1;
    // The right child unless the left one strictly comes first.
    const size_t child = left + static_cast<size_t>(!after(a[left + 1], a[left]));
    a[i] = a[child];
    i = child;
  }
  if (2 * i + 1 < n) {  // a left child alone
    a[i] = a[2 * i + 1];
    i = 2 * i + 1;
  }
  RiseFrom(a, i, top, v, after);
}

// The first entry, taken off; a value-initialised one (null) when empty.
template <typename E, typename After>
E Pop(std::vector<E>& a, After after) {
  if (a.empty()) return E{};
  E first = a.front();
  E last = a.back();
  a.pop_back();
  if (!a.empty()) SiftFrom(a, 0, last, after);
  return first;
}

// Takes the node out (linear search), closes the gap and rebuilds the heap
// from the last parent down. False when the node is not there.
template <typename E, typename After>
bool Remove(std::vector<E>& a, const E& node, After after) {
  size_t i = 0;
  while (i < a.size() && !(a[i] == node)) ++i;
  if (i == a.size()) return false;
  a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
  if (a.size() >= 2)
    for (size_t k = (a.size() - 2) / 2 + 1; k-- > 0;) SiftFrom(a, k, a[k], after);
  return true;
}

}  // namespace pathheap
