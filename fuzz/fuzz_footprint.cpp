// Footprints come from the rectangles, point arrays and drawn extents of a
// unit's "IMAG" image. The input is one image (ID 1) in a library beside
// four small "TILE" sprites (IDs 0 to 3) its frames may name. The
// isometric footprint manager, with and without a camera, answers its
// rectangles and point arrays for the footprint sets and a few directions
// and kinds, rasterises every polygon it hands out, and a unit description
// showing the image computes all its footprints through it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "flagbitmap.h"
#include "footprintrectmanager.h"
#include "fuzz_home.h"
#include "gamedesc.h"
#include "imag_fuzz_common.h"
#include "isocamera.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvimage.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"

namespace {

const uint32_t kDesc = ZVMakeID("FOOT");

IsoCamera& Camera() {
  static IsoCamera camera(30, 55, 1.0f);
  return camera;
}

void TearDown() {
  gpIsoCamera = nullptr;
  FootprintRectManager::Delete();
  GE_DescManagers_Release();
  ZVLibManager::SetInstance(nullptr);
  ZVBlitter_Shutdown();
}

void SetUpOnce() {
  if (!FuzzMakeHome("fuzz_footprint")) return;
  glUsePixFormat = 3;
  glUsePixDepth = 16;
  ZVBlitter_Init(0, 0);
  ZVLibManager_InitCommonProcessing();
  FootprintRectManager::SetInstance(new IsoFootprintRectManager);
  std::atexit(TearDown);
}

// The rasterising scans every cell of the bounds with four inside tests of
// every point: a huge polygon of many points would take minutes, so the
// target gives up on those (the limit of the cells a side stays reached).
bool Affordable(const ZVImagePointArray& polygon) {
  ZVLRect b;
  polygon.GetBounds(&b);
  const int64_t w = (int64_t{b.right} - b.left) / 16 + 2, h = (int64_t{b.bottom} - b.top) / 16 + 2;
  if (w > FootprintRectManager::kMaxBitmapCells + 2 || h > FootprintRectManager::kMaxBitmapCells + 2) return true;
  return w * h * (polygon.GetCount() + 1) <= (int64_t{1} << 22);
}

void Rasterise(FootprintRectManager* m, ZVImagePointArray& polygon) {
  if (!Affordable(polygon)) return;
  FlagBitmap* bitmap = nullptr;
  m->BitmapFromPointArray(polygon, bitmap);
  if (bitmap && bitmap->bits) {
    int32_t x = 0, y = 0;
    bitmap->FindNearestON(0, 0, &x, &y);
  }
  delete bitmap;
}

void Exercise(FootprintRectManager* m, ZVImage* image) {
  for (uint32_t set : {8u, 208u, 64u, 5u}) {
    for (int32_t d = -1; d < 3; ++d) {
      ZVLRect r;
      m->RectFromIMAG(image, &r, set, d);
      for (auto kind : {ZVImageFrameList::RECT_0, ZVImageFrameList::RECT_1, ZVImageFrameList::RECT_2}) {
        ZVImagePointArray one;
        if (m->PointArrayFromIMAG(image, &one, set, d, kind)) Rasterise(m, one);
      }
    }
    for (auto kind : {ZVImageFrameList::RECT_0, ZVImageFrameList::RECT_1}) {
      ZVImagePointArray* all = nullptr;
      const int32_t n = m->PointArrayFromIMAG(image, &all, set, kind);
      for (int32_t d = 0; d < n && d < 4; ++d) Rasterise(m, all[d]);
      delete[] all;
    }
  }
  ZVLRect r;
  m->RectFromIMAGID(1, &r, 8, 0);
  m->RectFromUnitID(kDesc, &r, 8, 0);
}

// A description showing the image, directionless or not.
void Describe(uint32_t flags) {
  GE_UnitDescManager_Init();
  auto* desc = new GameDescData(kDesc, GEDESC_UNIT, "foot");
  auto* engine = new UnitDesc_Engine;
  engine->mImageID = 1;
  engine->mEngineFlags = flags;
  desc->SetEnginePart(engine);
  gpUnitTypeList->Add(desc);
  engine->GetFootprintRect();
  engine->GetFootprintPathGridRect();
  if (Affordable(engine->GetFootprintPoly())) engine->GetFootprintPolyBitmap();
  const int32_t n = engine->GetDestinationPolyCount();
  for (int32_t i = 0; i < n && i < 4; ++i) engine->GetDestinationPoly(i).GetCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  SetUpOnce();
  ZVLibHeader* lib = FuzzImageLibrary("footprint.vrk", data, size);
  ZVLibManager* lm = ZVLibManager::Instance();
  if (!lib) return 0;
  FootprintRectManager* m = FootprintRectManager::Instance();
  if (ZVImage* image = ZVImage::Load(lib, 1)) {
    for (IsoCamera* camera : {&Camera(), static_cast<IsoCamera*>(nullptr)}) {
      gpIsoCamera = camera;
      Exercise(m, image);
      Describe(0);
      Describe(CommonUnitDesc_Engine::kDirectionless);
    }
    gpIsoCamera = nullptr;
    image->Release(true);
  }
  GE_DescManagers_Release();
  lm->RemoveLibrary(lib);
  return 0;
}
