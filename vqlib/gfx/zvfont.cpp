// The font base, font loading and pixel-map fonts: the "FONT" reader and
// writer, its translator, measuring and glyph drawing.
#include "zvfont.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <new>

#include "bstream.h"
#include "zvblitter.h"
#include "zvblitters.h"
#include "zvcolor.h"
#include "zverror.h"
#include "zvfontstate.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlibtranslator.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvpixformat.h"
#include "zvtext_internal.h"

namespace {

const uint32_t kFONT = ZVMakeID("FONT");
const uint32_t kIMAG = ZVMakeID("IMAG");
constexpr uint16_t kSpace = 32;
// Load mode of an "IMAG" request for an image font (and the entry's data
// kind while a font holds the image).
constexpr uint32_t kImageFontMode = 2;
// Malformed data is reported with the stream's own read error code, so callers handle it like a
// failed read.
constexpr int32_t kRefused = kBStreamErrRead;

// One table serves all fonts. Just the pointer is kept, so the table must stay alive until another
// one or null is set.
const FCharTranslateList* gTranslation = nullptr;

void Warn(const char* what) {
  if (GLErrLogLevel & GLERRLOG_WARNINGS) WriteErrLog("WARNING:FONT resource refused: %s.\r\n", what);
}

// Returns 0 when the size or position is unknown, so that a check against it refuses whatever
// needs bytes. The result has 64 bits so that it can be compared with products of counts from the
// file.
int64_t BytesLeft(ibstream& in) {
  const int32_t size = in.size();
  const int32_t at = in.tellg();
  if (size < 0 || at < 0 || at > size) return 0;
  return static_cast<int64_t>(size) - at;
}

// An entry's data is an untyped pointer. The translator's dispatch function tells which class made
// it, and so which cast is valid.
bool MadeBy(const ZVLibDataEntry* entry, ZVLibDispatchProc proc) {
  const ZVLibTranslator* t = entry ? entry->GetTranslator() : nullptr;
  return t && t->GetDispatcher() == proc;
}

// A stored glyph takes 2 + 2 + 2 + 4 = 10 bytes. The stream error is tested once after all reads,
// and *g is left untouched on failure. WriteGlyph must keep the same order.
bool ReadGlyph(ibstream& in, ZVFontGlyph* g) {
  uint16_t advance = 0, width = 0;
  int16_t offset = 0;
  uint32_t pos = 0;
  in.ReadWORD(&advance);
  in.ReadSHORT(&offset);
  in.ReadWORD(&width);
  in.ReadDWORD(&pos);
  if (in.GetError()) return false;
  g->advance = advance;
  g->leftOffset = offset;
  g->imageWidth = width;
  g->strikePos = pos;
  return true;
}

void WriteGlyph(obstream& out, const ZVFontGlyph& g) {
  out.WriteWORD(g.advance);
  out.WriteSHORT(g.leftOffset);
  out.WriteWORD(g.imageWidth);
  out.WriteDWORD(g.strikePos);
}

}  // namespace

// ---- the font base ------------------------------------------------------------------------

ZVFont* ZVFont::Reference() {
  // A font from a library is counted on its library entry, and one made in code is counted in
  // mRefCount. SetLibEntry decides which applies, so a font must not change sides while references
  // are held.
  if (mEntry) {
    if (!mEntry->GetData()) debugfail(__LINE__, "../../vqlib/h/zvlib");
    mEntry->AddRef(1);
  } else {
    // Counted here: a state and the text box it draws through both hold a
    // font made in code, and only the last of them may delete it.
    ++mRefCount;
  }
  return this;
}

void ZVFont::Release() {
  // Either branch may end this object, so nothing may touch a member afterwards.
  if (mEntry) {
    mEntry->Release();  // the cache may delete this font
  } else if (--mRefCount <= 0) {
    delete this;
  }
}

void ZVFont::GetInfo(FFontInfoRec* info) const {
  if (!info) return;
  info->reserved = mReserved;
  info->ascent = mAscent;
  info->descent = mDescent;
  info->maxWidth = mMaxWidth;
  info->leading = mLeading;
}

// The first matching pair wins, and its replacement is not looked up again. A code without a pair
// comes back unchanged.
uint16_t ZVFont::TranslateChar(uint16_t code) {
  const FCharTranslateList* t = gTranslation;
  if (!t || !t->pairs) return code;
  for (int32_t i = 0; i < t->count; ++i)
    if (static_cast<int32_t>(t->pairs[i].code) == static_cast<int32_t>(code)) return t->pairs[i].replacement;
  return code;
}

void ZVFont::SetTranslationTable(const FCharTranslateList* table) { gTranslation = table; }

// Looks for a "FONT" resource first, then for an image font if the low byte of the id is 'f'. The
// returned font carries one reference, which the caller gives back with Release or
// FDisposeFontRef.
ZVFont* ZVFont::Load(ZVLibHeader* library, uint32_t id) {
  ZVLibManager* manager = ZVLibManager::Instance();
  ZVLibDataEntry* entry = nullptr;
  // Data only counts when a font translator made it: without the "FONT"
  // translator registered, or for an "IMAG" entry that holds a plain image,
  // the entry holds something else.
  void* data = manager->GetDataHandle(library, kFONT, id, ZVLIB_BY_ID, 0, &entry);
  ZVFont* font = nullptr;
  if (data && MadeBy(entry, ZVFontPixelmap::DataTranslator)) {
    // The cast must name the exact class that DataTranslator stored, because a void pointer keeps
    // no record of the base class offset.
    font = static_cast<ZVFontPixelmap*>(data);
  } else if (!data && (id & 0xFF) == 'f') {
    // Cleared so that the AddRef below can concern just the entry of the second request.
    entry = nullptr;
    data = manager->GetDataHandle(library, kIMAG, id, ZVLIB_BY_ID, kImageFontMode, &entry);
    if (data && MadeBy(entry, ZVImage::ZVLibIMGTranslator) && entry->GetDataKind() == 2)
      font = static_cast<ZVFontImage*>(data);
  }
  if (font && entry) entry->AddRef(1);
  return font;
}

ZVFont* FLoadFontRef(ZVLibHeader* library, uint32_t id) { return ZVFont::Load(library, id); }

void FDisposeFontRef(ZVFont* font) {
  if (font) font->Release();
}

// ---- pixel-map fonts: lookup and building ------------------------------------------------

ZVFontPixelmap::ZVFontPixelmap() : ZVFont(kPixelmap) {}

// Leaves an empty depth-1 font in which every lookup ends at the undefined glyph. The library
// entry and the reference count are not touched.
void ZVFontPixelmap::Clear() {
  mFirstChar = mLastChar = 0;
  mAscent = mDescent = mMaxWidth = mLeading = 0;
  mStrike.clear();
  mCharExtra = mRowBytes = mStrikeHeight = 0;
  mRanges.clear();
  mUndefined = ZVFontGlyph();
  mStrikeDepth = 1;
  mName.copyFrom("");
}

const ZVFontRange* ZVFontPixelmap::GetRange(int32_t index) const {
  return index >= 0 && index < GetRangeCount() ? &mRanges[static_cast<size_t>(index)] : nullptr;
}

// Takes the first range whose last code is not below code, which relies on the ranges being in
// ascending order without overlap. With ranges 32 to 126 and 160 to 255, code 130 selects the
// second range, lies below its start and gives null.
const ZVFontGlyph* ZVFontPixelmap::_FindCharEntry(uint16_t code) const {
  if (mRanges.empty()) return nullptr;
  // Code values above all ranges keep this one and fail the test after the loop.
  const ZVFontRange* r = &mRanges.back();
  for (const ZVFontRange& range : mRanges)
    if (range.last >= code) {
      r = &range;
      break;
    }
  if (code < r->first || code > r->last) return nullptr;
  const size_t i = static_cast<size_t>(code - r->first);
  // A range built in code may have fewer glyphs than its limits promise, so the index is checked
  // as well.
  return i < r->glyphs.size() ? &r->glyphs[i] : nullptr;
}

ZVFontGlyph* ZVFontPixelmap::_FindCharEntry(uint16_t code) {
  return const_cast<ZVFontGlyph*>(static_cast<const ZVFontPixelmap*>(this)->_FindCharEntry(code));
}

// Never returns null: a code without a glyph gets mUndefined. The measuring and drawing methods
// dereference the result on that basis.
const ZVFontGlyph* ZVFontPixelmap::_FindCharOrUndefEntry(uint16_t code) const {
  // Most fonts hold one range: a code in the first one is found there by
  // the walk too.
  if (!mRanges.empty() && code >= mRanges.front().first && code <= mRanges.front().last) {
    const size_t i = static_cast<size_t>(code - mRanges.front().first);
    if (i < mRanges.front().glyphs.size()) return &mRanges.front().glyphs[i];
  }
  const ZVFontGlyph* g = _FindCharEntry(code);
  return g ? g : &mUndefined;
}

// A code next to a range extends it, and any other code gets a range of its own. With a single
// range 65 to 70, code 71 is appended, 64 is put in front and 80 starts a new range. The pointer
// leads into a vector, so a later creating call can invalidate it. Null means out of memory.
ZVFontGlyph* ZVFontPixelmap::_GetCharOrCreateEntry(uint16_t code) {
  if (ZVFontGlyph* g = _FindCharEntry(code)) return g;
  try {
    for (size_t i = 0; i < mRanges.size(); ++i) {
      ZVFontRange& r = mRanges[i];
      if (r.first > 0 && code == r.first - 1) {
        // The glyph goes in before first is lowered, so a failed allocation leaves limits and
        // glyphs in agreement.
        r.glyphs.insert(r.glyphs.begin(), ZVFontGlyph());
        r.first = code;
        return &r.glyphs.front();
      }
      if (r.last < 0xFFFF && code == r.last + 1) {
        r.glyphs.emplace_back();
        r.last = code;
        return &r.glyphs.back();
      }
    }
    // Inserting ahead of the first range that starts above code keeps the ascending order
    // _FindCharEntry needs.
    auto at = std::find_if(mRanges.begin(), mRanges.end(), [code](const ZVFontRange& r) { return r.first > code; });
    ZVFontRange range;
    range.first = range.last = code;
    range.glyphs.resize(1);
    at = mRanges.insert(at, std::move(range));
    return &at->glyphs.front();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Allocates a zeroed strike for the current mStrikeDepth, which must be set before the call. A
// depth not listed gives rows of 0 bytes and an empty strike.
bool ZVFontPixelmap::_CreateStrikeBuffer(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return false;
  int64_t rowBytes = 0;
  switch (mStrikeDepth) {
    case 1:
      // Bits are rounded up to bytes and then to an even number of bytes: 16 pixels take 2 bytes
      // and 17 take 4.
      rowBytes = ((static_cast<int64_t>(width) + 7) / 8 + 1) & ~int64_t{1};
      break;
    case 8:
      rowBytes = (static_cast<int64_t>(width) + 1) & ~int64_t{1};
      break;
    case 16:
      rowBytes = 2 * static_cast<int64_t>(width);
      break;
    case 32:
      rowBytes = 4 * static_cast<int64_t>(width);
      break;
    default:
      break;
  }
  if (rowBytes * height > INT32_MAX) return false;
  try {
    // The new strike is built aside and swapped in, so if memory runs out the old strike still
    // matches mRowBytes and mStrikeHeight.
    std::vector<uint8_t> strike(static_cast<size_t>(rowBytes * height), 0);
    mStrike.swap(strike);
  } catch (const std::bad_alloc&) {
    return false;
  }
  mRowBytes = static_cast<int32_t>(rowBytes);
  mStrikeHeight = height;
  return true;
}

// strikePos is a bit offset within each strike row, and the glyph must end inside that row. With 4
// bytes per row, a glyph at bit 28 may be 4 pixels wide but not 5.
bool ZVFontPixelmap::GlyphsInStrike() const {
  // Only depth-1 strikes are drawn, bit by bit.
  if (mStrikeDepth != 1) return true;
  const int64_t bits = static_cast<int64_t>(mRowBytes) * 8;
  auto fits = [bits](const ZVFontGlyph& g) { return static_cast<int64_t>(g.strikePos) + g.imageWidth <= bits; };
  if (!fits(mUndefined)) return false;
  for (const ZVFontRange& r : mRanges)
    for (const ZVFontGlyph& g : r.glyphs)
      if (!fits(g)) return false;
  return true;
}

// ---- measuring -------------------------------------------------------------------------------

int32_t ZVFontPixelmap::CharWidth(uint16_t code, int32_t) const {
  const uint16_t c = TranslateChar(code);
  const ZVFontGlyph* g = _FindCharOrUndefEntry(c);
  // The extra is added to every character but the space. The sum is formed in 64 bits and
  // saturated so that extreme font values cannot wrap.
  return ZVSat32(static_cast<int64_t>(g->advance) + (c == kSpace ? 0 : mCharExtra));
}

// Unlike CharWidth, this returns the bare advance without mCharExtra.
int32_t ZVFontPixelmap::CharDisp(uint16_t code, int32_t) const {
  return _FindCharOrUndefEntry(TranslateChar(code))->advance;
}

// The rectangle is relative to the pen position on the baseline, with y growing downwards, so the
// ascent appears as a negative top.
bool ZVFontPixelmap::CharBounds(uint16_t code, ZVLRect* rect, int32_t) const {
  if (!rect) return false;
  const uint16_t c = TranslateChar(code);
  const ZVFontGlyph* g = _FindCharOrUndefEntry(c);
  rect->left = ZVSat32(static_cast<int64_t>(g->leftOffset) + (c == kSpace ? 0 : mCharExtra));
  rect->top = -mAscent;
  rect->right = g->advance;
  rect->bottom = mDescent;
  return true;
}

// A colour with the top bit set is an RGB value and is stored in a palette entry, 0 for the
// foreground and 128 for the background. Any other value is an index in its low byte. For example,
// foreground 0x80FF0000 sets entry 0 to red and returns index 0, while 0x00000007 returns 7.
void ZVFontPixelmap::MakePalette(uint32_t foreground, uint32_t background, int32_t* foreIndex, int32_t* backIndex,
                                 ZVPalette* palette) {
  auto place = [palette](uint32_t colour, int32_t entry) {
    if (!(colour & 0x80000000u)) return static_cast<int32_t>(colour & 0xFF);
    if (palette)
      palette->SetRGB(entry, static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                      static_cast<uint8_t>(colour));
    return entry;
  };
  const int32_t fore = place(foreground, 0);
  const int32_t back = place(background, 128);
  if (foreIndex) *foreIndex = fore;
  if (backIndex) *backIndex = back;
}

// ---- drawing ---------------------------------------------------------------------------------

namespace {

// Up to 57 strike bits from bit `bit` of a row of `rowBytes` bytes, the
// first in the top bit and nothing below the last; `count` says how many.
inline uint64_t BitWindow(const uint8_t* row, int64_t rowBytes, uint64_t bit, int64_t wanted, int64_t* count) {
  const int64_t byte = static_cast<int64_t>(bit >> 3);
  const int32_t shift = static_cast<int32_t>(bit & 7);
  uint64_t w = 0;
  int64_t bytes = 8;
  // The fast path loads eight bytes at once, which is allowed just where all eight lie inside the
  // row. Near the row's end the bytes are gathered singly, so nothing behind the row is read.
  if (byte + 8 <= rowBytes) {
    std::memcpy(&w, row + byte, 8);
    w = __builtin_bswap64(w);  // the first strike bit on top
  } else {
    // Takes no more bytes than the wanted bits touch: with shift 3 and 10 bits wanted, (3 + 10 +
    // 7) >> 3 = 2 bytes.
    bytes = std::min<int64_t>((shift + wanted + 7) >> 3, rowBytes - byte);
    for (int64_t k = 0; k < bytes; ++k) w |= static_cast<uint64_t>(row[byte + k]) << (56 - 8 * k);
  }
  const int64_t n = std::min<int64_t>(wanted, bytes * 8 - shift);
  *count = n;
  w <<= shift;
  // With shift 0 a full load can yield 64 bits. That case is separate because shifting a 64-bit
  // value by 64 is undefined.
  return n >= 64 ? w : w & ~(~uint64_t{0} >> n);
}

// For each byte of strike bits, eight pixel bytes: 0xFF where the bit is
// set, the first bit in the first pixel.
struct ByteMasks {
  // Index 0x80 gives 0xFF in the lowest byte, which a little-endian store puts in the first pixel.
  uint64_t mask[256];
  constexpr ByteMasks() : mask() {
    for (int i = 0; i < 256; ++i)
      for (int b = 0; b < 8; ++b)
        if (i & (0x80 >> b)) mask[i] |= uint64_t{0xFF} << (8 * b);
  }
};
constexpr ByteMasks kByteMasks;

// The same for 16-bit pixels: eight pixels in two words.
struct PixelMasks16 {
  // Word 0 covers the first four pixels and word 1 the next four: index 0x08 sets just the low 16
  // bits of word 1, the fifth pixel.
  uint64_t mask[256][2];
  constexpr PixelMasks16() : mask() {
    for (int i = 0; i < 256; ++i)
      for (int b = 0; b < 8; ++b)
        if (i & (0x80 >> b)) mask[i][b / 4] |= uint64_t{0xFFFF} << (16 * (b % 4));
  }
};
constexpr PixelMasks16 kPixelMasks16;
static_assert(std::endian::native == std::endian::little, "pixel bytes are stored from the low byte up");

}  // namespace

// Gives the half-open range of glyph columns that land inside a cell of width w when glyph column
// 0 sits at col. With advance 9, image width 12, col -2 and w 20 the range is 2 to 9. A range with
// c0 >= c1 means nothing is to be drawn, and callers must test for that.
void ZVFontPixelmap::GlyphColumns(const ZVFontGlyph& g, int32_t w, int64_t col, int64_t* c0, int64_t* c1) const {
  // Columns past the image width get no pixel, nor do those past the
  // strike row (fonts built in code are not checked as loaded ones are).
  const int64_t rowBits = static_cast<int64_t>(mRowBytes) * 8;
  int64_t columns = std::min<int64_t>(g.advance, g.imageWidth);
  columns = std::min<int64_t>(columns, rowBits - static_cast<int64_t>(g.strikePos));
  *c0 = std::max<int64_t>(0, -col);
  *c1 = std::min<int64_t>(columns, w - col);
}

// Stores value where a strike bit is set and leaves the other pixels alone, so that a shadow and
// then its glyph can be laid over a filled cell.
void ZVFontPixelmap::PutGlyph(const ZVFontGlyph& g, uint8_t* buffer, int32_t pitch, int32_t w, int32_t h,
                              int64_t col, int64_t row, uint8_t value) const {
  int64_t c0 = 0, c1 = 0;
  GlyphColumns(g, w, col, &c0, &c1);
  if (c0 >= c1) return;
  // Rows above the cell, from a negative row, and rows below its height are cut here. GlyphColumns
  // does the same for columns.
  const int64_t r0 = std::max<int64_t>(0, -row), r1 = std::min<int64_t>(mStrikeHeight, h - row);
  for (int64_t r = r0; r < r1; ++r) {
    const uint8_t* bits = mStrike.data() + r * mRowBytes;
    uint8_t* out = buffer + (row + r) * pitch + col;
    for (int64_t c = c0; c < c1;) {
      int64_t n = 0;
      uint64_t win = BitWindow(bits, mRowBytes, g.strikePos + static_cast<uint64_t>(c), c1 - c, &n);
      for (int64_t j = 0; j < n; ++j, win <<= 1)
        if (win >> 63) out[c + j] = value;
      c += n;
    }
  }
}

// Writes every pixel of the cell, so the buffer's old content does not matter. Two paths give the
// same cell: the first handles glyphs whose rows fit one 8-byte load, the loop further down
// handles the rest.
void ZVFontPixelmap::RenderCell(const ZVFontGlyph& g, uint8_t* buffer, int32_t pitch, int32_t w, int32_t h,
                                int32_t col, bool withBits, uint8_t fore, uint8_t back) const {
  // One pass per row, background and glyph pixels together, eight pixels
  // at a time: the common case of text without a shadow. Writes may run
  // past w within the row's pitch; only the cell is drawn from.
  int64_t c0 = 0, c1 = 0;
  GlyphColumns(g, w, col, &c0, &c1);
  // An empty column range makes both paths treat the whole cell as background.
  if (!withBits) c0 = c1 = 0;
  // The multiplication copies the index into all eight bytes: 5 becomes 0x0505050505050505.
  const uint64_t fore8 = 0x0101010101010101ull * fore, back8 = 0x0101010101010101ull * back;
  // The usual glyph: its columns of every row in one 8-byte load of the
  // strike, the row padded to 8-byte stores within the pitch.
  const int64_t start = col + c0, n = c1 - c0, wide = (static_cast<int64_t>(w) + 7) & ~int64_t{7};
  const uint64_t bit0 = g.strikePos + static_cast<uint64_t>(c0);
  const int64_t byte0 = static_cast<int64_t>(bit0 >> 3);
  const int32_t shift = static_cast<int32_t>(bit0 & 7);
  const int64_t avail = std::min<int64_t>(8, mRowBytes - byte0);  // strike bytes from byte0 on
  // The fast path needs all n bits within the loaded bytes, a strike row for each cell row, and
  // 8-byte stores that end within the pitch for both background and glyph. If any of these fails,
  // the loop below does the work.
  if (n > 0 && n + shift <= avail * 8 && h <= mStrikeHeight && wide <= pitch &&
      start + ((n + 7) & ~int64_t{7}) <= pitch) {
    const uint64_t keep = n >= 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> n);
    const uint8_t* bits = mStrike.data() + byte0;
    // A glyph starting at column 0 writes its own background over its rounded width, so just the
    // remainder is filled. With w 20 and n 10 the row is 24 bytes wide, the glyph covers 16 and
    // one store fills the last 8. A glyph starting further right has the whole row filled first.
    const int64_t fill = start == 0 ? std::max<int64_t>(0, wide - ((n + 7) & ~int64_t{7})) : wide;
    for (int32_t r = 0; r < h; ++r, bits += mRowBytes) {
      uint8_t* out = buffer + static_cast<int64_t>(r) * pitch;
      for (int64_t x = wide - fill; x < wide; x += 8) std::memcpy(out + x, &back8, 8);
      uint64_t win = 0;
      if (avail == 8) {
        std::memcpy(&win, bits, 8);
        win = __builtin_bswap64(win);
      } else {
        for (int64_t k = 0; k < avail; ++k) win |= static_cast<uint64_t>(bits[k]) << (56 - 8 * k);
      }
      // Bits beyond the glyph's columns belong to its neighbour in the strike. Clearing them makes
      // the surplus pixels of the last 8-byte store come out as background.
      win = (win << shift) & keep;
      for (int64_t x = start; x < start + n; x += 8, win <<= 8) {
        const uint64_t m = kByteMasks.mask[win >> 56];
        const uint64_t v = (m & fore8) | (~m & back8);
        std::memcpy(out + x, &v, 8);
      }
    }
    return;
  }
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* out = buffer + static_cast<int64_t>(r) * pitch;
    int64_t x = 0;
    if (c0 < c1 && r < mStrikeHeight) {
      // x marks how much of the row is finished. It passes over the left margin, then the glyph,
      // and the memset at the end fills what remains. Rows below the strike skip straight to that
      // memset.
      for (; x < col + c0; ++x) out[x] = back;
      const uint8_t* bits = mStrike.data() + static_cast<int64_t>(r) * mRowBytes;
      for (int64_t c = c0; c < c1;) {
        int64_t n = 0;
        uint64_t win = BitWindow(bits, mRowBytes, g.strikePos + static_cast<uint64_t>(c), c1 - c, &n);
        c += n;
        for (; n > 0; n -= 8, win <<= 8) {
          const uint64_t m = kByteMasks.mask[win >> 56];
          const uint64_t v = (m & fore8) | (~m & back8);
          // A full store may write more pixels than n asks for. x advances by the valid ones
          // alone, so the next store or the memset covers the surplus inside the cell.
          if (x + 8 <= pitch) {
            std::memcpy(out + x, &v, 8);
          } else {
            for (int64_t k = 0; k < std::min<int64_t>(n, 8); ++k) out[x + k] = static_cast<uint8_t>(v >> (8 * k));
          }
          x += std::min<int64_t>(n, 8);
        }
      }
    }
    if (x < w) std::memset(out + x, back, static_cast<size_t>(w - x));
  }
}

// Draws a glyph's set bits directly in a 16-bit surface, without the cell buffer. area must
// already be clipped to the surface and to the cell, so that area.top is not above cellTop and r
// cannot be negative. w still limits the columns, which keeps the result equal to that of the
// buffered path.
void ZVFontPixelmap::DrawGlyphBits(const ZVFontGlyph& g, int32_t column, int64_t cellLeft, int64_t cellTop,
                                   const ZVLRect& area, int32_t w, uint16_t colour, ZVOffport* offport) const {
  int64_t c0 = 0, c1 = 0;
  GlyphColumns(g, w, column, &c0, &c1);
  // Only the columns inside the area.
  const int64_t origin = cellLeft + column;
  c0 = std::max<int64_t>(c0, area.left - origin);
  c1 = std::min<int64_t>(c1, area.right - origin);
  if (c0 >= c1) return;
  const int64_t width = offport->GetWidth(), rowBytes = offport->GetRowbytes();
  // This is the address of glyph column c0, so the loops below offset by c - c0.
  uint8_t* first = offport->GetSurfacePtr(static_cast<int32_t>(origin + c0), area.top);
  const uint64_t colour4 = 0x0001000100010001ull * colour;
  for (int64_t y = area.top; y < area.bottom; ++y) {
    const int64_t r = y - cellTop;
    // The strike has no more rows, and set pixels are all that is drawn here.
    if (r >= mStrikeHeight) break;
    const uint8_t* bits = mStrike.data() + r * mRowBytes;
    uint8_t* out = first + (y - area.top) * rowBytes;
    for (int64_t c = c0; c < c1;) {
      int64_t n = 0;
      uint64_t win = BitWindow(bits, mRowBytes, g.strikePos + static_cast<uint64_t>(c), c1 - c, &n);
      uint8_t* d = out + 2 * (c - c0);
      // Eight pixels at a time where eight fit in the row, unset ones
      // written back as they were.
      int64_t k = 0;
      // Eight pixels are read, merged and written back, so the group must fit within the surface
      // width even if fewer than eight bits are left. Bits past n are clear and leave their pixels
      // as they were.
      for (; k < n && origin + c + k + 8 <= width; k += 8, win <<= 8, d += 16) {
        const uint64_t* m = kPixelMasks16.mask[win >> 56];
        uint64_t lo = 0, hi = 0;
        std::memcpy(&lo, d, 8);
        std::memcpy(&hi, d + 8, 8);
        lo = (lo & ~m[0]) | (colour4 & m[0]);
        hi = (hi & ~m[1]) | (colour4 & m[1]);
        std::memcpy(d, &lo, 8);
        std::memcpy(d + 8, &hi, 8);
      }
      // Handles what the groups of eight left over, near the right edge. The loop ends as soon as
      // no set bit remains, and win is already 0 if the groups covered everything.
      for (; win; win <<= 1, d += 2)
        if (win >> 63) std::memcpy(d, &colour, 2);
      c += n;
    }
  }
}

// Draws one character with its baseline at y. The glyph is rendered as 8-bit indices into the
// state's pixel buffer, and the visible part is blitted to the offport. Plain 16-bit text without
// a background skips the buffer. A missing state, offport or surface draws nothing.
void ZVFontPixelmap::DrawChar(uint16_t code, int32_t x, int32_t y, ZVFontState* state, ZVOffport* offport) {
  if (!state || !offport || !offport->GetBasePtr()) return;
  int32_t effect = state->GetDrawEffect();
  if (effect == -1) effect = 0;
  // The effect is used below as a column in the blitter tables, so anything outside 0 to 8 ends
  // the call.
  if (effect < 0 || effect > 8) return;

  const uint16_t c = TranslateChar(code);
  const ZVFontGlyph& g = *_FindCharOrUndefEntry(c);
  const int32_t leftOffset = c == kSpace ? 0 : ZVSat32(static_cast<int64_t>(g.leftOffset) + mCharExtra);
  // A negative offset moves the whole cell left, and a positive one moves the glyph within the
  // cell. At x 100, offset -2 puts the cell at 98 with the glyph in column 0, while offset 3 keeps
  // the cell at 100 and starts the glyph in column 3.
  const int64_t cellLeft = static_cast<int64_t>(x) + std::min(leftOffset, 0);
  const int64_t cellTop = static_cast<int64_t>(y) - mAscent;
  int64_t cellW = g.advance, cellH = mStrikeHeight;

  const int32_t format = offport->GetPixFormat();
  ZVPalette* palette = state->PrepareCollapsedPalette(format);
  const int32_t foreIndex = state->GetForeIndex() & 0xFF, backIndex = state->GetBackIndex() & 0xFF;
  int32_t dx = 0, dy = 0;
  bool shadow = false;
  if (state->GetShadow()) {
    // With a threshold of 0 or less the shadow is always drawn. Otherwise the foreground's table
    // value, in its low six bits, must reach the threshold, and without a palette there is no
    // shadow.
    const int32_t threshold = ZVFontState::GetShadowForeColorBrightnessThreshold();
    shadow = threshold <= 0 || (palette && (gRGB_HSVTable16[palette->GetColor(foreIndex)] & 63) >= threshold);
  }
  if (shadow) {
    if (effect == 0) effect = 1;
    state->GetShadowDelta(&dx, &dy);
    // The cell grows towards positive offsets only; negative ones move
    // shadow pixels out of the cell, where they are dropped.
    cellW += std::max(dx, 0);
    // With an advance of 8, a strike height of 12 and a delta of (2, -1), the cell is 10 by 12.
    cellH += std::max(dy, 0);
  }

  const ZVLRect clip = offport->GetClipRect();
  // The clip rectangle may reach past the surface, so it is cut to the surface as well. The
  // surface pointers below are computed without another check.
  const int64_t clipLeft = std::max(clip.left, 0), clipTop = std::max(clip.top, 0);
  const int64_t clipRight = std::min(clip.right, offport->GetWidth());
  const int64_t clipBottom = std::min(clip.bottom, offport->GetHeight());
  if (cellTop >= clipBottom || cellTop + cellH <= clipTop || cellLeft >= clipRight || cellLeft + cellW <= clipLeft)
    return;

  uint8_t* buffer = state->GetPixelBufferPtr();
  const int32_t pitch = state->GetBufferWidth();
  if (!buffer) return;
  // The cell is trimmed to the state's buffer, so a glyph larger than the buffer loses its right
  // and bottom parts.
  const int32_t w = static_cast<int32_t>(std::min<int64_t>(cellW, pitch));
  const int32_t h = static_cast<int32_t>(std::min<int64_t>(cellH, state->GetBufferHeight()));
  if (w <= 0 || h <= 0) return;
  const int32_t column = std::max(leftOffset, 0);
  const bool bits = c != kSpace && mStrikeDepth == 1 && !mStrike.empty();
  if (!bits && backIndex == 255) return;  // a blank cell over no background leaves the surface as it is

  // This is the part of the cell to be shown, in surface coordinates. The cell itself is rendered
  // whole, and src below skips the hidden part.
  const int64_t left = std::max(cellLeft, clipLeft), top = std::max(cellTop, clipTop);
  const int64_t right = std::min(cellLeft + w, clipRight), bottom = std::min(cellTop + h, clipBottom);
  if (left >= right || top >= bottom) return;
  const int32_t index = ZVBlitter_GetBlitIndex(kZVPix8, format);
  if (index == kZVNoBlitter) return;
  // Says which of the entry's two functions applies: rows816, which takes the palette's colour
  // array, or rows, which copies without one.
  const bool paletteRow = ZVBlitter_IsPaletteRow(index);
  const ZVBlitEntry* entry = &zvBlitTblSolid_Scale1[static_cast<size_t>(index)][static_cast<size_t>(effect)];
  // The solid table only copies. An effect (the shadow's) over an opaque
  // background goes through the transparent table, whose effect blitters
  // copy every colour index, onto the cell filled with the background
  // first, so the shadow darkens the background and not what lay under it.
  const bool fillFirst = backIndex != 255 && !(paletteRow ? entry->rows816 != nullptr : entry->rows != nullptr);
  // Background index 255 stands for no background, and the transparent table leaves such pixels
  // alone.
  if (backIndex == 255 || fillFirst)
    entry = &zvBlitTblTransparent_Scale1[static_cast<size_t>(index)][static_cast<size_t>(effect)];

  // Plain text over no background into 16 bits: the glyph's set pixels go
  // straight onto the surface, as rendering the cell and blitting it
  // transparently would put them.
  if (!shadow && backIndex == 255 && foreIndex != 255 && palette && paletteRow && entry->rows816 == &BTCopy816) {
    // Foreground index 255 is excluded from this shortcut, since the transparent blit would treat
    // it as no pixel while DrawGlyphBits would draw it.
    DrawGlyphBits(g, column, cellLeft, cellTop, ZVLRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                                        static_cast<int32_t>(right), static_cast<int32_t>(bottom)},
                  w, palette->GetColorArray()[foreIndex], offport);
    return;
  }

  if (!shadow) {
    RenderCell(g, buffer, pitch, w, h, column, bits, static_cast<uint8_t>(foreIndex), static_cast<uint8_t>(backIndex));
  } else {
    // The order matters: background first, then the shadow, then the glyph over it. RenderCell
    // cannot be used here because it overwrites the entire cell.
    for (int32_t r = 0; r < h; ++r)
      std::fill_n(buffer + static_cast<int64_t>(r) * pitch, w, static_cast<uint8_t>(backIndex));
    if (bits) {
      PutGlyph(g, buffer, pitch, w, h, static_cast<int64_t>(column) + dx, dy,
               static_cast<uint8_t>(state->GetShadowColor()));
      PutGlyph(g, buffer, pitch, w, h, column, 0, static_cast<uint8_t>(foreIndex));
    }
  }

  // Points at the first visible pixel: a cell at 98 under a clip edge of 100 starts two columns
  // in.
  const uint8_t* src = buffer + (top - cellTop) * pitch + (left - cellLeft);
  const int32_t rows = static_cast<int32_t>(bottom - top), width = static_cast<int32_t>(right - left);
  uint8_t* dst = offport->GetSurfacePtr(static_cast<int32_t>(left), static_cast<int32_t>(top));
  if (paletteRow && !palette) return;
  if (fillFirst) {
    // FillRect is given a destination pixel value, so a palette row needs the converted colour and
    // the other formats take the index itself.
    const uint32_t back = paletteRow ? palette->GetColorArray()[backIndex] : static_cast<uint32_t>(backIndex);
    offport->FillRect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                      static_cast<int32_t>(bottom), back);
  }
  if (paletteRow) {
    // pitch - width is the step from the end of one source row to the start of the next.
    if (entry->rows816)
      entry->rows816(src, rows, width, pitch - width, palette->GetColorArray(), dst, offport->GetRowbytes());
  } else if (entry->rows) {
    entry->rows(src, rows, width, pitch - width, dst, offport->GetRowbytes());
  }
}

// ---- the stored form -------------------------------------------------------------------------

int32_t ZVFontPixelmap::Unserialize(ibstream& in) {
  // Reading starts from an empty font and a failure empties it again, so no half-read font
  // remains. The version case in ReadForm1 depends on this too, as it returns 0 without setting
  // any field.
  Clear();
  if (int32_t e = in.GetError()) return e;
  // Taken before the first byte is read, because ReadForm2 computes its offsets from here.
  const int32_t start = in.tellg();
  uint8_t first = 0;
  if (in.ReadBYTE(&first) != 0) return in.GetError();
  // The first byte is either the marker of the first form or the name length of the second. A
  // second-form name therefore cannot have the marker's value as its length.
  const int32_t result = first == kForm1Marker ? ReadForm1(in) : ReadForm2(in, start, first);
  if (result != 0) Clear();
  return result;
}

// After the version come eleven 32-bit values, the name, the ranges with their glyphs, the
// undefined glyph and the strike. Serialize writes exactly this order.
int32_t ZVFontPixelmap::ReadForm1(ibstream& in) {
  int32_t version = 0;
  if (in.ReadLONG(&version) != 0) return in.GetError();
  // Another version reads as an empty font, as it always has.
  if (version != kForm1Version) return 0;
  int32_t v[11] = {};
  for (int32_t& value : v) in.ReadLONG(&value);
  if (int32_t e = in.GetError()) return e;
  const int32_t rangeCount = v[10];
  if (mName.unserialize(in) != 0) return in.GetError();
  mFirstChar = v[0];
  mLastChar = v[1];
  mAscent = static_cast<int16_t>(v[2]);
  mDescent = static_cast<int16_t>(v[3]);
  mMaxWidth = static_cast<int16_t>(v[4]);
  mLeading = static_cast<int16_t>(v[5]);
  mCharExtra = v[6];
  mRowBytes = v[7];
  mStrikeHeight = v[8];
  mStrikeDepth = v[9];
  // Sets the stream's error as well as returning it, so a caller that looks at just one of them
  // still sees the refusal.
  auto refuse = [&in](const char* what) {
    Warn(what);
    in.SetError(kRefused);
    return kRefused;
  };
  if (mRowBytes < 0 || mStrikeHeight < 0 || rangeCount < 0) return refuse("negative size or count");
  // Each range takes at least its 4-byte head: a count the resource cannot
  // hold is refused before anything is allocated.
  if (static_cast<int64_t>(rangeCount) * 4 > BytesLeft(in)) return refuse("ranges beyond the resource");
  mRanges.resize(static_cast<size_t>(rangeCount));
  for (ZVFontRange& r : mRanges) {
    in.ReadWORD(&r.first);
    in.ReadWORD(&r.last);
    if (int32_t e = in.GetError()) return e;
    if (r.last < r.first) return refuse("a range ends below its start");
    // Both limits are included: 32 to 126 is 95 glyphs. The full range 0 to 65535 gives 65536,
    // which does not fit in 16 bits.
    const int64_t n = static_cast<int64_t>(r.last) - r.first + 1;
    if (n * ZVFontGlyph::kSize > BytesLeft(in)) return refuse("glyphs beyond the resource");
    r.glyphs.resize(static_cast<size_t>(n));
    for (ZVFontGlyph& g : r.glyphs)
      if (!ReadGlyph(in, &g)) return in.GetError();
  }
  if (!ReadGlyph(in, &mUndefined)) return in.GetError();
  // The product is formed in 64 bits because both factors come from the file. Once it is known to
  // fit in the remaining bytes, the casts below are valid.
  const int64_t strike = static_cast<int64_t>(mRowBytes) * mStrikeHeight;
  if (strike > BytesLeft(in)) return refuse("strike beyond the resource");
  mStrike.resize(static_cast<size_t>(strike));
  if (strike > 0 && in.Read(mStrike.data(), static_cast<int32_t>(strike)) != 0) return in.GetError();
  // This can be tested only now that the row size and all glyphs are known. BitWindow relies on
  // glyph bits lying within the row.
  if (!GlyphsInStrike()) return refuse("a glyph beyond the strike row");
  return 0;
}

// The older layout: a name, a skip word, a 26-byte record of thirteen words, the strike right
// behind it, and two tables located through the record. All offsets are checked against the
// stream's size before anything is allocated from them.
int32_t ZVFontPixelmap::ReadForm2(ibstream& in, int32_t start, uint8_t nameLength) {
  auto refuse = [&in](const char* what) {
    Warn(what);
    in.SetError(kRefused);
    return kRefused;
  };
  if (start < 0) return refuse("no position");
  char name[256] = {};
  if (nameLength > 0 && in.Read(name, nameLength) != 0) return in.GetError();
  uint16_t skip = 0;
  if (in.ReadWORD(&skip) != 0) return in.GetError();
  const int64_t size = in.size();
  // The skip counts two-byte words from its own position, so 1 means that the record follows
  // directly. With start 0 and a 6-character name, a skip of 1 gives 0 + 1 + 6 + 2 = 9.
  const int64_t record = static_cast<int64_t>(start) + 1 + nameLength + 2 * static_cast<int64_t>(skip);
  constexpr int64_t kRecordSize = 26;
  if (record + kRecordSize > size) return refuse("font record beyond the resource");
  in.seekg(static_cast<int32_t>(record));
  uint16_t w[13] = {};
  for (uint16_t& value : w) in.ReadWORD(&value);
  if (int32_t e = in.GetError()) return e;
  // w: font type, first, last, maximum width, maximum kern, negated
  // descent, rectangle width, rectangle height, owTLoc, ascent, descent,
  // leading, row words.
  const uint16_t first = w[1], last = w[2];
  if (last < first) return refuse("a range ends below its start");
  // One entry per character, one for the undefined glyph and one closing entry: 32 to 126 gives 95
  // + 2 = 97.
  const int64_t entries = static_cast<int64_t>(last) - first + 3;
  const int64_t rowBytes = 2 * static_cast<int64_t>(w[12]);
  const int64_t height = w[7];
  if (record + kRecordSize + rowBytes * height > size) return refuse("strike beyond the resource");
  // The table offset w[8] is in words and counts from its own place in the record, which is 8
  // words or 16 bytes in. The location table ends where the offset-width table starts.
  const int64_t owTable = record + 16 + 2 * static_cast<int64_t>(w[8]);
  const int64_t locTable = owTable - 2 * entries;
  if (locTable < start || owTable + 2 * entries > size) return refuse("tables beyond the resource");

  std::vector<uint16_t> loc(static_cast<size_t>(entries)), ow(static_cast<size_t>(entries));
  // The two tables are adjacent, so the second loop carries on without another seek.
  in.seekg(static_cast<int32_t>(locTable));
  for (uint16_t& value : loc) in.ReadWORD(&value);
  for (uint16_t& value : ow) in.ReadWORD(&value);
  in.seekg(static_cast<int32_t>(record + kRecordSize));
  mStrike.resize(static_cast<size_t>(rowBytes * height));
  if (!mStrike.empty()) in.Read(mStrike.data(), static_cast<int32_t>(mStrike.size()));
  if (int32_t e = in.GetError()) return e;

  // A name is text: it ends at a NUL, which the first form could not store.
  mName.copyFrom(ZVString(name, static_cast<int>(strnlen(name, nameLength))));
  mFirstChar = first;
  mLastChar = last;
  mMaxWidth = static_cast<int16_t>(w[3]);
  // The maximum kern becomes the extra that measuring and drawing add to characters other than the
  // space. The cast restores its sign: 0xFFFF becomes -1.
  mCharExtra = static_cast<int16_t>(w[4]);
  mStrikeHeight = static_cast<int32_t>(height);
  mAscent = static_cast<int16_t>(w[9]);
  mDescent = static_cast<int16_t>(w[10]);
  mLeading = static_cast<int16_t>(w[11]);
  mRowBytes = static_cast<int32_t>(rowBytes);
  mStrikeDepth = 1;
  // An offset-width word is stored little-endian: its low byte (the first)
  // is the advance, its high byte the left offset.
  auto glyph = [&](size_t i) {
    ZVFontGlyph g;
    // The word 0x0208 gives advance 8 and left offset 2. In this form an offset lies between 0 and
    // 255 and is not negative.
    g.advance = static_cast<uint16_t>(ow[i] & 0xFF);
    g.leftOffset = static_cast<int16_t>(ow[i] >> 8);
    g.strikePos = loc[i];
    // A glyph's image ends where the next one starts: locations 40 and 47 make it 7 pixels wide.
    // Reading loc[i + 1] for the undefined glyph is what the closing entry is for.
    g.imageWidth = static_cast<uint16_t>(loc[i + 1] - loc[i]);
    return g;
  };
  ZVFontRange range;
  range.first = first;
  range.last = last;
  range.glyphs.resize(static_cast<size_t>(entries - 2));
  for (size_t i = 0; i < range.glyphs.size(); ++i) range.glyphs[i] = glyph(i);
  if (range.glyphs.size() > 32) range.glyphs[32].leftOffset = 0;
  mRanges.push_back(std::move(range));
  // The undefined glyph is the entry right behind the last character and is kept outside the
  // range.
  mUndefined = glyph(static_cast<size_t>(entries - 2));
  if (!GlyphsInStrike()) return refuse("a glyph beyond the strike row");
  return 0;
}

// Writes the first form whatever form the font was read from. Its order must stay that of
// ReadForm1, where the values are picked by position and the range count comes last, as v[10].
int32_t ZVFontPixelmap::Serialize(obstream& out) const {
  out.WriteBYTE(kForm1Marker);
  out.WriteLONG(kForm1Version);
  for (int32_t v : {mFirstChar, mLastChar, static_cast<int32_t>(mAscent), static_cast<int32_t>(mDescent),
                    static_cast<int32_t>(mMaxWidth), static_cast<int32_t>(mLeading), mCharExtra, mRowBytes,
                    mStrikeHeight, mStrikeDepth, GetRangeCount()})
    out.WriteLONG(v);
  if (int32_t e = out.GetError()) return e;
  if (int32_t e = mName.serialize(out)) return e;
  for (const ZVFontRange& r : mRanges) {
    out.WriteWORD(r.first);
    out.WriteWORD(r.last);
    for (const ZVFontGlyph& g : r.glyphs) WriteGlyph(out, g);
    if (int32_t e = out.GetError()) return e;
  }
  WriteGlyph(out, mUndefined);
  // The reader expects mRowBytes * mStrikeHeight bytes and the strike's length is not stored, so
  // the vector must have exactly that size.
  if (!mStrike.empty()) out.Write(mStrike.data(), static_cast<int32_t>(mStrike.size()));
  return out.GetError();
}

// ---- the "FONT" translator -------------------------------------------------------------------

int32_t ZVFontPixelmap::DataTranslator(ZVLibHeader* library, uint32_t type, uint32_t, ZVLibDataEntry* entry,
                                       int32_t message, int32_t mode, uint32_t extra) {
  // The entry's own translator comes first, then the one registered for the type. It may still be
  // null, so each use below tests it.
  ZVLibTranslator* translator = entry && entry->GetTranslator() ? entry->GetTranslator()
                                : ZVLibManager::IsActive()     ? ZVLibManager::Instance()->GetTranslator(type)
                                                               : nullptr;
  switch (message) {
    case ZVLIB_MSG_LOAD: {
      if (!library || !entry) return 0;
      const int32_t size = entry->GetDataSize();
      if (translator) translator->CheckDataCache(type, size, ZVLibTranslator::DISPOSE_PREFERRED, true);
      if (type != kFONT || size < 0) return 0;
      // An empty resource still asks for one byte, so that a null result can only mean a failed
      // allocation.
      void* block = AllocMPPtr(size > 0 ? static_cast<size_t>(size) : 1);
      if (!block) return 0;
      ZVFontPixelmap* font = nullptr;
      if (library->LoadDataToPtr(entry->GetDataOffset(), size, block) == 0) {
        ZVMemReadBuf buffer(block, static_cast<size_t>(size));
        std::istream bytes(&buffer);
        ibstream in(bytes);
        font = new (std::nothrow) ZVFontPixelmap;
        // Both the result and the stream's state must be free of errors. A first-form font of
        // another version passes with result 0 and loads as an empty font.
        if (font && (font->Unserialize(in) != 0 || in.GetError() != 0)) {
          delete font;
          font = nullptr;
        }
      }
      // Unserialize copied all it needs into the font's own storage, so the block can go whether
      // or not the font was made.
      DeallocMPPtr(block);
      if (!font) return 0;
      // From here on Reference and Release count on the entry and not in the font.
      font->SetLibEntry(entry);
      entry->ClearData();
      entry->SetData(font, mode);
      // Counted only after the font is stored, and with the entry's data size, the same amount
      // that the dispose branch takes off again.
      if (translator) translator->AddToTotalLoaded(static_cast<uint32_t>(size));
      return 1;
    }
    case ZVLIB_MSG_DISPOSE: {
      if (!entry || !entry->GetData()) return 0;
      if (translator) {
        const int keep = translator->KeepDataInCache(entry, static_cast<int32_t>(extra), true);
        // With either answer the font stays loaded, and 0 tells the sender that nothing was
        // disposed of.
        if (keep == 1 || keep == 2) return 0;
        // The collection the check may run can have disposed of it.
        if (!entry->GetData()) return 1;
        translator->SubtractFromTotalLoaded(static_cast<uint32_t>(entry->GetDataSize()));
      }
      ZVFontPixelmap* font = static_cast<ZVFontPixelmap*>(entry->GetData());
      // The font is detached from its entry before it is deleted, and the entry drops its pointer
      // right after, so neither is left referring to the other.
      font->SetLibEntry(nullptr);
      delete font;
      entry->ClearData();
      return 1;
    }
    default:
      return translator ? translator->BaseDispatch(library, type, entry, message, mode, extra) : 0;
  }
}
