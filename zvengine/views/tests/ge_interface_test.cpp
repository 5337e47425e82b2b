// The engine interface layer: installing the engine manager and the cursor
// hook, the frame update that draws, composes the cursor and copies, and the
// copy step itself.

#include "interface_fixture.h"
#include "zvttipmanager.h"

namespace getest {
namespace {

// The fixture installs a plain dialog manager with option 0x20 before it creates the interface.
// The interface puts its own manager in place, keeps that option and adds 0x14, for 0x34 in all.
// The new manager draws on the play surface and its update list covers the whole of it.
TEST_F(InterfaceTest, InstallsTheEngineManagerAndTheCursorHook) {
  ZVDialogManager* m = Manager();
  ASSERT_NE(dynamic_cast<GE_ZVDialogManager*>(m), nullptr);
  EXPECT_EQ(m->GetOptions(), 0x20u | 0x14u);
  EXPECT_EQ(m->GetOffport(), &play);
  const ZVLRect max = Updates()->GetMax();
  EXPECT_EQ(std::vector<int32_t>({max.left, max.top, max.right, max.bottom}),
            std::vector<int32_t>({0, 0, kWidth, kHeight}));
  EXPECT_EQ(GE_GetInterface(), iface.get());

  const ZVLRect r{10, 20, 30, 40};
  struct Case {
    int32_t code, answer, listed;
  } cases[] = {{kZVCursorNotifyRemove, 1, 1}, {kZVCursorNotifyMoved, 0, 0}, {0, 0, 0}, {7, 0, 0}};
  // Only the removal code is answered with 1 and lists the rectangle for copying. The moved code
  // and unknown codes get 0 and leave the list empty.
  for (const Case& c : cases) {
    Updates()->ClearAll();
    EXPECT_EQ(GE_CursorHook(0, c.code, 0, 0, &r), c.answer) << c.code;
    EXPECT_EQ(Updates()->GetCount(0), c.listed) << c.code;
  }

  // Gone: the manager stays, and removals go back to the process-wide list.
  iface.reset();
  EXPECT_EQ(GE_GetInterface(), nullptr);
  EXPECT_EQ(GE_CursorHook(0, kZVCursorNotifyRemove, 0, 0, &r), 0);
  EXPECT_EQ(Manager(), m);
}

TEST_F(InterfaceTest, CursorAloneUpdatesTheScreenAndLeavesThePlayPicture) {
  // The second position is far enough away that the two 8 x 8 cursor squares do not overlap, so
  // the first place can be checked for leftovers afterwards.
  for (auto [x, y] : {std::pair{50, 50}, std::pair{100, 90}}) {
    MoveMouse(x, y);
    Manager()->Update();
    EXPECT_EQ(primary.At(x, y), kCursor);
    EXPECT_EQ(primary.At(x + 7, y + 7), kCursor);
    // The sprite covers offsets 0 to 7. The pixel at offset 8 keeps the primary's fill colour,
    // which shows that no more than the cursor's area was copied.
    EXPECT_EQ(primary.At(x + 8, y + 8), kPrimary);
    // The cursor is composed on the play surface for the copy and taken off again. After each
    // update that surface must be back to its fill and the update list empty.
    EXPECT_EQ(play.CountOther(kPlay), 0);
    EXPECT_EQ(Updates()->GetCount(0), 0);
  }
  // The old place was copied again, now without the cursor.
  EXPECT_EQ(primary.At(50, 50), kPlay);
  EXPECT_EQ(primary.At(5, 5), kPrimary);
}

// Over a backdrop the screen shows the backdrop, the open dialog and the
// pointer, nothing else: neither a closed dialog nor the pointer's way
// leave a trace, and what the play surface held before never shows.
TEST_F(InterfaceTest, BackdropUnderClosedDialogsAndThePointersWay) {
  // Gives values from 0x2000 to 0x24DA on the 200 x 150 surface, a range without any of the fill,
  // dialog or cursor colours. A leftover pixel can therefore not pass for backdrop.
  auto pattern = [](int32_t x, int32_t y) { return static_cast<uint16_t>(0x2000 + x + 7 * y); };
  SpyPort backdrop;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint16_t c = pattern(x, y);
      std::memcpy(backdrop.GetSurfacePtr(x, y), &c, 2);
    }
  Manager()->SetBackdrop(&backdrop);
  auto* first = new PaintDialog(20, 20, 120, 80, kPaint);
  Manager()->Add(first);
  const ZVLRect all{0, 0, kWidth, kHeight};
  iface->Invalidate(&all, 0);
  Manager()->Update();
  ASSERT_EQ(primary.At(30, 30), kPaint);
  // Nothing in the test invalidates the closed dialog's area of 20..140 by 20..100 itself. The
  // final comparison still expects the backdrop there, also in rows the pointer never crosses.
  delete first;
  constexpr uint16_t kSecond = 0x001F;
  const ZVLRect second{150, 100, 180, 130};
  Manager()->Add(new PaintDialog(second.left, second.top, 30, 30, kSecond));
  iface->Invalidate(&second, 0);
  // The pointer crosses the screen, over where the first dialog was.
  int32_t x = 10;
  // Steps of 12 are wider than the 8-pixel pointer, so old and new places never overlap and each
  // old one needs its own repair. The last position drawn is 178, as x stops at 190 and 12 is
  // taken off again below.
  for (; x + 12 < kWidth; x += 12) {
    MoveMouse(x, 60);
    Manager()->Update();
  }
  const int32_t pointerX = x - 12;
  int32_t wrong = 0;
  std::string first_wrong;
  for (int32_t py = 0; py < kHeight; ++py)
    for (int32_t px = 0; px < kWidth; ++px) {
      uint16_t want = pattern(px, py);
      if (px >= second.left && px < second.right && py >= second.top && py < second.bottom) want = kSecond;
      if (px >= pointerX && px < pointerX + 8 && py >= 60 && py < 68) want = kCursor;
      // Counts all differing pixels but describes only the first, since the increment gives 0 just
      // once.
      if (primary.At(px, py) != want && wrong++ == 0)
        first_wrong = std::to_string(px) + ", " + std::to_string(py) + ": " + std::to_string(primary.At(px, py));
    }
  EXPECT_EQ(wrong, 0) << "first at " << first_wrong;
  // The backdrop is a local object and the manager outlives this function, so the pointer has to
  // be withdrawn first.
  Manager()->SetBackdrop(nullptr);
}

TEST_F(InterfaceTest, OverlayAreasAreCopiedButNotRedrawn) {
  Manager()->Add(new PaintDialog(0, 0, kWidth, kHeight, kPaint));
  // Keeps the pointer's square away from the pixels sampled below.
  MoveMouse(180, 130);
  const ZVLRect overlay{10, 10, 40, 40}, inside{20, 20, 30, 30}, outside{100, 100, 110, 110};
  Manager()->GetOverlayRectList()->Add(&overlay, 0);
  // Leaves exactly the two rectangles added next, one inside the overlay area and one outside it.
  Updates()->ClearAll();
  iface->Invalidate(&inside, 0);
  iface->Invalidate(&outside, 0);
  Manager()->Update();
  EXPECT_EQ(primary.At(25, 25), kPlay);     // copied, not drawn
  EXPECT_EQ(primary.At(105, 105), kPaint);  // drawn and copied
  EXPECT_EQ(primary.At(5, 5), kPrimary);    // untouched
  EXPECT_EQ(play.At(25, 25), kPlay);
  EXPECT_EQ(play.At(105, 105), kPaint);
}

// The two rectangles on page 0 are taken over and do not touch, so they stay separate. The one on
// page 1 is left out altogether.
TEST_F(InterfaceTest, InvalidateTakesAnotherListsFirstPage) {
  URectList other(0, 0, kWidth, kHeight);
  const ZVLRect a{0, 0, 10, 10}, b{100, 100, 120, 110}, c{50, 50, 60, 60};
  other.Add(&a, 0);
  other.Add(&b, 0);
  other.Add(&c, 1);
  iface->Invalidate(&other);
  EXPECT_EQ(iface->GetUpdateRects(), Updates());
  EXPECT_EQ(Updates()->GetCount(0), 2);
  EXPECT_EQ(Updates()->GetCount(1), 0);
}

TEST_F(InterfaceTest, OnlyAnUpperDialogDarkensTheGame) {
  Manager()->Add(new PaintDialog(0, 0, 10, 10, kPaint));
  const ZVLRect clip{0, 0, 20, 20};
  // The first round has one dialog open and must leave the surface white. The second adds another
  // on top, and only then does the background darken.
  for (int32_t dialogs : {1, 2}) {
    if (dialogs == 2) Manager()->Add(new PaintDialog(0, 0, 10, 10, kPaint));
    play.Fill(0xFFFF);
    ZVOffportManager::Push(&play);
    PushDClip();
    // The clip ends at 20, so (15, 15) may darken while (25, 25) must stay white in both rounds.
    // Surface and clip are pushed before the call and popped after it, so the next round starts
    // from the same state.
    SetDClip(&clip);
    Manager()->DrawBackgroundDarken(nullptr, 5);
    PopDClip();
    ZVOffportManager::Pop();
    EXPECT_EQ(play.At(15, 15) != 0xFFFF, dialogs == 2) << dialogs;
    EXPECT_EQ(play.At(25, 25), 0xFFFF) << dialogs;
  }
}

TEST_F(InterfaceTest, CopyToPrimaryCopiesExceptFromThePrimary) {
  const ZVLRect r{0, 0, 10, 10};
  // With the primary as its own source there is nothing to copy, so no blit is made from it.
  GEInterface_CopyToPrimary(&primary, &r, &r, 0, nullptr);
  EXPECT_EQ(primary.blits, 0);
  GEInterface_CopyToPrimary(&play, &r, &r, 0, nullptr);
  EXPECT_EQ(play.blits, 1);
  EXPECT_EQ(primary.At(9, 9), kPlay);
  EXPECT_EQ(primary.At(10, 10), kPrimary);
}

TEST_F(InterfaceTest, ManagerSelectsTheCursorTemplateOfItsCursorId) {
  const uint32_t id = ZVMakeID("Sele");
  GE_Cursor::Instance()->AddTemplate(
      new GE_CursorTemplate(id, 4, 0, false, [](GE_Cursor&) { return 2; }, nullptr, nullptr, nullptr));
  // Setting the id only stores the choice; the SetCursor call selects the template. Art number 4
  // gives image set 1000 + 4, and the state procedure's answer 2 picks the subset.
  Manager()->SetCursorID(id);
  EXPECT_EQ(Manager()->SetCursor(), 1);
  EXPECT_EQ(GE_Cursor::Instance()->GetCurrentTemplateID(), id);
  EXPECT_EQ(gpZVCursor->GetImageSet(), 1004u);
  EXPECT_EQ(gpZVCursor->GetSubset(), 2);
}

TEST_F(InterfaceTest, FrameUpdatePollsTooltipsAtTheMouse) {
  struct Asked {
    int32_t x = -1, y = -1, hits = 0, shows = 0;
  };
  // Static so that the lambda can use it without a capture, which it needs to be passed as a plain
  // function pointer. It is reset below because its values would survive a repeated run.
  static Asked asked;
  asked = Asked{};
  auto proc = [](ZVTTipProcEntry*, int32_t x, int32_t y, int32_t message, intptr_t, intptr_t, intptr_t) {
    if (message == TTIP_HIT_TEST) ++asked.hits, asked.x = x, asked.y = y;
    if (message == TTIP_SHOW) ++asked.shows;
    return message == TTIP_HIT_TEST ? 1 : 0;
  };
  ZVTTipManager::SetInstance(new ZVTTipManager(0));
  ZVTTipManager::Instance()->Register(proc, 0, 0);
  MoveMouse(70, 40);
  Manager()->Update();
  // The first update sees the mouse arrive. Moving the test clock one tick past the popup time
  // lets the second find it at rest and show the tip.
  ZVMilliTick_AdvanceTestTime(ZVTTipManager::Instance()->GetPopupTime() + 1);
  Manager()->Update();
  ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
  EXPECT_GT(asked.hits, 0);
  EXPECT_EQ(asked.x, 70);
  EXPECT_EQ(asked.y, 40);
  EXPECT_EQ(asked.shows, 1) << "shown once the mouse has rested";
}

}  // namespace
}  // namespace getest
