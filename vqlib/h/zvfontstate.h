#pragma once
// ZVFontState: the drawing state through which all text is measured and
// drawn: the font, the pen, foreground and background colours, selection
// colours, shadow colour and offset, a style (the image set of image fonts),
// a draw effect, and the glyph palette and 8-bit glyph buffer the fonts
// (zvfont.h) render into. States are cheap and short-lived: text boxes make
// one per layout or drawing pass, dialog items their own.
//
// The font-state manager (the static part) keeps one glyph buffer and two
// glyph palettes per thread slot: slot 0 for the game thread, slot 1 for
// the cursor's label should the cursor ever run on its own thread (it never
// does here). A state made with slot -1 owns a private set. Two states of
// one slot must not draw at the same time; they share the buffer.
//
// Colours are colour words: bit 31 set is RGB 0x80RRGGBB, otherwise a
// palette index (background index 255 draws no background).
//
// Ownership: a state holds one reference on its font from SetFont to
// ReleaseFont or its destruction, and owns its private buffer and
// palettes. The manager owns the slots' buffers and palettes between
// InitManager and ShutdownManager; a state of a shared slot draws nothing
// outside that span (or for a slot the manager does not have), while its
// measuring still works. Game thread (or the state's slot).

#include <cstdint>
#include <memory>

#include "zvrect.h"

class ZVFont;
class ZVOffport;
class ZVPalette;
struct FFontInfoRec;

class ZVFontState {
 public:
  // ---- the manager
  // Registers the "FONT" translator with the resource manager; the glyph
  // buffer becomes maxWidth rounded up to a multiple of 4 (((w - 1) AND
  // NOT 3) + 4, at least 0) by maxHeight bytes; threadCount slots (1 for
  // 0 or less), each with a buffer and two 256-colour palettes. A second
  // call replaces the first's slots. Answers 1.
  static int32_t InitManager(int32_t maxWidth, int32_t maxHeight, int32_t threadCount);
  static void ShutdownManager();
  static bool IsManagerInitialized() { return _sghPixelBuffer != nullptr; }
  static int32_t GetMaxWidth() { return _maxWidth; }
  static int32_t GetMaxHeight() { return _maxHeight; }
  static int32_t GetThreadCount() { return _threadCount; }
  // Shadows of pixel-map glyphs are drawn only under foregrounds at least
  // this bright (0-63; 0 or less: always). The game sets 14.
  static int32_t GetShadowForeColorBrightnessThreshold() { return _fontShadowForeColorBrightnessThreshold; }
  static void SetShadowForeColorBrightnessThreshold(int32_t brightness) {
    _fontShadowForeColorBrightnessThreshold = brightness;
  }

  // ---- construction. Slot -1 allocates a private buffer and palettes.
  explicit ZVFontState(ZVFont* font = nullptr, int32_t threadSlot = 0);
  ~ZVFontState();
  ZVFontState(const ZVFontState&) = delete;
  ZVFontState& operator=(const ZVFontState&) = delete;

  void AllocateLocalPixelBuffer();
  void DeallocLocalPixelBuffer();
  // Creates the missing private palettes and marks both colours changed.
  void AllocateLocalPalettes();
  void DeallocLocalPalettes();
  // The private palettes and buffer when present, else the slot's (null
  // when the manager has no such slot).
  ZVPalette* GetPalette() const;
  ZVPalette* GetCollapsedPalette() const;
  uint8_t* GetPixelBufferPtr() const;
  // The row length and rows of the buffer GetPixelBufferPtr answers.
  int32_t GetBufferWidth() const;
  int32_t GetBufferHeight() const;
  // The glyph palette ready for a surface of that pixel format: 16-bit
  // formats get it collapsed to their layout (refilled from the full
  // palette when it was collapsed for another layout). Null when the state
  // has none.
  ZVPalette* PrepareCollapsedPalette(int32_t pixFormat);

  // ---- font
  // Takes a reference on the font, releases the previous one, activates
  // it and reads its character and space extras; null only releases (the
  // extras stay).
  void SetFont(ZVFont* font);
  // FLoadFontRef, SetFont, then the extra reference is given back.
  void SetFont(uint32_t fontID);
  void ReleaseFont();
  // Null means the current font; the current font is dropped without a
  // release (its owner has given it back already).
  void UnlockFont(ZVFont* font);
  ZVFont* GetFont() const { return mFont; }
  bool GetFontInfo(FFontInfoRec* info) const;

  // ---- colours and settings. A foreground or background that differs
  // from the stored one marks the glyph palette for rebuilding.
  void SetForeColor(uint32_t colour);
  void SetBackColor(uint32_t colour);
  uint32_t GetForeColor() const { return mForeColor; }
  uint32_t GetBackColor() const { return mBackColor; }
  void SetSelectionForeColor(uint32_t colour) { mSelectionForeColor = colour; }
  uint32_t GetSelectionForeColor() const { return mSelectionForeColor; }
  void SetSelectionBackColor(uint32_t colour) { mSelectionBackColor = colour; }
  uint32_t GetSelectionBackColor() const { return mSelectionBackColor; }
  // Its low byte is the glyph-buffer index of shadow pixels.
  void SetShadowColor(uint32_t colour) { mShadowColor = colour; }
  uint32_t GetShadowColor() const { return mShadowColor; }
  void SetShadowDelta(int32_t dx, int32_t dy) {
    mShadowDX = dx;
    mShadowDY = dy;
  }
  void GetShadowDelta(int32_t* dx, int32_t* dy) const {
    if (dx) *dx = mShadowDX;
    if (dy) *dy = mShadowDY;
  }
  void SetShadow(bool on) { mShadowOn = on; }
  bool GetShadow() const { return mShadowOn; }
  void SetStyle(int32_t style) { mStyle = style; }
  int32_t GetStyle() const { return mStyle; }
  // Blit effect of glyphs, -1 for none.
  void SetDrawEffect(int32_t effect) { mDrawEffect = effect; }
  int32_t GetDrawEffect() const { return mDrawEffect; }
  void SetPen(int32_t x, int32_t y) {
    mPenX = x;
    mPenY = y;
  }
  int32_t GetPenX() const { return mPenX; }
  int32_t GetPenY() const { return mPenY; }
  int32_t GetCharExtra() const { return mCharExtra; }
  void SetCharExtra(int32_t extra) { mCharExtra = extra; }
  int32_t GetSpaceExtra() const { return mSpaceExtra; }
  void SetSpaceExtra(int32_t extra) { mSpaceExtra = extra; }
  // Glyph-buffer indices of glyph and empty pixels (set by MakePalette).
  int32_t GetForeIndex() const { return mForeIndex; }
  int32_t GetBackIndex() const { return mBackIndex; }
  // True while the glyph palette waits to be rebuilt.
  bool ColorsChanged() const { return mForeChanged || mBackChanged; }
  // Do nothing.
  void SetPalette(ZVPalette*) {}
  void SetForeColorRangeList(const void*) {}

  // ---- measuring (0 or false without a font)
  // The font's CharWidth (style 0) plus the space extra for code 32, the
  // character extra otherwise.
  int32_t CharWidth(uint16_t code) const;
  // The same with the font's CharDisp.
  int32_t CharDisp(uint16_t code) const;
  // The font's bounds for the state's style, grown by the shadow offsets
  // (a negative dx moves the left edge, a positive one the right; dy the
  // top or bottom likewise).
  bool CharBounds(uint16_t code, ZVLRect* rect) const;
  // Sum of CharWidth over a zero-terminated text.
  int32_t StringWidth(const char* text) const;
  int32_t StringWidth(const uint16_t* text) const;
  // The union of every character's bounds, each moved right by the sum of
  // the right edges before it; starts all zero.
  void StringBounds(const char* text, ZVLRect* rect) const;
  void StringBounds(const uint16_t* text, ZVLRect* rect) const;

  // ---- drawing (nothing without a font)
  // Rebuilds the glyph palette when a colour changed, draws the glyph at
  // the pen and moves the pen right by CharDisp; answers that advance.
  int32_t DrawChar(uint16_t code, ZVOffport* offport);
  void DrawString(const char* text, ZVOffport* offport);
  void DrawString(const uint16_t* text, ZVOffport* offport);
  // Draws the text (borrowed) through a temporary text box with the
  // frame, the text-box flags and the state's font, slot and draw offset
  // (0, 0); answers the box's Draw result, 0 without a font.
  int32_t DrawTextBox(const char* text, const ZVLRect* frame, uint32_t flags, int32_t unused, ZVOffport* offport);
  int32_t DrawTextBox(const uint16_t* text, const ZVLRect* frame, uint32_t flags, int32_t unused,
                      ZVOffport* offport);

  int32_t GetThreadSlot() const { return mThreadSlot; }

 private:
  void RebuildPalette();
  template <class Char>
  int32_t Width(const Char* text) const;
  template <class Char>
  void Bounds(const Char* text, ZVLRect* rect) const;

  ZVFont* mFont = nullptr;
  int32_t mPenY = 0;
  int32_t mPenX = 0;
  uint32_t mForeColor = 0;
  uint32_t mBackColor = 255;
  uint32_t mSelectionForeColor = 0x80000000u;
  uint32_t mSelectionBackColor = 0x80FFFFFFu;
  uint32_t mShadowColor = 254;
  int32_t mForeIndex = 0;
  int32_t mBackIndex = 128;
  bool mForeChanged = true;
  bool mBackChanged = true;
  int32_t mCharExtra = 0;
  int32_t mSpaceExtra = 0;
  int32_t mStyle = 0;
  int32_t mDrawEffect = -1;
  int32_t mShadowDX = 1;
  int32_t mShadowDY = 1;
  bool mShadowOn = false;
  int32_t mBufferWidth = 0;
  int32_t mBufferHeight = 0;
  std::unique_ptr<uint8_t[]> mOwnBuffer;
  std::unique_ptr<ZVPalette> mOwnCollapsed;
  std::unique_ptr<ZVPalette> mOwnFull;
  int32_t mThreadSlot;

  static int32_t _maxWidth;
  static int32_t _maxHeight;
  static int32_t _threadCount;
  static ZVPalette** _sghCollapsedPalette;
  static ZVPalette** _sghFullPalette;
  static uint8_t** _sghPixelBuffer;
  static int32_t _fontShadowForeColorBrightnessThreshold;
};

// InitManager with two thread slots, and ShutdownManager.
void InitGLFont(int32_t maxWidth, int32_t maxHeight);
void ShutdownGLFont();
