// PCX files from outside: the picture through the scan callback and the
// palette alone.
#include "picture_fuzz_common.h"
#include "zvpcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18) || !picfuzz::Fits(kZVPictPCX, data, size)) return 0;
  picfuzz::SetUpOnce();
  BReadStreamSource src = picfuzz::Memory(data, size);
  if (ZVPict* p = ZVPictManager::LoadPicture(&src, kBRSDescriptor, kZVPictPCX)) {
    picfuzz::Check(p);
    delete p;
  }
  if (ZVPalette* pal = ReadPCXPalette(&src, kBRSDescriptor)) {
    if (pal->GetCount() != 256) __builtin_trap();
    delete pal;
  }
  return 0;
}
