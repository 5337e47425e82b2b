// The data folders and the paths built in them, the sorted list of data
// file names, the game-data root and the render device.

#include "ge_datapaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "tempfolder_fixture.h"
#include "zvxml.h"

namespace {

std::string Text(const ZVString& s) { return s.data(); }

// The file system on a temporary home folder; the data folders go back to
// what they were after each test.
class DataPathsTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    mSavedLocal = GetLocalDataPath();
    mSavedCD = GetCDDataPath();
  }
  void TearDown() override {
    SetLocalDataPath(mSavedLocal);
    SetCDDataPath(mSavedCD);
    TempHomeTest::TearDown();
  }
  void Touch(const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    std::ofstream(Path(name)) << "x";
  }
  static std::vector<std::string> Names(const GE_FilenameList& list) {
    std::vector<std::string> names;
    for (const GE_FilenameEntry& e : list.GetList()) {
      const std::string full = Text(e.mName);
      names.push_back(full.substr(full.find_last_of('/') + 1));
      EXPECT_EQ(e.mAttrib, 0);
    }
    return names;
  }

  ZVString mSavedLocal, mSavedCD;
};

TEST_F(DataPathsTest, PathsPlaceTheNameWithoutItsFolderInTheDataFolder) {
  EXPECT_EQ(Text(GetLocalDataPath()), "data");
  EXPECT_EQ(Text(GetCDDataPath()), "");
  struct Case {
    const char* folder;  // null: keep the start-up folder
    const char* name;
    const char* local;
    const char* cd;
  };
  const Case cases[] = {
      {nullptr, "sub/x.vrk", "data/x.vrk", "x.vrk"},
      {nullptr, "sub\\deeper\\y.zvl", "data/y.zvl", "y.zvl"},
      {"mods/", "x.vrk", "mods/x.vrk", "mods/x.vrk"},
      {"mods\\", "a/x.vrk", "mods\\x.vrk", "mods\\x.vrk"},
      {"/opt/game", "x.vrk", "/opt/game/x.vrk", "/opt/game/x.vrk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.folder) {
      SetLocalDataPath(c.folder);
      SetCDDataPath(c.folder);
    }
    ZVString local, cd;
    EXPECT_EQ(&MakeLocalDataPath(c.name, &local), &local);
    EXPECT_EQ(&MakeCDDataPath(c.name, &cd), &cd);
    EXPECT_EQ(Text(local), c.local);
    EXPECT_EQ(Text(cd), c.cd);
  }
}

TEST_F(DataPathsTest, CallsWithoutAnOutputShareOneResultPerFolder) {
  SetCDDataPath("cd");
  ZVString& first = MakeLocalDataPath("a.vrk");
  const std::string kept = Text(first);
  ZVString& cd = MakeCDDataPath("c.vrk");
  EXPECT_EQ(Text(first), "data/a.vrk");  // the CD result is another string
  ZVString& second = MakeLocalDataPath("b.vrk");
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(kept, "data/a.vrk");
  EXPECT_EQ(Text(first), "data/b.vrk");
  EXPECT_EQ(Text(cd), "cd/c.vrk");
  ZVString own;
  MakeLocalDataPath("c.vrk", &own);
  EXPECT_EQ(Text(second), "data/b.vrk");  // an output string leaves it alone
  // The name may be the output itself.
  MakeLocalDataPath(own, &own);
  EXPECT_EQ(Text(own), "data/c.vrk");
}

TEST_F(DataPathsTest, DirectoryNamesAppendAndSortIgnoringCase) {
  Touch("data/b.vrk");
  Touch("data/C.vrk");
  Touch("data/e.txt");
  Touch("data/a.zvl");
  Touch("data/d.zvl");
  Touch("a.zvl");  // outside the data folder

  GE_FilenameList list;
  EXPECT_TRUE(list.ReadLocalDataDirectoryNames("*.vrk"));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b.vrk", "C.vrk"}));

  // The second search adds to the first; an exact comparison would put C
  // before a.
  EXPECT_TRUE(list.ReadLocalDataDirectoryNames("*.zvl"));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a.zvl", "b.vrk", "C.vrk", "d.zvl"}));
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(Text(list.GetIndexed(2).mName), mHome + "/data/C.vrk");

  EXPECT_TRUE(list.ReadLocalDataDirectoryNames("*.none"));
  EXPECT_EQ(list.GetCount(), 4);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

// Deletion shows in a counter the test owns.
class CountedDevice : public rendertest::RecordingRenderDevice {
 public:
  explicit CountedDevice(int* deletions) : mDeletions(deletions) {}
  ~CountedDevice() override { ++*mDeletions; }

 private:
  int* mDeletions;
};

TEST(GameDataRootTest, OneRootUntilDeletedThenAFreshEmptyOne) {
  ZvXml::ElementTag* root = GetXMLGameDataTreeRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Text(root->GetName()), "Root");
  EXPECT_EQ(GetXMLGameDataTreeRoot(), root);
  root->Add(new ZvXml::ElementTag(ZVString("Units")));
  EXPECT_EQ(GetXMLGameDataTreeRoot()->GetChildren()->entries(), 1u);

  DeleteXMLGameDataTreeRoot();
  ZvXml::ElementTag* fresh = GetXMLGameDataTreeRoot();
  EXPECT_EQ(Text(fresh->GetName()), "Root");
  EXPECT_EQ(fresh->GetChildren(), nullptr);
  DeleteXMLGameDataTreeRoot();
}

TEST(RenderDeviceTest, InstallingDeletesThePreviousDevice) {
  ZVRenderDevice* saved = gpRenderDevice;
  gpRenderDevice = nullptr;
  int deletedA = 0, deletedB = 0;
  auto* a = new CountedDevice(&deletedA);
  auto* b = new CountedDevice(&deletedB);
  GE_SetRenderDevice(a);
  EXPECT_EQ(gpRenderDevice, a);
  GE_SetRenderDevice(b);
  EXPECT_EQ(deletedA, 1);
  EXPECT_EQ(gpRenderDevice, b);
  GE_SetRenderDevice(nullptr);
  EXPECT_EQ(deletedB, 1);
  EXPECT_EQ(gpRenderDevice, nullptr);
  gpRenderDevice = saved;
}

}  // namespace
