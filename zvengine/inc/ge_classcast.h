#pragma once
// GE_ClassCast: dynamic_cast with its answer kept per dynamic class. The
// views and unit images ask "is this unit an iso unit" for every unit of
// every frame, and a level holds only a few classes, so the first classes
// seen keep their answer and the rest take the plain cast. Game thread
// only (the table is a function static without a lock).
//
// The kept answer is safe to reuse: a dynamic class either has To as its
// one public base (the static_cast then lands where dynamic_cast would) or
// not at all; a virtual base would not compile.

#include <cstddef>
#include <type_traits>
#include <typeinfo>

template <class To, class From>
To* GE_ClassCast(From* p) {
  static_assert(std::is_base_of_v<From, To>);
  if (p == nullptr) return nullptr;
  struct Seen {
    const std::type_info* type;
    bool is;
  };
  static Seen seen[16];
  static size_t count = 0;
  const std::type_info* type = &typeid(*p);
  for (size_t i = 0; i < count; ++i)
    if (seen[i].type == type) return seen[i].is ? static_cast<To*>(p) : nullptr;
  To* to = dynamic_cast<To*>(p);
  if (count < std::size(seen)) seen[count++] = {type, to != nullptr};
  return to;
}
