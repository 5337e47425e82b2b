// The movie framework: base movie behaviour, subtitles and the manager.

#include "zvmovie.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "urectlist.h"
#include "zvapp.h"
#include "zvfilesystem.h"
#include "zvfont.h"
#include "zvini.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvstring.h"
#include "zvstrtbl.h"

namespace {

// Keeps the table of movie types, opens movies through it, and gives the base movie class its
// state changes and subtitles. Players register an open and a shutdown procedure per slot;
// ZVMovieManager::Open picks the slot by number or by file extension and leaves the rest to that
// procedure. Subtitles come from a string table that BuildSubTitleTable turns into an array of
// frame ranges, which UpdateSubTitle searches for the current frame. The type table is shared at
// file scope: constructing a manager clears it and destroying one runs its shutdown procedures.
struct MovieKind {
  ZVMovieOpenProc open = nullptr;
  ZVMovieShutdownProc shutdown = nullptr;
  // Three characters and a closing zero. An empty extension keeps the slot out of the search by
  // name.
  char extension[4] = {};
};

MovieKind sgMovieKinds[ZVMovieManager::kKinds];
ZVMovieManager* sgMovieManager = nullptr;

// A decimal word as a 32-bit value (out-of-range values are clamped).
int32_t WordValue(const char* word) {
  // strtoll itself stops at the limits of long long, so even a very long number ends up clamped. A
  // word without digits gives 0.
  const long long v = std::strtoll(word, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Sums with the band height of a subtitle file saturate rather than wrap.
int32_t SaturatedSum(int32_t a, int32_t b) {
  const long long v = static_cast<long long>(a) + b;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

bool StartsNumber(const char* w) {
  // One sign is allowed, so "-12" counts as a number while "+" and "A1" don't.
  if (*w == '-' || *w == '+') ++w;
  return std::isdigit(static_cast<unsigned char>(*w)) != 0;
}

// Reads up to max comma-separated words of text; the number read.
int32_t SplitWords(const char* text, char (*words)[32], int32_t max) {
  // The words land in the caller's array, and entries from the returned number on keep their old
  // text. Callers must therefore check the number before they use a word.
  int32_t n = 0;
  const char* pos = INIStartWordSSL(text, ",");
  while (pos && n < max) {
    pos = INICopyWordExSS(pos, words[n], ",");
    ++n;
    if (!pos) break;
    pos = INIStartWordSSL(pos, ",");
  }
  return n;
}

// The 8-bit text of string i, or null (16-bit strings carry no numbers).
const char* Text8(const ZVStrTbl* t, int32_t i) {
  const ZVString* s = t->GetIndexed(i);
  if (!s || s->isWide()) return nullptr;
  return s->data();
}

}  // namespace

// ---------------------------------------------------------------- ZVMovie

ZVMovie::~ZVMovie() { DisposeSubTitles(); }

bool ZVMovie::Pause(bool) {
  if (!CanPause()) return false;
  ChangeState(kPaused);
  return true;
}

bool ZVMovie::Stop() {
  if (!CanStop()) return false;
  ChangeState(kStopped);
  return true;
}

// The object deletes itself, so it must come from new and may not be touched after the call.
bool ZVMovie::Close() {
  delete this;
  return true;
}

// True just when the entry changed, which includes a change to no subtitle, so a caller redraws
// once per change rather than once per frame.
bool ZVMovie::UpdateSubTitle() {
  ZVMovieSubTitle* e = FindSubTitle(GetCurrentFrame());
  if (e == mSubTitles.current) return false;
  mSubTitles.current = e;
  return true;
}

void ZVMovie::SetupSubTitles(uint32_t stringTableID) {
  DisposeSubTitles();
  mSubTitles.strings = LoadZVStrTbl(nullptr, stringTableID);
  if (mSubTitles.strings) BuildSubTitleTable();
}

// Setting the pointers to null makes a second call harmless; both SetupSubTitles and the
// destructor rely on that. current points into table and must go with it.
void ZVMovie::DisposeSubTitles() {
  if (mSubTitles.table) DeallocMPPtr(mSubTitles.table);
  if (mSubTitles.strings) UnloadZVStrTbl(mSubTitles.strings);
  if (mSubTitles.font) FDisposeFontRef(mSubTitles.font);
  mSubTitles.table = nullptr;
  mSubTitles.current = nullptr;
  mSubTitles.strings = nullptr;
  mSubTitles.font = nullptr;
}

ZVMovieSubTitle* ZVMovie::FindSubTitle(int32_t frame) const {
  if (!mSubTitles.table) return nullptr;
  // The array ends at the entry with inUse 0. Both ends of a range are included, and where ranges
  // overlap the earlier entry wins.
  for (ZVMovieSubTitle* e = mSubTitles.table; e->inUse; ++e)
    if (e->firstFrame <= frame && e->lastFrame >= frame) return e;
  return nullptr;
}

// String 0 is a header whose words are the placement, one that isn't used here, the band height
// and the font. After it the strings come in pairs: a line of numbers, then the text shown.
void ZVMovie::BuildSubTitleTable() {
  const ZVStrTbl* t = mSubTitles.strings;
  if (!t) return;

  char words[6][32] = {};
  int32_t placement = -1, band = 0;
  uint32_t font = 0;
  if (const char* header = Text8(t, 0)) {
    const int32_t n = SplitWords(header, words, 4);
    if (n > 0) placement = WordValue(words[0]);
    if (n > 2) band = WordValue(words[2]);
    if (n > 3) {
      const char* w = words[3];
      if (StartsNumber(w)) {
        font = static_cast<uint32_t>(WordValue(w));
      } else if (std::strlen(w) <= 4) {
        // Padded with spaces, the first character in the lowest byte.
        for (int32_t i = 0; i < 4; ++i) {
          const uint8_t c = i < static_cast<int32_t>(std::strlen(w)) ? static_cast<uint8_t>(w[i]) : ' ';
          // The word "ABC" becomes 0x20434241.
          font |= static_cast<uint32_t>(c) << (8 * i);
        }
      }
    }
  }
  if (font != 0) mSubTitles.font = FLoadFontRef(nullptr, font);

  int32_t w = 0, h = 0;
  GetMovieSize(&w, &h);
  if (placement == 1 || placement == 0) {
    mSubTitles.left = 0;
    mSubTitles.right = w;
    // With a movie height of 480 and a band of 40, placement 1 gives rows 0 to 40 and placement 0
    // gives 480 to 520. Other placements set no band.
    mSubTitles.top = placement == 1 ? 0 : h;
    mSubTitles.bottom = SaturatedSum(mSubTitles.top, band);
    mHeight = SaturatedSum(mHeight, band);
  }

  // Half of the strings after the header, rounded down: 7 strings give 3 subtitles, and 6 give 2
  // with the odd string left out.
  const int32_t count = t->GetCount() > 0 ? (t->GetCount() - 1) / 2 : 0;
  // The one extra entry is the end mark that FindSubTitle stops at, so even a table without
  // subtitles can be searched.
  auto* table = static_cast<ZVMovieSubTitle*>(AllocMPPtr(sizeof(ZVMovieSubTitle) * (static_cast<size_t>(count) + 1)));
  if (!table) return;
  for (int32_t k = 0; k < count; ++k) {
    ZVMovieSubTitle& e = table[k];
    std::memset(&e, 0, sizeof e);
    if (const char* line = Text8(t, 2 * k + 1)) {
      const int32_t n = SplitWords(line, words, 6);
      if (n > 0) e.firstFrame = WordValue(words[0]);
      if (n > 1) e.lastFrame = WordValue(words[1]);
      // The four extra values are taken only when the line has all six words; otherwise they stay
      // 0.
      if (n == 6)
        for (int32_t i = 0; i < 4; ++i) e.values[i] = WordValue(words[2 + i]);
    }
    e.textIndex = 2 * k + 2;
    e.inUse = 1;
  }
  std::memset(&table[count], 0, sizeof(ZVMovieSubTitle));
  mSubTitles.table = table;
}

// ---------------------------------------------------------------- ZVMovieManager

ZVMovieManager* ZVMovieManager::Instance() {
  if (!sgMovieManager) sgMovieManager = new ZVMovieManager;
  return sgMovieManager;
}

void ZVMovieManager::SetInstance(ZVMovieManager* manager) {
  if (sgMovieManager == manager) return;
  ZVMovieManager* old = sgMovieManager;
  // The new pointer is stored before the old manager is deleted, so that the old one's destructor
  // finds it is no longer current and leaves sgMovieManager alone.
  sgMovieManager = manager;
  delete old;
}

ZVMovieManager::ZVMovieManager() {
  for (MovieKind& k : sgMovieKinds) k = MovieKind{};
}

ZVMovieManager::~ZVMovieManager() {
  for (MovieKind& k : sgMovieKinds)
    if (k.shutdown) k.shutdown();
  if (mOwnsList) delete mList;
  if (sgMovieManager == this) sgMovieManager = nullptr;
}

// Kind 0 means choose by extension, which needs a name; the lowest matching slot wins. With a kind
// given, the name goes unchecked to the open procedure.
ZVMovie* ZVMovieManager::Open(const char* name, int32_t openMode, int32_t kind, int32_t argument) {
  if (kind == 0) {
    if (!name) return nullptr;
    ZVString ext;
    ZVFileSystem::Instance()->GetExt(ZVString(name), &ext);
    for (int32_t i = 1; i < kKinds && kind == 0; ++i)
      if (sgMovieKinds[i].extension[0] && ext.compareTo(sgMovieKinds[i].extension, ZVString::ignoreCase) == 0)
        kind = i;
    if (kind == 0) return nullptr;
  }
  if (kind < 0 || kind >= kKinds || !sgMovieKinds[kind].open) return nullptr;
  return sgMovieKinds[kind].open(name, openMode, kind, argument);
}

bool ZVMovieManager::RegisterMovieType(int32_t index, ZVMovieOpenProc open, ZVMovieShutdownProc shutdown,
                                       const char* extension) {
  if (index < 0 || index >= kKinds) return false;
  MovieKind& k = sgMovieKinds[index];
  k.open = open;
  k.shutdown = shutdown;
  std::memset(k.extension, 0, sizeof k.extension);
  // At most three characters are kept, so "mpeg" would be stored as "mpe". The memset before it
  // supplies the closing zero.
  if (extension) std::strncpy(k.extension, extension, sizeof k.extension - 1);
  return true;
}

// A list from the caller stays the caller's. Null makes the manager create its own, the size of
// the primary offport or 640 by 480 without one, and mOwnsList records which of them to delete.
void ZVMovieManager::SetUpdateRectList(URectList* list) {
  if (mOwnsList) delete mList;
  mOwnsList = 0;
  mList = list;
  if (list) return;
  int32_t w = 640, h = 480;
  if (gpPrimaryOffport) gpPrimaryOffport->GetDimensions(&w, &h);
  mList = new URectList(0, 0, w, h);
  mList->SetOrigin(0, 0);
  mOwnsList = 1;
}
