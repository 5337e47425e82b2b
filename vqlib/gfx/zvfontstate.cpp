// The font drawing state and the font-state manager's glyph buffers and
// palettes.
#include "zvfontstate.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "gltextbox.h"
#include "zvfont.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"
#include "zvpalette.h"
#include "zvpixformat.h"
#include "zvtext_internal.h"

// Measures and draws text with one ZVFont, keeping the pen, colours and spacing, and manages the
// scratch buffers and palettes that drawing needs. InitManager makes one set of them per thread
// slot; a state uses the slot it was given, or a set of its own when built with slot -1. Setting a
// colour only marks a change, and the next DrawChar rebuilds the palettes before it passes the
// character, with this state, to the font. InitManager has to come before states with their own
// buffers, since they take their size from it.
int32_t ZVFontState::_maxWidth = 0;
int32_t ZVFontState::_maxHeight = 0;
int32_t ZVFontState::_threadCount = 1;
ZVPalette** ZVFontState::_sghCollapsedPalette = nullptr;
ZVPalette** ZVFontState::_sghFullPalette = nullptr;
uint8_t** ZVFontState::_sghPixelBuffer = nullptr;
int32_t ZVFontState::_fontShadowForeColorBrightnessThreshold = 0;

namespace {

constexpr uint16_t kSpace = 32;

// The palette layout of a 16-bit pixel format (0 for the others).
uint32_t LayoutOf(int32_t pixFormat) {
  // kFormatRGB also serves as the answer "no 16-bit layout", which PrepareCollapsedPalette tests
  // for.
  switch (pixFormat) {
    case kZVPix555: return ZVPalette::kFormat1555;
    case kZVPix565: return ZVPalette::kFormat565;
    case kZVPix4444: return ZVPalette::kFormat4444;
    default: return ZVPalette::kFormatRGB;
  }
}

}  // namespace

// ---- the manager -----------------------------------------------------------------------------

int32_t ZVFontState::InitManager(int32_t maxWidth, int32_t maxHeight, int32_t threadCount) {
  ZVLibManager::Instance()->RegisterTranslator(ZVMakeID("FONT"), ZVFontPixelmap::DataTranslator);
  ZVFontPixelmap::StartupMananger();
  // A second call starts over. The old arrays must go before _threadCount changes below, because
  // ShutdownManager uses it as their length.
  if (_sghPixelBuffer) ShutdownManager();
  // Rows are whole 32-bit words.
  _maxWidth = maxWidth > 0 ? static_cast<int32_t>(std::min<int64_t>(((int64_t{maxWidth} - 1) & ~int64_t{3}) + 4,
                                                                     INT32_MAX & ~3))
                           : 0;
  _maxHeight = std::max(maxHeight, 0);
  _threadCount = threadCount > 0 ? threadCount : 1;
  _sghCollapsedPalette = new ZVPalette*[static_cast<size_t>(_threadCount)]();
  _sghFullPalette = new ZVPalette*[static_cast<size_t>(_threadCount)]();
  _sghPixelBuffer = new uint8_t*[static_cast<size_t>(_threadCount)]();
  // A width of 10 has become 12 by now, while 12 stays 12; with a height of 20 either gives 240
  // bytes per slot. The factors are widened first so that the product is not formed in int32_t.
  const size_t bytes = static_cast<size_t>(_maxWidth) * static_cast<size_t>(_maxHeight);
  for (int32_t i = 0; i < _threadCount; ++i) {
    _sghCollapsedPalette[i] = new (std::nothrow) ZVPalette(ZVPalette::kMaxColors);
    _sghFullPalette[i] = new (std::nothrow) ZVPalette(ZVPalette::kMaxColors);
    // A zero size or a failed allocation leaves null in the slot and the function still returns 1,
    // so users of the getters must be ready for null.
    _sghPixelBuffer[i] = bytes ? new (std::nothrow) uint8_t[bytes] : nullptr;
  }
  return 1;
}

// Frees the slots for all states at once: pointers taken from the shared slots are dead
// afterwards, while a state with its own buffers keeps them. Nulling the arrays makes SlotOf
// answer null and tells the next InitManager that nothing is left to free.
void ZVFontState::ShutdownManager() {
  ZVFontPixelmap::ShutdownMananger();
  if (_sghPixelBuffer) {
    for (int32_t i = 0; i < _threadCount; ++i) {
      delete _sghCollapsedPalette[i];
      delete _sghFullPalette[i];
      delete[] _sghPixelBuffer[i];
    }
  }
  delete[] _sghCollapsedPalette;
  delete[] _sghFullPalette;
  delete[] _sghPixelBuffer;
  _sghCollapsedPalette = _sghFullPalette = nullptr;
  _sghPixelBuffer = nullptr;
}

// Two slots are made, so 0 and 1 are the valid shared thread slots.
void InitGLFont(int32_t maxWidth, int32_t maxHeight) { ZVFontState::InitManager(maxWidth, maxHeight, 2); }
void ShutdownGLFont() { ZVFontState::ShutdownManager(); }

// ---- construction ------------------------------------------------------------------------------

ZVFontState::ZVFontState(ZVFont* font, int32_t threadSlot)
    : mBufferWidth(_maxWidth), mBufferHeight(_maxHeight), mThreadSlot(threadSlot) {
  // SlotOf rejects -1, so such a state needs buffers of its own. If the manager's size is still 0
  // at this moment, no pixel buffer is made and GetPixelBufferPtr returns null.
  if (threadSlot == -1) {
    AllocateLocalPixelBuffer();
    AllocateLocalPalettes();
  }
  SetFont(font);
}

ZVFontState::~ZVFontState() {
  ReleaseFont();
  DeallocLocalPixelBuffer();
  DeallocLocalPalettes();
}

void ZVFontState::AllocateLocalPixelBuffer() {
  // An existing buffer keeps its old size even if the manager's size has changed since; it has to
  // be deallocated first to get the new one.
  if (mOwnBuffer) return;
  mBufferWidth = _maxWidth;
  mBufferHeight = _maxHeight;
  const size_t bytes = static_cast<size_t>(_maxWidth) * static_cast<size_t>(_maxHeight);
  if (bytes) mOwnBuffer.reset(new (std::nothrow) uint8_t[bytes]);
}

void ZVFontState::DeallocLocalPixelBuffer() { mOwnBuffer.reset(); }

void ZVFontState::AllocateLocalPalettes() {
  if (!mOwnCollapsed) mOwnCollapsed.reset(new (std::nothrow) ZVPalette(ZVPalette::kMaxColors));
  if (!mOwnFull) mOwnFull.reset(new (std::nothrow) ZVPalette(ZVPalette::kMaxColors));
  // Fresh palettes hold none of this state's colours, so both flags send the next DrawChar through
  // RebuildPalette.
  mForeChanged = mBackChanged = true;
}

void ZVFontState::DeallocLocalPalettes() {
  // From here the getters fall back to the shared slot, or to null for slot -1.
  mOwnCollapsed.reset();
  mOwnFull.reset();
}

namespace {
template <class T>
T* SlotOf(T** slots, int32_t slot, int32_t count) {
  // Slot -1, a slot beyond the current thread count and a manager that is not running all give
  // null instead of a read outside the array.
  return slots && slot >= 0 && slot < count ? slots[slot] : nullptr;
}
}  // namespace

ZVPalette* ZVFontState::GetPalette() const {
  return mOwnFull ? mOwnFull.get() : SlotOf(_sghFullPalette, mThreadSlot, _threadCount);
}

ZVPalette* ZVFontState::GetCollapsedPalette() const {
  return mOwnCollapsed ? mOwnCollapsed.get() : SlotOf(_sghCollapsedPalette, mThreadSlot, _threadCount);
}

uint8_t* ZVFontState::GetPixelBufferPtr() const {
  return mOwnBuffer ? mOwnBuffer.get() : SlotOf(_sghPixelBuffer, mThreadSlot, _threadCount);
}

// A shared slot's buffer has the manager's size of now, whatever it was
// when this state was made.
int32_t ZVFontState::GetBufferWidth() const { return mOwnBuffer ? mBufferWidth : _maxWidth; }
int32_t ZVFontState::GetBufferHeight() const { return mOwnBuffer ? mBufferHeight : _maxHeight; }

ZVPalette* ZVFontState::PrepareCollapsedPalette(int32_t pixFormat) {
  ZVPalette* collapsed = GetCollapsedPalette();
  if (!collapsed) return nullptr;
  const uint32_t layout = LayoutOf(pixFormat);
  if (layout == ZVPalette::kFormatRGB) return collapsed;
  // Collapsing goes one way: a palette collapsed for another layout starts
  // again from the full palette.
  if (collapsed->GetFormat() != ZVPalette::kFormatRGB && collapsed->GetFormat() != layout) {
    if (ZVPalette* full = GetPalette()) collapsed->Copy(full);
  }
  collapsed->CollapseToPixFormat(pixFormat);
  return collapsed;
}

// ---- font ------------------------------------------------------------------------------------------

void ZVFontState::SetFont(ZVFont* font) {
  if (!font) {
    ReleaseFont();
    return;
  }
  // The new font is referenced before the old one is released, so setting the same font again
  // cannot drop its last reference in between.
  font->Reference();
  ZVFont* old = mFont;
  mFont = font;
  if (old) old->Release();
  mFont->Activate();
  // Both extras are reset to the new font's defaults, so custom spacing has to be set after the
  // font.
  mCharExtra = mFont->GetDefaultCHExtra();
  mSpaceExtra = mFont->GetDefaultSPExtra();
}

void ZVFontState::SetFont(uint32_t fontID) {
  ZVFont* font = FLoadFontRef(nullptr, fontID);
  SetFont(font);
  // SetFont took its own reference, so the one that came with the loaded font is given back here.
  // A null font has already left the state without a font.
  if (font) font->Release();
}

void ZVFontState::ReleaseFont() {
  ZVFont* font = mFont;
  // Cleared first, so the state does not point at the font while Release may be deleting it.
  mFont = nullptr;
  if (font) font->Release();
}

void ZVFontState::UnlockFont(ZVFont* font) {
  // Forgets the font without calling Release, unlike ReleaseFont. Null matches whatever font is
  // set; a font other than the current one changes nothing.
  if (!font || font == mFont) mFont = nullptr;
}

bool ZVFontState::GetFontInfo(FFontInfoRec* info) const {
  if (!mFont) return false;
  mFont->GetInfo(info);
  return true;
}

void ZVFontState::SetForeColor(uint32_t colour) {
  // Repeating the current colour leaves the flag alone and so costs no palette rebuild.
  if (colour != mForeColor) mForeChanged = true;
  mForeColor = colour;
}

void ZVFontState::SetBackColor(uint32_t colour) {
  if (colour != mBackColor) mBackChanged = true;
  mBackColor = colour;
}

// ---- measuring -------------------------------------------------------------------------------------

int32_t ZVFontState::CharWidth(uint16_t code) const {
  if (!mFont) return 0;
  // A space gets mSpaceExtra in place of mCharExtra, not both: with a font width of 3 and a space
  // extra of 2 it measures 5.
  return ZVSat32(static_cast<int64_t>(mFont->CharWidth(code, 0)) + (code == kSpace ? mSpaceExtra : mCharExtra));
}

int32_t ZVFontState::CharDisp(uint16_t code) const {
  if (!mFont) return 0;
  return ZVSat32(static_cast<int64_t>(mFont->CharDisp(code, 0)) + (code == kSpace ? mSpaceExtra : mCharExtra));
}

bool ZVFontState::CharBounds(uint16_t code, ZVLRect* rect) const {
  if (!mFont || !rect || !mFont->CharBounds(code, rect, mStyle)) return false;
  // The shadow stretches the box only on the side it falls to. With mShadowDX -2 a left edge of 5
  // becomes 3 and the right edge stays; with 2 a right edge of 12 becomes 14.
  int32_t& x = mShadowDX < 0 ? rect->left : rect->right;
  int32_t& y = mShadowDY < 0 ? rect->top : rect->bottom;
  x = ZVSat32(static_cast<int64_t>(x) + mShadowDX);
  y = ZVSat32(static_cast<int64_t>(y) + mShadowDY);
  return true;
}

template <class Char>
int32_t ZVFontState::Width(const Char* text) const {
  if (!mFont || !text) return 0;
  int64_t sum = 0;
  // Plain char may be signed, and 0xE9 would then widen to 0xFFE9; going through the unsigned type
  // keeps it 0xE9.
  for (; *text; ++text) sum += CharWidth(static_cast<uint16_t>(static_cast<std::make_unsigned_t<Char>>(*text)));
  return ZVSat32(sum);
}

int32_t ZVFontState::StringWidth(const char* text) const { return Width(text); }
int32_t ZVFontState::StringWidth(const uint16_t* text) const { return Width(text); }

template <class Char>
void ZVFontState::Bounds(const Char* text, ZVLRect* rect) const {
  if (!rect) return;
  *rect = ZVLRect{};
  if (!mFont || !text) return;
  int64_t shift = 0;
  for (; *text; ++text) {
    // The font translates the code itself.
    ZVLRect r;
    // This asks the font and not ZVFontState::CharBounds, so the shadow and the extras do not
    // enter the result.
    mFont->CharBounds(static_cast<uint16_t>(static_cast<std::make_unsigned_t<Char>>(*text)), &r, mStyle);
    r.left = ZVSat32(r.left + shift);
    r.right = ZVSat32(r.right + shift);
    // Each box is placed from the right edge of the one before: boxes of 0 to 8 and 1 to 6 end up
    // at 0 to 8 and 9 to 14.
    shift = r.right;
    ZVRect_Add(&r, rect);
  }
}

void ZVFontState::StringBounds(const char* text, ZVLRect* rect) const { Bounds(text, rect); }
void ZVFontState::StringBounds(const uint16_t* text, ZVLRect* rect) const { Bounds(text, rect); }

// ---- drawing ---------------------------------------------------------------------------------------

void ZVFontState::RebuildPalette() {
  ZVPalette* full = GetPalette();
  ZVPalette* collapsed = GetCollapsedPalette();
  if (full) {
    if (const ZVPalette* own = mFont->GetPalette()) full->Copy(own);
  }
  // The order matters: the font's own palette is copied in before this call, as it would overwrite
  // the entries made for the two colours, and the collapsed palette is copied after it so that it
  // includes them.
  mFont->MakePalette(mForeColor, mBackColor, &mForeIndex, &mBackIndex, full);
  if (full && collapsed) collapsed->Copy(full);
  mForeChanged = mBackChanged = false;
}

int32_t ZVFontState::DrawChar(uint16_t code, ZVOffport* offport) {
  if (!mFont) return 0;
  // Colour changes wait until here, so several setter calls cost one rebuild.
  if (mForeChanged || mBackChanged) RebuildPalette();
  mFont->DrawChar(code, mPenX, mPenY, this, offport);
  const int32_t advance = CharDisp(code);
  // A resource's character extra may be any 32-bit value.
  mPenX = ZVSat32(static_cast<int64_t>(mPenX) + advance);
  return advance;
}

void ZVFontState::DrawString(const char* text, ZVOffport* offport) {
  if (!text) return;
  for (; *text; ++text) DrawChar(static_cast<uint8_t>(*text), offport);
}

void ZVFontState::DrawString(const uint16_t* text, ZVOffport* offport) {
  if (!text) return;
  for (; *text; ++text) DrawChar(*text, offport);
}

int32_t ZVFontState::DrawTextBox(const char* text, const ZVLRect* frame, uint32_t flags, int32_t,
                                 ZVOffport* offport) {
  if (!mFont) return 0;
  GLTextBox box;
  box.SetTextPtr(text);
  if (frame) box.SetRect(*frame);
  box.SetFlags(flags);
  // The box is a separate object for this one call. It shares the slot and the font, but this
  // state's pen does not move.
  box.SetThreadSlot(mThreadSlot);
  box.SetFont(mFont);
  return box.Draw(0, 0, offport);
}

int32_t ZVFontState::DrawTextBox(const uint16_t* text, const ZVLRect* frame, uint32_t flags, int32_t,
                                 ZVOffport* offport) {
  if (!mFont) return 0;
  GLTextBox box;
  box.SetTextPtr(text);
  if (frame) box.SetRect(*frame);
  box.SetFlags(flags);
  box.SetThreadSlot(mThreadSlot);
  box.SetFont(mFont);
  return box.Draw(0, 0, offport);
}
