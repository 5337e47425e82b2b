// The file system over POSIX descriptors: name mapping, the three-folder
// lookup, file searches and the path helpers.
#include "zvfilesystem.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <set>

#include "zverror.h"
#include "zvlinuxglobals.h"
#include "zvstring.h"

namespace {

using Units = std::u16string;

// Copies the string out unit by unit, so the helpers below can search, cut and rewrite a name
// without caring whether it holds 8-bit or wide characters. The width is lost here, which is why
// callers pass isWide() along separately to Narrow and Assign.
Units ToUnits(const ZVString& s) {
  Units u;
  u.reserve(static_cast<size_t>(s.length()));
  for (int32_t i = 0; i < s.length(); ++i) u.push_back(static_cast<char16_t>(s.charAt(i)));
  return u;
}

// Stores units into a string of the given kind (8-bit when every unit fits).
void Assign(ZVString* out, const Units& u, bool wide) {
  if (!out) return;
  if (wide) {
    std::vector<unsigned short> buf(u.begin(), u.end());
    // copyFrom gets only a pointer and no length, so the buffer must carry its own terminating
    // zero.
    buf.push_back(0);
    out->copyFrom(buf.data());
    return;
  }
  // Each unit is cut to its low byte, so the 8-bit branch is right only for units that came from
  // an 8-bit string.
  std::string bytes(u.begin(), u.end());
  out->copyFrom(reinterpret_cast<const unsigned char*>(bytes.c_str()));
}

// Native names are 8-bit: 8-bit strings give their bytes, wide ones UTF-8.
std::string Narrow(const Units& u, bool wide = true) {
  std::string s;
  for (char16_t c : u) {
    const uint32_t v = c;
    if (!wide || v < 0x80) {
      s += static_cast<char>(v);
    } else if (v < 0x800) {
      s += static_cast<char>(0xC0 | (v >> 6));
      s += static_cast<char>(0x80 | (v & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (v >> 12));
      s += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (v & 0x3F));
    }
  }
  return s;
}

char16_t LowerASCII(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
char16_t UpperASCII(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// Turns a game name into its spelling on disk: ASCII letters to lower case, backslashes to
// slashes, so "SAVE\A.SAV" gives "save/a.sav". The test for script files searches the lowered
// copy, so ".GMP" counts too, and it matches anywhere in the name. "Maps\Foo.GMP" thus gives
// "Maps/Foo.GMP", with its folder's capitals kept as well.
Units MapName(const Units& name) {
  Units lowered = name;
  for (char16_t& c : lowered) c = LowerASCII(c);
  // Script files keep their case.
  Units mapped = (lowered.size() > 3 && lowered.find(u".gmp") != Units::npos) ? name : lowered;
  for (char16_t& c : mapped) {
    if (c == u'\\') c = u'/';
  }
  return mapped;
}

std::string Folder(const char* folder);

// How many leading units of a name keep their spelling. A full path into the
// home or data folder (as searches return them) keeps the folder and the rest
// is mapped as a game name; any other native absolute path keeps its folders,
// so a user's own full path is found, and only its file name is mapped.
// Game names (Windows conventions, relative) keep nothing.
size_t KeptUnits(const Units& u, const Units& slashed, bool wide) {
  const std::string full = Narrow(slashed, wide);
  for (const char* folder : {pLinuxHomeDirectory, pLinuxDataDirectory}) {
    const std::string f = Folder(folder);
    // Folder() ends its result in a slash, so a home of "/home/u/g" does not match a name under
    // "/home/u/g2". The size test keeps a bare "/" from claiming each absolute name.
    if (f.size() > 1 && f[0] == '/' && full.compare(0, f.size(), f) == 0) {
      size_t units = 0, bytes = 0;  // units that make up the folder's bytes
      // The folder's length is in bytes but the result must be in units, and one wide unit can
      // take up to three bytes. A folder of 4 bytes with one two-byte letter between its slashes
      // counts 1, 3, 4 and gives 3 units.
      while (bytes < f.size() && units < u.size()) {
        bytes += Narrow(slashed.substr(units, 1), wide).size();
        ++units;
      }
      return units;
    }
  }
  // Only a leading forward slash marks a native absolute path. "/mnt/Big/A.SAV" keeps 9 units and
  // becomes "/mnt/Big/a.sav", while "\SAVE\A.SAV" keeps none and becomes "/save/a.sav".
  if (!u.empty() && u[0] == u'/') return u.find_last_of(u"/\\") + 1;
  return 0;
}

Units MapFullName(const ZVString& name) {
  const Units u = ToUnits(name);
  Units slashed = u;
  for (char16_t& c : slashed) {
    if (c == u'\\') c = u'/';
  }
  const size_t keep = KeptUnits(u, slashed, name.isWide());
  // The two strings differ only in their separators and have equal length, so one index cuts both.
  // With home "/home/u/g", the name "/home/u/g/SAVE\A.SAV" keeps 10 units and gives
  // "/home/u/g/save/a.sav".
  return slashed.substr(0, keep) + MapName(u.substr(keep));
}

// The name the operations below hand to the system: mapped first, then turned into bytes. An empty
// name stays empty, and callers test for that.
std::string NativeName(const ZVString& name) { return Narrow(MapFullName(name), name.isWide()); }

// A full path as the caller spelt it, separators made native; empty for any
// other name. A user's own file, or one a search returned, may have
// capitals in its name that the mapped name has lost.
std::string GivenFullName(const ZVString& name) {
  Units slashed = ToUnits(name);
  for (char16_t& c : slashed) {
    if (c == u'\\') c = u'/';
  }
  if (slashed.empty() || slashed[0] != u'/') return std::string();
  return Narrow(slashed, name.isWide());
}

// Index of the first unit after the last slash, backslash or colon: 5 for "save/a.sav", 0 when
// there is no separator, and the full length when the path ends in one.
size_t NamePartStart(const Units& u) {
  const size_t at = u.find_last_of(u":/\\");
  return at == Units::npos ? 0 : at + 1;
}

// Gives the folder with exactly one slash added if it lacks one, so that it can serve as a prefix.
// Null or empty stays empty instead of turning into "/", the root.
std::string Folder(const char* folder) {
  std::string f = folder ? folder : "";
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// Looks at whole path parts, so "a/../b" and ".." match but "a..b" and "..." do not. The loop runs
// while start equals the size too, which ends it after the last part and covers an empty path.
bool HasDotDotPart(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// Where a writing operation may act for a native name: under the home folder
// only. Relative names go into the home folder; absolute names must already
// lie inside it. Empty for names that would leave it.
std::string WritablePath(const std::string& native) {
  // The save path takes precedence over the home directory as the writable root. If neither is
  // set, home is empty and the check below refuses the operation.
  const std::string home = Folder(pLinuxSavePath ? pLinuxSavePath : pLinuxHomeDirectory);
  // A ".." part has to be refused before the prefix test, because "/home/u/g/../x" begins with the
  // home folder and still points outside it.
  if (native.empty() || home.empty() || HasDotDotPart(native)) return std::string();
  if (native[0] == '/') {
    if (native.compare(0, home.size(), home) != 0) return std::string();
    return native;
  }
  return home + native;
}

bool CanOpenForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void LogTopic(uint32_t topic, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes a log line only when the topic's bit is set in the log level and the log is on, so a
// disabled topic costs no formatting. Text longer than the buffer is cut.
void LogTopic(uint32_t topic, const char* format, ...) {
  if (!(GLErrLogLevel & topic) || !GLErrLog_IsOn()) return;
  char text[kGLErrLogTextSize];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  // The finished text goes through "%s" because it may contain a file name: a percent sign in it
  // must not be read as a format again.
  WriteErrLog("%s", text);
}

// Keeps the low 31 bits so that a pointer prints as a non-negative %d. The value only helps to
// tell buffers apart in the log; it cannot be turned back into an address.
int PointerWord(const void* p) { return static_cast<int>(reinterpret_cast<uintptr_t>(p) & 0x7FFFFFFF); }

}  // namespace

// Returns the first readable candidate, home before data, so a file in the home folder hides the
// one of the same name in the data folder. The name must already be mapped, since no case is
// changed here. Empty means nothing was found.
std::string ZVLinuxFindFile(const char* nativeName) {
  if (!nativeName || !*nativeName) return std::string();
  const std::string name = nativeName;
  for (const char* folder : {pLinuxHomeDirectory, pLinuxDataDirectory}) {
    if (!folder) continue;
    const std::string path = std::string(folder) + "/" + name;
    if (CanOpenForReading(path)) return path;
  }
  // Last comes the name as it stands: relative to the working directory, or an absolute path,
  // which the folder loop above could only try as a suffix.
  return CanOpenForReading(name) ? name : std::string();
}

// Tests the mapped name only, without the fallback to the caller's own spelling that Open has.
bool ZVLinuxCanOpenForReading(const ZVString& name) {
  const std::string native = NativeName(name);
  return !native.empty() && !ZVLinuxFindFile(native.c_str()).empty();
}

// ---- Singleton -------------------------------------------------------------------

ZVFileSystem* ZVFileSystem::_gFileSystem = nullptr;

ZVFileSystem* ZVFileSystem::Instance() {
  // The base class cannot create an instance itself. ZVLinuxFileSystem::Instance or SetInstance
  // must have run before this call.
  if (!_gFileSystem) fatal("Platform specific file system was not instanced first.");
  return _gFileSystem;
}

void ZVFileSystem::SetInstance(ZVFileSystem* fs) {
  // The class owns the instance and deletes the old one when it is replaced. Setting the current
  // one again must return early, or the object would be deleted and then kept.
  if (_gFileSystem == fs) return;
  delete _gFileSystem;
  _gFileSystem = fs;
}

void ZVFileSystem::DeleteInstance() {
  delete _gFileSystem;
  _gFileSystem = nullptr;
}

// Existence means that Open succeeds for reading, so the home, data and working directory lookup
// applies, and a file without read permission counts as absent.
int32_t ZVFileSystem::FileExists(const ZVString& name) {
  const int32_t fd = Open(name, 0);
  if (fd < 0) return 0;
  Close(fd);
  return 1;
}

ZVFileSystem* ZVLinuxFileSystem::Instance() {
  // Created on first use and stored in the base class pointer, so ZVFileSystem::Instance finds it
  // afterwards. An instance set earlier is returned unchanged.
  if (!_gFileSystem) _gFileSystem = new ZVLinuxFileSystem();
  return _gFileSystem;
}

void ZVLinuxFileSystem::SetInstance(ZVFileSystem* fs) { ZVFileSystem::SetInstance(fs); }
void ZVLinuxFileSystem::DeleteInstance() { ZVFileSystem::DeleteInstance(); }

// ---- Files -------------------------------------------------------------------------

int32_t ZVLinuxFileSystem::Open(const ZVString& name, int32_t mode) {
  const std::string native = NativeName(name);
  if (native.empty()) {
    LogTopic(GLERRLOG_FILE_ERRORS, "Empty file name passed to Open\r\n");
    return -1;
  }
  // Truncating is writing, whatever the low byte says.
  const bool truncate = (mode & kZVFileModeTruncate) != 0;
  // A low byte of 0 means reading; another value means writing. The choice also decides the
  // lookup: reading searches several folders, writing goes to the home folder alone.
  const bool writing = (mode & 0xFF) != 0 || truncate;
  int fd = -1;
  if (writing) {
    // Files are changed only under the home folder.
    const std::string path = WritablePath(native);
    // Without O_CREAT a missing file is an error here, and Create is the way to make one. A file
    // that exists only in the data folder is therefore not found for writing.
    if (!path.empty()) fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (truncate ? O_TRUNC : 0));
  } else {
    std::string path = ZVLinuxFindFile(native.c_str());
    if (path.empty()) {
      // Not under its mapped name: a full path is tried as it was given.
      const std::string given = GivenFullName(name);
      // The second attempt is skipped when the given spelling equals the mapped one, as that
      // lookup has just failed.
      if (!given.empty() && given != native && CanOpenForReading(given)) path = given;
    }
    if (!path.empty()) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    LogTopic(GLERRLOG_FILE_ERRORS, "Error opening '%s' (error: %d)\r\n", native.c_str(), fd);
    return -1;
  }
  LogTopic(GLERRLOG_FILE_TRACE, "Opened '%s' (fd=%d)\r\n", native.c_str(), fd);
  return fd;
}

// The second parameter is ignored. An existing file is emptied, and the descriptor can both read
// and write. Missing parent folders are not created, so MakeDir has to come first.
int32_t ZVLinuxFileSystem::Create(const ZVString& name, int32_t) {
  const std::string native = NativeName(name);
  if (native.empty()) {
    LogTopic(GLERRLOG_FILE_ERRORS, "Empty file name passed to Create\r\n");
    return -1;
  }
  const std::string path = WritablePath(native);
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ZV_LINUX_PREFIX("Create");
    std::printf("Error creating '%s' (error: %d)\r\n", native.c_str(), fd);
    LogTopic(GLERRLOG_FILE_ERRORS, "Error creating '%s' (error: %d)\r\n", native.c_str(), fd);
    return -1;
  }
  LogTopic(GLERRLOG_FILE_TRACE, "Created '%s' (fd=%d)\r\n", native.c_str(), fd);
  return fd;
}

// Returns 0 on success and -1 on failure. A name that leads outside the home folder fails before
// the disk is touched.
int32_t ZVLinuxFileSystem::Delete(const ZVString& name) {
  const std::string path = WritablePath(NativeName(name));
  if (path.empty()) return -1;
  return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

// Both names must resolve inside the home folder. As with POSIX rename, an existing file under the
// new name is replaced.
int32_t ZVLinuxFileSystem::Rename(const ZVString& oldName, const ZVString& newName) {
  const std::string from = WritablePath(NativeName(oldName));
  const std::string to = WritablePath(NativeName(newName));
  if (from.empty() || to.empty()) return -1;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

// The folder is open to its owner only. Just the last part of the path is created, and a folder
// that already exists gives -1.
int32_t ZVLinuxFileSystem::MakeDir(const ZVString& name) {
  const std::string path = WritablePath(NativeName(name));
  if (path.empty()) return -1;
  return ::mkdir(path.c_str(), 0700) == 0 ? 0 : -1;
}

int32_t ZVLinuxFileSystem::Close(int32_t handle) {
  const int result = ::close(handle);
  if (result != 0) {
    if (GLErrLog_IsOn()) WriteErrLog("Error closing file, %d, (%d)\r\n", handle, result);
    return -1;
  }
  LogTopic(GLERRLOG_FILE_TRACE, "Closed, %d\r\n", handle);
  return 0;
}

int32_t ZVLinuxFileSystem::Read(int32_t handle, void* buffer, int32_t count) {
  ssize_t result = -1;
  // A zero count succeeds before the handle or buffer is looked at. A negative count or a null
  // buffer leaves result at -1 and ends in the error branch.
  if (count == 0) return 0;
  if (count > 0 && buffer) {
    do {
      result = ::read(handle, buffer, static_cast<size_t>(count));
    } while (result < 0 && errno == EINTR);
  }
  if (result < 0) {
    LogTopic(GLERRLOG_FILE_ERRORS, "Error reading from file, ref = %d, buff = %d, size = %d, (%d)\r\n",
             handle, PointerWord(buffer), count, static_cast<int>(result));
    return -1;
  }
  return static_cast<int32_t>(result);
}

int32_t ZVLinuxFileSystem::Write(int32_t handle, const void* buffer, int32_t count) {
  int32_t written = 0;
  int32_t result = 0;
  if (count < 0 || (count > 0 && !buffer)) {
    result = -1;
  } else {
    const char* p = static_cast<const char*>(buffer);
    // write may accept only part of the data, so the loop goes on from p + written until all is
    // out or an error stops it.
    while (written < count) {
      const ssize_t n = ::write(handle, p + written, static_cast<size_t>(count - written));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<int32_t>(n);
    }
    // Bytes already on disk are reported even if a later write fails: 60 of 100 returns 60, and -1
    // means none were written. Callers must compare the result with count, not just test for a
    // negative value.
    result = (written == 0 && count > 0) ? -1 : written;
  }
  if (result < 0 || result < count) {
    ZV_LINUX_PREFIX("Write");
    std::printf("Error writing to file, ref = %d, buff = 0x%08x, size = %d, (%d)\r\n", handle,
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(buffer)), count, result);
    LogTopic(GLERRLOG_FILE_ERRORS, "Error writing to file, ref = %d, buff = %d, size = %d, (%d)\r\n",
             handle, PointerWord(buffer), count, result);
  } else {
    LogTopic(GLERRLOG_WRITE_TRACE, "Write to file, ref = %d, buff = %d, size = %d, (%d)\r\n", handle,
             PointerWord(buffer), count, result);
  }
  return result;
}

int32_t ZVLinuxFileSystem::Seek(int32_t handle, int32_t offset, int32_t origin) {
  // An origin that is neither current nor end counts as the start of the file.
  const int whence = origin == kZVSeekCurrent ? SEEK_CUR : origin == kZVSeekEnd ? SEEK_END : SEEK_SET;
  const off_t pos = ::lseek(handle, offset, whence);
  // Positions are returned in 32 bits, so one beyond INT32_MAX is reported as an error instead of
  // being cut to a wrong number.
  if (pos < 0 || pos > INT32_MAX) return -1;
  return static_cast<int32_t>(pos);
}

int32_t ZVLinuxFileSystem::Size(int32_t handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0 || st.st_size > INT32_MAX) {
    LogTopic(GLERRLOG_FILE_ERRORS, "Error getting file size, ref = %d, (%d)\r\n", handle, -1);
    return -1;
  }
  return static_cast<int32_t>(st.st_size);
}

int32_t ZVLinuxFileSystem::SetEOF(int32_t handle) {
  // Seeking by 0 from the current position reads it without moving. The file then ends there: it
  // is cut if it was longer and filled with zeros if it was shorter.
  const off_t pos = ::lseek(handle, 0, SEEK_CUR);
  if (pos < 0) return -1;
  return ::ftruncate(handle, pos) == 0 ? 0 : -1;
}

int32_t ZVLinuxFileSystem::GetFileAttrib(const ZVString&) {
  ZV_LINUX_STUB("GetFileAttrib");
  return 0;
}

int32_t ZVLinuxFileSystem::SetFileAttrib(const ZVString&, int32_t) {
  ZV_LINUX_STUB("SetFileAttrib");
  return 0;
}

int32_t ZVLinuxFileSystem::GetDefDir(ZVString*) {
  ZV_LINUX_STUB("GetDefDir");
  return 0;
}

int32_t ZVLinuxFileSystem::SetDefDir(const ZVString&) { return 0; }

void ZVLinuxFileSystem::GetApplicationPath(ZVString* out) {
  if (out) out->copyFrom("./");
}

int32_t ZVLinuxFileSystem::DiskFreeSpace(const ZVString&) {
  ZV_LINUX_STUB("DiskFreeSpace");
  return 0;
}

int32_t ZVLinuxFileSystem::GetDriveAttrib(const ZVString&) {
  ZV_LINUX_STUB("GetDriveAttrib");
  return 0;
}

int32_t ZVLinuxFileSystem::GetFileIOSpeed(const ZVString&) {
  ZV_LINUX_STUB("GetFileIOSpeed");
  return 0;
}

int32_t ZVLinuxFileSystem::IsValidName(const ZVString&) {
  ZV_LINUX_STUB("IsValidName");
  return 1;
}

int32_t ZVLinuxFileSystem::ExpandPath(const ZVString& name, ZVString* out) {
  // Nothing is expanded; the name is copied unchanged. The pointer test avoids copying a string
  // onto itself when the caller passes the same object twice.
  if (out && out != &name) out->copyFrom(name);
  return 0;
}

ZVString* ZVLinuxFileSystem::PCToNativeFilename(const ZVString& name, ZVString* out) {
  // Used when the caller gives no output string. The result then lasts only until the next such
  // call, which overwrites it.
  static ZVString shared;
  if (!out) out = &shared;
  Assign(out, MapFullName(name), name.isWide());
  return out;
}

// ---- Searches ------------------------------------------------------------------------

int32_t ZVLinuxFileSystem::FileSearchInit(const ZVString& pattern, int32_t, ZVFileSearchData** search) {
  if (!search) {
    ZV_LINUX_PREFIX("FileSearchInit");
    std::printf("nowhere to store search!\n");
    return 0;
  }
  Units upper = ToUnits(pattern);
  Units lower = upper;
  for (char16_t& c : upper) c = IsSep(c) ? u'/' : UpperASCII(c);
  for (char16_t& c : lower) c = IsSep(c) ? u'/' : LowerASCII(c);
  auto* data = new ZVFileSearchData();
  *search = data;

  // Home before data, upper-case spelling before lower-case; a file that
  // both spellings match is listed once.
  std::set<std::string> seen;
  for (const char* folder : {pLinuxHomeDirectory, pLinuxDataDirectory}) {
    if (!folder) continue;
    for (const Units* spelling : {&upper, &lower}) {
      const std::string full = std::string(folder) + "/" + Narrow(*spelling, pattern.isWide());
      // Zeroed so that globfree below is given a valid structure even when glob fails.
      glob_t g{};
      if (::glob(full.c_str(), GLOB_NOSORT, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc; ++i) {
          // insert reports true only for a path not seen before. A pattern without letters, such
          // as "12*", has two equal spellings and would otherwise list its files twice. The same
          // file name in home and data gives two different paths, and both are listed.
          if (seen.insert(g.gl_pathv[i]).second) data->matches.emplace_back(g.gl_pathv[i]);
        }
      }
      ::globfree(&g);
    }
  }
  // Even with a result of 0 the search object has been created and handed over, so the caller
  // still has to pass it to FileSearchClose.
  return data->matches.empty() ? 0 : 1;
}

int32_t ZVLinuxFileSystem::FileSearchNext(ZVFileSearchData* search, ZVString* out) {
  if (!search || !out || search->position < 0 ||
      static_cast<size_t>(search->position) >= search->matches.size()) {
    return 0;
  }
  // Matches are full paths. Passed back to Open, they are recognised in KeptUnits by their folder
  // prefix, and GivenFullName covers capitals in the rest.
  out->copyFrom(search->matches[static_cast<size_t>(search->position)].c_str());
  ++search->position;
  return 1;
}

void ZVLinuxFileSystem::FileSearchClose(ZVFileSearchData* search) { delete search; }

int32_t ZVLinuxFileSystem::FileSearchMatch(ZVFileSearchData*, const ZVString&) {
  ZV_LINUX_STUB("FileSearchMatch");
  return 0;
}

int32_t ZVLinuxFileSystem::FileSearchAttrib(ZVFileSearchData*) { return 0; }

int32_t ZVLinuxFileSystem::FileSearchTime(ZVFileSearchData*) {
  ZV_LINUX_STUB("FileSearchTime");
  return 0;
}

int32_t ZVLinuxFileSystem::FileSearchLength(ZVFileSearchData*) {
  ZV_LINUX_STUB("FileSearchLength");
  return 0;
}

// ---- Path helpers ----------------------------------------------------------------------

void ZVLinuxFileSystem::GetName(const ZVString& path, ZVString* out) {
  const Units u = ToUnits(path);
  Assign(out, u.substr(NamePartStart(u)), path.isWide());
}

void ZVLinuxFileSystem::GetBaseName(const ZVString& path, ZVString* out) {
  const Units u = ToUnits(path);
  const Units name = u.substr(NamePartStart(u));
  // Cuts at the first dot, so "save/a.tar.gz" gives "a". Without a dot, find returns npos and
  // substr takes the whole name.
  Assign(out, name.substr(0, name.find(u'.')), path.isWide());
}

void ZVLinuxFileSystem::GetExt(const ZVString& path, ZVString* out) {
  const Units u = ToUnits(path);
  const Units name = u.substr(NamePartStart(u));
  const size_t dot = name.find(u'.');
  // Everything after the first dot, the counterpart of GetBaseName: "a.tar.gz" gives "tar.gz". The
  // npos case needs its own branch because npos + 1 wraps to 0 and would return the whole name.
  Assign(out, dot == Units::npos ? Units() : name.substr(dot + 1), path.isWide());
}

void ZVLinuxFileSystem::GetDir(const ZVString& path, ZVString* out) {
  const Units u = ToUnits(path);
  const size_t start = NamePartStart(u);
  // Stays 0 when the path has no separator, so a bare name gives an empty folder. For "save/x.sav"
  // start is 5 and 4 units remain, "save".
  size_t keep = 0;
  if (start == 1) {
    keep = 1;  // "/name" gives "/"
  } else if (start > 1) {
    // "./name" and "a/name" keep their slash; longer folders drop it.
    keep = (u.size() > 1 && u[1] == u'/' && start < 4) ? start : start - 1;
  }
  Assign(out, u.substr(0, keep), path.isWide());
}

void ZVLinuxFileSystem::SetName(ZVString& path, const ZVString& name) {
  Units u = ToUnits(path);
  const Units n = ToUnits(name);
  // The existing path is taken as a folder and nothing is removed from it: "save" with "old/x.sav"
  // gives "save/x.sav". An empty path gets no slash, which would otherwise make the name absolute.
  if (u.size() > 1) {
    const bool endsWithSep = IsSep(u.back());
    const bool driveLike = u.size() == 2 && IsSep(u[1]);
    if (!endsWithSep && !driveLike) u += u'/';
  }
  u += n.substr(NamePartStart(n));
  Assign(&path, u, path.isWide() || name.isWide());
}

void ZVLinuxFileSystem::SetDir(ZVString& path, const ZVString& folder, int32_t force) {
  if (!force) {
    const Units u = ToUnits(path);
    // Without force, a path that already names a folder or drive is left as it is; only a bare
    // name receives the folder.
    if (u.find_first_of(u"/:\\") != Units::npos) return;
  }
  // The old path must be saved before it is overwritten. SetName then takes just its name part, so
  // "a/x.sav" moved to "save" gives "save/x.sav".
  ZVString old(path);
  path.copyFrom(folder);
  SetName(path, old);
}

int32_t ZVLinuxFileSystem::SetExt(ZVString& path, const ZVString& ext, int32_t replace) {
  Units u = ToUnits(path);
  size_t dot = Units::npos;
  // Searches backwards for the last dot within the name part, unlike GetExt, which splits at the
  // first: "a.tar.gz" with "bak" gives "a.tar.bak". The separator check keeps the dot in "a.b/c"
  // from counting. Stopping at i = 1 leaves out a dot at index 0, so ".cfg" becomes ".cfg.bak".
  for (size_t i = u.size(); i > 1; --i) {
    const char16_t c = u[i - 1];
    if (IsSep(c)) break;
    if (c == u'.') {
      dot = i - 1;
      break;
    }
  }
  if (dot != Units::npos) {
    // Returns 0 with the path unchanged when an extension exists and replacing is not wanted;
    // otherwise the result is 1.
    if (!replace) return 0;
    u.resize(dot);
  }
  // The dot is added here, so ext must be passed without one.
  u += u'.';
  u += ToUnits(ext);
  Assign(&path, u, path.isWide() || ext.isWide());
  return 1;
}
