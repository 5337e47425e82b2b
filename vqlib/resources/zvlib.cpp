// Resource library objects: data entries, type entries, the library header
// with its file access and data life cycle, and the library descriptor.

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>

#include "bstream.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvidstr.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlibtranslator.h"

namespace {

// Fatal stops of the entry bookkeeping name this source.
constexpr const char* kEntrySource = "zvlibdataentry";

// Only ASCII A-Z change; bytes of 0x80 and above pass through and no locale is consulted. FoldWord
// must fold exactly the same letters, because MoveName scans with EqualNoCase for names that were
// indexed by their folded words.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Neither pointer may be null. The shorter text is not read past its end, since its NUL differs
// from the other text's character and stops the loop.
bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldCase(*a) != FoldCase(*b)) return false;
    if (*a == 0) return true;
  }
}

// An entry without a name is indexed under the empty text, so null and "" share one key in the
// name index.
const char* NameOrEmpty(const char* name) { return name ? name : ""; }

// Eight bytes with A-Z turned to a-z at once: a byte gets 0x20 added when
// its low seven bits lie in 'A'..'Z' and its top bit is clear.
uint64_t FoldWord(uint64_t w) {
  // Example for 'A' (0x41): adding 0x3F gives 0x80, so the top bit of atLeastA is set; adding 0x25
  // gives 0x66, so that of aboveZ is clear. The surviving 0x80 shifted right by two is 0x20,
  // giving 0x61, 'a'. For '[' (0x5B), 0x5B + 0x25 = 0x80 sets aboveZ and the byte stays. The
  // largest sum, 0x7F + 0x3F = 0xBE, cannot carry into the next byte.
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t low = w & (0x7F * kOnes);
  const uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
  const uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
  return w | ((atLeastA & ~aboveZ & ~w & (0x80 * kOnes)) >> 2);
}

// Eight bytes must be readable at p. The memcpy permits any alignment, which the overlapping reads
// at p + n - 8 need.
uint64_t Load64(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The n bytes at p (0 < n < 8) as one word, read without passing p + n:
// two overlapping 4-byte reads put the shared bytes in the same places.
uint64_t LoadShort(const char* p, size_t n) {
  // With n = 6, lo holds bytes 0..3 and hi bytes 2..5. Shifting hi by 16 bits puts bytes 2 and 3
  // onto bits 16..31, where lo already has them, so the OR changes nothing there. This counts on a
  // little-endian load.
  if (n >= 4) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    return lo | static_cast<uint64_t>(hi) << (8 * (n - 4));
  }
  uint64_t w = 0;
  // The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended over all the
  // higher bytes of the word.
  for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  return w;
}

// A text of n bytes is read as words of eight: the first word and the last
// eight bytes (overlapping it when n < 16; a text under 8 bytes is one short
// word), then for a longer text every whole word between. Equal texts give
// equal words, so hashing and comparing agree, and for a text of up to 16
// bytes the two words hold all of it. The two products are independent, so
// a short name costs little more than one multiply. The hashing and the
// probe are forced inline into the lookups: as calls, they cost a lookup
// by name twice its time.
constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
constexpr uint64_t kMix2 = 0xC2B2AE3D27D4EB4Fu;

// The two folded words are handed back through firstTwo as well as hashed, so a name slot can
// store them and settle most comparisons without reading the entry's name.
[[gnu::always_inline]] inline uint32_t HashFolded(const char* p, size_t n, uint64_t firstTwo[2]) {
  uint64_t first = 0, last = 0;
  if (n >= 8) {
    first = FoldWord(Load64(p));
    last = FoldWord(Load64(p + n - 8));
  } else if (n > 0) {
    first = FoldWord(LoadShort(p, n));
  }
  firstTwo[0] = first;
  firstTwo[1] = last;
  // The length goes into the hash along with the words. An empty text has both words zero and n =
  // 0, so it hashes to 0.
  uint64_t h = (first ^ n) * kMix ^ last * kMix2;
  // The words between start at 8 and stop before the last eight bytes. For n = 17 one round reads
  // bytes 8..15 and the tail word has covered 9..16; for n = 16 there is no round.
  for (size_t i = 8; i + 8 < n; i += 8) {
    h ^= h >> 32;
    h = (h ^ FoldWord(Load64(p + i))) * kMix;
  }
  // The top half of a last product depends on every bit of the input.
  h ^= h >> 32;
  return static_cast<uint32_t>((h * kMix) >> 32);
}

// Equal ignoring the case of A-Z, for two texts of n bytes each.
bool EqualFolded(const char* a, const char* b, size_t n) {
  // The caller must have compared the lengths first. Under 8 bytes a full word load would run past
  // the text, so the short load is used.
  if (n < 8) return n == 0 || FoldWord(LoadShort(a, n)) == FoldWord(LoadShort(b, n));
  for (size_t i = 0; i + 8 <= n; i += 8)
    if (FoldWord(Load64(a + i)) != FoldWord(Load64(b + i))) return false;
  // The tail word covers what the loop left over: for n = 20 the loop compares bytes 0..15 and
  // this line bytes 12..19. When n is a multiple of eight it repeats the last word without effect.
  return FoldWord(Load64(a + n - 8)) == FoldWord(Load64(b + n - 8));
}

// Data -> the newest entry holding it (the others follow its holder
// links): a flat table with linear probing, at most half full, so finding
// the entry of some data is a multiply and a probe or two.
class HolderTable {
 public:
  // A null data pointer marks an empty cell. The probe ends because the table is at most half
  // full, so it meets either the data or an empty cell.
  ZVLibDataEntry* Find(const void* data) const {
    if (mCells.empty()) return nullptr;
    for (size_t i = Home(data);; i = (i + 1) & Mask()) {
      if (mCells[i].data == data) return mCells[i].entry;
      if (!mCells[i].data) return nullptr;
    }
  }
  // The newest holder's place for data, made empty when data is new.
  ZVLibDataEntry*& Place(const void* data) {
    // Growth is decided before the search, so the returned reference points into the final table.
    // With 64 cells, 32 may be used; a call made with 32 in use doubles the table, even for known
    // data. The reference holds only until the next Place or Erase.
    if (2 * (mUsed + 1) > mCells.size()) Grow();
    size_t i = Home(data);
    for (; mCells[i].data; i = (i + 1) & Mask())
      if (mCells[i].data == data) return mCells[i].entry;
    ++mUsed;
    // The new cell has no entry yet. The caller must store one at once, since Find would otherwise
    // report null for data that has a cell.
    mCells[i] = Cell{data, nullptr};
    return mCells[i].entry;
  }
  // Without tombstones: later cells move back when the freed one lies
  // between their home and where they sit.
  void Erase(const void* data) {
    if (mCells.empty()) return;
    size_t hole = Home(data);
    while (mCells[hole].data != data) {
      // Data that was not entered leaves the table unchanged.
      if (!mCells[hole].data) return;
      hole = (hole + 1) & Mask();
    }
    for (size_t j = (hole + 1) & Mask(); mCells[j].data; j = (j + 1) & Mask()) {
      const size_t home = Home(mCells[j].data);
      // Example with the hole at 5 and a cell at 7: home 6 lies after the hole, so its probe never
      // crosses it and the cell stays; home 5 would stop at the hole, so the cell moves. When the
      // run wraps, say hole 62 and j = 1 of 64, homes 63, 0 and 1 stay and home 61 moves.
      if (hole <= j ? (hole < home && home <= j) : (hole < home || home <= j)) continue;
      mCells[hole] = mCells[j];
      hole = j;
    }
    // The last hole is emptied only after the moves. Otherwise the cell moved last would stand in
    // the table twice.
    mCells[hole] = Cell{};
    --mUsed;
  }

 private:
  struct Cell {
    const void* data = nullptr;
    ZVLibDataEntry* entry = nullptr;
  };
  // A power-of-two length makes this a bit mask. It must not be used on an empty table, where the
  // subtraction wraps.
  size_t Mask() const { return mCells.size() - 1; }
  // Fibonacci hashing: the top bits of the product, as many as the table needs.
  size_t Home(const void* data) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(data) * kMix) >> mShift);
  }
  void Grow() {
    // The new table is built first and swapped in, so old then holds the previous cells. The first
    // growth makes 64 cells.
    std::vector<Cell> old(mCells.empty() ? 64 : 2 * mCells.size());
    old.swap(mCells);
    // The shift becomes 64 minus the base-two logarithm of the length: 64 cells take six halvings
    // and give 58, leaving six top bits, 0 to 63. It must be set before the cells are placed
    // again, because Home uses it.
    mShift = 64;
    for (size_t n = mCells.size(); n > 1; n >>= 1) --mShift;
    for (const Cell& c : old) {
      if (!c.data) continue;
      // No comparison is needed here: each data pointer had one cell in the old table. mUsed stays
      // the same.
      size_t i = Home(c.data);
      while (mCells[i].data) i = (i + 1) & Mask();
      mCells[i] = c;
    }
  }

  std::vector<Cell> mCells;  // a power of two long
  size_t mUsed = 0;
  // A shift by 64 would be undefined. Home is not reached with this value, because Find and Erase
  // return on an empty table and Place grows it first.
  int mShift = 64;
};

// Never freed: entries of libraries still open at exit leave it last.
HolderTable& Holders() {
  static auto* holders = new HolderTable;
  return *holders;
}

// The manager only when one exists: headers outside the manager (writers,
// images read in memory) must not create one on their way out.
ZVLibManager* ActiveManager() { return ZVLibManager::IsActive() ? ZVLibManager::Instance() : nullptr; }

// A read-only stream buffer over a file-system handle that it owns.
class ZVLibFileReadBuf : public std::streambuf {
 public:
  // The empty get area makes the first read call underflow.
  explicit ZVLibFileReadBuf(int32_t handle) : mHandle(handle) { setg(mBuf, mBuf, mBuf); }
  ~ZVLibFileReadBuf() override {
    if (mHandle >= 0) ZVFileSystem::Instance()->Close(mHandle);
  }

 protected:
  // Called when the get area is used up. A read error and the end of the file both come out as
  // eof, so a reader of the stream cannot tell them apart here.
  int_type underflow() override {
    int32_t n = ZVFileSystem::Instance()->Read(mHandle, mBuf, static_cast<int32_t>(sizeof(mBuf)));
    if (n <= 0) return traits_type::eof();
    setg(mBuf, mBuf, mBuf + n);
    // to_int_type turns a byte of 0xFF into 255 instead of a negative value that would look like
    // eof.
    return traits_type::to_int_type(mBuf[0]);
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    int32_t origin = 0;
    if (dir == std::ios_base::cur) {
      origin = kZVSeekCurrent;
      // If 8192 bytes were read and 100 used, the file stands at 8192 and the reader at 100, so a
      // relative seek by 0 becomes -8092 and answers 100. Even asking for the position therefore
      // drops the buffer and reads it again later.
      off -= egptr() - gptr();  // the file stands after the unread bytes
    } else if (dir == std::ios_base::end) {
      origin = kZVSeekEnd;
    }
    // The file system call takes a 32-bit offset; a larger one is refused before the buffer is
    // touched.
    if (off < INT32_MIN || off > INT32_MAX) return pos_type(off_type(-1));
    // The buffered bytes belong to the old position. Kept, they would be delivered before anything
    // from the new one.
    setg(mBuf, mBuf, mBuf);
    int32_t r = ZVFileSystem::Instance()->Seek(mHandle, static_cast<int32_t>(off), origin);
    return r < 0 ? pos_type(off_type(-1)) : pos_type(off_type(r));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  int32_t mHandle;
  char mBuf[8192];
};

// Built byte by byte, so neither the host's byte order nor the alignment of b matters. The casts
// keep a high byte from being shifted into the sign bit of an int.
uint32_t GetLE32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// Reads bytes 0 to 19. The counts are signed and can come out negative, which ReadDirectory takes
// as zero.
void DecodeHeader(const uint8_t* b, ZVLibHeader_Saved* s) {
  s->magic = GetLE32(b);
  s->platform = GetLE32(b + 4);
  s->version = static_cast<int32_t>(GetLE32(b + 8));
  s->typeCount = static_cast<int32_t>(GetLE32(b + 12));
  s->dirSize = static_cast<int32_t>(GetLE32(b + 16));
}

void DecodeDirHeader(const uint8_t* b, ZVLibDataHeader_Saved* s) {
  s->count = static_cast<int32_t>(GetLE32(b));
  s->flags = GetLE32(b + 4);
}

void DecodeEntry(const uint8_t* b, ZVLibDataEntry_Saved* s) {
  s->id = GetLE32(b);
  // The name is copied as raw bytes and may fill its field without a NUL; Unserialize adds the
  // end.
  std::memcpy(s->name, b + 4, kZVLibNameSize);
  s->offset = static_cast<int32_t>(GetLE32(b + 20));
  s->size = static_cast<int32_t>(GetLE32(b + 24));
}

// Byte sources of the directory reader: Read answers the count delivered or
// a negative error of the file system.
struct FileSource {
  int32_t handle;
  int32_t Read(void* buffer, int32_t count) { return ZVFileSystem::Instance()->Read(handle, buffer, count); }
};

struct MemorySource {
  const uint8_t* bytes;
  size_t size;
  size_t pos = 0;
  // Near the end it delivers what is left, and then 0. It has no negative answer, so a reader sees
  // a short count as the only failure. The count must not be negative.
  int32_t Read(void* buffer, int32_t count) {
    size_t n = size - pos < static_cast<size_t>(count) ? size - pos : static_cast<size_t>(count);
    // With no bytes to copy, the source pointer may be null, which memcpy does not allow.
    if (n) std::memcpy(buffer, bytes + pos, n);
    pos += n;
    return static_cast<int32_t>(n);
  }
};

}  // namespace

// The version needs a bit set above the low 16. It is compared as a signed number, so one with its
// top bit set is refused too.
bool ZvLibSaved_Validate(const ZVLibHeader_Saved& saved) {
  return saved.magic == kZVLibMagic && saved.platform == kZVLibPlatformPC && saved.version > 0xFFFF;
}

// ---- ZVLibOutputHelper --------------------------------------------------------

ZVLibOutputHelper::ZVLibOutputHelper(obstream& o, ZVLibHeader& l) : out(o), library(l), offset(o.tellp()) {}

// Offsets are counted from startOffset, whatever the stream's position, so the recorded offsets
// can differ from where the bytes stand in this stream.
ZVLibOutputHelper::ZVLibOutputHelper(obstream& o, ZVLibHeader& l, int32_t startOffset)
    : out(o), library(l), offset(startOffset) {}

// Measures the block by how far the stream moved since blockStart and advances offset by it, so
// the next block is recorded right behind. Moving from 100 to 140 gives 40. A position before
// blockStart counts as 0 and leaves offset alone.
int32_t ZVLibOutputHelper::CalcSize(int32_t blockStart) {
  int32_t size = out.tellp() - blockStart;
  if (size < 0) size = 0;
  offset += size;
  return size;
}

// ---- ZVLibDataEntry -----------------------------------------------------------

ZVLibDataEntry::~ZVLibDataEntry() {
  // The holder table keeps raw pointers to entries, so this one must leave it before its memory
  // goes. The data itself is not disposed of here.
  RemoveHolder();
  ZVLibTranslator* t = GetTranslator();
  // The single entry of a list has two null links as well, so the links alone would not show that
  // it is listed; mData is asked too.
  if (t && (mData || mPrev || mNext)) RemoveFromLRU(t->GetLRUList());
}

// Changes of an ID go through here so that a built ID index follows; writing mID directly would
// leave the entry findable under its old ID. MoveID is given the old value, so it runs before the
// assignment.
void ZVLibDataEntry::SetID(uint32_t id) {
  if (mType && id != mID) mType->MoveID(mPos, mID, id);
  mID = id;
}

void ZVLibDataEntry::ResetName(std::unique_ptr<char[]> name) {
  // The index is moved while the old name still exists: MoveName reads the old text, and the
  // lookup of a long name compares it with the name of an entry holding it.
  if (mType) mType->MoveName(mPos, mName.get(), name.get());
  mName = std::move(name);
}

void ZVLibDataEntry::GetID(ZVExID* out) const {
  if (!out) return;
  out->id = mID;
  std::memset(out->name, 0, sizeof(out->name));
  // At most 15 characters are copied into the zeroed field, so a longer name is cut and the last
  // byte stays NUL.
  if (mName) std::strncpy(out->name, mName.get(), kZVLibNameSize - 1);
}

// An entry without a name equals both null and the empty text, while an entry with a name does not
// equal null.
bool ZVLibDataEntry::IsNameEQU(const char* name) const {
  if (!mName) return !name || !*name;
  return name && EqualNoCase(mName.get(), name);
}

// The copy is finished before the old name is released, so name may point into this entry's own
// name. Null removes the name, while "" stores an empty one.
void ZVLibDataEntry::SetName(const char* name) {
  std::unique_ptr<char[]> copy;
  if (name) {
    const size_t n = std::strlen(name);
    copy.reset(new char[n + 1]);
    std::memcpy(copy.get(), name, n + 1);
  }
  ResetName(std::move(copy));
}

void ZVLibDataEntry::ClearID() {
  SetID(0);
  ResetName(nullptr);
}

ZVLibHeader* ZVLibDataEntry::GetLibrary() const { return mType ? mType->GetLibrary() : nullptr; }

ZVLibTranslator* ZVLibDataEntry::GetTranslator() const { return mType ? mType->GetTranslator() : nullptr; }

void ZVLibDataEntry::SetData(void* data, int32_t kind) {
  // Setting the same pointer again changes only the kind and keeps the entry's place among the
  // holders. For another pointer the order matters: RemoveHolder looks up the old data and
  // AddHolder the new. Reference count, time stamp and LRU place are not touched.
  if (data != mData) {
    RemoveHolder();
    mData = data;
    AddHolder();
  }
  mKind = kind;
}

// The table is shared by the entries of all libraries, so the answer may belong to a different
// library than the caller's.
ZVLibDataEntry* ZVLibDataEntry::FirstHolding(const void* data) {
  return data ? Holders().Find(data) : nullptr;
}

// Puts the entry at the front of the chain. For new data, newest is null and becomes the end of
// the chain.
void ZVLibDataEntry::AddHolder() {
  if (!mData) return;
  ZVLibDataEntry*& newest = Holders().Place(mData);
  mNextHolder = newest;
  newest = this;
}

void ZVLibDataEntry::RemoveHolder() {
  if (!mData) return;
  HolderTable& holders = Holders();
  ZVLibDataEntry* newest = holders.Find(mData);
  // The table knows only the front of the chain. If this entry is the front, its successor takes
  // the cell, or the cell goes when there is none; elsewhere the chain is walked to the
  // predecessor, as the links run one way.
  if (newest == this) {
    if (mNextHolder)
      holders.Place(mData) = mNextHolder;
    else
      holders.Erase(mData);
  } else {
    for (ZVLibDataEntry* e = newest; e; e = e->mNextHolder) {
      if (e->mNextHolder == this) {
        e->mNextHolder = mNextHolder;
        break;
      }
    }
  }
  mNextHolder = nullptr;
}

// Forgets the data without freeing it; whoever calls this has to have dealt with the memory.
// RemoveHolder comes first because it finds the chain through mData. ID, name, offset and size
// stay.
void ZVLibDataEntry::ClearData() {
  RemoveHolder();
  mData = nullptr;
  mRefCount = 0;
  mKind = 0;
  mLoader = nullptr;
  mTimeStamp = 0;
  if (ZVLibTranslator* t = GetTranslator()) RemoveFromLRU(t->GetLRUList());
}

void ClearZvLibDataHandle(ZVLibDataEntry* entry) {
  if (entry) entry->ClearData();
}

// Marks a use: the entry goes to the end of the list, so entries used longest ago gather at the
// front. An entry without data gets the stamp but is left out of the list.
void ZVLibDataEntry::SetTimeStamp() {
  mTimeStamp = ZVMilliTick();
  if (ZVLibTranslator* t = GetTranslator()) {
    RemoveFromLRU(t->GetLRUList());
    if (mData) AppendToLRU(t->GetLRUList());
  }
}

void ZVLibDataEntry::Release() {
  if (!mData) debugfail(__LINE__, kEntrySource);
  // At the last release the count is set to 0 before the dispose message goes out, so its receiver
  // sees an unused entry. An entry without a type is reported with a null library and type 0.
  if (--mRefCount < 1) {
    mRefCount = 0;
    ZVLibManager::Instance()->TranslatorDispatch(GetLibrary(), mType ? mType->GetTypeID() : 0, mID, this,
                                                 ZVLIB_MSG_DISPOSE, 0, 0);
  }
}

// The list must be the one that holds the entry. A null link at either end is checked against the
// list's own first or last, so a mismatch stops here instead of joining two lists.
void ZVLibDataEntry::RemoveFromLRU(ZVLibLRUList* list) {
  if (!list) return;
  if (!mPrev) {
    if (list->first != this) {
      if (!mNext) return;  // in no list
      debugfail(__LINE__, kEntrySource);
    }
    list->first = mNext;
  } else {
    mPrev->mNext = mNext;
  }
  if (!mNext) {
    if (list->last != this) debugfail(__LINE__, kEntrySource);
    list->last = mPrev;
  } else {
    mNext->mPrev = mPrev;
  }
  // Cleared links make a second removal return early.
  mPrev = mNext = nullptr;
}

// The entry must be in no list when it comes here, since its old links are overwritten without
// being unhooked.
void ZVLibDataEntry::AppendToLRU(ZVLibLRUList* list) {
  if (!list) return;
  mNext = nullptr;
  mPrev = list->last;
  if (list->last)
    list->last->mNext = this;
  else
    list->first = this;
  list->last = this;
}

// The entry must be unlinked and before must belong to this list. A null before means the end.
void ZVLibDataEntry::InsertInLRU(ZVLibLRUList* list, ZVLibDataEntry* before) {
  if (!list) return;
  if (!before) {
    AppendToLRU(list);
    return;
  }
  mNext = before;
  mPrev = before->mPrev;
  if (mPrev)
    mPrev->mNext = this;
  else
    list->first = this;
  before->mPrev = this;
}

// The time stamp is not changed, unlike in SetTimeStamp. An entry without data is only taken out.
void ZVLibDataEntry::MoveToLRUEnd(ZVLibLRUList* list) {
  RemoveFromLRU(list);
  if (mData) AppendToLRU(list);
}

// Keeps the list in order of time stamps with a walk from the oldest. Among stamps 10, 20, 20, 30
// a new 20 goes before the 30, behind its equals. The entry must not be listed yet.
void ZVLibDataEntry::AddToLRU(ZVLibLRUList* list) {
  if (!list) return;
  ZVLibDataEntry* e = list->first;
  while (e && e->mTimeStamp <= mTimeStamp) e = e->mNext;
  InsertInLRU(list, e);
}

void ZVLibDataEntry::AddToLRU(ZVLibLRUList* list, uint32_t timeStamp) {
  mTimeStamp = timeStamp;
  AddToLRU(list);
}

void ZVLibDataEntry::Unserialize(const ZVLibDataEntry_Saved& saved) {
  SetID(saved.id);
  // A first byte of 0 means no name at all, so mName becomes null and not an empty text.
  if (saved.name[0]) {
    // The field need not hold a NUL: at most 15 characters are names.
    char name[kZVLibNameSize];
    std::memcpy(name, saved.name, kZVLibNameSize - 1);
    name[kZVLibNameSize - 1] = 0;
    SetName(name);
  } else {
    ResetName(nullptr);
  }
  mOffset = saved.offset;
  mSize = saved.size;
}

int32_t ZVLibDataEntry::Serialize(obstream& out) const {
  ZVExID x;
  // GetID fills the field with zeros behind the name, so the bytes written there are defined, and
  // it cuts a longer name to 15 characters.
  GetID(&x);
  out.WriteZVID(mID);
  out.Write(x.name, kZVLibNameSize);
  out.WriteLONG(mOffset);
  return out.WriteLONG(mSize);
}

// The old ID and name are dropped first, and a null name leaves the entry unnamed. The write
// position is taken last.
void ZVLibDataEntry::PreWriteDataBlock(ZVLibOutputHelper& helper, uint32_t id, const char* name) {
  ClearID();
  SetID(id);
  SetName(name);
  PreWriteDataBlock(helper);
}

void ZVLibDataEntry::PreWriteDataBlock(ZVLibOutputHelper& helper) {
  // Two positions are kept: mOffset is what the directory will record, mBlockStart where the
  // stream really stands. They differ when the helper was given its own start offset.
  mOffset = helper.offset;
  mBlockStart = helper.out.tellp();
}

// Must follow PreWriteDataBlock of the same entry, with nothing but this block written in between,
// because the size is the stream's whole movement since then.
void ZVLibDataEntry::PostWriteDataBlock(ZVLibOutputHelper& helper) { mSize = helper.CalcSize(mBlockStart); }

// ---- ZVLibTypeEntry -----------------------------------------------------------

ZVLibTypeEntry& ZVLibTypeEntry::operator=(const ZVLibTypeEntry& other) {
  // Copies the directory, not the contents: loaded data, reference counts and the owning library
  // are not taken over.
  if (this == &other) return *this;
  mTypeID = other.mTypeID;
  mFlags = other.mFlags;
  mTranslator = other.mTranslator;
  // Resizing drops the indexes, so the SetID and SetName calls below do not update them entry by
  // entry.
  ResizeDataEntries(other.GetEntryCount());
  for (int32_t i = 0; i < other.GetEntryCount(); ++i) {
    const ZVLibDataEntry& from = *other.mEntries[i];
    ZVLibDataEntry& to = *mEntries[i];
    to.SetID(from.mID);
    to.SetName(from.Name());
    to.mOffset = from.mOffset;
    to.mSize = from.mSize;
  }
  return *this;
}

// Moves the entries from the old translator's LRU list to the new one's. They leave the old list
// while it is still known, and null for the new translator leaves them in no list.
void ZVLibTypeEntry::SetTranslator(ZVLibTranslator* translator) {
  if (translator == mTranslator) return;
  ZVLibTranslator* old = mTranslator;
  if (old)
    for (auto& e : mEntries) e->RemoveFromLRU(old->GetLRUList());
  mTranslator = translator;
  for (auto& e : mEntries) {
    if (!e->mData) continue;
    // The loaded bytes move with the entry, so neither total goes wrong.
    if (old) {
      uint32_t size = static_cast<uint32_t>(e->mSize < 0 ? 0 : e->mSize);
      // The total is unsigned and must not go below zero: with 50 counted and an entry of 80, only
      // 50 is taken off and 50 added to the new translator.
      if (size > old->GetTotalLoaded()) size = old->GetTotalLoaded();
      old->SubtractFromTotalLoaded(size);
      if (translator) translator->AddToTotalLoaded(size);
    }
    // Sorted insertion, because the new list may already hold entries with later stamps. An entry
    // without a time stamp is not listed.
    if (translator && e->mTimeStamp) e->AddToLRU(translator->GetLRUList());
  }
}

ZVLibDataEntry* ZVLibTypeEntry::GetEntry(int32_t index) const {
  if (index < 0 || index >= GetEntryCount()) return nullptr;
  return mEntries[index].get();
}

void ZVLibTypeEntry::BuildIDIndex() const {
  // A rebuild of the same size reuses the table's memory.
  size_t size = 16;
  while (size < 2 * mEntries.size()) size *= 2;
  // The size is a power of two, at least 16 and twice the number of entries: 100 entries give 256
  // slots. AddIDSlot therefore does not need to grow the table during the build. This runs inside
  // const lookups, so a lookup can write to the index.
  if (mIDs.size() == size)
    std::fill(mIDs.begin(), mIDs.end(), IDSlot{});
  else
    mIDs.assign(size, IDSlot{});
  mIDsUsed = 0;
  for (int32_t i = 0; i < GetEntryCount(); ++i) {
    IDSlot& s = AddIDSlot(mEntries[i]->mID);
    s.slot.last = i;  // later ones win
    s.entry = mEntries[i].get();
    ++s.slot.count;
  }
  mIDIndexValid = true;
}

void ZVLibTypeEntry::BuildNameIndex() const {
  // A rebuild of the same size reuses the table's memory.
  size_t size = 16;
  while (size < 2 * mEntries.size()) size *= 2;
  if (mNames.size() == size)
    std::fill(mNames.begin(), mNames.end(), NameSlot{});
  else
    mNames.assign(size, NameSlot{});
  mNamesUsed = 0;
  for (int32_t i = 0; i < GetEntryCount(); ++i) {
    NameSlot& s = AddName(NameKey(mEntries[i]->Name()));
    // The position must be stored before the next AddName: it marks the slot as used, and for
    // names over 16 bytes FindName reads the entry it points to.
    s.slot.last = i;  // later ones win
    s.entry = mEntries[i].get();
    ++s.slot.count;
  }
  mNameIndexValid = true;
}

// The key keeps a pointer to the text, not a copy, so it may be used only while that name lives.
// The tag packs the hash in the low half and the length in the high half.
[[gnu::always_inline]] inline ZVLibTypeEntry::NameKey::NameKey(const char* name) : text(NameOrEmpty(name)) {
  const size_t n = std::strlen(text);
  // Names come from 16-byte fields or SetName, never near 4 GiB.
  words.tag = HashFolded(text, n, words.folded) | static_cast<uint64_t>(n) << 32;
}

[[gnu::always_inline]] inline ZVLibTypeEntry::NameSlot* ZVLibTypeEntry::FindName(const NameKey& key) const {
  if (mNames.empty()) return nullptr;
  const NameWords& k = key.words;
  const size_t mask = mNames.size() - 1;
  for (size_t i = k.Hash() & mask;; i = (i + 1) & mask) {
    NameSlot& s = mNames[i];
    // A negative last marks an empty slot and ends the probe.
    if (s.slot.last < 0) return nullptr;
    // One comparison of the tag covers both hash and length, so EqualFolded below gets texts of
    // equal length.
    if (s.name.tag != k.tag || s.name.folded[0] != k.folded[0] || s.name.folded[1] != k.folded[1]) continue;
    // Beyond 16 bytes the stored words are only part of the name, and the rest is read from the
    // entry at slot.last. That position must therefore belong to an entry that still has this
    // name.
    if (k.Length() <= 16 || EqualFolded(NameOrEmpty(mEntries[s.slot.last]->Name()), key.text, k.Length()))
      return &s;
  }
}

ZVLibTypeEntry::NameSlot& ZVLibTypeEntry::AddName(const NameKey& key) const {
  if (NameSlot* s = FindName(key)) return *s;
  // Growing moves the slots, so the mask and the free place are worked out afterwards and slot
  // pointers taken earlier no longer hold.
  GrowNames(mNamesUsed + 1);
  const size_t mask = mNames.size() - 1;
  size_t i = key.words.Hash() & mask;
  while (mNames[i].slot.last >= 0) i = (i + 1) & mask;
  ++mNamesUsed;
  mNames[i].name = key.words;
  // The slot still counts as empty until the caller sets last, which it must do before any other
  // search or insertion.
  mNames[i].slot = Slot{};
  mNames[i].entry = nullptr;
  return mNames[i];
}

// Linear probing without tombstones: the slots after the freed one move
// back when the freed one lies between their home and where they sit.
void ZVLibTypeEntry::EraseName(NameSlot* slot) const {
  const size_t mask = mNames.size() - 1;
  size_t hole = static_cast<size_t>(slot - mNames.data());
  for (size_t j = (hole + 1) & mask; mNames[j].slot.last >= 0; j = (j + 1) & mask) {
    const size_t home = mNames[j].name.Hash() & mask;
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    mNames[hole] = mNames[j];
    hole = j;
  }
  // The moves may have put a different name in the slot the caller pointed to, so slot pointers
  // must be looked up again after an erase.
  mNames[hole] = NameSlot{};
  --mNamesUsed;
}

// Keeps the table at most half full and does not shrink it: a count of 9 turns 16 slots into 32.
void ZVLibTypeEntry::GrowNames(size_t count) const {
  size_t size = mNames.empty() ? 16 : mNames.size();
  while (size < 2 * count) size *= 2;
  if (size == mNames.size()) return;
  std::vector<NameSlot> old(size);
  old.swap(mNames);
  const size_t mask = size - 1;
  for (const NameSlot& s : old) {
    if (s.slot.last < 0) continue;
    // The stored words include the hash, so names are neither read nor hashed again.
    size_t i = s.name.Hash() & mask;
    while (mNames[i].slot.last >= 0) i = (i + 1) & mask;
    mNames[i] = s;
  }
}

namespace {
// IDs are often small consecutive numbers or four letters: the multiply
// spreads them, and the high half of the product depends on every bit.
size_t IDHash(uint32_t id) { return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> 32); }
}  // namespace

[[gnu::always_inline]] inline ZVLibTypeEntry::IDSlot* ZVLibTypeEntry::FindIDSlot(uint32_t id) const {
  if (mIDs.empty()) return nullptr;
  const size_t mask = mIDs.size() - 1;
  for (size_t i = IDHash(id) & mask;; i = (i + 1) & mask) {
    IDSlot& s = mIDs[i];
    if (s.slot.last < 0) return nullptr;
    // The slot holds the ID itself, so no entry is read. ID 0 is an ordinary key, since emptiness
    // is judged by last.
    if (s.id == id) return &s;
  }
}

// As with AddName, a new slot has no last holder yet and the caller must set one immediately.
ZVLibTypeEntry::IDSlot& ZVLibTypeEntry::AddIDSlot(uint32_t id) const {
  if (IDSlot* s = FindIDSlot(id)) return *s;
  GrowIDs(mIDsUsed + 1);
  const size_t mask = mIDs.size() - 1;
  size_t i = IDHash(id) & mask;
  while (mIDs[i].slot.last >= 0) i = (i + 1) & mask;
  ++mIDsUsed;
  mIDs[i] = IDSlot{};
  mIDs[i].id = id;
  return mIDs[i];
}

// As EraseName: the slots after the freed one move back when the freed one
// lies between their home and where they sit.
void ZVLibTypeEntry::EraseIDSlot(IDSlot* slot) const {
  const size_t mask = mIDs.size() - 1;
  size_t hole = static_cast<size_t>(slot - mIDs.data());
  for (size_t j = (hole + 1) & mask; mIDs[j].slot.last >= 0; j = (j + 1) & mask) {
    // Slots store no hash, so the home is computed again from the ID.
    const size_t home = IDHash(mIDs[j].id) & mask;
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    mIDs[hole] = mIDs[j];
    hole = j;
  }
  mIDs[hole] = IDSlot{};
  --mIDsUsed;
}

void ZVLibTypeEntry::GrowIDs(size_t count) const {
  size_t size = mIDs.empty() ? 16 : mIDs.size();
  while (size < 2 * count) size *= 2;
  if (size == mIDs.size()) return;
  std::vector<IDSlot> old(size);
  old.swap(mIDs);
  const size_t mask = size - 1;
  for (const IDSlot& s : old) {
    if (s.slot.last < 0) continue;
    size_t i = IDHash(s.id) & mask;
    while (mIDs[i].slot.last >= 0) i = (i + 1) & mask;
    mIDs[i] = s;
  }
}

void ZVLibTypeEntry::MoveID(int32_t pos, uint32_t from, uint32_t to) {
  // Without a valid index there is nothing to move; the next lookup by ID builds it from the
  // entries.
  if (!mIDIndexValid || from == to) return;
  if (IDSlot* s = FindIDSlot(from)) {
    Slot& slot = s->slot;
    // Other entries still hold the ID but the last one leaves, so the next lower holder is
    // searched for. Above pos there is none, because pos was the last. If 2, 5 and 9 held it and 9
    // leaves, last becomes 5.
    if (--slot.count > 0 && slot.last == pos) {
      int32_t j = pos - 1;
      while (j >= 0 && mEntries[j]->mID != from) --j;
      slot.last = j;
      s->entry = j >= 0 ? mEntries[j].get() : nullptr;
    }
    if (slot.count <= 0 || slot.last < 0) EraseIDSlot(s);
  }
  // Looked up only now, since the erase above may have moved slots.
  IDSlot& s = AddIDSlot(to);
  // The count grows in every case, while the last holder changes only for a new slot or a higher
  // position: with last at 4, pos 2 only adds to the count.
  if (s.slot.count++ == 0 || s.slot.last < pos) {
    s.slot.last = pos;
    s.entry = mEntries[pos].get();
  }
}

void ZVLibTypeEntry::MoveName(int32_t pos, const char* from, const char* to) {
  if (!mNameIndexValid) return;
  const NameKey oldKey(from), newKey(to);
  // Names that differ only in case, or null and "", have the same key, so the index already fits.
  if (oldKey.words.Length() == newKey.words.Length() &&
      EqualFolded(oldKey.text, newKey.text, newKey.words.Length()))
    return;
  // The entry still carries its old name at this point, which lets a long name be found through
  // its last holder even when that is this entry.
  if (NameSlot* s = FindName(oldKey)) {
    Slot& slot = s->slot;
    if (--slot.count > 0 && slot.last == pos) {
      // As in MoveID, the next lower holder is searched for, here by comparing the names
      // themselves. Entry pos is left out, since its name is about to change.
      int32_t j = pos - 1;
      while (j >= 0 && !EqualNoCase(NameOrEmpty(mEntries[j]->Name()), oldKey.text)) --j;
      slot.last = j;
      s->entry = j >= 0 ? mEntries[j].get() : nullptr;
    }
    if (slot.count <= 0 || slot.last < 0) EraseName(s);
  }
  // A new slot is keyed by this entry's name, which becomes the new one
  // as soon as this returns.
  NameSlot* s = FindName(newKey);
  if (!s) {
    s = &AddName(newKey);
    s->slot.last = pos;
  }
  Slot& slot = s->slot;
  if (slot.count++ == 0 || slot.last < pos) slot.last = pos;
  s->entry = mEntries[slot.last].get();
}

ZVLibDataEntry* ZVLibTypeEntry::FindDataEntryID(uint32_t id) const {
  // With the index flag set, an ID whose top byte is 0 is a position: 3 means the fourth entry,
  // whatever ID is stored there. A position past the end gives null and is not tried as a stored
  // ID.
  if ((mFlags & kZVLibIndexFlag) && (id >> 24) == 0) {
    return id < static_cast<uint32_t>(GetEntryCount()) ? mEntries[id].get() : nullptr;
  }
  if (!mIDIndexValid) BuildIDIndex();
  const IDSlot* s = FindIDSlot(id);
  return s ? s->entry : nullptr;
}

ZVLibDataEntry* ZVLibTypeEntry::FindDataEntryByName(const char* name) const {
  // Null finds nothing, whereas "" finds the last entry whose name is missing or empty.
  if (!name) return nullptr;
  if (!mNameIndexValid) BuildNameIndex();
  const NameSlot* s = FindName(NameKey(name));
  return s ? s->entry : nullptr;
}

ZVLibDataEntry* ZVLibTypeEntry::FindDataEntryByExID(const ZVExID& key) const {
  char name[kZVLibNameSize];
  // The name in the key need not end in a NUL, so 15 characters are copied and closed here.
  std::memcpy(name, key.name, kZVLibNameSize - 1);
  name[kZVLibNameSize - 1] = 0;
  if ((mFlags & kZVLibIndexFlag) && (key.id >> 24) == 0) {
    // Here the ID only picks the position; the name must match as well.
    ZVLibDataEntry* e = GetEntry(static_cast<int32_t>(key.id));
    return e && e->IsNameEQU(name) ? e : nullptr;
  }
  if (!mIDIndexValid) BuildIDIndex();
  if (!mNameIndexValid) BuildNameIndex();
  const IDSlot* i = FindIDSlot(key.id);
  const NameSlot* s = FindName(NameKey(name));
  if (!i || !s) return nullptr;
  const Slot& byID = i->slot;
  const Slot& byName = s->slot;
  // When either key is held once, that one entry is the only candidate;
  // otherwise the answer lies at or below the nearer of the two last holders.
  int32_t from = std::min(byID.last, byName.last);
  int32_t to = 0;
  // If the ID has three holders up to 9 and the name two up to 6, the search runs from 6 down to
  // 0. If the ID has one holder, at 4, only 4 is tested.
  if (byID.count == 1 || byName.count == 1) {
    from = byID.count == 1 ? byID.last : byName.last;
    to = from;
  }
  // Going down returns the highest match, in line with the other lookups, where later entries win.
  for (int32_t i = from; i >= to; --i) {
    ZVLibDataEntry* e = mEntries[i].get();
    if (e->mID == key.id && e->IsNameEQU(name)) return e;
  }
  return nullptr;
}

void ZVLibTypeEntry::ResizeDataEntries(int32_t count) {
  if (count < 0) count = 0;
  // Shrinking destroys the entries beyond count, which unlink themselves but send no dispose
  // message. Entries that stay keep their addresses, since the vector holds pointers.
  mEntries.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto& e = mEntries[i];
    if (!e) e = std::make_unique<ZVLibDataEntry>();
    e->mType = this;
    e->mPos = i;
  }
  // The slots hold positions and entry pointers that may be gone now, so both tables are emptied
  // before the next lookup.
  mIDs.clear();
  mIDsUsed = 0;
  mNames.clear();
  mNamesUsed = 0;
  InvalidateIndex();
}

void ZVLibTypeEntry::ClearDataEntryNames() {
  // The names are dropped without ResetName, because the whole name index goes at once instead of
  // being moved name by name.
  for (auto& e : mEntries) e->mName.reset();
  mNames.clear();
  mNamesUsed = 0;
  mNameIndexValid = false;
}

int32_t ZVLibTypeEntry::Serialize(obstream& out, int32_t directoryOffset) const {
  out.WriteZVID(mTypeID);
  return out.WriteLONG(directoryOffset);
}

// Writes the count, the flags and then the entries in order, and stops at the first error.
// ReadDirectory expects this same order.
int32_t ZVLibTypeEntry::SerializeDirectory(obstream& out) const {
  out.WriteLONG(GetEntryCount());
  int32_t err = out.WriteDWORD(mFlags);
  for (const auto& e : mEntries) {
    if (err) break;
    err = e->Serialize(out);
  }
  return err;
}

// ---- ZVLibDescEntry -----------------------------------------------------------

ZVLibDescEntry::~ZVLibDescEntry() {
  CloseInputStream();
  // The stream has a handle of its own, closed with it; fileHandle is a second one.
  if (fileHandle >= 0) ZVFileSystem::Instance()->Close(fileHandle);
}

// Opens its own handle, so reading through the stream does not move the position LoadDataToPtr
// uses. Calling it again with an open stream does nothing.
bool ZVLibDescEntry::OpenInputStream() {
  if (stream) return true;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  ZVString native;
  fs->PCToNativeFilename(path, &native);
  int32_t h = fs->Open(native, 0);
  if (h < 0) return false;
  // From here the buffer owns the handle. Each object refers to the one made before it, so they
  // must be built in this order.
  mBuf = std::make_unique<ZVLibFileReadBuf>(h);
  mInput = std::make_unique<std::istream>(mBuf.get());
  mStream = std::make_unique<ibstream>(*mInput);
  input = mInput.get();
  stream = mStream.get();
  return true;
}

void ZVLibDescEntry::CloseInputStream() {
  stream = nullptr;
  input = nullptr;
  // Taken down in reverse order of building, so none refers to an object already gone.
  mStream.reset();
  mInput.reset();
  mBuf.reset();  // closes its handle
}

// ---- ZVLibHeader --------------------------------------------------------------

ZVLibHeader::ZVLibHeader() : mMagic(kZVLibMagic), mPlatform(kZVLibPlatformPC) {}

// The result is not passed on: after a failed read the header has no types and the error is left
// in SetGLError.
ZVLibHeader::ZVLibHeader(int32_t fileHandle) : mMagic(kZVLibMagic), mPlatform(kZVLibPlatformPC) {
  Unserialize(fileHandle);
}

ZVLibHeader::~ZVLibHeader() {
  CloseFile();
  // The dispose messages carry this library and its entries, so they must go out before the types
  // are cleared.
  DisposeAllDataHandles();
  mTypes.clear();
}

ZVLibTypeEntry* ZVLibHeader::GetTypeEntry(int32_t index) const {
  if (index < 0 || index >= GetTypeCount()) return nullptr;
  return mTypes[index].get();
}

// Searched from the end, so among types with the same ID the last one wins.
ZVLibTypeEntry* ZVLibHeader::FindType(uint32_t typeID) const {
  for (int32_t i = GetTypeCount() - 1; i >= 0; --i)
    if (mTypes[i]->mTypeID == typeID) return mTypes[i].get();
  return nullptr;
}

bool ZVLibHeader::GetIndexedTypeID(int32_t index, uint32_t* typeID) const {
  ZVLibTypeEntry* t = GetTypeEntry(index);
  if (!t) return false;
  if (typeID) *typeID = t->mTypeID;
  return true;
}

// The mode decides which member of key is read, so that is the one the caller must have filled. An
// unknown mode finds nothing.
ZVLibDataEntry* ZVLibHeader::FindDataEntry(const ZVLibTypeEntry* type, const ZVLibKey& key, int32_t mode) const {
  if (!type) return nullptr;
  switch (mode) {
    case ZVLIB_BY_ID:
      return type->FindDataEntryID(key.id);
    case ZVLIB_BY_NAME:
      return type->FindDataEntryByName(key.name);
    case ZVLIB_BY_EXID:
      return key.exID ? type->FindDataEntryByExID(*key.exID) : nullptr;
    default:
      return nullptr;
  }
}

ZVLibDataEntry* ZVLibHeader::FindDataEntry(uint32_t typeID, const ZVLibKey& key, int32_t mode) const {
  return FindDataEntry(FindType(typeID), key, mode);
}

ZVLibDataEntry* ZVLibHeader::GetIndexedDataEntry(uint32_t typeID, int32_t index) const {
  ZVLibTypeEntry* t = FindType(typeID);
  return t ? t->GetEntry(index) : nullptr;
}

void ZVLibHeader::ClearDataEntryNames(uint32_t typeID) {
  if (ZVLibTypeEntry* t = FindType(typeID)) t->ClearDataEntryNames();
}

// Each call opens a new handle that is not stored here; the caller has to close it.
int32_t ZVLibHeader::CreateFilePointer(bool writable) {
  if (!mDesc) return -1;
  int32_t h = ZVFileSystem::Instance()->Open(mDesc->path, writable ? 1 : 0);
  return h < 0 ? -1 : h;
}

int32_t ZVLibHeader::OpenFile() {
  if (!mDesc) return -1;
  // The handle is opened once and then shared by later calls, together with its file position. If
  // the stream cannot be opened, the handle is still returned and OpenStream answers null.
  if (mDesc->fileHandle < 0) {
    int32_t h = CreateFilePointer(false);
    if (h < 0) return -1;
    mDesc->fileHandle = h;
    mDesc->OpenInputStream();
  }
  return mDesc->fileHandle;
}

ibstream* ZVLibHeader::OpenStream() {
  if (!mDesc) return nullptr;
  OpenFile();
  return mDesc->stream;
}

int32_t ZVLibHeader::CloseFile() {
  if (mDesc && mDesc->fileHandle >= 0) {
    ZVFileSystem::Instance()->Close(mDesc->fileHandle);
    // Set to -1 so that the descriptor's destructor does not close the handle a second time and
    // the next OpenFile opens it again.
    mDesc->fileHandle = -1;
    mDesc->CloseInputStream();
  }
  return 0;
}

int32_t ZVLibHeader::LoadDataToPtr(int32_t offset, int32_t size, void* buffer) {
  int32_t h = OpenFile();
  if (h < 0) return 1;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  // An offset of -1 reads on from the current position. A failed open or seek answers 1 without
  // setting the global error.
  if (offset != -1 && fs->Seek(h, offset, 0) != offset) return 1;
  // A size of 0 succeeds without a read. A short read is an error, though part of the buffer may
  // already be filled.
  int32_t n = size > 0 ? fs->Read(h, buffer, size) : 0;
  if (size < 0 || n != size) {
    SetGLError(kBStreamErrEOF);
    return kBStreamErrEOF;
  }
  return 0;
}

void ZVLibHeader::ResetDataHandles() {
  // Drops the pointers without asking the translators to free the data, unlike
  // DisposeAllDataHandles.
  for (auto& t : mTypes)
    for (auto& e : t->mEntries) e->ClearData();
}

void ZVLibHeader::AttachTranslators() {
  ZVLibManager* m = ActiveManager();
  if (!m) return;
  for (auto& t : mTypes) t->SetTranslator(m->GetTranslator(t->mTypeID));
}

void ZVLibHeader::DisposeDataID(uint32_t typeID, const ZVLibKey& key, int32_t mode) {
  ZVLibDataEntry* e = FindDataEntry(typeID, key, mode);
  // Only loaded data that nobody refers to is disposed of; a missing entry is silently passed
  // over.
  if (!e || !e->GetData() || e->GetRefCount() != 0) return;
  ZVLibManager::Instance()->TranslatorDispatch(this, typeID, e->ID(), e, ZVLIB_MSG_DISPOSE, 0, 0);
}

void ZVLibHeader::DisposeUnused(uint32_t typeID, int32_t method) {
  ZVLibManager* m = ActiveManager();
  if (!m) return;
  auto sweep = [&](ZVLibTranslator* t, uint32_t type) {
    // The earlier phase is kept and restored, so a sweep started within another does not end the
    // outer one's phase.
    bool was = t->InGarbageCollectPhase(true);
    t->Dispatch(this, type, 0, nullptr, ZVLIB_MSG_DISPOSE_UNUSED, -1, static_cast<uint32_t>(method));
    t->InGarbageCollectPhase(was);
  };
  // Type 0 stands for all registered translators.
  if (typeID != 0) {
    sweep(m->GetTranslator(typeID), typeID);
    return;
  }
  for (int32_t i = m->GetTranslatorCount() - 1; i >= 0; --i) {
    uint32_t type = 0;
    if (ZVLibTranslator* t = m->GetTranslatorIndexed(i, &type)) sweep(t, type);
  }
}

void ZVLibHeader::DisposeAllDataHandles() {
  for (int32_t i = GetTypeCount() - 1; i >= 0; --i) {
    ZVLibTypeEntry* t = mTypes[i].get();
    for (int32_t j = t->GetEntryCount() - 1; j >= 0; --j) {
      ZVLibDataEntry* e = t->mEntries[j].get();
      // Reference counts are not asked here, unlike in DisposeDataID. Without a manager the loop
      // gives up and the data stays as it is.
      if (!e->GetData()) continue;
      ZVLibManager* m = ActiveManager();
      if (!m) return;
      m->TranslatorDispatch(this, t->mTypeID, e->ID(), e, ZVLIB_MSG_DISPOSE, 0, ZVLibTranslator::DISPOSE_NONE);
    }
  }
}

void ZVLibHeader::DumpDataReport(uint32_t flags) const {
  char idText[16];
  char typeText[16];
  for (const auto& t : mTypes) {
    WriteErrLog("TYPE: %s\r\n", ZVIDToStr(t->mTypeID, typeText));
    // Entries may share bytes, so the sums can pass 2^31: add wide, show clamped.
    int64_t loaded = 0;
    int64_t total = 0;
    for (const auto& e : t->mEntries) {
      total += e->GetDataSize();
      if (!e->GetData()) continue;
      loaded += e->GetDataSize();
      // Bit 0 of flags adds a line for each loaded entry; the sums are written either way.
      if (flags & 1)
        WriteErrLog("LOADED: %s (%s), size = %d, refCount = %d\r\n", ZVIDToStr(e->ID(), idText),
                    e->Name() ? e->Name() : "", e->GetDataSize(), e->GetRefCount());
    }
    WriteErrLog("Loaded size = %d\r\n", static_cast<int32_t>(loaded > INT32_MAX ? INT32_MAX : loaded));
    WriteErrLog("Total size  = %d\r\n", static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total));
  }
}

// ---- reading ------------------------------------------------------------------

template <class Source>
int32_t ZVLibHeader::ReadDirectory(Source& source, int64_t fileSize) {
  // The types of an earlier read go at once, without dispose messages, and a failure later on
  // leaves the header with none.
  mTypes.clear();
  auto fail = [&](int32_t code) {
    mTypes.clear();
    SetGLError(code);
    return code;
  };

  uint8_t head[kZVLibHeaderSize];
  int32_t n = source.Read(head, kZVLibHeaderSize);
  // A negative count is the file system's own error and is passed on; a short read becomes an
  // end-of-file error.
  if (n != kZVLibHeaderSize) return fail(n < 0 ? n : kBStreamErrEOF);
  ZVLibHeader_Saved saved;
  DecodeHeader(head, &saved);
  if (!ZvLibSaved_Validate(saved)) return fail(kBStreamErrEOF);
  mMagic = saved.magic;
  mPlatform = saved.platform;

  // Every count is held against the bytes the file can still hold before
  // anything is allocated: a type needs its record and its directory header.
  int64_t pos = kZVLibHeaderSize;
  const int64_t types = saved.typeCount < 0 ? 0 : saved.typeCount;
  // Computed in 64 bits, so a huge count cannot wrap around. With a 20-byte header and 8 bytes
  // each for record and directory header, a file of 100 bytes has room for five types; six fail.
  if (pos + types * (kZVLibTypeRecordSize + kZVLibDirHeaderSize) > fileSize) return fail(kBStreamErrEOF);
  ResizeTypeEntries(static_cast<int32_t>(types));

  std::vector<uint8_t> buf(static_cast<size_t>(types) * kZVLibTypeRecordSize);
  if (types && source.Read(buf.data(), static_cast<int32_t>(buf.size())) != static_cast<int32_t>(buf.size()))
    return fail(kBStreamErrEOF);
  pos += static_cast<int64_t>(buf.size());
  // Only the ID is taken from each record. The directory offset behind it is not used: the
  // directories are read one after another in the order of the types.
  for (int64_t i = 0; i < types; ++i) mTypes[i]->mTypeID = GetLE32(&buf[i * kZVLibTypeRecordSize]);

  for (int64_t i = 0; i < types; ++i) {
    ZVLibTypeEntry* t = mTypes[i].get();
    uint8_t dh[kZVLibDirHeaderSize];
    if (source.Read(dh, kZVLibDirHeaderSize) != kZVLibDirHeaderSize) return fail(kBStreamErrEOF);
    pos += kZVLibDirHeaderSize;
    ZVLibDataHeader_Saved dir;
    DecodeDirHeader(dh, &dir);
    const int64_t count = dir.count < 0 ? 0 : dir.count;
    // The directory headers of the types still to come must fit as well.
    const int64_t later = (types - 1 - i) * kZVLibDirHeaderSize;
    if (pos + count * kZVLibEntrySize + later > fileSize) return fail(kBStreamErrEOF);
    t->mFlags = dir.flags;
    // This also drops the indexes, so filling in IDs and names below costs no index work; the
    // first lookup builds them.
    t->ResizeDataEntries(static_cast<int32_t>(count));
    buf.resize(static_cast<size_t>(count) * kZVLibEntrySize);
    if (count && source.Read(buf.data(), static_cast<int32_t>(buf.size())) != static_cast<int32_t>(buf.size()))
      return fail(kBStreamErrEOF);
    pos += static_cast<int64_t>(buf.size());
    for (int64_t j = 0; j < count; ++j) {
      ZVLibDataEntry_Saved s;
      DecodeEntry(&buf[j * kZVLibEntrySize], &s);
      // The sum is formed in 64 bits because two 32-bit values can pass the 32-bit range. An entry
      // of size 0 may stand right at the end of the file.
      if (s.offset < 0 || s.size < 0 || static_cast<int64_t>(s.offset) + s.size > fileSize)
        return fail(kBStreamErrEOF);
      t->mEntries[j]->Unserialize(s);
    }
  }
  ResetDataHandles();
  // Done last, when all entries are in place and hold no data, so no loaded sizes are moved
  // between translators.
  AttachTranslators();
  return 0;
}

int32_t ZVLibHeader::Unserialize(int32_t fileHandle) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  int64_t size = fs->Size(fileHandle);
  if (size < 0) {
    mTypes.clear();
    SetGLError(kBStreamErrEOF);
    return kBStreamErrEOF;
  }
  // Reading starts where the handle stands, while the limit is the size of the whole file. The
  // handle stays open and with the caller.
  FileSource source{fileHandle};
  return ReadDirectory(source, size);
}

int32_t ZVLibHeader::UnserializeMemory(const void* bytes, size_t size) {
  // Null bytes count as an empty source, so the header read comes up short and fails. Entries take
  // only offsets and sizes from the image, so it need not outlive the call.
  MemorySource source{static_cast<const uint8_t*>(bytes), bytes ? size : 0};
  // Offsets are 32-bit, so nothing beyond that range could be named by an entry.
  const int64_t limit = static_cast<int64_t>(size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : size);
  return ReadDirectory(source, bytes ? limit : 0);
}

// ---- writing ------------------------------------------------------------------

ZVLibTypeEntry* ZVLibHeader::AddType(uint32_t typeID, uint32_t flags) {
  // An existing type keeps its flags; the given ones are used only for a new type.
  if (ZVLibTypeEntry* t = FindType(typeID)) return t;
  ResizeTypeEntries(GetTypeCount() + 1);
  ZVLibTypeEntry* t = mTypes.back().get();
  t->mTypeID = typeID;
  t->mFlags = flags;
  return t;
}

bool ZVLibHeader::AddData(uint32_t typeID, int32_t count) {
  ZVLibTypeEntry* t = AddType(typeID, 0);
  // New entries are added behind the existing ones. A count of 0 or less still creates the type.
  if (count > 0) t->ResizeDataEntries(t->GetEntryCount() + count);
  return true;
}

void ZVLibHeader::ResizeTypeEntries(int32_t count) {
  if (count < 0) count = 0;
  mTypes.resize(static_cast<size_t>(count));
  for (auto& t : mTypes) {
    // Existing types keep their addresses when the vector grows, since it holds pointers;
    // shrinking destroys those beyond count.
    if (!t) t = std::make_unique<ZVLibTypeEntry>();
    t->mLibrary = this;
  }
}

bool ZVLibHeader::Serialize(obstream& out) const {
  const int32_t types = GetTypeCount();
  int32_t entries = 0;
  for (const auto& t : mTypes) entries += t->GetEntryCount();
  out.WriteZVID(mMagic);
  out.WriteZVID(mPlatform);
  out.WriteZVID(static_cast<uint32_t>(kZVLibVersion));
  out.WriteLONG(types);
  // The per-type directory headers are not counted: existing files carry
  // exactly this value.
  int32_t err = out.WriteLONG(kZVLibTypeRecordSize * types + kZVLibEntrySize * entries);
  // Two types with 3 and 1 entries put the first directory at 20 + 2 * 8 = 36 and the second at 36
  // + 8 + 3 * 28 = 128. The loop that writes the directories must keep this order and these sizes,
  // or the recorded offsets would miss them.
  int32_t dirOffset = kZVLibHeaderSize + kZVLibTypeRecordSize * types;
  for (const auto& t : mTypes) {
    if (err) return false;
    err = t->Serialize(out, dirOffset);
    dirOffset += kZVLibDirHeaderSize + kZVLibEntrySize * t->GetEntryCount();
  }
  for (const auto& t : mTypes) {
    if (err) return false;
    err = t->SerializeDirectory(out);
  }
  return err == 0;
}

// Changes only the recorded offsets, not the file. With from = 200 and delta = -50, an entry at
// 200 goes to 150 and one at 199 stays.
void ZVLibHeader::_AdjustOffsets(int32_t from, int32_t delta) {
  for (auto& t : mTypes)
    for (auto& e : t->mEntries)
      if (e->GetDataOffset() >= from) e->SetDataOffset(e->GetDataOffset() + delta);
}

// ---- ZVLibBuilder -------------------------------------------------------------

ZVLibBuilder::Type& ZVLibBuilder::Find(uint32_t typeID, uint32_t flags) {
  for (auto& t : mTypes)
    if (t.id == typeID) return t;
  // The reference returned holds only until another type is added, which may move the vector's
  // contents.
  mTypes.push_back(Type{typeID, flags, {}});
  return mTypes.back();
}

void ZVLibBuilder::AddType(uint32_t typeID, uint32_t flags) { Find(typeID, flags); }

// Name and bytes are copied, so the caller may free them. A null name is remembered apart from an
// empty one, and null bytes give an empty resource.
void ZVLibBuilder::AddEntry(uint32_t typeID, uint32_t id, const char* name, const void* bytes, size_t size) {
  Resource r{id, name ? name : "", name != nullptr,
             bytes ? std::string(static_cast<const char*>(bytes), size) : std::string()};
  // A type not yet known is created with flags 0, and a later AddType does not change them, so
  // AddType must come first for a type that needs flags.
  Find(typeID, 0).resources.push_back(std::move(r));
}

// Writes the directory twice. The first pass reserves its room, as entries have a fixed size
// whatever their names; the second fills in the offsets and sizes learned while writing the data.
// One type with one 10-byte entry takes 20 + 8 + 8 + 28 = 64 bytes, so its data runs from 64 to
// 74.
int32_t ZVLibBuilder::Write(obstream& out) const {
  ZVLibHeader lib;
  for (const auto& t : mTypes) {
    lib.AddType(t.id, t.flags);
    lib.AddData(t.id, static_cast<int32_t>(t.resources.size()));
  }
  out.seekp(0);
  lib.Serialize(out);
  // Must be made after the first pass, because it takes the stream's position, the end of the
  // directory, as the offset of the first block.
  ZVLibOutputHelper helper(out, lib);
  for (const auto& t : mTypes) {
    for (size_t i = 0; i < t.resources.size(); ++i) {
      const Resource& r = t.resources[i];
      // Types have distinct IDs here and were given as many entries as they have resources, so
      // this finds one for each i.
      ZVLibDataEntry* e = lib.GetIndexedDataEntry(t.id, static_cast<int32_t>(i));
      e->PreWriteDataBlock(helper, r.id, r.hasName ? r.name.c_str() : nullptr);
      out.Write(r.bytes.data(), static_cast<int32_t>(r.bytes.size()));
      e->PostWriteDataBlock(helper);
    }
  }
  out.seekp(0);
  lib.Serialize(out);
  // The results of both Serialize calls are ignored; failures are reported through the stream's
  // error.
  return out.GetError();
}

std::string ZVLibBuilder::ToBytes() const {
  std::ostringstream os;
  {
    // The stream ends with this block, before the text is taken from os. An error from Write is
    // not reported.
    obstream out(os);
    Write(out);
  }
  return os.str();
}

int32_t ZVLibBuilder::WriteFile(const ZVString& name) const {
  obstream out(name);
  if (!out.is_open()) return kBStreamErrWrite;
  return Write(out);
}
