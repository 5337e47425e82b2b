// String tables: the binary and text forms, the table operations and the
// "STRT" translator procedure.

#include "zvstrtbl.h"

#include <cstring>
#include <istream>
#include <vector>

#include "bstream.h"
#include "zvbufferblock.h"
#include "zverror.h"
#include "zvidstr.h"
#include "zvlibmanager.h"
#include "zvmempool.h"
#include "zvtoken.h"

namespace {

// Holds string tables in one of two containers, plain strings or strings paired with IDs, and
// moves them between memory, a binary resource image and a text form. A resource load comes in
// through the translator procedure, which reads the bytes into a temporary block, builds a table
// from it and hands the table to the library entry. From then on the entry carries the reference
// count, and Reference and Release pass through to it. The lookup functions at the end fetch the
// table through the library manager and return pointers into it, so a string is usable only while
// its table stays loaded and unchanged.
constexpr uint32_t kSTRT = ZVMakeID("STRT");
// Kind 0 holds 16-bit offsets; the writer keeps below 0xFF00 (not 0xFFFF).
constexpr int64_t kOffset16Limit = 65279;

// Builds the value from the last byte down, so neither the host's byte order nor the alignment of
// b matters: the bytes 34 12 give 0x12, then 0x1234.
uint32_t GetLE(const uint8_t* b, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

// The 8-bit form a string takes in a table without IDs: 16-bit strings go
// as UTF-8, so no character is lost.
ZVString NarrowForm(const ZVString& s) {
  ZVString copy(s);
  if (copy.isWide()) copy.toUTF8();
  return copy;
}

ZVStrTbl* FetchTable(ZVLibHeader* library, uint32_t tableID, uint32_t flags) {
  return static_cast<ZVStrTbl*>(
      ZVLibManager::Instance()->GetDataHandle(library, kSTRT, tableID, ZVLIB_BY_ID, flags, nullptr));
}

}  // namespace

// ---- ZVStrTbl -----------------------------------------------------------------

ZVStrTbl::~ZVStrTbl() {
  // The translator detaches a table before deleting it.
  ZV_CHECK(mEntry == nullptr);
}

// A table without an entry has no count to raise, so this does nothing and the first Release
// deletes the table.
void ZVStrTbl::Reference() {
  if (!mEntry) return;
  ZV_CHECK(mEntry->GetData() != nullptr);
  mEntry->AddRef(1);
}

void ZVStrTbl::Release() {
  if (mEntry)
    mEntry->Release();
  else
    delete this;
}

bool ZVStrTbl::Append(const ZVString* s) { return Insert(GetCount(), s, 0); }

bool ZVStrTbl::Append(const ZVString* s, uint32_t id) { return Insert(GetCount(), s, id); }

// ---- ZVStringStrTbl: binary form --------------------------------------------------

ZVStringStrTbl::ZVStringStrTbl(const void* image, int32_t size) {
  // The image starts with four bytes: a 16-bit count, the language and the kind. An image cut to
  // three bytes still gives its language, but no strings.
  const uint8_t* b = static_cast<const uint8_t*>(image);
  if (!b || size < 4) {
    if (b && size >= 3) mLanguage = b[2];
    return;
  }
  const int64_t n = size;
  const uint32_t count = GetLE(b, 2);
  mLanguage = b[2];
  const uint8_t kind = b[3];
  if (count == 0) return;

  if (kind == ZVSTRTBL_OFFSET16 || kind == ZVSTRTBL_OFFSET32) {
    const int width = kind == ZVSTRTBL_OFFSET16 ? 2 : 4;
    for (uint32_t i = 0; i < count; ++i) {
      // With 16-bit offsets and two strings, the offsets lie at 4 and 6 and the first string can
      // start at 8. The 64-bit arithmetic keeps a large count from wrapping the bounds check.
      const int64_t at = 4 + static_cast<int64_t>(i) * width;
      if (at + width > n) break;
      const int64_t off = GetLE(b + at, width);
      if (off >= n) break;
      // The ZVString constructor below gets no length, so the terminator has to be found inside
      // the image first. A bad offset or an unterminated string ends the loop; the strings before
      // it stay, and mCount counts just those.
      const void* end = std::memchr(b + off, 0, static_cast<size_t>(n - off));
      if (!end) break;  // no NUL inside the resource
      ZVString s(reinterpret_cast<const char*>(b + off));
      Append(&s);
    }
  } else if (kind == ZVSTRTBL_WITH_IDS) {
    // Must come before the first Append, because Insert picks the container by this flag and would
    // otherwise drop the IDs.
    HasIDs(true);
    if (n < 8) return;
    // Only the first offset is used. The strings follow one another from there, each a 32-bit ID
    // and then the serialized string, so the stream finds the next one by itself.
    const int64_t first = GetLE(b + 4, 4);
    if (first >= n) return;
    ZVMemReadBuf buf(b + first, static_cast<size_t>(n - first));
    std::istream is(&buf);
    ibstream in(is);
    for (uint32_t i = 0; i < count && in.GetError() == 0; ++i) {
      uint32_t id = 0;
      ZVString s;
      if (in.ReadDWORD(&id) != 0) break;
      if (s.unserialize(in) != 0) break;
      Append(&s, id);
    }
  }
}

bool ZVStringStrTbl::Serialize(obstream& out) const {
  // The count field has 16 bits, so a larger table is refused before anything is written.
  if (mCount > 0xFFFF) return false;
  const int32_t count = (mPairs || mStrings) ? mCount : 0;
  // An empty table goes out as a bare header of kind ZVSTRTBL_OFFSET16, even if it has IDs.
  if (count == 0) {
    out.WriteWORD(0);
    out.WriteBYTE(mLanguage);
    return out.WriteBYTE(ZVSTRTBL_OFFSET16) == 0;
  }
  out.WriteWORD(static_cast<uint16_t>(count));
  out.WriteBYTE(mLanguage);
  if (mPairs) {
    out.WriteBYTE(ZVSTRTBL_WITH_IDS);
    // Offsets count from the start of the image, past the header and the offset table. Two strings
    // with store sizes 10 and 7 get offsets 12 and 26, the second being 12 + 4 for the ID + 10.
    int64_t off = 4 + 4 * static_cast<int64_t>(count);
    for (const StrPair& p : *mPairs) {
      if (out.WriteDWORD(static_cast<uint32_t>(off)) != 0) return false;
      off += 4 + p.str.binaryStoreSize();
    }
    for (const StrPair& p : *mPairs) {
      out.WriteDWORD(p.id);
      if (p.str.serialize(out) != 0) return false;
    }
    return out.GetError() == 0;
  }

  // Sizes are taken from the converted copies, not from the originals, since UTF-8 can change the
  // length and the offsets must match the bytes written below.
  std::vector<ZVString> narrow;
  narrow.reserve(static_cast<size_t>(count));
  int64_t strings = 0;
  for (const ZVString& s : *mStrings) {
    narrow.push_back(NarrowForm(s));
    strings += narrow.back().binaryStoreSize();
  }
  // The whole image is measured, so every offset fits if the sum does. For 1000 strings of 64
  // bytes, 4 + 2000 + 64000 = 66004 is over the limit, so offsets take 32 bits and the first
  // string starts at 4004.
  const bool small = 4 + 2 * static_cast<int64_t>(count) + strings <= kOffset16Limit;
  out.WriteBYTE(small ? ZVSTRTBL_OFFSET16 : ZVSTRTBL_OFFSET32);
  int64_t off = 4 + (small ? 2 : 4) * static_cast<int64_t>(count);
  for (const ZVString& s : narrow) {
    int32_t err = small ? out.WriteWORD(static_cast<uint16_t>(off)) : out.WriteDWORD(static_cast<uint32_t>(off));
    if (err) return false;
    off += s.binaryStoreSize();
  }
  for (const ZVString& s : narrow)
    if (s.serialize(out) != 0) return false;
  return out.GetError() == 0;
}

// ---- ZVStringStrTbl: text form ------------------------------------------------------

ZVStringStrTbl::ZVStringStrTbl(ZVToken& token, uint8_t language, ZVBufferBlock** labels, bool keepLeadingSpaces) {
  mLanguage = language;
  HasIDs(true);
  std::unique_ptr<ZVBufferBlock> buffer;
  // Labels are parsed only if the caller asks for them. Otherwise the input is read as strings
  // alone, numbered by position.
  if (labels) buffer = std::make_unique<ZVBufferBlock>(1024, 0);

  const ZVString labelSeps(" ,\t\r\n=");
  const ZVString idSeps(" ,\t\r\n");
  const ZVString textSeps(keepLeadingSpaces ? ",\t\r\n" : " ,\t\r\n");
  const ZVString comments("#");

  while (token.GetError() == 0) {
    // The default ID is the string's index, as mCount has not yet grown for it.
    uint32_t id = static_cast<uint32_t>(mCount);
    if (buffer) {
      token.Read(&labelSeps, &comments);
      // An empty token alone does not end the input; it must come with an error. A last token read
      // together with the end of the input is therefore still used.
      if (token.GetStr().isEmpty() && token.GetError() != 0) break;
      ZVString label(token.GetStr());
      label.setType(ZVCHAR_8BIT);
      buffer->AppendGLTSTR(label.data());
      token.Read(&labelSeps, nullptr, true, true);
      // "HELLO=5, Hi" gives label HELLO, ID 5 and text Hi. Without the '=', or with nothing after
      // it, the ID stays the index.
      if (token.GetStr().first('=') >= 0) {
        token.Read(&idSeps, nullptr, true);
        if (!token.GetStr().isEmpty()) {
          ZVString idText(token.GetStr());
          idText.setType(ZVCHAR_8BIT);
          id = StrToZVID(idText.data());
        }
      }
      buffer->AppendZVID(id);
    }
    token.ReadStr(&textSeps, &comments, false, false, false, false);
    if (token.GetStr().isEmpty() && token.GetError() != 0) break;
    Append(&token.GetStr(), id);
  }
  // The caller takes ownership of the buffer, which is handed over even when no string was read.
  if (labels) *labels = buffer.release();
}

bool ZVStringStrTbl::SerializeAsText(obstream& out) const {
  // The table keeps no labels, so each line starts with the same word LABEL, followed by the real
  // ID and the text.
  for (int32_t i = 0; i < mCount; ++i) {
    const ZVString* s = GetIndexed(i);
    ZVString expanded;
    s->copyToExpandCodes(expanded);
    out.WriteStr("LABEL=");
    out.WriteZVIDStr(GetIndexedID(i));
    out.WriteCOMMASPACE();
    expanded.serializeCharacters(out);
    if (out.WriteRETURN() != 0) return false;
  }
  return out.GetError() == 0;
}

// ---- ZVStringStrTbl: operations ---------------------------------------------------

void ZVStringStrTbl::HasIDs(bool on) {
  // At most one of mPairs and mStrings exists. Switching on gives existing strings the ID 0;
  // switching off discards the IDs for good. Either conversion copies the strings, so pointers
  // from GetIndexed or FindID go stale.
  mHasIDs = on ? 1 : 0;
  if (on && mStrings) {
    mPairs = std::make_unique<RWTValOrderedVector<StrPair>>(mStrings->entries());
    for (const ZVString& s : *mStrings) mPairs->append(StrPair{0, s});
    mStrings.reset();
  } else if (!on && mPairs) {
    mStrings = std::make_unique<RWTValOrderedVector<ZVString>>(mPairs->entries());
    for (const StrPair& p : *mPairs) mStrings->append(p.str);
    mPairs.reset();
  }
}

// The pointer leads into the container and holds only until the next Insert, Remove or HasIDs
// conversion.
const ZVString* ZVStringStrTbl::GetIndexed(int32_t index) const {
  if (index < 0 || index >= mCount) return nullptr;
  if (mPairs) return &(*mPairs)[static_cast<size_t>(index)].str;
  if (mStrings) return &(*mStrings)[static_cast<size_t>(index)];
  return nullptr;
}

const ZVString* ZVStringStrTbl::FindID(uint32_t id) const {
  if (!mHasIDs || !mPairs) return nullptr;
  // A linear search: with duplicate IDs the lowest index wins.
  for (const StrPair& p : *mPairs)
    if (p.id == id) return &p.str;
  return nullptr;
}

bool ZVStringStrTbl::Insert(int32_t index, const ZVString* s, uint32_t id) {
  if (index < 0 || index > mCount) return false;
  // Copied before the container changes, so s may point to a string of this same table. A null s
  // is stored as an empty string.
  ZVString copy = s ? ZVString(*s) : ZVString();
  if (mHasIDs) {
    if (!mPairs) mPairs = std::make_unique<RWTValOrderedVector<StrPair>>();
    mPairs->insertAt(static_cast<size_t>(index), StrPair{id, copy});
  } else {
    if (!mStrings) mStrings = std::make_unique<RWTValOrderedVector<ZVString>>();
    mStrings->insertAt(static_cast<size_t>(index), copy);
  }
  ++mCount;
  return true;
}

bool ZVStringStrTbl::Remove(int32_t index) {
  if (index < 0 || index >= mCount || (!mPairs && !mStrings)) return false;
  if (mPairs)
    mPairs->removeAt(static_cast<size_t>(index));
  else
    mStrings->removeAt(static_cast<size_t>(index));
  --mCount;
  return true;
}

// Removes just the first string with the ID; later duplicates stay.
bool ZVStringStrTbl::RemoveID(uint32_t id) {
  if (!mHasIDs || !mPairs) return false;
  for (int32_t i = 0; i < mCount; ++i)
    if ((*mPairs)[static_cast<size_t>(i)].id == id) return Remove(i);
  return false;
}

// An answer of 0 can mean a bad index, a table without IDs, or a real ID of 0.
uint32_t ZVStringStrTbl::GetIndexedID(int32_t index) const {
  if (!mPairs || index < 0 || index >= mCount) return 0;
  return (*mPairs)[static_cast<size_t>(index)].id;
}

// An estimate: the object, the container's reserved capacity and the stored size of each string
// plus 4, capped at INT32_MAX.
int32_t ZVStringStrTbl::GetSize() const {
  int64_t size = sizeof(*this);
  if (mPairs) {
    size += sizeof(*mPairs) + static_cast<int64_t>(mPairs->std().capacity() * sizeof(StrPair));
    for (const StrPair& p : *mPairs) size += p.str.binaryStoreSize() + 4;
  } else if (mStrings) {
    size += sizeof(*mStrings) + static_cast<int64_t>(mStrings->std().capacity() * sizeof(ZVString));
    for (const ZVString& s : *mStrings) size += s.binaryStoreSize() + 4;
  }
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

// ---- manager functions ----------------------------------------------------------------

ZVStrTbl* ZVStrManager::AllocStrTable(const void* image, int32_t size) { return new ZVStringStrTbl(image, size); }

const ZVString* ZVStrManager::GetIndexed(ZVLibHeader* library, uint32_t tableID, int32_t index) {
  ZVStrTbl* t = FetchTable(library, tableID, 1);
  return t ? t->GetIndexed(index) : nullptr;
}

const ZVString* ZVStrManager::FindID(ZVLibHeader* library, uint32_t tableID, uint32_t stringID) {
  ZVStrTbl* t = FetchTable(library, tableID, 1);
  return t ? t->FindID(stringID) : nullptr;
}

ZVStrTbl* ZVStrManager::LoadTable(ZVLibHeader* library, uint32_t tableID) {
  ZVStrTbl* t = FetchTable(library, tableID, 1);
  if (t) t->Reference();
  return t;
}

int32_t ZVStrManager::ZVLibSTRTTranslator(ZVLibHeader* library, uint32_t type, uint32_t, ZVLibDataEntry* entry,
                                          int32_t message, int32_t param, uint32_t extra) {
  switch (message) {
    case ZVLIB_MSG_LOAD: {
      if (!library || !entry) return 0;
      const int32_t size = entry->GetDataSize();
      // At least one byte is asked for, so that an empty resource is not taken for a failed
      // allocation.
      void* block = AllocMPPtr(size > 0 ? static_cast<size_t>(size) : 1);
      if (!block) return 0;
      int32_t result = 0;
      if (library->LoadDataToPtr(entry->GetDataOffset(), size, block) == 0) {
        ZVStrTbl* table = AllocStrTable(block, size);
        // The table needs its entry before anyone can get hold of it, or Release would delete it
        // directly instead of lowering the count.
        table->SetDataEntry(entry);
        entry->ClearData();
        entry->SetData(table, param);
        result = 1;
      }
      // The table has copied its strings, so the block goes back whether the load worked or not.
      DeallocMPPtr(block);
      return result;
    }
    case ZVLIB_MSG_DISPOSE: {
      if (!entry || !entry->GetData()) return 0;
      ZVStrTbl* table = static_cast<ZVStrTbl*>(entry->GetData());
      // Detaching comes first because the destructor checks for it; the entry's pointer is cleared
      // only after the delete.
      table->SetDataEntry(nullptr);
      delete table;
      ClearZvLibDataHandle(entry);
      return 1;
    }
    default:
      return ZVLibManager::Instance()->GetTranslator(type)->BaseDispatch(library, type, entry, message, param, extra);
  }
}

ZVStrTbl* LoadZVStrTbl(ZVLibHeader* library, uint32_t tableID) {
  return FetchTable(library, tableID, kZVLibLoadAddRef | 1);
}

ZVStrTbl* LoadZVStrTblEx(ZVLibHeader* library, const ZVExID* key, int32_t mode) {
  if (!key) return nullptr;
  char name[kZVLibNameSize];
  // The name is cut to leave room for a terminator, so the key's own field need not have one.
  std::memcpy(name, key->name, kZVLibNameSize - 1);
  name[kZVLibNameSize - 1] = 0;
  ZVLibKey k = mode == ZVLIB_BY_ID ? ZVLibKey(key->id) : mode == ZVLIB_BY_NAME ? ZVLibKey(name) : ZVLibKey(key);
  return static_cast<ZVStrTbl*>(
      ZVLibManager::Instance()->GetDataHandle(library, kSTRT, k, mode, kZVLibLoadAddRef | 1, nullptr));
}

void UnloadZVStrTbl(ZVStrTbl* table) {
  if (table) table->Release();
}

const ZVString* GetZVStrPtr(void* tableOrLibrary, uint32_t tableID, int32_t index) {
  ZVStrTbl* table;
  // The first argument may be a library, null or a table. For a table, tableID is ignored.
  if (!tableOrLibrary || IsHandleZVLib(static_cast<ZVLibHeader*>(tableOrLibrary)))
    table = FetchTable(static_cast<ZVLibHeader*>(tableOrLibrary), tableID, 1);
  else
    table = static_cast<ZVStrTbl*>(tableOrLibrary);
  return table ? table->GetIndexed(index) : nullptr;
}
