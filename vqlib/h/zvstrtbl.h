#pragma once
// String tables: ordered lists of strings, each optionally labelled with a
// four-character identifier or a number. Tables are "STRT" resources, loaded
// by their translator procedure and shared, reference-counted, through the
// resource manager; a table can also be written back in the binary resource
// form and written and read in the "LABEL=" text form.
//
// Binary form (little-endian): count (16 bits), language (8), kind (8: 0
// 16-bit offsets, 1 32-bit offsets, both without IDs; 2 32-bit offsets to
// records of a 4-byte ID and a stored string), the offsets, the strings.
//
// A table loaded from a library belongs to its data entry: callers Release
// it (never delete it). A table made in memory belongs to its maker, and
// Release deletes it. Game thread only.

#include <cstdint>
#include <memory>

#include "rw/tvordvec.h"
#include "zvstring.h"

class ZVLibDataEntry;
class ZVLibHeader;
class ZVToken;
class ZVBufferBlock;
class obstream;
struct ZVExID;

// The first four bytes of a binary table.
struct ZVStrTblHeader_Ver1 {
  uint16_t count;
  uint8_t language;
  uint8_t kind;
};

// Binary kinds.
enum : uint8_t { ZVSTRTBL_OFFSET16 = 0, ZVSTRTBL_OFFSET32 = 1, ZVSTRTBL_WITH_IDS = 2 };

// One string with its identifier.
struct StrPair {
  uint32_t id = 0;
  ZVString str;
  bool operator==(const StrPair& o) const { return id == o.id && str == o.str; }
};

class ZVStrTbl {
 public:
  ZVStrTbl() = default;
  // Deleting a table still attached to a data entry is a fatal stop.
  virtual ~ZVStrTbl();
  ZVStrTbl(const ZVStrTbl&) = delete;
  ZVStrTbl& operator=(const ZVStrTbl&) = delete;

  // Switches the form: on gives every entry the ID 0, off drops the IDs.
  virtual void HasIDs(bool on) = 0;
  bool HasIDs() const { return mHasIDs != 0; }
  // One more reference on the data entry (which must hold its data).
  virtual void Reference();
  // Releases one reference of the entry, or deletes a table made in memory.
  virtual void Release();
  virtual const ZVString* GetIndexed(int32_t index) const = 0;
  virtual const ZVString* FindID(uint32_t id) const = 0;
  virtual bool Insert(int32_t index, const ZVString* s) = 0;
  virtual bool Insert(int32_t index, const ZVString* s, uint32_t id) = 0;
  virtual bool Append(const ZVString* s);
  virtual bool Append(const ZVString* s, uint32_t id);
  virtual int32_t GetCount() const = 0;
  virtual int32_t GetSize() const = 0;
  virtual bool Serialize(obstream& out) const = 0;
  virtual bool SerializeAsText(obstream& out) const = 0;
  virtual bool Remove(int32_t index) = 0;
  virtual bool RemoveID(uint32_t id) = 0;
  virtual uint32_t GetIndexedID(int32_t index) const = 0;
  virtual uint8_t GetLanguage() const { return mLanguage; }

  ZVLibDataEntry* GetDataEntry() const { return mEntry; }
  void SetDataEntry(ZVLibDataEntry* entry) { mEntry = entry; }

 protected:
  ZVLibDataEntry* mEntry = nullptr;  // none for a table made in memory
  uint8_t mLanguage = 0;
  int32_t mHasIDs = 0;
};

class ZVStringStrTbl : public ZVStrTbl {
 public:
  using ZVStrTbl::HasIDs;

  // Empty, without IDs, language 0.
  ZVStringStrTbl() = default;
  // From the binary form: offsets and string ends are held against size;
  // reading stops at the first string that does not lie inside it.
  ZVStringStrTbl(const void* image, int32_t size);
  // From the text form; with labels, the labels and IDs are collected into
  // a new buffer that the caller then owns.
  ZVStringStrTbl(ZVToken& token, uint8_t language, ZVBufferBlock** labels, bool keepLeadingSpaces);
  ~ZVStringStrTbl() override = default;

  void HasIDs(bool on) override;
  const ZVString* GetIndexed(int32_t index) const override;
  const ZVString* FindID(uint32_t id) const override;
  bool Insert(int32_t index, const ZVString* s) override { return Insert(index, s, 0); }
  bool Insert(int32_t index, const ZVString* s, uint32_t id) override;
  int32_t GetCount() const override { return mCount; }
  int32_t GetSize() const override;
  // Binary form. More than 65535 strings do not fit its count: nothing is
  // written and the result is false.
  bool Serialize(obstream& out) const override;
  bool SerializeAsText(obstream& out) const override;
  bool Remove(int32_t index) override;
  bool RemoveID(uint32_t id) override;
  uint32_t GetIndexedID(int32_t index) const override;

 private:
  int32_t mCount = 0;
  // One of the two, by the form; none until the first insertion.
  std::unique_ptr<RWTValOrderedVector<StrPair>> mPairs;
  std::unique_ptr<RWTValOrderedVector<ZVString>> mStrings;
};

class ZVStrManager {
 public:
  static const ZVString* GetIndexed(ZVLibHeader* library, uint32_t tableID, int32_t index);
  static const ZVString* FindID(ZVLibHeader* library, uint32_t tableID, uint32_t stringID);
  // The table with one reference added, or none.
  static ZVStrTbl* LoadTable(ZVLibHeader* library, uint32_t tableID);
  static ZVStrTbl* AllocStrTable(const void* image, int32_t size);
  // The "STRT" translator procedure.
  static int32_t ZVLibSTRTTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                     int32_t message, int32_t param, uint32_t extra);
};

// The table (one reference added), or none.
ZVStrTbl* LoadZVStrTbl(ZVLibHeader* library, uint32_t tableID);
// The same with any lookup mode (0 the key's ID, 1 its name, 2 the key).
ZVStrTbl* LoadZVStrTblEx(ZVLibHeader* library, const ZVExID* key, int32_t mode);
void UnloadZVStrTbl(ZVStrTbl* table);
// The first argument is none or a known library (the table is fetched by
// ID, no reference added), otherwise the table itself.
const ZVString* GetZVStrPtr(void* tableOrLibrary, uint32_t tableID, int32_t index);
