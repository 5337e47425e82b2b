#pragma once
// The world of the game view tests: the game level of the objects' tests
// (player 0 local, player 1 a stranger) as server and client level of the
// runtime data, 16-bit memory offports, and a main frame whose items 2001
// to 2003 hold the view rectangles. MakeViews lets the main frame's
// controller make the game views.

#include <gtest/gtest.h>

#include <memory>

#include "gameviewcontroller.h"
#include "gs_isogameview.h"
#include "gs_overheadgameview.h"
#include "gslevel_fixture.h"
#include "mainframe_views.h"
#include "resource_env.h"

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
    Frame({{2003, kMainRect}, {2002, kMiniRect}, {2001, kMapRect}});
    GameController::Instance()->SetLocalPlayer(0);
  }
  void TearDown() override {
    frame.reset();
    env.Close();
    GSLevelTest::TearDown();
  }

  // A main frame with these items instead of the one before.
  void Frame(std::initializer_list<MainFrameViews::Item> items) {
    frame.reset();
    frame = std::make_unique<MainFrameViews>(level.get(), items);
  }
  GameviewController* MakeViews() { return frame->Make(); }
  static GSIsoGameView* Iso(uint32_t id) {
    GSGameView* view = gGameviewControllerInstance->FindID(id);
    return view != nullptr ? dynamic_cast<GSIsoGameView*>(view->GetGameView()) : nullptr;
  }
  static GSOverheadGameView* MiniMap() {
    GSGameView* view = gGameviewControllerInstance->FindID(2);
    return view != nullptr ? dynamic_cast<GSOverheadGameView*>(view->GetGameView()) : nullptr;
  }

  std::unique_ptr<MainFrameViews> frame;
  EngineResourceEnv env;
};
