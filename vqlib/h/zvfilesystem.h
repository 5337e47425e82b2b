#pragma once
// The file system: every file the game opens, creates or searches goes
// through the one object behind ZVFileSystem::Instance.
//
// Names from the game use Windows conventions (backslashes, any case). They
// are mapped to native names (lower case, "/") and looked up in the per-user
// home folder, then the data folder, then the current folder. Files are
// written only under the home folder: new files are created there, and
// writing operations refuse names that would leave it (".." parts, absolute
// names outside the home folder).
//
// Handles are plain descriptors owned by whoever opened them. Main thread
// only: the lookup buffer and the shared output string are not locked.

#include <cstdint>
#include <string>
#include <vector>

class ZVString;

// Open modes: any nonzero low byte opens for reading and writing, 0 for
// reading only; this bit additionally truncates.
constexpr int32_t kZVFileModeTruncate = 0x4000;
// Seek origins; any other value seeks from the start.
constexpr int32_t kZVSeekCurrent = 1;
constexpr int32_t kZVSeekEnd = 2;

// The state of one file search. Owned by the caller of FileSearchInit and
// freed with FileSearchClose.
class ZVFileSearchData {
 public:
  virtual ~ZVFileSearchData() { Clear(); }
  // Back to the first match, matches released.
  virtual void Clear() {
    position = 0;
    matches.clear();
  }

  uint32_t reserved = 0;           // unused on this platform
  int32_t position = 0;            // index of the next match to return
  std::vector<std::string> matches;  // full paths, each listed once
};

// The portable interface. Deleting the object only releases its memory.
class ZVFileSystem {
 public:
  // The installed object; a fatal stop when none is installed.
  static ZVFileSystem* Instance();
  // Deletes the installed object (if any) and installs the given one.
  static void SetInstance(ZVFileSystem* fs);
  static void DeleteInstance();

  virtual ~ZVFileSystem() = default;

  virtual int32_t Open(const ZVString& name, int32_t mode) = 0;
  // Creates or truncates the (mapped) name in the home folder, read-write.
  virtual int32_t Create(const ZVString& name, int32_t mode) = 0;
  virtual int32_t Delete(const ZVString& name) = 0;
  virtual int32_t GetFileAttrib(const ZVString& name) = 0;
  virtual int32_t SetFileAttrib(const ZVString& name, int32_t attrib) = 0;
  virtual int32_t Rename(const ZVString& oldName, const ZVString& newName) = 0;
  // 1 when the name can be opened for reading.
  virtual int32_t FileExists(const ZVString& name);
  virtual int32_t Close(int32_t handle) = 0;
  virtual int32_t Read(int32_t handle, void* buffer, int32_t count) = 0;
  virtual int32_t Write(int32_t handle, const void* buffer, int32_t count) = 0;
  // Returns the new position from the start, or -1.
  virtual int32_t Seek(int32_t handle, int32_t offset, int32_t origin) = 0;
  virtual int32_t Size(int32_t handle) = 0;
  // Ends the file at its current position.
  virtual int32_t SetEOF(int32_t handle) = 0;
  virtual int32_t MakeDir(const ZVString& name) = 0;
  virtual int32_t GetDefDir(ZVString* out) = 0;
  virtual int32_t SetDefDir(const ZVString& folder) = 0;
  virtual void GetApplicationPath(ZVString* out) = 0;
  virtual int32_t DiskFreeSpace(const ZVString& path) = 0;
  virtual int32_t GetDriveAttrib(const ZVString& path) = 0;
  virtual int32_t GetFileIOSpeed(const ZVString& path) = 0;
  virtual void FileSearchClose(ZVFileSearchData* search) = 0;
  // Stores a new search through 'search'; returns 1 when anything matched.
  virtual int32_t FileSearchInit(const ZVString& pattern, int32_t flags,
                                 ZVFileSearchData** search) = 0;
  virtual int32_t FileSearchMatch(ZVFileSearchData* search, const ZVString& name) = 0;
  // Copies the next full path into 'out' and returns 1; 0 at the end.
  virtual int32_t FileSearchNext(ZVFileSearchData* search, ZVString* out) = 0;
  virtual int32_t FileSearchAttrib(ZVFileSearchData* search) = 0;
  virtual int32_t FileSearchTime(ZVFileSearchData* search) = 0;
  virtual int32_t FileSearchLength(ZVFileSearchData* search) = 0;
  // Lower case (unless the name contains ".gmp"), backslashes to "/". The
  // home or data folder at the front of a full path keeps its spelling, and
  // another absolute path lower-cases only its file name. With no output the result goes to one shared string. Returns the output.
  virtual ZVString* PCToNativeFilename(const ZVString& name, ZVString* out) = 0;
  virtual int32_t ExpandPath(const ZVString& name, ZVString* out) = 0;
  virtual int32_t IsValidName(const ZVString& name) = 0;
  // Path splitting; the output is emptied first. The name part starts after
  // the last ":", "/" or "\\".
  virtual void GetDir(const ZVString& path, ZVString* out) = 0;
  virtual void GetBaseName(const ZVString& path, ZVString* out) = 0;  // up to the first "."
  virtual void GetExt(const ZVString& path, ZVString* out) = 0;       // after the first "."
  // Replaces or adds an extension; with replace 0 an existing one stays
  // and the result is 0.
  virtual int32_t SetExt(ZVString& path, const ZVString& ext, int32_t replace) = 0;
  virtual void GetName(const ZVString& path, ZVString* out) = 0;
  // Puts the path's name part into the folder (only when the path has no
  // folder part, unless forced).
  virtual void SetDir(ZVString& path, const ZVString& folder, int32_t force) = 0;
  // Appends the name part of 'name' to the path, with "/" between.
  virtual void SetName(ZVString& path, const ZVString& name) = 0;

 protected:
  static ZVFileSystem* _gFileSystem;
};

// The POSIX implementation over file descriptors.
class ZVLinuxFileSystem : public ZVFileSystem {
 public:
  // Returns the installed object, creating a ZVLinuxFileSystem when none is.
  static ZVFileSystem* Instance();
  static void SetInstance(ZVFileSystem* fs);
  static void DeleteInstance();

  int32_t Open(const ZVString& name, int32_t mode) override;
  int32_t Create(const ZVString& name, int32_t mode) override;
  int32_t Delete(const ZVString& name) override;
  int32_t GetFileAttrib(const ZVString& name) override;
  int32_t SetFileAttrib(const ZVString& name, int32_t attrib) override;
  int32_t Rename(const ZVString& oldName, const ZVString& newName) override;
  int32_t Close(int32_t handle) override;
  int32_t Read(int32_t handle, void* buffer, int32_t count) override;
  int32_t Write(int32_t handle, const void* buffer, int32_t count) override;
  int32_t Seek(int32_t handle, int32_t offset, int32_t origin) override;
  int32_t Size(int32_t handle) override;
  int32_t SetEOF(int32_t handle) override;
  int32_t MakeDir(const ZVString& name) override;
  int32_t GetDefDir(ZVString* out) override;
  int32_t SetDefDir(const ZVString& folder) override;
  void GetApplicationPath(ZVString* out) override;
  int32_t DiskFreeSpace(const ZVString& path) override;
  int32_t GetDriveAttrib(const ZVString& path) override;
  int32_t GetFileIOSpeed(const ZVString& path) override;
  void FileSearchClose(ZVFileSearchData* search) override;
  int32_t FileSearchInit(const ZVString& pattern, int32_t flags,
                         ZVFileSearchData** search) override;
  int32_t FileSearchMatch(ZVFileSearchData* search, const ZVString& name) override;
  int32_t FileSearchNext(ZVFileSearchData* search, ZVString* out) override;
  int32_t FileSearchAttrib(ZVFileSearchData* search) override;
  int32_t FileSearchTime(ZVFileSearchData* search) override;
  int32_t FileSearchLength(ZVFileSearchData* search) override;
  ZVString* PCToNativeFilename(const ZVString& name, ZVString* out) override;
  int32_t ExpandPath(const ZVString& name, ZVString* out) override;
  int32_t IsValidName(const ZVString& name) override;
  void GetDir(const ZVString& path, ZVString* out) override;
  void GetBaseName(const ZVString& path, ZVString* out) override;
  void GetExt(const ZVString& path, ZVString* out) override;
  int32_t SetExt(ZVString& path, const ZVString& ext, int32_t replace) override;
  void GetName(const ZVString& path, ZVString* out) override;
  void SetDir(ZVString& path, const ZVString& folder, int32_t force) override;
  void SetName(ZVString& path, const ZVString& name) override;
};

// The folder lookup for a native name: home folder, data folder, then the
// name itself. Returns the first path that opens for reading, or an empty
// string. Also used by the profile reading of the application object.
std::string ZVLinuxFindFile(const char* nativeName);
// Whether Open would find the name for reading, asked without a line in
// the log: for files that are often missing and then not a fault (the
// player's records and settings before they are first written).
bool ZVLinuxCanOpenForReading(const ZVString& name);
