// ILBM and PBM files from outside: the picture through the scan callback,
// and the colour map alone.
#include "picture_fuzz_common.h"
#include "zvlbm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  picfuzz::SetUpOnce();
  BReadStreamSource src = picfuzz::Memory(data, size);
  if (ZVPict* p = ZVPictManager::LoadPicture(&src, kBRSDescriptor, kZVPictLBM)) {
    picfuzz::Check(p);
    if (p->GetWidth() > kLBMMaxRowBytes || !p->GetOffport()->GetPalette()) __builtin_trap();
    delete p;
  }
  if (ZVPalette* pal = ReadLBMPalette(&src, kBRSDescriptor)) delete pal;
  return 0;
}
