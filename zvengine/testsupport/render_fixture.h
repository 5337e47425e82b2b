#pragma once
// A render device for tests: it keeps a copy of every triangle it is handed
// (its three vertices as they were at the call, since the software device
// sorts the pointers in place), the clip rectangles, viewport calls and
// primitive brackets, can refuse a target offport and reports whatever base
// device type the test sets. Installed with InstallRecordingDevice, which
// puts the previous device back when the guard goes.

#include <array>
#include <cstdint>
#include <vector>

#include "isogameview.h"
#include "zvrenderdevice.h"
#include "zvshader.h"

namespace rendertest {

struct RecordedTriangle {
  uint32_t flags = 0;
  ZVOffport* texture = nullptr;
  uint32_t colour = 0;
  std::array<ShaderVertex, 3> v{};
  ZVOffport* target = nullptr;  // the device's target when it was drawn
};

class RecordingRenderDevice : public ZVRenderDevice {
 public:
  void GetScreenRect(ZVLRect* out) override { *out = mClipRect; }
  void BeginPrimitives() override { ++begins; }
  void EndPrimitives() override { ++ends; }
  void RenderTriangle(ShaderTriangle* t) override {
    RecordedTriangle r;
    r.flags = t->flags;
    r.texture = t->texture;
    r.colour = t->colour;
    for (int i = 0; i < 3; ++i) r.v[i] = *t->vertex[i];
    r.target = target;
    triangles.push_back(r);
  }
  void SetClipRect(const ZVLRect* rect) override {
    ZVRenderDevice::SetClipRect(rect);
    clips.push_back(*rect);
  }
  void ClearBackBuffer() override {}
  void ClearZBuffer() override {}
  void FlipBuffers() override {}
  void* AddViewport(_Zv3DViewPortDesc& desc) override {
    viewportDescs.push_back(desc);
    return &viewportToken;
  }
  void SetViewport(void** handle) override { viewportsSet.push_back(handle ? *handle : nullptr); }
  void DeleteViewport(void** handle) override {
    viewportsDeleted.push_back(*handle);
    *handle = nullptr;
  }
  void SetSamplingMode(ZVRendererSamplingMode) override {}
  ZVRendererSamplingMode GetSamplingMode() override { return ZVRendererSamplingMode{}; }
  ZVOffport* GetTargetOffport() override { return target; }
  int32_t SetTargetOffport(ZVOffport* t) override {
    targetsAsked.push_back(t);
    if (refuseTargets) return 0;
    target = t;
    return 1;
  }
  int32_t GetBaseDeviceType() override { return baseType; }
  int32_t IsAccelerated() override { return 0; }
  int32_t IsFullScreen() override { return 0; }
  int32_t GetPreferredSortAlgorithm() override { return 0; }

  void Forget() {
    triangles.clear();
    clips.clear();
    viewportsSet.clear();
    targetsAsked.clear();
    begins = ends = 0;
  }

  int32_t baseType = 0;
  bool refuseTargets = false;
  ZVOffport* target = nullptr;
  int32_t begins = 0, ends = 0;
  int viewportToken = 0;  // its address is the one viewport handle
  std::vector<RecordedTriangle> triangles;
  std::vector<ZVLRect> clips;
  std::vector<_Zv3DViewPortDesc> viewportDescs;
  std::vector<void*> viewportsSet;
  std::vector<void*> viewportsDeleted;
  std::vector<ZVOffport*> targetsAsked;
};

// Installs a recording device as gpRenderDevice for the guard's lifetime.
// The device is the guard's; gpRenderDevice goes back to what it was.
class InstallRecordingDevice {
 public:
  InstallRecordingDevice() : mPrevious(gpRenderDevice) { gpRenderDevice = &device; }
  ~InstallRecordingDevice() { gpRenderDevice = mPrevious; }
  InstallRecordingDevice(const InstallRecordingDevice&) = delete;
  InstallRecordingDevice& operator=(const InstallRecordingDevice&) = delete;

  RecordingRenderDevice device;

 private:
  ZVRenderDevice* mPrevious;
};

}  // namespace rendertest
