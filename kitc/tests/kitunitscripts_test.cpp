// The kit's script file drives the first quest's units: loaded and built as
// the game builds it, each unit of a type with a script object gets an
// agent of its data set carrying the attributes the game reads; the
// henchmen get their own thread at its pace. The henchmen's threads and the
// monster's march (every 8 s) ask the game's units (attributes, the
// player's palace, the buildings around), which this engine world has not:
// the kit's run tests play them. Within the first 4 s nobody sets out.

#include <gtest/gtest.h>

#include <string>

#include "builtins_world.h"
#include "gamesynctick.h"
#include "ge_orders.h"
#include "gplagent.h"
#include "gplbytecode.h"
#include "gplfunction_type.h"
#include "gplrun_fixture.h"
#include "gs_builtins.h"
#include "projectfunctions.h"
#include "unit_fixture.h"
#include "zvfourcc.h"

namespace {

// A four-character identifier given at run time.
uint32_t Id(const char* s) { return ZVMakeID(s[0], s[1], s[2], s[3]); }

class KitUnitScriptsTest : public GplRunTest {
 protected:
  void SetUp() override {
    GplRunTest::SetUp();
    gGameSyncTick = 0;
    RegisterEngineFunctions();
    // The game's set too: the palace's end of the quest calls into it.
    RegisterGSFunctions();
    std::string path = KITC_TREE;
    path += "/data/kit.gpl";
    GplAI::Implementation& engine = Engine();
    ASSERT_TRUE(GplUnserializeGplBytecode(ZVString(path.c_str()), *engine.AccessGTSContainer(),
                                          *engine.AccessSymbolTable(), *engine.AccessPrototypeInitTable()));
    Build();
    ASSERT_FALSE(GplAI::GetState(GplAI::AI_BINDING_ERRORS)) << Log();
    GplAI::classState &= ~GplAI::AI_LOADING;
    GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
    host = nullptr;  // the engine's host replaces the fake
    world.Open();
    mPreviousGpls = GE_SetDoGplsProc(RunAgents);
  }
  void TearDown() override {
    GE_SetDoGplsProc(mPreviousGpls);
    world.Close();
    gGameSyncTick = 0;
    GplRunTest::TearDown();
  }
  static void RunAgents() { GetGplAI_Imp()->AccessAgentCatalog()->DoCallbacks(gGameSyncTick); }

  UnitWorld world;
  std::unique_ptr<TestLevel>& level = world.level;

 private:
  GE_DoGplsProc mPreviousGpls = nullptr;
};

std::string Attribute(GplAgent* agent, const char* name) {
  const ZVString key(name);
  if (!agent->HasAttribute(key)) return "(none)";
  char text[64] = {};
  agent->GetAttributePtr(key)->asSTRINGVAL().copyTo(text, sizeof text);
  return text;
}

TEST_F(KitUnitScriptsTest, EachTypeGetsItsObjectAndHenchmenTheirThread) {
  const struct {
    const char* id;
    const char* shortName;
    int32_t subType;
    int32_t kind;
    const char* type;
    const char* subtype;  // "henchman" marks the henchmen the game lists
    const char* originalType;
    uint32_t henchmanTicks;  // the pace of its henchman's thread; 0: none
  } units[] = {
      {"ABJ1", "palace", GEDESC_UNIT, GEUNIT_KIND_BUILDING, "building", "palace", "building", 0},
      {"AVp1", "peasant", GEDESC_UNIT_ALT, GEUNIT_KIND_VEHICLE, "unit", "henchman", "peasant", 1000},
      {"AVg1", "guard", GEDESC_UNIT_ALT, GEUNIT_KIND_VEHICLE, "unit", "henchman", "guard", 3000},
      {"BVm1", "monster", GEDESC_UNIT_ALT, GEUNIT_KIND_VEHICLE, "unit", "monster", "monster", 0},
  };
  std::vector<TestUnit*> made;
  int32_t n = 0;
  for (const auto& u : units) {
    DescBuilder::Unit(Id(u.id), u.shortName, u.subType);
    TestUnit* unit = world.Alloc(Id(u.id), u.kind, 0, {224 + 64 * (n % 2), 224 + 64 * (n / 2)}, 0, 0);
    ++n;
    ASSERT_NE(unit, nullptr) << u.id;
    ASSERT_GT(unit->GetAgentID(), 0) << u.id;
    GplAgent* agent = Engine().AccessAgentCatalog()->RetrieveAgent(unit->GetAgentID());
    ASSERT_NE(agent, nullptr) << u.id;
    EXPECT_EQ(Attribute(agent, "type"), u.type) << u.id;
    EXPECT_EQ(Attribute(agent, "subtype"), u.subtype) << u.id;
    EXPECT_EQ(Attribute(agent, "original_type"), u.originalType) << u.id;
    // A henchman's thread runs at its pace; it is stopped here (see above).
    GplFunction& henchman = agent->GetAttributePtr(ZVString("Henchman"))->asGplFunction();
    EXPECT_EQ(henchman.AccessTimer().runMode != 0, u.henchmanTicks != 0) << u.id;
    if (u.henchmanTicks != 0) { EXPECT_EQ(henchman.AccessTimer().interval, u.henchmanTicks) << u.id; }
    henchman.AccessTimer().runMode = 0;
    made.push_back(unit);
  }

  // Nobody sets out within the threads' first 4 s.
  for (const uint32_t step : {0u, 4000u}) {
    gGameSyncTick += step;
    level->Process();
    for (size_t i = 0; i < made.size(); ++i)
      EXPECT_EQ(made[i]->FindOrderType(1, kOrderFollowPath), nullptr) << units[i].id << " after " << step;
  }
  EXPECT_EQ(Log().find("rror"), std::string::npos) << Log();
}

}  // namespace
