// Renaming a unit: the name is set on the command's frame and the open
// panels hear of it.

#include <gtest/gtest.h>

#include <algorithm>

#include "game_misc_globals.h"
#include "gs_commandlevel_fixture.h"
#include "gs_commands.h"

namespace {

using UnitNameTest = CommandLevelTest;

TEST_F(UnitNameTest, TheNameIsSetOnTheCommandsFrameAndAnnounced) {
  controller->ResetStandIn();  // keeps the notices
  controller->SetLocalPlayer(0);
  GSUnit* unit = Alloc(GS_LIST_VEHICLES, kVehicle, 0);
  RunFrame();
  RunFrame([&] { SendSetUnitName(unit->GetID(), ZVString("Abcde")); });
  EXPECT_TRUE(unit->GetOverrideName().isEmpty());  // not before its frame
  RunFrame();
  EXPECT_EQ(unit->GetOverrideName(), "Abcde");
  const std::vector<GSObjectChange>& changes = controller->mChanges;
  const GSObjectChange named{unit->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_NAME_CHANGED, 0};
  EXPECT_EQ(std::count(changes.begin(), changes.end(), named), 1);

  // A unit gone by the command's frame: nothing, and no notice.
  const uint32_t gone = unit->GetID();
  RunFrame([&] {
    SendSetUnitName(gone, ZVString("Later"));
    unit->Dealloc();
  });
  RunFrame();
  EXPECT_EQ(std::count(changes.begin(), changes.end(), named), 1);
}

// A name with nothing readable in it would leave the unit without a label:
// the command changes nothing.
TEST_F(UnitNameTest, ABlankNameKeepsTheOldOne) {
  controller->SetLocalPlayer(0);
  GSUnit* unit = Alloc(GS_LIST_VEHICLES, kVehicle, 0);
  RunFrame();
  RunFrame([&] { SendSetUnitName(unit->GetID(), ZVString("Abcde")); });
  RunFrame();
  for (const char* blank : {"", " \t "}) {
    RunFrame([&] { SendSetUnitName(unit->GetID(), ZVString(blank)); });
    RunFrame();
    EXPECT_EQ(unit->GetOverrideName(), "Abcde");
  }
}

}  // namespace
