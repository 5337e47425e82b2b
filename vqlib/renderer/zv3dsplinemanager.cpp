#include "zv3dsplinemanager.h"

#include <memory>

#include "bstream.h"
#include "zv3dspline.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

ZV3D_SplineManager* gInstance = nullptr;

}  // namespace

ZV3D_SplineManager* ZV3D_SplineManager::Instance() {
  if (!gInstance) gInstance = new ZV3D_SplineManager;
  return gInstance;
}

void ZV3D_SplineManager::SetInstance(ZV3D_SplineManager* manager) {
  if (manager == gInstance) return;
  delete gInstance;
  gInstance = manager;
}

ZV3D_Spline* ZV3D_SplineManager::GetSpline(uint32_t id) {
  auto* spline = new ZV3D_Spline;
  if (id == 0) return spline;
  ZVLibDataEntry* entry = nullptr;
  std::unique_ptr<ibstream> in(ZVLibManager::Instance()->GetStream(nullptr, kZ3SPType, id, &entry));
  if (!in) return spline;
  // Limit the record to the resource, so list counts are weighed against
  // its own bytes and not the rest of the library file.
  if (entry) in->SetSubStream(0, static_cast<uint32_t>(entry->GetDataSize()), true);
  spline->Unserialize(*in);
  return spline;
}
