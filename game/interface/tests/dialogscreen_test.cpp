// Dialogs on the real screen: the platform layer opens SDL's screen (dummy
// driver), two views are made from templates the data kit compiles from
// its keyword text form, a modal one over a panel over a known play
// picture; a click goes through the mouse queue and the interface pass to
// the modal view's controller, and the screen, saved as a BMP and read
// back, shows everything behind the modal view darkened and the modal view
// itself as drawn.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogcontroller.h"
#include "dialogview.h"
#include "dialogviewmanager.h"
#include "gamecontroller.h"
#include "ge_cursor.h"
#include "ge_globaldata.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "ge_soundmanager.h"
#include "interfacefactory.h"
#include "keyboard.h"
#include "kitdlg.h"
#include "platform_folders.h"
#include "screen_pixels.h"
#include "view_presses.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfontstate.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvttipmanager.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// The panel and the question over it, in the kit's dialog source form, with
// the kit's dialog palette and font.
constexpr uint32_t kPanelID = ZVMakeID("KQe1");
constexpr uint32_t kQuestionID = ZVMakeID("KQe2");
constexpr int32_t kPanelButton = 8007;
constexpr int32_t kLeaveButton = 5501;
const ZVLRect kPanelRect{40, 40, 280, 200};
const ZVLRect kQuestionRect{200, 160, 460, 300};

// A rectangle as the source form gives it: x, y, width, height.
std::string RectText(const ZVLRect& r) {
  return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right - r.left) + ", " +
         std::to_string(r.bottom - r.top);
}
// A dialog at the rectangle with the kit's palette and font and a centred
// title; its buttons follow.
std::string DialogSource(const ZVLRect& rect, const std::string& titleRect, const std::string& title,
                         const std::string& buttons) {
  return "DIALOG\n\tRECT " + RectText(rect) +
         "\n\tSTYLE FRAME_PLAIN\n\tSTYLE STYLE_BEVELED\n\tPALETTE TTIP\n\tFONT fnt7\nEND\n\n"
         "TEXTBOX\n\tRECT " + titleRect + "\n\tTEXT \"" + title +
         "\"\n\tOPTION TEXTBOX_H_CENTERED\n\tFLAG FLAG_UNSELECTABLE\nEND\n" + buttons;
}
// A button that leaves its dialog.
std::string ButtonSource(const std::string& rect, const std::string& text, const std::string& id) {
  return "\nBUTTON\n\tRECT " + rect + "\n\tTEXT \"" + text + "\"\n\tFLAG FLAG_LEAVE\n\tID " + id + "\nEND\n";
}
// A unit panel with one button, and a question over the game with two.
const std::string kPanelSource = DialogSource(kPanelRect, "20, 16, 200, 30", "Guild of Warriors",
                                              ButtonSource("20, 110, 90, 24", "Upgrade", "8007"));
const std::string kQuestionSource =
    DialogSource(kQuestionRect, "20, 16, 220, 30", "Leave the game?",
                 ButtonSource("30, 90, 90, 24", "Leave", "5501") + ButtonSource("140, 90, 90, 24", "Stay", "IDC_CANCEL"));

// The play picture: four upright bands of known colours.
constexpr uint16_t kBands[] = {0x7BEF, 0x2D6A, 0xB2A6, 0x39FF};
uint16_t PlayPixel(int32_t x) { return kBands[x * 4 / kWidth]; }

bool Inside(const ZVLRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

using viewtest::Darkened;
using viewtest::gPresses;
using viewtest::Pressed;
using viewtest::RecordingController;

class DialogScreenTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    ASSERT_NO_FATAL_FAILURE(CompileTemplates());

    // The window as the game opens it, 16 bits deep.
    ZVLinuxApp_SetHomeOverride(mRoot.c_str());
    mSavedFullscreen = gbLinuxFullscreen;
    gbLinuxFullscreen = 0;
    ZVApp* app = ZVLinuxApp::Instance();
    ZVOffport* window = nullptr;
    ASSERT_EQ(app->CreateOSWindow(&window, kWidth, kHeight, 16, 0, 0, "Dialogs"), 1);
    ASSERT_EQ(app->InitOSGraphics(0, kWidth, kHeight, 16, window), 1);
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ASSERT_TRUE(ZVFontState::InitManager(128, 128, 1));
    // The kit's palette and font, then the test's templates.
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary(ZVString(DATAKIT_TREE "/data/kitui.vrk")), nullptr);
    ZVLibBuilder b;
    for (const KitResource& r : mResources) b.AddEntry(r.type, r.id, r.name.c_str(), r.bytes);
    ASSERT_EQ(b.WriteFile("dialogs.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("dialogs.vrk"), nullptr);

    play = std::make_unique<ZVOffport>(kWidth, kHeight, 3);
    gPlayOffport = play.get(), gPlayWidth = kWidth, gPlayHeight = kHeight;
    // The engine's data makes the interface layer's dialog manager over the
    // play surface; it must come before the first view.
    GE_GlobalData::Instance();
    GE_Cursor::Instance(new GE_Cursor);
    // The game's cursor in place of SDL's, which would be drawn on the
    // screen; it has no picture here, so the screen shows none.
    GE_Cursor::Instance()->SetGameCursor();
    GE_SoundManager::SetInstance(new GE_SoundManager);
    GameController::SetInstance(new GameController());
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [](uint32_t, DialogView* view, GenUnit* unit, uint32_t extra) {
          return new RecordingController(view, unit, extra);
        });
    gPresses = &presses;
    KFlush();
    MSFlush();
    // Paused: the interface pass polls the views and draws the screen.
    for (auto state : {GameController::STATE_SETUP_MENUS, GameController::STATE_STARTING,
                       GameController::STATE_PLAYING, GameController::STATE_PAUSED}) {
      Game()->SetGameState(state);
      Game()->EnterPendingState();
    }
    ASSERT_EQ(Game()->GetGameState(), GameController::STATE_PAUSED);
  }
  void TearDown() override {
    gPresses = nullptr;
    GameController::Instance()->DeleteAllDialogs();
    GameController::DeleteInstance();
    DialogViewManager::DeleteInstance();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    Keyboard::Instance()->ClearKey();
    GE_SoundManager::Delete();
    GE_Cursor::DeleteInstance();
    GE_GlobalData::DeleteInstance();
    ZVTTipManager::SetInstance(nullptr);
    ZVDialogManager::SetInstance(nullptr);
    KFlush();
    MSFlush();
    ZVFontState::ShutdownManager();
    ZVLibManager::SetInstance(nullptr);
    gPlayOffport = nullptr, gPlayWidth = mSavedPlayWidth, gPlayHeight = mSavedPlayHeight;
    play.reset();
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    delete gpPrimaryOffport;
    gpPrimaryOffport = nullptr;
    ZVApp::DeleteInstance();
    glUsePixFormat = mSavedFormat, glUsePixDepth = mSavedDepth;
    gbLinuxFullscreen = mSavedFullscreen;
    ZVLinuxApp_SetHomeOverride(nullptr);
    PlatformFolders::TearDown();
  }

  // Both templates through the kit's dialog form, as kitc compiles them.
  void CompileTemplates() {
    for (const auto& [id, text] : {std::pair{kPanelID, kPanelSource}, {kQuestionID, kQuestionSource}}) {
      KitSource src;
      src.path = "dialogs/test.dlg";
      src.text = text;
      src.type = ZVMakeID("SMNU");
      src.id = id;
      src.name = "test";
      KitDiag diag;
      ASSERT_TRUE(kKitFormDlg.compile(src, mResources, diag)) << diag.Text();
    }
  }

  static GameController* Game() { return GameController::Instance(); }

  // One interface pass of the paused game. The play picture is drawn anew
  // first, as the game views draw it under the dialogs.
  void Pass() {
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint16_t pixel = PlayPixel(x);
        std::memcpy(play->GetSurfacePtr(x, y), &pixel, 2);
      }
    Game()->ProcessInterface();
  }
  // The whole play area changed (a game starting draws all of it).
  static void InvalidateAll() {
    const ZVLRect all{0, 0, kWidth, kHeight};
    GE_GetInterface()->Invalidate(&all, gDrawPage);
  }
  // A left click at a screen point: the pointer is moved there through
  // SDL, the press and the release are queued, each followed by a pass.
  void Click(int32_t x, int32_t y) {
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    ZVMouse_AddToBuffer(kZVMouseLeftPress, 0, x, y);
    Pass();
    ZVMouse_AddToBuffer(kZVMouseLeftRelease, 0, x, y);
    Pass();
  }
  // The screen saved as a BMP in the test's folder and read back.
  SDL_Surface* Screenshot(const std::string& name) {
    const std::string path = mRoot + "/" + name;
    EXPECT_EQ(SDL_SaveBMP(SDL_GetVideoSurface(), path.c_str()), 0) << SDL_GetError();
    SDL_Surface* shot = SDL_LoadBMP(path.c_str());
    EXPECT_NE(shot, nullptr) << SDL_GetError();
    if (shot != nullptr) {
      EXPECT_EQ(shot->w, kWidth);
      EXPECT_EQ(shot->h, kHeight);
    }
    return shot;
  }

  // The darkened pixel at the level, computed once.
  uint16_t DarkenedAt(uint16_t pixel, uint32_t level) {
    const auto key = std::pair{pixel, level};
    auto it = mDarkened.find(key);
    return it != mDarkened.end() ? it->second : mDarkened[key] = Darkened(pixel, level);
  }

  std::unique_ptr<ZVOffport> play;
  std::vector<KitResource> mResources;
  std::vector<Pressed> presses;
  std::map<std::pair<uint16_t, uint32_t>, uint16_t> mDarkened;
  int32_t mSavedFullscreen = 0;
  int32_t mSavedPlayWidth = gPlayWidth, mSavedPlayHeight = gPlayHeight;
  int32_t mSavedFormat = glUsePixFormat, mSavedDepth = glUsePixDepth;
};

TEST_F(DialogScreenTest, ModalQuestionOverTheDarkenedGame) {
  // The darkening levels tell the bands apart: a match at 2 is level 2.
  for (uint16_t band : kBands) {
    ASSERT_NE(DarkenedAt(band, 2), band);
    ASSERT_NE(DarkenedAt(band, 2), DarkenedAt(band, 1));
    ASSERT_NE(DarkenedAt(band, 2), DarkenedAt(band, 3));
  }

  DialogView* panel = Game()->CreateDialogView(kPanelID, nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  ASSERT_NE(panel, nullptr);
  InvalidateAll();
  Pass();
  // Alone, the panel takes a click on its button.
  const int32_t panelX = kPanelRect.left + 20 + 45, panelY = kPanelRect.top + 110 + 12;
  Click(panelX, panelY);
  EXPECT_EQ(presses, (std::vector<Pressed>{{panel, kPanelButton}}));
  presses.clear();
  SDL_WarpMouse(5, 5);
  Pass();
  SDL_Surface* before = Screenshot("before.bmp");
  ASSERT_NE(before, nullptr);
  // The panel over the game, nothing darkened: its face somewhere right of
  // its button, the game's bands beside it.
  const uint32_t face = ScreenPixel565(before, 200, 120);
  for (int32_t x : {10, 300, 500, 630}) EXPECT_EQ(ScreenPixel565(before, x, 420), PlayPixel(x)) << x;
  EXPECT_NE(face, PlayPixel(200));

  DialogView* question = Game()->CreateDialogView(kQuestionID, nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
  ASSERT_NE(question, nullptr);
  Pass();
  // The panel's button takes no click while the question is open; the
  // question's does, and its controller hears it.
  Click(panelX, panelY);
  EXPECT_TRUE(presses.empty());
  Click(kQuestionRect.left + 30 + 45, kQuestionRect.top + 90 + 12);
  EXPECT_EQ(presses, (std::vector<Pressed>{{question, kLeaveButton}}));
  SDL_WarpMouse(5, 5);
  Pass();

  SDL_Surface* after = Screenshot("after.bmp");
  ASSERT_NE(after, nullptr);
  // Outside the question every pixel is the one shown before, darkened at
  // level 2: the game's bands and the panel alike.
  int32_t wrong = 0;
  std::string first;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      if (Inside(kQuestionRect, x, y)) continue;
      const uint16_t was = static_cast<uint16_t>(ScreenPixel565(before, x, y));
      const uint32_t now = ScreenPixel565(after, x, y);
      if (now != DarkenedAt(was, 2) && wrong++ == 0)
        first = std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(now);
    }
  EXPECT_EQ(wrong, 0) << "first at " << first;
  // The question's own face is as bright as the panel's was: most of its
  // pixels have that colour, none the darkened one.
  int32_t bright = 0, dark = 0;
  for (int32_t y = kQuestionRect.top; y < kQuestionRect.bottom; ++y)
    for (int32_t x = kQuestionRect.left; x < kQuestionRect.right; ++x) {
      const uint32_t now = ScreenPixel565(after, x, y);
      bright += now == face;
      dark += now == DarkenedAt(static_cast<uint16_t>(face), 2);
    }
  const int32_t area = (kQuestionRect.right - kQuestionRect.left) * (kQuestionRect.bottom - kQuestionRect.top);
  EXPECT_GT(bright, area / 2);
  EXPECT_EQ(dark, 0);
  SDL_FreeSurface(before);
  SDL_FreeSurface(after);
}

// The kit's main frame covers the whole screen: a press on one of its game
// views must stay queued for the view's cursor mode (select, place, flag),
// while one on its bare face is the frame's.
TEST_F(DialogScreenTest, TheKitMainFrameLeavesPressesOnTheGameViewsQueued) {
  DialogView* frame = Game()->CreateDialogView(ZVMakeID("KQMK"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  ASSERT_NE(frame, nullptr);
  const struct {
    const char* where;
    int32_t x, y;
    bool queued;
  } cases[] = {
      {"main view", 240, 200, true},
      {"main view's corner", 0, 24, true},
      {"mini-map", 560, 96, true},
      {"mini view", 560, 230, true},
      {"the frame's face between the views", 484, 200, false},
  };
  for (const auto& c : cases) {
    for (int32_t button : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.where << ", button " << button);
      MSFlush();
      SDL_WarpMouse(static_cast<Uint16>(c.x), static_cast<Uint16>(c.y));
      ZVMouse_AddToBuffer(button == 1 ? kZVMouseLeftPress : kZVMouseRightPress, 0, c.x, c.y);
      const int32_t took = DialogViewManager::Instance()->PollViews();
      if (c.queued) {
        EXPECT_EQ(took, 0);
      }
      int32_t x = 0, y = 0;
      EXPECT_EQ(MSPeekPress(3, &x, &y, nullptr), c.queued ? button : 0);
      // A right press the frame took sends the views back to selection
      // at its next poll.
      DialogViewManager::Instance()->PollViews();
    }
  }
  EXPECT_TRUE(presses.empty());
}

}  // namespace
