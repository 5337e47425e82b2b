/*
 * Tests the process-wide GSNetworkData object: its creation and reset, the eight player slots with
 * their IDs and names, the chat text, a ready status and the copying of freestyle options. The
 * object outlives a test, so the plain tests delete it themselves, while the fixture deletes it
 * before and after each case and hands out a new one. Slot names also draw on the shared
 * GameController's strings and on the sovereign's name in GE_GlobalData.
 */
#include "gsnetworkdata.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "gs_miscgamedata.h"
#include "rgsfreestyletemplate.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

TEST(NetworkData, ASinglePlayerGameSeededFromTheClockWhenMade) {
  GSNetworkData::DeleteInstance();
  ZVMilliTick_SetTestTime(123456);
  GSNetworkData* data = GSNetworkData::Instance();
  ZVMilliTick_AdvanceTestTime(1000);
  EXPECT_EQ(GSNetworkData::Instance(), data);
  EXPECT_EQ(data->GetPlayerCount(), 1);
  EXPECT_EQ(data->GetRandomSeed(), 123456u);  // fixed at creation, not read again
  data->SetRandomSeed(7);
  EXPECT_EQ(GSNetworkData::Instance()->GetRandomSeed(), 7u);
  GSNetworkData::DeleteInstance();
  // A new object reads the clock again, 123456 + 1000 = 124456; the 7 set above went with the old
  // one.
  EXPECT_EQ(GSNetworkData::Instance()->GetRandomSeed(), 124456u);
  GSNetworkData::DeleteInstance();
  // The test clock is global, so later tests in this process would otherwise go on reading the set
  // time.
  ZVMilliTick_UseRealTime();
}

// A reset is the end of a game: the saved game's block goes with it.
TEST(NetworkData, AResetDropsTheSavedGamesBlock) {
  // Not deleted here: the reset has to dispose of the block and clear the global.
  gpGSMiscSerializedGameData = new GSMiscSerializedGameData;
  GSNetworkData::ResetInstance();
  EXPECT_EQ(gpGSMiscSerializedGameData, nullptr);
  GSNetworkData::ResetInstance();  // none: nothing to drop
  EXPECT_EQ(gpGSMiscSerializedGameData, nullptr);
  GSNetworkData::DeleteInstance();
}

class PlayerMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GSNetworkData::DeleteInstance();
    data = GSNetworkData::Instance();
  }
  void TearDown() override {
    GSNetworkData::DeleteInstance();
    GameController::Instance()->ResetStandIn();
  }
  // Reads the slots in order, free ones included, so one comparison checks position as well as
  // content.
  std::vector<uint32_t> IDs() const {
    std::vector<uint32_t> ids;
    for (int32_t slot = 0; slot < GSNetworkData::kSlots; ++slot) ids.push_back(data->GetPlayerID(slot));
    return ids;
  }
  GSNetworkData* data = nullptr;
};

constexpr uint32_t kFree = 0xFFFFFFFFu;

TEST_F(PlayerMapTest, AFreshObject) {
  EXPECT_EQ(IDs(), std::vector<uint32_t>(8, kFree));
  EXPECT_EQ(data->GetUsedSlots(), 0);
  EXPECT_TRUE(data->CheatsAllowed());
  EXPECT_EQ(data->GetPlayMode(), 0);
  EXPECT_EQ(data->GetChecksumReport(), 0x31);
  EXPECT_EQ(data->GetOptions().region, ZVMakeID("NONE"));
  EXPECT_EQ(data->GetOptions().mapWidth, 128);
}

TEST_F(PlayerMapTest, AddKeepsEightDistinctIDs) {
  // IDs 10 to 17 fill slots 0 to 7, which puts 13 in slot 3.
  for (uint32_t id = 10; id < 18; ++id) data->AddToPlayerMap(id);
  data->AddToPlayerMap(12);  // twice
  data->AddToPlayerMap(99);  // a ninth
  EXPECT_EQ(IDs(), (std::vector<uint32_t>{10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(data->GetUsedSlots(), 8);
  EXPECT_EQ(data->GetPlayerNum(13), 3);
  EXPECT_EQ(data->GetPlayerNum(10), 0);
  EXPECT_EQ(data->GetPlayerNum(99), 0);  // absent reads as slot 0
}

TEST_F(PlayerMapTest, RemovalMovesLaterIDsUpAndClearsNames) {
  for (uint32_t id : {4u, 5u, 6u, 7u}) data->AddToPlayerMap(id);
  // Slot 3 holds ID 7. Removing 5 from slot 1 moves 7 up to slot 2, so slot 3 falls free and its
  // name must go.
  data->SetStoredPlayerName(3, "Wren");
  data->RemoveFromPlayerMap(5);
  EXPECT_EQ(IDs(), (std::vector<uint32_t>{4, 6, 7, kFree, kFree, kFree, kFree, kFree}));
  EXPECT_EQ(data->GetUsedSlots(), 3);
  EXPECT_TRUE(data->GetStoredPlayerName(3).isEmpty());
  data->RemoveFromPlayerMap(42);  // absent: the IDs stay
  EXPECT_EQ(data->GetUsedSlots(), 3);
}

TEST_F(PlayerMapTest, SlotNames) {
  GameController* gc = GameController::Instance();
  gc->mStrings[251] = "Open";
  gc->mStrings[250] = "Monsters";
  GE_GlobalData::Instance()->SetSovereignName("Aldric");
  // A single-player game: the sovereign, then string 251, the monsters 250.
  EXPECT_STREQ(data->GetPlayerName(0).data(), "Aldric");
  for (int32_t slot = 1; slot <= 6; ++slot) EXPECT_STREQ(data->GetPlayerName(slot).data(), "Open");
  EXPECT_STREQ(data->GetPlayerName(7).data(), "Monsters");
  // Stored names in a game of several: UTF-8, cut to 22 characters; the
  // result is the caller's own (a second call does not change the first).
  data->SetPlayerCount(2);
  ZVString wide;
  wide.append(static_cast<ZVChar>(0x0100));  // A with macron
  wide.append("bbey");
  data->SetStoredPlayerName(1, wide);
  data->SetStoredPlayerName(2, "abcdefghijklmnopqrstuvwxyz");
  ZVString first = data->GetPlayerName(1);
  ZVString second = data->GetPlayerName(2);
  // The one wide character becomes two bytes. The literal is split because b and e are hex digits,
  // which the \x80 escape would otherwise take in.
  EXPECT_STREQ(first.data(), "\xC4\x80" "bbey");
  // 26 letters go in and 22 come out, ending at v.
  EXPECT_STREQ(second.data(), "abcdefghijklmnopqrstuv");
  // The last slot stays the monsters' in a game of several too, though no name was stored for it.
  EXPECT_STREQ(data->GetPlayerName(7).data(), "Monsters");
  // Free slots are named by AddNamesToPlayerMap.
  data->AddToPlayerMap(1);
  // ID 1 takes slot 0, which gets no name. Slot 1 is still free, so "Open" replaces the name
  // stored there above.
  data->AddNamesToPlayerMap();
  EXPECT_TRUE(data->GetStoredPlayerName(0).isEmpty());
  EXPECT_STREQ(data->GetStoredPlayerName(1).data(), "Open");
  // Valid slots are 0 to 7. The death test runs the call in a child process, so the failed check
  // does not end this one.
  EXPECT_DEATH(data->GetPlayerName(8), "debug_chk");
  EXPECT_DEATH(data->GetPlayerName(-1), "debug_chk");
}

TEST_F(PlayerMapTest, ChatAndReadyStatus) {
  data->SetChatText("hello");
  // A null text adds nothing, not even a line break. The cast selects the overload for plain
  // character pointers.
  data->SetChatText(static_cast<const char*>(nullptr));
  data->SetChatText(ZVString("there"));
  // Each text is appended behind a line break, so the first one is preceded by a break as well.
  EXPECT_STREQ(data->GetChatText().data(), "\nhello\nthere");
  data->ClearChatText();
  EXPECT_TRUE(data->GetChatText().isEmpty());
  // A missing status is made with the ID and -1.
  CNDPReadyStatus status = data->GetReadyStatus(9);
  EXPECT_EQ(status.entityID, 9u);
  EXPECT_EQ(status.words[0], -1);
  EXPECT_EQ(status.words[1], 0);
}

TEST_F(PlayerMapTest, FreestyleOptionsRoundTrip) {
  // The four patterns have different codes, so two of them swapped on the way there or back would
  // show.
  RGSFreeStyleTemplate source;
  source.SetFriendlyForcePattern(ZVMakeID("FRND"));
  source.SetMonsterForcePattern(ZVMakeID("MONS"));
  source.SetOffmapLairsPattern(ZVMakeID("LAIR"));
  source.SetRegionPattern(ZVMakeID("REGN"));
  source.SetDifficulty(2);
  source.SetStartingGold(500);
  source.SetGoal(3);
  source.SetGoalValue(40);
  source.SetSize(LongPoint{256, 512});
  source.SetSeed(77);
  CNDPOption options;
  GSNetworkData::CopyFreestyleToOptions(options, source);
  RGSFreeStyleTemplate back;
  data->SetPlayerCount(1);
  data->CopyOptionsToFreestyle(back, options);
  EXPECT_EQ(back.GetOption(), 1);
  EXPECT_EQ(back.GetFriendlyForcePattern(), ZVMakeID("FRND"));
  EXPECT_EQ(back.GetOffmapLairsPattern(), ZVMakeID("LAIR"));
  EXPECT_EQ(back.GetMonsterForcePattern(), ZVMakeID("MONS"));
  EXPECT_EQ(back.GetSize(), (LongPoint{256, 512}));
  EXPECT_EQ(back.GetSeed(), 77);
  EXPECT_EQ(back.GetGoalValue(), 40);
}

}  // namespace
