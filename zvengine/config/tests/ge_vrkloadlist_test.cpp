// The libraries the INI text lists, opened first at start-up.

#include "ge_vrkloadlist.h"

#include "startup_fixture.h"

namespace {

using VrkLoadListTest = StartupTest;

TEST_F(VrkLoadListTest, OpensInOrderAndStopsAtTheFirstThatOpensNowhere) {
  EXPECT_FALSE(AddToVRKLoadList(""));
  EXPECT_EQ(gpLoadVrkList, nullptr);
  EXPECT_TRUE(AddStaticVRKs());  // no list: nothing to open

  for (const char* name : {"one.vrk", "two.vrk", "four.vrk", "five.vrk"}) WriteLibrary(Local(name));
  for (const char* name : {"one.vrk", "two.vrk", "three.vrk", "four.vrk", "five.vrk"})
    ASSERT_TRUE(AddToVRKLoadList(name));
  EXPECT_FALSE(AddStaticVRKs());
  EXPECT_EQ(Tried(), (std::vector<std::string>{"data/one.vrk", "data/two.vrk", "data/three.vrk", CD("three.vrk")}));
  EXPECT_NE(Log().find("Unable to open data library three.vrk."), std::string::npos) << Log();
  EXPECT_EQ(GLList_NodeCount(gpLoadVrkList), 3);
  EXPECT_EQ(ZVLibManager::Instance()->GetLibraryCount(), 2);

  // Missing locally, it opens from the CD folder; then the list goes.
  WriteLibrary(CD("three.vrk"));
  EXPECT_TRUE(AddStaticVRKs());
  EXPECT_EQ(Tried(), (std::vector<std::string>{"data/three.vrk", CD("three.vrk"), "data/four.vrk", "data/five.vrk"}));
  EXPECT_EQ(gpLoadVrkList, nullptr);
  EXPECT_EQ(ZVLibManager::Instance()->GetLibraryCount(), 5);
  EXPECT_TRUE(AddStaticVRKs());
  EXPECT_TRUE(Tried().empty());
}

}  // namespace
