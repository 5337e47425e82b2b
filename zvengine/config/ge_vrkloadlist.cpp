// The start-up list of extra data libraries.

#include "ge_vrkloadlist.h"

namespace {
std::vector<ZVString>& LoadList() {
  static std::vector<ZVString> list;
  return list;
}
}  // namespace

bool AddToVRKLoadList(const char* name) {
  if (!name || !*name) return false;
  LoadList().emplace_back(name);
  return true;
}

const std::vector<ZVString>& GetVRKLoadList() { return LoadList(); }

void ClearVRKLoadList() { LoadList().clear(); }
