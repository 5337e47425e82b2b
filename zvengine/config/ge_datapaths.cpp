// Data folders and paths, the data file name list, the game-data root and
// the render device.

#include "ge_datapaths.h"

#include <algorithm>

#include "zvfilesystem.h"
#include "zvrenderdevice.h"
#include "zvxml.h"

// Builds file paths inside the local and CD data folders, lists files of the local folder, and
// owns the render device and the XML game-data root. The folder setters store an expanded folder,
// and the path makers put a name into whichever folder is set at that moment. A path maker called
// without an output string answers a shared string that its next such call overwrites.
ZVRenderDevice* gpRenderDevice = nullptr;

// Takes ownership of device. The old one is deleted unless the same pointer is set again, which
// would otherwise leave a deleted device in use.
void GE_SetRenderDevice(ZVRenderDevice* device) {
  if (gpRenderDevice != device) delete gpRenderDevice;
  gpRenderDevice = device;
}

namespace {

// Made on first use, so start-up code running before main finds them ready.
ZVString& LocalFolder() {
  static ZVString folder("data");
  return folder;
}
ZVString& CDFolder() {
  static ZVString folder;
  return folder;
}
ZVString& LocalResult() {
  static ZVString result;
  return result;
}
ZVString& CDResult() {
  static ZVString result;
  return result;
}

ZVString& PlaceInFolder(const ZVString& name, const ZVString& folder, ZVString& out) {
  // name and out may be the same string, which then gets its folder set in place.
  if (&out != &name) out = name;
  ZVFileSystem::Instance()->SetDir(out, folder, 1);
  return out;
}

void SetFolder(const ZVString& folder, ZVString& target) {
  ZVFileSystem::Instance()->ExpandPath(folder, &target);
}

ZvXml::ElementTag* sGameDataRoot = nullptr;

}  // namespace

ZVString& MakeLocalDataPath(const ZVString& name, ZVString* out) {
  return PlaceInFolder(name, LocalFolder(), out ? *out : LocalResult());
}
void SetLocalDataPath(const ZVString& folder) { SetFolder(folder, LocalFolder()); }
const ZVString& GetLocalDataPath() { return LocalFolder(); }

ZVString& MakeCDDataPath(const ZVString& name, ZVString* out) {
  return PlaceInFolder(name, CDFolder(), out ? *out : CDResult());
}
void SetCDDataPath(const ZVString& folder) { SetFolder(folder, CDFolder()); }
const ZVString& GetCDDataPath() { return CDFolder(); }

// ---- GE_FilenameList ---------------------------------------------------------------

GE_FilenameList::~GE_FilenameList() { Clear(); }

void GE_FilenameList::Clear() { mList.clear(); }

void GE_FilenameList::Add(const ZVString& name, int32_t attrib) { mList.append(GE_FilenameEntry(name, attrib)); }

// Adds to what the list already holds, and answers true even when nothing matched, so only
// GetCount() shows whether files were found.
bool GE_FilenameList::ReadLocalDataDirectoryNames(const ZVString& pattern) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const ZVString& path = MakeLocalDataPath(pattern);
  ZVFileSearchData* search = nullptr;
  if (!fs->FileSearchInit(path, 0, &search)) {
    // The search state exists even when nothing matched.
    if (search) fs->FileSearchClose(search);
    return true;
  }
  ZVString name;
  while (fs->FileSearchNext(search, &name)) Add(name, fs->FileSearchAttrib(search));
  fs->FileSearchClose(search);
  // Frees the order from the one the search gives: b.vrk, A.vrk becomes A.vrk, b.vrk, and
  // AddLocalVRKs opens libraries in this order.
  std::stable_sort(mList.begin(), mList.end(), [](const GE_FilenameEntry& a, const GE_FilenameEntry& b) {
    return a.mName.compareTo(b.mName, ZVString::ignoreCase) < 0;
  });
  return true;
}

int32_t GE_FilenameList::GetCount() const { return static_cast<int32_t>(mList.entries()); }

// index must lie between 0 and GetCount() - 1.
const GE_FilenameEntry& GE_FilenameList::GetIndexed(int32_t index) const {
  return mList[static_cast<size_t>(index)];
}

// ---- The game-data root --------------------------------------------------------------

ZvXml::ElementTag* GetXMLGameDataTreeRoot() {
  if (!sGameDataRoot) sGameDataRoot = new ZvXml::ElementTag(ZVString("Root"));
  return sGameDataRoot;
}

// Pointers got from GetXMLGameDataTreeRoot() are dead after this; its next call makes a new root.
void DeleteXMLGameDataTreeRoot() {
  delete sGameDataRoot;
  sGameDataRoot = nullptr;
}
