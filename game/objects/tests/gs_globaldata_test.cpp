// The game's global data and its data releases over real libraries, data
// groups, description lists and the script runtime; the stand-in services
// and the resource manager note their calls in one ordered log.

#include "gs_globaldata.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desc_fixture.h"
#include "game_level.h"
#include "ge_managers.h"
#include "ge_unit.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplfunctionset.h"
#include "gs_desclists.h"
#include "gs_unitimg.h"
#include "gs_seamlog.h"
#include "startup_fixture.h"
#include "strtbl_writer.h"

namespace {

// Opens and closes noted in the seam log, between the stand-ins' calls.
class LoggingLibManager : public RecordingLibManager {
 public:
  ZVLibHeader* AddLibrary(const ZVString& path) override {
    GS_LogSeamCall("open " + StartupText(path));
    return RecordingLibManager::AddLibrary(path);
  }
  int32_t CloseLibrary(ZVLibHeader* library) override {
    if (ZVLibDescEntry* desc = FindDescEntry(library)) GS_LogSeamCall("close " + StartupText(desc->path));
    return RecordingLibManager::CloseLibrary(library);
  }
};

const char kCommonXml[] = R"(<XmlDataRoot><DataGroups>
  <LoadData>
    <TolvaneCommonData><LoadVrk>common.vrk</LoadVrk></TolvaneCommonData>
    <Rel0><LoadVrk>base.vrk</LoadVrk></Rel0>
    <Rel2><LoadVrk>qx_unittype.vrk</LoadVrk><LoadVrk>qx_action.vrk</LoadVrk></Rel2>
  </LoadData>
  <UnloadData>
    <Rel2><LoadVrk>qx_unittype.vrk</LoadVrk></Rel2>
  </UnloadData>
</DataGroups></XmlDataRoot>)";

const uint32_t kBaseUnit = ZVMakeID("BAS1");
const uint32_t kExpansionUnit = ZVMakeID("QXU1");
const uint32_t kExpansionAction = ZVMakeID("QXA1");

class ReleaseTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    mLibraries = new LoggingLibManager;
    ZVLibManager::SetInstance(mLibraries);
    ZVLibManager_AddCommonTranslators();
    GS_GlobalData::Instance();  // the engine's lists,
    GS_UnitDescManager_Init();  // then the game's
    GS_ActionDescManager_Init();
  }
  void TearDown() override {
    GE_GlobalData::DeleteInstance();
    GplAI::DeleteInstance();
    RemoveAllLibraries();
    GS_ClearSeamCallLog();
    StartupTest::TearDown();
  }

  // One description record as a library entry.
  static std::string Record(GameDescList* list, uint32_t tag, int32_t subType, uint32_t id) {
    GameDescData* record = list->AllocData(subType);
    record->mID = id;
    std::string bytes = StoredDesc(tag, record);
    list->DeallocData(record);
    return bytes;
  }
  static void Library(const std::string& path, uint32_t type, const std::string& bytes) {
    ZVLibBuilder b;
    b.AddEntry(type, 1, nullptr, bytes);
    Put(path, b.ToBytes());
  }
  // The common data in one library, the groups' libraries in the local
  // data folder, the expansion's libraries at all four of its paths.
  void WriteData() {
    Library(Local("common.vrk"), ZVMakeID("DATA"), "common");
    Library(Local("base.vrk"), kDUNT, Record(gpUnitTypeList, kDUNT, GEDESC_UNIT, kBaseUnit));
    for (const char* folder : {"/data/", "/dataqx/"}) {
      Library(mData + folder + "qx_unittype.vrk", kDUNT, Record(gpUnitTypeList, kDUNT, GEDESC_UNIT_ALT, kExpansionUnit));
      Library(mData + folder + "qx_action.vrk", ZVMakeID("DACT"),
              Record(gpActionTypeList, ZVMakeID("DACT"), 1, kExpansionAction));
    }
    ZVLibBuilder misc;
    misc.AddEntry(ZVMakeID("DATA"), ZVMakeID("XML1"), nullptr, std::string(kCommonXml));
    // The names the language set-up gives the records it finds loaded.
    misc.AddEntry(ZVMakeID("STRT"), ZVMakeID("UNTN"), nullptr,
                  ZVTestLabelledStrTblBytes({{kBaseUnit, "Base unit"}, {kExpansionUnit, "Expansion unit"}}));
    misc.AddEntry(ZVMakeID("STRT"), ZVMakeID("ACTN"), nullptr,
                  ZVTestLabelledStrTblBytes({{kExpansionAction, "Expansion action"}}));
    Put(Local("misc.vrk"), misc.ToBytes());
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary(ZVString(Local("misc.vrk").c_str())), nullptr);
  }
  static std::vector<std::string> Calls() {
    std::vector<std::string> calls = GS_SeamCallLog();
    GS_ClearSeamCallLog();
    return calls;
  }
  static std::string LongName(GameDescList* list, uint32_t id) {
    GameDescData* record = list->FindID(id);
    return record && record->GetLongName() ? StartupText(*record->GetLongName()) : "";
  }
};

TEST_F(ReleaseTest, WithoutTheCommonDataNothingLoads) {
  EXPECT_EQ(GS_GlobalData::Instance()->SetInitialReleaseClassification(), 0);
  EXPECT_EQ(GS_GlobalData::Instance()->GetReleaseClassification(), 0u);
  EXPECT_NE(Log().find("Unable to read XML data from VRK\r\n"), std::string::npos) << Log();
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ReleaseTest, SwitchesReloadOnlyOnChangeAndCloseTheExpansionOnTheWayBack) {
  WriteData();
  GS_GlobalData* global = GS_GlobalData::Instance();
  EXPECT_EQ(gpZVEngineGlobalData, global);
  Calls();

  ASSERT_EQ(global->SetInitialReleaseClassification(), 1) << Log();
  EXPECT_EQ(global->GetReleaseClassification(), 0x006C6552u);
  // The common group loads; the base release's own group does not.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"open data/common.vrk"}));
  global->SetReleaseClassification(kGSBaseRelease);
  EXPECT_TRUE(Calls().empty());

  global->SetReleaseClassification(0x026C6552u);
  EXPECT_EQ(global->GetReleaseClassification(), 0x026C6552u);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"open data/qx_unittype.vrk", "open data/qx_action.vrk"}));
  // Named after the load, so the new records have their names.
  EXPECT_EQ(LongName(gpUnitTypeList, kExpansionUnit), "Expansion unit");
  EXPECT_EQ(LongName(gpActionTypeList, kExpansionAction), "Expansion action");
  // The registry was emptied with the script code and filled again.
  EXPECT_TRUE(GetGplAI_Imp()->AccessProjectFunctionSet()->IsValidScriptName(ZVString("Move")));
  EXPECT_NE(gpUnitTypeList->FindID(kExpansionUnit), nullptr);
  ASSERT_NE(gpActionTypeList->FindID(kExpansionAction), nullptr);
  EXPECT_NE(gpActionTypeList->FindID(kExpansionAction)->GetGamePart(), nullptr);  // the game's list read it
  global->SetReleaseClassification(0x026C6552u);
  EXPECT_TRUE(Calls().empty());

  global->SetReleaseClassification(kGSBaseRelease);
  EXPECT_EQ(global->GetReleaseClassification(), 0x006C6552u);
  EXPECT_TRUE(GetGplAI_Imp()->AccessProjectFunctionSet()->IsValidScriptName(ZVString("SpawnUnit")));
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "open DATA/qx_unittype.vrk", "close data/qx_unittype.vrk",
                         "open DATAQX/qx_unittype.vrk", "close DATAQX/qx_unittype.vrk",
                         "open DATA/qx_action.vrk", "close data/qx_action.vrk",
                         "open DATAQX/qx_action.vrk", "close DATAQX/qx_action.vrk",
                         "open data/base.vrk",
                     }));
  EXPECT_EQ(LongName(gpUnitTypeList, kBaseUnit), "Base unit");
  EXPECT_EQ(gpUnitTypeList->FindID(kExpansionUnit), nullptr);
  EXPECT_EQ(gpActionTypeList->FindID(kExpansionAction), nullptr);
  EXPECT_NE(gpUnitTypeList->FindID(kBaseUnit), nullptr);
  EXPECT_EQ(GetLibraryByName(ZVString("qx_action.vrk")), nullptr);
}

// Over the kit's built tree: its miscellaneous library holds the common
// XML, which names the common group.
class KitReleaseTest : public ReleaseTest {
 protected:
  void SetUp() override {
    ReleaseTest::SetUp();
    pLinuxDataDirectory = DATAKIT_TREE;
  }
};

TEST_F(KitReleaseTest, TheKitsCommonDataLoads) {
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary(MakeLocalDataPath(ZVString("miscdata.vrk"))), nullptr);
  EXPECT_EQ(GS_GlobalData::Instance()->SetInitialReleaseClassification(), 1) << Log();
  EXPECT_EQ(GS_GlobalData::Instance()->GetReleaseClassification(), 0x006C6552u);
  EXPECT_EQ(Log().find("Unable"), std::string::npos) << Log();
}

}  // namespace

TEST_F(ReleaseTest, GlobalDataMakesEveryEngineLevelAGameLevelWhileItLives) {
  GS_GlobalData::Instance();
  std::unique_ptr<GE_Level> level(Level_Create(64, 64, 0, nullptr));
  EXPECT_NE(dynamic_cast<GS_Level*>(level.get()), nullptr);
  // The game's reveal procedure is the engine's while the data lives.
  EXPECT_EQ(Unit_SetRevealMapCallback(GS_RevealMapCallbackProc), &GS_RevealMapCallbackProc);
  level.reset();
  GE_GlobalData::DeleteInstance();
  level.reset(Level_Create(64, 64, 0, nullptr));
  EXPECT_EQ(dynamic_cast<GS_Level*>(level.get()), nullptr);
  EXPECT_EQ(Unit_SetRevealMapCallback(nullptr), &Unit_DefaultRevealMap);
}
