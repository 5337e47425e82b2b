// Image fonts: an "IMAG" image whose subsets are the glyphs, and their part
// of the "IMAG" translator.
#include <algorithm>
#include <limits>
#include <new>

#include "zvcolor.h"
#include "zvdraweffect.h"
#include "zvfont.h"
#include "zvfontstate.h"
#include "zvimage.h"
#include "zvlib.h"
#include "zvlibtranslator.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvsprite.h"
#include "zvtext_internal.h"

namespace {

// The entry's data kind while a font holds its image, and after.
constexpr int32_t kFontKind = 2;
constexpr int32_t kImageKind = 1;
constexpr uint32_t kBlack = 0x80000000u, kWhite = 0x80FFFFFFu;
// The ramp: black to the foreground over entries 0-16, on to white at 31.
constexpr int32_t kRampToForeground = 17, kRampToWhite = 16;

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give a negative
// metric.
int16_t Short(int64_t v) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

// Takes ownership of the image, which may be null; the destructor deletes it unless DetachImage
// has taken it back. The palette stays null if its allocation fails.
ZVFontImage::ZVFontImage(ZVImage* image) : ZVFont(kImage), mImage(image) {
  mPalette = new (std::nothrow) ZVPalette(ZVPalette::kMaxColors);
  if (mPalette) {
    // Black is the fallback for entries that the sprite's palette doesn't reach, or for all of
    // them when there is no sprite.
    for (int32_t i = 0; i < ZVPalette::kMaxColors; ++i) mPalette->SetRGB(i, 0, 0, 0);
    mPalette->SetRemapExclude(kFirstExcluded, ZVPalette::kMaxColors - 1, true);
    const ZVPalette* colours = nullptr;
    if (mImage) {
      ZVImageFrameID id = 0;
      if (ZVPixSprite* sprite = mImage->Get2DSprite(mImage->GetSetIDIndexed(0), 0, 0, 0, nullptr, nullptr, &id))
        colours = sprite->GetPalette(0);
    }
    // Entry by entry as RGB, whatever form the sprite's palette is in now,
    // so the exclusions stay.
    if (colours)
      for (int32_t i = 0; i < colours->GetCount(); ++i) {
        const uint32_t rgb = colours->IndexToRGB(i);
        mPalette->SetRGB(i, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
      }
  }
  InitData();
}

ZVFontImage::~ZVFontImage() {
  delete mPalette;
  delete mImage;
}

// Hands ownership to the caller. With mImage null the destructor leaves the image alone, and
// drawing and rect lookups on this font fail quietly.
ZVImage* ZVFontImage::DetachImage() {
  ZVImage* image = mImage;
  mImage = nullptr;
  return image;
}

// Derives the font metrics from set 0. Rects are relative to the baseline with y growing
// downwards, so a top of -12 and a bottom of 3 give ascent 12 and descent 3. mLastChar is the
// glyph count, one past the last valid index.
void ZVFontImage::InitData() {
  mFirstChar = 0;
  const ZVImageSet* set = mImage ? mImage->GetSetIndexed(0) : nullptr;
  mLastChar = set ? set->GetSubSetCount() : 0;
  if (!set) return;
  int64_t ascent = 0, descent = 0, width = 0;
  for (int32_t i = 0; i < mLastChar; ++i) {
    ZVLRect r;
    if (!set->GetRect(i, 1, &r)) continue;
    // Glyph 0 seeds the maxima, so they aren't held at zero or above when its values are negative.
    if (i == 0) {
      ascent = -static_cast<int64_t>(r.top), descent = r.bottom, width = r.right;
    } else {
      ascent = std::max(ascent, -static_cast<int64_t>(r.top));
      descent = std::max<int64_t>(descent, r.bottom);
      width = std::max<int64_t>(width, r.right);
    }
  }
  ZVLRect r1, r2;
  // A non-empty vertical extent on glyph 0 overrides the maxima for the whole font: with its top
  // at -10, a glyph reaching -14 still leaves the ascent at 10. The width keeps its maximum.
  if (set->GetRect(0, 1, &r1) && (r1.top != 0 || r1.bottom != 0)) {
    ascent = -static_cast<int64_t>(r1.top);
    descent = r1.bottom;
  }
  mAscent = Short(ascent);
  mDescent = Short(descent);
  mMaxWidth = Short(width);
  // Glyph 0's kind 2 rect isn't a bound but a carrier of metrics: its top is the leading and its
  // width the extra spacing per character.
  if (set->GetRect(0, 2, &r2)) {
    mLeading = Short(r2.top);
    mCharExtra = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(r2.right) - r2.left, INT32_MIN, INT32_MAX));
  }
}

bool ZVFontImage::FrameRect(uint16_t code, int32_t style, int32_t kind, ZVLRect* rect) const {
  const ZVImageSet* set = mImage ? mImage->GetSetIndexed(style) : nullptr;
  return set && set->GetRect(TranslateChar(code), kind, rect);
}

// The width is the right edge measured from the origin, so a rect from 2 to 9 gives 9, not 7.
int32_t ZVFontImage::CharWidth(uint16_t code, int32_t style) const {
  ZVLRect r;
  return FrameRect(code, style, 1, &r) ? r.right : 0;
}

bool ZVFontImage::CharBounds(uint16_t code, ZVLRect* rect, int32_t style) const {
  if (!rect) return false;
  if (FrameRect(code, style, 1, rect)) return true;
  *rect = ZVLRect{};
  return false;
}

int32_t ZVFontImage::GetDrawChar(uint16_t code) const {
  const uint16_t c = TranslateChar(code);
  // Codes past the end fall back to glyph 0: with 96 glyphs, 95 stays and 96 becomes 0.
  return c < mLastChar ? c : 0;
}

void ZVFontImage::MakePalette(uint32_t foreground, uint32_t, int32_t* foreIndex, int32_t* backIndex,
                              ZVPalette* palette) {
  if (foreIndex) *foreIndex = 0;
  if (backIndex) *backIndex = 255;
  if (!palette) return;
  // Resolved before the ramp is written, since the lookup uses the same palette whose entries 0-31
  // are about to change.
  const uint32_t fore = GLColorToRGB(foreground, palette);
  auto put = [palette](int32_t i, uint32_t rgb) {
    palette->SetRGB(i, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  };
  for (int32_t k = 0; k <= 16; ++k) put(k, GLColorMix(kBlack, fore, kRampToForeground, k));
  // Entry 16 is written again as step 0 of this half, where the two halves meet at the foreground;
  // entry 31 is step 15, the last of 16.
  for (int32_t k = 16; k <= 31; ++k) put(k, GLColorMix(fore, kWhite, kRampToWhite, k - 16));
}

void ZVFontImage::DrawChar(uint16_t code, int32_t x, int32_t y, ZVFontState* state, ZVOffport* offport) {
  if (!mImage || !state || !offport) return;
  const uint32_t setID = mImage->GetSetIDIndexed(state->GetStyle());
  if (!mImage->FindSet(setID)) return;
  const int32_t frame = GetDrawChar(code);
  ZVPalette* palette = state->PrepareCollapsedPalette(offport->GetPixFormat());
  // The shadow goes first so that the glyph covers it where they overlap. The offset is added in
  // 64 bits and saturated, so extreme positions can't wrap.
  if (state->GetShadow()) {
    int32_t dx = 0, dy = 0;
    state->GetShadowDelta(&dx, &dy);
    const ZVDrawEffect shadow(3, 0, palette);
    mImage->DrawToOffport(setID, frame, 0, ZVSat32(static_cast<int64_t>(x) + dx), ZVSat32(static_cast<int64_t>(y) + dy),
                          &shadow, offport, false);
  }
  const ZVDrawEffect effect(state->GetDrawEffect(), 0, palette);
  mImage->DrawToOffport(setID, frame, 0, x, y, &effect, offport, false);
}

int32_t ZVFontImage::DataTranslator(ZVLibHeader*, uint32_t, uint32_t, ZVLibDataEntry* entry, int32_t message, int32_t,
                                    uint32_t) {
  if (!entry || !entry->GetData() || entry->GetDataKind() != kFontKind) return 0;
  switch (message) {
    case ZVLIB_MSG_LOAD: {
      // The font now owns the image and replaces it in the entry. If allocation fails, the entry
      // still holds the image untouched.
      ZVFontImage* font = new (std::nothrow) ZVFontImage(static_cast<ZVImage*>(entry->GetData()));
      if (!font) return 0;
      font->SetLibEntry(entry);
      entry->SetData(font, kFontKind);
      return 1;
    }
    case ZVLIB_MSG_DISPOSE: {
      ZVFontImage* font = static_cast<ZVFontImage*>(entry->GetData());
      // The image must be detached before the delete below, or the destructor would free what the
      // entry now holds. The changed kind also makes a repeated dispose return 0 at the check
      // above.
      entry->SetData(font->DetachImage(), kImageKind);
      font->SetLibEntry(nullptr);
      delete font;
      return 1;
    }
    default:
      return 0;
  }
}
