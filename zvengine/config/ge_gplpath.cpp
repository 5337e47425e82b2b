// The list of script folders.

#include "ge_gplpath.h"

namespace {
// Keeps the script folders in the order they were set; SetGplPath adds one rather than replacing
// the list.
std::vector<ZVString>& PathList() {
  static std::vector<ZVString> list;
  return list;
}
}  // namespace

void SetGplPath(const ZVString& folder) { PathList().push_back(folder); }

const std::vector<ZVString>& GetGplPathList() { return PathList(); }

void ClearGplPathList() { PathList().clear(); }
