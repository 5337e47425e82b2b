// The name generators' saved block over arbitrary bytes: a block header,
// then the manager's record read into the seventeen generators. Every
// generator must then stand inside its list and hand out and decode codes
// without a fault, also for codes taken from the data.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "bstream.h"
#include "ge_iotranslator.h"
#include "namegen_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  NameGeneratorManager* m = NameFuzzManager();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  GEIOTranslatorList list;
  GameUnserializeInfo info(&list, &in);
  if (info.ReadIOHeader() == 0) NameGeneratorManager_Unserialize(&info);
  for (int k = 1; k <= 17; ++k) {
    const uint32_t key = NameFuzzID('N', 'M', k);
    const NameGeneratorIMP* g = m->Find(key)->GetIMP();
    if (g->GetNextName() < 0 || g->GetNextName() >= g->GetNameCount()) __builtin_trap();
    m->DecodeName(m->GetName(key), key);
    if (size >= 4 * static_cast<size_t>(k)) {
      const int32_t stored = static_cast<int32_t>(data[4 * k - 4] | data[4 * k - 3] << 8 | data[4 * k - 2] << 16 |
                                                  static_cast<uint32_t>(data[4 * k - 1]) << 24);
      m->DecodeName(stored, key);
    }
  }
  m->DecodeName(0, ZVMakeID("NM18"));
  return 0;
}
