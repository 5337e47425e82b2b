// The kingdom's henchmen at work on the kit quest: a forked child plays
// the quest under the dummy drivers, unpaced, and notes what the tax
// collector, the peasants and the guard do. One behaviour a child: the
// tax collector's trip from the buildings to the palace, a placed farm
// going up only while a peasant works on it, the guard's patrol.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gplagent.h"
#include "gplai_imp.h"
#include "gplcatalog.h"
#include "gpltype.h"
#include "gs_commands.h"
#include "kit_child.h"
#include "zvfourcc.h"

namespace kithenchmen {
namespace {

constexpr uint32_t kSeed = 20261217;
constexpr int32_t kFirstFrame = 40;
// Before the quest's end (frame 1,500, 20 frames a second of game time).
constexpr int32_t kLastFrame = 1450;

using kitchild::Note;
using kitchild::OfType;

int32_t Attribute(GenUnit* unit, uint32_t id) { return unit->GetAttribDef(id, 0); }

// The unit's script attribute, or null when it has no script object.
GplType* ScriptAttribute(GenUnit* unit, const char* name) {
  GplAgent* agent = GetGplAI_Imp()->AccessAgentCatalog()->RetrieveAgent(unit->GetAgentID());
  return agent != nullptr ? agent->GetAttributePtr(ZVString(name)) : nullptr;
}

double CellsApart(ZVPoint p, ZVPoint q) {
  return std::hypot(static_cast<double>(p.x - q.x), static_cast<double>(p.y - q.y)) / 32.0;
}

// Only the frames of a playing game, each once.
bool NewPlayingFrame(int32_t frame) {
  static int32_t last = 0;
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING || frame == last) return false;
  last = frame;
  return true;
}

const char* YesNo(bool yes) { return yes ? "yes" : "no"; }

// ---- the tax collector's trip

// The marketplace is given gold at the start. Each frame, what each
// building gains is matched against its tax rate (its revenue), what the
// buildings lose against what the collector takes, and his hand-in
// against the treasury. Noted once he has handed in and a building has
// earned.
struct TaxSeen {
  bool earned = false, earnedAtItsRate = true;
  bool collected = false, lostWhatHeTook = true;
  std::string handedIn;
};

void TaxNotes(const TaxSeen& seen) {
  Note(std::string("earned: a finished building's gold grew by its tax rate: ") +
       YesNo(seen.earned && seen.earnedAtItsRate));
  Note(std::string("collected: the buildings lost what he took: ") + YesNo(seen.collected && seen.lostWhatHeTook));
  Note(seen.handedIn.empty() ? "no hand-in" : seen.handedIn);
}

void TaxFrameEnd(int32_t frame) {
  if (!NewPlayingFrame(frame)) return;
  static TaxSeen seen;
  static std::map<uint32_t, int32_t> gold;  // of each building, by unit
  static int32_t carried = 0, treasury = 0, took = 0;
  GenUnit* collector = OfType("AVt1", 0);
  if (frame == kFirstFrame) {
    GenUnit* market = OfType("ABH1", 0);
    if (collector == nullptr || market == nullptr) {
      Note("no collector or no marketplace");
      _exit(0);
    }
    market->AlterAttribute(ATTRIB_Gold, 150);
    Note("the marketplace holds 150 gold");
  }
  if (frame < kFirstFrame) return;
  int32_t lost = 0;
  for (GenUnit* unit : kitchild::Units(GS_LIST_BUILDINGS)) {
    if (unit->GetPlayer() != 0) continue;
    const int32_t now = Attribute(unit, ATTRIB_Gold);
    const auto known = gold.find(unit->GetID());
    if (frame > kFirstFrame && known != gold.end() && now > known->second) {
      seen.earned = true;
      seen.earnedAtItsRate &= now - known->second == Attribute(unit, ATTRIB_TaxRate);
    } else if (frame > kFirstFrame && known != gold.end()) {
      lost += known->second - now;
    }
    gold[unit->GetID()] = now;
  }
  const int32_t nowCarried = Attribute(collector, ATTRIB_Gold);
  const int32_t nowTreasury = kitchild::Treasury();
  if (frame > kFirstFrame && nowCarried > carried) {
    took += nowCarried - carried;
    seen.collected = true;
    seen.lostWhatHeTook &= lost == nowCarried - carried;
  } else if (lost != 0) {
    seen.lostWhatHeTook = false;  // gold gone elsewhere
  }
  if (frame > kFirstFrame && nowCarried < carried && seen.handedIn.empty()) {
    seen.handedIn = std::string("handed in: all he carried: ") + YesNo(nowCarried == 0) +
                    "; at least his return amount: " + YesNo(carried >= Attribute(collector, ATTRIB_ReturnAmount)) +
                    "; the treasury grew by it: " + YesNo(nowTreasury - treasury == carried) +
                    "; what he took on the round: " + YesNo(took == carried);
  }
  carried = nowCarried, treasury = nowTreasury;
  if ((seen.earned && !seen.handedIn.empty()) || frame == kLastFrame) {
    TaxNotes(seen);
    _exit(0);
  }
}

[[noreturn]] void PlayTaxes(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kSeed, TaxFrameEnd);
}

// ---- a farm built and buildings mended by the peasants

// The peasants are held (their Fighting set, which every henchman's thread
// leaves alone) while a farm is placed beside the palace, as the build
// menu places it, for kHeld frames; then let go.
constexpr int32_t kHeld = 200;  // 10 s of game time
constexpr int32_t kLetGo = kFirstFrame + kHeld;
constexpr uint32_t kFarm = ZVMakeID("ABf1");

void HoldPeasants(int32_t fighting) {
  for (GenUnit* peasant : kitchild::AllOfType("AVp1", 0))
    if (GplType* held = ScriptAttribute(peasant, "Fighting")) held->asINT() = fighting;
}

// Then, the farm finished, the guardhouse and the marketplace are brought
// down to half their hit points, the marketplace's repairs switched off
// (its panel's check box): the peasants mend the one, not the other.
void BuildFrameEnd(int32_t frame) {
  if (!NewPlayingFrame(frame)) return;
  static int32_t damagedAt = 0;
  GenUnit* palace = OfType("ABJ1", 0);
  if (frame == kFirstFrame) {
    if (palace == nullptr || kitchild::AllOfType("AVp1", 0).empty()) {
      Note("no palace or no peasant");
      _exit(0);
    }
    HoldPeasants(1);
    ZVAttribList attributes;
    attributes.Insert(ATTRIB_HP, 1);
    const ZVPoint at{palace->GetPos2D().x - 4 * 32, palace->GetPos2D().y};
    SendCreateBuilding(kitchild::Level(), static_cast<int32_t>(kFarm), 80, at, 0, 1, 8, attributes);
    return;
  }
  if (frame < kFirstFrame) return;
  GenUnit* farm = OfType("ABf1", 0);
  GenUnit* house = OfType("ABE1", 0);
  GenUnit* market = OfType("ABH1", 0);
  if (frame == kLetGo) {
    if (farm == nullptr || house == nullptr || market == nullptr) {
      Note("no farm was placed, or no guardhouse or marketplace");
      _exit(0);
    }
    Note("held peasants: the farm at " + std::to_string(Attribute(farm, ATTRIB_HP)) + " hit point(s), built " +
         std::to_string(Attribute(farm, ATTRIB_FirstStageBuilt)));
    HoldPeasants(0);
  } else if (frame > kLetGo && damagedAt == 0 && farm != nullptr && Attribute(farm, ATTRIB_FirstStageBuilt) != 0) {
    // One peasant's twelve blows a second and the walk there.
    Note(std::string("let go: the farm whole and finished within 30 s: ") +
         YesNo(frame - kLetGo <= 600 && Attribute(farm, ATTRIB_HP) == Attribute(farm, ATTRIB_MaxHP)));
    house->AlterAttribute(ATTRIB_HP, Attribute(house, ATTRIB_MaxHP) / 2);
    market->AlterAttribute(ATTRIB_IsRepaired, 0);
    market->AlterAttribute(ATTRIB_HP, Attribute(market, ATTRIB_MaxHP) / 2);
    damagedAt = frame;
  } else if (damagedAt != 0 && Attribute(house, ATTRIB_HP) == Attribute(house, ATTRIB_MaxHP)) {
    Note(std::string("damaged: the guardhouse mended within 30 s: ") + YesNo(frame - damagedAt <= 600) +
         "; the marketplace, its repairs off, as it was: " +
         YesNo(Attribute(market, ATTRIB_HP) == Attribute(market, ATTRIB_MaxHP) / 2));
    _exit(0);
  } else if (frame == kLastFrame) {
    Note("at the end: the farm at " + std::to_string(farm ? Attribute(farm, ATTRIB_HP) : -1) +
         " hit points, the guardhouse at " + std::to_string(Attribute(house, ATTRIB_HP)));
    _exit(0);
  }
}

[[noreturn]] void PlayBuild(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kSeed, BuildFrameEnd);
}

// ---- the guard's patrol

// Once the guard has come near its post (the quest's guardhouse), the
// farthest it goes from it and how often it sets off somewhere new.
// The patrol's square, 5 cells each way (7 on the diagonal), and a path
// around what stands there (the town's buildings and the units in its
// way: up to 11 cells seen); a guard that wanders off goes 17 and more.
constexpr double kPatrolCells = 12.0;

void PatrolFrameEnd(int32_t frame) {
  if (!NewPlayingFrame(frame)) return;
  static bool posted = false;
  static double farthest = 0;
  static int32_t walks = 0;
  static ZVPoint last{0, 0};
  GenUnit* guard = OfType("AVg1", 0);
  GenUnit* house = OfType("ABE1", 0);
  if (frame < kFirstFrame) return;
  if (guard == nullptr || house == nullptr) {
    Note("no guard or no guardhouse");
    _exit(0);
  }
  const ZVPoint at = guard->GetPos2D();
  const double apart = CellsApart(at, house->GetPos2D());
  if (!posted && apart <= kPatrolCells) {
    posted = true;
    Note("the guard came to its guardhouse");
  }
  if (posted) {
    farthest = std::max(farthest, apart);
    walks += at.x != last.x || at.y != last.y;
  }
  last = at;
  if (frame == kLastFrame) {
    Note(std::string("then stayed within its patrol: ") + YesNo(farthest <= kPatrolCells) +
         "; walked about: " + YesNo(walks > 100));
    _exit(0);
  }
}

[[noreturn]] void PlayPatrol(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kSeed, PatrolFrameEnd);
}

class KitHenchmenRunTest : public kitchild::KitChildTest {};

// A finished building earns its tax rate; what the collector takes from
// the buildings' gold is what he carries, and what he carries goes into
// the treasury whole at the palace.
TEST_F(KitHenchmenRunTest, TheTaxCollectorsTripRaisesTheTreasuryByWhatHeCollected) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("taxes", PlayTaxes, run));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
  EXPECT_EQ(run.notes,
            "the marketplace holds 150 gold\n"
            "earned: a finished building's gold grew by its tax rate: yes\n"
            "collected: the buildings lost what he took: yes\n"
            "handed in: all he carried: yes; at least his return amount: yes; the treasury grew by it: yes; "
            "what he took on the round: yes\n")
      << run.log;
}

// A placed site stays at its first hit point while no peasant works on
// it, and stands whole and finished once one does; a damaged building is
// mended, unless its owner switched its repairs off.
TEST_F(KitHenchmenRunTest, ASiteGrowsOnlyWhileAPeasantWorksOnItAndDamageIsMended) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("build", PlayBuild, run));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
  EXPECT_EQ(run.notes,
            "held peasants: the farm at 1 hit point(s), built 0\n"
            "let go: the farm whole and finished within 30 s: yes\n"
            "damaged: the guardhouse mended within 30 s: yes; the marketplace, its repairs off, as it was: yes\n")
      << run.log;
}

// The guard walks its rounds close to its guardhouse all quest long.
TEST_F(KitHenchmenRunTest, TheGuardKeepsToItsPatrol) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("patrol", PlayPatrol, run));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
  EXPECT_EQ(run.notes,
            "the guard came to its guardhouse\n"
            "then stayed within its patrol: yes; walked about: yes\n")
      << run.log;
}

}  // namespace
}  // namespace kithenchmen
