#pragma once
// The image of a dialog or an item: an image set ("IMAG") or a picture
// ("PICT") from the resource libraries, with the set number (part), a
// sub-part added to the state when the animation is looked up, the current
// frame, where it sits in its target rectangle (a position code and an
// offset), a draw effect, its style bits and the animation record that
// times it.
//
// Visual states: an item's image state index (0-11: base state 0-2, plus 3
// when checked, plus 6 under the mouse) is mapped onto the sub-sets the
// part has, so an image that lacks the hover states falls back to the
// unhovered ones, then to the unchecked ones, then to state 0.
//
// The image holds one reference on its loaded data while loaded and gives
// it back on Unload, SetType, SetID and destruction. Pictures are measured
// and drawn through procedures: by default those of ZVPict (zvpict.h);
// ZVDialogImage_SetPictureProcs replaces them, and without any a picture
// draws nothing.
// Game thread only.

#include <cstdint>

#include "zvdialogrefs.h"
#include "zvdraweffect.h"
#include "zvrect.h"

class ZVImage;
class obstream;

// The animation record: mode (ANIMATE_*, zvdialogdefs.h), delay in
// milliseconds, the millisecond tick of the last step and two flags.
struct ZVDialogAnimation {
  enum : uint32_t {
    kFollowImage = 0x1,  // the mode comes from the image's own animation data
    kFinished = 0x2,     // the animation has run to its end
  };

  // At least delay milliseconds since the last step (unsigned, so the
  // clock may wrap): the step time becomes now and the answer 1; else 0.
  int32_t CheckTimer();
  // Text form: ANIMATE (and DELAY) unless the mode is 0 or follows the
  // image.
  int32_t SerializeToText(obstream& out) const;
  // Mode, delay and flags.
  void Copy(const ZVDialogAnimation& other) {
    mode = other.mode;
    delay = other.delay;
    flags = other.flags;
  }

  int32_t mode = 0;
  uint32_t delay = 0;
  uint32_t lastTick = 0;
  uint32_t flags = kFollowImage;
};

// How pictures are measured and drawn (onto the active offport, clipped by
// the draw clip).
struct ZVDialogPictureProcs {
  bool (*getSize)(void* picture, int32_t* width, int32_t* height);
  void (*draw)(void* picture, int32_t left, int32_t top);
};
// Installs the procedures (null: none); answers the previous ones.
const ZVDialogPictureProcs* ZVDialogImage_SetPictureProcs(const ZVDialogPictureProcs* procs);

class ZVDialogImage {
 public:
  enum IMAGE_TYPE : int32_t { kNone = 0, kImageSet = 1, kPicture = 2 };

  ZVDialogImage() = default;
  explicit ZVDialogImage(int32_t type) : mType(type) {}
  ZVDialogImage(int32_t type, uint32_t id) : mType(type), mID(id) {}
  ~ZVDialogImage() { Unload(); }
  ZVDialogImage(const ZVDialogImage&) = delete;
  ZVDialogImage& operator=(const ZVDialogImage&) = delete;

  // ---- settings (SetType and SetID unload first)
  void SetType(int32_t type);
  void SetID(uint32_t id);
  // Stores the part and takes its animation (UpdateAnimationType (0)).
  void SetPart(int32_t part);
  void SetSubPart(int32_t subPart) { mSubPart = subPart; }
  void SetPos(int32_t code) { mPosCode = code; }
  void SetPos(int32_t x, int32_t y) {
    mX = x;
    mY = y;
  }
  void SetFrame(int32_t frame) { mFrame = frame; }
  // Text form: ART_ID and PART unless the identifier is 0, then the
  // animation.
  int32_t SerializeToText(obstream& out) const;
  // Everything but the loaded data; the copy is not loaded.
  void Copy(const ZVDialogImage& other);
  // The base style STYLE_IMAG_BUTTON makes an image set, STYLE_PICT_BUTTON
  // a picture; the four image style bits present are set.
  void TranslateStyle(uint32_t style);
  void SetStyleFlag(uint32_t bits);
  void ClearStyleFlag(uint32_t bits);

  int32_t GetType() const { return mType; }
  uint32_t GetID() const { return mID; }
  int32_t GetPart() const { return mPart; }
  int32_t GetSubPart() const { return mSubPart; }
  int32_t GetFrame() const { return mFrame; }
  int32_t GetPosCode() const { return mPosCode; }
  int32_t GetX() const { return mX; }
  int32_t GetY() const { return mY; }
  ZVDialogStyle& Style() { return mStyle; }
  const ZVDialogStyle& Style() const { return mStyle; }
  ZVDrawEffect& DrawEffect() { return mEffect; }
  ZVDialogAnimation& Animation() { return mAnimation; }
  const ZVDialogAnimation& Animation() const { return mAnimation; }

  // ---- data
  // 1 at once for id 0 or loaded data; otherwise loads by type and answers
  // whether data is loaded.
  int32_t Load();
  int32_t Unload();
  bool IsLoaded() const { return mData != nullptr; }
  void* GetData() const { return mData; }
  ZVImage* GetImageSet() const { return mType == kImageSet ? static_cast<ZVImage*>(mData) : nullptr; }

  // ---- states and measures
  // The sub-set the state maps to for the stored part (loaded image set),
  // else the dialog manager's base state.
  int32_t GetVisualState(int32_t state) const;
  // Frame 0 of the mapped sub-set of the part, relative to its hot spot;
  // 0 without such a frame.
  int32_t GetPartRect(int32_t state, int32_t part, ZVLRect* rect) const;
  int32_t GetRect(int32_t state, ZVLRect* rect) const { return GetPartRect(state, mPart, rect); }
  int32_t GetPartDimensions(int32_t state, int32_t part, int32_t* width, int32_t* height) const;
  int32_t GetDimensions(int32_t state, int32_t* width, int32_t* height) const {
    return GetPartDimensions(state, mPart, width, height);
  }

  // ---- drawing onto the active offport
  void Draw(const ZVLRect* rect, int32_t state) { Draw(rect, mPart, mPosCode, mX, mY, state); }
  void Draw(const ZVLRect* rect, int32_t part, int32_t posCode, int32_t x, int32_t y, int32_t state);

  // ---- animation
  // While the mode follows the image: mode and delay from the animation
  // data of the sub-set (state mapped, plus the sub-part) or of the set.
  void UpdateAnimationType(int32_t state);
  void SetAnimation(int32_t mode, bool imageDelay, uint32_t delay);
  // One step for the state; 0 when the animation cannot step (at its end,
  // no frames, not an image set); pictures answer 1.
  int32_t AdvanceAnimation(int32_t state);

 private:
  int32_t MapState(int32_t state, int32_t part) const;

  int32_t mType = kNone;
  ZVDialogStyle mStyle;
  uint32_t mID = 0;
  int32_t mPart = 0;
  int32_t mSubPart = 0;
  int32_t mFrame = 0;
  int32_t mPosCode = 0;
  int32_t mX = 0;
  int32_t mY = 0;
  void* mData = nullptr;
  ZVDrawEffect mEffect;
  ZVDialogAnimation mAnimation;
};

// The sub-set a visual state maps to among n sub-sets (see above).
int32_t ZVDialogImage_MapVisualState(int32_t state, int32_t n);
