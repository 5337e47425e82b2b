// A unit's container records come with saved games. Any bytes must be
// refused with a non-zero result or taken: what is taken names only units
// the level knows, in pointer form, and writes a record that reads back
// the same.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "obj_container.h"
#include "unitcontainers_fuzz_common.h"

namespace {

using unitcontainers_fuzz::FewUnitsLevel;

void CheckPointerForm(FewUnitsLevel& level, UnitContainerList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    UnitContainer* c = (*list.GetContainers())[i];
    if (c->GetOwner() && level.FindUnitID(c->GetOwner()->GetID()) != c->GetOwner()) __builtin_trap();
    for (const UnitContainerEntry& e : c->GetEntries()) {
      if (e.IsIDForm() || !e.GetUnit()) __builtin_trap();
      if (level.FindUnitID(e.GetUnit()->GetID()) != e.GetUnit()) __builtin_trap();
    }
  }
}

bool Same(UnitContainerList& a, UnitContainerList& b) {
  if (a.Count() != b.Count()) return false;
  for (int32_t i = 0; i < a.Count(); ++i) {
    UnitContainer* x = (*a.GetContainers())[i];
    UnitContainer* y = (*b.GetContainers())[i];
    if (x->GetType() != y->GetType() || x->GetOwner() != y->GetOwner() || x->Count() != y->Count()) return false;
    for (int32_t k = 0; k < x->Count(); ++k) {
      if (x->GetEntries()[k].GetUnit() != y->GetEntries()[k].GetUnit()) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  FewUnitsLevel level;
  UnitContainerList list;
  ZVMemReadBuf buffer(data, size);
  std::istream stream(&buffer);
  ibstream in(stream);
  const int32_t result = list.Read(&level, in);
  CheckPointerForm(level, list);
  if (result == 0) {
    std::ostringstream os;
    obstream out(os);
    if (list.Write(&level, out) != 0) __builtin_trap();
    CheckPointerForm(level, list);
    const std::string bytes = os.str();
    ZVMemReadBuf again(bytes.data(), bytes.size());
    std::istream stream2(&again);
    ibstream in2(stream2);
    UnitContainerList copy;
    if (copy.Read(&level, in2) != 0 || !Same(list, copy)) __builtin_trap();
  }
  return 0;
}
