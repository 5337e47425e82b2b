// The game-data tree comes from XML files the data names: whatever groups
// they describe (cycles, groups named many times, wide names, deep chains),
// loading, closing and listing them must end without fault. Libraries and
// script files are only noted, never opened.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_home.h"
#include "ge_datagroups.h"
#include "ge_datapaths.h"
#include "zvlibmanager.h"
#include "zvxml.h"
#include "zvxmlparser.h"

namespace {

class NotingActions : public GE_DataGroupActions {
 public:
  ZVLibHeader* OpenLibrary(const ZVString&) override {
    ++opened;
    return nullptr;
  }
  void CloseLibrary(ZVLibHeader*) override { ++closed; }
  bool ScriptIsLoaded(const ZVString& name) override { return loaded.count(name) != 0; }
  void LoadScript(const ZVString& path) override {
    ZVString bare;
    ZVFileSystem::Instance()->GetName(path, &bare);
    bare.toLower();
    loaded.insert(bare);
  }
  size_t opened = 0, closed = 0;
  std::set<ZVString> loaded;
};

// Each outermost load walks up to the nesting limit, so a few of them cover
// every path while a long chain still runs many times a second.
constexpr size_t kOutermostCalls = 4;

// The narrow names of the first groups in one section.
std::vector<std::string> GroupNames(const char* section) {
  std::vector<std::string> names;
  ZvXml::Element* root = GetXMLGameDataTreeRoot();
  ZvXml::Element* groups = root->GetChild("XmlDataRoot", 0)->GetChild("DataGroups", 0)->GetChild(section, 0);
  if (ZvXml::ElementList* children = groups->GetChildren())
    for (size_t i = 0; i < children->entries() && names.size() < kOutermostCalls; ++i)
      if (!(*children)[i]->GetName().isWide()) names.emplace_back((*children)[i]->GetName().data());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  if (FuzzMakeHome("fuzz_datagroups")) GE_DataGroupActions::SetInstance(new NotingActions);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (ParseXmlBuffer(text.c_str(), GetXMLGameDataTreeRoot()) == 0) {
    const ZVString folder("vrk"), scripts("gpl");
    bool first = true;
    for (const std::string& name : GroupNames("LoadData")) {
      LoadDataGroup(name.c_str(), first ? &folder : nullptr, first ? &scripts : nullptr);
      first = false;
    }
    for (const std::string& name : GroupNames("UnloadData")) CloseDataGroup(name.c_str());
    std::set<ZVString> vrks;
    ListAllVrks(*GetXMLGameDataTreeRoot(), vrks);
  }
  DeleteXMLGameDataTreeRoot();
  return 0;
}
