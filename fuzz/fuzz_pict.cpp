// "PICT" resources: a picture type and a picture file's bytes inside a
// library, loaded through the translator and handed back. What does not
// load must leave its entry empty.
#include <fstream>

#include "picture_fuzz_common.h"

namespace {
const uint32_t kPICT = ZVMakeID("PICT");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  if (size >= 4 && !picfuzz::Fits(static_cast<int32_t>(ZVGetLE32(data)), data + 4, size - 4)) return 0;
  picfuzz::SetUpOnce();
  ZVLibManager_InitCommonProcessing();
  InitGLPict();
  ZVLibBuilder b;
  b.AddEntry(kPICT, 1, "fuzz", data, size);
  b.AddEntry(ZVMakeID("STRT"), 2, "after", "trailing resource bytes", 23);
  if (b.WriteFile("pict.vrk") != 0) return 0;
  ZVLibManager* m = ZVLibManager::Instance();
  ZVLibHeader* lib = m->AddLibrary("pict.vrk");
  if (!lib) __builtin_trap();
  ZVPict* p = ZVPictManager::LoadPicture(lib, 1);
  ZVLibDataEntry* e = lib->FindDataEntry(kPICT, 1u, ZVLIB_BY_ID);
  if (!p) {
    if (!e || e->GetData()) __builtin_trap();
  } else {
    if (p->GetLibEntry() != e || e->GetData() != p) __builtin_trap();
    picfuzz::Check(p);
    p->Release();
    if (e->GetData()) __builtin_trap();
  }
  ZVLibManager::SetInstance(nullptr);
  ShutdownGLPict();
  return 0;
}
