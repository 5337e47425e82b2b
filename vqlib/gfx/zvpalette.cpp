// ZVPalette, its transparency tables and the "PALT" translator.
#include "zvpalette.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "zvblitter.h"
#include "zvblittables.h"
#include "zvcolor.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvmempool.h"

namespace {

// Keeps up to kMaxColors colours in one buffer, either as four-byte RGB entries or collapsed in
// place to 16-bit values, and derives two caches from them: transparency tables built on demand
// for a level, and an inverse map from a coarse RGB value to an index. Code that changes colours
// has to call Touch and, where tables may already exist, InvalidateTransparencyArray, or drawing
// goes on with old results. Collapse drops low bits and has no reverse here, so work that needs
// full RGB, such as SetRemapExclude, must come first. The translator at the end loads palettes
// from "PALT" entries and lets the cache decide when they go.
constexpr int32_t kTransparencySlots = ZVPalette::kMaxLevel - ZVPalette::kMinLevel + 1;
// 16 x 16 x 16 cells, four bits for each of red, green and blue.
constexpr int32_t kInvMapCells = 4096;
// Indexes 247-255 are shadow pixels: the inverse map never picks them.
constexpr int32_t kInvMapColors = 247;
constexpr int32_t kSavedEntries = 8;  // offset of the entries in the record

// The unsigned cast catches negative indexes in the same comparison: -1 becomes a huge value and
// fails. The limit is the buffer size, not mCount.
bool ValidIndex(int32_t i) { return static_cast<uint32_t>(i) < static_cast<uint32_t>(ZVPalette::kMaxColors); }

int32_t Sq(int32_t v) { return v * v; }

uint64_t sLastStamp = 0;  // drawing thread only, as the palettes

}  // namespace

// Increments before returning, so the first stamp is 1 and differs from the initial 0.
uint64_t ZVPalette::NewStamp() { return ++sLastStamp; }

// ---- transparency tables -----------------------------------------------------------

void ZVTransparencyIndexTable::Build(int32_t lvl, const ZVPalette* palette) {
  // The level doubles as the validity mark: GetTransparencyIndexTable compares it with the level
  // asked for to see whether the table is stale.
  level = lvl;
  for (int32_t i = 0; i < 256; ++i) {
    // Every index gets a table, so a pixel beyond the count still reads one.
    const uint32_t rgb = palette ? palette->IndexToRGB(i) : 0;
    // The brightest channel stands for the colour. A null palette reads as black throughout.
    const int32_t m = static_cast<int32_t>(std::max({(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF}));
    // Darker colours get a higher step, shifted by the level. At level 0, m = 255 gives 10 / 256 =
    // 0, m = 128 gives 1280 / 256 = 5 and m = 0 gives 10; the clamp holds the step within 0 to 10
    // for other levels.
    const int32_t k = std::clamp((256 - m) * 10 / 256 + lvl, 0, 10);
    tables[i] = ZVPercentTable16(k);
    // Runs opposite to the step: step 0 gives 230, step 5 gives 115 and step 10 gives 0, so the
    // product never leaves the range of a byte.
    alpha[i] = static_cast<uint8_t>(230 - 23 * k);
  }
}

// ---- construction ------------------------------------------------------------------

void ZVPalette::Init(int32_t count, bool clear) {
  // Clamped because mCount later sizes memcpy calls and loops over the fixed buffer.
  mCount = std::clamp(count, 0, kMaxColors);
  if (clear) {
    uint8_t* b = Bytes();
    // The grey ramp covers the whole buffer rather than just the count, so entries beyond it hold
    // defined colours if SetCount raises it later.
    for (int32_t i = 0; i < kMaxColors; ++i) {
      b[i * 4] = b[i * 4 + 1] = b[i * 4 + 2] = static_cast<uint8_t>(i);
      // The fourth byte carries flags such as kRemapExclude, so zero leaves no entry excluded.
      b[i * 4 + 3] = 0;
    }
  }
}

ZVPalette::ZVPalette() { Init(kMaxColors, true); }
ZVPalette::ZVPalette(int32_t count) { Init(count, true); }
ZVPalette::ZVPalette(int32_t count, bool noClear) { Init(count, !noClear); }
ZVPalette::ZVPalette(const ZVPalette_Tile_Saved_Ver1* saved) { Copy(saved); }
ZVPalette::ZVPalette(const ZVPalette* other) { Copy(other); }

ZVPalette::~ZVPalette() {
  // A palette still counted by a user must not go: that user would draw
  // with freed memory.
  if (mRefCount > 0) debugfail(__LINE__, "zvpalette");
  FreeTables();
  DeallocMPPtr(mInvMap);
}

// Slots that were never asked for are null, and deleting null does nothing. Resetting the pointer
// lets GetTransparencyIndexTable allocate a new array.
void ZVPalette::FreeTables() {
  if (!mTransparency) return;
  for (int32_t i = 0; i < kTransparencySlots; ++i) delete mTransparency[i];
  delete[] mTransparency;
  mTransparency = nullptr;
}

// ---- copying -----------------------------------------------------------------------

void ZVPalette::Copy(const ZVPalette* other) {
  if (!other) return;
  Touch();
  // Copying a palette onto itself skips the data but still refreshes the stamp and the derived
  // tables.
  if (other != this) {
    mCount = other->mCount;
    mFormat = (mFormat & ~kFormatMask) | other->GetFormat();
    // Four bytes per entry is enough for either layout: collapsed values take up only the first
    // half of that span.
    std::memcpy(Bytes(), other->Bytes(), static_cast<size_t>(mCount) * 4);
  }
  InvalidateTransparencyArray();
  if (other->mInvMap) {
    // The map is rebuilt from the copied colours rather than copied; if the source has none, this
    // palette drops its own, since it would describe the old colours.
    MakeInvMap();
  } else {
    DeallocMPPtr(mInvMap);
    mInvMap = nullptr;
  }
}

void ZVPalette::Copy(const ZVPalette_Tile_Saved_Ver1* saved) {
  if (!saved) return;
  Touch();
  mFormat &= ~kFormatMask;
  // The count is a little-endian 16-bit value at offset 2 of the record. Capping it keeps an
  // oversized count from driving the copy past the buffer.
  mCount = std::min<int32_t>(ZVGetLE16(saved->bytes + 2), kMaxColors);
  std::memcpy(Bytes(), saved->bytes + kSavedEntries, static_cast<size_t>(mCount) * 4);
  InvalidateTransparencyArray();
}

void ZVPalette::CopyTo(ZVPalette* other) const {
  if (!other || other == this) return;
  other->Touch();
  other->mFormat = (other->mFormat & ~kFormatMask) | GetFormat();
  other->mCount = mCount;
  other->mExtra = mExtra;
  std::memcpy(other->Bytes(), Bytes(), static_cast<size_t>(mCount) * 4);
}

// Writes the header and mCount entries. Bytes of the record after those entries are left as the
// caller had them, so clear the record first if it must be the same each time.
void ZVPalette::CopyTo(ZVPalette_Tile_Saved_Ver1* saved) const {
  if (!saved) return;
  std::memset(saved->bytes, 0, kSavedEntries);
  ZVPutLE16(saved->bytes + 2, static_cast<uint16_t>(mCount));
  std::memcpy(saved->bytes + kSavedEntries, Bytes(), static_cast<size_t>(mCount) * 4);
}

void ZVPalette::CopyColors(const ZVPalette* source, int32_t first, int32_t last) {
  if (!source) return;
  // In the RGB layout the range is not used: all of the source's entries are taken. Three bytes
  // are copied for each, so this palette keeps its own flag byte and with it any remap exclusions.
  if (GetFormat() == kFormatRGB) {
    Touch();
    InvalidateTransparencyArray();
    const uint8_t* from = source->Bytes();
    uint8_t* to = Bytes();
    for (int32_t i = 0; i < source->mCount; ++i) std::memcpy(to + i * 4, from + i * 4, 3);
    return;
  }
  first = std::max(first, 0);
  // The upper end is bounded by the source's count, not by this palette's. An empty source gives
  // last = -1 and the loop does not run.
  last = std::min(last, source->mCount - 1);
  // Units copy their player's colours in at every draw, mostly the ones
  // already there: the stamp and the transparency tables change only when
  // a colour does.
  bool changed = false;
  for (int32_t i = first; i <= last; ++i) {
    changed |= mColors[i] != source->mColors[i];
    mColors[i] = source->mColors[i];
  }
  if (changed) {
    Touch();
    InvalidateTransparencyArray();
  }
}

void ZVPalette::ClearTo(int32_t) {
  Touch();
  uint8_t* b = Bytes();
  // Stops at mCount, unlike Init, which fills the whole buffer. The parameter is unnamed and has
  // no influence.
  for (int32_t i = 0; i < mCount; ++i) {
    b[i * 4] = b[i * 4 + 1] = b[i * 4 + 2] = static_cast<uint8_t>(i);
    b[i * 4 + 3] = 0;
  }
}

// ---- queries -----------------------------------------------------------------------

void ZVPalette::SetCount(int32_t count) {
  mCount = std::clamp(count, 0, kMaxColors);
  Touch();
}

// The caller may write through the entry.
uint8_t* ZVPalette::GetEntry(int32_t i) {
  Touch();
  return ValidIndex(i) ? Bytes() + i * 4 : nullptr;
}

const uint8_t* ZVPalette::GetEntry(int32_t i) const { return ValidIndex(i) ? Bytes() + i * 4 : nullptr; }

void ZVPalette::SetRGB(int32_t i, uint8_t red, uint8_t green, uint8_t blue) {
  // Going through the non-const GetEntry both checks the index and refreshes the stamp. The fourth
  // byte stays as it was, so an excluded entry remains excluded.
  if (uint8_t* e = GetEntry(i)) {
    e[0] = red;
    e[1] = green;
    e[2] = blue;
  }
}

// Gives 8-bit channels with the top bit set. An index outside the buffer yields that bit alone,
// which reads as black to callers that mask out the channels.
uint32_t ZVPalette::IndexToRGB(int32_t i) const {
  if (!ValidIndex(i)) return 0x80000000u;
  uint32_t r, g, b;
  switch (GetFormat()) {
    case kFormatRGB: {
      const uint8_t* e = Bytes() + i * 4;
      r = e[0], g = e[1], b = e[2];
      break;
    }
    case kFormat1555: {
      const uint32_t v = mColors[i];
      r = ((v >> 10) & 0x1F) << 3, g = ((v >> 5) & 0x1F) << 3, b = (v & 0x1F) << 3;
      break;
    }
    case kFormat565: {
      const uint32_t v = mColors[i];
      // Fields are shifted up to eight bits with zeros below, so full white does not reach 255:
      // 0xFFFF gives red 0xF8, green 0xFC and blue 0xF8.
      r = ((v >> 11) & 0x1F) << 3, g = ((v >> 5) & 0x3F) << 2, b = (v & 0x1F) << 3;
      break;
    }
    default:
      // Layouts without a case above return the bare index, without the top bit.
      return static_cast<uint32_t>(i);
  }
  return 0x80000000u | r << 16 | g << 8 | b;
}

uint16_t ZVPalette::GetColor(int32_t i) const {
  if (!ValidIndex(i)) return 0;
  if (GetFormat() != kFormatRGB) return mColors[i];
  const uint8_t* e = Bytes() + i * 4;
  return static_cast<uint16_t>((e[1] & 3) << 8 | e[2]);
}

void ZVPalette::SetColor(int32_t i, uint16_t value) {
  // Writing the value already there is ignored, which spares a new stamp and a rebuild of the
  // transparency tables.
  if (GetFormat() == kFormatRGB || !ValidIndex(i) || mColors[i] == value) return;
  mColors[i] = value;
  Touch();
  InvalidateTransparencyArray();
}

namespace {

// Keeps the high bits of each channel. Red 255, green 128, blue 64 becomes 0x7E08 in 1555, 0xFC08
// in 565 and 0xF84 in the remaining layout. The alpha bits of 1555 and 4444 come out as 0, for
// ApplyAlpha to fill.
uint16_t CollapseEntry(const uint8_t* e, uint32_t layout) {
  const uint32_t r = e[0], g = e[1], b = e[2];
  switch (layout) {
    case ZVPalette::kFormat1555: return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
    case ZVPalette::kFormat565: return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
    default: return static_cast<uint16_t>((r & 0xF0) << 4 | (g & 0xF0) | b >> 4);
  }
}

}  // namespace

// Converts one entry and leaves the palette as it is. A refused request returns 0, which is also
// the value of black, so a caller cannot tell the two apart.
uint16_t ZVPalette::CollapseZVColor(int32_t layout, int32_t i) const {
  if (GetFormat() != kFormatRGB || !ValidIndex(i)) return 0;
  if (layout != static_cast<int32_t>(kFormat1555) && layout != static_cast<int32_t>(kFormat565)) return 0;
  return CollapseEntry(Bytes() + i * 4, static_cast<uint32_t>(layout));
}

// ---- matching ----------------------------------------------------------------------

void ZVPalette::SetRemapExclude(int32_t i, bool on) { SetRemapExclude(i, i, on); }

void ZVPalette::SetRemapExclude(int32_t first, int32_t last, bool on) {
  // The flag sits in the fourth byte of an RGB entry. In a collapsed palette that byte is part of
  // a neighbouring colour value, so setting a bit there would change a colour.
  if (GetFormat() != kFormatRGB || mCount == 0) return;
  Touch();
  first = std::max(first, 0);
  // Both ends are inclusive; the single-index overload relies on this by passing the same index
  // twice.
  last = std::min(last, mCount - 1);
  uint8_t* b = Bytes();
  for (int32_t i = first; i <= last; ++i) {
    if (on) {
      b[i * 4 + 3] |= kRemapExclude;
    } else {
      b[i * 4 + 3] &= static_cast<uint8_t>(~kRemapExclude);
    }
  }
}

uint8_t ZVPalette::FindColorMatch(uint8_t red, uint8_t green, uint8_t blue) const {
  int32_t best = 0x7FFFFFFF;
  // Also the answer when the palette is empty or every entry is excluded.
  int32_t result = 0;
  const uint32_t format = GetFormat();
  const uint8_t* b = Bytes();
  // Walks downwards and replaces the best on a strictly smaller distance, so among equally close
  // entries the highest index wins.
  for (int32_t i = mCount - 1; i >= 0; --i) {
    int32_t r, g, bl;
    if (format == kFormatRGB) {
      if (b[i * 4 + 3] & kRemapExclude) continue;
      r = b[i * 4], g = b[i * 4 + 1], bl = b[i * 4 + 2];
    } else {
      const uint32_t v = mColors[i];
      if (format == kFormat1555) {
        r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, bl = v & 0x1F;
      } else if (format == kFormat565) {
        r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, bl = v & 0x1F;
      } else {
        r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, bl = v & 0xF;
      }
    }
    // Green differences weigh most and blue least. For red 10, green 0, blue 0, an entry (8, 0, 0)
    // scores 3 x 4 = 12 and beats (10, 2, 0) with 4 x 4 = 16.
    const int32_t d = 3 * Sq(r - red) + 4 * Sq(g - green) + 2 * Sq(bl - blue);
    if (d < best) {
      best = d;
      result = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(result);
}

void ZVPalette::Remap(const ZVPalette* target, ZVPalette* destination) const {
  if (!target || !destination) return;
  // Read everything first: the destination may be this palette.
  uint8_t rgb[kMaxColors][3];
  const int32_t count = mCount;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t c = IndexToRGB(i);
    const uint8_t R = static_cast<uint8_t>(c >> 16), G = static_cast<uint8_t>(c >> 8), B = static_cast<uint8_t>(c);
    // The inverse map is preferred because it replaces a search with one lookup, at the cost of
    // dropping the low four bits of each channel. Red 255, green 128, blue 0 reads cell 15 x 256 +
    // 8 x 16 + 0 = 3968.
    const uint8_t match = target->mInvMap ? target->mInvMap[(R >> 4) * 256 + (G >> 4) * 16 + (B >> 4)]
                                          : target->FindColorMatch(R, G, B);
    std::memcpy(rgb[i], target->Bytes() + match * 4, 3);
  }
  destination->Touch();
  destination->mFormat &= ~kFormatMask;
  // Uses the saved count, since the destination takes its length from this palette and not from
  // the target.
  destination->mCount = count;
  uint8_t* to = destination->Bytes();
  for (int32_t i = 0; i < count; ++i) {
    std::memcpy(to + i * 4, rgb[i], 3);
    // Clears the flags, so exclusions set on the destination do not survive a remap.
    to[i * 4 + 3] = 0;
  }
  destination->InvalidateTransparencyArray();
}

// The caller receives a palette with one use already counted and must give that use back before
// deleting it, because the destructor fails on a count above 0.
ZVPalette* ZVPalette::CreateRemapped(const ZVPalette* target) const {
  if (!target) return nullptr;
  ZVPalette* p = new ZVPalette(kMaxColors);
  Remap(target, p);
  p->mCount = kMaxColors;  // entries at and beyond this count keep the grey ramp
  p->AddRef(1);
  return p;
}

// Gives up quietly when there is no scratch buffer or no memory. If no map exists, Remap falls
// back on FindColorMatch, so a failure here costs speed rather than the result. The map does not
// follow later colour edits by itself; call this again after them.
void ZVPalette::MakeInvMap() {
  uint32_t* scratch = ZVBlitter_GetScratch();
  if (!scratch) return;
  Touch();
  if (!mInvMap) {
    mInvMap = static_cast<uint8_t*>(AllocMPPtr(kInvMapCells));
    if (!mInvMap) return;
  }
  // A cell no colour reaches (an empty palette) maps to 0, as matching does.
  std::memset(mInvMap, 0, kInvMapCells);
  _MakeInvCMap(std::min(mCount, kInvMapColors), this, 4, scratch, mInvMap);
}

// ---- collapsing --------------------------------------------------------------------

void ZVPalette::Collapse(int32_t layout) {
  // A palette that is already collapsed is left alone. Reading its 16-bit values as RGB entries
  // would scramble them, so repeated calls have no effect.
  if (GetFormat() != kFormatRGB) return;
  if (layout < static_cast<int32_t>(kFormat1555) || layout > static_cast<int32_t>(kFormat4444)) return;
  // In place from the first: value i (bytes 2i, 2i + 1) is written after
  // entry i (bytes 4i .. 4i + 3) was read and before entry i + 1 is.
  for (int32_t i = 0; i < mCount; ++i) {
    uint8_t e[4];
    std::memcpy(e, Bytes() + i * 4, 4);
    mColors[i] = CollapseEntry(e, static_cast<uint32_t>(layout));
  }
  // Changed after the loop, with bits outside the format mask preserved. From here on readers take
  // the buffer as 16-bit values.
  mFormat = (mFormat & ~kFormatMask) | static_cast<uint32_t>(layout);
  Touch();
}

// The three formats handled are the ones GetDepthFromPixFormat reports as 16-bit; with any other
// the palette stays as it is.
void ZVPalette::CollapseToPixFormat(int32_t pixFormat) {
  switch (pixFormat) {
    case 2: Collapse(kFormat1555); break;
    case 3: Collapse(kFormat565); break;
    case 7: Collapse(kFormat4444); break;
    default: break;
  }
}

// Replaces the alpha bits and keeps the colour bits. In 1555 the value is cut to one bit, so 0x80
// and above set it and 0x7F clears it; in 4444 the high nibble is kept, so 0x7F becomes 7. Other
// layouts have no alpha bits in use here, and nothing but the stamp changes.
void ZVPalette::ApplyAlpha(uint8_t value) {
  Touch();
  if (GetFormat() == kFormat1555) {
    for (int32_t i = 0; i < mCount; ++i)
      mColors[i] = static_cast<uint16_t>((mColors[i] & 0x7FFF) | (value & 0x80) << 8);
  } else if (GetFormat() == kFormat4444) {
    for (int32_t i = 0; i < mCount; ++i)
      mColors[i] = static_cast<uint16_t>((mColors[i] & 0x0FFF) | (value & 0xF0) << 8);
  }
}

// Same rule with a separate alpha for each entry, so the array must hold at least mCount bytes.
void ZVPalette::ApplyAlpha(const uint8_t* values) {
  if (!values) return;
  Touch();
  if (GetFormat() == kFormat1555) {
    for (int32_t i = 0; i < mCount; ++i)
      mColors[i] = static_cast<uint16_t>((mColors[i] & 0x7FFF) | (values[i] & 0x80) << 8);
  } else if (GetFormat() == kFormat4444) {
    for (int32_t i = 0; i < mCount; ++i)
      mColors[i] = static_cast<uint16_t>((mColors[i] & 0x0FFF) | (values[i] & 0xF0) << 8);
  }
}

// ---- transparency tables -----------------------------------------------------------

const ZVTransparencyIndexTable* ZVPalette::GetTransparencyIndexTable(int32_t level) {
  // The percentage tables must exist before Build runs, as it stores pointers taken from them.
  if (!pt16PercentTableBase && !InitTransparencyPercentages()) return nullptr;
  level = std::clamp(level, kMinLevel, kMaxLevel);
  // The trailing braces null the slots, which is how the code below recognises a level that was
  // never built.
  if (!mTransparency) mTransparency = new ZVTransparencyIndexTable* [kTransparencySlots] {};
  // A reference, so that the new table assigned below is stored in the array and owned by the
  // palette.
  ZVTransparencyIndexTable*& slot = mTransparency[level - kMinLevel];
  if (!slot) {
    slot = new ZVTransparencyIndexTable(level, this);
  } else if (slot->level != level) {
    // Rebuilt in place, so pointers handed out earlier stay valid and see the new contents. They
    // end when FreeTables runs.
    slot->Build(level, this);
  }
  return slot;
}

// Marks the tables instead of freeing or rebuilding them, so a run of colour changes costs one
// rebuild at the next request. kStale must lie outside kMinLevel to kMaxLevel, or an old table
// would pass for a current one.
void ZVPalette::InvalidateTransparencyArray() {
  if (!mTransparency) return;
  for (int32_t i = 0; i < kTransparencySlots; ++i)
    if (mTransparency[i]) mTransparency[i]->level = ZVTransparencyIndexTable::kStale;
}

// ---- "PALT" resources --------------------------------------------------------------

int32_t ZVLibPALTTranslator(ZVLibHeader* library, uint32_t type, uint32_t, ZVLibDataEntry* entry, int32_t message,
                            int32_t param, uint32_t extra) {
  ZVLibTranslator* translator = ZVLibManager::Instance()->GetTranslator(type);
  switch (message) {
    case ZVLIB_MSG_LOAD: {
      if (!library || !entry) return 0;
      // Called before the palette is allocated, with the size about to be added to the total.
      translator->CheckDataCache(type, entry->GetDataSize(), ZVLibTranslator::DISPOSE_PREFERRED, true);
      // The record is read whole: a shorter entry would read into whatever
      // follows it in the file.
      if (entry->GetDataSize() < static_cast<int32_t>(ZVPalette_Tile_Saved_Ver1::kSize)) {
        if (GLErrLogLevel & GLERRLOG_WARNINGS)
          WriteErrLog("WARNING:PALT resource %u is %d bytes, shorter than a palette.\r\n", entry->ID(),
                      entry->GetDataSize());
        return 0;
      }
      ZVPalette_Tile_Saved_Ver1 saved;
      if (library->LoadDataToPtr(entry->GetDataOffset(), static_cast<int32_t>(saved.kSize), saved.bytes) != 0)
        return 0;
      ZVPalette* palette = new (std::nothrow) ZVPalette(&saved);
      if (!palette) return 0;
      // The old data is dropped once the new palette exists, so a failed read or allocation leaves
      // the entry unchanged.
      entry->ClearData();
      entry->SetData(palette, 1);
      // The dispose case subtracts this same figure, the entry's data size and not the size of the
      // object; both sides must use the same measure or the running total drifts.
      translator->AddToTotalLoaded(static_cast<uint32_t>(entry->GetDataSize()));
      return 1;
    }
    case ZVLIB_MSG_DISPOSE: {
      if (!entry || !entry->GetData()) return 0;
      const int keep = translator->KeepDataInCache(entry, static_cast<int32_t>(extra), true);
      // Either answer means the cache keeps the palette, and 0 reports that nothing was disposed
      // of.
      if (keep == 1 || keep == 2) return 0;
      // The cache may have disposed of the entry itself while collecting.
      ZVPalette* palette = static_cast<ZVPalette*>(entry->GetData());
      if (!palette) return 1;
      translator->SubtractFromTotalLoaded(static_cast<uint32_t>(entry->GetDataSize()));
      // The cache's use is the implicit one at 0: a user that raised the
      // count still holds the palette and deletes it when done.
      if (palette->AddRef(-1) < 0) delete palette;
      // Done even if a user still holds the palette. With a count raised to 1, the decrement gives
      // 0, the object lives on, and the entry merely forgets it.
      entry->ClearData();
      return 1;
    }
    default:
      return translator->BaseDispatch(library, type, entry, message, param, extra);
  }
}

// The library argument is not used; the lookup passes null in its place. No use is counted here,
// so a caller that keeps the palette beyond the entry's disposal must raise the count itself.
ZVPalette* ZVPaletteManager_Load(ZVLibHeader*, uint32_t id) {
  return static_cast<ZVPalette*>(
      ZVLibManager::Instance()->GetDataHandle(nullptr, ZVMakeID("PALT"), id, ZVLIB_BY_ID, 1, nullptr));
}
