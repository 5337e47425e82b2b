// The lairs and their monsters on the running kit quest. The kit's own
// schedule lets the town be for minutes, so the test compiles the kit
// again, with kitc, with a quick schedule of its own in place of
// scripts/lairtimes.gpla (the way a quest names its own schedule), and a
// forked child plays that kit's quest under the dummy drivers, unpaced. It
// notes when each lair's living brood (wolves of the den, monsters of the
// cave, skeletons of the crypt) grows, presses a skeleton for its panel,
// brings two lairs down the way a fight would (one to no hit points, one
// gone) while killing one of each lair's brood, and follows two monsters
// of the far corner, one of which the test marks as fighting.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "game_misc_globals.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gplagent.h"
#include "gplai_imp.h"
#include "gplfunction_type.h"
#include "gpltype.h"
#include "gs_unit.h"
#include "kit_child.h"
#include "zvfourcc.h"

namespace kitlairs {
namespace {

constexpr uint32_t kSeed = 20261217;
// The quick schedule: a first monster 4 s into the quest, then one every
// 3 s, at most 2 of a lair's brood living.
constexpr int32_t kFirstSpawnTicks = 4000;
constexpr int32_t kSpawnTicks = 3000;
constexpr int32_t kBroodLimit = 2;

constexpr int32_t kFirstFrame = 40;
// A skeleton of the crypt is pressed, as a player presses it, once the
// view has come to it; its panel must answer within kPatience frames.
constexpr int32_t kPanelFrame = 200;
constexpr int32_t kPatience = 40;
// Every lair has had time for a third monster: the limit holds it back.
constexpr int32_t kFullFrame = 300;
// Time for two more turns of every lair after the blows.
constexpr int32_t kAfterFrame = 450;
// Near the quest's end (frame 1,500): six spans of 10 s of marching.
constexpr int32_t kSpanFrames = 200;
constexpr int32_t kLastFrame = kFirstFrame + 6 * kSpanFrames;
// At the kit's pace of some 0.2 cells a second, less what the scatter
// takes; a monster wandering at random would seldom come this much nearer.
constexpr int32_t kLeastGain = 6;

struct Lair {
  const char* name;
  const char* type;
};
const Lair kLairs[] = {{"den", "BBL1"}, {"cave", "BBy1"}, {"crypt", "BBs1"}};

using kitchild::Note;

GenUnit* LairUnit(const Lair& lair) {
  const std::vector<GenUnit*> found = kitchild::AllOfType(lair.type);
  return found.size() == 1 ? found.front() : nullptr;
}

// The lair's brood: the mobile units whose parent it is, living.
std::vector<GenUnit*> Brood(GenUnit* lair) {
  std::vector<GenUnit*> brood;
  for (GenUnit* unit : kitchild::Units(GS_LIST_VEHICLES)) {
    auto* gs = dynamic_cast<GSUnit*>(unit);
    if (gs != nullptr && gs->GetMajorParent() == lair && unit->GetAttribDef(ATTRIB_HP, 0) > 0) brood.push_back(unit);
  }
  return brood;
}

int32_t CountOfType(const char* type) { return static_cast<int32_t>(kitchild::AllOfType(type).size()); }

double CellsApart(ZVPoint p, ZVPoint q) {
  return std::hypot(static_cast<double>(p.x - q.x), static_cast<double>(p.y - q.y)) / 32.0;
}

// The script attribute of the unit's agent.
GplType* ScriptAttribute(GenUnit* unit, const char* name) {
  GplAgent* agent = GetGplAI_Imp()->LookupAgent(unit->GetAttribDef(ATTRIB_AgentID, 0));
  return agent != nullptr ? agent->GetAttributePtr(ZVString(name)) : nullptr;
}

struct Watch {
  std::map<std::string, int32_t> brood;  // last count noted, by lair
  // "den 1 at 4 s" ..., by second and then by lair: spawns of the same
  // second come in the scheduler's order, which the test does not fix.
  std::vector<std::pair<std::pair<int32_t, size_t>, std::string>> events;
  std::vector<uint32_t> corner;          // the two monsters of the far corner
  std::vector<double> cornerStart;       // their cells to the palace at the start
  std::vector<ZVPoint> cornerAt;         // and where they stood
  double lastDistance = 0;               // the marching one's at the last span's end
  int32_t spans = 0;                     // spans that brought it nearer
};
Watch sWatch;

GenUnit* Corner(size_t i) { return kitchild::Level()->FindUnitID(sWatch.corner[i]); }

std::string Events() {
  std::sort(sWatch.events.begin(), sWatch.events.end());
  std::string text;
  for (const auto& e : sWatch.events) text += (text.empty() ? "" : ", ") + e.second;
  return text;
}

void FollowBroods(int32_t frame) {
  for (size_t l = 0; l < std::size(kLairs); ++l) {
    const Lair& lair = kLairs[l];
    GenUnit* unit = LairUnit(lair);
    if (unit == nullptr || unit->GetAttribDef(ATTRIB_HP, 0) <= 0) continue;
    const int32_t n = static_cast<int32_t>(Brood(unit).size());
    int32_t& last = sWatch.brood[lair.name];
    if (n == last) continue;
    const int32_t second = frame * 50 / 1000;
    sWatch.events.push_back({{second, l}, std::string(lair.name) + " " + std::to_string(n) + " at " + std::to_string(second) + " s"});
    last = n;
  }
}

std::string Counts() {
  std::string text;
  for (const Lair& lair : kLairs) {
    GenUnit* unit = LairUnit(lair);
    text += std::string(text.empty() ? "" : ", ") + lair.name + " " +
            (unit == nullptr ? "gone" : std::to_string(Brood(unit).size()) + (unit->GetAttribDef(ATTRIB_HP, 0) <= 0
                                                                                  ? " (no hit points)"
                                                                                  : ""));
  }
  return text + "; " + std::to_string(CountOfType("BVw1")) + " wolves, " + std::to_string(CountOfType("BVm1")) +
         " monsters, " + std::to_string(CountOfType("BVd1")) + " skeletons";
}

// The crypt's skeleton opens the monsters' panel under its own name: the
// view is brought to it, then it is pressed.
void LookAtASkeleton(int32_t frame) {
  static bool seen = false;
  if (seen) return;
  DialogView* panel = kitchild::FindView("KQ97");
  if (panel != nullptr) {
    Note("panel: KQ97 \"" + kitchild::Text(*panel, 8005) + "\"");
    seen = true;
    return;
  }
  GenUnit* skeleton = kitchild::OfType("BVd1");
  if (skeleton == nullptr) return;
  if (frame == kPanelFrame) {
    gGameviewControllerInstance->Center(skeleton, GameviewController::GAMEVIEW_MAIN);
  } else if (frame == kPanelFrame + 2) {
    kitchild::ClickUnit(skeleton);
  } else if (frame == kPanelFrame + kPatience - 1) {
    Note("panel: none for the skeleton; open: " + kitchild::OpenPanels());
  }
}

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING) return;
  static int32_t last = 0;
  if (frame == last) return;
  last = frame;
  if (frame < kFirstFrame) return;
  GenUnit* palace = kitchild::OfType("ABJ1", 0);
  if (frame == kFirstFrame) {
    // The quest's two monsters (of no lair); the second one fights from
    // now on.
    for (GenUnit* m : kitchild::AllOfType("BVm1")) {
      sWatch.corner.push_back(m->GetID());
      sWatch.cornerStart.push_back(CellsApart(m->GetPos2D(), palace->GetPos2D()));
      sWatch.cornerAt.push_back(m->GetPos2D());
    }
    sWatch.lastDistance = sWatch.cornerStart.empty() ? 0 : sWatch.cornerStart[0];
    if (sWatch.corner.size() != 2) {
      Note(std::to_string(sWatch.corner.size()) + " monsters at the start");
      _exit(0);
    }
    for (const Lair& lair : kLairs) {
      if (LairUnit(lair) != nullptr) continue;
      Note(std::string("no single ") + lair.name + " at the start");
      _exit(0);
    }
    // The heroes, who would go for the marching one, leave the quest.
    for (const char* hero : {"AVw1", "AVr1", "AVz1"})
      for (GenUnit* h : kitchild::AllOfType(hero)) h->MarkForRemoval();
    // Held as in a fight: its own fight thread, which would let it go
    // when no enemy is near, is stopped.
    ScriptAttribute(Corner(1), "Fighting")->asINT() = 1;
    ScriptAttribute(Corner(1), "Fight")->asGplFunction().AccessTimer().runMode = 0;
    Note("start: " + Counts());
  }
  FollowBroods(frame);
  if (frame >= kPanelFrame && frame < kPanelFrame + kPatience) LookAtASkeleton(frame);
  if (frame == kFullFrame) {
    Note("full: " + Events());
    Note("then: " + Counts());
    sWatch.events.clear();
    // One of every lair's brood dies and is gone; the crypt is brought
    // down to no hit points, the cave is gone.
    for (const Lair& lair : kLairs) {
      GenUnit* unit = LairUnit(lair);
      std::vector<GenUnit*> brood = Brood(unit);
      if (!brood.empty()) brood.front()->MarkForRemoval();
    }
    LairUnit(kLairs[2])->AlterAttribute(ATTRIB_HP, 0);
    LairUnit(kLairs[1])->MarkForRemoval();
  }
  if (frame == kFullFrame + 1) Note("blows: " + Counts());
  if (frame == kAfterFrame) {
    Note("after: " + Events());
    Note("then: " + Counts());
  }
  if (frame > kFirstFrame && (frame - kFirstFrame) % kSpanFrames == 0 && frame <= kLastFrame) {
    GenUnit* marching = Corner(0);
    if (marching == nullptr) {
      Note("the marching monster is gone");
      _exit(0);
    }
    const double now = CellsApart(marching->GetPos2D(), palace->GetPos2D());
    sWatch.spans += now < sWatch.lastDistance;
    sWatch.lastDistance = now;
  }
  if (frame == kLastFrame) {
    // The marching monster is nearer the palace at the end of every span,
    // by some cells in all; the fighting one has not stirred.
    const double gained = sWatch.cornerStart[0] - CellsApart(Corner(0)->GetPos2D(), palace->GetPos2D());
    GenUnit* fighting = Corner(1);
    const bool still = fighting != nullptr && fighting->GetPos2D().x == sWatch.cornerAt[1].x &&
                       fighting->GetPos2D().y == sWatch.cornerAt[1].y;
    Note("march: nearer at " + std::to_string(sWatch.spans) + " of 6 spans, " +
         (gained >= kLeastGain ? "by " + std::to_string(kLeastGain) + " cells or more" : "by " + std::to_string(gained)) +
         "; the fighting one " + (still ? "unmoved" : "moved"));
    _exit(0);
  }
}

class KitLairsRunTest : public kitchild::KitChildTest {
 protected:
  // The kit compiled again with the quick schedule, into mRoot/tree.
  void MakeQuickKit() {
    namespace fs = std::filesystem;
    const fs::path kit = fs::path(mRoot) / "kit";
    fs::copy(KIT_SOURCES, kit, fs::copy_options::recursive);
    const fs::path times = kit / "scripts" / "lairtimes.gpla";
    std::string text = kitchild::GetFile(times.string());
    const std::pair<const char*, int32_t> quick[] = {
        {"LairFirstSpawnTicks", kFirstSpawnTicks}, {"LairSpawnTicks", kSpawnTicks}, {"LairBroodLimit", kBroodLimit}};
    for (const auto& [name, value] : quick) {
      const std::regex line("const #" + std::string(name) + " = -?[0-9]+");
      ASSERT_TRUE(std::regex_search(text, line)) << name << " is not in " << times;
      text = std::regex_replace(text, line, "const #" + std::string(name) + " = " + std::to_string(value));
    }
    std::ofstream(times, std::ios::binary | std::ios::trunc) << text;
    mTree = (fs::path(mRoot) / "tree").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl(KITC_PROGRAM, KITC_PROGRAM, kit.c_str(), mTree.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "kitc refused the quick kit";
  }
  std::string mTree;
};

// On the quick schedule every lair brings out a monster at the first turn
// and one more at each turn after, until its limit of living brood; once
// one of them dies a standing lair replaces it at its next turn, while a
// lair with no hit points or one that is gone brings out no more. A
// monster marches on the town, unless it fights.
TEST_F(KitLairsRunTest, LairsSpawnOnTheirScheduleAndMonstersMarchOnTheTown) {
  ASSERT_NO_FATAL_FAILURE(MakeQuickKit());
  Run run;
  const std::string tree = mTree;
  ASSERT_NO_FATAL_FAILURE(RunChild(
      "lairs",
      [tree](const std::string& home, const std::string& notes) {
        kitchild::PrepareChild(home, tree);
        kitchild::Notes().open(notes);
        kitchild::StartOneQuest(kSeed);
        kitchild::RunUnpaced(kitchild::Notes(), FrameEnd);
      },
      run));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
  EXPECT_EQ(run.notes,
            "start: den 0, cave 0, crypt 0; 2 wolves, 2 monsters, 0 skeletons\n"
            "panel: KQ97 \"Skeleton\"\n"
            "full: den 1 at 4 s, cave 1 at 4 s, crypt 1 at 4 s, den 2 at 7 s, cave 2 at 7 s, crypt 2 at 7 s\n"
            "then: den 2, cave 2, crypt 2; 4 wolves, 4 monsters, 2 skeletons\n"
            "blows: den 1, cave gone, crypt 1 (no hit points); 3 wolves, 3 monsters, 1 skeletons\n"
            "after: den 1 at 15 s, den 2 at 16 s\n"
            "then: den 2, cave gone, crypt 1 (no hit points); 4 wolves, 3 monsters, 1 skeletons\n"
            "march: nearer at 6 of 6 spans, by 6 cells or more; the fighting one unmoved\n")
      << run.log;
}

}  // namespace
}  // namespace kitlairs
