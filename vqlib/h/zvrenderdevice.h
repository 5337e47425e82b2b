#pragma once
// The render device: the engine's view of a 3D rasteriser with a front
// surface (the primary offport), a back buffer it draws into (the target)
// and an optional z-buffer. ZVSoftwareRenderDevice, the only one, draws its
// triangles with the software shaders (zvshader.h) clipped to the device's
// clip rectangle; viewports and sampling modes mean nothing to it.
//
// Drawing: BeginPrimitives, any number of RenderTriangle, EndPrimitives,
// with SetClipRect set for the region first.
//
// Ownership: the device keeps pointers to its offports and owns none of
// them. The engine installs one device and deletes it through the virtual
// destructor. Drawing thread only.

#include <cstdint>

#include "zvrect.h"

class ZVOffport;
struct ShaderTriangle;

// A viewport description: its rectangle, the float range mapped onto it
// and the depth range. The software device does not read it.
struct _Zv3DViewPortDesc {
  int32_t left = 0, top = 0, width = 0, height = 0;
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  float minZ = 0.0f, maxZ = 0.0f;
};

// Sampling modes are the device's own numbers; the software device ignores
// them and answers 0.
enum ZVRendererSamplingMode : int32_t {};

class ZVRenderDevice {
 public:
  virtual ~ZVRenderDevice() = default;
  // Copies the rectangle (right and bottom exclusive).
  virtual void SetClipRect(const ZVLRect* rect) { mClipRect = *rect; }
  const ZVLRect& GetClipRect() const { return mClipRect; }

  virtual void GetScreenRect(ZVLRect* out) = 0;
  virtual void BeginPrimitives() = 0;
  virtual void EndPrimitives() = 0;
  virtual void RenderTriangle(ShaderTriangle* triangle) = 0;
  virtual void ClearBackBuffer() = 0;
  virtual void ClearZBuffer() = 0;
  virtual void FlipBuffers() = 0;
  virtual void* AddViewport(_Zv3DViewPortDesc& desc) = 0;
  virtual void SetViewport(void** handle) = 0;
  virtual void DeleteViewport(void** handle) = 0;
  virtual void SetSamplingMode(ZVRendererSamplingMode mode) = 0;
  virtual ZVRendererSamplingMode GetSamplingMode() = 0;
  virtual ZVOffport* GetTargetOffport() = 0;
  virtual int32_t SetTargetOffport(ZVOffport* target) = 0;
  virtual int32_t GetBaseDeviceType() = 0;
  virtual int32_t IsAccelerated() = 0;
  virtual int32_t IsFullScreen() = 0;
  virtual int32_t GetPreferredSortAlgorithm() = 0;

 protected:
  ZVLRect mClipRect;
};

class ZVSoftwareRenderDevice : public ZVRenderDevice {
 public:
  // Any of the three may be null. The clip rectangle becomes the target's
  // bounds, or all zero without a target (every triangle is then rejected).
  ZVSoftwareRenderDevice(ZVOffport* primary, ZVOffport* target, ZVOffport* zbuffer);
  ~ZVSoftwareRenderDevice() override = default;

  // The target's bounds (all zero without one).
  void GetScreenRect(ZVLRect* out) override;
  // Lock and unlock the target.
  void BeginPrimitives() override;
  void EndPrimitives() override;
  // DrawTriangle with the clip rectangle, the target and the z-buffer's
  // pixels; nothing without a target or without a shader.
  void RenderTriangle(ShaderTriangle* triangle) override;
  // Fills (0, 0, target width, target height) of the target with 0, clipped
  // to the draw clip, whichever offport is active.
  void ClearBackBuffer() override;
  // ClearZBufferRect of the whole z-buffer; nothing without one.
  void ClearZBuffer() override;
  // Copies the primary's bounds rectangle from the target onto the primary,
  // clipped to the draw clip; nothing without both.
  void FlipBuffers() override;
  void* AddViewport(_Zv3DViewPortDesc&) override { return nullptr; }
  void SetViewport(void**) override {}
  void DeleteViewport(void**) override {}
  void SetSamplingMode(ZVRendererSamplingMode) override {}
  ZVRendererSamplingMode GetSamplingMode() override { return ZVRendererSamplingMode{}; }
  ZVOffport* GetTargetOffport() override { return mTarget; }
  // Replaces the target; the clip rectangle stays. Answers 1.
  int32_t SetTargetOffport(ZVOffport* target) override;
  int32_t GetBaseDeviceType() override { return 0; }
  int32_t IsAccelerated() override { return 0; }
  // 1 while the display is exclusive (bExclusive), read at each call.
  int32_t IsFullScreen() override;
  int32_t GetPreferredSortAlgorithm() override { return 0; }

  void SetZBuffer(ZVOffport* zbuffer) { mZBuffer = zbuffer; }
  ZVOffport* GetPrimaryOffport() const { return mPrimary; }
  ZVOffport* GetZBuffer() const { return mZBuffer; }

 private:
  ZVOffport* mPrimary;
  ZVOffport* mTarget;
  ZVOffport* mZBuffer;
};
