// Dependency tables come from the game's data files: any bytes must parse
// without reading past the given length, and every key must evaluate
// without a fault, a malformed expression being "not met".
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "zviddependencytable.h"

namespace {

// Met or not by a hash of the operand and its place; some tokens give no
// value, as a quest's difficulty markers do.
void Answer(const ZVIDDependencyList& list, ZVIDDependencyQueue& queue, int32_t index) {
  uint32_t h = list[static_cast<size_t>(index)] * 2654435761u + static_cast<uint32_t>(index);
  h ^= h >> 15;
  if ((h & 6) == 6) return;
  queue.append((h & 1) ? DEP_TRUE : DEP_FALSE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  // The first byte chooses the stop flag ("0" or "1" in the seeds).
  const bool stop = data[0] & 1;
  // Exactly the text's bytes, no zero after them: a read past the length
  // is caught.
  const size_t length = size - 1;
  std::unique_ptr<char[]> text(new char[length ? length : 1]);
  if (length) std::memcpy(text.get(), data + 1, length);

  ZVIDDependencyTable table;
  const uint32_t result = table.UnSerialize_Buffer(length ? text.get() : nullptr,
                                                   static_cast<int32_t>(length), stop);
  if (result != 0 && result != kZVIDDepDataError) __builtin_trap();

  const ZVIDDependencyTable copy(table);
  ZVIDDependencyList work;
  for (const auto& entry : copy.GetTable()) {
    const ZVIDDependencyResult r = copy.CheckDependenciesEx(entry.first, work, Answer);
    if (!r.wellFormed && r.met) __builtin_trap();
    if (work.entries() != entry.second.entries()) __builtin_trap();
    if (table.CheckDependencies(entry.first, work, Answer) != r.met) __builtin_trap();
  }
  return 0;
}
