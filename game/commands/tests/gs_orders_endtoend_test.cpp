// A level whose units are in the middle of their orders, written as a level
// file with the block of the units' orders and read back into a second
// level: both run on to the same units, winnings and positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "ge_iotranslator.h"
#include "ge_levelblocks.h"
#include "ge_orders.h"
#include "gs_clonesignal.h"
#include "gs_delayedorders.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_recruittype.h"
#include "gslevel_fixture.h"
#include "unitdesc_builder.h"
#include "vehicles.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kOrdersTag = ZVMakeID("UORD");
constexpr int32_t kE2eStep = 10;          // ticks per pass, also the clones' rate
constexpr int32_t kE2eRecruitTime = 700;  // ticks
constexpr int32_t kE2eGold = 1000;
const uint32_t kE2eGuild = ZVMakeID("ABr1");
const uint32_t kE2eRecruit = ZVMakeID("AVr1");

// "Gamble" answers colour x 100 - amount.
const char* const kE2eScripts =
    "const #gambling_interval = 400\n"
    "script Gamble(u: agentref, colour: integer, amount: integer) : integer\n"
    "  t = opStar colour, 100\n"
    "  w = opMinus t, amount\n"
    "  opReturnValue w\n"
    "end\n";

class OrdersEndToEndTest : public GSLevelTest {
 protected:
  std::string LevelSource() const override { return std::string(kLevelSource) + kE2eScripts; }
  void SetUp() override {
    GSLevelTest::SetUp();
    GS_ResetDelayedOrderConstants();
    GS_OrderProcessor::InstallInstance();
    AddTestUnitDesc(kE2eGuild, "Building", GEDESC_UNIT);
    AddTestRecruitType(kE2eRecruit, kE2eRecruitTime, "Ranger");
    auto* player = static_cast<GS_Player*>(level->CreatePlayer(0));
    player->Earn(ATTRIB_TotalGold, kE2eGold);
    GameController::Instance()->mLocalPlayer = player;
    GameController::Instance()->mStrings[10] = ZVString("%s arrives");
    gGameSyncTick = 1000;
  }
  void TearDown() override {
    copy.reset();
    GSLevelTest::TearDown();
    GS_OrderProcessor::DeleteInstance();
    GS_ResetDelayedOrderConstants();
  }

  static netVec3 Cell(int32_t x, int32_t y) {
    netVec3 v;
    v.x.v = x << 16;
    v.y.v = y << 16;
    return v;
  }
  // Where the leader walks at each pass: right, with a rise every third.
  static netVec3 LeaderAt(int32_t pass) { return Cell(2 + pass, 2 + pass / 3); }
  // One pass over both levels at the same tick; the leader moves first.
  void Run(int32_t passes, uint32_t leaderID) {
    for (int32_t i = 0; i < passes; ++i, ++pass) {
      gGameSyncTick += kE2eStep;
      for (GS_Level* l : {level.get(), copy.get()}) {
        if (!l) continue;
        if (GenUnit* leader = l->FindUnitID(leaderID)) leader->SetPos(LeaderAt(pass));
        l->ProcessUnitOrders();
        l->CleanupUnitLists();
      }
    }
  }
  static std::vector<GenUnit*> Units(GS_Level& l) {
    std::vector<GenUnit*> units;
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> all(l.UnitList(GS_LIST_ALLUNITS)->GetUnitListVector());
    for (size_t i = 0; i < all->entries(); ++i) units.push_back((*all)[i]);
    return units;
  }
  // Every unit's kind, type, owner, place and visibility, sorted; the
  // identifiers stay out, a unit made after the read takes the copy's next.
  static std::vector<std::string> Picture(GS_Level& l) {
    std::vector<std::string> lines;
    for (GenUnit* u : Units(l)) {
      char line[96];
      const netVec3 p = u->GetPos();
      std::snprintf(line, sizeof line, "%d %08x p%d %d,%d,%d%s", u->GetType(), u->GetDescID(), u->GetPlayer(), p.x.v,
                    p.y.v, p.z.v, u->IsVisible() ? "" : " hidden");
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  static int32_t Gold(GS_Level& l) { return static_cast<GS_Player*>(l.GetPlayer(0))->Balance(ATTRIB_TotalGold); }

  // The level file with the orders block after the level's own blocks.
  static std::string WriteLevel(GS_Level& l) {
    GEIOTranslatorList writers;
    writers.AddSerializer(kGELevelWriters, -1);
    writers.AddSerializer(kOrdersTag, Order_Stacks_Serialize, Unit_Orders_Engine_Serialize, nullptr, -1);
    std::ostringstream bytes;
    obstream out(bytes);
    GameSerializeInfo info(&writers, &out);
    for (int32_t index = 0; const uint32_t tag = info.GetSerializerID(index); ++index)
      EXPECT_EQ(info.SerializeBlock(tag, &l), 0) << index;
    return bytes.str();
  }
  // The level file holds no units: the copy gets the source's units under
  // their identifiers, with their places and attributes (not the script
  // agent, each level's unit has its own); then the orders block is read.
  void ReadLevel(const std::string& file, GS_Level& source) {
    copy = LoadLevelFile(file);  // the level's own reader passes the orders block over
    ASSERT_NE(copy, nullptr);
    for (GenUnit* u : Units(source)) {
      GenUnit* twin = copy->AllocUnit(u->GetType(), u->GetDescID(), u->GetID(), 64, u->GetPos(), u->GetPlayer(), 0);
      ASSERT_NE(twin, nullptr) << u->GetID();
      for (auto a = u->Attributes().Begin(); a != u->Attributes().End(); ++a)
        if (a->first != ATTRIB_AgentID) twin->Attributes().Insert(a->first, a->second);
      twin->Show(u->IsVisible() ? 1 : 0);
    }
    GEIOTranslatorList readers;
    readers.AddUnserializer(kOrdersTag, Order_Stacks_Unserialize, Unit_Orders_Engine_Unserialize, nullptr);
    std::istringstream data(file);
    ibstream in(data);
    GameUnserializeInfo info(&readers, &in);
    info.target = copy.get();
    ASSERT_EQ(info.Unserialize(), 0);
  }
  static std::string Stacks(GenUnit* unit) {
    std::ostringstream bytes;
    obstream out(bytes);
    EXPECT_EQ(unit->WriteOrderStacks(out), 0);
    return bytes.str();
  }

  std::unique_ptr<GS_Level> copy;
  int32_t pass = 1;
};

TEST_F(OrdersEndToEndTest, ReadBackLevelRunsOnLikeTheOriginal) {
  GSUnit* guild = Alloc(GEUNIT_KIND_BUILDING, kE2eGuild, 0, ZVPoint{320, 320});
  guild->Attributes().Insert(ATTRIB_MaxGuildMembers, 4);
  DelayedCreateVehicle(level.get(), kE2eRecruit, 0, ZVPoint{0, 0}, 0, VEHICLE_FREE_NAMED, 0, ZVAttribList(),
                       guild->GetID());
  ASSERT_NE(guild->FindOrderType(1, kOrderDelayedRecruit), nullptr);

  GSUnit* hall = Alloc(GEUNIT_KIND_BUILDING, kE2eGuild, 0, ZVPoint{160, 480});
  hall->Attributes().Insert(ATTRIB_GambleColor, 3);
  hall->Attributes().Insert(ATTRIB_GambleAmount, 100);
  ASSERT_EQ(GS_OrderProcessor::Instance()->GiveOrder_Gamble(hall), 1);
  EXPECT_EQ(Gold(*level), kE2eGold - 100);

  GSUnit* leader = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  leader->SetPos(LeaderAt(0));
  leader->CreateClones(3, kE2eStep);
  std::vector<uint32_t> clones;  // nearest to the leader first, each held by the one in front
  for (GenUnit* u = leader; clones.size() < 4 && (u = u->UnitContainers().FindObjType(kVehicle, 1)) != nullptr;)
    clones.push_back(u->GetID());
  ASSERT_EQ(clones.size(), 3u);
  const size_t before = Units(*level).size();

  Run(12, leader->GetID());  // every order halfway
  ASSERT_NE(guild->FindOrderType(1, kOrderDelayedRecruit), nullptr);
  ASSERT_NE(hall->FindOrderType(1, kOrderGamble), nullptr);

  ReadLevel(WriteLevel(*level), *level);
  if (HasFatalFailure()) return;
  // The copy's units carry the same orders before anything runs.
  for (GenUnit* u : Units(*level)) {
    GenUnit* twin = copy->FindUnitID(u->GetID());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(Stacks(twin), Stacks(u)) << u->GetID();
  }
  ASSERT_NE(copy->FindUnitID(guild->GetID())->FindOrderType(1, kOrderDelayedRecruit), nullptr);
  ASSERT_NE(copy->FindUnitID(hall->GetID())->FindOrderType(1, kOrderGamble), nullptr);
  for (uint32_t id : clones) ASSERT_NE(copy->FindUnitID(id)->FindOrderType(1, kOrderFollowClone), nullptr) << id;
  EXPECT_EQ(Gold(*copy), Gold(*level));
  EXPECT_EQ(Picture(*copy), Picture(*level));

  // On past the gamble's and the recruit's ends.
  Run(kE2eRecruitTime / kE2eStep, leader->GetID());
  for (GS_Level* l : {level.get(), copy.get()}) {
    SCOPED_TRACE(l == level.get() ? "original" : "read back");
    GenUnit* h = l->FindUnitID(hall->GetID());
    EXPECT_EQ(h->FindOrderType(1, kOrderGamble), nullptr);
    EXPECT_EQ(h->GetAttribDef(ATTRIB_GambleWinnings, 0), 3 * 100 - 100);
    EXPECT_EQ(h->GetAttribDef(ATTRIB_GambleClose, 0), 1);
    EXPECT_EQ(Gold(*l), kE2eGold - 100 + 200);
    GenUnit* g = l->FindUnitID(guild->GetID());
    EXPECT_EQ(g->FindOrderType(1, kOrderDelayedRecruit), nullptr);
    EXPECT_FALSE(g->Attributes().Find(ATTRIB_RecruitType, nullptr));
    std::vector<GenUnit*> units = Units(*l);
    EXPECT_EQ(units.size(), before + 1);
    EXPECT_EQ(std::count_if(units.begin(), units.end(), [](GenUnit* u) { return u->GetDescID() == kE2eRecruit; }),
              1);
    // The clones stand on the leader's last three places, nearest first.
    for (size_t i = 0; i < clones.size(); ++i) {
      GenUnit* c = l->FindUnitID(clones[i]);
      ASSERT_NE(c, nullptr);
      ASSERT_NE(c->FindOrderType(1, kOrderFollowClone), nullptr);
      EXPECT_EQ(c->GetPos(), LeaderAt(pass - 2 - static_cast<int32_t>(i))) << i;
    }
  }
  EXPECT_EQ(Picture(*copy), Picture(*level));
}

}  // namespace
