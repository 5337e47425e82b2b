// Library directories come from data files: any bytes must be refused or
// read without a fault, and what was read must look up, write and read
// again to the same directory.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvlib.h"

namespace {

// The lookups as the directory defines them: the entry nearest the end.
ZVLibDataEntry* Scan(const ZVLibTypeEntry* t, const uint32_t* id, const char* name) {
  for (int32_t i = t->GetEntryCount() - 1; i >= 0; --i) {
    ZVLibDataEntry* e = t->GetEntry(i);
    if ((!id || e->ID() == *id) && (!name || e->IsNameEQU(name))) return e;
  }
  return nullptr;
}

// The indexes against the scan for the first entries of a type.
void CheckLookups(const ZVLibTypeEntry* t) {
  const bool flag = (t->GetFlags() & kZVLibIndexFlag) != 0;
  for (int32_t j = 0; j < t->GetEntryCount() && j < 64; ++j) {
    const ZVLibDataEntry* e = t->GetEntry(j);
    const uint32_t id = e->ID();
    const char* name = e->Name() ? e->Name() : "";
    if (!(flag && (id >> 24) == 0) && t->FindDataEntryID(id) != Scan(t, &id, nullptr)) __builtin_trap();
    if (t->FindDataEntryByName(name) != Scan(t, nullptr, name)) __builtin_trap();
    ZVExID x;
    e->GetID(&x);
    if (!(flag && (id >> 24) == 0) && t->FindDataEntryByExID(x) != Scan(t, &id, x.name)) __builtin_trap();
  }
}

}  // namespace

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

  // Identifiers and names changed after the indexes were built move their
  // slots: the lookups still agree with the scan. The last bytes of the
  // input pick the changes.
  for (int32_t i = 0; i < lib.GetTypeCount(); ++i) {
    ZVLibTypeEntry* t = lib.GetTypeEntry(i);
    CheckLookups(t);
    const int32_t n = t->GetEntryCount();
    for (size_t k = 0; n > 0 && k < 8 && k * 2 + 1 < size; ++k) {
      const uint8_t pick = data[size - 1 - 2 * k], value = data[size - 2 - 2 * k];
      ZVLibDataEntry* e = t->GetEntry(pick % n);
      if (value & 1) {
        e->SetID(t->GetEntry(value % n)->ID());
      } else {
        const ZVLibDataEntry* other = t->GetEntry(value % n);
        e->SetName(other->Name());
      }
    }
    CheckLookups(t);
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
