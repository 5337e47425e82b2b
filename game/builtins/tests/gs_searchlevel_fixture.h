#pragma once
// The game built-ins' level (gs_builtins_fixture.h) as the object search
// and the statistics see it: the game's attribute names are registered,
// and data sets give units the script attributes the search reads:
//   Guard   type "Guard", title "Sir", subtype "knight"
//   Serf    type "Serf"
//   Pennant type "RewardFlag"
//   Mute    no type at all
// Each has a unit description of the same short name (kGuard, a mobile
// type, kSerf, kPennant, kMute), so a unit of it gets an agent of that
// data set.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game_misc_globals.h"
#include "gplcoord.h"
#include "gplinterpreterutility.h"
#include "gpllist.h"
#include "gs_builtins_fixture.h"
#include "map_support.h"
#include "unitdesc_builder.h"

inline const char* const kSearchLevelSource =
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

class SearchLevelTest : public GSBuiltinsTest {
 public:
  static constexpr uint32_t kGuard = ZVMakeID("TVg1");
  static constexpr uint32_t kSerf = ZVMakeID("TVs1");
  static constexpr uint32_t kPennant = ZVMakeID("TVp1");
  static constexpr uint32_t kMute = ZVMakeID("TVm1");

 protected:
  std::string Scripts() const override { return std::string(kSearchLevelSource) + MoreScripts(); }
  // Further script text of a test.
  virtual std::string MoreScripts() const { return ""; }
  void SetUp() override {
    GSBuiltinsTest::SetUp();
    // The script fixture starts with an empty attribute dictionary; in the
    // game the names are there from program start.
    GS_RegisterAttributeNames();
    AddTestUnitDesc(kGuard, "Guard", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kSerf, "Serf");
    AddTestUnitDesc(kPennant, "Pennant");
    AddTestUnitDesc(kMute, "Mute");
  }

  // A unit of the type with its agent.
  GSUnit* Make(uint32_t type, int32_t player, ZVPoint at, int32_t kind = GEUNIT_KIND_VEHICLE) {
    GSUnit* unit = Alloc(kind, type, player, at);
    EXPECT_TRUE(unit != nullptr && unit->GetAgentID() > 0);
    return unit;
  }
  // The units of a list, in order.
  std::vector<GenUnit*> Units(uint32_t list) {
    std::vector<GenUnit*> units;
    for (uint32_t id : Members(list)) units.push_back(level->FindUnitID(id));
    return units;
  }
  // The map seen by the players of the mask, every unit told so, and the
  // per-player lists built again as the engine does.
  void SeenBy(uint8_t mask) {
    Map* map = level->GetMap();
    for (int32_t i = 0; i < map->TotalVertices(); ++i) map->Vertex(0, 0)[i].visibility = mask;
    map->SetVisibilityDirty();
    const std::vector<GenUnit*> all = Units(GS_LIST_ALLUNITS);
    for (GenUnit* unit : all) unit->UpdateState();
    for (uint32_t p = 0; p < 8; ++p) {
      GEUnitList* list = level->UnitList(GS_LIST_VISIBLE0 + p);
      for (GenUnit* unit : all) {
        list->Remove(unit->GetID());
        list->Add(unit->GetID(), unit);
      }
    }
  }

  // Script values, owned by the call they are given to.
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
  using GSBuiltinsTest::Call;
  static std::unique_ptr<BuiltinCall> Call(const char* name, const std::vector<GplType*>& arguments) {
    return CallRegisteredBuiltin(name, arguments);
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
