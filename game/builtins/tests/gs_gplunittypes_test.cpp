// Unit type, death mark and message flag built-ins on a game level.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "gs_builtins_level_fixture.h"
#include "gs_descparts.h"
#include "gs_unitkinds.h"

namespace {

constexpr uint32_t kWolf = ZVMakeID("AVw1");
constexpr uint32_t kBear = ZVMakeID("AVb1");
constexpr uint32_t kBoar = ZVMakeID("AVq1");
constexpr uint32_t kStone = ZVMakeID("AGs1");

class UnitTypeTest : public GameBuiltinsTest {
 protected:
  std::string Scripts() const override {
    return "dataset Wolf : Kind\nend\n"
           "dataset Bear : Kind\nend\n"
           "dataset Stone : Kind\nend\n";
  }
  void SetUp() override {
    GameBuiltinsTest::SetUp();
    // Each type's panel and name table tell which description they came from.
    for (auto [id, name, tag] : {std::tuple{kWolf, "Wolf", 1u}, std::tuple{kBear, "Bear", 2u},
                                 std::tuple{kBoar, "Boar", 3u}}) {
      AddTestUnitDesc(id, name, GEDESC_UNIT_ALT);
      auto* part = new VehicleDesc;
      part->dialogID = 0x100 + tag;
      part->nameTable = 0x200 + tag;
      gpUnitTypeList->Find(id)->SetGamePart(part);
    }
    AddTestUnitDesc(kStone, "Stone", GEDESC_UNIT);
    AddTestUnitDesc(kMessageFlagType, "flag");
    wolf = Alloc(GEUNIT_KIND_VEHICLE, kWolf, 0, {160, 160});
    ASSERT_GT(wolf->GetAgentID(), 0);
  }

  static bool FlagPresent(int32_t text) {
    auto call = BuiltinsTest::CallBuiltin("IsMessageFlagPresent", {Int(text)});
    EXPECT_FALSE(call->raised) << call->error;
    return call->Result()->asBOOL();
  }
  GplType* Wolf() const { return BuiltinsTest::Ref(wolf); }

  GSUnit* wolf = nullptr;
};

// The type to return to is the one before the last change: two changes
// need two reverts, and a third finds none recorded. The unit keeps the
// panel and name table of the type it had.
TEST_F(UnitTypeTest, ChangeTwiceRevertTwice) {
  EXPECT_EQ(Run("ChangeUnitType", {Wolf(), Str("bear")}), "");
  EXPECT_EQ(wolf->GetDescID(), kBear);
  EXPECT_EQ(wolf->GetAttribDef(ATTRIB_OriginalType, 0), static_cast<int32_t>(kWolf));
  EXPECT_EQ(wolf->GetAttribDef(ATTRIB_DialogID, 0), 0x101);
  EXPECT_EQ(wolf->GetAttribDef(ATTRIB_NameGenTable, 0), 0x201);

  EXPECT_EQ(Run("ChangeUnitType", {Wolf(), Str("Boar")}), "");
  EXPECT_EQ(wolf->GetDescID(), kBoar);
  EXPECT_EQ(wolf->GetAttribDef(ATTRIB_OriginalType, 0), static_cast<int32_t>(kBear));
  EXPECT_EQ(wolf->GetAttribDef(ATTRIB_DialogID, 0), 0x102);

  EXPECT_EQ(Run("RevertUnitType", {Wolf()}), "");
  EXPECT_EQ(wolf->GetDescID(), kBear);
  for (uint32_t id : {ATTRIB_OriginalType, ATTRIB_DialogID, ATTRIB_NameGenTable})
    EXPECT_EQ(wolf->GetAttribDef(id, -1), -1) << id;
  EXPECT_EQ(Run("RevertUnitType", {Wolf()}), "RevertUnitType() failed - no original type set.");
  EXPECT_EQ(wolf->GetDescID(), kBear);
}

TEST_F(UnitTypeTest, ChangeUnitTypeRefusals) {
  GSUnit* stone = Alloc(GEUNIT_KIND_TERRAIN_FEATURE, kStone, 0, {300, 300});
  ASSERT_GT(stone->GetAgentID(), 0);
  EXPECT_EQ(Run("ChangeUnitType", {Wolf(), Str("Bears")}), "ChangeUnitType( Bears ) failed - type doesn't exist.");
  EXPECT_EQ(Run("ChangeUnitType", {BuiltinsTest::Ref(stone), Str("Bear")}),
            "ChangeUnitType() failed - not a building or vehicle.");
  EXPECT_EQ(stone->GetAttribDef(ATTRIB_OriginalType, 0), 0);
  EXPECT_EQ(Run("ChangeUnitType", {BuiltinsTest::RefID(GplAgentRef::kNullAgentID), Str("Bear")}),
            "ChangeUnitType() was given a non-existent game-object @-1");
  EXPECT_EQ(wolf->GetDescID(), kWolf);
}

TEST_F(UnitTypeTest, ClearEngineDeathFlagsClearsTheMarkAndTells) {
  wolf->MarkAsDead();
  controller->mChanges.clear();
  EXPECT_EQ(Run("ClearEngineDeathFlags", {Wolf()}), "");
  EXPECT_EQ(wolf->GetFlags() & GEUNIT_DEAD, 0u);
  const GSObjectChange told{wolf->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_BECAME_GRAVESTONE, 0};
  EXPECT_NE(std::find(controller->mChanges.begin(), controller->mChanges.end(), told), controller->mChanges.end());
  EXPECT_EQ(Run("ClearEngineDeathFlags", {BuiltinsTest::RefID(GplAgentRef::kNullAgentID)}),
            "ClearEngineDeathFlags(): Invalid unit ");
}

// A flag without text reads as text -1; a flag on a unit stands where the
// unit stands and is its child.
TEST_F(UnitTypeTest, MessageFlagsAndTheirTexts) {
  EXPECT_FALSE(FlagPresent(-1));
  EXPECT_EQ(Run("MessageFlag", {Coord(100, 120)}), "");
  EXPECT_EQ(Run("MessageFlag", {Wolf(), Int(12)}), "");
  const std::vector<GenUnit*> flags = Units(GS_LIST_MESSAGEFLAGS);
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[0]->GetPos2D(), (ZVPoint{100, 120}));
  EXPECT_EQ(flags[1]->GetPos2D(), wolf->GetPos2D());
  EXPECT_EQ(flags[1]->GetParentID(), wolf->GetID());
  const std::pair<int32_t, bool> present[] = {{-1, true}, {0, false}, {12, true}, {13, false}};
  for (auto [text, expected] : present) EXPECT_EQ(FlagPresent(text), expected) << text;
  // Script points off the map make a flag there, touching no cell.
  for (auto [x, y] : {std::pair{-5000, 100}, std::pair{INT_MAX, INT_MIN}})
    EXPECT_EQ(Run("MessageFlag", {Coord(x, y), Int(3)}), "");
}

}  // namespace
