// "IMAG" images come from library files. The input is one "IMAG" resource
// (ID 1, any version) in a library beside four small "TILE" sprites (IDs 0
// to 3) that its frames may name. Every image the translator makes is drawn
// and measured for its sets (children included), subsets and frames, its
// slots' sprites fetched, its extra info built (with a 3D reader that
// answers), copied and edited, and written: reading what was written must
// give an image that writes the same bytes.
#include <unistd.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <sstream>
#include <string>

#include "fuzz_home.h"
#include "imag_fuzz_common.h"
#include "bstream.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfilesystem.h"
#include "zvimage.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvoffport.h"
#include "zvsprite.h"

namespace {

ZVOffport*& Surface() {
  static ZVOffport* s = nullptr;
  return s;
}

void TearDown() {
  ZVLibManager::SetInstance(nullptr);
  delete Surface();
  ZVBlitter_Shutdown();
}

void SetUpOnce() {
  if (!FuzzMakeHome("fuzz_imag")) return;
  glUsePixFormat = 3;
  glUsePixDepth = 16;
  ZVBlitter_Init(0, 0);
  ZVLibManager_InitCommonProcessing();
  Surface() = new ZVOffport(64, 48, 3);
  // A 3D reader that answers for every even ID.
  ZVImage_Set3DCountsProc([](ZVLibHeader*, uint32_t id, int32_t* v, int32_t* p) {
    if (id & 1) return false;
    *v = static_cast<int32_t>(id % 97);
    *p = static_cast<int32_t>(id % 89);
    return true;
  });
  std::atexit(TearDown);
}

std::string Written(ZVImage& image) {
  std::ostringstream text;
  obstream out(text);
  if (image.Serialize(out) != 1) __builtin_trap();
  return text.str();
}

void Exercise(ZVImage* image) {
  // Every draw walks all sets, and directory entries may share one set
  // record: a few sets, subsets and frames keep an input within a second.
  const int32_t sets = std::min(image->GetSetCount(), 3);
  for (int32_t i = 0; i < sets; ++i) {
    const uint32_t id = image->GetSetIDIndexed(i);
    const ZVImageSet* set = image->GetSetIndexed(i);
    const int32_t subsets = std::min(set->GetSubSetCount(), 3);
    for (int32_t s = -1; s <= subsets; ++s) {
      for (int32_t f = -1; f < 3; ++f) {
        image->DrawToOffport(id, s, f, 20, 20, nullptr, Surface(), false);
        ZVLRect r;
        image->Get2DEnclosingRect(id, s, f, &r);
        int32_t x = 0, y = 0;
        ZVImageFrameID fid = 0;
        image->Get2DSprite(id, s, f, 0, &x, &y, &fid);
      }
      if (const ZVImageFrameList* list = set->GetFrameList(s)) {
        for (int32_t k = 0; k < 2; ++k)
          if (const ZVImagePointArray* poly = list->GetPointArray(k)) {
            ZVLRect b;
            poly->GetBounds(&b);
            poly->PtInPoly({b.left, b.top});
            poly->PtInPoly({(b.left / 2) + (b.right / 2), (b.top / 2) + (b.bottom / 2)});
          }
      }
    }
    image->GetSetExtraInfo(id);
    image->GetFreeChildIndex(id);
  }
  ZVImageFrameID low, high;
  image->LowHighSpriteTILEID(&low, &high);
  image->PreLoadFrames(true);

  // Written, read back and written again: the same bytes.
  const std::string first = Written(*image);
  ZVMemReadBuf buffer(first.data(), first.size());
  std::istream is(&buffer);
  ibstream in(is);
  ZVImage back(in);
  if (Written(back) != first) __builtin_trap();

  // Editing a copy never reads outside its grids.
  ZVImage copy(*image);
  for (int32_t i = 0; i < std::min(copy.GetSetCount(), 4); ++i) {
    const uint32_t id = copy.GetSetIDIndexed(i);
    const ZVImageFrame value(ZVMakeImageFrameID(2), 1, 1);
    copy.InsertFrame(id, 0, 1, value);
    copy.InsertSubFrame(id, 0, 0, 1, value);
    copy.InsertSubFrame(id, 0, 1, -1, value);
    copy.RemoveSubFrame(id, 0, 0, 0);
    copy.RemoveFrame(id, 0, -1);
    copy.InsertFrameList(id, 1);
    copy.RemoveFrameList(id, 0);
  }
  Written(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  SetUpOnce();
  ZVLibHeader* lib = FuzzImageLibrary("imag.vrk", data, size);
  ZVLibManager* m = ZVLibManager::Instance();
  if (!lib) return 0;
  if (ZVImage* image = ZVImage::Load(lib, 1)) {
    Exercise(image);
    image->Release(true);
  }
  m->RemoveLibrary(lib);
  return 0;
}
