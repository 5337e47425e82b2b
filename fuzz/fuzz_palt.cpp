// "PALT" palettes come from library files. The first byte picks the form:
// 0 wraps the rest as one "PALT" resource in a library, 1 takes the rest as
// a whole library file (directory sizes and offsets as they come). Every
// palette that loads is checked and collapsed; what does not load must
// leave its entry empty. Resources shorter than a palette never load.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_home.h"
#include "zvfilesystem.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvpalette.h"

namespace {

const uint32_t kPALT = ZVMakeID("PALT");

void ShutDown() {
  ZVLibManager::SetInstance(nullptr);
}

// One scratch home folder for the whole run, removed when the fuzzer exits.
void SetUpOnce() {
  if (!FuzzMakeHome("fuzz_palt")) return;
  ZVLibManager_InitCommonProcessing();
  std::atexit(ShutDown);
}

void Check(ZVPalette* p) {
  if (p->GetCount() < 0 || p->GetCount() > 256 || p->GetFormat() != ZVPalette::kFormatRGB) __builtin_trap();
  ZVPalette_Tile_Saved_Ver1 saved;
  p->CopyTo(&saved);
  ZVPalette back(&saved);
  for (int32_t i = 0; i < p->GetCount(); ++i)
    if (back.IndexToRGB(i) != p->IndexToRGB(i)) __builtin_trap();
  back.GetTransparencyIndexTable(static_cast<int32_t>(p->IndexToRGB(0) & 31) - 15);
  back.FindColorMatch(1, 2, 3);
  ZVPalette collapsed(p);
  collapsed.CollapseToPixFormat(3);
  for (int32_t i = 0; i < p->GetCount(); ++i)
    if (collapsed.IndexToRGB(i) != (p->IndexToRGB(i) & 0xFFF8FCF8u)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  SetUpOnce();
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    std::ofstream(FuzzHome() + "palt.vrk", std::ios::binary | std::ios::trunc) << body;
  } else {
    ZVLibBuilder b;
    b.AddEntry(kPALT, 1, "fuzz", body);
    if (b.WriteFile("palt.vrk") != 0) return 0;
  }
  ZVLibManager* m = ZVLibManager::Instance();
  ZVLibHeader* lib = m->AddLibrary("palt.vrk");
  if (!lib) return 0;
  for (int32_t i = 0; i < 16; ++i) {
    ZVLibDataEntry* e = lib->GetIndexedDataEntry(kPALT, i);
    if (!e) break;
    // A made-up directory may repeat an ID: the search by ID answers the
    // first such entry, which is the one to check.
    ZVLibDataEntry* got = nullptr;
    auto* p = static_cast<ZVPalette*>(m->GetDataHandle(lib, kPALT, e->ID(), ZVLIB_BY_ID, 1, &got));
    if (p && (!got || got->GetDataSize() < 1032)) __builtin_trap();
    if (!p) {
      if (got && got->GetData()) __builtin_trap();
      continue;
    }
    Check(p);
  }
  m->RemoveLibrary(lib);
  return 0;
}
