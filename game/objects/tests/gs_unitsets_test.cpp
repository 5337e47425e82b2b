// Building display sets, clone fades, the name label and the map reveal on
// game units that show small images from a test library.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game_misc_globals.h"
#include "ge_orders.h"
#include "ge_player.h"
#include "gedraweffect.h"
#include "gs_descparts.h"
#include "gs_unit.h"
#include "gs_unitimg.h"
#include "gs_unitkinds.h"
#include "map_support.h"
#include "obj_container.h"
#include "unitimg.h"
#include "unitimg_fixture.h"

namespace unitsets_test {

constexpr uint32_t kTile = 1;
// Images by the display sets they hold.
constexpr uint32_t kThreeDamageSets = 10;  // 96-98, 192-196, 224
constexpr uint32_t kTenStages = 11;        // 80-89, 192, 208-212, 224
constexpr uint32_t kNoStageSets = 12;      // 192, 224
// Unit types: the second character names the kind.
constexpr uint32_t kBuild = ZVMakeID("ABx1");
constexpr uint32_t kStage1 = ZVMakeID("ABu1");
constexpr uint32_t kStage2 = ZVMakeID("ABu2");
constexpr uint32_t kHero = ZVMakeID("AVh2");
constexpr uint32_t kGround = ZVMakeID("AGk1");

// A player whose sight another shares.
class RevealPlayer : public GE_Player {
 public:
  explicit RevealPlayer(uint32_t mask) : mask(mask) {}
  uint32_t GetRevealMask(GE_Level*) override { return mask; }
  uint32_t mask;
};

// Units whose name is the one given from outside, as the heroes' and
// buildings' own names will be.
template <typename Kind>
class Named : public Kind {
 public:
  using Kind::Kind;
  ZVString GetName() override { return this->GetOverrideName(); }
};

class GSImgLevel : public unitimg::UnitImgLevel {
 public:
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t descID) override {
    GSUnit* unit = nullptr;
    if (kind == GEUNIT_KIND_VEHICLE) unit = new Named<VehicleRec>(this, kind);
    else if (kind == GEUNIT_KIND_BUILDING) unit = new Named<BuildingRec>(this, kind);
    else return GS_AllocEmptyUnit(this, kind, descID);
    unit->Object().mDescID = descID;
    unit->Object().mType = kind;
    return unit;
  }
  GE_Player* GetPlayer(int32_t index) override {
    return index == 0 && player0 ? player0 : UnitImgLevel::GetPlayer(index);
  }
  GE_Player* player0 = nullptr;
};

constexpr int32_t kMapCells = 20;

void ClearFog(Map* map) {
  for (int32_t y = 0; y <= kMapCells; ++y)
    for (int32_t x = 0; x <= kMapCells; ++x) map->ClearVisibilityFlags(x, y, 0xFFFFFFFFu);
  map->ClearVisibilityChanged();
}
std::vector<uint32_t> Fog(Map* map) {
  std::vector<uint32_t> words;
  for (int32_t y = 0; y <= kMapCells; ++y)
    for (int32_t x = 0; x <= kMapCells; ++x) words.push_back(map->Vertex(x, y)->visibility);
  return words;
}
bool Revealed(Map* map, int32_t x, int32_t y, int32_t player) {
  const LongPoint v{x, y};
  return map->IsVertexRevealed(&v, player);
}

class GSUnitSetsTest : public unitimg::UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    level.reset(new GSImgLevel);
    GE_GplHost::SetServerLevel(level.get());
    drawList = new RecordingDrawList;
    level->SetDrawList(drawList);
    for (uint32_t set : {96u, 97u, 98u, 192u, 193u, 194u, 195u, 196u, 224u}) Sets(kThreeDamageSets, set);
    for (uint32_t set = 80; set < 90; ++set) Sets(kTenStages, set);
    for (uint32_t set : {192u, 193u, 194u, 195u, 196u, 208u, 209u, 210u, 211u, 212u, 224u}) Sets(kTenStages, set);
    // Two frames: an animation of them keeps running.
    for (uint32_t set : {192u, 224u}) Sets(kNoStageSets, set, 2);
    Tile(kTile, 4, 4);
  }
  void Sets(uint32_t image, uint32_t set, int32_t frames = 1) {
    ZVImageBuilder& b = Image(image).Set(set).Subset();
    for (int32_t f = 0; f < frames; ++f) b.Frame({ZVImageBuilder::Sprite(kTile)});
  }
  // A building type of image whose stage-1 type has prevHP (0: none).
  static void BuildingType(uint32_t type, uint32_t image, uint32_t upgradeFrom = 0, int32_t hitPoints = 0) {
    Desc(type, image, 0, GEDESC_UNIT);
    auto* part = new BuildingDesc;
    part->upgradeFrom = upgradeFrom;
    part->hitPoints = hitPoints;
    gpUnitTypeList->Find(type)->SetGamePart(part);
  }
  GSUnit* Make(int32_t kind, uint32_t type, int32_t player = 0, ZVPoint at = {96, 96}) {
    return static_cast<GSUnit*>(level->AllocUnit(kind, type, 0, 0, at, player, 0));
  }
  static void Set(GenUnit* unit, uint32_t id, int32_t value) { unit->Attributes().Insert(id, value); }
  // A complete building of the type at hp of 10 hit points.
  GSUnit* Built(uint32_t type, int32_t hp) {
    GSUnit* b = Make(GEUNIT_KIND_BUILDING, type);
    Set(b, ATTRIB_CurrentStageBuilt, 1);
    Set(b, ATTRIB_HP, hp);
    Set(b, ATTRIB_MaxHP, 10);
    return b;
  }
  static uint32_t Shown(GenUnit* unit) { return unit->GetIMG()->GetDisplaySet(0); }
};

// One table over the choice of a building's display set.
TEST_F(GSUnitSetsTest, BuildingDisplaySetFollowsStageDamageEventAndOccupants) {
  Open();
  BuildingType(kBuild, kThreeDamageSets);
  BuildingType(kStage1, kTenStages, 0, 100);
  BuildingType(kStage2, kTenStages, kStage1, 300);
  const uint32_t kHighStage = ZVMakeID("ABu3");  // previous stage above its maximum
  BuildingType(kHighStage, kTenStages, kStage2, 0);
  const uint32_t kEmpty = ZVMakeID("ABe1");
  BuildingType(kEmpty, kTenStages);

  struct Case {
    const char* what;
    uint32_t type;
    int32_t built, hp, max, event, force;
    bool occupied;
    uint32_t set;
  };
  const Case cases[] = {
      {"40 % damage of three sets", kBuild, 1, 60, 100, 0, 0, false, 97},
      {"upgrade from 100 to 300 at 200", kStage2, 0, 200, 300, 0, 0, false, 85},
      {"upgrade just begun", kStage2, 0, 50, 300, 0, 0, false, 80},
      {"previous stage above the maximum is ignored", kHighStage, 0, 150, 200, 0, 0, false, 87},
      {"hit points 0 under construction", kStage2, 0, 0, 300, 2, 0, false, 224},
      {"hit points below 0, built, with an event", kBuild, 1, -5, 100, 4, 0, true, 224},
      {"empty, no event", kEmpty, 1, 100, 100, 0, 0, false, 208},
      {"empty, event 1", kEmpty, 1, 100, 100, 1, 0, false, 209},
      {"empty, event 2", kEmpty, 1, 100, 100, 2, 0, false, 210},
      {"empty, event 4", kEmpty, 1, 100, 100, 4, 0, false, 211},
      {"empty, event 3", kEmpty, 1, 100, 100, 3, 0, false, 212},
      {"empty, event 7", kEmpty, 1, 100, 100, 7, 0, false, 208},
      {"damaged with an event", kEmpty, 1, 40, 100, 2, 0, false, 210},
      {"occupied", kEmpty, 1, 100, 100, 3, 0, true, 196},
      {"occupied forced empty", kEmpty, 1, 100, 100, 0, 1, true, 208},
      {"empty forced occupied", kEmpty, 1, 100, 100, 1, 2, false, 193},
      {"empty without an empty set", kBuild, 1, 100, 100, 4, 0, false, 195},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GSUnit* b = Make(GEUNIT_KIND_BUILDING, c.type);
    ASSERT_NE(b, nullptr);
    Set(b, ATTRIB_CurrentStageBuilt, c.built);
    Set(b, ATTRIB_HP, c.hp);
    Set(b, ATTRIB_MaxHP, c.max);
    Set(b, ATTRIB_CurrentEvent, c.event);
    Set(b, ATTRIB_ForceBuildingState, c.force);
    GSUnit* occupant = nullptr;
    if (c.occupied) {
      occupant = Make(GEUNIT_KIND_BUILDING, kBuild);
      b->UnitContainers().Add(occupant, b, 2);
    }
    Bldg_UpdateImage(b, true);
    EXPECT_EQ(Shown(b), c.set);
  }
}

// A construction percentage with no set that fits, or an image without
// the range, shows nothing new; a prepared action keeps the set unless
// forced; a running animation is not given again.
TEST_F(GSUnitSetsTest, SetsKeptWithoutAFitOrWhileAnActionIsPrepared) {
  Open();
  BuildingType(kBuild, kNoStageSets);
  GSUnit* b = Built(kBuild, 10);
  Bldg_UpdateImage(b, true);
  ASSERT_EQ(Shown(b), 192u);

  Set(b, ATTRIB_HP, 5);  // damaged, but the image has no damage sets
  EXPECT_EQ(Bldg_UpdateImage(b, true), 0);
  EXPECT_EQ(Shown(b), 192u);

  Set(b, ATTRIB_HP, 0);
  b->AddOrder(2, b->CreateOrder(kOrderInitAction));
  ASSERT_NE(b->FindOrderType(2, kOrderInitAction), nullptr);
  EXPECT_EQ(Bldg_UpdateImage(b, false), 1);
  EXPECT_EQ(Shown(b), 192u);
  b->ClearOrderStack(1);  // the running animation would keep the set too
  Bldg_UpdateImage(b, true);
  EXPECT_EQ(Shown(b), 224u);

  // An animation running with a set shown is not given again.
  ASSERT_NE(b->FindOrderType(1, kOrderAnimate), nullptr);
  EXPECT_FALSE(RegiveAnimateOrder(b, 192));
  EXPECT_EQ(Shown(b), 224u);
  b->ClearOrderStack(1);
  EXPECT_TRUE(RegiveAnimateOrder(b, 192));
  EXPECT_EQ(Shown(b), 192u);
}

// A completed action shows a building's set again, forced.
TEST_F(GSUnitSetsTest, ActionCompleteUpdatesABuilding) {
  Open();
  BuildingType(kBuild, kThreeDamageSets);
  GSUnit* b = Built(kBuild, 0);
  b->AddOrder(2, b->CreateOrder(kOrderInitAction));
  b->ClearOrderStack(1);
  b->ActionComplete(nullptr);
  EXPECT_EQ(Shown(b), 224u);
}

// Clones fade from the parent's own level towards 10.
TEST_F(GSUnitSetsTest, CloneFadeLevels) {
  Open();
  Desc(kHero, kNoStageSets, 0, GEDESC_UNIT_ALT);
  GSUnit* parent = Make(GEUNIT_KIND_VEHICLE, kHero);
  struct Case {
    uint32_t parentEffect;  // 0: none
    std::vector<uint32_t> levels;
  };
  GEDrawEffect fade4(0x5u);
  fade4.SetLevel(4);
  fade4.SetPalette(3);
  const Case cases[] = {{0, {0, 3, 6}}, {fade4.value, {4, 6, 8}}};
  for (const Case& c : cases) {
    if (c.parentEffect != 0) {
      GEDrawEffect e(c.parentEffect);
      parent->SetDrawEffectOverride(e);
    } else {
      parent->ClearDrawEffectOverride();
    }
    for (int32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message() << "parent effect " << c.parentEffect << ", clone " << i);
      GSUnit* clone = Make(GEUNIT_KIND_VEHICLE, kHero);
      clone->SetCloneDrawEffect(parent, 3, i);
      GEDrawEffect got;
      ASSERT_TRUE(clone->GetDrawEffectOverride(&got));
      EXPECT_EQ(got.GetKind(), 5u);
      EXPECT_EQ(got.GetLevel(), c.levels[static_cast<size_t>(i)]);
      if (c.parentEffect != 0) {
        EXPECT_EQ(got.GetPalette(), 3u);
      }
    }
  }
  // From the attributes, as the follow order calls it; the level stays
  // within 0 to 10 whatever the scripts stored.
  Set(parent, ATTRIB_NumClones, 2);
  parent->ClearDrawEffectOverride();
  GSUnit* clone = Make(GEUNIT_KIND_VEHICLE, kHero);
  Set(clone, ATTRIB_CloneParentID, static_cast<int32_t>(parent->GetID()));
  for (const auto& [index, level] : std::vector<std::pair<int32_t, uint32_t>>{{1, 5}, {7, 10}, {-3, 0}}) {
    Set(clone, ATTRIB_WhichClone, index);
    clone->SetCloneDrawEffect();
    GEDrawEffect got;
    clone->GetDrawEffectOverride(&got);
    EXPECT_EQ(got.GetLevel(), level) << "index " << index;
  }
  // No parent or no count: nothing changes.
  GEDrawEffect before;
  clone->GetDrawEffectOverride(&before);
  clone->SetCloneDrawEffect(nullptr, 3, 1);
  clone->SetCloneDrawEffect(parent, 0, 1);
  GEDrawEffect after;
  clone->GetDrawEffectOverride(&after);
  EXPECT_EQ(after.value, before.value);
}

TEST_F(GSUnitSetsTest, RevealUncoversTheSightDiscForThePlayersMask) {
  Open();
  BuildingType(kBuild, kNoStageSets);
  gpUnitTypeList->Find(kBuild)->GetEnginePart()->AsUnitPart()->SetFootprint({-32, -32, 32, 32}, {-2, -2, 2, 2});
  Desc(kHero, kNoStageSets, 0, GEDESC_UNIT_ALT);
  Desc(kGround, kNoStageSets, 0, GEDESC_UNIT_ALT);
  const uint32_t kLocal = ZVMakeID("AVl1");
  Desc(kLocal, kNoStageSets, CommonUnitDesc_Engine::kAllocateLocalID, GEDESC_UNIT_ALT);
  Map* map = level->GetMap();
  RevealPlayer sharing(0x5);  // player 0 shares its sight with player 2
  static_cast<GSImgLevel*>(level.get())->player0 = &sharing;

  // A building at cell (10, 10), sight 320, footprint 2 x 2 cells: radius
  // 10 + (2 + 2) / 4 = 11.
  GSUnit* b = Make(GEUNIT_KIND_BUILDING, kBuild, 0, {336, 336});
  Set(b, ATTRIB_SightRange, 320);
  ClearFog(map);  // placing the unit revealed with the engine's default
  GS_RevealMapCallbackProc(b);
  EXPECT_TRUE(Revealed(map, 10, 10, 0));
  EXPECT_TRUE(Revealed(map, 10, 10, 2));
  EXPECT_FALSE(Revealed(map, 10, 10, 1));
  EXPECT_TRUE(Revealed(map, 0, 10, 0)) << "radius below 11";
  EXPECT_FALSE(Revealed(map, 0, 5, 0)) << "radius above 11";
  EXPECT_FALSE(Revealed(map, 0, 0, 0));

  // Hidden, local-only, a ground object and a unit of no player reveal
  // nothing.
  GSUnit* hidden = Make(GEUNIT_KIND_VEHICLE, kHero, 0, {336, 336});
  hidden->Show(0);
  GSUnit* local = Make(GEUNIT_KIND_VEHICLE, kLocal, 0, {336, 336});
  ASSERT_TRUE(local->IsLocalOnly());
  GSUnit* ground = Make(GEUNIT_KIND_VEHICLE, kGround, 0, {336, 336});
  GSUnit* nobody = Make(GEUNIT_KIND_VEHICLE, kHero, -1, {336, 336});
  ClearFog(map);
  const std::vector<uint32_t> before = Fog(map);
  for (GSUnit* u : {hidden, local, ground, nobody}) {
    Set(u, ATTRIB_SightRange, 320);
    GS_RevealMapCallbackProc(u);
  }
  EXPECT_EQ(Fog(map), before);

  // A player without a player object: that player's bit.
  GSUnit* stray = Make(GEUNIT_KIND_VEHICLE, kHero, 6, {336, 336});
  Set(stray, ATTRIB_SightRange, 64);
  ClearFog(map);
  GS_RevealMapCallbackProc(stray);
  EXPECT_TRUE(Revealed(map, 10, 10, 6));
  EXPECT_FALSE(Revealed(map, 10, 10, 0));
  static_cast<GSImgLevel*>(level.get())->player0 = nullptr;
}

// The label: "name (level)" above level 0 for any unit but a building, a
// building's long name when it has none; names with a percent sign are
// shown as they are. Centred on the footprint, ending 12 below it.
TEST_F(GSUnitSetsTest, NameLabelTextAndPlace) {
  Entry(ZVMakeID("FONT"), ZVMakeID("fnt7"), EngineResourceEnv::SM09Bytes());
  Open();
  Desc(kHero, kNoStageSets, 0, GEDESC_UNIT_ALT).SetFootprint({-20, -10, 20, 30}, {-1, -1, 1, 2});
  BuildingType(kBuild, kNoStageSets);
  gpUnitTypeList->Find(kBuild)->GetEnginePart()->AsUnitPart()->SetFootprint({-32, -16, 32, 48}, {-2, -1, 2, 3});
  gpUnitTypeList->Find(kBuild)->SetLongName("Guild Hall");

  struct Case {
    int32_t kind;
    const char* name;
    int32_t level;
    const char* shown;
  };
  const Case cases[] = {
      {GEUNIT_KIND_VEHICLE, "Bob", 3, "Bob (3)"},      {GEUNIT_KIND_VEHICLE, "Bob", 0, "Bob"},
      {GEUNIT_KIND_VEHICLE, "Bob", -2, "Bob"},         {GEUNIT_KIND_VEHICLE, "5%s%n", 2, "5%s%n (2)"},
      {GEUNIT_KIND_BUILDING, "", 0, "Guild Hall"},     {GEUNIT_KIND_BUILDING, "Keep", 2, "Keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    GSUnit* unit = Make(c.kind, c.kind == GEUNIT_KIND_BUILDING ? kBuild : kHero);
    unit->SetOverideName(ZVString(c.name));
    Set(unit, ATTRIB_ExperienceLevel, c.level);
    unit->UpdateNameTextBox();
    const GLTextBox& box = unit->GetNameTextBox();
    ASSERT_NE(box.GetText(), nullptr);
    EXPECT_STREQ(box.GetText()->data(), c.shown);
    int32_t w = 0, h = 0;
    box.GetPixelDimensions(&w, &h);
    ASSERT_GT(w, 0);
    const ZVLRect& r = box.GetRect();
    const ZVLRect foot = unit->GetFootprintRect();
    EXPECT_EQ(r.right - r.left, w);
    EXPECT_EQ(r.bottom, foot.bottom + 12);
    EXPECT_EQ(r.top, foot.bottom + 12 - h);
    EXPECT_EQ(r.left, (foot.left + foot.right) / 2 - w / 2);
    EXPECT_EQ(box.GetFlags(), 5u);
  }

  // Cached until a change clears the bit: a level stored directly does
  // not show; a new name (or a level through AlterAttribute) does.
  GSUnit* hero = Make(GEUNIT_KIND_VEHICLE, kHero);
  hero->SetOverideName(ZVString("Ann"));
  hero->UpdateNameTextBox();
  Set(hero, ATTRIB_ExperienceLevel, 4);
  hero->UpdateNameTextBox();
  EXPECT_STREQ(hero->GetNameTextBox().GetText()->data(), "Ann");
  hero->AlterAttribute(ATTRIB_ExperienceLevel, 5);
  hero->UpdateNameTextBox();
  EXPECT_STREQ(hero->GetNameTextBox().GetText()->data(), "Ann (5)");
}

// A label made again for a longer text (a level gained, a flag's reward
// raised) is measured afresh: one line as wide as the new text, not the
// new text wrapped to the old one's width.
TEST_F(GSUnitSetsTest, ALabelMadeAgainForALongerTextIsOneLine) {
  Entry(ZVMakeID("FONT"), ZVMakeID("fnt7"), EngineResourceEnv::SM09Bytes());
  Open();
  Desc(kHero, kNoStageSets, 0, GEDESC_UNIT_ALT).SetFootprint({-20, -10, 20, 30}, {-1, -1, 1, 2});
  const uint32_t kRewardFlag = ZVMakeID("ARA2");
  Desc(kRewardFlag, kNoStageSets, 0, GEDESC_OVERLAY).SetFootprint({-8, -24, 8, 0}, {-1, -2, 1, 0});
  GSUnit* hero = Make(GEUNIT_KIND_VEHICLE, kHero);
  hero->SetOverideName(ZVString("Ann"));
  GSUnit* flag = Make(4, kRewardFlag);
  ASSERT_NE(flag, nullptr);
  const struct {
    const char* what;
    GSUnit* unit;
    uint32_t attribute;
    int32_t value;
    const char* shown;
  } cases[] = {
      {"a hero's level", hero, ATTRIB_ExperienceLevel, 12, "Ann (12)"},
      {"a flag's reward", flag, ATTRIB_RewardCost, 2500, "2500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.unit->UpdateNameTextBox();
    int32_t w = 0, oneLine = 0;
    c.unit->GetNameTextBox().GetPixelDimensions(&w, &oneLine);
    ASSERT_GT(oneLine, 0);
    Set(c.unit, c.attribute, c.value);
    c.unit->SetGSFlags(c.unit->GetGSFlags() & ~GSUNIT_NAME_VALID);
    c.unit->UpdateNameTextBox();
    const GLTextBox& box = c.unit->GetNameTextBox();
    EXPECT_STREQ(box.GetText()->data(), c.shown);
    int32_t unbounded = 0, h = 0;
    box.GetPixelDimensions(&unbounded, &h, 0);
    const ZVLRect& r = box.GetRect();
    EXPECT_EQ(r.right - r.left, unbounded);
    EXPECT_EQ(r.bottom - r.top, oneLine);
    // Drawn in that rectangle, it is one line.
    box.GetPixelDimensions(&w, &h);
    EXPECT_EQ(h, oneLine);
  }
}

}  // namespace unitsets_test
