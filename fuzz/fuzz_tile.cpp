// "TILE" sprites and "SPLT" palettes come from library files. The first
// byte picks the form: 0 wraps the rest as one "TILE" resource (ID 1); 1
// takes the rest as a whole library file; 2 puts the first 1032 bytes as
// "SPLT" 2 and the rest as "TILE" 1. Every sprite that loads (plainly, and
// deferred with its pixels fetched later) is drawn with every effect at
// full and half size into 5-6-5, 1-5-5-5 and 8-bit offports at places that
// clip it on each side, looked up, mirrored and back (which must give the
// same bytes), copied and written and read back; small ones also become
// textures. What does not load must leave its entry empty.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_home.h"
#include "bstream.h"
#include "dclip.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfilesystem.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

namespace {

const uint32_t kTILE = ZVMakeID("TILE");
const uint32_t kSPLT = ZVMakeID("SPLT");

struct Surfaces {
  ZVOffport s565{64, 48, 3};
  ZVOffport s1555{40, 30, 2};
  ZVOffport s8{40, 30, 1};
};

Surfaces*& TheSurfaces() {
  static Surfaces* s = nullptr;
  return s;
}

void TearDown() {
  ZVLibManager::SetInstance(nullptr);
  delete TheSurfaces();
  ZVBlitter_Shutdown();
}

// One scratch home folder and one display for the whole run.
void SetUpOnce() {
  if (!FuzzMakeHome("fuzz_tile")) return;
  glUsePixFormat = 3;
  glUsePixDepth = 16;
  ZVBlitter_Init(0, 0);
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
  ZVLibManager_InitCommonProcessing();
  TheSurfaces() = new Surfaces;
  std::atexit(TearDown);
}

std::vector<uint8_t> Bytes(ZVPixSprite* s) {
  const uint8_t* p = s->GetDataPtr();
  return p ? std::vector<uint8_t>(p, p + s->GetDataSize()) : std::vector<uint8_t>();
}

void Exercise(ZVPixSprite* s) {
  const int32_t w = s->GetWidth(), h = s->GetHeight();
  Surfaces& out = *TheSurfaces();
  const int32_t places[][2] = {{10, 10}, {60, 40}, {-w / 2, 5}, {20, -h / 2}, {s->GetHotSpotX(), s->GetHotSpotY()}};
  for (ZVOffport* o : {&out.s565, &out.s1555, &out.s8}) {
    for (int32_t kind : {-1, 0, 1, 5, 7, 8, 9}) {
      for (int32_t scale : {0, 1}) {
        ZVDrawEffect e(kind, kind == 8 ? -3 : 4, nullptr);
        e.scale = scale;
        e.darken = kind == 1;
        e.darkenLevel = 40;
        for (const auto& p : places) s->Draw(o, p[0], p[1], nullptr, &e, kind & 1);
      }
    }
  }
  for (int32_t i = 0; i < 16; ++i) {
    int32_t v = 0;
    GetTilePixelValue(s, (w - 1) * i / 15, (h - 1) * (15 - i) / 15, &v);
    GetTilePixelValue(s, i - 1, h - i, &v);
  }
  const std::vector<uint8_t> before = Bytes(s);
  const int32_t hot = s->GetHotSpotX();
  s->HFlip(!s->IsMirrored());
  s->HFlip(!s->IsMirrored());
  if (Bytes(s) != before || s->GetHotSpotX() != hot) __builtin_trap();

  ZVPixSprite* copy = s->Copy();
  if (!copy) return;
  if (Bytes(copy) != before) __builtin_trap();
  for (int32_t f : {2, 3, 7, 6}) copy->ConvertPixelFormat(f);
  copy->ApplyAlpha(0x80);
  std::ostringstream text;
  obstream writer(text);
  if (!copy->Serialize(writer, false, 0)) __builtin_trap();
  const std::string stored = text.str();
  if (static_cast<int32_t>(stored.size()) != copy->GetSerializedSize()) __builtin_trap();
  std::istringstream in(stored);
  ibstream reader(in);
  ZVPixSprite back(reader, static_cast<int32_t>(stored.size()));
  if (Bytes(&back) != Bytes(copy)) __builtin_trap();
  delete copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  SetUpOnce();
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      ZVLibBuilder b;
      b.AddEntry(kTILE, 1, "fuzz", body);
      if (b.WriteFile("tile.vrk") != 0) return 0;
      break;
    }
    case 1:
      std::ofstream(FuzzHome() + "tile.vrk", std::ios::binary | std::ios::trunc) << body;
      break;
    default: {
      ZVLibBuilder b;
      const size_t split = std::min<size_t>(body.size(), 1032);
      b.AddEntry(kSPLT, 2, "pal", body.substr(0, split));
      b.AddEntry(kTILE, 1, "fuzz", body.substr(split));
      if (b.WriteFile("tile.vrk") != 0) return 0;
      break;
    }
  }
  ZVLibManager* m = ZVLibManager::Instance();
  ZVLibHeader* lib = m->AddLibrary("tile.vrk");
  if (!lib) return 0;
  for (int32_t i = 0; i < 8; ++i) {
    ZVLibDataEntry* e = lib->GetIndexedDataEntry(kTILE, i);
    if (!e) break;
    for (bool deferred : {false, true}) {
      ZVPixSprite* s = ZVSpriteManager::LoadPix(lib, e->ID(), deferred);
      if (!s) {
        if (e->GetData()) __builtin_trap();
        continue;
      }
      Exercise(s);
      const bool small = static_cast<int64_t>(s->GetWidth()) * s->GetHeight() <= 4096;
      m->DisposeDataHandle(s, false);
      if (e->GetData()) __builtin_trap();
      if (small && !deferred) {
        for (uint32_t mode : {4u, 2u, 3u}) {
          auto* o = static_cast<ZVOffport*>(m->GetDataHandle(lib, kTILE, e->ID(), ZVLIB_BY_ID, mode, nullptr));
          if (!o) continue;
          const ZVLRect all{0, 0, 64, 48};
          o->Blit(&TheSurfaces()->s565, &all, &all, nullptr, nullptr, 0);
          m->DisposeDataHandle(o, false);
        }
      }
    }
  }
  for (int32_t i = 0; i < 8; ++i) {
    ZVLibDataEntry* e = lib->GetIndexedDataEntry(kSPLT, i);
    if (!e) break;
    if (ZVPaletteArray* a = ZVSpriteManager::GetPaletteArray(lib, e->ID())) m->DisposeDataHandle(a, false);
  }
  m->RemoveLibrary(lib);
  return 0;
}
