#include "gs_globaldata.h"

#include <string>

#include "actiondesc.h"
#include "game_level.h"
#include "game_setup.h"
#include "ge_managers.h"
#include "ge_unit.h"
#include "gamedesc.h"
#include "ge_datagroups.h"
#include "ge_datapaths.h"
#include "gplai.h"
#include "gs_gplsetup.h"
#include "gs_unitimg.h"
#include "sounddesc.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"
#include "zvxmlparser.h"

namespace {

constexpr const char* kCommonDataGroup = "TolvaneCommonData";

// The expansion's libraries, closed in this order on the way back to the
// base release.
constexpr const char* kExpansionLibraries[] = {
    "DATA/qx_unittype.vrk",
    "DATAQX/qx_unittype.vrk",
    "DATA/qx_action.vrk",
    "DATAQX/qx_action.vrk",
};

// "Rel0" for the base release: the release byte turned into a digit. The
// sum wraps for odd values, which then name no group.
std::string DataGroupName(uint32_t release) {
  const uint32_t id = release + 0x30000000u;
  std::string name;
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = static_cast<char>(id >> shift);
    if (c == '\0') break;
    name += c;
  }
  return name;
}

// The lists a release owns, in the order they are emptied and reloaded;
// a list the engine has not made is skipped.
template <class F>
void ForEachReleaseList(F f) {
  for (GameDescList* list : {static_cast<GameDescList*>(gpUnitTypeList), static_cast<GameDescList*>(gpActionTypeList),
                             static_cast<GameDescList*>(gpSoundTypeList)})
    if (list) f(list);
}

}  // namespace

GS_GlobalData* GS_GlobalData::Instance() {
  if (auto* data = dynamic_cast<GS_GlobalData*>(gpZVEngineGlobalData)) return data;
  auto* data = new GS_GlobalData;
  GE_GlobalData::SetInstance(data);
  return data;
}

// From program start every level the engine makes is the game's, and the
// game's units uncover the map by its rules.
GS_GlobalData::GS_GlobalData() {
  GS_Level_InstallFactory();
  Unit_SetRevealMapCallback(GS_RevealMapCallbackProc);
}
GS_GlobalData::~GS_GlobalData() {
  // Put the engine's back only when ours is still the one installed.
  GE_LevelFactory replaced = Level_SetFactory(nullptr);
  if (replaced != GS_Level_Create) Level_SetFactory(replaced);
  Unit_RevealMapProc reveal = Unit_SetRevealMapCallback(nullptr);
  if (reveal != GS_RevealMapCallbackProc) Unit_SetRevealMapCallback(reveal);
}

int32_t GS_GlobalData::SetInitialReleaseClassification() {
  ZVLibManager* libraries = ZVLibManager::Instance();
  ZVLibDataEntry* entry = nullptr;
  void* data = libraries->GetDataHandle(nullptr, ZVMakeID("DATA"), ZVLibKey(ZVMakeID("XML1")), ZVLIB_BY_ID,
                                        kZVLibLoadAddRef | 1u, &entry);
  if (!data) {
    WriteErrLog("Unable to read XML data from VRK\r\n");
    return 0;
  }
  // The resource is not terminated; the parser wants a terminated text.
  const std::string xml(static_cast<const char*>(data), entry ? static_cast<size_t>(entry->GetDataSize()) : 0);
  libraries->DisposeDataHandle(data, true);
  if (const int32_t line = ParseXmlBuffer(xml.c_str(), GetXMLGameDataTreeRoot()))
    WriteErrLog("XML data from VRK not read: syntax error on line %d\r\n", line);

  LoadDataGroup(kCommonDataGroup);
  releaseClassification = kGSBaseRelease;
  GplAI::Instance()->CreateRuntimeGplCode();
  return 1;
}

void GS_GlobalData::SetReleaseClassification(uint32_t release) {
  const bool back = release == kGSBaseRelease && releaseClassification != 0 && releaseClassification != release;
  if (release == releaseClassification) return;
  releaseClassification = release;
  const std::string group = DataGroupName(release);

  ForEachReleaseList([](GameDescList* list) { list->RemoveAll(); });
  // Closed first, so that a group loaded before loads afresh.
  CloseDataGroup(group.c_str());
  GplAI::Instance()->ClearBytecodes();
  SetupGpl();
  if (back) {
    ZVLibManager* libraries = ZVLibManager::Instance();
    for (const char* path : kExpansionLibraries) libraries->CloseLibrary(libraries->AddLibrary(ZVString(path)));
  }

  LoadDataGroup(group.c_str());
  GplAI::Instance()->CreateRuntimeGplCode();
  ForEachReleaseList([](GameDescList* list) { list->Load(uint32_t{0}); });
  GameSpecificLanguageSetup();
}
