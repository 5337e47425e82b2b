// TGA files from outside through the picture manager's scan callback.
#include "picture_fuzz_common.h"
#include "zvtga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18) || !picfuzz::Fits(kZVPictTGA, data, size)) return 0;
  picfuzz::SetUpOnce();
  BReadStreamSource src = picfuzz::Memory(data, size);
  ZVPict* p = ZVPictManager::LoadPicture(&src, kBRSDescriptor, kZVPictTGA);
  if (!p) return 0;
  picfuzz::Check(p);
  delete p;
  return 0;
}
