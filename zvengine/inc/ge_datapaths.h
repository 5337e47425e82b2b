#pragma once
// The engine's data folders and the paths of data files inside them, a
// sorted list of data file names, the root of the XML game-data tree and
// the process-wide render device.
//
// The local data folder is "data" and the CD data folder empty from
// program start; the INI keywords and the command line change them. A
// path-building call given no output string writes into a shared result
// string (one for local, one for CD paths) that the next such call
// overwrites: copy it before building another. Start-up and the game
// thread only.

#include <cstdint>

#include "rw/tvordvec.h"
#include "zvstring.h"

class ZVRenderDevice;
namespace ZvXml {
class ElementTag;
}

// The file name without its own folder, placed in the local data folder;
// out null: the shared local result. Answers the string written.
ZVString& MakeLocalDataPath(const ZVString& name, ZVString* out = nullptr);
void SetLocalDataPath(const ZVString& folder);
const ZVString& GetLocalDataPath();
// As the local forms, with the CD data folder and its shared result.
ZVString& MakeCDDataPath(const ZVString& name, ZVString* out = nullptr);
void SetCDDataPath(const ZVString& folder);
const ZVString& GetCDDataPath();

struct GE_FilenameEntry {
  GE_FilenameEntry() = default;
  GE_FilenameEntry(const ZVString& name, int32_t attrib) : mName(name), mAttrib(attrib) {}
  ZVString mName;
  int32_t mAttrib = 0;  // the file search of this platform reports 0
};

class GE_FilenameList {
 public:
  GE_FilenameList() = default;
  virtual ~GE_FilenameList();
  GE_FilenameList(const GE_FilenameList&) = delete;
  GE_FilenameList& operator=(const GE_FilenameList&) = delete;

  virtual void Clear();
  virtual void Add(const ZVString& name, int32_t attrib);
  // Appends the full paths of the local data files matching pattern (home
  // folder first, then the data folder), then sorts the whole list by name
  // ignoring case. Always true.
  virtual bool ReadLocalDataDirectoryNames(const ZVString& pattern);

  int32_t GetCount() const;
  // An index outside the list is the caller's fault (it throws).
  const GE_FilenameEntry& GetIndexed(int32_t index) const;
  const RWTValOrderedVector<GE_FilenameEntry>& GetList() const { return mList; }

 private:
  RWTValOrderedVector<GE_FilenameEntry> mList;
};

// The game-data root "Root", made empty on first use.
ZvXml::ElementTag* GetXMLGameDataTreeRoot();
// Deletes the root and everything under it.
void DeleteXMLGameDataTreeRoot();

// The engine's render device; none until installed.
extern ZVRenderDevice* gpRenderDevice;
// Deletes the device installed before (if any) and installs this one.
void GE_SetRenderDevice(ZVRenderDevice* device);
