#pragma once
// Preference databases: small typed values kept between runs. Each database
// is one XML file (document element "DataGroups", one child element per
// entry, tab indents, CR LF line ends, no declaration) read on first use,
// changed in memory and written back on FlushPrefs and at shut-down.
//
// ZVPrefsManager is the interface and the process-wide singleton; the base
// class stores nothing (every set and get fails, flushing succeeds).
// ZVGenericPrefsManager is the XML implementation that start-up installs.
// Callers describe each preference by a ZVPrefEntry and name the database
// on every call. Main thread only: the XML lock mode it toggles is global.

#include <cstdint>

#include "rw/tvordvec.h"
#include "zvstring.h"

namespace ZvXml {
class ElementTag;
}

// Entry types.
enum : int32_t {
  kZVPrefBytes = 1,     // byte block of `size` bytes, stored as hex digits
  kZVPrefInteger = 2,   // signed 32-bit integer, stored in decimal
  kZVPrefCString = 3,   // NUL-terminated 8-bit string
  kZVPrefZVString = 20  // ZVString
};

// One preference, usually in a static table of the caller.
struct ZVPrefEntry {
  const char* name;  // also the element name in the file (with case)
  int32_t type;
  int32_t size;  // byte count of a byte block, 0 otherwise
  // The default: the integer itself for kZVPrefInteger, otherwise a
  // pointer (bytes, 8-bit text or ZVString) or 0.
  intptr_t defaultValue;
};

// Sizes by which the typed overloads tell the generic operations what the
// value or buffer really is, so that no integer is ever taken for a text
// and no text buffer for a ZVString. Any size of 0 or more means the value
// is as its entry type says and the buffer holds that many bytes.
constexpr int32_t kZVPrefSizeInteger = -2;   // an int32_t (in the value, or at the buffer)
constexpr int32_t kZVPrefSizeText = -3;      // a NUL-terminated 8-bit string (set only)
constexpr int32_t kZVPrefSizeZVString = -20; // a ZVString
// What GetPref into a bare character buffer assumes the buffer holds.
constexpr int32_t kZVPrefTextBufferSize = 16384;

class ZVPrefsManager {
 public:
  // The installed manager, creating a base one (that stores nothing) first
  // when none is installed.
  static ZVPrefsManager* Instance();
  // Deletes the installed manager (if any) and installs the given one.
  static void SetInstance(ZVPrefsManager* manager);
  static void DeleteInstance();

  ZVPrefsManager() = default;
  virtual ~ZVPrefsManager() = default;
  ZVPrefsManager(const ZVPrefsManager&) = delete;
  ZVPrefsManager& operator=(const ZVPrefsManager&) = delete;

  // Each returns true for success.
  virtual bool SetPref(const ZVString& db, const ZVPrefEntry* entry, int32_t value);
  virtual bool SetPref(const ZVString& db, const ZVPrefEntry* entry, const char* value);
  virtual bool SetPref(const ZVString& db, const ZVPrefEntry* entry, const ZVString& value);
  // The generic set: value and size as the constants above say.
  virtual bool SetPref(const ZVString& db, const ZVPrefEntry* entry, const char* value, int32_t size);
  // Into a character buffer of kZVPrefTextBufferSize bytes (a byte block
  // gets at most its entry's size).
  virtual bool GetPref(const ZVString& db, const ZVPrefEntry* entry, char* buffer);
  virtual bool GetPref(const ZVString& db, const ZVPrefEntry* entry, uint32_t& value);
  // Text entries (8-bit or ZVString), characters beyond 8 bits included.
  virtual bool GetPref(const ZVString& db, const ZVPrefEntry* entry, ZVString& value);
  // The generic get: every copy is bounded by size.
  virtual bool GetPref(const ZVString& db, const ZVPrefEntry* entry, char* buffer, int32_t size);
  virtual bool FlushPrefs(const ZVString& db);

  // Integer entries into a signed integer.
  bool GetPref(const ZVString& db, const ZVPrefEntry* entry, int32_t& value);

 protected:
  static ZVPrefsManager* _sgpPrefsManager;
};

// One open database: its name (also the file name) and its top element
// "Root", which holds the file's document element and belongs to the entry.
struct ZVGenericPrefsDatabaseEntry {
  ZVString name;
  ZvXml::ElementTag* root = nullptr;
};

class ZVGenericPrefsManager : public ZVPrefsManager {
 public:
  // The installed manager, creating a ZVGenericPrefsManager first when none
  // is installed.
  static ZVPrefsManager* Instance();

  ZVGenericPrefsManager() = default;
  // Flushes and frees every database.
  ~ZVGenericPrefsManager() override;

  using ZVPrefsManager::GetPref;
  using ZVPrefsManager::SetPref;
  bool SetPref(const ZVString& db, const ZVPrefEntry* entry, const char* value, int32_t size) override;
  bool GetPref(const ZVString& db, const ZVPrefEntry* entry, char* buffer, int32_t size) override;
  // Writes a temporary file and renames it over the database, so a failed
  // write never leaves a truncated file. A file whose document element is
  // not "DataGroups" is left alone (false).
  bool FlushPrefs(const ZVString& db) override;

  // The database's "Root", loading it on first use.
  ZvXml::ElementTag* GetDataBaseRoot(const ZVString& db);
  void DeleteDataBases();

 private:
  RWTValOrderedVector<ZVGenericPrefsDatabaseEntry*> databases_;
};
