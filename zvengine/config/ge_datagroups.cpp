// Data groups, the local data libraries and libraries found by name.

#include "ge_datagroups.h"

#include <memory>
#include <string>

#include "ge_datapaths.h"
#include "gplai.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvxml.h"

// ---- the actions -------------------------------------------------------------------

namespace {
std::unique_ptr<GE_DataGroupActions>& Actions() {
  static std::unique_ptr<GE_DataGroupActions> actions;
  return actions;
}
}  // namespace

ZVLibHeader* GE_DataGroupActions::OpenLibrary(const ZVString& path) {
  return ZVLibManager::Instance()->AddLibrary(path);
}
void GE_DataGroupActions::CloseLibrary(ZVLibHeader* library) { ZVLibManager::Instance()->CloseLibrary(library); }
bool GE_DataGroupActions::ScriptIsLoaded(const ZVString& name) { return GplAI::Instance()->GplBytecodeIsLoaded(name); }
void GE_DataGroupActions::LoadScript(const ZVString& path) { GplAI::Instance()->LoadBytecode(path); }

GE_DataGroupActions* GE_DataGroupActions::Instance() {
  if (!Actions()) Actions() = std::make_unique<GE_DataGroupActions>();
  return Actions().get();
}
void GE_DataGroupActions::SetInstance(GE_DataGroupActions* actions) { Actions().reset(actions); }

// ---- data groups ----------------------------------------------------------------

namespace {

enum class Command { kGroup, kLibrary, kScript, kOther };

Command CommandOf(const ZvXml::Element* child) {
  const ZVString& name = child->GetName();
  if (name.compareTo("LoadDataGroup", ZVString::ignoreCase) == 0) return Command::kGroup;
  if (name.compareTo("LoadVrk", ZVString::ignoreCase) == 0) return Command::kLibrary;
  if (name.compareTo("LoadGPL", ZVString::ignoreCase) == 0) return Command::kScript;
  return Command::kOther;
}

// Printable text of a name of either width.
std::string Printable(const ZVString& text) {
  ZVString narrow(text);
  narrow.toUTF8();
  return narrow.data();
}

ZvXml::Element* GroupElement(const char* section, const char* name) {
  ZvXml::Element* root = GetXMLGameDataTreeRoot();
  return (*(*(*(*root)("XmlDataRoot"))("DataGroups"))(section))(name);
}

// Groups nest at most this deep, as the XML they come from does, so no
// chain of groups can exhaust the stack.
constexpr size_t kMaxGroupDepth = 256;

// The groups one outermost load (or close) has met. A group met again is
// skipped: inside itself it would recurse without end, and anywhere else
// loading it again changes nothing (its libraries are open, its scripts
// loaded) but could take time exponential in the nesting.
struct GroupPass {
  std::set<std::string> seen;
  size_t depth = 0;
  bool Enter(const char* what, const char* name) {
    if (seen.count(name)) {
      WriteErrLog("Data group %s: named again while being %s; skipped\r\n", name, what);
      return false;
    }
    if (depth >= kMaxGroupDepth) {
      WriteErrLog("Data group %s: nested too deep to be %s; skipped\r\n", name, what);
      return false;
    }
    seen.insert(name);
    ++depth;
    return true;
  }
  void Leave() {
    if (--depth == 0) seen.clear();
  }
};
GroupPass sLoading, sClosing;

// The nested group's name, or null (logged) when it is wide text.
const char* NestedName(const ZVString& value, const char* group) {
  if (!value.isWide()) return value.data();
  WriteErrLog("Data group %s: group name %s in wide text; skipped\r\n", group, Printable(value).c_str());
  return nullptr;
}

// Calls visit for each child in order. The list is fetched again every time:
// nested groups may add elements to the tree while this one is walked.
template <class Visit>
void EachChild(ZvXml::Element* group, Visit visit) {
  for (size_t i = 0;; ++i) {
    ZvXml::ElementList* children = group->GetChildren();
    if (!children || i >= children->entries()) return;
    ZvXml::Element* child = (*children)[i];
    visit(child, ZVString(static_cast<const ZVString&>(child->GetValue())));
  }
}

ZVString InFolder(const ZVString& folder, const ZVString& name) {
  ZVString path(folder);
  ZVFileSystem::Instance()->SetName(path, name);
  return path;
}

void OpenGroupLibrary(const ZVString& folder, const ZVString& value) {
  GE_DataGroupActions* actions = GE_DataGroupActions::Instance();
  if (actions->OpenLibrary(InFolder(folder, value))) return;
  if (actions->OpenLibrary(InFolder(ZVString("DATAQX"), value))) return;
  ZVString cd;
  if (actions->OpenLibrary(MakeCDDataPath(value, &cd))) return;
  ErrorMsg("Unable to open vrk data %s.", Printable(value).c_str());
}

void LoadGroupScript(const ZVString& folder, const ZVString& value) {
  GE_DataGroupActions* actions = GE_DataGroupActions::Instance();
  // The script engine knows its files by their lower-case bare names.
  ZVString bare;
  ZVFileSystem::Instance()->GetName(value, &bare);
  bare.toLower();
  if (!actions->ScriptIsLoaded(bare)) actions->LoadScript(InFolder(folder, value));
}

}  // namespace

void LoadDataGroup(const char* name, const ZVString* vrkFolder, const ZVString* gplFolder) {
  if (!name || !sLoading.Enter("loaded", name)) return;
  ZvXml::Element* group = GroupElement("LoadData", name);
  ZVString local;
  if (!vrkFolder || !gplFolder) MakeLocalDataPath(ZVString(""), &local);
  const ZVString& libraries = vrkFolder ? *vrkFolder : local;
  const ZVString& scripts = gplFolder ? *gplFolder : local;
  EachChild(group, [&](ZvXml::Element* child, const ZVString& value) {
    switch (CommandOf(child)) {
      case Command::kGroup:
        if (const char* nested = NestedName(value, name)) LoadDataGroup(nested, vrkFolder, gplFolder);
        break;
      case Command::kLibrary:
        OpenGroupLibrary(libraries, value);
        break;
      case Command::kScript:
        LoadGroupScript(scripts, value);
        break;
      case Command::kOther:
        break;
    }
  });
  sLoading.Leave();
}

void CloseDataGroup(const char* name) {
  if (!name || !sClosing.Enter("closed", name)) return;
  EachChild(GroupElement("UnloadData", name), [&](ZvXml::Element* child, const ZVString& value) {
    switch (CommandOf(child)) {
      case Command::kGroup:
        if (const char* nested = NestedName(value, name)) CloseDataGroup(nested);
        break;
      case Command::kLibrary: {
        // Libraries are known by their file names (loading drops the folder
        // part of a value), so the value is looked up by its name part.
        ZVString file;
        ZVFileSystem::Instance()->GetName(value, &file);
        if (ZVLibHeader* library = GetLibraryByName(file)) GE_DataGroupActions::Instance()->CloseLibrary(library);
        break;
      }
      default:
        break;
    }
  });
  sClosing.Leave();
}

void ListAllVrks(ZvXml::Element& element, std::set<ZVString>& vrks) {
  if (ZvXml::ElementList* children = element.GetChildren()) {
    for (size_t i = 0; i < children->entries(); ++i) ListAllVrks(*(*children)[i], vrks);
    return;
  }
  if (CommandOf(&element) != Command::kLibrary) return;
  ZVString value(static_cast<const ZVString&>(element.GetValue()));
  value.toLower();
  vrks.insert(value);
}

// ---- the local data folder --------------------------------------------------------

void AddLocalVRKs(const std::set<ZVString>& claimed) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  ZVLibManager* libraries = ZVLibManager::Instance();
  auto openAll = [&](const char* pattern, bool skipClaimed) {
    GE_FilenameList files;
    files.ReadLocalDataDirectoryNames(ZVString(pattern));
    for (int32_t i = 0; i < files.GetCount(); ++i) {
      ZVString name;
      fs->GetName(files.GetIndexed(i).mName, &name);
      ZVString lower(name);
      lower.toLower();
      if (skipClaimed && claimed.count(lower)) continue;
      ZVString path;
      libraries->AddLibrary(MakeLocalDataPath(name, &path));
    }
  };
  openAll("*.VRK", true);
  openAll("*.VRX", false);
}

// ---- libraries by name -----------------------------------------------------------

ZVLibHeader* GetLibraryByName(const ZVString& name) {
  ZVLibManager* libraries = ZVLibManager::Instance();
  for (int32_t i = 0; i < libraries->GetLibraryCount(); ++i) {
    ZVLibHeader* library = libraries->GetLibraryIndexed(i);
    ZVLibDescEntry* entry = library ? libraries->FindDescEntry(library) : nullptr;
    if (!entry) continue;
    ZVString file;
    ZVFileSystem::Instance()->GetName(entry->path, &file);
    if (file.compareTo(name, ZVString::ignoreCase) == 0) return library;
  }
  return nullptr;
}

void CloseAllLibraries() {
  ZVLibManager* libraries = ZVLibManager::Instance();
  for (int32_t i = 0; i < libraries->GetLibraryCount(); ++i) libraries->CloseLibrary(libraries->GetLibraryIndexed(i));
}

void RemoveAllLibraries() {
  // The manager removes a library by its header, so the entry of a library
  // closed before has no handle to remove it by and stays.
  ZVLibManager* libraries = ZVLibManager::Instance();
  for (int32_t i = 0; i < libraries->GetLibraryCount();) {
    if (ZVLibHeader* library = libraries->GetLibraryIndexed(i)) {
      libraries->RemoveLibrary(library);
    } else {
      ++i;
    }
  }
}
