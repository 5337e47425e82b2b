#pragma once
// The cursor modes driven as a player drives them: the main frame's three
// game views (GameViewsTest) made, the game playing, players 0 (local) and
// 1 with kStartGold, the whole map revealed to player 0, and the game
// cursor. Units made by Unit show a solid sprite, so the views' unit
// search finds them under the pointer; At gives a display point on a unit
// in the main view, Beside one just off its sprite. Press and Release queue a mouse event at a display
// point and put the pointer there; Hold says which buttons are held; Pass
// polls the views as one interface pass does; DoubleClick queues the four
// events of a double-click with a pass after each. Sent lists the
// commands sent since SetUp, in order. Selecting a unit opens a plain
// panel.

#include <gtest/gtest.h>

#include <vector>

#include "gamecontroller.h"
#include "gameviews_fixture.h"
#include "gs_cursor.h"
#include "gs_descparts.h"
#include "gs_messagemanager.h"
#include "gs_player.h"
#include "interfacefactory.h"
#include "isogenunit.h"
#include "map_support.h"
#include "messagebundle.h"
#include "resource_env.h"
#include "zvevents.h"
#include "zvimagebuilder.h"

class CursorModesTest : public GameViewsTest {
 public:
  static constexpr int32_t kStartGold = 1000;
  static constexpr uint32_t kSpriteImage = 0x7100;  // the image every test unit shows
  static constexpr uint32_t kSpriteTile = 0x7101;
  static constexpr int16_t kSpriteSize = 24;

 protected:
  void SetUp() override {
    GameViewsTest::SetUp();
    EngineTestLibrary library;
    library.Image(kSpriteImage).Set(IsoGenUnit::kSetDefault).Subset().Frame({ZVImageBuilder::Sprite(kSpriteTile)});
    library.Tile(kSpriteTile, kSpriteSize, kSpriteSize, kSpriteSize / 2, kSpriteSize - 4);
    library.AddSM09();
    ASSERT_NE(library.Open("cursormodes.vrk"), nullptr);
    for (int32_t p : {0, 1}) {
      players[p] = static_cast<GS_Player*>(level->GetPlayer(p));
      players[p]->Earn(ATTRIB_TotalGold, kStartGold);
    }
    const LongPoint middle{10, 10};
    level->GetMap()->RevealCells(&middle, 1u, 40);
    GameController* game = GameController::Instance();
    for (auto state : {GameController::STATE_SETUP_MENUS, GameController::STATE_STARTING,
                       GameController::STATE_PLAYING}) {
      game->SetGameState(state);
      game->EnterPendingState();
    }
    // Selecting a unit opens its panel: a plain one.
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [](uint32_t, DialogView* view, GenUnit* unit, uint32_t extra) {
          return new DialogController(view, unit, extra);
        });
    views = MakeViews();
    ASSERT_NE(views, nullptr);
    cursor = GS_Cursor::Instance();
    GSMessageManager::Instance()->BeginFrame(0);
    MSFlush();
  }
  void TearDown() override {
    MSFlush();
    ZVInput_SetTestState(nullptr);
    GSMessageManager::DeleteInstance();
    GameController::Instance()->DeleteAllDialogs();
    DialogViewManager::DeleteInstance();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    // The units give their images back before the library closes.
    frame.reset();
    level.reset();
    GameViewsTest::TearDown();
    GameController::DeleteInstance();
  }

  // A unit of the kind and type at a 2D world point, as the owner and the
  // local player see it. A type the list lacks gets a description showing
  // the sprite, whose game part (a building's for kind 0, else a mobile
  // unit's) names a panel and carries the flags.
  GSUnit* Unit(int32_t kind, uint32_t type, int32_t player = 0, ZVPoint at = {320, 320}, int32_t descFlags = 0) {
    if (gpUnitTypeList == nullptr || gpUnitTypeList->Find(type) == nullptr) {
      // The game keeps a building's part in a description of subtype 2,
      // a mobile unit's in one of subtype 3.
      AddTestUnitDesc(type, "unit", kind == GEUNIT_KIND_BUILDING ? GEDESC_UNIT : GEDESC_UNIT_ALT, 0, kSpriteImage);
      if (kind == GEUNIT_KIND_BUILDING) {
        auto* part = new BuildingDesc;
        part->dialogID = ZVMakeID("KQt0");
        part->flags = descFlags;
        gpUnitTypeList->Find(type)->SetGamePart(part);
      } else {
        auto* part = new VehicleDesc;
        part->dialogID = ZVMakeID("KQt1");
        part->flags = descFlags;
        gpUnitTypeList->Find(type)->SetGamePart(part);
      }
    }
    GSUnit* unit = Alloc(kind, type, player, at);
    if (unit != nullptr) unit->UpdateState();
    return unit;
  }
  // A display point on the unit's sprite in the main view, which is
  // centred on the unit first.
  ZVPoint At(GenUnit* unit) {
    views->Center(unit->GetPos2D(), GameviewController::GAMEVIEW_MAIN);
    auto* iso = static_cast<IsoGenUnit*>(unit);
    const ZVLRect& r = iso->GetEnclosingRect();
    const LongPoint p = Iso(0)->ViewToDisplay((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return ZVPoint{p.x, p.y};
  }
  // A display point two pixels left of the unit's sprite in the main view:
  // inside the unit searches' margin, off its pixels.
  ZVPoint Beside(GenUnit* unit) {
    views->Center(unit->GetPos2D(), GameviewController::GAMEVIEW_MAIN);
    const ZVLRect& r = static_cast<IsoGenUnit*>(unit)->GetEnclosingRect();
    const LongPoint p = Iso(0)->ViewToDisplay(r.left - 2, (r.top + r.bottom) / 2);
    return ZVPoint{p.x, p.y};
  }
  // A display point of view 0, 1 or 2, (dx, dy) from its top-left corner.
  static ZVPoint InView(uint32_t id, int32_t dx, int32_t dy) {
    const ZVLRect& r = gGameviewControllerInstance->FindID(id)->GetGameView()->ViewArea();
    return ZVPoint{r.left + dx, r.top + dy};
  }

  // ---- the mouse
  void MoveTo(ZVPoint p) {
    input.x = p.x, input.y = p.y;
    ZVInput_SetTestState(&input);
  }
  // Buttons held (SDL masks: 1 left, 4 right).
  void Hold(uint8_t sdlButtons) {
    input.buttons = sdlButtons;
    ZVInput_SetTestState(&input);
  }
  void Press(ZVPoint p, bool right = false) {
    MoveTo(p);
    ZVMouse_AddToBuffer(right ? kZVMouseRightPress : kZVMouseLeftPress, 0, p.x, p.y);
  }
  void Release(ZVPoint p, bool right = false) {
    MoveTo(p);
    ZVMouse_AddToBuffer(right ? kZVMouseRightRelease : kZVMouseLeftRelease, 0, p.x, p.y);
  }
  // A double-click, one interface pass after each of its events: press,
  // release, double press, release.
  void DoubleClick(ZVPoint p) {
    Press(p);
    Pass();
    Release(p);
    Pass();
    ZVMouse_AddToBuffer(kZVMouseLeftDouble, 0, p.x, p.y);
    Pass();
    Release(p);
    Pass();
  }
  // The views polled once, as by the interface pass.
  void Pass() { views->Poll(); }

  // ---- what was sent
  std::vector<Message*> Sent() {
    std::vector<Message*> out;
    MessageBundle& bundle = SentBundle::Of(*GSMessageManager::Instance());
    for (int32_t i = 0; i < bundle.GetMessageCount(); ++i) out.push_back(&*bundle.GetIndexed(i));
    return out;
  }
  template <typename M>
  std::vector<M*> SentOf() {
    std::vector<M*> out;
    for (Message* m : Sent())
      if (auto* typed = dynamic_cast<M*>(m)) out.push_back(typed);
    return out;
  }

  GameviewController* views = nullptr;
  GS_Cursor* cursor = nullptr;
  GS_Player* players[2] = {};
  ZVInputTestState input;

 private:
  // The frame's bundle, which the fixture's frame keeps open.
  struct SentBundle : GSMessageManager {
    static MessageBundle& Of(MessageManager& m) { return *(m.*(&SentBundle::frameBundle)); }
  };
};
