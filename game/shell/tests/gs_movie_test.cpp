#include "gs_movie.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fake_mixer.h"
#include "fake_moviedecoder.h"
#include "ge_playdata.h"
#include "gs_moviedecoder.h"
#include "tempfolder_fixture.h"
#include "urectlist.h"
#include "zvdialogmanager.h"
#include "zvfourcc.h"
#include "zvlinuxglobals.h"
#include "zvlinuxoffport.h"
#include "zvlinuxsnd.h"
#include "zvmixer.h"

namespace {

constexpr uint32_t kMovieABCD = ZVMakeID("ABCD");
constexpr int kMovieScreenW = 640, kMovieScreenH = 480;

std::string MovieRectText(const ZVLRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Updated areas as "left,top,right,bottom".
std::vector<std::string> gMovieUpdates;
void RecordMovieUpdate(SDL_Surface*, int32_t x, int32_t y, int32_t w, int32_t h) {
  gMovieUpdates.push_back(MovieRectText(ZVLRect{x, y, x + w, y + h}));
}

Uint16 PixelAt(SDL_Surface* s, int x, int y) {
  return static_cast<const Uint16*>(s->pixels)[y * (s->pitch / 2) + x];
}

// A windowed 16-bit screen, the fake decoder and mixer, a dialog manager
// with its dirty list, and a home folder that holds movies/abcd.mpg when a
// test writes it.
class MovieTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    screen = SDL_SetVideoMode(kMovieScreenW, kMovieScreenH, 16, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    if (video_mutex == nullptr) video_mutex = SDL_CreateMutex();
    GS_MovieDecoder_Install(&decoder);
    ZVMixer_Install(&mixer);
    ZVDialogManager::SetInstance(new ZVDialogManager(0, nullptr));
    savedFullscreen = gbLinuxFullscreen, savedSound = gbLinuxSoundInitialized;
    gbLinuxFullscreen = 0, gbLinuxSoundInitialized = 0;
    gMovieUpdates.clear();
    ZVLinuxOffport_SetUpdateProc(RecordMovieUpdate);
  }
  void TearDown() override {
    GS_Movie_Close(nullptr);
    ZVLinuxOffport_SetUpdateProc(nullptr);
    gPlayOffport = nullptr;
    gbLinuxFullscreen = savedFullscreen, gbLinuxSoundInitialized = savedSound;
    ZVDialogManager::SetInstance(nullptr);
    ZVMixer_Install(nullptr);
    GS_MovieDecoder_Install(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    TempHomeTest::TearDown();
  }
  void WriteMovie() {
    std::filesystem::create_directories(Path("movies"));
    WriteBytes("movies/abcd.mpg", {0x00, 0x00, 0x01, 0xBA});
  }
  static URectList* Dirty() { return ZVDialogManager::Instance()->GetUpdateRectList(); }
  static std::vector<std::string> DirtyRects() {
    std::vector<std::string> rects;
    for (int32_t i = 0; i < Dirty()->GetCount(gDrawPage); ++i)
      rects.push_back(MovieRectText(*Dirty()->GetRect(i, gDrawPage)));
    return rects;
  }
  // The mixer open and the platform sound started, as after start-up.
  void OpenSound() {
    mixer.format = AUDIO_S16MSB;
    mixer.channelsOut = 2;
    ASSERT_EQ(mixer.OpenAudio(22050, AUDIO_S16MSB, 2, 2048), 0);
    gbLinuxSoundInitialized = 1;
  }

  SDL_Surface* screen = nullptr;
  FakeMovieDecoder decoder;
  FakeMixer mixer;
  int savedFullscreen = 0;
  int32_t savedSound = 0;
};

// Whatever keeps the movie from opening, the menu goes on without one: the
// answer is 0, nothing is marked dirty and the music stays the mixer's.
TEST_F(MovieTest, MovieThatCannotOpenLeavesNothingBehind) {
  struct Case {
    const char* what;
    bool file, opens, error;
    const char* calls;
  };
  for (const Case& c : {Case{"no movies/ABCD.mpg", false, true, false, ""},
                        Case{"the decoder makes no movie", true, false, false, "new"},
                        Case{"the decoder reports a fault", true, true, true, "new delete"}}) {
    SCOPED_TRACE(c.what);
    if (c.file) WriteMovie();
    decoder = FakeMovieDecoder();
    decoder.opens = c.opens, decoder.reportsError = c.error;
    OpenSound();
    Dirty()->SetCount(gDrawPage, 0);

    EXPECT_EQ(GS_InitMovie(kMovieABCD, 1, true, 100, 50, true), 0);
    EXPECT_EQ(decoder.Calls(), c.calls);
    EXPECT_FALSE(decoder.Alive());
    EXPECT_EQ(Dirty()->GetCount(gDrawPage), 0);
    EXPECT_FALSE(mixer.MusicHooked());
    EXPECT_FALSE(GS_MovieIsBoxed());
    if (c.file) {
      EXPECT_EQ(fcntl(decoder.lastFile, F_GETFD), -1) << "the movie file is closed again";
    }
  }
}

// A boxed movie marks exactly its 260 x 260 box dirty, plays there at that
// size, and every frame the decoder reports lands in the play surface too.
TEST_F(MovieTest, BoxedMoviePlaysInItsBoxAndFramesReachThePlaySurface) {
  WriteMovie();
  ZVLinuxOffport play(kMovieScreenW, kMovieScreenH, 3);
  gPlayOffport = &play;
  Dirty()->SetCount(gDrawPage, 0);

  EXPECT_EQ(GS_InitMovie(kMovieABCD, 1, true, 100, 50, true), 0);
  EXPECT_EQ(decoder.Calls(), "new setdisplay play");
  EXPECT_EQ(decoder.lastSdlAudio, 0);
  EXPECT_EQ(DirtyRects(), (std::vector<std::string>{"100,50,360,310"}));
  EXPECT_EQ(decoder.scale, 1);
  EXPECT_EQ(decoder.scaleWidth, 260);
  EXPECT_EQ(decoder.scaleHeight, 260);
  EXPECT_EQ(decoder.moveX, 100);
  EXPECT_EQ(decoder.moveY, 50);
  EXPECT_EQ(decoder.displaySurface, screen);
  EXPECT_EQ(decoder.displayLock, video_mutex);
  EXPECT_TRUE(GS_MovieIsBoxed());

  // The decoder's frame: drawn onto the screen, reported with its area.
  SDL_Rect box{100, 50, 260, 260};
  SDL_FillRect(screen, nullptr, 0);
  SDL_FillRect(screen, &box, 0xF81F);
  SDL_Surface* playSurface = play.GetSurface();
  SDL_FillRect(playSurface, nullptr, 0x07E0);
  gMovieUpdates.clear();
  ASSERT_TRUE(decoder.Display(100, 50, 260, 260));
  EXPECT_EQ(PixelAt(playSurface, 100, 50), 0xF81F);
  EXPECT_EQ(PixelAt(playSurface, 359, 309), 0xF81F);
  EXPECT_EQ(PixelAt(playSurface, 99, 50), 0x07E0) << "nothing outside the frame's area";
  EXPECT_EQ(PixelAt(playSurface, 360, 309), 0x07E0);
  EXPECT_EQ(gMovieUpdates, (std::vector<std::string>{"100,50,360,310", "100,50,360,310"}))
      << "the screen's area, then the play surface's";

  // An area reaching past the surfaces is cut to them.
  for (const auto& [x, y, cut] : {std::tuple{600, 450, "600,450,640,480"}, std::tuple{-10, -20, "0,0,250,240"}}) {
    gMovieUpdates.clear();
    ASSERT_TRUE(decoder.Display(x, y, 260, 260));
    EXPECT_EQ(gMovieUpdates, (std::vector<std::string>{cut, cut}));
  }
  gMovieUpdates.clear();
  ASSERT_TRUE(decoder.Display(700, 0, 260, 260));
  EXPECT_TRUE(gMovieUpdates.empty()) << "off the screen: nothing";
}

// Without a box: in a window the screen is cleared black and the movie
// fills 800 x 600; full screen it plays at its own size over the screen.
TEST_F(MovieTest, UnboxedMovieClearsTheWindow) {
  WriteMovie();
  for (int fullscreen : {0, 1}) {
    SCOPED_TRACE(fullscreen);
    gbLinuxFullscreen = fullscreen;
    decoder = FakeMovieDecoder();
    SDL_FillRect(screen, nullptr, 0xFFFF);
    Dirty()->SetCount(gDrawPage, 0);

    EXPECT_EQ(GS_InitMovie(kMovieABCD, 1, true, 100, 50, false), 0);
    EXPECT_EQ(decoder.Calls(), "new setdisplay play");
    EXPECT_EQ(decoder.displaySurface, screen);
    EXPECT_EQ(decoder.displayLock, nullptr);
    EXPECT_EQ(decoder.displayCallback, nullptr);
    EXPECT_EQ(Dirty()->GetCount(gDrawPage), 0);
    EXPECT_FALSE(GS_MovieIsBoxed());
    EXPECT_EQ(PixelAt(screen, 320, 240), fullscreen ? 0xFFFF : 0x0000);
    EXPECT_EQ(decoder.scaleWidth, fullscreen ? 0 : 800);
    EXPECT_EQ(decoder.scaleHeight, fullscreen ? 0 : 600);
    GS_Movie_Close(nullptr);
  }
}

// The movie's sound replaces the music only with the mixer open and the
// platform sound started; the decoder then mixes at 22050 Hz in the
// mixer's format and channels.
TEST_F(MovieTest, MovieSoundFeedsTheMusicHookWhenSoundRuns) {
  WriteMovie();
  struct Case {
    bool hasAudio, mixerOpen, soundStarted;
  };
  for (const Case& c : {Case{true, true, true}, Case{true, true, false}, Case{true, false, false},
                        Case{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.hasAudio << c.mixerOpen << c.soundStarted);
    decoder = FakeMovieDecoder();
    decoder.hasAudio = c.hasAudio;
    mixer.CloseAudio();
    if (c.mixerOpen) OpenSound();
    gbLinuxSoundInitialized = c.soundStarted ? 1 : 0;
    FakeMovieDecoder::feeds = 0;

    GS_InitMovie(kMovieABCD, 1, true, 0, 0, true);
    const bool specGiven = c.hasAudio && c.mixerOpen;
    const bool hooked = specGiven && c.soundStarted;
    EXPECT_EQ(decoder.actualSpecs, specGiven ? 1 : 0);
    if (specGiven) {
      EXPECT_EQ(decoder.actualSpec.freq, 22050);
      EXPECT_EQ(decoder.actualSpec.format, AUDIO_S16MSB);
      EXPECT_EQ(decoder.actualSpec.channels, 2);
    }
    EXPECT_EQ(decoder.audioEnabled, hooked ? (std::vector<int>{0, 1}) : (std::vector<int>{0}));
    Uint8 stream[64] = {};
    EXPECT_EQ(mixer.FeedMusic(stream, sizeof(stream)), hooked);
    if (hooked) {
      EXPECT_EQ(FakeMovieDecoder::feeds, 1);
      EXPECT_EQ(FakeMovieDecoder::fedFrom, decoder.Movie()) << "the hook reads from the movie";
      EXPECT_EQ(stream[63], FakeMovieDecoder::kFeedByte);
    }
    GS_Movie_Close(nullptr);
  }
}

// Closing stops the decoder, gives the music back, frees the movie and its
// file; the frame procedure then leaves the play surface alone. A second
// movie closes the first the same way.
TEST_F(MovieTest, CloseStopsUnhooksAndFrees) {
  WriteMovie();
  OpenSound();
  ZVLinuxOffport play(kMovieScreenW, kMovieScreenH, 3);
  gPlayOffport = &play;

  GS_InitMovie(kMovieABCD, 1, true, 100, 50, true);
  ASSERT_TRUE(mixer.MusicHooked());
  GS_InitMovie(kMovieABCD, 1, true, 100, 50, true);
  EXPECT_EQ(decoder.Calls(), "new setdisplay play stop delete new setdisplay play");

  GS_Movie_Close(nullptr);
  EXPECT_EQ(decoder.Calls(), "new setdisplay play stop delete new setdisplay play stop delete");
  EXPECT_FALSE(decoder.Alive());
  EXPECT_EQ(decoder.made, decoder.deleted);
  EXPECT_FALSE(mixer.MusicHooked());
  EXPECT_FALSE(GS_MovieIsBoxed());
  EXPECT_EQ(fcntl(decoder.lastFile, F_GETFD), -1);

  SDL_FillRect(screen, nullptr, 0xF81F);
  SDL_FillRect(play.GetSurface(), nullptr, 0x07E0);
  gMovieUpdates.clear();
  decoder.Display(100, 50, 260, 260);
  EXPECT_EQ(PixelAt(play.GetSurface(), 200, 100), 0x07E0);
  EXPECT_TRUE(gMovieUpdates.empty());

  GS_Movie_Close(nullptr);
  EXPECT_EQ(decoder.deleted, 2) << "closing again does nothing";
}

TEST(MovieVersion, VersionStringIsThePlatformVersion) {
  const ZVString version = VersionString();
  EXPECT_STREQ(version.data(), "1.0.0");
}

}  // namespace
