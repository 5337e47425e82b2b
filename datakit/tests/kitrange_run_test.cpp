// The wizards' reach of a guild the player builds, on a generated quest
// with no guild of its own: a forked child plays "The Closing Fens" under
// the dummy drivers, unpaced, places a wizards' guild beside the palace as
// the build menu does and waits until the peasants have raised it. Then it
// looks, as the spell cursor does for Farseeing, for ground the player has
// not seen within the guild's reach, and casts Farseeing there as the
// cursor sends it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_cursormodes.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "gs_shellservices.h"
#include "kit_child.h"
#include "map_support.h"
#include "zvfourcc.h"

namespace kitrange {
namespace {

constexpr uint32_t kSeed = 20261218;
constexpr uint32_t kGuild = ZVMakeID("ABY1");
constexpr int32_t kCell = 32;
constexpr int32_t kFirstFrame = 40;
constexpr int32_t kFarseeingCost = 200;
// Frame ends the peasants may take to raise the guild (about 30 s of game
// time at 20 frame ends a second), with room to spare.
constexpr int32_t kBuildPatience = 4000;
constexpr int32_t kCastPatience = 200;
// Frame ends for the main view to be drawn where it was brought.
constexpr int32_t kSettle = 4;

GSGameView* Main() { return kitchild::GSView(GameviewController::GAMEVIEW_MAIN); }

enum class Phase { kPlace, kPlaced, kBuilding, kLook, kAim, kCast };
Phase sPhase = Phase::kPlace;
int32_t sWaited = 0;
int32_t sTreasury = 0;
uint32_t sGuild = 0;
ZVPoint sEyeAt{};

[[noreturn]] void Leave(const std::string& note) {
  kitchild::Note(note);
  _exit(0);
}

GenUnit* Guild() { return sGuild != 0 ? kitchild::Level()->FindUnitID(sGuild) : nullptr; }

bool Seen(ZVPoint at) {
  const LongPoint cell{at.x / kCell, at.y / kCell};
  return kitchild::Level()->GetMap()->IsCellRevealed(&cell, 1u);
}

// The first site four to six cells beside the palace that the site test
// passes, pressed as a player does.
void Place(ZVPoint palace) {
  if (!kitchild::StartPlacing(kGuild)) Leave("the guild may not be placed");
  for (int32_t cells : {4, 5, 6})
    for (ZVPoint d : {ZVPoint{1, 0}, ZVPoint{-1, 0}, ZVPoint{0, 1}, ZVPoint{0, -1}}) {
      const LongPoint on = kitchild::OnScreen({palace.x + d.x * cells * kCell, palace.y + d.y * cells * kCell});
      sgConstructBlockedReason = -1;
      CheckConstructionSite(Main(), kitchild::Level(), on.x, on.y, false);
      if (sgConstructBlockedReason != 0) continue;
      sTreasury = kitchild::Treasury();
      kitchild::Click(on.x, on.y);
      return;
    }
  Leave("no site beside the palace");
}

// The middle of the unseen cell nearest the guild whose block of three by
// three cells lies unseen within the player's reach, so that a pointer
// near it still aims there; false when there is none.
bool UnseenWithinReach(ZVPoint guild, ZVPoint* found) {
  Map* map = kitchild::Level()->GetMap();
  int64_t best = INT64_MAX;
  for (int32_t y = 0; y < map->CellYCount(); ++y)
    for (int32_t x = 0; x < map->CellXCount(); ++x) {
      const ZVPoint at{x * kCell + kCell / 2, y * kCell + kCell / 2};
      if (Seen(at) || !IsSpellWithinBounds(at, 0)) continue;
      const int64_t dx = at.x - guild.x, dy = at.y - guild.y;
      if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, *found = at;
    }
  return best != INT64_MAX;
}

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING) return;
  static int32_t last = 0;
  if (frame == last || frame < kFirstFrame) return;
  last = frame;
  GenUnit* palace = GameController::Instance()->GetPalace(0);
  if (Main() == nullptr || kitchild::Level() == nullptr || palace == nullptr) Leave("no main view, level or palace");
  ++sWaited;
  switch (sPhase) {
    case Phase::kPlace:
      if (kitchild::OfType("ABY1", 0) != nullptr || kitchild::OfType("ABY2", 0) != nullptr)
        Leave("the quest has a guild of its own");
      kitchild::PointAt(550, 420);  // on the side panel: the view stays
      gGameviewControllerInstance->Center(palace, GameviewController::GAMEVIEW_MAIN);
      Place(palace->GetPos2D());
      break;
    case Phase::kPlaced: {
      GenUnit* guild = kitchild::OfType("ABY1", 0);
      if (guild == nullptr) {
        if (sWaited > kCastPatience) Leave("no guild after the press");
        return;
      }
      sGuild = guild->GetID();
      kitchild::Note("guild placed, " + std::to_string(sTreasury - kitchild::Treasury()) + " gold taken");
      break;
    }
    case Phase::kBuilding: {
      GenUnit* guild = Guild();
      if (guild == nullptr) Leave("the guild is gone");
      if (guild->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) {
        if (sWaited > kBuildPatience) Leave("the guild never stood");
        return;
      }
      kitchild::Note("guild standing, hit points " + std::to_string(guild->GetAttribDef(ATTRIB_HP, 0)) + " of " +
                     std::to_string(guild->GetAttribDef(ATTRIB_MaxHP, 0)));
      const ZVPoint at = guild->GetPos2D();
      kitchild::Note(std::string("its own ground ") + (IsSpellWithinBounds(at, 0) ? "within" : "beyond") +
                     " reach, forty cells off " +
                     (IsSpellWithinBounds({at.x + 40 * kCell, at.y}, 0) ? "within" : "beyond"));
      if (!UnseenWithinReach(at, &sEyeAt)) Leave("no unseen ground within the guild's reach");
      kitchild::Note("unseen ground within its reach");
      gGameviewControllerInstance->Center(sEyeAt, GameviewController::GAMEVIEW_MAIN);
      break;
    }
    case Phase::kLook: {
      if (sWaited < kSettle) return;
      // What the cursor asks for Farseeing at the point under the pointer.
      const LongPoint on = kitchild::OnScreen(sEyeAt);
      GameView* view = Main()->GetGameView();
      const bool takes = !IsViewPointRevealed(view, on.x, on.y) && IsViewPointWithinSpellRange(0, view, on.x, on.y);
      kitchild::Note(std::string("the cursor there: ") + (takes ? "takes it" : "refuses"));
      break;
    }
    case Phase::kAim:
      sTreasury = kitchild::Treasury();
      SendPlayerSpell(static_cast<int32_t>(ZVMakeID("Sp10")), 0, sEyeAt.x, sEyeAt.y, 0, kFarseeingCost);
      break;
    case Phase::kCast:
      if (kitchild::OfType("WVA1") != nullptr && Seen(sEyeAt))
        Leave("farseeing: an eye over the spot, seen, " + std::to_string(sTreasury - kitchild::Treasury()) +
              " gold spent");
      if (sWaited > kCastPatience)
        Leave("farseeing: nothing after " + std::to_string(kCastPatience) + " frame ends");
      return;
  }
  sPhase = static_cast<Phase>(static_cast<int>(sPhase) + 1);
  sWaited = 0;
}

[[noreturn]] void PlayRange(const std::string& home, const std::string& notes) {
  kitchild::PrepareChild(home, KIT_TREE);
  kitchild::Notes().open(notes);
  kitchild::StartOneQuest(kSeed, ZVMakeID("FENS"));
  kitchild::RunUnpaced(kitchild::Notes(), FrameEnd);
}

class KitRangeRunTest : public kitchild::KitChildTest {};

// A level-1 guild the player built beside the palace reaches past the
// ground the town has seen: Farseeing finds unseen ground within its reach,
// the cursor takes it there, and the cast leaves its eye, uncovers the spot
// and costs its price.
TEST_F(KitRangeRunTest, FarseeingFindsUnseenGroundWithinTheReachOfAGuildThePlayerBuilt) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("range", PlayRange, run));
  EXPECT_EQ(run.notes,
            "guild placed, 1000 gold taken\n"
            "guild standing, hit points 300 of 300\n"
            "its own ground within reach, forty cells off beyond\n"
            "unseen ground within its reach\n"
            "the cursor there: takes it\n"
            "farseeing: an eye over the spot, seen, 200 gold spent\n")
      << run.log;
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
}

}  // namespace
}  // namespace kitrange
