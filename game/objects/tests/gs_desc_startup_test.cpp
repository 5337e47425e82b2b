// The game's description lists through the start-up's loading of the static
// game data: every record of a library comes back with its game part.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desc_fixture.h"
#include "game_misc_globals.h"
#include "gs_desclists.h"
#include "gs_descparts.h"
#include "startup_fixture.h"

namespace {

class GameDescStartupTest : public StartupTest {
 protected:
  void TearDown() override {
    CloseStaticGameData();
    GS_RegisterAttributeNames();  // closing dropped the dictionary the program starts with
    StartupTest::TearDown();
  }
};

// The "SECD" sub-block of a stored record, header and data; empty without.
std::string SecdOf(const std::string& stored) {
  const size_t at = stored.find("SECD");
  if (at == std::string::npos || at + 16 > stored.size()) return {};
  const uint32_t length = ZVGetLE32(reinterpret_cast<const uint8_t*>(stored.data()) + at + 4);
  return stored.substr(at, 16 + length);
}

TEST_F(GameDescStartupTest, EveryRecordLoadsWithItsStoredGamePart) {
  MakeLists();  // the engine's global data
  GS_UnitDescManager_Init();
  GS_ActionDescManager_Init();

  // One record of every unit and action subtype, their parts away from
  // the defaults, written by the lists' own writers.
  struct Stored {
    GameDescList* list;
    uint32_t tag, id;
    std::string bytes;
  };
  std::vector<Stored> records;
  auto store = [&](GameDescList* list, uint32_t tag, int32_t subType, auto fill) {
    GameDescData* record = list->AllocData(subType);
    record->mID = ZVMakeID("T000") + (static_cast<uint32_t>(records.size()) << 24);
    fill(record->GetGamePart());
    records.push_back({list, tag, record->mID, StoredDesc(tag, record)});
    list->DeallocData(record);
  };
  auto nothing = [](GameDescSubPart* part) { EXPECT_EQ(part, nullptr); };
  for (int32_t subType : {0, 1, 5, 6}) store(gpUnitTypeList, kDUNT, subType, nothing);
  store(gpUnitTypeList, kDUNT, GEDESC_UNIT, [](GameDescSubPart* part) {
    auto* b = static_cast<BuildingDesc*>(part);
    b->cost = 300, b->costFactor = 1.25f, b->gold = 75, b->upgradeTo = ZVMakeID("ABY2");
    b->helpTextID = ZVMakeID("HLP1"), b->flags = BuildingDesc::kGuild;
    b->producedTypes.Insert(ZVMakeID("HVW1"));
    b->extraAttributes.Insert(ZVMakeID("XTRA"), -5);
  });
  store(gpUnitTypeList, kDUNT, GEDESC_UNIT_ALT, [](GameDescSubPart* part) {
    auto* v = static_cast<VehicleDesc*>(part);
    v->hitPoints = 40, v->dodge = 9, v->gold = 12, v->extraValue = 10000, v->primaryStat = 3;
    v->nameTable = ZVMakeID("NM01"), v->flags = VehicleDesc::kHeals | VehicleDesc::kShowsHitPoints;
    v->weaponList.Insert(1, 4);
    v->spellList.Insert(1, static_cast<int32_t>(ZVMakeID("HEAL")));
  });
  store(gpUnitTypeList, kDUNT, GEDESC_OVERLAY, [](GameDescSubPart* part) {
    auto* o = static_cast<GS_OverlayDesc*>(part);
    o->overlayID = ZVMakeID("OVL1"), o->row = 2, o->flags = GS_OverlayDesc::kTooltipShowsParent;
  });
  store(gpActionTypeList, ZVMakeID("DACT"), 0, nothing);
  store(gpActionTypeList, ZVMakeID("DACT"), 1, [](GameDescSubPart* part) {
    auto* a = static_cast<Game_ActionDesc*>(part);
    a->effectorDuration = 100, a->timeoutDuration = 250, a->spellRank = 2, a->extra2 = -1;
    a->conditionScript = ZVString("canCastHeal");
  });

  EngineTestLibrary lib;
  lib.Tile(1000, 4, 4);
  lib.Image(ZVMakeID("CUR1"));
  uint32_t resource = 1;
  for (const Stored& r : records) lib.Add(r.tag, resource++, r.bytes);
  ASSERT_NE(lib.Open("game.vrk"), nullptr);

  EXPECT_TRUE(InitStaticGameData()) << Log();
  EXPECT_EQ(gpUnitTypeList->Count(), 7);
  EXPECT_EQ(gpActionTypeList->Count(), 2);
  for (const Stored& r : records) {
    GameDescData* loaded = r.list->FindID(r.id);
    ASSERT_NE(loaded, nullptr) << std::hex << r.id;
    const std::string secd = SecdOf(r.bytes);
    EXPECT_EQ(loaded->GetGamePart() != nullptr, !secd.empty()) << std::hex << r.id;
    // Written again, the part is what the library held, byte for byte.
    EXPECT_EQ(SecdOf(StoredDesc(r.tag, loaded)), secd) << std::hex << r.id;
  }
  // And the values are there for the rules to read.
  auto* b = dynamic_cast<BuildingDesc*>(gpUnitTypeList->FindID(records[4].id)->GetGamePart());
  auto* v = dynamic_cast<VehicleDesc*>(gpUnitTypeList->FindID(records[5].id)->GetGamePart());
  auto* a = dynamic_cast<Game_ActionDesc*>(gpActionTypeList->FindID(records[8].id)->GetGamePart());
  ASSERT_TRUE(b && v && a);
  EXPECT_EQ(b->costFactor, 1.25f);
  EXPECT_TRUE(b->producedTypes.Exists(ZVMakeID("HVW1")));
  EXPECT_EQ(v->hitPoints, 40);
  int32_t spell = 0;
  EXPECT_TRUE(v->spellList.Find(1, &spell));
  EXPECT_EQ(static_cast<uint32_t>(spell), ZVMakeID("HEAL"));
  EXPECT_TRUE(a->conditionScript == ZVString("canCastHeal"));
}

}  // namespace
