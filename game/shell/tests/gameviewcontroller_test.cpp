// The main frame's three game views: how they are made, how the isometric
// views keep a followed unit in sight, the sound listener of the main view,
// centring and the cursor modes of the views.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "blank_dialogs.h"
#include "dialogcontroller.h"
#include "game_misc_globals.h"
#include "gameviews_fixture.h"
#include "ge_unit.h"
#include "gs_cursor.h"
#include "gs_messagefeed.h"
#include "interfacefactory.h"
#include "log_capture.h"
#include "map_support.h"
#include "urectlist.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvsndmanager.h"

namespace {

// A plain isometric view shaped like a game view: where the engine puts a
// view centred on a point.
LongPoint CentredAt(GE_Level* level, IsoGameView* like, const gmVector3& point) {
  const ZVLRect rect = like->ViewArea();
  IsoGameView probe(99, &rect, 0, level, false);
  probe.SetViewAngle(like->GetViewAngle());
  probe.SetViewScale(like->GetViewScale());
  probe.ViewPos(point, 1);
  return probe.ViewPos();
}

// The same for a view point asked for as the view's centre.
LongPoint CentredAt(GE_Level* level, IsoGameView* like, int32_t x, int32_t y) {
  const ZVLRect rect = like->ViewArea();
  IsoGameView probe(99, &rect, 0, level, false);
  probe.SetViewAngle(like->GetViewAngle());
  probe.SetViewScale(like->GetViewScale());
  probe.ViewPos(x, y, 1);
  return probe.ViewPos();
}

TEST_F(GameViewsTest, TheMainFrameGetsItsThreeViews) {
  GameviewController* views = MakeViews();
  ASSERT_NE(views, nullptr);
  struct Case {
    uint32_t id;
    GameView::TYPE type;
    ZVLRect rect;
    uint32_t mode;
    float scale;  // isometric views only
  };
  const Case cases[] = {
      {0, GameView::TYPE_ISO, kMainRect, ZVMakeID("Sele"), 1.0f},
      {1, GameView::TYPE_ISO, kMiniRect, ZVMakeID("Sele"), 0.5f},
      {2, GameView::TYPE_OVERHEAD, kMapRect, ZVMakeID("Mini"), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    GSGameView* view = views->FindID(c.id);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetGameView(), nullptr);
    EXPECT_EQ(view->GetGameView()->GetOwner(), view);
    EXPECT_EQ(view->GetGameView()->GetType(), c.type);
    const ZVLRect& area = view->GetGameView()->ViewArea();
    EXPECT_EQ((std::vector<int32_t>{area.left, area.top, area.right, area.bottom}),
              (std::vector<int32_t>{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}));
    EXPECT_EQ(view->GetCursorType(), c.mode);
    if (c.type == GameView::TYPE_ISO) {
      EXPECT_EQ(Iso(c.id)->GetViewScale(), c.scale);
    }
  }
  // Attachment order, the main view first and so active.
  EXPECT_EQ(views->GetActive(), views->FindID(0));
  EXPECT_EQ(views->First(), views->FindID(0));
  EXPECT_EQ(views->Next(views->FindID(0)), views->FindID(1));
  EXPECT_EQ(views->Next(views->FindID(1)), views->FindID(2));
  EXPECT_EQ(views->Next(views->FindID(2)), nullptr);
  EXPECT_EQ(views->FindID(3), nullptr);

  // The mini-map frames what the two isometric views show.
  SibViewRectList& frames = MiniMap()->SiblingFrames();
  ASSERT_EQ(frames.Count(), 2);
  EXPECT_EQ(frames.At(0).GetSibID(), 0u);
  EXPECT_EQ(frames.At(0).GetSibColor(), 0x80FFFFFFu);
  EXPECT_EQ(frames.At(1).GetSibID(), 1u);
  EXPECT_EQ(frames.At(1).GetSibColor(), 0x80CCCCCCu);
}

// A main frame without one of the view items makes the other views and
// says which one it could not place.
TEST_F(GameViewsTest, AMissingViewItemMakesNoViewAndIsLogged) {
  for (int32_t item : {2001, 2002, 2003}) {
    SCOPED_TRACE(item);
    const uint32_t missing = static_cast<uint32_t>(2003 - item);
    std::vector<MainFrameViews::Item> items;
    for (auto [id, rect] : {std::pair{2003, kMainRect}, std::pair{2002, kMiniRect}, std::pair{2001, kMapRect}})
      if (id != item) items.push_back({id, rect});
    Frame({items[0], items[1]});
    LogCapture log;
    GameviewController* views = MakeViews();
    for (uint32_t id : {0u, 1u, 2u}) EXPECT_EQ(views->FindID(id) == nullptr, id == missing) << id;
    EXPECT_NE(log.Text().find("no item " + std::to_string(item)), std::string::npos) << log.Text();
  }
}

TEST_F(GameViewsTest, AFollowedUnitIsKeptInSight) {
  level->GetMap()->SetAllHeight(1);
  MakeViews();
  GSIsoGameView* main = Iso(0);
  GSUnit* building = Alloc(GEUNIT_KIND_BUILDING, kBuilding, 0, {320, 288});
  // Raised off the ground, so its position and its exit point (on the
  // ground) are centred differently.
  netVec3 raised = building->GetPos();
  raised.z = zvFixed::FromRaw(raised.z.v + (3 << 16));
  building->SetPos(raised);
  ZVPoint exit;
  ASSERT_TRUE(building->GetUnitExitPoint(&exit));
  const LongPoint atExit = CentredAt(level.get(), main, GE_WorldPointToMap(level.get(), exit));
  ASSERT_FALSE(atExit == CentredAt(level.get(), main, static_cast<gmVector3>(building->GetPos())));

  main->SetTrack(building->GetID());
  main->UpdateTrack();
  EXPECT_EQ(main->ViewPos(), atExit);

  // A unit inside the building is seen through it.
  GSUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, {480, 480});
  main->ForceViewPos(0, 0);
  hero->SetParentID(building->GetID());
  hero->Object().mFlags |= GEUNIT_HIDDEN;
  main->SetTrack(hero->GetID());
  main->UpdateTrack();
  EXPECT_EQ(main->ViewPos(), atExit);

  // Nothing to look at: a hidden building, a hidden unit without parent.
  main->ForceViewPos(8, 8);
  building->Object().mFlags |= GEUNIT_HIDDEN;
  main->UpdateTrack();
  EXPECT_EQ(main->ViewPos(), (LongPoint{8, 8}));
  hero->SetParentID(0);
  main->UpdateTrack();
  EXPECT_EQ(main->ViewPos(), (LongPoint{8, 8}));
  EXPECT_EQ(main->GetTrack(), hero->GetID());
}

// A followed unit the local player cannot see is dropped from the
// selection every update, stays followed and does not move the view.
TEST_F(GameViewsTest, AFollowedUnitInFogIsDeselectedAndStaysFollowed) {
  MakeViews();
  GSIsoGameView* mini = Iso(1);
  GSUnit* stranger = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 1, {480, 480});
  Map* map = level->GetMap();
  map->RevealRectCells(nullptr, 0xFF, false);
  map->SetVisibilityDirty();
  stranger->UpdateState();
  ASSERT_EQ(stranger->GetVisibilityPercentage(0), 0);

  mini->SetTrack(stranger->GetID());
  mini->ForceViewPos(4, 4);
  for (int pass = 0; pass < 2; ++pass) {
    stranger->Select(true, false);
    mini->UpdateTrack();
    EXPECT_FALSE(stranger->IsSelected());
    EXPECT_EQ(mini->GetTrack(), stranger->GetID());
    EXPECT_EQ(mini->ViewPos(), (LongPoint{4, 4}));
  }
}

// The listener of the sounds heard where the player looks: its radius
// grows with the main view's width (more at half scale) and it sits at the
// main view's centre; the mini view never moves it.
TEST_F(GameViewsTest, TheMainViewCarriesTheListener) {
  ZVNULLSndManager sound;
  gpZVSndManager = &sound;
  MakeViews();
  GSIsoGameView* main = Iso(0);
  const float width = static_cast<float>(kMainRect.right - kMainRect.left);
  for (uint32_t category : {2u, 6u}) {
    EXPECT_FLOAT_EQ(sound.Viewer(category)->radius, width / 32 * 1.5f) << category;
    EXPECT_EQ(sound.Viewer(category)->flags & ZVSndView::kActive, ZVSndView::kActive) << category;
  }

  for (uint32_t category : {2u, 6u}) sound.Viewer(category)->SetRadius(1.0f);
  main->ForceViewPos(64, 32);
  const ZVPoint centre = main->ViewToWorld2D(64 + 120, 32 + 80);
  const gmVector3 expected = GE_WorldPointToMap(level.get(), centre);
  for (uint32_t category : {2u, 6u}) {
    gmVector3 at;
    ASSERT_TRUE(sound.GetViewerPosition(category, &at));
    EXPECT_EQ(at, expected) << category;
    EXPECT_FLOAT_EQ(sound.Viewer(category)->radius, width / 32 * 1.5f) << category;
  }

  for (uint32_t category : {2u, 6u}) sound.Viewer(category)->SetRadius(1.0f);
  Iso(1)->ForceViewPos(40, 40);
  for (uint32_t category : {2u, 6u}) {
    gmVector3 at;
    ASSERT_TRUE(sound.GetViewerPosition(category, &at));
    EXPECT_EQ(at, expected) << category;
    EXPECT_FLOAT_EQ(sound.Viewer(category)->radius, 1.0f) << category;
  }

  main->SetViewScale(0.5f);
  main->ForceViewPos(0, 0);
  for (uint32_t category : {2u, 6u}) EXPECT_FLOAT_EQ(sound.Viewer(category)->radius, width / 32 * 2.5f) << category;
  gpZVSndManager = nullptr;
}

// Centring on a point takes the terrain height under it, and height 0 off
// the map.
TEST_F(GameViewsTest, CentringOffTheMapTakesHeightZero) {
  level->GetMap()->SetAllHeight(8);
  GameviewController* views = MakeViews();
  GSIsoGameView* main = Iso(0);
  struct Case {
    ZVPoint point;
    float height;
  };
  for (const Case& c : {Case{{320, 320}, 8.0f}, Case{{-40, 320}, 0.0f}, Case{{700, 320}, 0.0f}}) {
    SCOPED_TRACE(c.point.x);
    const gmVector3 flat(c.point.x / 32.0f, c.point.y / 32.0f, 0.0f);
    const gmVector3 raised(c.point.x / 32.0f, c.point.y / 32.0f, 8.0f);
    ASSERT_NE(CentredAt(level.get(), main, flat), CentredAt(level.get(), main, raised));
    main->ForceViewPos(0, 0);
    views->Center(c.point, GameviewController::GAMEVIEW_MAIN);
    const gmVector3 expected(c.point.x / 32.0f, c.point.y / 32.0f, c.height);
    EXPECT_EQ(main->ViewPos(), CentredAt(level.get(), main, expected));
  }
}

// The message text drawn over the main view is drawn again after a scroll:
// the message display's text item, moved by its dialog's origin.
TEST_F(GameViewsTest, ScrollingRedrawsTheMessageText) {
  MakeViews();
  DialogView display(ZVMakeID("KQ75"));
  display.ZVDialog_Linux()->SetPos(10, 20, 0, 0, 2);
  AddTestItem(display.ZVDialog_Linux(), 1, {0, 0, 100, 30});
  MessageDisplayController box(&display, nullptr);
  URectList* dirty = Iso(0)->GetUpdateRects();
  dirty->SetCount(gDrawPage, 0);
  Iso(0)->ScrollNotify();
  ASSERT_EQ(dirty->GetCount(gDrawPage), 1);
  const ZVLRect* r = dirty->GetRect(0, gDrawPage);
  EXPECT_EQ((std::vector<int32_t>{r->left, r->top, r->right, r->bottom}), (std::vector<int32_t>{10, 20, 110, 50}));
}

// The message box lies over the bottom of the main view as it is now, not
// where the main frame's play area item put it.
TEST_F(GameViewsTest, TheMessageBoxLiesOverTheBottomOfTheMainView) {
  MakeViews();
  const ZVLRect moved{16, 24, 200, 150};
  Iso(0)->ViewArea(&moved);
  DialogView display(ZVMakeID("KQ75"));
  AddTestItem(display.ZVDialog_Linux(), 1, {0, 0, 100, 30});
  MessageDisplayController box(&display, nullptr);
  box.Init();
  const ZVDialog* d = display.ZVDialog_Linux();
  const int32_t width = (moved.right - 10) - (moved.left + 10);
  EXPECT_EQ((std::vector<int32_t>{d->GetX(), d->GetY(), d->GetWidth(), d->GetHeight()}),
            (std::vector<int32_t>{moved.left + 10, moved.bottom - 70, width, 60}));
  ZVLRect pane{};
  display.SendItemMessage(1, DLGMSG_GET_LOCAL_RECT, 0, reinterpret_cast<uintptr_t>(&pane));
  EXPECT_EQ((std::vector<int32_t>{pane.left, pane.top, pane.right, pane.bottom}),
            (std::vector<int32_t>{0, 0, width, 60}));
}

TEST_F(GameViewsTest, RegularViewsCursorTypeLeavesTheMiniMapAlone) {
  GameviewController* views = MakeViews();
  views->SetRegularViewsCursorType(ZVMakeID("Sp10"), 30);
  EXPECT_EQ(views->FindID(0)->GetCursorType(), ZVMakeID("Sp10"));
  EXPECT_EQ(views->FindID(1)->GetCursorType(), ZVMakeID("Sp10"));
  EXPECT_EQ(views->FindID(2)->GetCursorType(), ZVMakeID("Mini"));
  EXPECT_EQ(GS_Cursor::Instance()->GetCost(), 30);
}

// The first frame of a game centres the main view on the local player's
// palace and lets the mini view follow it by default, unless the mini view
// follows a unit already.
TEST_F(GameViewsTest, TheFirstFrameShowsThePalace) {
  const uint32_t palaceType = ZVMakeID("ABJ1");
  AddTestUnitDesc(palaceType, "unit");
  InterfaceFactory::Instance()->SetDialogControllerMaker(
      [](uint32_t, DialogView* view, GenUnit* unit, uint32_t extra) { return new DialogController(view, unit, extra); });
  GSUnit* palace = Alloc(GEUNIT_KIND_BUILDING, palaceType, 0, {320, 320});
  GSUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, {96, 96});
  GameviewController* views = MakeViews();
  GSGameView* mini = views->FindID(1);
  for (uint32_t followed : {0u, hero->GetID()}) {
    SCOPED_TRACE(followed);
    Iso(0)->ForceViewPos(0, 0);
    if (followed != 0) Iso(1)->SetTrack(followed);
    GameController::Instance()->RunAtTimeOne();
    EXPECT_EQ(Iso(0)->ViewPos(), CentredAt(level.get(), Iso(0), static_cast<gmVector3>(palace->GetPos())));
    uint32_t tracked = 0, previous = 0, defaultTracking = 0, flags = 0, start = 0, last[4] = {};
    int32_t kind = 0;
    bool cycling = false;
    mini->SerializeTracking(tracked, previous, kind, cycling, defaultTracking, flags, start, last[0], last[1], last[2],
                            last[3]);
    EXPECT_EQ(tracked, followed != 0 ? followed : palace->GetID());
    EXPECT_EQ(defaultTracking, followed != 0 ? 0u : 1u);
    GameController::Instance()->DeleteAllDialogs();
  }
  InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
}

// The views go with the runtime data that holds them; a controller left
// over then finds none.
TEST_F(GameViewsTest, TheViewsGoWithTheirRuntimeData) {
  GameviewController* views = MakeViews();
  gpRuntimeData->SetServerLevel(nullptr);
  gpRuntimeData->SetClientLevel(nullptr);
  GE_RuntimeData::SetInstance(new GE_RuntimeData());
  gpRuntimeData->SetServerLevel(level.get());
  gpRuntimeData->SetClientLevel(level.get());
  EXPECT_EQ(views->First(), nullptr);
  EXPECT_EQ(views->FindID(0), nullptr);
  EXPECT_EQ(views->Poll(), 0);
  views->Center(ZVPoint{96, 96}, GameviewController::GAMEVIEW_MAIN);
  GameController::Instance()->ObjectChanged(1, STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_DELETED, 0);
}

using GameViewsDeathTest = GameViewsTest;

// Only the main and the mini view can be chosen.
TEST_F(GameViewsDeathTest, ChoiceTwoIsAnInternalFault) {
  GameviewController* views = MakeViews();
  GenUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, {96, 96});
  const auto two = static_cast<GameviewController::GAMEVIEW_CHOICE>(2);
  EXPECT_DEATH(views->Center(ZVPoint{96, 96}, two), "debug_chk");
  EXPECT_DEATH(views->Center(unit, two), "debug_chk");
  EXPECT_DEATH(views->SetTrack(unit, two), "debug_chk");
}

}  // namespace

// ---- the main frame's controls of the game views: the mini view's target
// kinds and cycling, and the main view's zoom.

namespace {

constexpr ZVLRect kButton{0, 200, 10, 210};

// A plain item that counts the hits its own handling receives.
class HitCountingItem : public ZVDialogItem {
 public:
  int32_t ProcessMessage(int32_t message, int32_t p1, uintptr_t p2) override {
    if (message == DLGMSG_HIT) ++hits;
    return ZVDialogItem::ProcessMessage(message, p1, p2);
  }
  int32_t hits = 0;
};

class MainFrameViewsTest : public GameViewsTest {
 protected:
  void SetUp() override {
    GameViewsTest::SetUp();
    if (HasFatalFailure()) return;
    for (int32_t item : {21, 1009, 1012, 1013, 1014, 1015, 1016, 1021, 1040, 8734})
      AddTestItem(View().ZVDialog_Linux(), item, kButton);
    palaceButton = new HitCountingItem;
    palaceButton->SetID(2009);
    palaceButton->_SetRect(&kButton);
    View().ZVDialog_Linux()->AddItem(palaceButton, nullptr);
    ASSERT_NE(MakeViews(), nullptr);
    mini = gGameviewControllerInstance->FindID(1);
    ASSERT_NE(mini, nullptr);
  }
  void TearDown() override {
    sgMiniviewCycleRate = 0;
    // The views go with the frame still in place, as at a game's end.
    controller.reset();
    gMainFrameDialogView = &View();
    GameViewsTest::TearDown();
  }
  MainFrameController& Controller() {
    controller = std::make_unique<MainFrameController>(&View(), nullptr);
    return *controller;
  }
  DialogView& View() { return frame->Frame(); }
  bool Disabled(int32_t item) { return View().FindID(item)->IsDisabled(); }
  void Press(MainFrameController& c, int32_t item, bool checked) {
    View().SendItemMessage(item, DLGMSG_SET_CHECK, checked ? 1 : 0, 0);
    EXPECT_EQ(c.ButtonPressed(item), 0);
  }

  GSGameView* mini = nullptr;
  HitCountingItem* palaceButton = nullptr;  // owned by the frame
  std::unique_ptr<MainFrameController> controller;
};

// Next, previous and cycling can be used while any target kind is on.
TEST_F(MainFrameViewsTest, TargetKindsSetTheModeBitsAndEnableCycling) {
  mini->SetCycleFlags(0);
  MainFrameController& c = Controller();
  struct Step {
    int32_t item;
    bool checked;
    uint32_t bits;
  };
  const Step steps[] = {{1013, true, 1}, {1014, true, 3}, {1013, false, 2}, {1014, false, 0},
                        {1015, true, 4}, {1021, true, 12}, {1015, false, 8}, {1021, false, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.item << " " << s.checked);
    Press(c, s.item, s.checked);
    EXPECT_EQ(mini->GetCycleFlags(), s.bits);
    for (int32_t item : {1016, 1009, 1012}) EXPECT_EQ(Disabled(item), s.bits == 0) << item;
  }
  Press(c, 1016, true);
  EXPECT_TRUE(mini->IsCycling());
  Press(c, 1016, false);
  EXPECT_FALSE(mini->IsCycling());
}

// A new game's mini view follows no kind yet: its buttons start disabled.
TEST_F(MainFrameViewsTest, NewViewsWithoutTargetKindsStartWithCyclingDisabled) {
  MainFrameController& c = Controller();
  c.InitGameViewControls();
  GSGameView* fresh = gGameviewControllerInstance->FindID(1);
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(fresh->GetCycleFlags(), 0u);
  for (int32_t item : {1013, 1014, 1015}) EXPECT_EQ(View().SendItemMessage(item, DLGMSG_GET_CHECK, 0, 0), 0) << item;
  for (int32_t item : {1016, 1009, 1012}) EXPECT_TRUE(Disabled(item)) << item;
}

TEST_F(MainFrameViewsTest, ZoomSwitchesTheMainViewBetweenFullAndHalfScale) {
  MainFrameController& c = Controller();
  ASSERT_EQ(Iso(0)->GetViewScale(), 1.0f);
  c.ButtonPressed(8734);
  EXPECT_EQ(Iso(0)->GetViewScale(), 0.5f);
  c.ButtonPressed(8734);
  EXPECT_EQ(Iso(0)->GetViewScale(), 1.0f);
}

// The palace button selects the local player's palace and puts the game
// views in selection mode; a double press of the first button centres the
// main view on it and selects it. Presses reach the button's own handling
// in every case.
TEST_F(MainFrameViewsTest, PalaceButtonSelectsTheOwnPalaceAndADoublePressCentresIt) {
  const uint32_t palaceType = ZVMakeID("ABJ1");
  AddTestUnitDesc(palaceType, "unit");
  InterfaceFactory::Instance()->SetDialogControllerMaker(
      [](uint32_t, DialogView* view, GenUnit* unit, uint32_t extra) { return new DialogController(view, unit, extra); });
  auto palace = [&](int32_t player, ZVPoint at) {
    GSUnit* unit = Alloc(GEUNIT_KIND_BUILDING, palaceType, player, at);
    unit->Attributes().Insert(ATTRIB_DialogID, static_cast<int32_t>(ZVMakeID("KQp1")));  // a panel to open
    return unit;
  };
  palace(1, {200, 200});  // another player's: never chosen
  MainFrameController& c = Controller();
  GameController* game = GameController::Instance();
  const uint32_t kOther = ZVMakeID("Sp10");
  struct Case {
    const char* name;
    int32_t buttons;  // press kind of a hit; -1: the button pressed
    bool selects, centres;
    uint32_t cursor;
  };
  const Case withoutPalace[] = {{"pressed", -1, false, false, ZVMakeID("Sele")},
                                {"double press", 0x11, false, false, kOther}};
  const Case withPalace[] = {{"pressed", -1, true, false, ZVMakeID("Sele")},
                             {"double press", 0x11, true, true, kOther},
                             {"single press", 0x01, false, false, kOther},
                             {"right double press", 0x12, false, false, kOther}};
  GSUnit* own = nullptr;
  for (const auto& cases : {std::vector<Case>(std::begin(withoutPalace), std::end(withoutPalace)),
                            std::vector<Case>(std::begin(withPalace), std::end(withPalace))}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << (own != nullptr ? "own palace, " : "no own palace, ") << k.name);
      game->UnitDeselected();
      gGameviewControllerInstance->SetRegularViewsCursorType(kOther, 0);
      Iso(0)->ForceViewPos(0, 0);
      const int32_t hits = palaceButton->hits;
      if (k.buttons < 0) {
        EXPECT_EQ(c.ButtonPressed(2009), 0);
      } else {
        ZVDialogPressInfo press;
        press.buttons = k.buttons;
        View().SendItemMessage(2009, DLGMSG_HIT, 0, reinterpret_cast<uintptr_t>(&press));
        EXPECT_EQ(palaceButton->hits, hits + 1);
      }
      EXPECT_EQ(game->mSelectedUnit, k.selects ? own : nullptr);
      if (own != nullptr) {
        EXPECT_EQ(own->IsSelected(), k.selects);
      }
      const LongPoint corner{0, 0};
      const LongPoint centred =
          own != nullptr ? CentredAt(level.get(), Iso(0), static_cast<gmVector3>(own->GetPos())) : corner;
      EXPECT_EQ(Iso(0)->ViewPos(), k.centres ? centred : corner);
      for (uint32_t view : {0u, 1u}) EXPECT_EQ(gGameviewControllerInstance->FindID(view)->GetCursorType(), k.cursor);
    }
    if (own == nullptr) own = palace(0, {320, 320});
  }
  game->UnitDeselected();
  game->DeleteAllDialogs();
  InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
}

// The centre button shows in the main view what the mini view shows: the
// unit it follows, else the middle of its area, which is counted at half
// scale and so doubled for a main view at full scale.
TEST_F(MainFrameViewsTest, CentreButtonShowsWhatTheMiniViewShows) {
  GSUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, {480, 416});
  MainFrameController& c = Controller();
  GSIsoGameView* main = Iso(0);
  const LongPoint miniAt{100, 60};
  // The middle of the mini view's area, in its own coordinates.
  const int32_t midX = miniAt.x + (kMiniRect.right - kMiniRect.left) / 2;
  const int32_t midY = miniAt.y + (kMiniRect.bottom - kMiniRect.top) / 2;
  struct Case {
    const char* name;
    uint32_t followed;
    float scale;
  };
  const Case cases[] = {{"unit", hero->GetID(), 1.0f},
                        {"unit, half scale", hero->GetID(), 0.5f},
                        {"nothing", 0, 1.0f},
                        {"nothing, half scale", 0, 0.5f},
                        {"a unit gone", hero->GetID() + 1000, 1.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    main->SetViewScale(k.scale);
    Iso(1)->SetTrack(k.followed);
    Iso(1)->ForceViewPos(miniAt.x, miniAt.y);
    main->ForceViewPos(0, 0);
    EXPECT_EQ(c.ButtonPressed(1040), 0);
    LongPoint expected;
    if (k.followed == hero->GetID()) {
      expected = CentredAt(level.get(), main, static_cast<gmVector3>(hero->GetPos()));
    } else {
      const int32_t factor = k.scale == 1.0f ? 2 : 1;
      expected = CentredAt(level.get(), main, midX * factor, midY * factor);
      ASSERT_NE(expected, CentredAt(level.get(), main, midX * (3 - factor), midY * (3 - factor)));
    }
    EXPECT_EQ(main->ViewPos(), expected);
  }
}

// The mini-map's textured terrain follows its check box, on and off; the
// other options stay.
TEST_F(MainFrameViewsTest, TerrainBoxSwitchesTheMiniMapTexture) {
  const int32_t saved = GSOverheadGameView::_viewOptions;
  GSOverheadGameView::_viewOptions = GSOverheadGameView::kShowMobiles;
  MainFrameController& c = Controller();
  for (bool on : {true, false, true}) {
    Press(c, 21, on);
    EXPECT_EQ(GSOverheadGameView::GetViewOptions(),
              GSOverheadGameView::kShowMobiles | (on ? GSOverheadGameView::kTexturedTerrain : 0))
        << on;
  }
  GSOverheadGameView::_viewOptions = saved;
}

// A cycle rate of 0 means no automatic cycling: ticks go by without a
// step (nor a division by zero).
TEST_F(MainFrameViewsTest, CycleRateZeroNeverCycles) {
  mini->SetCycleFlags(GSGameView::kCycleHeroes);
  mini->StartCycling();
  MainFrameController& c = Controller();
  sgMiniviewCycleRate = 0;
  const uint32_t tracked = mini->GetTrackedUnit();
  for (uint32_t tick : {50u, 100u, 5000u}) c.ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, tick);
  EXPECT_EQ(mini->GetTrackedUnit(), tracked);
  EXPECT_TRUE(mini->IsCycling());
}

}  // namespace
