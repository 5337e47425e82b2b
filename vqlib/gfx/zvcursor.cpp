// The software mouse cursor: its drawing machinery and the cursor
// singleton.
#include "zvcursor.h"

#include <algorithm>

#include "dclip.h"
#include "gltextbox.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvimage.h"
#include "zvimageset.h"
#include "zvlib.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvtext_internal.h"

// Two gates that the drawing code shares. Activate sets the flag and zeroes the count, Show moves
// the count, and Visible() needs both to be nonzero. Remove, Erase and the drawing entry points do
// nothing while it is false, so whatever has to take the cursor off the screen must run before a
// gate closes.
bool gZVCursorOn = false;
int32_t gZVCursorVisible = 0;
ZVCursor* gpZVCursor = nullptr;

namespace {

// Where a pre-rendered cursor has no pixel (the transparent 16-bit value).
constexpr uint32_t kKeyColour = 0x0101;

// Subtracted in 64 bits, because the difference of two far apart 32-bit edges can overflow an
// int32_t.
int32_t Width(const ZVLRect& r) { return ZVSat32(static_cast<int64_t>(r.right) - r.left); }
int32_t Height(const ZVLRect& r) { return ZVSat32(static_cast<int64_t>(r.bottom) - r.top); }

// The offsets are 64-bit so that callers can negate a 32-bit edge, even the lowest one, and add it
// without overflow.
ZVLRect Moved(const ZVLRect& r, int64_t dx, int64_t dy) {
  return {ZVSat32(r.left + dx), ZVSat32(r.top + dy), ZVSat32(r.right + dx), ZVSat32(r.bottom + dy)};
}

// Right and bottom edges are exclusive: a rectangle ending at x = 10 does not overlap one starting
// at x = 10.
bool Overlap(const ZVLRect& a, const ZVLRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Visible() { return gZVCursorOn && gZVCursorVisible != 0; }

}  // namespace

// ---- the drawer -----------------------------------------------------------------------------

ZVCursorDraw::ZVCursorDraw() = default;

// mTarget is not released here: Activate stores it without taking a reference, so the offport must
// outlive its use as target.
ZVCursorDraw::~ZVCursorDraw() {
  ReleaseBits(&mWorkBits);
  ReleaseBits(&mEraseBits);
  ReleaseBits(&mImageBits);
}

void ZVCursorDraw::CopyBits(ZVOffport* from, ZVOffport* to, const ZVLRect& fromRect, const ZVLRect& toRect,
                            int32_t mode) {
  if (from && to) from->Blit(to, &fromRect, &toRect, nullptr, nullptr, mode);
}

// Takes the slot's address so that it can clear the pointer; releasing the same slot twice is then
// harmless.
void ZVCursorDraw::ReleaseBits(ZVOffport** slot) {
  if (*slot) (*slot)->Release();
  *slot = nullptr;
}

int32_t ZVCursorDraw::TargetFormat() const {
  return mTarget ? mTarget->GetPixFormat() : ZVOffportManager::GetPixFormatFromDepth(0);
}

// Makes sure the slot holds an offport of at least this size in the target's format. A larger one
// is reused, so callers must take widths from their own rectangles, not from the buffer. With
// mFixedBits set and no force, an existing buffer is kept as it is and a missing one is not made.
int32_t ZVCursorDraw::InitBits(ZVOffport** slot, int32_t width, int32_t height, bool force) {
  const int32_t format = TargetFormat();
  ZVOffport* bits = *slot;
  // The format rather than only the depth: a copy between the two 16-bit
  // layouts draws nothing.
  if (bits && bits->GetWidth() >= width && bits->GetHeight() >= height && bits->GetPixFormat() == format) return 1;
  if (!force && mFixedBits) return bits ? 1 : 0;
  // The old buffer goes before the new one is requested, so after a failed allocation the slot is
  // null and the old pixels are lost.
  ReleaseBits(slot);
  // Memory offports: the bits are composed off screen, never shown.
  ZVOffport* made =
      ZVOffportManager::Instance()->AllocateOffport(width, height, format, ZVOffportManager::TYPE_MEMORY);
  if (made && !made->GetBasePtr()) {
    made->Release();
    made = nullptr;
  }
  // This reference belongs to the slot and is the one ReleaseBits gives back.
  if (made) made->Reference();
  *slot = made;
  return made ? 1 : 0;
}

// Twice the cursor's size each way, so that the old and new places of an overlapping move fit
// together: a 32 pixel wide cursor moved by 20 spans 52 of the 64 pixels.
int32_t ZVCursorDraw::InitCursorWorkBits(int32_t width, int32_t height, bool force) {
  if (width <= 0 || height <= 0) return mWorkBits ? 1 : 0;
  return InitBits(&mWorkBits, ZVSat32(2 * static_cast<int64_t>(width)), ZVSat32(2 * static_cast<int64_t>(height)),
                  force);
}

int32_t ZVCursorDraw::InitCursorEraseBits(int32_t width, int32_t height, bool force) {
  if (width <= 0 || height <= 0) return mEraseBits ? 1 : 0;
  return InitBits(&mEraseBits, width, height, force);
}

bool ZVCursorDraw::ImageBitsAvaialble() const { return (mUseImageBits && mImageBits) || mImage; }

// mBounds is relative to the pointer position: bounds of -4 to 28 across with the pointer at x =
// 100 give a draw rectangle from 96 to 128.
void ZVCursorDraw::CalcDrawRect() { mDrawRect = Moved(mBounds, mX, mY); }

void ZVCursorDraw::GetRect(ZVLRect* rect) {
  if (rect) *rect = Moved(mBounds, mX, mY);
}

// Changes no pixels itself. It reports mEraseRect, the last recorded place, to the callback, and
// adds it to the update list if there is no callback or it returns 0. Call it before changing the
// image, caption or bounds.
void ZVCursorDraw::Remove() {
  if (!mImage || !Visible()) return;
  const int32_t handled = mNotify ? mNotify(mNotifyData, kZVCursorNotifyRemove, 0, 0, &mEraseRect) : 0;
  if (!handled) URAdd(&mEraseRect, 0);
  mLastFrameTime = 0;
}

// Returns 1 if the pointer moved or the animation advanced, and 0 if nothing changed. It only
// updates the state and reports the old place; drawing is left to the caller.
int32_t ZVCursorDraw::_DoUpdate() {
  if (!Visible()) return 0;
  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  bool advanced = false;
  if (mFrameCount >= 2) {
    const uint32_t now = CFineTime();
    // A difference, so the clock's wrap does not matter.
    if (now - mLastFrameTime > static_cast<uint32_t>(std::max(mFrameInterval, 0))) {
      const int32_t frames = mUseImageBits ? mFrameCount : mImage ? mImage->GetSubSetFrameCount(mImageSet, mSubset) : 0;
      if (frames > 0) {
        mFrame = (mFrame + 1) % frames;
        advanced = true;
      }
      // Set to the present time rather than moved on by one interval, so a late pass advances one
      // frame instead of racing to catch up.
      mLastFrameTime = now;
    }
  }
  if (x == mX && y == mY && !advanced) return 0;
  // The position can change before Remove because Remove reports mEraseRect, which does not depend
  // on mX and mY.
  mX = x;
  mY = y;
  // Remove restarts the animation clock for other callers; here the clock
  // has just been read and stays, or every pass would advance a frame.
  const uint32_t frameTime = mLastFrameTime;
  Remove();
  mLastFrameTime = frameTime;
  if (mNotify) mNotify(mNotifyData, kZVCursorNotifyMoved, x, y, nullptr);
  CalcDrawRect();
  return 1;
}

// Draws into an offport the caller is composing and lends it the saved background with its
// rectangle. No reference is added for the caller. The output pointer is cleared first, so it
// stays null on every path that saves nothing.
void ZVCursorDraw::DrawToOffport(ZVOffport* offport, const ZVLRect* clip, ZVOffport** eraseBits,
                                 ZVLRect* eraseRect) {
  if (eraseBits) *eraseBits = nullptr;
  if (!mImage || !Visible() || !offport) return;
  CalcDrawRect();
  // The clip only decides whether to draw at all; the rectangle being cut is a copy, and mDrawRect
  // stays whole.
  if (clip) {
    ZVLRect r = mDrawRect;
    if (!ZVRect_Clip(&r, clip)) return;
  }
  const int32_t w = Width(mDrawRect), h = Height(mDrawRect);
  // The background must be saved before _Draw, or the saved pixels would already contain the
  // cursor.
  if (eraseBits && !ZVRect_IsEmpty(mDrawRect) && InitCursorEraseBits(w, h, false)) {
    CopyBits(offport, mEraseBits, mDrawRect, ZVLRect{0, 0, w, h}, 0);
    mEraseRect = mDrawRect;
    mEraseValid = true;
    *eraseBits = mEraseBits;
    if (eraseRect) *eraseRect = mDrawRect;
  }
  offport->Lock();
  _Draw(0, 0, offport);
  offport->Unlock();
}

// x and y shift the pointer position into the offport's coordinates; they are zero when the
// offport shares the target's origin.
void ZVCursorDraw::_Draw(int32_t x, int32_t y, ZVOffport* offport) {
  if (!offport) return;
  const int64_t px = static_cast<int64_t>(mX) + x, py = static_cast<int64_t>(mY) + y;
  if (mUseImageBits && mImageBits) {
    const ZVLRect to = Moved(mBounds, px, py);
    // The pre-rendered bits already include the caption, so only the other branch draws it
    // separately.
    CopyBits(mImageBits, offport, ZVLRect{0, 0, Width(mBounds), Height(mBounds)}, to, kZVBlitTransparent);
  } else if (mImage) {
    mImage->DrawToOffport(mImageSet, mSubset, mFrame, ZVSat32(px), ZVSat32(py), nullptr, offport, false);
    if (mCaption) mCaption->Draw(ZVSat32(px), ZVSat32(py), offport);
  }
}

// A null offport means mTarget and a null rectangle means mDrawRect. The valid flag is dropped
// first, so a failed allocation cannot leave old pixels marked as usable.
int32_t ZVCursorDraw::CopyEraseBits(ZVOffport* offport, const ZVLRect* rect) {
  mEraseValid = false;
  ZVOffport* from = offport ? offport : mTarget;
  const ZVLRect r = rect ? *rect : mDrawRect;
  const int32_t w = Width(r), h = Height(r);
  if (!InitCursorEraseBits(w, h, true) || !mEraseBits) return 0;
  CopyBits(from, mEraseBits, r, ZVLRect{0, 0, w, h}, 0);
  mEraseRect = r;
  mEraseValid = true;
  return 1;
}

// Each saved background is restored once: clearing the flag stops a second call from pasting
// outdated pixels over newer ones.
void ZVCursorDraw::Erase() {
  if (!mImage || !Visible() || !mEraseBits || !mEraseValid || !mTarget) return;
  CopyBits(mEraseBits, mTarget, ZVLRect{0, 0, Width(mEraseRect), Height(mEraseRect)}, mEraseRect, 0);
  mEraseValid = false;
}

// Composes the cursor in the work bits and copies the finished area to the target in one blit, so
// an overlapping move never shows a state without the cursor. The erase bits end up holding the
// background of the new place.
void ZVCursorDraw::_PrimaryDraw() {
  if (!(mImage || mUseImageBits) || !Visible() || !mTarget) return;
  CalcDrawRect();
  const int32_t w = Width(mDrawRect), h = Height(mDrawRect);
  if (w <= 0 || h <= 0) return;
  if (!InitCursorWorkBits(w, h, false) || !mWorkBits) return;

  ZVLRect area;
  if (!mEraseValid || !Overlap(mDrawRect, mEraseRect)) {
    // Apart from the old place: restore it, then work on the new one.
    Erase();
    area = mDrawRect;
    CopyBits(mTarget, mWorkBits, area, ZVLRect{0, 0, w, h}, 0);
    if (InitCursorEraseBits(w, h, false) && mEraseBits)
      CopyBits(mWorkBits, mEraseBits, ZVLRect{0, 0, w, h}, ZVLRect{0, 0, w, h}, 0);
    mEraseRect = mDrawRect;
  } else {
    // A move smaller than the cursor: one area of the work bits' size
    // holds the old and the new place.
    const int32_t left = std::min(mEraseRect.left, mDrawRect.left), top = std::min(mEraseRect.top, mDrawRect.top);
    // The area takes the full size of the work bits, often more than both places need. The surplus
    // does no harm, since it was read from the target and goes back unchanged. With old left 100,
    // new left 110 and 64 pixel wide work bits, it spans 100 to 164.
    area = Moved(ZVLRect{0, 0, mWorkBits->GetWidth(), mWorkBits->GetHeight()}, left, top);
    CopyBits(mTarget, mWorkBits, area, ZVLRect{0, 0, Width(area), Height(area)}, 0);
    // Covers the old cursor in the work copy with its saved background, so that the new background
    // can be taken from there without any cursor pixels.
    if (mEraseBits)
      CopyBits(mEraseBits, mWorkBits, ZVLRect{0, 0, Width(mEraseRect), Height(mEraseRect)},
               Moved(mEraseRect, -static_cast<int64_t>(left), -static_cast<int64_t>(top)), 0);
    // Must follow the paste above: this call may replace the erase bits and lose the old
    // background.
    if (InitCursorEraseBits(w, h, false) && mEraseBits) {
      mEraseRect = mDrawRect;
      CopyBits(mWorkBits, mEraseBits, Moved(mDrawRect, -static_cast<int64_t>(left), -static_cast<int64_t>(top)),
               ZVLRect{0, 0, w, h}, 0);
    }
  }
  mEraseValid = mEraseBits != nullptr;
  mWorkBits->SetClipRect(nullptr);
  mWorkBits->Lock();
  // Moves the origin to the area's corner: a pointer at x = 110 in an area starting at 100 is
  // drawn at 10.
  _Draw(ZVSat32(-static_cast<int64_t>(area.left)), ZVSat32(-static_cast<int64_t>(area.top)), mWorkBits);
  mWorkBits->Unlock();
  CopyBits(mWorkBits, mTarget, ZVLRect{0, 0, Width(area), Height(area)}, area, 0);
}

// ---- the cursor -----------------------------------------------------------------------------

ZVCursor::ZVCursor() {
  mImageSet = kDefaultImageSet;
  mFrameInterval = kDefaultFrameInterval;
  mFixedBits = false;
}

ZVCursor::~ZVCursor() {
  // Must precede ReleaseImage, because the Remove inside it reports nothing once mImage is null.
  Deactivate();
  ReleaseImage();
}

ZVCursor* ZVCursor::Instance() {
  if (!gpZVCursor) gpZVCursor = new ZVCursor;
  return gpZVCursor;
}

// Takes ownership: the previous cursor is deleted, so the new one must come from new. That
// deletion runs Deactivate, which closes both gates, so the new cursor has to be activated
// afterwards.
void ZVCursor::SetInstance(ZVCursor* cursor) {
  if (gpZVCursor != cursor) delete gpZVCursor;
  gpZVCursor = cursor;
}

// Also returns 1 when it does nothing, for want of a cursor or because the cursor is threaded.
int32_t ZVCursor::Update() { return gpZVCursor && !IsThreaded() ? gpZVCursor->_DoUpdate() : 1; }

bool ZVCursor::IsActive() { return gZVCursorOn; }

int32_t ZVCursor::IsVisible() { return gZVCursorVisible; }

// Only an image with a library entry was given a reference in SetIMAG; any other is merely
// forgotten here.
void ZVCursor::ReleaseImage() {
  if (mImage && mOwnsImageRef) mImage->Release(true);
  mImage = nullptr;
  mOwnsImageRef = false;
}

int32_t ZVCursor::SetIMAG(ZVImage* image) {
  if (image == mImage) return 0;
  Remove();
  bool owns = false;
  if (image) {
    if (ZVLibDataEntry* entry = image->GetLibEntry()) {
      if (entry->GetData() != image) fatal("ZVCursor::SetIMAG: the image's data is not loaded\r\n");
      entry->AddRef(1);
      owns = true;
    }
  }
  ReleaseImage();
  mImage = image;
  mOwnsImageRef = owns;
  SetupImageSet(kDefaultImageSet, 0);
  mFrame = 0;
  return 0;
}

// Makes the new place the erase rectangle so that Remove reports it for repainting. Callers have
// already reported the old place with a Remove of their own.
void ZVCursor::InvalidateNewArea() {
  CalcDrawRect();
  mEraseValid = false;
  mEraseRect = mDrawRect;
  Remove();
}

uint32_t ZVCursor::SetImageSet(uint32_t set, int32_t subset) {
  const uint32_t previous = mImageSet;
  if (set == mImageSet && subset == mSubset) return previous;
  Remove();
  SetupImageSet(set, subset);
  mFrame = 0;
  // Repeated after SetupImageSet because the bounds and the pre-rendered picture depend on mFrame,
  // which has only now become 0.
  UpdateImageBits();
  InvalidateNewArea();
  return previous;
}

// A subset's own timing wins over that of the set, and a delay of 0 or less keeps the default
// interval. If the set is not found, the frame count stays 0 and _DoUpdate does not animate.
void ZVCursor::SetupImageSet(uint32_t set, int32_t subset) {
  mFrameCount = 0;
  mSubset = subset;
  mFrameInterval = kDefaultFrameInterval;
  mImageSet = set;
  const ZVImageSet* s = mImage ? mImage->FindSet(set) : nullptr;
  if (!s) return;
  const ZVImageAnimation* timing = s->GetSubSetAnimData(subset);
  if (!timing) timing = s->GetAnimation();
  if (timing && timing->delay > 0) mFrameInterval = timing->delay;
  mFrameCount = mImage->GetSubSetFrameCount(set, subset);
  mImage->PreLoadFrames(set, subset, false);
  UpdateImageBits();
}

void ZVCursor::SetText(const char* text, int32_t x, int32_t y, const ZVLRect* rect) {
  Remove();
  if (text) {
    if (!mCaption) {
      mCaption = std::make_unique<GLTextBox>(text);
      mCaption->SetFont(mFont);
      mCaption->SetThreadSlot(IsThreaded() ? 1 : 0);
      mCaption->SetFlags(mCaption->GetFlags() | GLTextBox::kCenter);
    } else {
      mCaption->SetText(text);
    }
  } else {
    mCaption.reset();
  }
  // Without a rectangle this is empty, which tells SetupTextRect to measure the text instead.
  mCaptionRect = rect ? *rect : ZVLRect{};
  mCaptionX = x;
  mCaptionY = y;
  SetupTextRect();
  UpdateImageBits();
  InvalidateNewArea();
}

void ZVCursor::SetFont(uint32_t fontID) {
  if (fontID == mFont) return;
  if (!mCaption) {
    mFont = fontID;
    return;
  }
  Remove();
  mFont = fontID;
  mCaption->SetFont(fontID);
  SetupTextRect();
  UpdateImageBits();
  InvalidateNewArea();
}

void ZVCursor::UseImageBits(bool use) {
  if (use == mUseImageBits) return;
  Remove();
  mUseImageBits = use;
  UpdateImageBits();
}

void ZVCursor::SetupTextRect() {
  if (!mCaption) return;
  if (!ZVRect_IsEmpty(mCaptionRect)) {
    mCaption->SetRect(mCaptionRect);
    return;
  }
  // Lays the text out in a large box first to measure it, then shrinks the box to the measured
  // size.
  mCaption->SetRect(ZVLRect{0, 0, kCaptionLayoutWidth, kCaptionLayoutWidth});
  int32_t w = 0, h = 0;
  mCaption->GetPixelDimensions(&w, &h, -1);
  mCaption->SetRect(ZVLRect{0, 0, w, h});
}

void ZVCursor::CalcBoundsRect() {
  mBounds = ZVLRect{};
  if (!mImage) return;
  mImage->Get2DEnclosingRect(mImageSet, mSubset, mFrame, &mBounds);
  ZVLRect reference{};
  // Passes a constant 1 where the call above passes mFrame, so a centred caption does not shift as
  // the animation runs.
  mImage->GetRect(mImageSet, mSubset, 1, &reference);
  if (ZVRect_IsEmpty(reference)) reference = mBounds;
  if (!mCaption) return;
  const ZVLRect c = mCaption->GetRect();
  const int32_t w = Width(c), h = Height(c);
  int64_t x = mCaptionX, y = mCaptionY;
  // A centred caption ignores mCaptionX and mCaptionY and sits one row below the reference. With a
  // reference from 0 to 32 and a caption 50 wide, x is 0 + 16 - 25 = -9.
  if (mCaption->GetFlags() & GLTextBox::kCenter) {
    x = static_cast<int64_t>(reference.left) + Width(reference) / 2 - w / 2;
    y = static_cast<int64_t>(reference.bottom) + 1;
  }
  const ZVLRect placed = Moved(ZVLRect{0, 0, w, h}, x, y);
  mCaption->SetRect(placed);
  ZVRect_Add(&placed, &mBounds);
}

void ZVCursor::UpdateImageBits() {
  CalcBoundsRect();
  if (!mUseImageBits || ZVRect_IsEmpty(mBounds)) return;
  const int32_t w = Width(mBounds), h = Height(mBounds);
  const int32_t format = ZVOffportManager::GetPixFormatFromDepth(16);
  if (!mImageBits || mImageBits->GetWidth() < w || mImageBits->GetHeight() < h || mImageBits->GetDepth() != 16) {
    ReleaseBits(&mImageBits);
    ZVOffport* made = ZVOffportManager::Instance()->AllocateOffport(w, h, format, ZVOffportManager::TYPE_MEMORY);
    if (made && !made->GetBasePtr()) {
      made->Release();
      made = nullptr;
    }
    if (made) made->Reference();
    mImageBits = made;
  }
  if (!mImageBits) return;
  // Fills the whole buffer, which may be larger than the bounds, so that pixels nothing draws on
  // stay transparent in the later blit.
  mImageBits->FillRect(0, 0, mImageBits->GetWidth(), mImageBits->GetHeight(), kKeyColour);
  // Shifts the bounds' top left corner to the buffer's origin: a left edge of -9 is drawn with x =
  // 9.
  const int32_t x = ZVSat32(-static_cast<int64_t>(mBounds.left)), y = ZVSat32(-static_cast<int64_t>(mBounds.top));
  if (mImage) mImage->DrawToOffport(mImageSet, mSubset, mFrame, x, y, nullptr, mImageBits, false);
  if (mCaption) mCaption->Draw(x, y, mImageBits);
  InitCursorWorkBits(w, h, true);
  InitCursorEraseBits(w, h, true);
}

// Calls nest: only the steps from 0 to 1 and from 1 to 0 resume or suspend the thread.
int32_t ZVCursor::Show(bool show) {
  if (!gZVCursorOn) return 0;
  if (show) {
    if (++gZVCursorVisible == 1) {
      // On the screen the cursor keeps what it covers. Drawn into another
      // offport (the play surface) nothing would take it out again: it
      // would stay there after the pointer left. Its owner composes it into
      // the next screen update instead.
      if (mTarget && mTarget == gpPrimaryOffport) Draw(false, false);
      ResumeZVThread();
    }
  } else {
    // Must come before the count drops, since Remove does nothing once the cursor is invisible.
    if (gZVCursorVisible == 1) Remove();
    if (--gZVCursorVisible == 0) SuspendZVThread();
  }
  return gZVCursorVisible;
}

// On the primary offport both arguments are ignored, as _PrimaryDraw saves the background itself.
// Elsewhere, a false keepClip draws with the target's own clip and restores the previous one
// afterwards.
void ZVCursor::Draw(bool keepClip, bool saveBackground) {
  if (mTarget && mTarget == gpPrimaryOffport) {
    _PrimaryDraw();
    return;
  }
  if (!mImage || !Visible() || !mTarget) return;
  ZVOffportManager::Push(mTarget);
  if (!keepClip) {
    PushDClip();
    const ZVLRect clip = mTarget->GetClipRect();
    SetDClip(&clip);
  }
  CalcDrawRect();
  if (saveBackground) CopyEraseBits(nullptr, nullptr);
  _Draw(0, 0, mTarget);
  if (!keepClip) PopDClip();
  ZVOffportManager::Pop();
}

// Leaves the cursor hidden until Show(true), as the count starts at 0. While a cursor is active,
// another call returns 1 and keeps the present target; with useScreen the offport argument is
// ignored.
int32_t ZVCursor::Activate(ZVOffport* offport, bool useScreen) {
  if (gZVCursorOn) return 1;
  MSHide();
  gZVCursorOn = true;
  gZVCursorVisible = 0;
  if (useScreen) {
    InitZVThread();
    mTarget = gpPrimaryOffport;
  } else {
    mTarget = offport;
  }
  return 1;
}

int32_t ZVCursor::Deactivate() {
  // Reports the cursor's place while the gates are still open. mImageBits is kept, unlike the
  // other two buffers, because it does not depend on the target.
  Remove();
  gZVCursorOn = false;
  gZVCursorVisible = 0;
  CloseZVThread();
  ReleaseBits(&mWorkBits);
  ReleaseBits(&mEraseBits);
  mEraseValid = false;
  return 1;
}
