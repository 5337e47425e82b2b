// The draw clip and its stack.
#include "dclip.h"

#include "zverror.h"
#include "zvmempool.h"

ZVLRect GLDClipRect;
int32_t _dcleft = 0, _dctop = 0, _dcright = 0, _dcbottom = 0;

namespace {

// The stack grows downwards: empty, the top sits one entry past the last.
ZVLRect* sStack = nullptr;
int32_t sTop = 0;

}  // namespace

int32_t SetDClip(const ZVLRect* r) {
  GLDClipRect = r ? *r : ZVLRect{};
  _dcleft = GLDClipRect.left;
  _dctop = GLDClipRect.top;
  _dcright = GLDClipRect.right;
  _dcbottom = GLDClipRect.bottom;
  return r && !ZVRect_IsEmpty(*r) ? 1 : 0;
}

int32_t ClipToDClip(ZVLRect* r) {
  const ZVLRect clip{_dcleft, _dctop, _dcright, _dcbottom};
  return ZVRect_Clip(r, &clip);
}

int32_t SetSubDClip(const ZVLRect* r) {
  ZVLRect copy = *r;
  ClipToDClip(&copy);
  return SetDClip(&copy);
}

void PushDClip() {
  // The line numbers are those the crash reports have always named.
  if (!sStack || sTop <= 0) debugfail(70, "dclip");
  sStack[--sTop] = ZVLRect{_dcleft, _dctop, _dcright, _dcbottom};
}

int32_t PopDClip() {
  if (!sStack || sTop >= kDClipStackDepth) debugfail(86, "dclip");
  const ZVLRect r = sStack[sTop++];
  return SetDClip(&r);
}

int32_t DClip_Init() {
  if (sStack) return 1;
  sStack = static_cast<ZVLRect*>(AllocMPPtr(sizeof(ZVLRect) * kDClipStackDepth));
  if (!sStack) return 0;
  sTop = kDClipStackDepth;
  return 1;
}

void DClip_Shutdown() {
  DeallocMPPtr(sStack);
  sStack = nullptr;
  sTop = 0;
}
