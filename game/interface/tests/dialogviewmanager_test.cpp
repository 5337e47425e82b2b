// The dialog view manager on the real toolkit: views made from templates in
// a library, polled with input through the real queues, drawn over a
// 640 × 480 5-6-5 play surface.
#include "dialogviewmanager.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dclip.h"
#include "blank_dialog_manager.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_cursor.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "dialogcontroller.h"
#include "zvapp.h"
#include "interfacefactory.h"
#include "keyboard.h"
#include "smnu_writer.h"
#include "view_presses.h"
#include "zvblitter.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpixformat.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvttipmanager.h"

namespace {

using DVM = DialogViewManager;

constexpr uint32_t kPanel = ZVMakeID("KQt1");
constexpr uint32_t kModal = ZVMakeID("KQt2");
constexpr uint32_t kChat = ZVMakeID("KQt3");
constexpr uint32_t kCover = ZVMakeID("KQt4");

constexpr int32_t kButton = 8007;   // a leave button in every template
constexpr int32_t kHomeItem = 8000;  // the item Home presses

// Where each template's dialog lies on the surface (200 × 100); its button
// is at (10, 10) inside, 60 × 20, item 8000 at (10, 50), 60 × 20.
struct Place {
  uint32_t id;
  int32_t x, y;
};
constexpr Place kPlaces[] = {{kPanel, 20, 20}, {kModal, 300, 200}, {kChat, 20, 300}, {kCover, 400, 20}};

std::vector<int32_t> Template(int32_t x, int32_t y) {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(x, y, 200, 100).Part(SMNU_STYLE, {0});
  w.Record(0).Rect(10, 10, 60, 20).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {kButton});
  w.Record(0).Rect(10, 50, 60, 20).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {kHomeItem});
  return w.ToWords();
}

// The dialog a poll asked the key of, in order: one entry per view polled.
std::vector<const ZVDialog*>* gPolled = nullptr;
int32_t PollCountingKeyProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_GET_KEY && gPolled != nullptr) gPolled->push_back(dialog);
  return Keyboard::ZVDialogKeyProc(dialog, message, p1, p2);
}

using viewtest::gPresses;
using viewtest::Pressed;
using viewtest::RecordingController;

class ViewManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    gPlayOffport = &play, gPlayWidth = 640, gPlayHeight = 480;
    ASSERT_TRUE(ZVOffportManager::Push(&play));
    iface = std::make_unique<GE_Interface>();
    BlankDialogsOverInterface();
    for (const Place& p : kPlaces) BlankDialogs::Current()->templates[p.id] = Template(p.x, p.y);
    GE_Cursor::Instance(new GE_Cursor);
    mPump = glProcessSystemEvents;
    glProcessSystemEvents = 0;
    KFlush();
    MSFlush();
    ZVInput_SetTestState(&input);
    GameController::SetInstance(new GameController());
    InterfaceFactory::Instance()->SetDialogControllerMaker([](uint32_t, DialogView* view, GenUnit* unit,
                                                              uint32_t extra) {
      return new RecordingController(view, unit, extra);
    });
    gPolled = &polled;
    gPresses = &presses;
  }
  void TearDown() override {
    gPolled = nullptr;
    gPresses = nullptr;
    gpTheCoverDialog = nullptr;
    GameController::DeleteInstance();
    DVM::DeleteInstance();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    Keyboard::Instance()->ClearKey();
    GE_Cursor::DeleteInstance();
    ZVTTipManager::SetInstance(nullptr);
    iface.reset();
    ZVInput_SetTestState(nullptr);
    KFlush();
    MSFlush();
    glProcessSystemEvents = mPump;
    ZVDialogManager::SetInstance(nullptr);
    ZVOffportManager::Pop();
    gPlayOffport = nullptr;
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
  }

  // Opens a dialog the way the game does and counts its polls.
  DialogView* Open(uint32_t id, DVM::CREATE_VIEW_TYPE type) {
    DialogView* view = GameController::Instance()->CreateDialogView(id, nullptr, type, 0);
    if (view != nullptr) view->ZVDialog_Linux()->SetUserMessageProc(&PollCountingKeyProc);
    return view;
  }
  static Place PlaceOf(uint32_t id) {
    for (const Place& p : kPlaces)
      if (p.id == id) return p;
    return {};
  }
  // The surface point of the button (or item 8000) of a template's dialog.
  static int32_t ButtonX(uint32_t id) { return PlaceOf(id).x + 20; }
  static int32_t ButtonY(uint32_t id) { return PlaceOf(id).y + 15; }

  void Point(int32_t x, int32_t y) {
    input.x = x, input.y = y;
    ZVInput_SetTestState(&input);
  }
  void Press(int32_t x, int32_t y) {
    Point(x, y);
    ZVMouse_AddToBuffer(kZVMouseLeftPress, 0, x, y);
  }
  void Release(int32_t x, int32_t y) {
    Point(x, y);
    ZVMouse_AddToBuffer(kZVMouseLeftRelease, 0, x, y);
  }
  int32_t Pass() {
    polled.clear();
    return DVM::Instance()->PollViews();
  }
  int32_t Tracking() { return GE_Cursor::Instance()->GetTrackingState(); }

  ZVOffport play{640, 480, 3};
  std::unique_ptr<GE_Interface> iface;
  ZVInputTestState input;
  int32_t mPump = 0;
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
  std::vector<const ZVDialog*> polled;
  std::vector<Pressed> presses;
};

// Press, hold and release over a panel's button: the pass that captures
// answers 1, the held one 0, the release 1, and the controller hears one
// press. While held only the captured view is polled.
TEST_F(ViewManagerTest, PressHoldReleaseOverAButton) {
  DialogView* panel = Open(kPanel, DVM::CREATE_VIEW_NORMAL);
  DialogView* other = Open(kChat, DVM::CREATE_VIEW_NORMAL);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(other, nullptr);
  const int32_t x = ButtonX(kPanel), y = ButtonY(kPanel);

  Press(x, y);
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(Tracking(), 1);
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(Pass(), 0);  // held
  EXPECT_EQ(polled, (std::vector<const ZVDialog*>{panel->ZVDialog_Linux()}));
  Release(x, y);
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(Tracking(), 0);
  EXPECT_EQ(presses, (std::vector<Pressed>{{panel, kButton}}));
  EXPECT_EQ(Pass(), 0);  // nothing left to take
  EXPECT_EQ(presses.size(), 1u);

  // Released away from the button: the view lets go, nobody is pressed.
  Press(x, y);
  EXPECT_EQ(Pass(), 1);
  Release(5, 470);
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(presses.size(), 1u);
  EXPECT_EQ(Tracking(), 0);
}

// Which views a pass polls: only the modal view while a kind-1 view is
// open; the kind-2 view first and again in its place; none while the
// cover lies under the mouse (itself included).
TEST_F(ViewManagerTest, WhichViewsAPassPolls) {
  DialogView* panel = Open(kPanel, DVM::CREATE_VIEW_NORMAL);
  DialogView* cover = Open(kCover, DVM::CREATE_VIEW_NORMAL);
  Point(5, 470);  // over no dialog
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(polled.size(), 2u);

  gpTheCoverDialog = cover;
  Point(ButtonX(kCover), ButtonY(kCover) + 60);  // inside the cover, over no item
  EXPECT_EQ(Pass(), 0);
  EXPECT_TRUE(polled.empty());
  Point(5, 470);
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(polled.size(), 2u);
  gpTheCoverDialog = nullptr;

  DialogView* chat = Open(kChat, DVM::CREATE_VIEW_POLL_FIRST);
  EXPECT_EQ(Pass(), 0);
  ASSERT_EQ(polled.size(), 4u);
  EXPECT_EQ(polled[0], chat->ZVDialog_Linux());
  EXPECT_EQ(std::count(polled.begin(), polled.end(), chat->ZVDialog_Linux()), 2);

  // The chat line takes Home before the panel, whatever their order.
  Keyboard::Instance()->SetKey(0xE007, 0);
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(polled, (std::vector<const ZVDialog*>{chat->ZVDialog_Linux()}));
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(presses, (std::vector<Pressed>{{chat, kHomeItem}}));
  presses.clear();

  GameController::Instance()->DeleteDialog(chat);
  DialogView* modal = Open(kModal, DVM::CREATE_VIEW_MODAL);
  Press(ButtonX(kPanel), ButtonY(kPanel));  // the panel's button: not polled
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(polled, (std::vector<const ZVDialog*>{modal->ZVDialog_Linux()}));
  EXPECT_EQ(Tracking(), 0);
  MSFlush();
  (void)panel;
}

// The walk visits the views in the order they were opened, also when a
// later view reuses the memory of a closed one.
TEST_F(ViewManagerTest, TheWalkVisitsViewsInTheOrderTheyOpened) {
  DialogView* first = Open(kPanel, DVM::CREATE_VIEW_NORMAL);
  DialogView* second = Open(kChat, DVM::CREATE_VIEW_NORMAL);
  DialogView* third = Open(kCover, DVM::CREATE_VIEW_NORMAL);
  ASSERT_NE(first, nullptr);
  GameController::Instance()->DeleteDialog(first);
  DialogView* fourth = Open(kModal, DVM::CREATE_VIEW_NORMAL);
  Point(5, 470);  // over no dialog
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(polled, (std::vector<const ZVDialog*>{second->ZVDialog_Linux(), third->ZVDialog_Linux(),
                                                  fourth->ZVDialog_Linux()}));
}

// Home with a unit panel open: taken in one pass (the keyboard's key is
// consumed), delivered to the controller as item 8000 at the next.
TEST_F(ViewManagerTest, HomeDeliversItem8000AtTheNextPass) {
  DialogView* panel = Open(kPanel, DVM::CREATE_VIEW_NORMAL);
  Point(5, 470);
  Keyboard::Instance()->SetKey(0xE007, 0);
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(Keyboard::Instance()->GetKey(), 0);
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(presses, (std::vector<Pressed>{{panel, kHomeItem}}));
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(presses.size(), 1u);
}

// Destroying another view keeps the modal view but lets go of the mouse;
// destroying the modal view redraws everything.
TEST_F(ViewManagerTest, DestroyViewKeepsTheModalViewAndResetsTracking) {
  DialogView* panel = Open(kPanel, DVM::CREATE_VIEW_NORMAL);
  DialogView* modal = Open(kModal, DVM::CREATE_VIEW_MODAL);
  Press(ButtonX(kModal), ButtonY(kModal));
  EXPECT_EQ(Pass(), 1);
  ASSERT_EQ(Tracking(), 1);
  GameController::Instance()->DeleteDialog(panel);
  EXPECT_EQ(Tracking(), 0);
  EXPECT_EQ(DVM::Instance()->IsModalPresent(nullptr), 1);
  EXPECT_EQ(DVM::Instance()->IsModalPresent(modal), 0);

  URectList* updates = ZVDialogManager::Instance()->GetUpdateRectList();
  updates->SetCount(gDrawPage, 0);
  GameController::Instance()->DeleteDialog(modal);
  EXPECT_EQ(DVM::Instance()->IsModalPresent(nullptr), 0);
  ASSERT_GE(updates->GetCount(gDrawPage), 1);
  const ZVLRect* all = updates->GetRect(0, gDrawPage);
  EXPECT_EQ(all->right - all->left, 640);
  EXPECT_EQ(all->bottom - all->top, 480);
  MSFlush();
}

// One dirty rectangle drawn as the draw pass does: DrawViews, then
// DrawModalViews. Behind a kind-1 view everything is darkened at level 2,
// the modal view's own pixels are not; a kind-2 view darkens nothing, and
// the main frame's view is left to its own path.
TEST_F(ViewManagerTest, DrawingDarkensBehindTheModalViewOnly) {
  static constexpr uint16_t kGround = 0x7BEF, kPanelFace = 0x39E7, kOtherFace = 0xF81F;
  auto darkened = [](uint16_t pixel) { return viewtest::Darkened(pixel, 2); };
  ASSERT_NE(darkened(kGround), kGround);
  auto at = [this](int32_t x, int32_t y) {
    uint16_t out = 0;
    std::memcpy(&out, play.GetSurfacePtr(x, y), 2);
    return out;
  };
  auto draw = [this] {
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) std::memcpy(play.GetSurfacePtr(x, y), &kGround, 2);
    const ZVLRect all{0, 0, 640, 480};
    PushDClip();
    SetDClip(&all);
    DVM::Instance()->DrawViews();
    DVM::Instance()->DrawModalViews(all);
    PopDClip();
  };
  auto face = [](DialogView* view, uint16_t colour) { view->ZVDialog_Linux()->ColorList().Add(0, 0, colour); };
  // A point on each dialog's face, away from its items.
  auto faceX = [](uint32_t id) { return PlaceOf(id).x + 150; };
  auto faceY = [](uint32_t id) { return PlaceOf(id).y + 80; };

  DialogView* panel = Open(kPanel, DVM::CREATE_VIEW_NORMAL);
  DialogView* modal = Open(kModal, DVM::CREATE_VIEW_MODAL);
  face(panel, kPanelFace);
  face(modal, kOtherFace);
  draw();
  EXPECT_EQ(at(5, 470), darkened(kGround));
  EXPECT_EQ(at(faceX(kPanel), faceY(kPanel)), darkened(kPanelFace));
  EXPECT_EQ(at(faceX(kModal), faceY(kModal)), kOtherFace);

  GameController::Instance()->DeleteDialog(modal);
  DialogView* chat = Open(kChat, DVM::CREATE_VIEW_POLL_FIRST);
  face(chat, kOtherFace);
  gMainFrameDialogView = panel;
  draw();
  gMainFrameDialogView = nullptr;
  EXPECT_EQ(at(5, 470), kGround);
  EXPECT_EQ(at(faceX(kPanel), faceY(kPanel)), kGround);
  EXPECT_EQ(at(faceX(kChat), faceY(kChat)), kOtherFace);
}

// Tracking state 1 with no captured view is an internal error.
TEST_F(ViewManagerTest, TrackingWithoutCapturedViewAndAModalNothingStop) {
  Open(kPanel, DVM::CREATE_VIEW_NORMAL);
  GE_Cursor::Instance()->SetTrackingState(1);
  EXPECT_DEATH(DVM::Instance()->PollViews(), "debug_chk");
  GE_Cursor::Instance()->SetTrackingState(0);
  SMenuManager manager;
  EXPECT_DEATH(manager.SetModalDialog(nullptr, DVM::CREATE_VIEW_MODAL), "debug_chk");
}

}  // namespace
