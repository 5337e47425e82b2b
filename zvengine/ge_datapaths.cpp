// Data folders and paths, the data file name list, the game-data root and
// the render device.

#include "ge_datapaths.h"

#include "zvrenderdevice.h"

// Keeps the one global render device, and answers requests for data paths, file names and the
// game-data root with fixed results: the setters store nothing, the name list counts zero entries
// and the root is null.
ZVRenderDevice* gpRenderDevice = nullptr;

void GE_SetRenderDevice(ZVRenderDevice* device) {
  // The global owns its device: a different one replaces and deletes it, while passing the same
  // pointer again must not delete it.
  if (gpRenderDevice != device) delete gpRenderDevice;
  gpRenderDevice = device;
}

namespace {
ZVString sStub;
}

ZVString& MakeLocalDataPath(const ZVString&, ZVString* out) { return out ? *out : sStub; }
void SetLocalDataPath(const ZVString&) {}
const ZVString& GetLocalDataPath() { return sStub; }
ZVString& MakeCDDataPath(const ZVString&, ZVString* out) { return out ? *out : sStub; }
void SetCDDataPath(const ZVString&) {}
const ZVString& GetCDDataPath() { return sStub; }

GE_FilenameList::~GE_FilenameList() = default;
void GE_FilenameList::Clear() {}
void GE_FilenameList::Add(const ZVString&, int32_t) {}
bool GE_FilenameList::ReadLocalDataDirectoryNames(const ZVString&) { return true; }
int32_t GE_FilenameList::GetCount() const { return 0; }
const GE_FilenameEntry& GE_FilenameList::GetIndexed(int32_t) const {
  static GE_FilenameEntry none;
  return none;
}

ZvXml::ElementTag* GetXMLGameDataTreeRoot() { return nullptr; }
void DeleteXMLGameDataTreeRoot() {}
