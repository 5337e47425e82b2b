// Fighting on the kit: a forked child plays the quest under the dummy
// drivers, unpaced. At the start it clears the map of mobile units and
// sets small scenes far apart, each out of the others' sight, then notes
// what becomes of each:
//   strike  a warrior beside a monster strikes it until it dies, and gains
//           the monster's most hit points as experience;
//   shoot   a ranger four cells from a wolf shoots arrows until it dies,
//           and none stays in the air after;
//   grave   a wizard brought to no hit points leaves play; a grave stands
//           beside the graveyard, and its list holds the wizard's name;
//   burn    a building a monster strikes burns once below half its hit
//           points, and falls at 0: its rubble shows, and is cleared later.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_unit.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "kit_child.h"
#include "morgue.h"
#include "unitimg.h"
#include "vehicles.h"
#include "zvfourcc.h"

namespace kitfight {
namespace {

constexpr uint32_t kSeed = 20261217;
constexpr int32_t kSetFrame = 40;
// Before the quest's end at frame 1,500.
constexpr int32_t kLastFrame = 1450;
constexpr int32_t kCell = 32;

uint32_t Id(const char* t) { return ZVMakeID(t[0], t[1], t[2], t[3]); }

GenUnit* Find(uint32_t id) { return id != 0 && kitchild::Level() ? kitchild::Level()->FindUnitID(id) : nullptr; }

bool Alive(uint32_t id) {
  GenUnit* u = Find(id);
  return u != nullptr && u->GetAttribDef(ATTRIB_HP, 0) > 0;
}

uint32_t Make(const char* type, ZVPoint at, int32_t player) {
  VehicleRec* unit = CreateVehicle(kitchild::Level(), Id(type), 8, at, player, 4, 8, ZVAttribList(), 0);
  return unit != nullptr ? unit->GetID() : 0;
}

struct Scene {
  uint32_t warrior = 0, monster = 0, ranger = 0, wolf = 0, wizard = 0, raider = 0, building = 0;
  std::string wizardName;
};
Scene sScene;
std::map<std::string, std::string> sSeen;

int32_t sFrame = 0;

// The note, once, and the frame it came at on a line of its own.
void Once(const std::string& key, const std::string& note) {
  if (sSeen.count(key) != 0) return;
  sSeen[key] = note;
  kitchild::Note(key + ": " + note);
  kitchild::Note("  at frame " + std::to_string(sFrame));
}

// The first building of player 0 that is neither the palace nor the
// graveyard.
GenUnit* TargetBuilding() {
  for (GenUnit* b : kitchild::Units(GS_LIST_BUILDINGS))
    if (b->GetPlayer() == 0 && b->GetDescID() != Id("ABJ1") && b->GetDescID() != Id("ABv1") &&
        b->GetAttribDef(ATTRIB_HP, 0) > 0)
      return b;
  return nullptr;
}

void SetScenes() {
  for (GenUnit* u : kitchild::Units(GS_LIST_VEHICLES)) u->MarkForRemoval();
  GenUnit* b = TargetBuilding();
  if (b == nullptr) return kitchild::Note("no building to strike");
  sScene.building = b->GetID();
  kitchild::Note("  the building struck: " + kitchild::IdText(b->GetDescID()));
  // Just above half: a few blows make it burn; a few more make it fall.
  const int32_t most = b->GetAttribDef(ATTRIB_MaxHP, 0);
  b->AlterAttribute(ATTRIB_HP, std::min(most / 2 + 16, 48));
  const ZVPoint at = b->GetPos2D();
  sScene.raider = Make("BVm1", {at.x, at.y + 3 * kCell}, 7);
  // The other scenes 14 cells and more away from it and each other.
  const ZVPoint strike{at.x - 16 * kCell, at.y}, shoot{at.x, at.y - 16 * kCell};
  // Each foe by where its fighter came to stand: a unit made on ground
  // that something holds stands at the nearest free place instead.
  sScene.warrior = Make("AVw1", strike, 0);
  const ZVPoint warrior = Find(sScene.warrior) != nullptr ? Find(sScene.warrior)->GetPos2D() : strike;
  sScene.monster = Make("BVm1", {warrior.x + kCell, warrior.y}, 7);
  sScene.ranger = Make("AVr1", shoot, 0);
  const ZVPoint ranger = Find(sScene.ranger) != nullptr ? Find(sScene.ranger)->GetPos2D() : shoot;
  sScene.wolf = Make("BVw1", {ranger.x + 4 * kCell, ranger.y}, 7);
  sScene.wizard = Make("AVz1", {at.x + 16 * kCell, at.y}, 0);
  auto* wizard = dynamic_cast<GSUnit*>(Find(sScene.wizard));
  if (wizard != nullptr) sScene.wizardName = wizard->GetName().data() ? wizard->GetName().data() : "";
  kitchild::Note("set: " + std::string(sScene.raider && sScene.warrior && sScene.monster && sScene.ranger &&
                                                sScene.wolf && sScene.wizard
                                            ? "all made"
                                            : "some not made") +
                 (sScene.wizardName.empty() ? ", the wizard has no name" : ""));
}

// The graves' lists: whether one holds the name.
bool Buried(const std::string& name) {
  auto* level = dynamic_cast<GS_Level*>(kitchild::Level());
  if (level == nullptr || name.empty()) return false;
  for (GenUnit* g : kitchild::AllOfType("FBg1")) {
    const DeadHeroList& dead = level->GetGraves()->GetSomeDeadGuys(g->GetAttribDef(ATTRIB_GravesIndex, -1));
    for (size_t i = 0; i < dead.entries(); ++i)
      if (dead[i].name.data() != nullptr && name == dead[i].name.data()) return true;
  }
  return false;
}

void Watch(int32_t frame) {
  if (frame == kSetFrame + 5 && Find(sScene.wizard) != nullptr) Find(sScene.wizard)->AlterAttribute(ATTRIB_HP, 0);
  if (sScene.monster != 0 && !Alive(sScene.monster) && Alive(sScene.warrior)) {
    GenUnit* w = Find(sScene.warrior);
    Once("strike", "the monster died, the warrior has " + std::to_string(w->GetAttribDef(ATTRIB_Experience, 0)) +
                       " experience");
  }
  const bool flying = !kitchild::AllOfType("FVa1").empty();
  if (flying) Once("arrow", "an arrow flies");
  if (sScene.wolf != 0 && !Alive(sScene.wolf) && Alive(sScene.ranger)) Once("shoot", "the wolf died");
  if (sSeen.count("shoot") != 0 && sSeen.count("arrow") != 0 && !flying) Once("landed", "no arrow left in the air");
  if (frame > kSetFrame + 5 && sScene.wizard != 0 && Find(sScene.wizard) == nullptr) Once("wizard", "gone");
  if (Buried(sScene.wizardName)) Once("grave", "a grave lists the wizard");
  GenUnit* b = Find(sScene.building);
  if (b != nullptr && b->HasEffector(Id("FVf1"))) {
    const bool below = 2 * b->GetAttribDef(ATTRIB_HP, 0) < b->GetAttribDef(ATTRIB_MaxHP, 0);
    Once("burn", below ? "burning below half its hit points" : "burning at half or above");
  }
  // Set 224: the fallen building's rubble.
  if (b != nullptr && b->GetAttribDef(ATTRIB_HP, 0) <= 0 && b->GetIMG() != nullptr &&
      b->GetIMG()->GetDisplaySet(0) == 224)
    Once("fall", "fallen, its rubble shows");
  if (sScene.building != 0 && b == nullptr) Once("rubble", "cleared");
}

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING) return;
  static int32_t last = 0;
  if (frame == last) return;
  last = frame;
  if (frame == kSetFrame) SetScenes();
  sFrame = frame;
  if (frame > kSetFrame) Watch(frame);
  if (frame == kLastFrame || sSeen.size() == 9) {
    kitchild::Note("end");
    _exit(0);
  }
}

[[noreturn]] void PlayFight(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kSeed, FrameEnd);
}

class KitFightRunTest : public kitchild::KitChildTest {};

// What a player sees of a fight, each scene in the order its end comes
// is not fixed, so the notes are compared as a set of lines.
TEST_F(KitFightRunTest, FightersStrikeShootKillAndBuildingsBurnAndFall) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("fight", PlayFight, run, std::chrono::seconds(300)));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
  for (const char* line : {"set: all made\n", "strike: the monster died, the warrior has 40 experience\n",
                           "arrow: an arrow flies\n", "shoot: the wolf died\n", "landed: no arrow left in the air\n", "wizard: gone\n",
                           "grave: a grave lists the wizard\n", "burn: burning below half its hit points\n",
                           "fall: fallen, its rubble shows\n", "rubble: cleared\n"})
    EXPECT_NE(run.notes.find(line), std::string::npos) << line << "in\n" << run.notes << run.log;
}

}  // namespace
}  // namespace kitfight
