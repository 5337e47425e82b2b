// Data groups, libraries by name and the local data libraries.

#include "ge_datagroups.h"

#include "startup_fixture.h"

namespace {

using DataGroupsTest = StartupTest;

// Groups as the game data writes them; the comments say what each line is
// there to show.
const char kGroups[] = R"(<XmlDataRoot><DataGroups>
  <LoadData>
    <Common>
      <LoadVrk>sub/dir/a.vrk</LoadVrk>      <!-- the folder part is dropped -->
      <LoadVrk>b.vrk</LoadVrk>              <!-- only in DATAQX -->
      <LoadVrk>../../c.vrk</LoadVrk>        <!-- only in the CD folder -->
      <LoadVrk>gone.vrk</LoadVrk>           <!-- nowhere: reported -->
      <LoadGPL>Sub/Mixed.GPL</LoadGPL>
      <Note>n.vrk</Note>                    <!-- not a command -->
      <LoadDataGroup>Nested</LoadDataGroup>
      <LoadVrk>d.vrk</LoadVrk>              <!-- after the nested group -->
    </Common>
    <Nested><LoadGPL>mixed.gpl</LoadGPL><loadgpl>other.gpl</loadgpl></Nested>
  </LoadData>
  <UnloadData>
    <Common><LoadVrk>A.VRK</LoadVrk><LoadVrk>never.vrk</LoadVrk><LoadGPL>other.gpl</LoadGPL>
      <LoadVrk>sub\dir\D.vrk</LoadVrk>    <!-- named as loaded: the folder part is dropped -->
      <LoadDataGroup>NestedClose</LoadDataGroup></Common>
    <NestedClose><LOADVRK>B.vrk</LOADVRK><LoadVrk>only-closed.vrk</LoadVrk></NestedClose>
  </UnloadData>
</DataGroups></XmlDataRoot>)";

// Spreads the libraries over the folders so that the search order shows: a.vrk and d.vrk are
// local, b.vrk lies under dataqx, c.vrk in the CD folder and gone.vrk nowhere.
class GroupFilesTest : public DataGroupsTest {
 protected:
  void SetUp() override {
    DataGroupsTest::SetUp();
    WriteLibrary(Local("a.vrk"));
    // The folder is lower case on disk while the loader asks for "DATAQX/b.vrk", so this one opens
    // only if the lookup ignores case.
    WriteLibrary(mData + "/dataqx/b.vrk");
    WriteLibrary(CD("c.vrk"));
    WriteLibrary(mRoot + "/c.vrk");  // outside the CD folder: never opened
    WriteLibrary(Local("d.vrk"));
    Tree(kGroups);
  }
};

TEST_F(GroupFilesTest, LoadingOpensEachLibraryFromItsFirstPlaceAndScriptsOnce) {
  LoadDataGroup("Common");
  // The order is local folder, DATAQX, CD folder, ending at the first that opens: a.vrk takes one
  // try, b.vrk two, c.vrk three. gone.vrk uses up all three, and loading still goes on to d.vrk.
  EXPECT_EQ(Tried(), (std::vector<std::string>{"data/a.vrk", "data/b.vrk", "DATAQX/b.vrk", "data/c.vrk",
                                               "DATAQX/c.vrk", CD("c.vrk"), "data/gone.vrk", "DATAQX/gone.vrk",
                                               CD("gone.vrk"), "data/d.vrk"}));
  EXPECT_NE(Log().find("Unable to open vrk data gone.vrk."), std::string::npos) << Log();
  EXPECT_EQ(Log().find("n.vrk"), std::string::npos);
  // Nested names mixed.gpl again, differing from Sub/Mixed.GPL only in case and folder, so it does
  // not run twice and the first spelling stays.
  EXPECT_EQ(mActions->scripts, (std::vector<std::string>{"data/Mixed.GPL", "data/other.gpl"}));
  // a.vrk, b.vrk, c.vrk and d.vrk; gone.vrk leaves no entry behind.
  EXPECT_EQ(ZVLibManager::Instance()->GetLibraryCount(), 4);

  // Folders given reach the nested groups; a missing group loads nothing.
  const ZVString vrk(mCD.c_str()), gpl("scripts");
  mActions->loaded.clear();
  LoadDataGroup("Nested", &vrk, &gpl);
  EXPECT_EQ(mActions->scripts.back(), "scripts/other.gpl");
  LoadDataGroup("Missing");
  LoadDataGroup(nullptr);
  // Tried gives the attempts since its last call, so this covers the Nested load, which names only
  // scripts, as well as the missing and the null group.
  EXPECT_TRUE(Tried().empty());
  // Two from the first load and two from Nested with the given folder.
  EXPECT_EQ(mActions->scripts.size(), 4u);
}

TEST_F(GroupFilesTest, ClosingClosesTheNamedLibrariesAndKeepsTheirEntries) {
  LoadDataGroup("Common");
  ZVLibManager* libraries = ZVLibManager::Instance();
  ASSERT_NE(GetLibraryByName(ZVString("A.vrk")), nullptr);
  EXPECT_EQ(GetLibraryByName(ZVString("dataqx")), nullptr);
  const int32_t count = libraries->GetLibraryCount();
  const size_t scripts = mActions->scripts.size();
  CloseDataGroup("Common");
  EXPECT_EQ(GetLibraryByName(ZVString("a.vrk")), nullptr);
  EXPECT_EQ(GetLibraryByName(ZVString("b.vrk")), nullptr);
  EXPECT_EQ(GetLibraryByName(ZVString("d.vrk")), nullptr);
  // No unload group names c.vrk, so it stays open. The other spelling shows that the lookup
  // ignores case.
  EXPECT_NE(GetLibraryByName(ZVString("C.VRK")), nullptr);
  // A closed library keeps its place in the table and only stops being found by name, so the count
  // does not drop.
  EXPECT_EQ(libraries->GetLibraryCount(), count);
  // The LoadGPL command in the unload group runs no script.
  EXPECT_EQ(mActions->scripts.size(), scripts);
  // Closing a library that was not loaded passes without a log line.
  EXPECT_EQ(Log().find("never.vrk"), std::string::npos);
  CloseDataGroup("Missing");
}

TEST_F(DataGroupsTest, CloseAllKeepsTheEntriesAndRemoveAllEmptiesTheTable) {
  for (const char* name : {"x.vrk", "y.vrk", "z.vrk"}) {
    WriteLibrary(Local(name));
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary(MakeLocalDataPath(ZVString(name))), nullptr);
  }
  ZVLibManager* libraries = ZVLibManager::Instance();
  CloseAllLibraries();
  ASSERT_EQ(libraries->GetLibraryCount(), 3);
  // A closed entry still counts but answers null by index, so callers that walk the table must
  // expect null.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(libraries->GetLibraryIndexed(i), nullptr) << i;
  // Opened again so that RemoveAllLibraries meets open libraries and not only closed entries.
  for (const char* name : {"x.vrk", "y.vrk", "z.vrk"})
    ASSERT_NE(libraries->AddLibrary(MakeLocalDataPath(ZVString(name))), nullptr);
  RemoveAllLibraries();
  EXPECT_EQ(libraries->GetLibraryCount(), 0);
}

TEST_F(DataGroupsTest, CyclesAndWideGroupNamesAreLoggedAndSkipped) {
  WriteLibrary(Local("a.vrk"));
  WriteLibrary(Local("b.vrk"));
  Tree(R"(<XmlDataRoot><DataGroups>
    <LoadData>
      <A><LoadVrk>a.vrk</LoadVrk><LoadDataGroup>B</LoadDataGroup><LoadDataGroup>&#x4E2D;</LoadDataGroup></A>
      <B><LoadDataGroup>A</LoadDataGroup><LoadVrk>b.vrk</LoadVrk></B>
      <Self><LoadDataGroup>Self</LoadDataGroup></Self>
    </LoadData>
    <UnloadData>
      <A><LoadVrk>a.vrk</LoadVrk><LoadDataGroup>B</LoadDataGroup></A>
      <B><LoadDataGroup>A</LoadDataGroup><LoadVrk>b.vrk</LoadVrk></B>
    </UnloadData>
  </DataGroups></XmlDataRoot>)");
  // A opens a.vrk and enters B, which names A while A is still loading. That mention is logged and
  // skipped, and B goes on to its next command, so b.vrk opens too.
  LoadDataGroup("A");
  EXPECT_EQ(Tried(), (std::vector<std::string>{"data/a.vrk", "data/b.vrk"}));
  EXPECT_NE(Log().find("Data group A: named again while being loaded"), std::string::npos) << Log();
  // The third command of A names a group by a character that does not fit in one byte; it is
  // logged and passed over.
  EXPECT_NE(Log().find("wide text"), std::string::npos) << Log();
  LoadDataGroup("Self");
  EXPECT_NE(Log().find("Data group Self: named again"), std::string::npos) << Log();

  // The unload groups hold the same cycle, and both libraries must still end up closed.
  CloseDataGroup("A");
  EXPECT_EQ(GetLibraryByName(ZVString("a.vrk")), nullptr);
  EXPECT_EQ(GetLibraryByName(ZVString("b.vrk")), nullptr);
  EXPECT_NE(Log().find("Data group A: named again while being closed"), std::string::npos) << Log();
}

TEST_F(DataGroupsTest, ALongChainNamingEachGroupTwiceEndsQuickly) {
  // Each group names the next twice: loading every mention would take 2^300
  // steps, and the chain is longer than groups may nest.
  std::string xml = "<XmlDataRoot><DataGroups><LoadData>";
  // The last group, G299, names G300, which does not exist.
  for (int i = 0; i < 300; ++i) {
    const std::string next = "<LoadDataGroup>G" + std::to_string(i + 1) + "</LoadDataGroup>";
    xml += "<G" + std::to_string(i) + ">" + next + next + "</G" + std::to_string(i) + ">";
  }
  xml += "</LoadData></DataGroups></XmlDataRoot>";
  Tree(xml.c_str());
  LoadDataGroup("G0");
  // G0 to G255 make 256 nested levels; G256 would be the next and is refused.
  EXPECT_NE(Log().find("Data group G256: nested too deep"), std::string::npos);
  // G254 names G255 twice. The second mention comes when G255 is already done in this pass and is
  // skipped, which keeps the work linear in the number of groups.
  EXPECT_NE(Log().find("Data group G255: named again"), std::string::npos);
  // The pass is over: the same group loads again in the next one.
  LogCapture::Text().clear();
  // Started directly, G299 is at the top level, so the depth limit does not touch it.
  LoadDataGroup("G299");
  EXPECT_EQ(Log().find("G299"), std::string::npos) << Log();
}

TEST_F(GroupFilesTest, LocalLibrariesAreThoseNoGroupNames) {
  std::set<ZVString> vrks;
  ListAllVrks(*GetXMLGameDataTreeRoot(), vrks);
  std::set<std::string> listed;
  for (const ZVString& v : vrks) listed.insert(StartupText(v));
  // Names come from the load and unload groups alike and keep their folder part, so
  // "sub/dir/a.vrk" and "a.vrk" are two entries, while "B.vrk" falls together with "b.vrk".
  EXPECT_EQ(listed, (std::set<std::string>{"sub/dir/a.vrk", "b.vrk", "../../c.vrk", "gone.vrk", "d.vrk", "a.vrk",
                                          "never.vrk", "only-closed.vrk", "sub\\dir\\d.vrk"}));

  WriteLibrary(Local("only-closed.vrk"));
  WriteLibrary(Local("e.vrk"));
  Put(Local("bad.vrk"), "not a library");
  WriteLibrary(Local("z.vrx"));
  WriteLibrary(Local("a.vrx"));
  AddLocalVRKs(vrks);
  // Claimed: a.vrk, d.vrk and only-closed.vrk; the ".vrx" files always.
  EXPECT_EQ(Tried(), (std::vector<std::string>{"data/bad.vrk", "data/e.vrk", "data/a.vrx", "data/z.vrx"}));
  // e.vrk, a.vrx and z.vrx; bad.vrk is tried but is no library, so it is not counted.
  EXPECT_EQ(ZVLibManager::Instance()->GetLibraryCount(), 3);
  // A local file that fails to open is passed over quietly, unlike a library that a group names.
  EXPECT_EQ(Log().find("Unable"), std::string::npos) << Log();
}

}  // namespace
