// Start-up over the kit tree the build makes, as a fresh checkout has it.

#include "startup_fixture.h"
#include "zvimage.h"
#include "zvmempool.h"
#include "zvoffport.h"

namespace {

// Runs start-up on the built kit tree in place of the test's own data folder.
class KitStartupTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    pLinuxDataDirectory = DATAKIT_TREE;
  }
  void TearDown() override {
    // The static data goes first because the cursor image belongs to an entry of a library that
    // the next call removes.
    CloseStaticGameData();
    RemoveAllLibraries();
    StartupTest::TearDown();
  }
  // The game-data tree from the kit's XML text, read from its library as
  // the shell reads its INI text, the library given back afterwards.
  static void ReadKitXml() {
    ZVLibManager* libraries = ZVLibManager::Instance();
    ZVLibHeader* misc = libraries->AddLibrary(MakeLocalDataPath(ZVString("miscdata.vrk")));
    ASSERT_NE(misc, nullptr);
    void* data = libraries->GetDataHandle(misc, ZVMakeID("DATA"), ZVLibKey(ZVMakeID("XML1")), ZVLIB_BY_ID,
                                          0x80000001u, nullptr);
    ASSERT_NE(data, nullptr);
    // The copy takes its length from the pool block, and c_str supplies the closing zero, since
    // the parser is given no length.
    const std::string xml(static_cast<const char*>(data), GetMPPtrSize(data));
    libraries->DisposeDataHandle(data, true);
    // With miscdata.vrk removed again, the local search below opens it like the other libraries.
    libraries->RemoveLibrary(misc);
    ASSERT_EQ(ParseXmlBuffer(xml.c_str(), GetXMLGameDataTreeRoot()), 0);
  }
};

TEST_F(KitStartupTest, TheStartUpOrderRunsOverTheKitTree) {
  ReadKitXml();
  // Drops the attempts made by ReadKitXml, so that the list checked below starts with the data
  // group.
  Tried();
  // The description lists must exist before InitStaticGameData, which fills them and fails without
  // them.
  MakeLists();  // the engine's global data

  // Nothing was put in the load list here, so there is nothing to open and the answer is true.
  EXPECT_TRUE(AddStaticVRKs());
  LoadDataGroup("TolvaneCommonData");
  std::set<ZVString> claimed;
  ListAllVrks(*GetXMLGameDataTreeRoot(), claimed);
  AddLocalVRKs(claimed);
  EXPECT_EQ(Tried(), (std::vector<std::string>{"data/kitdesc.vrk", "data/kitfight.vrk", "data/kitflags.vrk", "data/kitfolk.vrk",
                                              "data/kitguilds.vrk", "data/kitspells.vrk", "data/kittour.vrk", "data/kittown.vrk",
                                              "data/kitui.vrk", "data/kitunits.vrk", "data/kitwild.vrk",
                                              "data/miscdata.vrk"}));
  ASSERT_NE(GetLibraryByName(ZVString("KITUI.VRK")), nullptr);
  ASSERT_NE(GetLibraryByName(ZVString("kitunits.vrk")), nullptr);
  ASSERT_NE(GetLibraryByName(ZVString("miscdata.vrk")), nullptr);

  EXPECT_TRUE(InitStaticGameData()) << Log();
  ASSERT_NE(gpMainArrowCursorImg, nullptr);
  ASSERT_NE(gPlayOffport, nullptr);
  EXPECT_EQ(gPlayOffport->GetWidth(), 640);
  EXPECT_EQ(gPlayOffport->GetHeight(), 480);
  ZVLibDataEntry* arrow =
      GetLibraryByName(ZVString("kitui.vrk"))->FindDataEntry(ZVMakeID("IMAG"), ZVMakeID("CUR1"), ZVLIB_BY_ID);
  ASSERT_NE(arrow, nullptr);
  EXPECT_NE(arrow->GetData(), nullptr);
  // The kit's descriptions, from its local description library.
  ASSERT_NE(gpUnitTypeList->FindID(ZVMakeID("ABJ1")), nullptr);
  EXPECT_NE(gpMoveTypeList->FindID(ZVMakeID("WALK")), nullptr);
  EXPECT_NE(gpTerrainTypeList->FindID(ZVMakeID("GRIT")), nullptr);

  EXPECT_TRUE(CloseStaticGameData());
  EXPECT_EQ(gpMainArrowCursorImg, nullptr);
  EXPECT_EQ(gPlayOffport, nullptr);
  // The entry outlives the closing because its library stays in the table; only the loaded image
  // data is gone.
  EXPECT_EQ(arrow->GetData(), nullptr);
}

}  // namespace
