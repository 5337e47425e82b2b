#pragma once
// Resource libraries: the in-memory form of one library file (ZVLibHeader
// with one ZVLibTypeEntry per resource type and one ZVLibDataEntry per
// resource), the descriptor that ties a header to its file, the extended
// identifier ZVExID, the per-type least-recently-used list of loaded
// entries, the reader and writer of the "ZVLB" file form and ZVLibBuilder,
// the easy writer tests and data tools build libraries with.
//
// File form (all little-endian): a 20-byte header ("ZVLB", "PC  ", version,
// type count T, directory size 8*T + 28*E), T type records of 8 bytes (type
// ID, directory offset), then per type an 8-byte directory header (entry
// count, flags; bit 0 makes small IDs positions) and 28-byte entries (ID,
// 16-byte name, absolute data offset, size), then the data.
//
// Ownership: the resource manager owns every opened header and its
// descriptor; a header owns its type entries, a type entry its data entries,
// a data entry its name. Loaded data belongs to the entry and is freed only
// through the translator of its type. Game thread only.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "zvfourcc.h"
#include "zvstring.h"

class ibstream;
class obstream;
class ZVLibHeader;
class ZVLibTypeEntry;
class ZVLibDataEntry;
class ZVLibTranslator;

constexpr uint32_t kZVLibMagic = ZVMakeID("ZVLB");
constexpr uint32_t kZVLibPlatformPC = ZVMakeID("PC  ");
constexpr int32_t kZVLibVersion = 0x00010001;
// Bit 0 of the type flags: IDs below 0x01000000 are directory positions.
constexpr uint32_t kZVLibIndexFlag = 0x1;
// A ZVExID with this ID is looked up by its name alone.
constexpr uint32_t kZVExIDByName = 0xFFFFFFFFu;

// Lookup modes of the find and get operations.
enum : int32_t { ZVLIB_BY_ID = 0, ZVLIB_BY_NAME = 1, ZVLIB_BY_EXID = 2 };

// Stored sizes of the three disk records.
constexpr int32_t kZVLibHeaderSize = 20;
constexpr int32_t kZVLibTypeRecordSize = 8;
constexpr int32_t kZVLibDirHeaderSize = 8;
constexpr int32_t kZVLibEntrySize = 28;
constexpr int32_t kZVLibNameSize = 16;

// A resource key: 32-bit ID and a name of at most 15 characters, NUL-padded.
struct ZVExID {
  uint32_t id = 0;
  char name[kZVLibNameSize] = {};
};

// The key of a lookup; the mode says which part counts (ID for mode 0, the
// 8-bit name for mode 1, the extended ID for mode 2). A key of the wrong
// kind for its mode finds nothing.
struct ZVLibKey {
  ZVLibKey(int v) : id(static_cast<uint32_t>(v)) {}
  ZVLibKey(uint32_t v) : id(v) {}
  ZVLibKey(long v) : id(static_cast<uint32_t>(v)) {}
  ZVLibKey(unsigned long v) : id(static_cast<uint32_t>(v)) {}
  ZVLibKey(const char* n) : name(n) {}
  ZVLibKey(const ZVExID* x) : exID(x) {}
  uint32_t id = 0;
  const char* name = nullptr;
  const ZVExID* exID = nullptr;
};

// Disk records as read and written, member by member in byte order.
struct ZVLibHeader_Saved {
  uint32_t magic = 0;
  uint32_t platform = 0;
  int32_t version = 0;
  int32_t typeCount = 0;
  int32_t dirSize = 0;
};
struct ZVLibDataHeader_Saved {
  int32_t count = 0;
  uint32_t flags = 0;
};
struct ZVLibDataEntry_Saved {
  uint32_t id = 0;
  char name[kZVLibNameSize] = {};
  int32_t offset = 0;
  int32_t size = 0;
};

// True when magic is "ZVLB", the platform tag "PC  " and the version above
// 0xFFFF (only the major half counts).
bool ZvLibSaved_Validate(const ZVLibHeader_Saved& saved);

// Loaded entries of one type, oldest use first. Held by the type's
// translator; the entries link themselves.
struct ZVLibLRUList {
  ZVLibDataEntry* first = nullptr;
  ZVLibDataEntry* last = nullptr;
};

// Running offset of the data area while a library is written.
class ZVLibOutputHelper {
 public:
  // The running offset starts at the stream's current position.
  ZVLibOutputHelper(obstream& out, ZVLibHeader& library);
  ZVLibOutputHelper(obstream& out, ZVLibHeader& library, int32_t startOffset);

  // Size of the block that started at blockStart; advances the offset by it.
  int32_t CalcSize(int32_t blockStart);

  obstream& out;
  ZVLibHeader& library;
  int32_t offset = 0;
};

// One directory entry and the state of its loaded data.
class ZVLibDataEntry {
 public:
  ZVLibDataEntry() = default;
  // Frees the name and leaves the LRU list; loaded data is the translator's
  // business and must be gone by now.
  ~ZVLibDataEntry();
  ZVLibDataEntry(const ZVLibDataEntry&) = delete;
  ZVLibDataEntry& operator=(const ZVLibDataEntry&) = delete;

  // ---- directory values
  uint32_t ID() const { return mID; }
  void SetID(uint32_t id);
  const char* Name() const { return mName.get(); }  // none when unnamed
  void GetID(ZVExID* out) const;                     // name cut to 15 characters
  bool IsNameEQU(const char* name) const;            // ignoring case
  void SetName(const char* name);
  void ClearID();
  int32_t GetDataOffset() const { return mOffset; }
  int32_t GetDataSize() const { return mSize; }
  void SetDataOffset(int32_t offset) { mOffset = offset; }
  void SetDataSize(int32_t size) { mSize = size; }

  // Position in its type's directory (0 for an entry of no type).
  int32_t GetPosition() const { return mPos; }

  // ---- loaded data
  void* GetData() const { return mData; }
  int32_t GetDataKind() const { return mKind; }
  // Stores what a translator loaded (call ClearData first).
  void SetData(void* data, int32_t kind);
  // The entries whose loaded data is this pointer, newest first (normally
  // one): a map kept as data is stored and cleared, so the manager finds
  // the entry holding some data without walking every directory.
  static ZVLibDataEntry* FirstHolding(const void* data);
  ZVLibDataEntry* NextHolding() const { return mNextHolder; }
  int32_t GetRefCount() const { return mRefCount; }
  // Adds n references (n may be negative); returns the new count.
  int32_t AddRef(int32_t n = 1) { return mRefCount += n; }
  uint32_t GetTimeStamp() const { return mTimeStamp; }
  ZVLibTypeEntry* GetTypeEntry() const { return mType; }
  ZVLibHeader* GetLibrary() const;
  ZVLibTranslator* GetTranslator() const;
  // The dispatch procedure of the translator that loaded the data (null: a
  // translator's own base dispatch). The type's translator may change while
  // the data is held; the data is disposed the way it was made.
  using Loader = int32_t (*)(ZVLibHeader*, uint32_t, uint32_t, ZVLibDataEntry*, int32_t, int32_t, uint32_t);
  Loader GetLoader() const { return mLoader; }
  void SetLoader(Loader loader) { mLoader = loader; }

  // Data none, references 0, kind 0, stamp 0, out of the LRU list.
  void ClearData();
  // Stamps with the millisecond tick and moves to the end of the LRU list
  // (only entries with data go back in).
  void SetTimeStamp();
  // Drops one reference; at 0 the type's translator disposes (method 0).
  // Releasing an entry without data is a fatal stop.
  void Release();
  bool WillRelease() const { return mRefCount < 2; }

  // ---- LRU list links (fatal stop when the links contradict the list)
  void RemoveFromLRU(ZVLibLRUList* list);
  void AppendToLRU(ZVLibLRUList* list);
  void InsertInLRU(ZVLibLRUList* list, ZVLibDataEntry* before);
  void MoveToLRUEnd(ZVLibLRUList* list);
  // Insert before the first entry stamped later, else at the end.
  void AddToLRU(ZVLibLRUList* list);
  void AddToLRU(ZVLibLRUList* list, uint32_t timeStamp);
  ZVLibDataEntry* LRUPrev() const { return mPrev; }
  ZVLibDataEntry* LRUNext() const { return mNext; }

  // ---- stored form
  void Unserialize(const ZVLibDataEntry_Saved& saved);
  int32_t Serialize(obstream& out) const;
  // Writer bookkeeping: the entry's offset is the running offset and its
  // size what was written between the two calls.
  void PreWriteDataBlock(ZVLibOutputHelper& helper, uint32_t id, const char* name);
  void PreWriteDataBlock(ZVLibOutputHelper& helper);
  void PostWriteDataBlock(ZVLibOutputHelper& helper);

 private:
  friend class ZVLibTypeEntry;

  void AddHolder();
  void RemoveHolder();
  void ResetName(std::unique_ptr<char[]> name);

  uint32_t mID = 0;
  std::unique_ptr<char[]> mName;
  int32_t mOffset = 0;
  int32_t mSize = 0;
  void* mData = nullptr;
  int32_t mRefCount = 0;
  int32_t mKind = 0;
  Loader mLoader = nullptr;
  uint32_t mTimeStamp = 0;
  ZVLibTypeEntry* mType = nullptr;
  ZVLibDataEntry* mPrev = nullptr;
  ZVLibDataEntry* mNext = nullptr;
  int32_t mBlockStart = 0;  // stream position of the block being written
  int32_t mPos = 0;
  ZVLibDataEntry* mNextHolder = nullptr;  // next entry holding the same data
};

// Clears the loaded state of an entry (as ClearData).
void ClearZvLibDataHandle(ZVLibDataEntry* entry);

// ZVLibLink: base of the objects a translator makes as an entry's loaded
// data (sound buffers, offports, sprites, palette arrays). It links back to
// the entry that owns the object (none for objects made by code) and carries
// a reference count for the kinds that count their users. The link does not
// own the entry and the entry is freed only by its library.
class ZVLibLink {
 public:
  ZVLibLink() = default;
  virtual ~ZVLibLink() = default;
  ZVLibLink(const ZVLibLink&) = delete;
  ZVLibLink& operator=(const ZVLibLink&) = delete;

  virtual bool IsCacheable() { return true; }
  virtual bool IsCacheable(bool cacheable) { return cacheable; }  // changes nothing

  ZVLibDataEntry* GetLibEntry() const { return mLibEntry; }
  void SetLibEntry(ZVLibDataEntry* entry) { mLibEntry = entry; }

 protected:
  ZVLibDataEntry* mLibEntry = nullptr;
  int32_t mLinkRefCount = 0;
};

// One resource type of a library and its directory.
class ZVLibTypeEntry {
 public:
  explicit ZVLibTypeEntry(uint32_t typeID = 0, uint32_t flags = 0) : mTypeID(typeID), mFlags(flags) {}
  ZVLibTypeEntry(const ZVLibTypeEntry&) = delete;
  // Copies type, flags, translator and the directory (not loaded data).
  ZVLibTypeEntry& operator=(const ZVLibTypeEntry& other);

  uint32_t GetTypeID() const { return mTypeID; }
  void SetTypeID(uint32_t id) { mTypeID = id; }
  uint32_t GetFlags() const { return mFlags; }
  void SetFlags(uint32_t flags) { mFlags = flags; }
  ZVLibHeader* GetLibrary() const { return mLibrary; }
  ZVLibTranslator* GetTranslator() const { return mTranslator; }
  // Attaches a translator; loaded entries move to its LRU list.
  void SetTranslator(ZVLibTranslator* translator);

  int32_t GetEntryCount() const { return static_cast<int32_t>(mEntries.size()); }
  // None outside 0 to count - 1.
  ZVLibDataEntry* GetEntry(int32_t index) const;

  ZVLibDataEntry* FindDataEntryID(uint32_t id) const;
  ZVLibDataEntry* FindDataEntryByName(const char* name) const;
  ZVLibDataEntry* FindDataEntryByExID(const ZVExID& key) const;
  // Keeps existing entries, appends empty ones (or drops the last ones).
  void ResizeDataEntries(int32_t count);
  void ClearDataEntryNames();

  // The 8-byte type record, and the directory (header and entries).
  int32_t Serialize(obstream& out, int32_t directoryOffset) const;
  int32_t SerializeDirectory(obstream& out) const;

  // Drops the lookup indexes; the next lookup builds them again.
  void InvalidateIndex() {
    mIDIndexValid = false;
    mNameIndexValid = false;
  }

 private:
  friend class ZVLibHeader;
  friend class ZVLibDataEntry;

  // Where a key is found: the position of the last entry holding it (the
  // one a scan from the end of the directory meets first) and how many
  // entries hold it.
  struct Slot {
    int32_t last = -1;
    int32_t count = 0;
  };
  // The ID index is a flat open-addressed table too: resources are looked
  // up by ID at every draw (a unit's sprite), and a slot that holds the
  // entry it names answers from one cache line.
  struct IDSlot {
    uint32_t id = 0;
    Slot slot;                        // slot.last < 0: empty
    ZVLibDataEntry* entry = nullptr;  // the one at slot.last
  };
  // The name index is a flat open-addressed table of slots, keyed by the
  // name of the slot's last holder (compared ignoring the case of A-Z, as
  // IsNameEQU does; no name is ""), so a lookup allocates nothing and a
  // million names cost one array.
  // A name as the table compares it: its length, its hash, and for names of
  // up to 16 bytes (every name a file can hold) the case-folded bytes
  // themselves, so most lookups never leave the table to compare.
  struct NameWords {
    uint64_t tag = 0;  // hash in the low half, length in the high half
    uint64_t folded[2] = {0, 0};
    uint32_t Hash() const { return static_cast<uint32_t>(tag); }
    uint32_t Length() const { return static_cast<uint32_t>(tag >> 32); }
  };
  struct NameSlot {
    NameWords name;
    Slot slot;                        // slot.last < 0: empty
    ZVLibDataEntry* entry = nullptr;  // the one at slot.last, so a hit costs no further load
  };
  struct NameKey {
    explicit NameKey(const char* name);
    const char* text;  // no name is ""
    NameWords words;
  };

  void BuildIDIndex() const;
  void BuildNameIndex() const;
  // The table slot of an ID, or none; Add finds or makes it.
  IDSlot* FindIDSlot(uint32_t id) const;
  IDSlot& AddIDSlot(uint32_t id) const;
  void EraseIDSlot(IDSlot* slot) const;
  void GrowIDs(size_t count) const;
  // An entry at pos changes its ID or name: its old key gives up the slot
  // (to the next entry down that holds it), its new key takes one.
  void MoveID(int32_t pos, uint32_t from, uint32_t to);
  void MoveName(int32_t pos, const char* from, const char* to);
  // The table slot of a name, or none; Add finds or makes it.
  NameSlot* FindName(const NameKey& key) const;
  NameSlot& AddName(const NameKey& key) const;
  void EraseName(NameSlot* slot) const;
  void GrowNames(size_t count) const;

  uint32_t mTypeID;
  uint32_t mFlags;
  ZVLibHeader* mLibrary = nullptr;
  ZVLibTranslator* mTranslator = nullptr;
  std::vector<std::unique_ptr<ZVLibDataEntry>> mEntries;
  // Built on the first lookup that needs them and kept up to date by the
  // entries' SetID and SetName, so a lookup costs the same for any
  // directory size and still finds what a scan from the end finds.
  mutable std::vector<IDSlot> mIDs;  // a power of two long, at most half full
  mutable size_t mIDsUsed = 0;
  mutable std::vector<NameSlot> mNames;  // a power of two long, at most half full
  mutable size_t mNamesUsed = 0;
  mutable bool mIDIndexValid = false;
  mutable bool mNameIndexValid = false;
};

// One library file known to the manager. Owned by the manager's list (or by
// the caller of AddDescEntry until it is listed).
struct ZVLibDescEntry {
  ZVLibDescEntry() = default;
  ~ZVLibDescEntry();
  ZVLibDescEntry(const ZVLibDescEntry&) = delete;
  ZVLibDescEntry& operator=(const ZVLibDescEntry&) = delete;

  // Opens the input stream on the file (a handle of its own); true when open.
  bool OpenInputStream();
  void CloseInputStream();

  int32_t priority = 0;           // always 0: the list position is the priority
  ZVLibHeader* header = nullptr;  // none while the library is closed
  int32_t fileHandle = -1;
  ibstream* stream = nullptr;     // reads the file; shared by GetStream
  std::istream* input = nullptr;  // the standard stream under 'stream'
  ZVString path;

 private:
  std::unique_ptr<std::streambuf> mBuf;
  std::unique_ptr<std::istream> mInput;
  std::unique_ptr<ibstream> mStream;
};

// An open library, or one being built for writing.
class ZVLibHeader {
 public:
  // Empty, "ZVLB" and "PC  ", ready to be filled and written.
  ZVLibHeader();
  // Reads the directory from the current position of an open file.
  explicit ZVLibHeader(int32_t fileHandle);
  // Closes the file, disposes every loaded entry, frees the directory.
  ~ZVLibHeader();
  ZVLibHeader(const ZVLibHeader&) = delete;
  ZVLibHeader& operator=(const ZVLibHeader&) = delete;

  // ---- lookup (types from the last to the first)
  uint32_t GetMagic() const { return mMagic; }
  uint32_t GetPlatform() const { return mPlatform; }
  int32_t GetTypeCount() const { return static_cast<int32_t>(mTypes.size()); }
  ZVLibTypeEntry* GetTypeEntry(int32_t index) const;
  ZVLibTypeEntry* FindType(uint32_t typeID) const;
  bool GetIndexedTypeID(int32_t index, uint32_t* typeID) const;
  ZVLibDataEntry* FindDataEntry(const ZVLibTypeEntry* type, const ZVLibKey& key, int32_t mode) const;
  ZVLibDataEntry* FindDataEntry(uint32_t typeID, const ZVLibKey& key, int32_t mode) const;
  ZVLibDataEntry* GetIndexedDataEntry(uint32_t typeID, int32_t index) const;
  void ClearDataEntryNames(uint32_t typeID);

  // ---- file access through the file system
  ZVLibDescEntry* GetDescEntry() const { return mDesc; }
  void SetDescEntry(ZVLibDescEntry* desc) { mDesc = desc; }
  int32_t CreateFilePointer(bool writable);
  int32_t OpenFile();
  ibstream* OpenStream();
  int32_t CloseFile();
  // 0, 1 (no file or failed seek) or 0x2000000a (short read, also the last
  // error). An offset of -1 reads on from the current position.
  int32_t LoadDataToPtr(int32_t offset, int32_t size, void* buffer);

  // ---- data life cycle
  void ResetDataHandles();
  void AttachTranslators();
  void DisposeDataID(uint32_t typeID, const ZVLibKey& key, int32_t mode);
  void DisposeUnused(uint32_t typeID, int32_t method);
  void DisposeAllDataHandles();
  void DumpDataReport(uint32_t flags) const;

  // ---- reading. Fills an empty header; 0 on success, else the error also
  // recorded with SetGLError. Counts and data offsets are checked against
  // the file size before anything is allocated; on any failure the header
  // is left without types.
  int32_t Unserialize(int32_t fileHandle);
  // The same reader over a library image in memory.
  int32_t UnserializeMemory(const void* bytes, size_t size);

  // ---- writing
  ZVLibTypeEntry* AddType(uint32_t typeID, uint32_t flags);
  bool AddData(uint32_t typeID, int32_t count);
  void ResizeTypeEntries(int32_t count);
  // Header and directories (not the data); true when the stream is fine.
  bool Serialize(obstream& out) const;
  void _AdjustOffsets(int32_t from, int32_t delta);

 private:
  template <class Source>
  int32_t ReadDirectory(Source& source, int64_t fileSize);

  uint32_t mMagic;
  uint32_t mPlatform;
  std::vector<std::unique_ptr<ZVLibTypeEntry>> mTypes;
  ZVLibDescEntry* mDesc = nullptr;
};

// True for none, otherwise when the manager has a descriptor for it.
bool IsHandleZVLib(const ZVLibHeader* library);

// ZVLibBuilder: the easy way to make a library file (used by tests and data
// tools). Declare types, add resources by type, ID, name and bytes, then
// write; the writer follows the authoring order of the file form (declare,
// write the directory, write the data, write the directory again).
//
//   ZVLibBuilder b;
//   b.AddType(ZVMakeID("PALT"));               // optional: order and flags
//   b.AddEntry(ZVMakeID("PALT"), 5, "sky", bytes, n);
//   std::string image = b.ToBytes();           // or WriteFile("x.vrk")
class ZVLibBuilder {
 public:
  // Adds a type (with its flags) unless present; types appear in file order
  // of their first mention.
  void AddType(uint32_t typeID, uint32_t flags = 0);
  // Adds one resource at the end of its type's directory.
  void AddEntry(uint32_t typeID, uint32_t id, const char* name, const void* bytes, size_t size);
  void AddEntry(uint32_t typeID, uint32_t id, const char* name, const std::string& bytes) {
    AddEntry(typeID, id, name, bytes.data(), bytes.size());
  }
  // Writes the whole library from the stream's position 0; the stream's
  // error code (0 when all went well).
  int32_t Write(obstream& out) const;
  std::string ToBytes() const;
  // Creates the file in the home folder through the file system.
  int32_t WriteFile(const ZVString& name) const;

 private:
  struct Resource {
    uint32_t id;
    std::string name;
    bool hasName;
    std::string bytes;
  };
  struct Type {
    uint32_t id;
    uint32_t flags;
    std::vector<Resource> resources;
  };
  Type& Find(uint32_t typeID, uint32_t flags);
  std::vector<Type> mTypes;
};
