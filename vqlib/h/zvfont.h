#pragma once
// Fonts: glyph metrics and single-glyph drawing for the font drawing state
// (ZVFontState, zvfontstate.h), through which all text is measured and
// drawn. Two kinds:
//   ZVFontPixelmap  the decoded "FONT" resource: a 1-bit strike holding all
//                   glyph images side by side and glyph records grouped in
//                   character ranges. Glyphs are rendered into the drawing
//                   state's 8-bit glyph buffer and blitted with its glyph
//                   palette.
//   ZVFontImage     an "IMAG" image (zvimage.h) requested with load mode 2:
//                   subset c of an image set is the glyph of character c,
//                   drawn as an image frame over a colour ramp.
// Every character code first passes through the process-wide translation
// table (SetTranslationTable; none at start).
//
// "FONT" resource (little-endian), two forms told apart by the first byte:
//   form 1, first byte 0xFF: version (s32, must be 1: any other loads an
//     empty font), first and last character, ascent, descent, maximum
//     width, leading (s32 each, the low 16 bits kept), character extra,
//     strike row bytes, strike height, strike depth, range count (s32
//     each), the name (ZVString binary form), the ranges (first and last
//     code u16, then last - first + 1 glyph records), the undefined glyph,
//     the strike (row bytes × height bytes).
//   glyph record, 10 bytes: advance (u16), left offset (s16), image width
//     (u16), strike position (u32: the bit of the glyph's first column in a
//     strike row, most significant bit of byte 0 first).
//   form 2, any other first byte: a name (length byte, characters), a word
//     w, and at 1 + length + 2w a bitmapped font record of thirteen words:
//     font type, first and last character, maximum width, maximum kern
//     (signed; becomes the character extra), negated descent, rectangle
//     width, rectangle height (the strike height), owTLoc, ascent, descent,
//     leading, row words; the strike follows (2 × row words bytes a row);
//     the offset-width table (last - first + 3 entries: advance byte, left
//     offset byte) lies at record offset 16 + 2 × owTLoc and the location
//     table (last - first + 3 words: strike positions) just before it.
// A resource is refused (not loaded; logged with the warnings topic) when
// a range ends below its start, a glyph's strike position plus image width
// passes the strike row, or the strike or a table lies beyond the
// resource. Counts are checked against the resource before anything is
// allocated.
//
// Ownership: fonts belong to the resource cache. Take one with
// FLoadFontRef (one reference) and give it back with FDisposeFontRef. A
// font made in code (not cache-owned) counts its own references, starting
// with its maker's one, and is deleted by its last Release. A
// pixel-map font owns its strike, ranges and name; an image font owns its
// palette, and its image goes back to the "IMAG" entry when the font is
// disposed. Game thread (and the drawing state's slots).

#include <cstdint>
#include <vector>

#include "zvrect.h"
#include "zvstring.h"

class ibstream;
class obstream;
class ZVFontState;
class ZVImage;
class ZVLibDataEntry;
class ZVLibHeader;
class ZVOffport;
class ZVPalette;

// What GetInfo fills (text layout reads it).
struct FFontInfoRec {
  int32_t reserved = 0;
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t maxWidth = 0;
  int16_t leading = 0;
};

// The character translation table: count pairs (code to replace, its
// replacement). The table is not copied: the installer keeps it alive.
struct FCharTranslatePair {
  int16_t code = 0;  // compared with the zero-extended character code
  uint16_t replacement = 0;
};
struct FCharTranslateList {
  int16_t count = 0;
  const FCharTranslatePair* pairs = nullptr;
};

class ZVFont {
 public:
  enum : int32_t { kPixelmap = 1, kImage = 2 };

  ZVFont(const ZVFont&) = delete;
  ZVFont& operator=(const ZVFont&) = delete;
  virtual ~ZVFont() = default;

  // ---- references
  // A cache-owned font adds one reference to its entry (an entry that does
  // not hold data is a fatal internal check); any other font to its own
  // count.
  virtual ZVFont* Reference();
  // A cache-owned font drops one reference of its entry (the cache then
  // decides); any other font drops one of its own and is deleted with the
  // last.
  virtual void Release();

  // ---- metrics and drawing. style: the drawing state's style (image
  // fonts measure and draw from the image set of that index).
  virtual void GetInfo(FFontInfoRec* info) const;
  // Pixel map: the strike; image font: the image.
  virtual void* GetData() const = 0;
  virtual int32_t GetDefaultCHExtra() const = 0;
  virtual int32_t GetDefaultSPExtra() const = 0;
  virtual void Activate() {}
  // The advance of a character with the font's character extra (pixel map,
  // not for the space).
  virtual int32_t CharWidth(uint16_t code, int32_t style) const = 0;
  // The pen advance (no extra).
  virtual int32_t CharDisp(uint16_t code, int32_t style) const = 0;
  // The glyph box relative to pen and baseline; false when there is none
  // (the rectangle is then all zero).
  virtual bool CharBounds(uint16_t code, ZVLRect* rect, int32_t style) const = 0;
  // Draws one glyph with the pen at x and the baseline at y.
  virtual void DrawChar(uint16_t code, int32_t x, int32_t y, ZVFontState* state, ZVOffport* offport) = 0;
  // Fills the glyph palette from the colour words and answers the glyph
  // buffer indices of glyph and empty pixels.
  virtual void MakePalette(uint32_t foreground, uint32_t background, int32_t* foreIndex, int32_t* backIndex,
                           ZVPalette* palette) = 0;
  // The font's own colours, copied into the glyph palette before
  // MakePalette (none for pixel maps).
  virtual ZVPalette* GetPalette() const { return nullptr; }
  // The frame a code draws (pixel map: the translated code).
  virtual int32_t GetDrawChar(uint16_t code) const { return TranslateChar(code); }

  // ---- fields
  int32_t GetKind() const { return mKind; }
  int32_t GetFirstChar() const { return mFirstChar; }
  // Pixel map: the last character code; image font: the frame count.
  int32_t GetLastChar() const { return mLastChar; }
  int32_t GetAscent() const { return mAscent; }
  int32_t GetDescent() const { return mDescent; }
  int32_t GetMaxWidth() const { return mMaxWidth; }
  int32_t GetLeading() const { return mLeading; }
  ZVLibDataEntry* GetLibEntry() const { return mEntry; }
  void SetLibEntry(ZVLibDataEntry* entry) { mEntry = entry; }

  // ---- process-wide services
  // The replacement of the first pair matching the code, else the code.
  static uint16_t TranslateChar(uint16_t code);
  // Installs the table (null: none).
  static void SetTranslationTable(const FCharTranslateList* table);
  // The "FONT" resource of that identifier (library null: all), load mode
  // 0, with one reference; when there is none and the identifier's first
  // character (its lowest byte) is 'f', the "IMAG" resource of the same
  // identifier as an image font (load mode 2). Null when neither loads as
  // a font.
  static ZVFont* Load(ZVLibHeader* library, uint32_t id);

 protected:
  explicit ZVFont(int32_t kind) : mKind(kind) {}

  int32_t mKind;
  int32_t mFirstChar = 0;
  int32_t mLastChar = 0;
  int32_t mReserved = 0;  // never set; copied into FFontInfoRec
  int16_t mAscent = 0;
  int16_t mDescent = 0;
  int16_t mMaxWidth = 0;
  int16_t mLeading = 0;
  ZVLibDataEntry* mEntry = nullptr;
  int32_t mRefCount = 1;  // fonts without an entry only
};

// ZVFont::Load with one reference; FDisposeFontRef gives it back (null is
// ignored).
ZVFont* FLoadFontRef(ZVLibHeader* library, uint32_t id);
void FDisposeFontRef(ZVFont* font);

// One glyph, in memory as in the resource.
struct ZVFontGlyph {
  static constexpr int32_t kSize = 10;
  uint16_t advance = 0;
  int16_t leftOffset = 0;  // from the pen to the image's first column
  uint16_t imageWidth = 0;
  uint32_t strikePos = 0;  // bit of the first column within a strike row
};

// Consecutive codes first..last, glyph i for code first + i.
struct ZVFontRange {
  uint16_t first = 0;
  uint16_t last = 0;
  std::vector<ZVFontGlyph> glyphs;
};

class ZVFontPixelmap : public ZVFont {
 public:
  static constexpr uint8_t kForm1Marker = 0xFF;
  static constexpr int32_t kForm1Version = 1;

  // Empty: no ranges, no strike, depth 1, empty name, all metrics 0. Its
  // undefined glyph is empty (advance 0), which every code then measures
  // and draws as until a resource is read.
  ZVFontPixelmap();
  ~ZVFontPixelmap() override = default;

  // ---- ZVFont
  void* GetData() const override { return mStrike.empty() ? nullptr : const_cast<uint8_t*>(mStrike.data()); }
  int32_t GetDefaultCHExtra() const override { return 0; }
  int32_t GetDefaultSPExtra() const override { return 0; }
  int32_t CharWidth(uint16_t code, int32_t style) const override;
  int32_t CharDisp(uint16_t code, int32_t style) const override;
  bool CharBounds(uint16_t code, ZVLRect* rect, int32_t style) const override;
  // Renders the cell (advance wide, strike height high, from the baseline
  // minus the ascent; a negative left offset moves it left; a shadow grows
  // it by the shadow offsets) into the state's glyph buffer and blits it
  // through the 8-bit source row of the blit tables: the transparent table
  // when the background index is 255, else the solid one. A cell larger
  // than the glyph buffer is cut to it, and shadow pixels a negative
  // offset moves out of the cell are dropped. Draw effects above 8 draw
  // nothing; only depth-1 strikes have glyph pixels.
  void DrawChar(uint16_t code, int32_t x, int32_t y, ZVFontState* state, ZVOffport* offport) override;
  // RGB colours go to entries 0 (foreground) and 128 (background), which
  // become the indices; palette indices are used as they are.
  void MakePalette(uint32_t foreground, uint32_t background, int32_t* foreIndex, int32_t* backIndex,
                   ZVPalette* palette) override;

  // ---- stored form
  // Reads either form from the stream's position; 0 when a font was read
  // (a form-1 resource of another version reads as an empty font), else
  // the stream's error code (30 for a refused resource). A font that fails
  // is left empty.
  int32_t Unserialize(ibstream& in);
  // Form 1 from the fields (metrics widened to 32 bits); stops at the
  // first stream error and answers the stream's error code.
  int32_t Serialize(obstream& out) const;

  // The "FONT" translator (registered by ZVFontState::InitManager).
  // Message 3 makes room in the cache and reads the entry into a font held
  // with the load mode; 2 deletes it unless the cache keeps it; others go
  // to the type's base handling.
  static int32_t DataTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                int32_t message, int32_t mode, uint32_t extra);

  // ---- lookup and building (the font writer and data tools)
  // The glyph of a code (not translated): the first range whose last code
  // is not below it (or the last range) when it holds the code; else none
  // or the undefined glyph.
  ZVFontGlyph* _FindCharEntry(uint16_t code);
  const ZVFontGlyph* _FindCharEntry(uint16_t code) const;
  const ZVFontGlyph* _FindCharOrUndefEntry(uint16_t code) const;
  // The glyph of a code, made (all zero) when absent by growing the range
  // next to it by one at either end or inserting a one-code range in
  // order. Null when memory cannot be had.
  ZVFontGlyph* _GetCharOrCreateEntry(uint16_t code);
  // A new cleared strike for `width` columns by `height` rows at the
  // current depth: row bytes ⌈width / 8⌉ rounded up to even for depth 1,
  // width rounded up to even for 8, 2 × width for 16, 4 × width for 32, 0
  // otherwise. False (the old strike kept) for negative sizes or refused
  // memory.
  bool _CreateStrikeBuffer(int32_t width, int32_t height);
  uint8_t* _GetStrikeBuffer() { return mStrike.empty() ? nullptr : mStrike.data(); }
  int32_t _GetStrikeBufferRowbytes() const { return mRowBytes; }
  int32_t _GetStrikeBufferHeight() const { return mStrikeHeight; }
  ZVFontGlyph& GetUndefinedGlyph() { return mUndefined; }
  int32_t GetRangeCount() const { return static_cast<int32_t>(mRanges.size()); }
  // Range index, or null outside 0 to count - 1.
  const ZVFontRange* GetRange(int32_t index) const;

  void SetCharRange(int32_t first, int32_t last) {
    mFirstChar = first;
    mLastChar = last;
  }
  void SetMetrics(int16_t ascent, int16_t descent, int16_t maxWidth, int16_t leading) {
    mAscent = ascent;
    mDescent = descent;
    mMaxWidth = maxWidth;
    mLeading = leading;
  }
  int32_t GetCharExtra() const { return mCharExtra; }
  void SetCharExtra(int32_t extra) { mCharExtra = extra; }
  int32_t GetStrikeDepth() const { return mStrikeDepth; }
  // Set before _CreateStrikeBuffer.
  void SetStrikeDepth(int32_t depth) { mStrikeDepth = depth; }
  const ZVString& GetName() const { return mName; }
  void SetName(const char* name) { mName.copyFrom(name); }

  // Do nothing; kept for the start-up and shut-down order.
  static void StartupMananger() {}
  static void ShutdownMananger() {}

 private:
  void Clear();
  int32_t ReadForm1(ibstream& in);
  int32_t ReadForm2(ibstream& in, int32_t start, uint8_t nameLength);
  // True when every glyph's image lies within a strike row.
  bool GlyphsInStrike() const;
  // The glyph columns [c0, c1) that land in a cell w wide at column col.
  void GlyphColumns(const ZVFontGlyph& glyph, int32_t w, int64_t col, int64_t* c0, int64_t* c1) const;
  // A w × h cell of the buffer (row pitch pitch): the background, and with
  // withBits the glyph's pixels from column col.
  void RenderCell(const ZVFontGlyph& glyph, uint8_t* buffer, int32_t pitch, int32_t w, int32_t h, int32_t col,
                  bool withBits, uint8_t fore, uint8_t back) const;
  // The glyph's set pixels straight onto a 16-bit offport in colour,
  // within area (already clipped); the cell of width w lies at cellLeft,
  // cellTop with the glyph from column.
  void DrawGlyphBits(const ZVFontGlyph& glyph, int32_t column, int64_t cellLeft, int64_t cellTop, const ZVLRect& area,
                     int32_t w, uint16_t colour, ZVOffport* offport) const;
  // Glyph pixels of one glyph into a w × h cell of the buffer (row pitch
  // pitch) at column col, row row; pixels outside the cell are dropped.
  void PutGlyph(const ZVFontGlyph& glyph, uint8_t* buffer, int32_t pitch, int32_t w, int32_t h, int64_t col,
                int64_t row, uint8_t value) const;

  std::vector<uint8_t> mStrike;
  int32_t mCharExtra = 0;
  int32_t mRowBytes = 0;
  int32_t mStrikeHeight = 0;
  std::vector<ZVFontRange> mRanges;
  ZVFontGlyph mUndefined;
  int32_t mStrikeDepth = 1;
  ZVString mName;
};

class ZVFontImage : public ZVFont {
 public:
  // Palette entries kept out of colour matching (the shadow indices).
  static constexpr int32_t kFirstExcluded = 247;
  // Wraps the image (taken over; see the ownership note above): a 256-colour
  // palette from palette 0 of the sprite of the first set's frame 0
  // (cleared to black without one), entries 247 to 255 excluded from
  // colour matching; metrics from rectangle 1 of every subset of the first
  // set (ascent, descent and maximum width the largest -top, bottom and
  // right), then from frame 0: its rectangle 1 gives ascent and descent
  // when its top or bottom is not 0, its rectangle 2 the leading (top) and
  // the character extra (width).
  explicit ZVFontImage(ZVImage* image);
  ~ZVFontImage() override;

  // ---- ZVFont. Lookups use the image set at index `style`; the frame of
  // a code is the subset with the translated code as its index.
  void* GetData() const override { return mImage; }
  int32_t GetDefaultCHExtra() const override { return mCharExtra; }
  int32_t GetDefaultSPExtra() const override { return 0; }
  // Right edge of the frame's rectangle 1; 0 without the frame.
  int32_t CharWidth(uint16_t code, int32_t style) const override;
  int32_t CharDisp(uint16_t code, int32_t style) const override { return CharWidth(code, style); }
  bool CharBounds(uint16_t code, ZVLRect* rect, int32_t style) const override;
  // With the shadow on, the frame at the shadow offsets with draw effect 3
  // first; then the frame with the state's draw effect; both over the
  // state's glyph palette.
  void DrawChar(uint16_t code, int32_t x, int32_t y, ZVFontState* state, ZVOffport* offport) override;
  // A ramp from black (entry 0) to the foreground (16) to white (31); the
  // background is not used: indices 0 and 255.
  void MakePalette(uint32_t foreground, uint32_t background, int32_t* foreIndex, int32_t* backIndex,
                   ZVPalette* palette) override;
  ZVPalette* GetPalette() const override { return mPalette; }
  // The translated code when below the frame count, else 0.
  int32_t GetDrawChar(uint16_t code) const override;

  // Takes the image out of the font (which no longer draws).
  ZVImage* DetachImage();

  // The image fonts' part of the "IMAG" translator, called for entries
  // requested with load mode 2: message 3 wraps the image the entry holds
  // (kind 2) in a font that becomes the entry's data; message 2 puts the
  // image back (kind 1) and deletes the font. 1 when done, else 0.
  static int32_t DataTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                int32_t message, int32_t subtype, uint32_t extra);

 private:
  void InitData();
  // Rectangle 1 of the code's frame in the style's set; false when none.
  bool FrameRect(uint16_t code, int32_t style, int32_t kind, ZVLRect* rect) const;

  ZVImage* mImage = nullptr;
  int32_t mCharExtra = 0;
  ZVPalette* mPalette = nullptr;
};
