// FLIC files from outside: the first frame, then a few frames by number
// (forwards, backwards, past the end), never a fault or a hang.
#include "picture_fuzz_common.h"
#include "zvflic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18) || !picfuzz::Fits(kZVPictFLC, data, size)) return 0;
  picfuzz::SetUpOnce();
  BReadStreamSource src = picfuzz::Memory(data, size);
  ZVPict* p = ZVPictManager::LoadPicture(&src, kBRSDescriptor, kZVPictFLC);
  if (!p) return 0;
  picfuzz::Check(p);
  int32_t current = 0;
  const int32_t frames = p->GetFrame(&current);
  if (current != 0) __builtin_trap();
  const int32_t asks[] = {frames - 1, 1, 0, frames, 3};
  for (int32_t n : asks) p->DrawFrame(n);
  delete p;
  return 0;
}
