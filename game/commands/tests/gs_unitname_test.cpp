// Renaming a unit: the name is set on the command's frame and the open
// panels hear of it.

#include <gtest/gtest.h>

#include <algorithm>

#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gs_commandlevel.h"
#include "gs_commands.h"
#include "gs_messagemanager.h"

namespace {

using UnitNameTest = CommandLevelTest;

TEST_F(UnitNameTest, TheNameIsSetOnTheCommandsFrameAndAnnounced) {
  GSUnit* unit = Alloc(GS_LIST_VEHICLES, kVehicle, 0);
  GSMessageManager& m = *GSMessageManager::Instance();
  RunGameFrame(m, 0);
  RunGameFrame(m, 1, [&] { SendSetUnitName(unit->GetID(), ZVString("Abcde")); });
  EXPECT_TRUE(unit->GetOverrideName().isEmpty());  // not before its frame
  RunGameFrame(m, 2);
  EXPECT_EQ(unit->GetOverrideName(), "Abcde");
  const std::vector<GSObjectChange>& changes = GameController::Instance()->mChanges;
  const GSObjectChange named{unit->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_NAME_CHANGED, 0};
  EXPECT_EQ(std::count(changes.begin(), changes.end(), named), 1);

  // A unit gone by the command's frame: nothing, and no notice.
  const uint32_t gone = unit->GetID();
  RunGameFrame(m, 3, [&] {
    SendSetUnitName(gone, ZVString("Later"));
    unit->Dealloc();
  });
  RunGameFrame(m, 4);
  EXPECT_EQ(std::count(changes.begin(), changes.end(), named), 1);
}

}  // namespace
