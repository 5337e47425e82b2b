#pragma once
// The world of the unit tests: a unit class that supplies what the
// isometric unit will (TestUnit), a level whose factory makes it
// (TestLevel, 640 by 640 world units: a 20 by 20 cell map and a 40 by 40
// path grid, the engine's lists and the game's by kind and by player),
// description builders that register records in the global
// lists, and the engine's script host installed.
//
// UnitLevelTest is that world without scripts (no unit gets an agent).
// UnitScriptTest adds the script runtime with kUnitSource built: units of
// the descriptions "Peasant" and "Knight" get agents, "NewUnitInit" notes
// the agent it greets (sBirths) and "UnitDelete" the agent identifier it is
// given (sDeletes).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "actiondesc.h"
#include "bareunit.h"
#include "gamedesc.h"
#include "ge_gplhost.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gplagent.h"
#include "gplcatalog.h"
#include "gplai.h"
#include "gplrun_fixture.h"
#include "pathgrid.h"
#include "unitdesc_builder.h"
#include "unitlists_fixture.h"
#include "zvfourcc.h"

class TestUnit : public BareUnit {
 public:
  TestUnit(GE_Level* level, int32_t kind) : BareUnit(level, kind) {}
  ~TestUnit() override { sDestroyed.push_back(GetID()); }

  void Invalidate() override { ++invalidations; }
  void RecalcRects(bool) override { ++rectRecalcs; }
  void RefreshDisplayRect() override { ++displayRefreshes; }
  bool PlayAmbientSnd(uint32_t phase) override {
    ambientPhases.push_back(phase);
    return false;
  }
  // A unit of the same kind, without a level, given this unit's data.
  GenUnit* Copy() override {
    auto* copy = new TestUnit(nullptr, GetType());
    CopyDataTo(copy);
    return copy;
  }
  // The hook runs first, then the unit leaves as every unit does.
  void Dealloc() override {
    if (onDealloc) onDealloc(this);
    GenUnit::Dealloc();
  }

  void SetVisibility(int32_t player, int32_t percent) { mVisibility[player] = percent; }
  int32_t Visibility(int32_t player) const { return mVisibility[player]; }
  void ClearDirtyBits() { mDirtyBits = 0; }

  int32_t invalidations = 0;
  int32_t rectRecalcs = 0;
  int32_t displayRefreshes = 0;
  std::vector<uint32_t> ambientPhases;  // every PlayAmbientSnd, in order
  std::function<void(TestUnit*)> onDealloc;
  // The identifiers of the destroyed test units, in order.
  static inline std::vector<uint32_t> sDestroyed;
};

class TestLevel : public GE_Level {
 public:
  static constexpr int32_t kWorldSize = 640;

  // Lists as the game's level makes them, after construction.
  TestLevel() : GE_Level(kWorldSize, kWorldSize, 0, nullptr) { InitObjectLists(); }

  void InitObjectLists() override {
    GE_Level::InitObjectLists();
    AddKindAndSeenByLists(*this);
  }

  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override {
    ++emptyAllocs;
    return refuse ? nullptr : new TestUnit(this, kind);
  }
  RWTValOrderedVector<GenUnit*>& RemoveList() { return mRemoveList; }

  bool refuse = false;  // the factory makes nothing
  int32_t emptyAllocs = 0;
};

// Builds descriptions in the global lists (which it makes).
struct DescBuilder {
  // A unit description; its engine part (a UnitDesc_Engine) for more.
  static UnitDesc_Engine& Unit(uint32_t id, const char* shortName, int32_t subType = GEDESC_UNIT,
                               uint32_t engineFlags = 0) {
    return AddTestUnitDesc(id, shortName, subType, engineFlags);
  }
  // A movement description (cell units for the heights), linked as entry
  // index of the unit's with the movement type.
  static GameDescData* Movement(UnitDesc_Engine& unit, int32_t index, uint32_t type, double minHeight = 0,
                                double heightOffset = 0, uint32_t id = 0) {
    GE_MoveDescManager_Init();
    const uint32_t moveID = id ? id : ZVMakeID("MV00") + type;
    auto* desc = new GameDescData(moveID, 0, "");
    auto* engine = new MovementDesc_Linear_Engine;
    engine->mMinHeight = zvFixed::FromRaw(static_cast<int32_t>(minHeight * 65536));
    engine->mHeightOffset = zvFixed::FromRaw(static_cast<int32_t>(heightOffset * 65536));
    desc->SetEnginePart(engine);
    gpMoveTypeList->Add(desc);
    unit.mMovement[index] = {type, moveID, desc};
    return desc;
  }
};

// The level of a test with the engine's script host installed over it;
// Close takes the units, the host's level and the descriptions away.
struct UnitWorld {
  void Open() {
    TestUnit::sDestroyed.clear();
    GE_GplHost_Install();
    level = std::make_unique<TestLevel>();
    GE_GplHost::SetServerLevel(level.get());
  }
  void Close() {
    level.reset();
    GE_GplHost::SetServerLevel(nullptr);
    GE_DescManagers_Release();
    GplAI::DeleteInstance();
    TestUnit::sDestroyed.clear();
  }
  // A unit made by the level (null when it makes none) at a world point.
  TestUnit* Alloc(uint32_t descID, int32_t kind, int32_t flags, ZVPoint at, int32_t player, uint32_t unitID) {
    return static_cast<TestUnit*>(level->AllocUnit(kind, descID, unitID, 0, at, player, flags));
  }

  std::unique_ptr<TestLevel> level;
};

// The world without scripts.
class UnitLevelTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Open(); }
  void TearDown() override {
    world.Close();
    GplHost::SetInstance(nullptr);
  }

 public:
  TestUnit* Alloc(uint32_t descID, int32_t kind = GEUNIT_KIND_VEHICLE, int32_t flags = 0, ZVPoint at = {48, 48},
                  int32_t player = 0, uint32_t unitID = 0) {
    return world.Alloc(descID, kind, flags, at, player, unitID);
  }

  UnitWorld world;
  std::unique_ptr<TestLevel>& level = world.level;
};

// "Peasant" and "Knight" (data sets of the prototype Mobile) name the unit
// descriptions that get agents; the two scripts call the noting built-ins.
inline const char* const kUnitSource =
    "prototype Mobile\n"
    "  attr Gold integer\n"
    "end\n"
    "dataset Peasant : Mobile\n"
    "  Gold = \"1\"\n"
    "end\n"
    "dataset Knight : Mobile\n"
    "  Gold = \"2\"\n"
    "end\n"
    "script NewUnitInit(u: agentref)\n"
    "  call $NoteBirth(u)\n"
    "end\n"
    "script UnitDelete(id: integer)\n"
    "  call $NoteDelete(id)\n"
    "end\n";

// The world with the script runtime.
class UnitScriptTest : public GplRunTest {
 protected:
  void SetUp() override {
    GplRunTest::SetUp();
    sBirths.clear();
    sDeletes.clear();
    Functions().RegisterFunction(ZVString("NoteBirth"), NoteBirth, NULLTYPE, nullptr, nullptr);
    Functions().RegisterFunction(ZVString("NoteDelete"), NoteDelete, NULLTYPE, nullptr, nullptr);
    Prepare(kUnitSource);
    GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
    host = nullptr;  // the engine's host replaces the fake
    world.Open();
  }
  void TearDown() override {
    world.Close();
    GplRunTest::TearDown();
  }

 public:
  TestUnit* Alloc(uint32_t descID, int32_t kind = GEUNIT_KIND_VEHICLE, int32_t flags = 0, ZVPoint at = {48, 48},
                  int32_t player = 0, uint32_t unitID = 0) {
    return world.Alloc(descID, kind, flags, at, player, unitID);
  }
  // The agent of that identifier, or null.
  static GplAgent* Agent(int32_t id) { return Engine().AccessAgentCatalog()->RetrieveAgent(id); }

  UnitWorld world;
  std::unique_ptr<TestLevel>& level = world.level;
  static inline std::vector<int32_t> sBirths;   // the agent each "NewUnitInit" was given
  static inline std::vector<int32_t> sDeletes;  // the identifier each "UnitDelete" was given

 private:
  static void NoteBirth(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sBirths.push_back(cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : -1);
  }
  static void NoteDelete(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    sDeletes.push_back(cells.std().size() > 1 ? (*cells.std()[1])->asINTVAL() : -1);
  }
};
