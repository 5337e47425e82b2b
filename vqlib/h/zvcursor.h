#pragma once
// The software mouse cursor: the system pointer is hidden and the game
// draws its own, one animated image set of an image (zvimage.h) with an
// optional caption text under it.
//   ZVCursorDraw  the drawing machinery: save-under (erase) bits that
//                 restore the background, a work surface twice the
//                 cursor's size for flicker-free moves, the rectangles and
//                 the animation state;
//   ZVCursor      the process-wide cursor: image set, caption and font,
//                 the show count, following the mouse (Update) and drawing
//                 on request (Draw).
//
// Two ways to be drawn: normally the owner redraws the dirty areas and
// calls Draw or DrawToOffport; when the cursor's target is the screen
// offport (gpPrimaryOffport) Draw composes the cursor in the work bits and
// copies it straight to the screen (_PrimaryDraw). A move smaller than the
// cursor is composed in one pass and copied in one blit; a larger one
// restores the old area and draws the new one apart.
//
// Removing the cursor reports its area to the notify procedure (code 1,
// with the erase rectangle), which the dialog toolkit's interface layer
// installs; when there is none or it answers 0 the area goes to the dirty
// rectangles of page 0 (URAdd). A move is reported with code 2 and the new
// position.
//
// The cursor never runs on a thread of its own here: the thread
// operations do nothing and IsThreaded answers 0.
//
// Ownership: the cursor owns its work, erase and image bits and its
// caption, and holds one reference on an image that belongs to the
// resource cache (an image made in code is only borrowed: its maker keeps
// it alive). The singleton is made by Instance and deleted by SetInstance.
// Main thread only.

#include <cstdint>
#include <memory>

#include "zvrect.h"

class GLTextBox;
class ZVImage;
class ZVOffport;

// (notify data, code, x, y, rectangle) -> result. Code 1 (remove): x and y
// 0, the erase rectangle; nonzero means the owner has taken care of the
// area. Code 2 (moved): the new position, no rectangle; the result is not
// read.
using ZVCursorNotifyProc = int32_t (*)(uint32_t data, int32_t code, int32_t x, int32_t y, const ZVLRect* rect);

enum : int32_t { kZVCursorNotifyRemove = 1, kZVCursorNotifyMoved = 2 };

class ZVCursorDraw {
 public:
  ZVCursorDraw();
  virtual ~ZVCursorDraw();
  ZVCursorDraw(const ZVCursorDraw&) = delete;
  ZVCursorDraw& operator=(const ZVCursorDraw&) = delete;

  // ---- rectangles
  // The draw rectangle: the bounds moved by the position.
  virtual void CalcDrawRect();
  virtual void GetRect(ZVLRect* rect);
  const ZVLRect& GetBoundsRect() const { return mBounds; }
  const ZVLRect& GetEraseRect() const { return mEraseRect; }
  bool IsEraseValid() const { return mEraseValid; }

  // ---- drawing
  // Takes the cursor off: the notify procedure or the dirty rectangles get
  // the erase rectangle; the next Update advances the animation.
  virtual void Remove();
  // Follows the mouse and the animation clock; 1 when the cursor moved or
  // changed frame (it was removed and will be drawn again by whoever
  // redraws the dirty areas), else 0.
  virtual int32_t _DoUpdate();
  // Draws into an offport a caller is composing (clipped by clip when
  // given); with eraseBits, the area beneath is saved first and the erase
  // bits and their rectangle are answered.
  virtual void DrawToOffport(ZVOffport* offport, const ZVLRect* clip, ZVOffport** eraseBits, ZVLRect* eraseRect);
  // The cursor at its position moved by (x, y), into offport: the image
  // bits (colour-keyed) or the image frame and the caption.
  virtual void _Draw(int32_t x, int32_t y, ZVOffport* offport);
  // Saves a rectangle of an offport (null: the target; null rectangle: the
  // draw rectangle) in the erase bits; 1, or 0 without erase bits.
  virtual int32_t CopyEraseBits(ZVOffport* offport, const ZVLRect* rect);
  // Puts the saved background back on the target.
  virtual void Erase();
  // Composes and copies the cursor straight to the screen target.
  virtual void _PrimaryDraw();
  // Work bits at least twice, erase bits at least once (width, height), in
  // the target's format; an existing offport too small is replaced when
  // forced or when the bits are not fixed. 1 when bits exist afterwards.
  virtual int32_t InitCursorWorkBits(int32_t width, int32_t height, bool force);
  virtual int32_t InitCursorEraseBits(int32_t width, int32_t height, bool force);

  // True when the cursor draws from image bits it has, or has an image.
  bool ImageBitsAvaialble() const;
  static int32_t IsThreaded() { return 0; }

  // ---- state
  ZVOffport* GetTarget() const { return mTarget; }
  ZVOffport* GetWorkBits() const { return mWorkBits; }
  ZVOffport* GetEraseBits() const { return mEraseBits; }
  ZVOffport* GetImageBits() const { return mImageBits; }
  int32_t GetX() const { return mX; }
  int32_t GetY() const { return mY; }
  int32_t GetFrame() const { return mFrame; }
  int32_t GetSubset() const { return mSubset; }
  int32_t GetFrameCount() const { return mFrameCount; }
  int32_t GetFrameInterval() const { return mFrameInterval; }
  ZVImage* GetImage() const { return mImage; }
  GLTextBox* GetCaption() const { return mCaption.get(); }
  uint32_t GetFont() const { return mFont; }

 protected:
  // Every copy between the cursor's bits and the target goes through here
  // (a plain Blit); tests count them.
  virtual void CopyBits(ZVOffport* from, ZVOffport* to, const ZVLRect& fromRect, const ZVLRect& toRect,
                        int32_t mode);
  // An offport kept in `slot` when at least (width, height) and of the
  // target's depth; else replaced when allowed. 1 when one exists.
  int32_t InitBits(ZVOffport** slot, int32_t width, int32_t height, bool force);
  void ReleaseBits(ZVOffport** slot);
  int32_t TargetFormat() const;

  ZVOffport* mTarget = nullptr;
  ZVOffport* mWorkBits = nullptr;
  ZVOffport* mEraseBits = nullptr;
  ZVLRect mEraseRect;
  bool mEraseValid = false;
  int32_t mX = 0;
  int32_t mY = 0;
  int32_t mFrame = 0;
  int32_t mSubset = 0;
  int32_t mFrameCount = 0;
  uint32_t mImageSet = 0;
  ZVLRect mDrawRect;
  uint32_t mLastFrameTime = 0;
  int32_t mFrameInterval = 0;
  ZVImage* mImage = nullptr;
  bool mOwnsImageRef = false;  // a reference on a cache image is held
  std::unique_ptr<GLTextBox> mCaption;
  ZVLRect mCaptionRect;
  ZVLRect mBounds;
  int32_t mCaptionX = 0;
  int32_t mCaptionY = 0;
  uint32_t mFont = 0;
  ZVCursorNotifyProc mNotify = nullptr;
  uint32_t mNotifyData = 0;
  ZVOffport* mImageBits = nullptr;
  bool mUseImageBits = false;
  bool mFixedBits = true;
};

class ZVCursor : public ZVCursorDraw {
 public:
  // The image set a new cursor and SetIMAG select.
  static constexpr uint32_t kDefaultImageSet = 1000;
  static constexpr int32_t kDefaultFrameInterval = 100;
  // Caption width used to lay out a caption without a rectangle.
  static constexpr int32_t kCaptionLayoutWidth = 1024;

  ZVCursor();
  // Deactivate, then the image reference is given back.
  ~ZVCursor() override;

  // ---- the singleton (gpZVCursor)
  static ZVCursor* Instance();
  // Deletes the current cursor and installs the given one (null allowed).
  static void SetInstance(ZVCursor* cursor);
  // _DoUpdate of the cursor; 1 without one.
  static int32_t Update();
  static bool IsActive();
  // The show count (drawn while not 0).
  static int32_t IsVisible();

  // ---- appearance
  // A different image: removed, the new one referenced and the old one
  // given back (an image whose library entry does not hold it is a fatal
  // stop), set 1000, subset 0, frame 0. Answers 0.
  int32_t SetIMAG(ZVImage* image);
  // A different set or subset: removed, set up, frame 0, image bits
  // redrawn, and both the old and the new area made dirty. Answers the
  // previous set.
  uint32_t SetImageSet(uint32_t set, int32_t subset);
  uint32_t GetImageSet() const { return mImageSet; }
  // A caption (made centred under the image, with the cursor's font) or
  // none for null; at (x, y) unless it is centred; rect (null: empty) is
  // the caption's rectangle, or empty to size it to its text.
  void SetText(const char* text, int32_t x, int32_t y, const ZVLRect* rect);
  void SetFont(uint32_t fontID);
  void UseImageBits(bool use);

  // ---- showing and drawing
  // Showing raises the count and, at 1, draws on a screen target (another
  // target's owner composes the cursor at its next update); hiding removes the cursor at
  // 1 and lowers the count (which may go below 0). 0 while inactive, else
  // the new count.
  int32_t Show(bool show);
  // Screen target: _PrimaryDraw. Otherwise, when active, visible and with
  // an image, onto the target (made active for the call), within its clip
  // unless keepClip, saving the background first when saveBackground.
  void Draw(bool keepClip, bool saveBackground);
  // Hides the system pointer and starts with count 0 on offport, or on the
  // screen offport with useScreen. 1 (nothing changes when active).
  int32_t Activate(ZVOffport* offport, bool useScreen);
  // Removed, inactive, count 0, the work and erase bits released. 1.
  int32_t Deactivate();
  void SetCallback(ZVCursorNotifyProc proc, uint32_t data) {
    mNotify = proc;
    mNotifyData = data;
  }

  // ---- set-up steps
  void SetupImageSet(uint32_t set, int32_t subset);
  void SetupTextRect();
  void CalcBoundsRect();
  void UpdateImageBits();

  // ---- the cursor thread: never created here
  int32_t InitZVThread() { return 1; }
  void SuspendZVThread() {}
  void ResumeZVThread() {}
  int32_t CloseZVThread() { return 1; }

 private:
  // Draw rectangle, erase bits invalid, erase rectangle = draw rectangle,
  // removed: the new area is redrawn too.
  void InvalidateNewArea();
  void ReleaseImage();
};

// The cursor is active; the show count; the singleton.
extern bool gZVCursorOn;
extern int32_t gZVCursorVisible;
extern ZVCursor* gpZVCursor;
