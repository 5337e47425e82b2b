#pragma once
// The world of the game-level tests: the script runtime with kLevelSource
// built (data sets whose attributes classify units), the engine's script
// host, the isometric camera, unit descriptions for every game kind and a
// GS_Level of 640 x 640 world units made through the engine's level
// factory with the game's installed.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "bstream.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "ge_gplhost.h"
#include "ge_managers.h"
#include "gplagent.h"
#include "gplcatalog.h"
#include "gplrun_fixture.h"
#include "gs_seamlog.h"
#include "gs_unit.h"
#include "isocamera.h"
#include "unitdesc_builder.h"
#include "zvfourcc.h"

// The periodic pass's constants, and data sets each naming the attributes
// the classification reads.
inline const char* const kLevelSource =
    "const #PeriodicHPDeltaPeriod = 300\n"
    "const #PoisonInterval = 4\n"
    "const #HealingInterval = 6\n"
    "prototype Kind\n"
    "  attr subtype string\n"
    "  attr type string\n"
    "  attr original_type string\n"
    "end\n"
    "prototype Bare\n"
    "  attr Gold integer\n"
    "end\n"
    "dataset Hero : Kind\n"
    "  subtype = \"Hero\"\n"
    "end\n"
    "dataset HeroBuilding : Kind\n"
    "  subtype = \"hERO\"\n"
    "  type = \"building\"\n"
    "end\n"
    "dataset Henchman : Kind\n"
    "  subtype = \"henchman\"\n"
    "end\n"
    "dataset Building : Kind\n"
    "  type = \"BUILDING\"\n"
    "end\n"
    "dataset Monster : Kind\n"
    "  original_type = \"Monster\"\n"
    "end\n"
    "dataset Plain : Kind\n"
    "  type = \"tree\"\n"
    "end\n"
    "dataset Nothing : Bare\n"
    "  Gold = \"1\"\n"
    "end\n";

class GSLevelTest : public GplRunTest {
 protected:
  // The scripts built before the level is made.
  virtual std::string LevelSource() const { return kLevelSource; }
  void SetUp() override {
    GplRunTest::SetUp();
    Prepare(LevelSource());
    GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
    host = nullptr;
    GE_GplHost_Install();
    camera = std::make_unique<IsoCamera>(30, 55, 1.0f);
    gpIsoCamera = camera.get();
    GameController::Instance()->ResetStandIn();
    for (uint32_t id : {kBuilding, kVehicle, kFeature, kFlag, kMessage, kLair, kPlaceholder, kSpell})
      AddTestUnitDesc(id, "unit");
    AddTestUnitDesc(kScripted, "Nothing");
    savedFactory = Level_SetFactory(GS_Level_Create);
    level.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
    GE_GplHost::SetServerLevel(level.get());
  }
  void TearDown() override {
    level.reset();
    Level_SetFactory(savedFactory);
    GE_GplHost::SetServerLevel(nullptr);
    GE_DescManagers_Release();
    GameController::Instance()->ResetStandIn();
    GS_ClearSeamCallLog();  // the stand-ins the units called
    gGameSyncTick = 0;
    gpIsoCamera = nullptr;
    camera.reset();
    GplAI::DeleteInstance();
    GplRunTest::TearDown();
    // The script fixture drops the attribute dictionary; the game's names
    // are registered at program start and other tests count on them.
    GS_RegisterAttributeNames();
  }

 public:
  static constexpr uint32_t kBuilding = ZVMakeID("ABb1");
  static constexpr uint32_t kVehicle = ZVMakeID("AVv1");
  static constexpr uint32_t kFeature = ZVMakeID("AGg1");
  static constexpr uint32_t kFlag = ZVMakeID("AVf1");
  static constexpr uint32_t kMessage = ZVMakeID("AVm1");
  static constexpr uint32_t kLair = ZVMakeID("ABl1");
  static constexpr uint32_t kPlaceholder = ZVMakeID("ABA0");
  static constexpr uint32_t kSpell = ZVMakeID("XL00");
  static constexpr uint32_t kScripted = ZVMakeID("AVs1");  // named after a data set: gets an agent
  static constexpr int32_t kMessageKind = static_cast<int32_t>(ZVMakeID("MSGF"));

  GSUnit* Alloc(int32_t kind, uint32_t type, int32_t player = 0, ZVPoint at = {96, 96}) {
    return static_cast<GSUnit*>(level->AllocUnit(kind, type, 0, 64, at, player, 0));
  }
  // A level file written by the engine alone (no game factory), with the
  // players fill makes; the fixture's factory is installed again after.
  template <typename Fill>
  std::string EngineLevelFile(Fill fill) {
    Level_SetFactory(nullptr);
    std::unique_ptr<GE_Level> plain(Level_Create(640, 320, 0, nullptr));
    fill(*plain);
    std::ostringstream bytes;
    obstream out(bytes);
    EXPECT_EQ(GE_MapIOManager::Instance()->SaveToStream(&out, plain.get()), 0);
    Level_SetFactory(GS_Level_Create);
    return bytes.str();
  }
  // The level the engine's level manager reads from the file; null when
  // it is no game level.
  static std::unique_ptr<GS_Level> LoadLevelFile(const std::string& file) {
    std::istringstream data(file);
    ibstream in(data);
    GE_Level* read = nullptr;
    EXPECT_EQ(GE_LevelManager::Instance()->LoadFromStream(&in, &read), 0);
    std::unique_ptr<GE_Level> loaded(read);
    if (dynamic_cast<GS_Level*>(read) == nullptr) return nullptr;
    return std::unique_ptr<GS_Level>(static_cast<GS_Level*>(loaded.release()));
  }
  // A new agent of the data set.
  static GplAgent& Agent(const char* dataSet) { return *Engine().MakeAgent(ZVString(dataSet), ZVString("")); }
  // The identifiers of a list's units, in order.
  std::vector<uint32_t> Members(uint32_t list) {
    std::vector<uint32_t> ids;
    GEUnitList* l = level->UnitList(list);
    if (!l) return ids;
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(l->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i) ids.push_back((*units)[i]->GetID());
    return ids;
  }

  std::unique_ptr<IsoCamera> camera;
  std::unique_ptr<GS_Level> level;
  GE_LevelFactory savedFactory = nullptr;
};
