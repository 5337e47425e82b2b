#pragma once
// The game built-ins on a game level: the command level (players 0, local,
// and 1 with gold, the controller playing) with both sets registered
// and data sets whose units the scripts search; the run-time data's
// server level is the test's level:
//   Guard   type "Guard", title "Sir", subtype "knight"
//   Serf    type "Serf"
//   Pennant type "RewardFlag"
//   Mute    no type at all
// Each has a unit description of the same short name (kGuard, kSerf,
// kPennant, kMute), so a unit of it gets an agent of that data set.
// Built-ins are called through the registry with BuiltinsTest::CallBuiltin.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "builtins_fixture.h"
#include "game_misc_globals.h"
#include "gplcoord.h"
#include "gplinterpreterutility.h"
#include "gpllist.h"
#include "gs_builtins.h"
#include "gs_commandlevel_fixture.h"
#include "map_support.h"

inline const char* const kBuiltinsLevelSource =
    "prototype Searchable\n"
    "  attr type string\n"
    "  attr title string\n"
    "  attr subtype string\n"
    "end\n"
    "dataset Guard : Searchable\n"
    "  type = \"Guard\"\n"
    "  title = \"Sir\"\n"
    "  subtype = \"knight\"\n"
    "end\n"
    "dataset Serf : Searchable\n"
    "  type = \"Serf\"\n"
    "end\n"
    "dataset Pennant : Searchable\n"
    "  type = \"RewardFlag\"\n"
    "end\n"
    "dataset Mute : Bare\n"
    "  Gold = \"3\"\n"
    "end\n";

class GameBuiltinsTest : public CommandLevelTest {
 public:
  static constexpr uint32_t kGuard = ZVMakeID("TGu1");
  static constexpr uint32_t kSerf = ZVMakeID("TSe1");
  static constexpr uint32_t kPennant = ZVMakeID("TPe1");
  static constexpr uint32_t kMute = ZVMakeID("TMu1");

 protected:
  std::string Scripts() const override {
    // Both sets before the scripts are built, as SetupGpl registers them.
    RegisterEngineFunctions();
    RegisterGSFunctions();
    return std::string(kBuiltinsLevelSource) + MoreScripts();
  }
  // Further script text of a test.
  virtual std::string MoreScripts() const { return ""; }
  void SetUp() override {
    CommandLevelTest::SetUp();
    // Scripts act on the server level; here it is the one level.
    gpRuntimeData->SetServerLevel(level.get());
    // The script fixture starts with an empty attribute dictionary; the
    // game's names are there from program start in the game.
    GS_RegisterAttributeNames();
    AddTestUnitDesc(kGuard, "Guard");
    AddTestUnitDesc(kSerf, "Serf");
    AddTestUnitDesc(kPennant, "Pennant");
    AddTestUnitDesc(kMute, "Mute");
  }
  void TearDown() override {
    gpRuntimeData->SetServerLevel(nullptr);
    CommandLevelTest::TearDown();
  }

  // A unit of the type with its agent.
  GSUnit* Make(uint32_t type, int32_t player, ZVPoint at, int32_t kind = GEUNIT_KIND_VEHICLE) {
    GSUnit* unit = Alloc(kind, type, player, at);
    EXPECT_TRUE(unit != nullptr && unit->GetAgentID() > 0);
    return unit;
  }
  // The map seen by the players of the mask, every unit told so, and the
  // per-player lists built again as the engine does.
  void SeenBy(uint8_t mask) {
    Map* map = level->GetMap();
    for (int32_t i = 0; i < map->TotalVertices(); ++i) map->Vertex(0, 0)[i].visibility = mask;
    map->SetVisibilityDirty();
    for (GenUnit* unit : Units(GS_LIST_ALLUNITS)) unit->UpdateState();
    for (uint32_t p = 0; p < 8; ++p) {
      GEUnitList* list = level->UnitList(GS_LIST_VISIBLE0 + p);
      for (GenUnit* unit : Units(GS_LIST_ALLUNITS)) {
        list->Remove(unit->GetID());
        list->Add(unit->GetID(), unit);
      }
    }
  }

  // Script values, owned by the call they are given to.
  static GplType* Ref(const GenUnit* unit) { return BuiltinsTest::Ref(unit); }
  static GplType* Int(int32_t v) {
    GplType* value = Cache().NewGplType(INTEGER);
    value->asINT() = v;
    return value;
  }
  static GplType* Str(const char* text) {
    GplType* value = Cache().NewGplType(STRING);
    value->asSTRING() = ZVString(text);
    return value;
  }
  static GplType* Coord(int32_t x, int32_t y) {
    GplType* value = Cache().NewGplType(COORD);
    value->asCOORD() = GplCoordPair{x, y};
    return value;
  }
  static GplType* List() { return Cache().NewGplType(LIST); }
  static std::unique_ptr<BuiltinCall> Call(const char* name, const std::vector<GplType*>& arguments = {}) {
    return BuiltinsTest::CallBuiltin(name, arguments);
  }
  // The agent identifiers of the list in argument cell index.
  static std::vector<int32_t> AgentsIn(BuiltinCall& call, size_t index) {
    std::vector<int32_t> ids;
    for (GplType* v : (*call.cells.std()[index])->asLIST()) ids.push_back(v->asGplAgentRef().GetID());
    return ids;
  }
  static std::vector<int32_t> AgentsOf(std::initializer_list<const GenUnit*> units) {
    std::vector<int32_t> ids;
    for (const GenUnit* u : units) ids.push_back(u->GetAgentID());
    return ids;
  }
};
