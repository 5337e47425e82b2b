// The game's unit drawing: the hit-point bar's geometry, cache and pixels,
// the overlay rectangle, the underlays and the footprint bitmap of a
// building being placed.
#include "gs_unitimg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "dclip.h"
#include "dialogview.h"
#include "flagbitmap.h"
#include "footprintrectmanager.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_managers.h"
#include "geplayercolors.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_shellservices.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "isogameview.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "unitdesc_builder.h"
#include "zvcolor.h"
#include "zvfontstate.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"

// Rectangles compared and printed in failures (found by lookup on ZVLRect).
static bool operator==(const ZVLRect& a, const ZVLRect& b) {
  // Two rectangles are equal when all four edges agree, so empty rectangles at different places
  // still differ.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static void PrintTo(const ZVLRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// Tests reach the descriptions through these ids in gpUnitTypeList. Building and hero differ in
// bar width, 60 against 30, and in the description flag that asks for a bar.
const uint32_t kImgBuildType = ZVMakeID("ABd1");
const uint32_t kImgHeroType = ZVMakeID("AVd1");
const uint32_t kBareType = ZVMakeID("AVe1");  // no game part: never a bar

// Footprint 64 x 32 world units from (-32, -16): centre 0, bottom 16.
const ZVLRect kFoot{-32, -16, 32, 16};

// A unit kind whose selection rectangle a test can set.
template <typename Base>
class Probe : public Base {
 public:
  using Base::Base;
  // The underlay is fitted to this rectangle when the caller passes no rectangle of its own.
  void SetSelection(const ZVLRect& r) { this->mSelectionRect = r; }
  // Drawing takes the label's text from this virtual method, so a test chooses it by setting the
  // field. It stays empty unless set.
  ZVString GetName() override { return name; }
  ZVString name;
};

// An underlay whose set 8 holds frames of the given widths, each frame's
// rectangle centred on its hot spot and marked by top = -key so a test can
// tell which image was taken; each frame carries a square polygon of its
// width.
ZVImage* Underlay(uint32_t key, std::vector<int32_t> widths) {
  // Widths are passed in rising order, because the choice under test takes the first frame at
  // least as wide as the target and falls back to the last one.
  ZVImageBuilder b;
  b.Set(kUnderlaySet);
  for (int32_t w : widths) {
    // Each width opens a new subset, and CurrentSubset then refers to that one, so the rectangle
    // and the polygon below must be written before the next pass.
    b.Subset();
    *b.CurrentSubset()->GetRect(0) = ZVLRect{-w / 2, -static_cast<int32_t>(key), w / 2, 8};
    // The polygon is as high as it is wide, unlike the frame's rectangle. Width 32 gives corners
    // from (-16, -16) to (16, 16), so a footprint bitmap made from the rectangle by mistake would
    // not match.
    ZVImagePointArray* poly = b.CurrentSubset()->GetPointArray(0);
    for (const ZVImagePoint p : {ZVImagePoint{-w / 2, -w / 2}, ZVImagePoint{w / 2, -w / 2}, ZVImagePoint{w / 2, w / 2},
                                 ZVImagePoint{-w / 2, w / 2}})
      poly->Append(p);
  }
  // The caller owns the image. Once it is added to the level's held data, TearDown takes it out
  // again and deletes it.
  return new ZVImage(b.Image());
}

class UnitImgTest : public TempHomeTest {
 protected:
  // The descriptions must exist before their game parts can be attached through Find, and the
  // level before any unit is made. The bare type gets no game part on purpose.
  void SetUp() override {
    TempHomeTest::SetUp();
    // The second rectangle counts path cells of 16 world units: 4 by 2 cells cover the same 64 by
    // 32 as the footprint.
    AddTestUnitDesc(kImgBuildType, "Build", GEDESC_UNIT).SetFootprint(kFoot, ZVLRect{-2, -1, 2, 1});
    AddTestUnitDesc(kImgHeroType, "Hero", GEDESC_UNIT_ALT).SetFootprint(kFoot, ZVLRect{-2, -1, 2, 1});
    AddTestUnitDesc(kBareType, "Bare", GEDESC_UNIT_ALT).SetFootprint(kFoot, ZVLRect{-2, -1, 2, 1});
    auto* building = new BuildingDesc;
    // A building's bar depends on flag 8 and a vehicle's on flag 4. The flags are not
    // interchangeable, as the table of the bar conditions shows.
    building->flags = 8;
    gpUnitTypeList->Find(kImgBuildType)->SetGamePart(building);
    auto* vehicle = new VehicleDesc;
    vehicle->flags = 4;
    gpUnitTypeList->Find(kImgHeroType)->SetGamePart(vehicle);
    level = std::make_unique<GS_Level>(640, 640, 0, nullptr);
    // Display flags, blocked reason and controller are shared by the whole program, so they are
    // set here and put back in TearDown to keep one test from steering the next.
    MainFrameController::_displayFlags = MAINFRAME_SHOW_HPBARS;
    sgConstructBlockedReason = 0;
    GameController::Instance()->ResetStandIn();
  }
  void TearDown() override {
    // Units go first, since they were built on the level, then the held images, then the level
    // itself, and the descriptions last.
    units.clear();
    // Remove gives the image back to the caller, which has to delete it. Keys 1 to 4 cover each
    // key that the tests pass to Hold.
    for (uint32_t key = 1; key <= 4; ++key) delete static_cast<ZVImage*>(level->HeldData().Remove(key));
    level.reset();
    GE_DescManagers_Release();
    MainFrameController::_displayFlags = 0;
    sgConstructBlockedReason = 0;
    GameController::Instance()->ResetStandIn();
    TempHomeTest::TearDown();
  }

  // Builds a unit at view position (200, 100), from which the expected coordinates in these tests
  // are counted. The units list owns it, so the returned pointer is good until units.clear(). A
  // max of 0x7FFFFFFF leaves the maximum attribute out altogether.
  template <typename Kind = VehicleRec>
  Probe<Kind>* Make(uint32_t type, int32_t hp, int32_t max, int32_t kind = -1, int32_t player = 0) {
    // A negative kind is derived from the description type. Flags and ghosts pass their kind
    // explicitly, because they borrow the description of a hero or a building.
    if (kind < 0) kind = type == kImgBuildType ? GEUNIT_KIND_BUILDING : GEUNIT_KIND_VEHICLE;
    auto* unit = new Probe<Kind>(level.get(), kind);
    unit->_ForceRemovedFlag();  // never attached to the level
    units.emplace_back(unit);
    unit->Object().mDescID = type;
    EXPECT_TRUE(unit->AttachDesc(type));
    unit->Object().mPlayer = player;
    unit->Attributes().Insert(ATTRIB_HP, hp);
    if (max != 0x7FFFFFFF) unit->Attributes().Insert(ATTRIB_MaxHP, max);
    unit->SetViewPos(200, 100);
    return unit;
  }
  void Hold(uint32_t key, std::vector<int32_t> widths) {
    // A failed assertion leaves only this helper. The calling test goes on and fails later at the
    // missing image.
    ASSERT_TRUE(level->HeldData().Add(key, Underlay(key, widths)));
  }

  std::unique_ptr<GS_Level> level;
  std::vector<std::unique_ptr<GenUnit>> units;
};

// The fill is hit points times width over maximum, held between 0 and the full width: 50 of 100 in
// a 30 wide bar gives 15, and 250 of 100 stays at 30. A maximum of zero or less gives a full bar.
TEST_F(UnitImgTest, BarFillsByHitPointsWithinItsWidthAndFrameSurroundsIt) {
  constexpr int32_t kNoMax = 0x7FFFFFFF;  // attribute absent: maximum 2
  struct Case {
    uint32_t type;
    int32_t hp, max, fill, width;
  } cases[] = {
      {kImgHeroType, 50, 100, 15, 30},  {kImgBuildType, 50, 100, 30, 60},  // half
      {kImgHeroType, 100, 100, 30, 30}, {kImgHeroType, 0, 100, 0, 30},
      {kImgHeroType, -5, 100, 0, 30},   {kImgHeroType, 1, kNoMax, 15, 30},  // default maximum 2
      {kImgHeroType, 7, 0, 30, 30},     {kImgBuildType, 7, -3, 60, 60},     // no maximum: full
      {kImgHeroType, 250, 100, 30, 30},                                  // above the maximum: not longer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hp << "/" << c.max);
    GSUnit* unit = Make(c.type, c.hp, c.max);
    ZVLRect bar{}, frame{};
    unit->GetHPBar(&bar, &frame);
    // The full width is centred on the unit, so a half-empty bar keeps its left edge: 200 - 15 =
    // 185 for a vehicle, 200 - 30 = 170 for a building.
    const int32_t left = 200 - c.width / 2;
    EXPECT_EQ(bar.left, left);
    EXPECT_EQ(bar.right - bar.left, c.fill);
    // The bar is 3 high and ends at the footprint's bottom, 16 below the view position, so it
    // covers rows 113 to 115.
    EXPECT_EQ(bar.top, 100 + 16 - 3);
    EXPECT_EQ(bar.bottom, 100 + 16);
    EXPECT_EQ(frame.left, left - 1);
    EXPECT_EQ(frame.top, bar.top - 1);
    // The frame follows the full width, not the fill. It adds 1 at the left and top and 3 at the
    // right and bottom, where the shading goes; a vehicle's frame is (184, 112, 218, 119) at any
    // hit points.
    EXPECT_EQ(frame.right, left + c.width + 3);
    EXPECT_EQ(frame.bottom, bar.bottom + 3);
  }
}

TEST_F(UnitImgTest, BarIsRebuiltOnlyAfterItsCacheBitIsCleared) {
  GSUnit* unit = Make(kImgHeroType, 50, 100);
  ZVLRect bar{}, frame{};
  unit->GetHPBar(&bar, &frame);
  ASSERT_EQ(bar.right - bar.left, 15);
  // GetHPBar sets this bit once it has worked out the fill, and later calls reuse the fill while
  // the bit stands.
  EXPECT_TRUE(unit->GetGSFlags() & GSUNIT_HPBAR_VALID);
  // Writing straight into the attribute list does not clear the cache bit, so the next bar still
  // shows 15 although 100 of 100 would fill all 30.
  unit->Attributes().Insert(ATTRIB_HP, 100);
  unit->SetViewPos(300, 100);  // the position is not cached
  unit->GetHPBar(&bar, &frame);
  EXPECT_EQ(bar.right - bar.left, 15);
  EXPECT_EQ(bar.left, 300 - 15);
  // AlterAttribute clears the cache bit. It also stores 20 rather than adding it: 20 of 100 gives
  // 20 * 30 / 100 = 6, while 120 would have filled the bar.
  unit->AlterAttribute(ATTRIB_HP, 20);
  unit->GetHPBar(&bar, &frame);
  EXPECT_EQ(bar.right - bar.left, 6);
}

// The first two rows meet every condition, and each later row breaks one of them, so a failure
// points at the condition named in the row.
TEST_F(UnitImgTest, BarNeedsTheDisplayFlagAPlayerHitPointsAndADescriptionThatAsks) {
  struct Case {
    const char* what;
    int32_t displayFlags;
    uint32_t type;
    int32_t player, hp, descFlags;
    bool bar;
  } cases[] = {
      {"vehicle", MAINFRAME_SHOW_HPBARS, kImgHeroType, 0, 5, 4, true},
      {"building", MAINFRAME_SHOW_HPBARS, kImgBuildType, 3, 5, 8, true},
      {"bars off", MAINFRAME_SHOW_NAMES, kImgHeroType, 0, 5, 4, false},
      {"no player", MAINFRAME_SHOW_HPBARS, kImgHeroType, -1, 5, 4, false},
      {"no hit points", MAINFRAME_SHOW_HPBARS, kImgHeroType, 0, 0, 4, false},
      {"vehicle without flag 4", MAINFRAME_SHOW_HPBARS, kImgHeroType, 0, 5, 8, false},
      {"building without flag 8", MAINFRAME_SHOW_HPBARS, kImgBuildType, 0, 5, 4, false},
      {"no game part", MAINFRAME_SHOW_HPBARS, kBareType, 0, 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDescData* desc = gpUnitTypeList->Find(c.type);
    // Units of one type share the description, so flags set by an earlier row would linger. Each
    // row writes them again. For the bare type both casts give null and nothing is written.
    if (auto* b = dynamic_cast<BuildingDesc*>(desc->GetGamePart())) b->flags = c.descFlags;
    if (auto* v = dynamic_cast<VehicleDesc*>(desc->GetGamePart())) v->flags = c.descFlags;
    MainFrameController::_displayFlags = c.displayFlags;
    GSUnit* unit = Make(c.type, c.hp, 10, -1, c.player);
    EXPECT_EQ(HasHPBar(unit), c.bar);
    ZVLRect overlay{};
    // Without a bar the overlay has no rectangle at all, even in the row that shows names, where
    // the unit's name is empty.
    EXPECT_EQ(unit->GetOverlayEnclosingRect(&overlay), c.bar);
    if (c.bar) {
      ZVLRect bar{}, frame{};
      unit->GetHPBar(&bar, &frame);
      EXPECT_EQ(overlay, frame);
    }
  }
}

// A reward flag takes image 2. A ghost takes 4 when blocked and 3 when free. Other units take 1
// when selected, otherwise 4 or 3 by the controller's highlight kind.
TEST_F(UnitImgTest, UnderlayKeyByKindAndStateAndFrameByWidth) {
  for (uint32_t key = 1; key <= 4; ++key) Hold(key, {32, 64, 96});
  GSUnit* hero = Make(kImgHeroType, 5, 10);
  GSUnit* flag = Make<RewardFlagRec>(kImgHeroType, 5, 10, 4);
  GSUnit* ghost = Make<ConstructionDummyRec>(kImgBuildType, 5, 10, 0);
  // Undoes the placement to read the key back: a top of 89 gives 100 - 8 - 89 = 3.
  auto keyOf = [](const ZVLRect& out) { return 100 - 8 - out.top; };  // top = origin y + centre - key
  ZVLRect fit{-25, -8, 25, -8};                                       // 50 wide, centre (0, -8)
  ZVLRect out{};

  // With a rectangle passed in, the unit need not be selected or highlighted to get an underlay.
  ASSERT_TRUE(GS_Unit_GetUnderlayEnclosingRect(flag, &out, &fit));
  EXPECT_EQ(keyOf(out), 2);
  sgConstructBlockedReason = 1;
  ASSERT_TRUE(GS_Unit_GetUnderlayEnclosingRect(ghost, &out, &fit));
  EXPECT_EQ(keyOf(out), 4);
  sgConstructBlockedReason = 0;
  ASSERT_TRUE(GS_Unit_GetUnderlayEnclosingRect(ghost, &out, &fit));
  EXPECT_EQ(keyOf(out), 3);
  // Selection is tested with the highlight kind at 0 and cleared before the highlight cases,
  // because a selected unit would keep asking for image 1.
  hero->Object().mFlags |= GEUNIT_SELECTED;
  ASSERT_TRUE(GS_Unit_GetUnderlayEnclosingRect(hero, &out, &fit));
  EXPECT_EQ(keyOf(out), 1);
  hero->Object().mFlags &= ~GEUNIT_SELECTED;
  GameController::Instance()->mHighlightKind = 1;
  ASSERT_TRUE(GS_Unit_GetUnderlayEnclosingRect(hero, &out, &fit));
  EXPECT_EQ(keyOf(out), 4);
  GameController::Instance()->mHighlightKind = 0;
  ASSERT_TRUE(GS_Unit_GetUnderlayEnclosingRect(hero, &out, &fit));
  EXPECT_EQ(keyOf(out), 3);

  // Width 50 takes the 64 frame, 120 the last (96); centred on the
  // rectangle and moved by the view position.
  EXPECT_EQ(out, (ZVLRect{200 - 32, 100 - 8 - 3, 200 + 32, 100 - 8 + 8}));
  // This rectangle is 120 wide around (160, 10), off the unit's own centre, which shows that the
  // frame follows the rectangle's centre and not just the view position.
  ZVLRect wide{100, 0, 220, 20};
  ASSERT_TRUE(GS_Unit_GetUnderlayEnclosingRect(hero, &out, &wide));
  EXPECT_EQ(out, (ZVLRect{200 + 160 - 48, 100 + 10 - 3, 200 + 160 + 48, 100 + 10 + 8}));
}

TEST_F(UnitImgTest, UnderlayOfTheSelectionRectangleOnlyForSelectedOrHighlightedUnits) {
  Hold(1, {32, 64});
  Hold(3, {32, 64});
  auto* hero = Make(kImgHeroType, 5, 10);
  // The rectangle is 20 wide around (0, -20), so the 32 frame is the first that fits and lands 20
  // above the view position.
  hero->SetSelection(ZVLRect{-10, -40, 10, 0});
  // The rectangle starts out filled so that the test can see a refused call empty it.
  ZVLRect out{1, 1, 2, 2};
  EXPECT_FALSE(GS_Unit_GetUnderlayEnclosingRect(hero, &out, nullptr));
  EXPECT_EQ(out, ZVLRect{});
  EXPECT_FALSE(hero->GetUnderlayEnclosingRect(&out));

  // Being the highlighted unit is enough without selection. The highlight kind is still 0 here,
  // which asks for image 3.
  GameController::Instance()->mHighlightedUnit = hero;
  ASSERT_TRUE(hero->GetUnderlayEnclosingRect(&out));
  EXPECT_EQ(out, (ZVLRect{200 - 16, 100 - 20 - 3, 200 + 16, 100 - 20 + 8}));  // key 3, 32 wide
  // A key the level lacks: none.
  GameController::Instance()->mHighlightKind = 1;
  // Highlight kind 1 asks for image 4, and only 1 and 3 are held. A missing image means no
  // underlay; no other image steps in.
  EXPECT_FALSE(hero->GetUnderlayEnclosingRect(&out));
}

// The bitmap a polygon gives, as the placement grid's manager makes it.
std::unique_ptr<FlagBitmap> BitmapOf(std::vector<ZVImagePoint> points) {
  ZVImagePointArray poly;
  for (const ZVImagePoint& p : points) poly.Append(p);
  // The manager hands its result back through this reference and the caller owns it. If it makes
  // none, the pointer stays null and ExpectSameBitmap reports that.
  FlagBitmap* made = nullptr;
  FootprintRectManager::Instance()->BitmapFromPointArray(poly, made);
  return std::unique_ptr<FlagBitmap>(made);
}

void ExpectSameBitmap(const FlagBitmap* got, const FlagBitmap* want) {
  // Both pointers are asserted before the fields are read, since a null bitmap is a possible
  // result on either side. The assertion ends this helper only.
  ASSERT_NE(got, nullptr);
  ASSERT_NE(want, nullptr);
  EXPECT_EQ(got->width, want->width);
  EXPECT_EQ(got->height, want->height);
  EXPECT_EQ(got->originX, want->originX);
  EXPECT_EQ(got->originY, want->originY);
  for (int32_t i = 0; i < want->height * want->rowBytes; ++i) EXPECT_EQ(got->bits[i], want->bits[i]) << i;
}

TEST_F(UnitImgTest, FootprintBitmapIsTheChosenFramesPolygonCentredOnTheGridRect) {
  // The manager turns path cells into world units and polygons into bitmaps, so it has to be in
  // place before the ghost or BitmapOf asks for one.
  FootprintRectManager::SetInstance(new IsoFootprintRectManager);
  Hold(3, {32, 64, 96});
  GSUnit* ghost = Make<ConstructionDummyRec>(kImgBuildType, 5, 10, 0);
  // Path cells (-2, -1, 2, 1) grown by 1: world (-48, -32, 48, 32), 96
  // wide: the 96 frame (-48, -3, 48, 8), its square moved by
  // ((0 + 0) / 2, (-29 + 24) / 2) = (0, -2).
  const FlagBitmap* grown = ghost->GetFootprintPolyBitmap(1);
  // The 96 square spans -48 to 48 both ways and moves up by 2, giving -50 to 46. Integer division
  // truncates towards zero, so -5 / 2 is -2 and not -3.
  ExpectSameBitmap(grown, BitmapOf({{-48, -50}, {48, -50}, {48, 46}, {-48, 46}}).get());
  // Comparing pointers, not contents, shows that the unit keeps one bitmap per size instead of
  // building a new one on each call.
  EXPECT_EQ(ghost->GetFootprintPolyBitmap(1), grown);  // same size: kept
  // Grown by -1: world (-16, 0, 16, 0), 32 wide: the 32 frame (-16, -3, 16,
  // 8) moved by (0, (3 - 8) / 2) = (0, -2).
  ExpectSameBitmap(ghost->GetFootprintPolyBitmap(-1), BitmapOf({{-16, -18}, {16, -18}, {16, 14}, {-16, 14}}).get());
  FootprintRectManager::Delete();
}

TEST_F(UnitImgTest, FootprintBitmapWithoutThePlacementUnderlayIsTheDescriptionsAndStaysIt) {
  FootprintRectManager::SetInstance(new IsoFootprintRectManager);
  auto* engine = static_cast<CommonUnitDesc_Engine*>(gpUnitTypeList->Find(kImgBuildType)->GetEnginePart());
  // A triangle cannot be mistaken for the square polygons of the underlay frames, so the two
  // sources of the bitmap stay distinguishable.
  for (const ZVImagePoint p : {ZVImagePoint{-32, -16}, ZVImagePoint{32, -16}, ZVImagePoint{32, 16}})
    engine->mFootprintPoly.Append(p);
  // The polygon was filled in by hand, so it is marked valid before the description is asked for
  // its bitmap.
  engine->FootprintPolyValid(true);
  const FlagBitmap* own = engine->GetFootprintPolyBitmap();
  ASSERT_NE(own, nullptr);
  // The bytes are copied because later pointer checks alone would not notice if the shared bitmap
  // had been overwritten.
  const std::vector<uint8_t> bits(own->bits, own->bits + own->height * own->rowBytes);

  Hold(3, {32, 64, 96});  // free placement only; a blocked one asks image 4
  sgConstructBlockedReason = 1;
  GSUnit* ghost = Make<ConstructionDummyRec>(kImgBuildType, 5, 10, 0);
  // A blocked ghost asks for image 4, which the level lacks, so it falls back to the description's
  // bitmap. The margin then plays no part: 0 and 2 give the same pointer.
  EXPECT_EQ(ghost->GetFootprintPolyBitmap(0), own);
  EXPECT_EQ(ghost->GetFootprintPolyBitmap(2), own);
  // Rebuilding and deleting the unit leave the description's bitmap alone.
  sgConstructBlockedReason = 0;
  // Free placement finds image 3, so the unit now has a bitmap of its own. Going back to blocked
  // must drop that one and lend the description's again.
  EXPECT_NE(ghost->GetFootprintPolyBitmap(1), own);
  sgConstructBlockedReason = 1;
  EXPECT_EQ(ghost->GetFootprintPolyBitmap(2), own);
  // Deletes the ghost while it is lending out the description's bitmap. The unit must free only
  // bitmaps it built itself, or the description would be left with a dead pointer.
  units.clear();
  EXPECT_EQ(engine->GetFootprintPolyBitmap(), own);
  EXPECT_EQ(std::vector<uint8_t>(own->bits, own->bits + own->height * own->rowBytes), bits);
  FootprintRectManager::Delete();
}

// The bar drawn into a 16-bit surface through an isometric view.
class BarDrawTest : public UnitImgTest {
 protected:
  static constexpr int32_t kW = 320, kH = 200;
  static constexpr uint32_t kGrey = 0x80808080u;
  // The order matters: the environment is opened before colours are loaded and pixels converted,
  // and the surface is made active before the clip and the view are set over it.
  void SetUp() override {
    UnitImgTest::SetUp();
    env.Open();  // 16-bit pixels and the blitters' shading tables
    auto* colours = new GEPlayerColors;
    colours->SetLargeRangeStart(0);
    colours->SetLargeRangeEnd(15);
    colours->SetUnitRangeStart(20);
    colours->SetUnitRangeEnd(23);
    colours->Load(ZVMakeID("NONE"));  // empty slots, no resources
    // The load left the slots empty, so colour 2 is set by hand. Drawing tests give their hero
    // player 2 to pick it up.
    colours->SetColor(2, 0x8020C040u);
    ASSERT_EQ(colours->GetColor(2), 0x8020C040u);
    GEPlayerColors::SetInstance(colours);
    port = std::make_unique<ZVOffport>(kW, kH, 3);
    // The background is a mid grey, which is neither black, white nor the player's colour and
    // leaves room to see shading as a darker green.
    port->FillRect(0, 0, kW, kH, RGBToPixel(3, kGrey));
    ActivateOffport(port.get());
    const ZVLRect all{0, 0, kW, kH};
    SetDClip(&all);
    view = std::make_unique<IsoGameView>(1, &all, 0, level.get(), false);
    // With no scroll at full scale, surface coordinates equal the units' view coordinates.
    view->ForceViewPos(0, 0);
  }
  void TearDown() override {
    view.reset();
    // The surface stops being the active one before it is freed, so that nothing goes on drawing
    // into released memory.
    CloseActiveOffport();
    port.reset();
    SetDClip(nullptr);
    GEPlayerColors::SetInstance(nullptr);
    units.clear();  // their labels hold fonts of the resource manager
    env.Close();
    UnitImgTest::TearDown();
  }
  // Coordinates are not checked here, so callers must stay within kW by kH.
  uint16_t At(int32_t x, int32_t y) const { return *reinterpret_cast<const uint16_t*>(port->GetSurfacePtr(x, y)); }
  // Green of a 5-6-5 pixel: the shading darkens it.
  static int32_t Green(uint16_t p) { return (p >> 5) & 0x3F; }

  EngineResourceEnv env;
  std::unique_ptr<ZVOffport> port;
  std::unique_ptr<IsoGameView> view;
};

TEST_F(BarDrawTest, BarFilledInThePlayersColourInsideABlackShadedFrame) {
  const uint16_t grey = RGBToPixel(3, kGrey), black = 0;
  const uint16_t player = RGBToPixel(3, GEPlayerColors::Instance()->GetColor(2));
  // If the player's colour came out as black or grey in 16 bits, the pixel checks below could not
  // tell fill from frame or background.
  ASSERT_NE(player, black);
  ASSERT_NE(player, grey);
  GSUnit* hero = Make(kImgHeroType, 50, 100, -1, 2);
  ZVLRect bar{}, frame{};
  hero->GetHPBar(&bar, &frame);
  ASSERT_EQ(bar, (ZVLRect{185, 113, 200, 116}));
  ASSERT_EQ(frame, (ZVLRect{184, 112, 218, 119}));
  // Passes -1 and -3 draw the overlay and -2 does not. The pixel (190, 114) lies inside the fill,
  // so it would change if anything were drawn.
  hero->DrawOverlay(view.get(), -2);  // not an overlay pass
  EXPECT_EQ(At(190, 114), grey);
  hero->DrawOverlay(view.get(), -1);

  // Hides the unit template Probe inside this test, which is why the hero is made before it.
  struct Probe {
    const char* what;
    int32_t x, y;
  };
  // Right and bottom edges are exclusive: 199 is the last filled column and 115 the last row, and
  // (200, 114) already shows the black of the empty bar.
  for (const Probe& p : {Probe{"fill", 185, 113}, Probe{"fill", 199, 115}}) EXPECT_EQ(At(p.x, p.y), player) << p.what;
  for (const Probe& p : {Probe{"frame corner", 184, 112}, Probe{"empty bar", 200, 114}, Probe{"frame", 215, 116}})
    EXPECT_EQ(At(p.x, p.y), black) << p.what;
  // The exact shade depends on the blitters' tables, so the test only asks for something darker
  // than the grey and not black.
  for (const Probe& p :
       {Probe{"bottom shade", 200, 118}, Probe{"right shade", 217, 114}, Probe{"corner shade", 217, 118}}) {
    EXPECT_NE(At(p.x, p.y), black) << p.what;
    EXPECT_LT(Green(At(p.x, p.y)), Green(grey)) << p.what;
  }
  // The shading is set in from the frame's bottom left and top right corners, like a shadow cast
  // down and to the right, so those two pixels keep the background.
  for (const Probe& p : {Probe{"left of shade", 185, 117}, Probe{"above right shade", 217, 112},
                         Probe{"past right", 218, 114}, Probe{"below", 200, 119}})
    EXPECT_EQ(At(p.x, p.y), grey) << p.what;
}

TEST_F(BarDrawTest, AtHalfScaleEveryCoordinateIsHalvedAndMovedByTheScroll) {
  const uint16_t grey = RGBToPixel(3, kGrey);
  const uint16_t player = RGBToPixel(3, GEPlayerColors::Instance()->GetColor(2));
  GSUnit* hero = Make(kImgHeroType, 50, 100, -1, 2);
  view->SetViewScale(0.5f);
  // The scroll is set after the scale, because changing the scale moves the view.
  view->ForceViewPos(10, 20);
  hero->DrawOverlay(view.get(), -3);
  // Bar (185, 113, 200, 116) and frame (184, 112, 218, 119) halved,
  // truncated, less the scroll: (82, 36, 90, 38) and (82, 36, 99, 39).
  EXPECT_EQ(At(82, 36), player);
  // The fill ends at 200 / 2 - 10 = 90, exclusive. At the left, 185 and 184 both halve to 92, so
  // fill and frame start in the same column and no black edge remains there.
  EXPECT_EQ(At(89, 37), player);
  EXPECT_EQ(At(90, 36), 0);  // the frame shows past the fill
  EXPECT_EQ(At(96, 36), 0);
  EXPECT_LT(Green(At(98, 37)), Green(grey));  // the shading
  EXPECT_LT(Green(At(90, 38)), Green(grey));
  // Column 99 is the frame's exclusive right edge, 218 / 2 - 10, and row 35 lies just above its
  // top, so both keep the background.
  EXPECT_EQ(At(99, 36), grey);
  EXPECT_EQ(At(82, 35), grey);
  EXPECT_EQ(At(175, 93), grey);  // nothing where the full-size bar would be
}

// The name label is drawn in white at full scale only, while names are
// shown, and always for a reward flag.
TEST_F(BarDrawTest, NameLabelInWhiteAtFullScaleWhileNamesAreShownOrForAFlag) {
  ZVFontState::InitManager(16, 16, 1);  // text drawing, as the program sets it up
  EngineTestLibrary library;
  // The font goes into a test library that must be complete before Open; without it the labels
  // would have no glyphs to draw.
  library.Add(ZVMakeID("FONT"), ZVMakeID("fnt7"), EngineResourceEnv::SM09Bytes(), "fnt7");
  ASSERT_NE(library.Open("labels.vrk"), nullptr);
  const uint16_t white = RGBToPixel(3, 0x80FFFFFFu);
  auto whiteIn = [&](const ZVLRect& r) {
    int32_t n = 0;
    // Clamped to the surface, since a label's box may reach past its edge and At does not check.
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
      for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kW); ++x) n += At(x, y) == white;
    return n;
  };
  auto* hero = Make(kImgHeroType, 5, 10, -1, 2);
  hero->name = ZVString("Ann");
  // The bare description keeps a bar away from the flag, and its label comes from the reward cost,
  // not from a name.
  auto* flag = Make<RewardFlagRec>(kBareType, 5, 10, 4, 2);
  flag->SetViewPos(100, 150);
  flag->Attributes().Insert(ATTRIB_RewardCost, 250);
  MainFrameController::_displayFlags = 0;
  struct Case {
    const char* what;
    GSUnit* unit;
    int32_t flags;
    float scale;
    bool label;
  } cases[] = {
      {"names shown", hero, MAINFRAME_SHOW_NAMES, 1.0f, true},
      {"names off", hero, 0, 1.0f, false},
      {"half scale", hero, MAINFRAME_SHOW_NAMES, 0.5f, false},
      {"flag, names off", flag, 0, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The surface is cleared for each case, or white left by the previous label would count as
    // this one's.
    port->FillRect(0, 0, kW, kH, RGBToPixel(3, kGrey));
    MainFrameController::_displayFlags = c.flags;
    view->SetViewScale(c.scale);
    view->ForceViewPos(0, 0);  // a new scale moves the view
    c.unit->DrawOverlay(view.get(), -1);
    ZVLRect label{};
    c.unit->GetOverlayEnclosingRect(&label);
    EXPECT_EQ(whiteIn(ZVLRect{0, 0, kW, kH}) > 0, c.label);
    if (!c.label) continue;
    // All of it inside the label's rectangle, which the overlay answers.
    ZVLRect box = c.unit->GetNameTextBox().GetRect();
    int32_t vx = 0, vy = 0;
    c.unit->GetViewPos(&vx, &vy);
    // The text box is kept relative to the unit, so it is moved by the view position before being
    // compared with surface pixels.
    box = ZVLRect{box.left + vx, box.top + vy, box.right + vx, box.bottom + vy};
    EXPECT_FALSE(ZVRect_IsEmpty(box));
    // Equal counts for the box and for the whole surface mean that no white pixel fell outside the
    // box.
    EXPECT_EQ(whiteIn(box), whiteIn(ZVLRect{0, 0, kW, kH}));
    EXPECT_LE(label.left, box.left);
    EXPECT_GE(label.bottom, box.bottom);
  }
  ZVFontState::ShutdownManager();
}

// The underlay's frame is drawn centred on the unit at full size, and at
// half size at half the place, for the underlay passes only.
TEST_F(BarDrawTest, UnderlayDrawnAtTheUnitAndHalvedAtHalfScale) {
  EngineTestLibrary library;
  library.Tile(7, 32, 8);
  // Both frames draw the same 32 by 8 tile, and only their rectangles differ in width. The
  // selection set below is exactly 32 wide, so the first frame is chosen.
  for (int32_t w : {32, 64}) {
    library.Image(ZVMakeID("AVn1"))
        .Set(kUnderlaySet)
        .Subset(static_cast<int16_t>(w / 2), 4)
        .Frame({ZVImageBuilder::Sprite(7)});
    *library.Image(ZVMakeID("AVn1")).CurrentSubset()->GetRect(0) = ZVLRect{-w / 2, -4, w / 2, 4};
  }
  ASSERT_NE(library.Open("underlays.vrk"), nullptr);
  ZVImage* image = ZVImage::Load(ZVMakeID("AVn1"));
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(level->HeldData().Add(GS_UNDERLAY_SELECTED, image));
  const uint16_t grey = RGBToPixel(3, kGrey);
  auto* hero = Make(kImgHeroType, 5, 10);
  // A selected unit asks for the image held under GS_UNDERLAY_SELECTED, the only one this test
  // adds.
  hero->Object().mFlags |= GEUNIT_SELECTED;
  hero->SetSelection(ZVLRect{-16, -4, 16, 4});  // centre (0, 0): the frame sits on the view position

  // Underlays are drawn in passes -2 and -1, while -3 belongs to the overlay alone.
  hero->DrawUnderlay(view.get(), -3);  // not an underlay pass
  EXPECT_EQ(At(200, 100), grey);
  hero->DrawUnderlay(view.get(), -2);
  // The drawn pixel is remembered as the reference for the half-scale pass, so the test need not
  // know the tile's colour.
  const uint16_t tile = At(200, 100);
  EXPECT_NE(tile, grey);
  // This is where the half-scale frame will appear, so it has to be untouched now for the later
  // check to prove anything.
  EXPECT_EQ(At(100, 50), grey);

  port->FillRect(0, 0, kW, kH, grey);
  view->SetViewScale(0.5f);
  view->ForceViewPos(0, 0);
  hero->DrawUnderlay(view.get(), -1);
  EXPECT_EQ(At(100, 50), tile);
  EXPECT_EQ(At(200, 100), grey);
  // This image was loaded and is given back with Release, so it must leave the level before
  // TearDown, which deletes whatever it still finds under keys 1 to 4.
  ASSERT_EQ(level->HeldData().Remove(GS_UNDERLAY_SELECTED), image);
  image->Release(true);
}

}  // namespace
