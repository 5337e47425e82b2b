// The movie framework: the kind registry, opening by kind and extension,
// base play states, subtitles from a string table and movie pictures.

#include "zvmovie.h"

#include <sstream>

#include "bstream.h"
#include "picture_fixture.h"
#include "urectlist.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvpict.h"
#include "zvstrtbl.h"

namespace {

// A movie kind for the tests: size 64 × 48, the frame set by the test.
class FakeMovie : public ZVMovie {
 public:
  explicit FakeMovie(int32_t type) : ZVMovie(type) {
    mWidth = 64;
    mHeight = 48;
    mState = kStopped;
    ++sAlive;
  }
  ~FakeMovie() override { --sAlive; }
  int32_t GetCurrentFrame() override { return frame; }
  bool GetMovieSize(int32_t* w, int32_t* h) override {
    *w = 64;
    *h = 48;
    return true;
  }
  bool ChangeState(int32_t s) override {
    mState = s;
    return true;
  }
  bool Play() override { return ChangeState(kPlaying); }
  bool Rewind() override { return true; }
  bool Idle() override { return true; }

  int32_t frame = 0;
  static int sAlive;
};
int FakeMovie::sAlive = 0;

struct OpenCall {
  std::string name;
  int32_t mode = 0, kind = -1, argument = 0;
};
OpenCall gOpened;
int gShutdowns = 0;

ZVMovie* OpenFake(const char* name, int32_t mode, int32_t kind, int32_t argument) {
  gOpened = {name ? name : "", mode, kind, argument};
  return new FakeMovie(kind);
}
bool ShutdownFake() {
  ++gShutdowns;
  return true;
}

class ZVMovieTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    ZVMovieManager::Shutdown();
    gOpened = {};
    gShutdowns = 0;
  }
  void TearDown() override {
    ZVMovieManager::Shutdown();
    PictureTest::TearDown();
  }
};

TEST_F(ZVMovieTest, OpensOnlyRegisteredKinds) {
  ZVMovieManager* m = ZVMovieManager::Instance();
  EXPECT_EQ(m->Open("intro.mpg", kBRSFileName, 0, 0), nullptr);
  EXPECT_EQ(m->Open("intro.mpg", kBRSFileName, 3, 0), nullptr);

  EXPECT_TRUE(m->RegisterMovieType(2, OpenFake, ShutdownFake, "mpg"));
  EXPECT_FALSE(m->RegisterMovieType(5, OpenFake, ShutdownFake, "smk"));
  ZVMovie* movie = m->Open("X.MPG", kBRSFileName, 0, 7);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(gOpened.name, "X.MPG");
  EXPECT_EQ(gOpened.kind, 2);
  EXPECT_EQ(gOpened.argument, 7);
  EXPECT_EQ(movie->GetType(), 2);
  EXPECT_TRUE(movie->Close());
  EXPECT_EQ(FakeMovie::sAlive, 0);
  EXPECT_EQ(m->Open("x.avi", kBRSFileName, 0, 0), nullptr);
  EXPECT_EQ(m->Open("x.mpg", kBRSFileName, 5, 0), nullptr);
  EXPECT_EQ(m->Open("x.mpg", kBRSFileName, 1, 0), nullptr);

  // The manager's end shuts every registered kind down; a new manager
  // starts with an empty registry.
  ZVMovieManager::Shutdown();
  EXPECT_EQ(gShutdowns, 1);
  EXPECT_EQ(ZVMovieManager::Instance()->Open("x.mpg", kBRSFileName, 0, 0), nullptr);
}

TEST_F(ZVMovieTest, PlayStates) {
  FakeMovie m(1);
  EXPECT_TRUE(m.CanPlay());
  EXPECT_FALSE(m.Stop());
  EXPECT_TRUE(m.Pause(true));
  EXPECT_TRUE(m.IsPaused());
  EXPECT_FALSE(m.Pause(true));
  EXPECT_TRUE(m.AbortStop());
  EXPECT_EQ(m.GetState(), ZVMovie::kStopped);
  m.Play();
  EXPECT_TRUE(m.IsPlaying());
  EXPECT_FALSE(m.CanPlay());
  m.SetFlags(5);
  m.ClearFlags(1);
  EXPECT_EQ(m.GetFlags(), 4u);
}

TEST_F(ZVMovieTest, UpdateListOfItsOwn) {
  ZVMovieManager* m = ZVMovieManager::Instance();
  m->SetUpdateRectList(nullptr);
  ASSERT_NE(m->GetUpdateRectList(), nullptr);
  EXPECT_EQ(m->GetUpdateRectList()->GetMax().right, 640);
  EXPECT_EQ(m->GetUpdateRectList()->GetMax().bottom, 480);
  URectList mine(0, 0, 10, 10);
  m->SetUpdateRectList(&mine);
  EXPECT_EQ(m->GetUpdateRectList(), &mine);
}

class ZVSubTitleTest : public ZVMovieTest {
 protected:
  void SetUp() override {
    ZVMovieTest::SetUp();
    ZVLibBuilder b;
    b.AddEntry(ZVMakeID("STRT"), 50, "subs", Table({"0, 0, 20, FNT", "10, 19, 1, 2, 3, 4", "Hello", "30,40", "Bye"}));
    b.AddEntry(ZVMakeID("STRT"), 51, "above", Table({"1,0,16,7", "5,6", "x"}));
    b.AddEntry(ZVMakeID("STRT"), 52, "huge band", Table({"0,0,2147483647", "5,6", "x"}));
    ASSERT_EQ(b.WriteFile("subs.vrk"), 0);
    ZVLibManager_InitCommonProcessing();
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("subs.vrk"), nullptr);
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    ZVMovieTest::TearDown();
  }
  static std::string Table(std::initializer_list<const char*> strings) {
    ZVStringStrTbl t;
    for (const char* s : strings) {
      ZVString z(s);
      t.Append(&z);
    }
    std::ostringstream os;
    {
      obstream out(os);
      EXPECT_TRUE(t.Serialize(out));
    }
    return os.str();
  }
};

TEST_F(ZVSubTitleTest, TableFromStringsAndTheCurrentSubtitle) {
  FakeMovie m(1);
  m.SetupSubTitles(50);
  const ZVMovieSubTitleDisplay& d = m.GetSubTitleDisplay();
  ASSERT_NE(d.table, nullptr);
  // Placement 0: a band of 20 below the picture, which grows by it.
  EXPECT_EQ(d.top, 48);
  EXPECT_EQ(d.bottom, 68);
  EXPECT_EQ(d.right, 64);
  EXPECT_EQ(m.GetHeight(), 68);
  EXPECT_EQ(d.table[0].firstFrame, 10);
  EXPECT_EQ(d.table[0].lastFrame, 19);
  EXPECT_EQ(d.table[0].values[3], 4);
  EXPECT_EQ(d.table[0].textIndex, 2);
  EXPECT_EQ(d.table[1].firstFrame, 30);
  EXPECT_EQ(d.table[1].values[0], 0);  // fewer than four values: none taken
  EXPECT_EQ(d.table[1].textIndex, 4);
  EXPECT_EQ(d.table[2].inUse, 0);

  m.frame = 12;
  EXPECT_TRUE(m.UpdateSubTitle());
  EXPECT_EQ(d.current, &d.table[0]);
  m.frame = 19;
  EXPECT_FALSE(m.UpdateSubTitle());
  m.frame = 25;
  EXPECT_TRUE(m.UpdateSubTitle());
  EXPECT_EQ(d.current, nullptr);
  EXPECT_EQ(m.FindSubTitle(35), &d.table[1]);

  // Placement 1 puts the band above; a missing table leaves none.
  m.SetupSubTitles(51);
  EXPECT_EQ(m.GetSubTitleDisplay().top, 0);
  EXPECT_EQ(m.GetSubTitleDisplay().bottom, 16);
  // A band height from the file too large to add stops at the largest value.
  m.SetupSubTitles(52);
  EXPECT_EQ(m.GetSubTitleDisplay().bottom, INT32_MAX);
  EXPECT_EQ(m.GetHeight(), INT32_MAX);
  m.SetupSubTitles(99);
  EXPECT_EQ(m.GetSubTitleDisplay().table, nullptr);
  EXPECT_EQ(m.FindSubTitle(5), nullptr);
}

TEST_F(ZVMovieTest, MoviePicturesOwnTheirMovie) {
  ZVMovieManager::Instance()->RegisterMovieType(3, OpenFake, nullptr, "smk");
  ZVPict* p = ZVPictManager::LoadPicture("intro.smk", kBRSFileName, 0, 9);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsMovie());
  EXPECT_EQ(gOpened.kind, 3);
  EXPECT_EQ(gOpened.argument, 9);
  EXPECT_EQ(p->GetWidth(), 64);
  auto* movie = static_cast<ZVMovie*>(p->GetExtra());
  EXPECT_EQ(movie->GetOffport(), p->GetOffport());
  delete p;
  EXPECT_EQ(FakeMovie::sAlive, 0);

  // Without the kind no picture is made.
  EXPECT_EQ(ZVPictManager::LoadPicture("intro.bik", kBRSFileName, 0), nullptr);
}

}  // namespace
