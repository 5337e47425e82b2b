// Palette files from outside. The first byte picks the type of
// LoadPalette: 1 RIFF, 2 and 3 raw, 4 LBM, 5 PCX; the rest is the file.
#include "picture_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  picfuzz::SetUpOnce();
  BReadStreamSource src = picfuzz::Memory(data + 1, size - 1);
  const int16_t type = static_cast<int16_t>(1 + data[0] % 5);
  ZVPalette* p = LoadPalette(&src, kBRSDescriptor, type);
  if (!p) return 0;
  if (p->GetCount() < 1 || p->GetCount() > 256) __builtin_trap();
  if ((type == 2 || type == 3) && size - 1 < 768) __builtin_trap();
  for (int32_t i = 0; i < p->GetCount(); ++i) p->IndexToRGB(i);
  delete p;
  return 0;
}
