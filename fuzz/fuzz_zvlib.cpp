// Library directories come from data files: any bytes must be refused or
// read without a fault, and what was read must look up, write and read
// again to the same directory.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ZVLibHeader lib;
  if (lib.UnserializeMemory(data, size) != 0) {
    if (lib.GetTypeCount() != 0) __builtin_trap();
    return 0;
  }
  int32_t entries = 0;
  for (int32_t i = 0; i < lib.GetTypeCount(); ++i) {
    ZVLibTypeEntry* t = lib.GetTypeEntry(i);
    entries += t->GetEntryCount();
    for (int32_t j = 0; j < t->GetEntryCount() && j < 64; ++j) {
      ZVLibDataEntry* e = t->GetEntry(j);
      if (static_cast<int64_t>(e->GetDataOffset()) + e->GetDataSize() > static_cast<int64_t>(size)) __builtin_trap();
      // Without the index flag every stored ID finds an entry with that ID.
      const bool positional = (t->GetFlags() & kZVLibIndexFlag) && (e->ID() >> 24) == 0;
      ZVLibDataEntry* found = lib.FindDataEntry(t, e->ID(), ZVLIB_BY_ID);
      if (!positional && (!found || found->ID() != e->ID())) __builtin_trap();
      if (e->Name() && !lib.FindDataEntry(t, e->Name(), ZVLIB_BY_NAME)) __builtin_trap();
      ZVExID x;
      e->GetID(&x);
      lib.FindDataEntry(t, &x, ZVLIB_BY_EXID);
    }
  }

  std::ostringstream os;
  {
    obstream out(os);
    if (!lib.Serialize(out)) __builtin_trap();
  }
  // The rewritten directory has no data behind it: pad to the old size so
  // the offsets still lie inside.
  std::string image = os.str();
  if (image.size() < size) image.append(size - image.size(), '\0');
  ZVLibHeader again;
  if (again.UnserializeMemory(image.data(), image.size()) != 0) __builtin_trap();
  if (again.GetTypeCount() != lib.GetTypeCount()) __builtin_trap();
  int32_t entries2 = 0;
  for (int32_t i = 0; i < again.GetTypeCount(); ++i) entries2 += again.GetTypeEntry(i)->GetEntryCount();
  if (entries2 != entries) __builtin_trap();
  return 0;
}
