#pragma once
// The world of the game view tests: the game level of the objects' tests
// (player 0 local, player 1 a stranger) as server and client level of the
// runtime data, 16-bit memory offports, and a main frame whose items 2001
// to 2003 hold the view rectangles. MakeViews lets the main frame's
// controller make the game views.

#include <gtest/gtest.h>

#include <memory>

#include "dialogview.h"
#include "gameviewcontroller.h"
#include "ge_cursor.h"
#include "ge_globaldata.h"
#include "gs_isogameview.h"
#include "gs_overheadgameview.h"
#include "gslevel_fixture.h"
#include "resource_env.h"
#include "zvttipmanager.h"

class GameViewsTest : public GSLevelTest {
 protected:
  // Items of the main frame, in dialog coordinates.
  static constexpr ZVLRect kMainRect{0, 0, 240, 160};
  static constexpr ZVLRect kMiniRect{240, 0, 320, 60};
  static constexpr ZVLRect kMapRect{240, 60, 304, 124};

  void SetUp() override {
    GSLevelTest::SetUp();
    env.Open();
    gDrawPage = 0;
    level->CreatePlayer(0);
    level->CreatePlayer(1);
    GameController::Instance()->SetLocalPlayer(0);
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetServerLevel(level.get());
    gpRuntimeData->SetClientLevel(level.get());
    frame = std::make_unique<DialogView>(ZVMakeID("KQ01"));
    frame->AddItem(2003, kMainRect);
    frame->AddItem(2002, kMiniRect);
    frame->AddItem(2001, kMapRect);
    gMainFrameDialogView = frame.get();
  }
  void TearDown() override {
    delete gGameviewControllerInstance;
    gGameviewControllerInstance = nullptr;
    gMainFrameDialogView = nullptr;
    frame.reset();
    // The fixture owns the level.
    gpRuntimeData->SetServerLevel(nullptr);
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GE_Cursor::DeleteInstance();
    ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
    env.Close();
    GSLevelTest::TearDown();
  }

  GameviewController* MakeViews() {
    MainFrameController(frame.get(), nullptr, 0).InitGameViewControls();
    return gGameviewControllerInstance;
  }
  static GSIsoGameView* Iso(uint32_t id) {
    GSGameView* view = gGameviewControllerInstance->FindID(id);
    return view != nullptr ? dynamic_cast<GSIsoGameView*>(view->GetGameView()) : nullptr;
  }
  static GSOverheadGameView* MiniMap() {
    GSGameView* view = gGameviewControllerInstance->FindID(2);
    return view != nullptr ? dynamic_cast<GSOverheadGameView*>(view->GetGameView()) : nullptr;
  }

  std::unique_ptr<DialogView> frame;
  EngineResourceEnv env;
};
