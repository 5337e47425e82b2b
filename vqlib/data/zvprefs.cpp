// Preference databases over XML files.

#include "zvprefs.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvxml.h"
#include "zvxmlparser.h"

namespace {

// Element below each root that holds the entries. With another name here, entries in existing
// files would not be found and FlushPrefs would refuse to replace those files.
const char kDocumentName[] = "DataGroups";

// Unlocks the XML lookups for one set and restores the caller's mode.
class UnlockedLookups {
 public:
  // The mode is shared by all users of ZvXml, hence the destructor puts it back however the scope
  // is left.
  UnlockedLookups() : saved_(ZvXml::GetLockMode()) { ZvXml::SetLockMode(0); }
  ~UnlockedLookups() { ZvXml::SetLockMode(saved_); }

 private:
  ZvXml::LockMode saved_;
};

// Takes 0 to 15 only: 9 gives "9" and 10 gives "A".
char HexDigit(unsigned v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }

// "0"-"9" count their value, anything else its code minus 55 ("A" is 10).
unsigned HexValue(ZVChar c) { return c >= '0' && c <= '9' ? c - '0' : static_cast<unsigned>(c) - 55u; }

// Base-10 with leading blanks and a sign; saturates instead of overflowing.
int32_t DecimalValue(const ZVString& text) {
  int32_t i = 0;
  const int32_t n = text.length();
  while (i < n && (text.charAt(i) == ' ' || (text.charAt(i) >= '\t' && text.charAt(i) <= '\r'))) ++i;
  bool negative = false;
  if (i < n && (text.charAt(i) == '+' || text.charAt(i) == '-')) negative = text.charAt(i++) == '-';
  int64_t v = 0;
  for (; i < n && text.charAt(i) >= '0' && text.charAt(i) <= '9'; ++i) {
    v = v * 10 + (text.charAt(i) - '0');
    // Capped one above INT32_MAX so that "-2147483648" is still read exactly; a positive value is
    // cut by one at the end.
    if (v > INT64_C(0x80000000)) v = INT64_C(0x80000000);
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

// An entry's name becomes an element name; one the reader would refuse
// would make the whole file unreadable at the next start.
bool IsXmlName(const char* name) {
  auto start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; };
  if (!name || !start(*name)) return false;
  for (++name; *name; ++name) {
    // Digits, dots and hyphens may follow the first character but not lead: "a-1" passes and "1a"
    // does not.
    if (!start(*name) && !(*name >= '0' && *name <= '9') && *name != '.' && *name != '-') return false;
  }
  return true;
}

std::string Printable(const ZVString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i));
  return out;
}

}  // namespace

// ---- ZVPrefsManager

ZVPrefsManager* ZVPrefsManager::_sgpPrefsManager = nullptr;

ZVPrefsManager* ZVPrefsManager::Instance() {
  if (!_sgpPrefsManager) _sgpPrefsManager = new ZVPrefsManager;
  return _sgpPrefsManager;
}

// Takes ownership of the new manager and deletes the old one. Passing the current manager must
// change nothing, or it would be deleted and stay installed.
void ZVPrefsManager::SetInstance(ZVPrefsManager* manager) {
  if (manager == _sgpPrefsManager) return;
  delete _sgpPrefsManager;
  _sgpPrefsManager = manager;
}

void ZVPrefsManager::DeleteInstance() { SetInstance(nullptr); }

bool ZVPrefsManager::SetPref(const ZVString& db, const ZVPrefEntry* entry, int32_t value) {
  // The number itself travels in the pointer, not its address; the size is a tag that tells the
  // receiver how to read the pointer.
  return SetPref(db, entry, reinterpret_cast<const char*>(static_cast<intptr_t>(value)), kZVPrefSizeInteger);
}

bool ZVPrefsManager::SetPref(const ZVString& db, const ZVPrefEntry* entry, const char* value) {
  return SetPref(db, entry, value, kZVPrefSizeText);
}

bool ZVPrefsManager::SetPref(const ZVString& db, const ZVPrefEntry* entry, const ZVString& value) {
  // Here the pointer is the address of a ZVString object, marked as such by the tag.
  return SetPref(db, entry, reinterpret_cast<const char*>(&value), kZVPrefSizeZVString);
}

// The base manager has no store, so it refuses each value set or asked for.
bool ZVPrefsManager::SetPref(const ZVString&, const ZVPrefEntry*, const char*, int32_t) { return false; }

bool ZVPrefsManager::GetPref(const ZVString& db, const ZVPrefEntry* entry, char* buffer) {
  // No length is passed in, so the buffer must hold kZVPrefTextBufferSize bytes.
  return GetPref(db, entry, buffer, kZVPrefTextBufferSize);
}

bool ZVPrefsManager::GetPref(const ZVString& db, const ZVPrefEntry* entry, uint32_t& value) {
  // Unlike SetPref, the integer goes by address here, since the result is written through it.
  return GetPref(db, entry, reinterpret_cast<char*>(&value), kZVPrefSizeInteger);
}

bool ZVPrefsManager::GetPref(const ZVString& db, const ZVPrefEntry* entry, int32_t& value) {
  return GetPref(db, entry, reinterpret_cast<char*>(&value), kZVPrefSizeInteger);
}

bool ZVPrefsManager::GetPref(const ZVString& db, const ZVPrefEntry* entry, ZVString& value) {
  return GetPref(db, entry, reinterpret_cast<char*>(&value), kZVPrefSizeZVString);
}

bool ZVPrefsManager::GetPref(const ZVString&, const ZVPrefEntry*, char*, int32_t) { return false; }

bool ZVPrefsManager::FlushPrefs(const ZVString&) { return true; }

// ---- ZVGenericPrefsManager

ZVPrefsManager* ZVGenericPrefsManager::Instance() {
  // A manager installed earlier is returned as it is, whatever its kind, so this call must come
  // before the base Instance() for a generic one to be created.
  if (!_sgpPrefsManager) _sgpPrefsManager = new ZVGenericPrefsManager;
  return _sgpPrefsManager;
}

ZVGenericPrefsManager::~ZVGenericPrefsManager() { DeleteDataBases(); }

void ZVGenericPrefsManager::DeleteDataBases() {
  for (ZVGenericPrefsDatabaseEntry* entry : databases_) {
    FlushPrefs(entry->name);
    delete entry->root;
    entry->root = nullptr;
    delete entry;
  }
  databases_.clear();
}

// The database name is also the path of its file. The file is read on first use only; after that
// the tree in memory answers, and changes made to the file by others are not seen. The entry keeps
// ownership of the root.
ZvXml::ElementTag* ZVGenericPrefsManager::GetDataBaseRoot(const ZVString& db) {
  for (ZVGenericPrefsDatabaseEntry* entry : databases_) {
    if (entry->name == db) return entry->root;
  }
  auto* entry = new ZVGenericPrefsDatabaseEntry;
  entry->name = db;
  entry->root = new ZvXml::ElementTag(ZVString("Root"));
  // A missing or broken file leaves the database empty. Missing is the
  // usual state before the first write and no fault; the reader logs why a
  // file that is there cannot be read.
  if (ZVLinuxCanOpenForReading(db)) ParseXmlFile(db, entry->root);
  // Listed even when the file was missing or could not be read, so later calls do not try it
  // again.
  databases_.append(entry);
  return entry->root;
}

// Turns the value into text according to the entry's type and stores it in the tree; nothing
// reaches the file before FlushPrefs. The size tag is checked so that a pointer is not read as the
// wrong kind.
bool ZVGenericPrefsManager::SetPref(const ZVString& db, const ZVPrefEntry* entry, const char* value, int32_t size) {
  if (!entry || !IsXmlName(entry->name)) return false;
  UnlockedLookups unlocked;
  ZvXml::ElementTag* root = GetDataBaseRoot(db);
  if (!root) return false;

  ZVString text;
  switch (entry->type) {
    case kZVPrefBytes: {
      if (size == kZVPrefSizeInteger || size == kZVPrefSizeZVString || !value) return false;
      // The entry's own size sets how much is read, so value must point to at least that many
      // bytes.
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(value);
      for (int32_t i = 0; i < entry->size; ++i) {
        // High half first, the order GetPref expects: the byte 63 becomes "3F".
        text.append(HexDigit(bytes[i] >> 4));
        text.append(HexDigit(bytes[i] & 0x0F));
      }
      break;
    }
    case kZVPrefInteger: {
      if (size == kZVPrefSizeText || size == kZVPrefSizeZVString) return false;
      char digits[16];
      // The value was packed into the pointer by the integer form of SetPref; 16 characters leave
      // room for the longest result, "-2147483648", and its terminator.
      std::snprintf(digits, sizeof digits, "%d", static_cast<int32_t>(reinterpret_cast<intptr_t>(value)));
      text = digits;
      break;
    }
    case kZVPrefCString:
    case kZVPrefZVString: {
      if (size == kZVPrefSizeInteger) return false;
      // A size of 0 or more is the entry's own, as GetPref passes it when storing a default; for a
      // kZVPrefZVString entry the default is then the address of a ZVString, not of characters.
      const bool isObject = size == kZVPrefSizeZVString || (size >= 0 && entry->type == kZVPrefZVString);
      if (isObject) {
        if (value) text = *reinterpret_cast<const ZVString*>(value);
      } else {
        text = value ? value : "";
      }
      break;
    }
    default:
      return false;
  }

  ZvXml::Element* element = (*root)(kDocumentName, 0)->operator()(entry->name, 0);
  // A failed lookup shows through IsNull on the returned element, not as a null pointer.
  if (element->IsNull()) return false;
  element->SetValue(text);
  return true;
}

bool ZVGenericPrefsManager::GetPref(const ZVString& db, const ZVPrefEntry* entry, char* buffer, int32_t size) {
  if (!entry || !IsXmlName(entry->name) || !buffer) return false;
  ZvXml::ElementTag* root = GetDataBaseRoot(db);
  if (!root) return false;

  ZvXml::Element* element = (*root)(kDocumentName, 0)->operator()(entry->name, 0);
  if (element->IsNull()) {
    // An entry not yet stored takes its default first and is then looked up again, so reading a
    // preference can add to the tree and a later flush will write it.
    SetPref(db, entry, reinterpret_cast<const char*>(entry->defaultValue), entry->size);
    element = (*root)(kDocumentName, 0)->operator()(entry->name, 0);
  }
  const ZVString& text = static_cast<const ZVString&>(element->GetValue());

  switch (entry->type) {
    case kZVPrefBytes: {
      // Negative sizes are tags for other kinds of value; bytes need a real buffer length.
      if (size < 0) return false;
      // Never more bytes than the entry has or the buffer holds; a stray
      // odd digit at the end is ignored.
      const int32_t room = entry->size < size ? entry->size : size;
      unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer);
      // With the text "3F0" and room for 4, only the first byte is set, to 3 * 16 + 15 = 63; the
      // others keep what the buffer held.
      for (int32_t i = 0; i < room && 2 * i + 1 < text.length(); ++i) {
        bytes[i] = static_cast<unsigned char>((HexValue(text.charAt(2 * i)) << 4) + HexValue(text.charAt(2 * i + 1)));
      }
      return true;
    }
    case kZVPrefInteger: {
      // Either the integer tag or a buffer with room for the four bytes copied below.
      if (size != kZVPrefSizeInteger && size < 4) return false;
      const int32_t v = DecimalValue(text);
      // Copied bytewise because a character buffer need not be aligned for an integer.
      std::memcpy(buffer, &v, sizeof v);
      return true;
    }
    case kZVPrefCString:
    case kZVPrefZVString:
      // The tag decides the form of the result, so both string types can be read as a ZVString or
      // as characters.
      if (size == kZVPrefSizeZVString) {
        *reinterpret_cast<ZVString*>(buffer) = text;
        return true;
      }
      if (size <= 0) return false;
      text.copyTo(buffer, size);  // cut to the buffer
      return true;
    default:
      return false;
  }
}

// Writes the whole DataGroups element to a temporary file and then renames it over the database,
// so that a failure on the way leaves the earlier file in place.
bool ZVGenericPrefsManager::FlushPrefs(const ZVString& db) {
  if (db.length() == 0) return false;
  ZvXml::ElementTag* root = GetDataBaseRoot(db);
  if (!root) return false;

  // Some other document was read from this file: keep it rather than
  // replace it with the preferences alone.
  if (ZvXml::ElementList* children = root->GetChildren()) {
    for (ZvXml::Element* child : *children) {
      if (!(child->GetName() == kDocumentName)) {
        WriteErrLog("Preferences file %s holds no DataGroups, not written\r\n", Printable(db).c_str());
        return false;
      }
    }
  }

  std::ostringstream text;
  {
    obstream out(text);
    ZvXml::Element* groups = root->GetChild(kDocumentName, 0);
    if (groups->IsNull()) {
      // With no entries yet an empty DataGroups element is written, so the flush still produces a
      // readable document.
      ZvXml::ElementTag empty{ZVString(kDocumentName)};
      if (SerializeXMLTree(&empty, out, 0) != 0) return false;
    } else if (SerializeXMLTree(groups, out, 0) != 0) {
      return false;
    }
  }
  const std::string bytes = text.str();

  ZVFileSystem* fs = ZVFileSystem::Instance();
  // The temporary name is the database path with a suffix, which keeps both in one directory for
  // the rename.
  ZVString temporary(db);
  temporary.append(".tmp");
  const int32_t handle = fs->Create(temporary, 0);
  if (handle < 0) return false;
  // A short write counts as a failure, not just an error result.
  const bool written = fs->Write(handle, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                       static_cast<int32_t>(bytes.size());
  // Closed even after a failed write, and before the file is renamed or deleted; a failing close
  // also keeps the new file from being used.
  const bool closed = fs->Close(handle) == 0;
  if (!written || !closed || fs->Rename(temporary, db) != 0) {
    fs->Delete(temporary);
    return false;
  }
  return true;
}
