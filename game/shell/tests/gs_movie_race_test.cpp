// A boxed movie's frames arrive on the decoder's thread while the interface
// passes draw into the same play surface. Built on its own into a
// ThreadSanitizer program as well (see game/CMakeLists.txt), which reports
// any access of the two threads to the surface's pixels that no lock orders.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "fake_moviedecoder.h"
#include "gamecontroller.h"
#include "gameview_fixture.h"
#include "ge_globaldata.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "gs_movie.h"
#include "gs_moviedecoder.h"
#include "keyboard.h"
#include "pass_surfaces.h"
#include "tempfolder_fixture.h"
#include "zvblitter.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvlinuxoffport.h"
#include "zvoffportmanager.h"

namespace {

constexpr int32_t kRaceW = 320, kRaceH = 240;
constexpr int32_t kRaceBoxX = 20, kRaceBoxY = 10;
const ZVLRect kRaceViewArea{0, 0, kRaceW, kRaceH};

// A game view that paints its whole area into the play surface on every
// update, as the views' own drawing does: straight into the pixels.
class PaintingView : public gvtest::RecordingView {
 public:
  using RecordingView::RecordingView;
  void Update(ZVOffport* port, URectList* list) override {
    auto* surfacePort = dynamic_cast<ZVLinuxOffport*>(port);
    if (surfacePort == nullptr || surfacePort->GetSurface() == nullptr) return;
    SDL_Surface* s = surfacePort->GetSurface();
    ++colour;
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) row[x] = colour;
    }
    list->Add(&kRaceViewArea, gDrawPage);
  }
  Uint16 colour = 0;
};

class MovieRaceTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(kRaceW, kRaceH, 16, SDL_SWSURFACE), nullptr) << SDL_GetError();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    play = std::make_unique<ZVLinuxOffport>(kRaceW, kRaceH, 3);  // makes video_mutex
    ASSERT_NE(play->GetSurface(), nullptr);
    surfaces.Open(play.get(), kRaceW, kRaceH);
    ZVDialogManager::SetInstance(new ZVDialogManager(0x20, nullptr));
    iface = std::make_unique<GE_Interface>();
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    GE_RuntimeGameViews()->Attach(new PaintingView(7, &kRaceViewArea));
    GameController::SetInstance(new GameController());
    KFlush();
    Keyboard::Instance()->ClearKey();
    GS_MovieDecoder_Install(&decoder);
    std::filesystem::create_directories(Path("movies"));
    WriteBytes("movies/abcd.mpg", {0x00, 0x00, 0x01, 0xBA});
  }
  void TearDown() override {
    GS_Movie_Close(nullptr);
    GS_MovieDecoder_Install(nullptr);
    GameController::DeleteInstance();
    DialogViewManager::DeleteInstance();
    GE_RuntimeData::DeleteInstance();
    iface.reset();
    ZVDialogManager::SetInstance(nullptr);
    surfaces.Close();
    play.reset();
    KFlush();
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    TempHomeTest::TearDown();
  }
  static void ReachPlaying() {
    GameController* game = GameController::Instance();
    for (GameController::GAME_STATE s :
         {GameController::STATE_SETUP_MENUS, GameController::STATE_STARTING, GameController::STATE_PLAYING}) {
      game->SetGameState(s);
      game->EnterPendingState();
    }
  }

  FakeMovieDecoder decoder;
  std::unique_ptr<ZVLinuxOffport> play;
  PassSurfaces surfaces;
  std::unique_ptr<GE_Interface> iface;
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

TEST_F(MovieRaceTest, FramesOfABoxedMovieNeverMeetTheInterfaceDrawing) {
  ReachPlaying();
  ASSERT_EQ(GameController::Instance()->GetGameState(), GameController::STATE_PLAYING);
  GS_InitMovie(ZVMakeID("ABCD"), 1, true, kRaceBoxX, kRaceBoxY, true);
  ASSERT_NE(decoder.displayCallback, nullptr);
  ASSERT_EQ(decoder.displayLock, video_mutex);

  // The decoder's video thread: draws a frame onto the screen under the
  // lock it was given, then reports it.
  std::atomic<bool> stop{false};
  std::atomic<int> frames{0};
  std::thread video([&] {
    SDL_Surface* screen = decoder.displaySurface;
    Uint16 shade = 0;
    while (!stop.load()) {
      SDL_mutexP(decoder.displayLock);
      ++shade;
      for (int y = kRaceBoxY; y < screen->h; ++y) {
        auto* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch);
        for (int x = kRaceBoxX; x < screen->w; ++x) row[x] = shade;
      }
      SDL_mutexV(decoder.displayLock);
      decoder.Display(kRaceBoxX, kRaceBoxY, 260, 260);
      ++frames;
      std::this_thread::yield();
    }
  });
  for (int pass = 0; pass < 100; ++pass) {
    GameController::Instance()->ProcessInterface();
    // Let a frame or two in between passes.
    const int seen = frames.load();
    for (int spin = 0; spin < 1000 && frames.load() == seen; ++spin) std::this_thread::yield();
  }
  stop = true;
  video.join();
  EXPECT_GT(frames.load(), 0);
}

}  // namespace
