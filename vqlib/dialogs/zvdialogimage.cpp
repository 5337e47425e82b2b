/*
 * Shows the artwork of a dialog item, either an image set or a plain picture; mType tells which,
 * and mData holds the loaded handle untyped. Load chooses the loader by type and Unload the
 * matching release, so the type and identifier setters unload first. States asked for by callers
 * are folded onto those the image set has before a frame is looked up. Drawing places or tiles the
 * current frame inside the item's rectangle, while the animation methods choose a mode and step
 * mFrame, which Draw restarts when it runs past the end.
 */
#include "zvdialogimage.h"

#include "dclip.h"
#include "zvclock.h"
#include "zvdialogdefs.h"
#include "zvdialogmanager.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvpict.h"
#include "zvsprite.h"

namespace {

// Picture data is the ZVPict the "PICT" translator makes (Load registers
// it first).
bool PictSize(void* picture, int32_t* width, int32_t* height) {
  const auto* p = static_cast<const ZVPict*>(picture);
  if (!p || !p->GetOffport()) return false;
  *width = p->GetWidth();
  *height = p->GetHeight();
  return true;
}

void PictDraw(void* picture, int32_t left, int32_t top) {
  const auto* p = static_cast<const ZVPict*>(picture);
  if (!p || !p->GetOffport() || !gpActiveOffport) return;
  const ZVLRect source{0, 0, p->GetWidth(), p->GetHeight()};
  const ZVLRect target{left, top, left + source.right, top + source.bottom};
  // The blit is cut by the dialog clip in force on entry; Draw sets up no clip of its own for
  // pictures, so one larger than the item's rectangle is not trimmed to it here.
  p->GetOffport()->Blit(gpActiveOffport, &source, &target, nullptr, &GLDClipRect, 0);
}

const ZVDialogPictureProcs kPictProcs = {&PictSize, &PictDraw};
const ZVDialogPictureProcs* gPictureProcs = &kPictProcs;

}  // namespace

// The table is kept by pointer and must outlive its use. The old one is returned so that a caller
// can put it back; null makes Draw skip pictures.
const ZVDialogPictureProcs* ZVDialogImage_SetPictureProcs(const ZVDialogPictureProcs* procs) {
  const ZVDialogPictureProcs* old = gPictureProcs;
  gPictureProcs = procs;
  return old;
}

// A state the set has is used as it is. Otherwise six is taken off states from 6 up, then three if
// still too high, and 0 is the last resort. With n = 3, state 7 gives 1, and state 11 gives 5,
// then 2. With n = 0 the answer is 0.
int32_t ZVDialogImage_MapVisualState(int32_t s, int32_t n) {
  if (s >= 0 && s < n) return s;
  int32_t t = s >= 6 ? s - 6 : s;
  if (t >= n) t -= 3;
  return (t >= 0 && t < n) ? t : 0;
}

int32_t ZVDialogAnimation::CheckTimer() {
  const uint32_t now = ZVMilliTick();
  // Unsigned subtraction keeps the elapsed time right when the tick counter wraps. A late check
  // counts as one step, as lastTick moves to now rather than on by one delay.
  if (now - lastTick < delay) return 0;
  lastTick = now;
  return 1;
}

void ZVDialogImage::SetType(int32_t type) {
  // Must come before mType changes, because Unload picks the release call by the type the data was
  // loaded as.
  Unload();
  mType = type;
}

void ZVDialogImage::SetID(uint32_t id) {
  Unload();
  mID = id;
}

void ZVDialogImage::SetPart(int32_t part) {
  mPart = part;
  UpdateAnimationType(0);
}

void ZVDialogImage::Copy(const ZVDialogImage& other) {
  // Copying onto itself would throw away the loaded data through SetType.
  if (&other == this) return;
  SetType(other.mType);
  mStyle.Copy(other.mStyle);
  SetID(other.mID);
  SetPart(other.mPart);
  SetSubPart(other.mSubPart);
  mFrame = other.mFrame;
  SetPos(other.mPosCode);
  SetPos(other.mX, other.mY);
  // The loaded data is not shared, so the copy needs its own Load. The animation goes last so that
  // nothing SetPart does to it survives.
  mAnimation.Copy(other.mAnimation);
}

void ZVDialogImage::TranslateStyle(uint32_t style) {
  if ((style & STYLE_BASE_MASK) == STYLE_IMAG_BUTTON)
    mType = kImageSet;
  else if ((style & STYLE_BASE_MASK) == STYLE_PICT_BUTTON)
    mType = kPicture;
  mStyle.SetStyleFlag(style & kZVDialogImageStyleBits);
}

void ZVDialogImage::SetStyleFlag(uint32_t bits) { mStyle.SetStyleFlag(bits & kZVDialogImageStyleBits); }

void ZVDialogImage::ClearStyleFlag(uint32_t bits) { mStyle.ClearStyleFlag(bits & kZVDialogImageStyleBits); }

int32_t ZVDialogImage::Load() {
  // An item without an identifier has nothing to load and counts as success. Loaded data is not
  // fetched again, which would take a second reference for the single release in Unload.
  if (mID == 0 || mData) return 1;
  if (mType == kImageSet) {
    mData = ZVImage::Load(nullptr, mID);
    // The set's own mode and delay can be read only now that it is loaded.
    UpdateAnimationType(0);
  } else if (mType == kPicture) {
    // No picture resource of this system carries a movie player, so there
    // is nothing to start here.
    InitGLPict(0);
    mData = ZVLibManager::Instance()->GetDataHandle(nullptr, ZVMakeID("PICT"), mID, 0, kZVLibLoadAddRef, nullptr);
  }
  return mData ? 1 : 0;
}

int32_t ZVDialogImage::Unload() {
  if (mData) {
    if (mType == kImageSet)
      static_cast<ZVImage*>(mData)->Release(true);
    else
      ZVLibManager::Instance()->DisposeDataHandle(mData, true);
  }
  mData = nullptr;
  return 1;
}

int32_t ZVDialogImage::MapState(int32_t state, int32_t part) const {
  const ZVImage* image = GetImageSet();
  return ZVDialogImage_MapVisualState(state, image ? image->GetSubSetCount(static_cast<uint32_t>(part)) : 0);
}

int32_t ZVDialogImage::GetVisualState(int32_t state) const {
  if (GetImageSet()) return MapState(state, mPart);
  return ZVDialogManager::Instance()->GetBaseState(state);
}

// The rectangle is relative to the hot spot and measures frame 0, whatever mFrame is. A 20 by 10
// sprite with its hot spot at (5, 3) gives (-5, -3, 15, 7). On failure rect is left untouched.
int32_t ZVDialogImage::GetPartRect(int32_t state, int32_t part, ZVLRect* rect) const {
  ZVImage* image = GetImageSet();
  if (!image || !rect) return 0;
  ZVImageFrameID id = kZVImageFrameEmpty;
  ZVPixSprite* sprite = image->Get2DSprite(static_cast<uint32_t>(part), MapState(state, part), 0, 0, nullptr,
                                           nullptr, &id);
  if (!sprite) return 0;
  const int32_t hx = sprite->GetHotSpotX(), hy = sprite->GetHotSpotY();
  *rect = ZVLRect{-hx, -hy, sprite->GetWidth() - hx, sprite->GetHeight() - hy};
  return 1;
}

int32_t ZVDialogImage::GetPartDimensions(int32_t state, int32_t part, int32_t* width, int32_t* height) const {
  ZVLRect r;
  const int32_t found = GetPartRect(state, part, &r);
  if (width) *width = found ? r.right - r.left : 0;
  if (height) *height = found ? r.bottom - r.top : 0;
  return found;
}

void ZVDialogImage::Draw(const ZVLRect* rect, int32_t part, int32_t posCode, int32_t x, int32_t y, int32_t state) {
  if (!mData || !rect) return;
  const int32_t rw = rect->right - rect->left, rh = rect->bottom - rect->top;
  // Pictures return early, so they get neither the part and state lookup nor the border drawn
  // below.
  if (mType == kPicture) {
    int32_t w = 0, h = 0;
    if (!gPictureProcs || !gPictureProcs->getSize(mData, &w, &h)) return;
    ZVLRect r{x, y, x + w, y + h};
    const ZVLRect frame{0, 0, rw, rh};
    PosRectInRect(&frame, &r, posCode);
    gPictureProcs->draw(mData, r.left + rect->left, r.top + rect->top);
    return;
  }
  ZVImage* image = GetImageSet();
  if (!image) return;
  PushDClip();
  if (!SetSubDClip(rect)) {
    PopDClip();
    return;
  }
  ZVOffport* port = gpActiveOffport;
  ZVLRect oldClip;
  // The port has a clip rectangle of its own, which must follow the narrowed dialog clip and be
  // put back before the pop.
  if (port) port->SetClipRect(&GLDClipRect, &oldClip);
  const int32_t s = MapState(state, part);
  // A change of state can leave mFrame beyond a shorter sequence: frame 7 of 4 restarts at 0.
  if (mFrame >= image->GetSubSetFrameCount(static_cast<uint32_t>(mPart), s)) mFrame = 0;
  const auto set = static_cast<uint32_t>(part);
  if (!mStyle.HasStyle(STYLE_TILED)) {
    ZVLRect enc;
    if (image->Get2DEnclosingRect(set, s, mFrame, &enc)) {
      ZVLRect r{x, y, x + enc.right - enc.left, y + enc.bottom - enc.top};
      const ZVLRect frame{0, 0, rw, rh};
      PosRectInRect(&frame, &r, posCode);
      // The enclosing rectangle is measured from the drawing point, so its corner is subtracted.
      // With enc.left at -5 and a wanted left edge of 110, the draw point is 115.
      image->Draw(set, s, mFrame, r.left + rect->left - enc.left, r.top + rect->top - enc.top, &mEffect, false);
    }
  } else {
    ZVImageFrameID id = kZVImageFrameEmpty;
    ZVPixSprite* sprite = image->Get2DSprite(set, s, mFrame, 0, nullptr, nullptr, &id);
    const int32_t sw = sprite ? sprite->GetWidth() : 0, sh = sprite ? sprite->GetHeight() : 0;
    // A zero width or height would keep the tiling loops below from ending.
    if (sprite && !(id & kZVImageFrameEmpty) && sw > 0 && sh > 0) {
      // Drawn by the hot spot: each tile's top-left corner lands on its cell.
      auto tile = [&](int32_t left, int32_t top) {
        sprite->Draw(left + sprite->GetHotSpotX(), top + sprite->GetHotSpotY(), -1, 0);
      };
      // One centred column, one row along the top edge, or the whole area. Tiles may overrun the
      // far edges, where the clip cuts them: width 100 with 30 wide tiles starts the last one at
      // 90.
      if (posCode == POS_TOP_CENTER) {
        const int32_t left = rect->left + (rw - sw) / 2;
        for (int32_t top = rect->top; top < rect->bottom; top += sh) tile(left, top);
      } else if (posCode == POS_CENTER_LEFT) {
        for (int32_t left = rect->left; left < rect->right; left += sw) tile(left, rect->top);
      } else {
        for (int32_t top = rect->top; top < rect->bottom; top += sh)
          for (int32_t left = rect->left; left < rect->right; left += sw) tile(left, top);
      }
    }
  }
  ZVDialogManager::Instance()->DrawBorderStyle(mStyle.GetStyle(), rect);
  if (port) port->SetClipRect(&oldClip);
  PopDClip();
}

void ZVDialogImage::UpdateAnimationType(int32_t state) {
  ZVImage* image = GetImageSet();
  if (!(mAnimation.flags & ZVDialogAnimation::kFollowImage) || !image) return;
  const ZVImageSet* set = image->FindSet(static_cast<uint32_t>(mPart));
  if (!set) return;
  // Data of the state's own subset comes before that of the whole set; with neither, mode and
  // delay stay as they were.
  const ZVImageAnimation* data = set->GetSubSetAnimData(MapState(state, mPart) + mSubPart);
  if (!data) data = set->GetAnimation();
  if (!data) return;
  const bool repeat = (data->flags & 1) != 0;
  switch (data->kind) {
    case 1: mAnimation.mode = ANIMATE_NONE; break;
    case 2: mAnimation.mode = repeat ? ANIMATE_LOOP_FORWARD : ANIMATE_TO_END; break;
    case 4: mAnimation.mode = repeat ? ANIMATE_LOOP_BACKWARD : ANIMATE_TO_START; break;
    default: mAnimation.mode = ANIMATE_LOOP_FORWARD; break;
  }
  mAnimation.delay = static_cast<uint32_t>(data->delay);
}

void ZVDialogImage::SetAnimation(int32_t mode, bool imageDelay, uint32_t delay) {
  mAnimation.mode = mode;
  if (mode == ANIMATE_DEFAULT) mAnimation.flags |= ZVDialogAnimation::kFollowImage;
  // A zero tick makes the next timer check due at once, unless the delay exceeds the clock itself.
  mAnimation.lastTick = 0;
  mAnimation.flags &= ~ZVDialogAnimation::kFinished;
  if (imageDelay) {
    if (ZVImage* image = GetImageSet()) {
      const ZVImageSet* set = image->FindSet(static_cast<uint32_t>(mPart));
      if (set && set->GetAnimation()) mAnimation.delay = static_cast<uint32_t>(set->GetAnimation()->delay);
    }
  } else if (delay != 0) {
    mAnimation.delay = delay;
  }
}

int32_t ZVDialogImage::AdvanceAnimation(int32_t state) {
  if (mType == kPicture && mData) return 1;
  ZVImage* image = GetImageSet();
  if (!image) return 0;
  const int32_t n = image->GetSubSetFrameCount(static_cast<uint32_t>(mPart), MapState(state, mPart));
  if (n <= 0) return 0;
  switch (mAnimation.mode) {
    case ANIMATE_LOOP_FORWARD:
      // With four frames, 3 wraps to 0 here, and 0 wraps to 3 in the backward loop. The two
      // one-way modes stop at their end and return 0 from then on.
      mFrame = (mFrame + 1 >= n || mFrame < 0) ? 0 : mFrame + 1;
      return 1;
    case ANIMATE_LOOP_BACKWARD:
      mFrame = (mFrame - 1 < 0 || mFrame > n) ? n - 1 : mFrame - 1;
      return 1;
    case ANIMATE_TO_END:
      if (mFrame >= n - 1) return 0;
      ++mFrame;
      return 1;
    case ANIMATE_TO_START:
      if (mFrame <= 0) return 0;
      --mFrame;
      return 1;
    default:
      return 0;
  }
}
