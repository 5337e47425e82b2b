// The software render device.

#include "zvrenderdevice.h"

#include "dclip.h"
#include "zv3dview.h"
#include "zvapp.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvraster.h"
#include "zvshader.h"

// Draws triangles in software into a target offport and copies the finished picture to the primary
// one. RenderTriangle passes each triangle to the global shader, which does not lock its
// destination, so it belongs between BeginPrimitives and EndPrimitives. Calls that lack an offport
// they need do nothing.
ZVSoftwareRenderDevice::ZVSoftwareRenderDevice(ZVOffport* primary, ZVOffport* target, ZVOffport* zbuffer)
    : mPrimary(primary), mTarget(target), mZBuffer(zbuffer) {
  if (mTarget) mTarget->GetBoundsRect(&mClipRect);
}

void ZVSoftwareRenderDevice::GetScreenRect(ZVLRect* out) {
  *out = ZVLRect{};
  if (mTarget) mTarget->GetBoundsRect(out);
}

void ZVSoftwareRenderDevice::BeginPrimitives() {
  if (mTarget) mTarget->Lock();
}

void ZVSoftwareRenderDevice::EndPrimitives() {
  if (mTarget) mTarget->Unlock();
}

void ZVSoftwareRenderDevice::RenderTriangle(ShaderTriangle* triangle) {
  if (!mTarget || !gpSoftwareShader) return;
  // The view is rebuilt for each triangle, so it follows the offport's current pixel pointer and
  // size. Without a z-buffer the shader gets null, and it then skips z-buffered triangles.
  const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(mZBuffer);
  gpSoftwareShader->DrawTriangle(triangle, &mClipRect, mTarget, mZBuffer ? &z : nullptr);
}

void ZVSoftwareRenderDevice::ClearBackBuffer() {
  if (!mTarget) return;
  // The rectangle fill draws into the active offport: make that the target
  // for the call, so another active offport is never cleared instead.
  ZVOffportManager::Push(mTarget);
  DRect(0, 0, mTarget->GetWidth(), mTarget->GetHeight(), 0);
  ZVOffportManager::Pop();
}

void ZVSoftwareRenderDevice::ClearZBuffer() {
  if (mZBuffer) ClearZBufferRect(mZBuffer, nullptr);
}

void ZVSoftwareRenderDevice::FlipBuffers() {
  if (!mTarget || !mPrimary) return;
  ZVLRect r;
  mPrimary->GetBoundsRect(&r);
  // One rectangle serves as source and destination, so pixels keep their position and size.
  mTarget->Blit(mPrimary, &r, &r, nullptr, &GLDClipRect, 0);
}

int32_t ZVSoftwareRenderDevice::SetTargetOffport(ZVOffport* target) {
  mTarget = target;
  return 1;
}

int32_t ZVSoftwareRenderDevice::IsFullScreen() { return bExclusive ? 1 : 0; }
