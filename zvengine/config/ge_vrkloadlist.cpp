// The start-up list of extra data libraries.

#include "ge_vrkloadlist.h"

#include <cstring>

#include "ge_datapaths.h"
#include "zverror.h"
#include "zvlibmanager.h"
#include "zvmempool.h"

// Queues library names during start-up and opens them later in one go. AddToVRKLoadList fills the
// list, and AddStaticVRKs empties it, trying the local folder before the CD folder for each name.
GLListHeader* gpLoadVrkList = nullptr;
ZVString gINIFileName("GAMEOPT.INI");

namespace {
const char* EntryName(GLListNode* node) { return static_cast<const char*>(GLList_Payload(node)); }
}  // namespace

bool AddToVRKLoadList(const char* name) {
  if (!name || !*name) return false;
  if (!gpLoadVrkList && !(gpLoadVrkList = GLList_Alloc(0, 0))) return false;
  const size_t length = std::strlen(name);
  // Node and name share one block: "abc" takes the node size plus 4 bytes, zero included.
  auto* node = static_cast<GLListNode*>(AllocMPPtr(sizeof(GLListNode) + length + 1));
  if (!node) return false;
  std::memcpy(static_cast<char*>(GLList_Payload(node)), name, length + 1);
  GLList_Attach(gpLoadVrkList, node, nullptr);
  return true;
}

// Stops at the first library that opens in neither folder. That name and those after it stay
// queued, while the ones already opened are gone from the list.
bool AddStaticVRKs() {
  if (!gpLoadVrkList) return true;
  ZVLibManager* libraries = ZVLibManager::Instance();
  while (GLListNode* node = gpLoadVrkList->first) {
    const ZVString name(EntryName(node));
    if (!libraries->AddLibrary(MakeLocalDataPath(name)) && !libraries->AddLibrary(MakeCDDataPath(name))) {
      ErrorMsg("Unable to open data library %s.", EntryName(node));
      return false;
    }
    GLList_Remove(gpLoadVrkList, node);
    DeallocMPPtr(node);
  }
  ClearVRKLoadList();
  return true;
}

std::vector<ZVString> GetVRKLoadList() {
  std::vector<ZVString> names;
  if (gpLoadVrkList)
    for (GLListNode* n = gpLoadVrkList->first; n; n = n->next) names.emplace_back(EntryName(n));
  return names;
}

void ClearVRKLoadList() {
  GLList_DisposeGenericList(gpLoadVrkList);
  gpLoadVrkList = nullptr;
}
