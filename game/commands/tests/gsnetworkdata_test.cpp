#include "gsnetworkdata.h"

#include <gtest/gtest.h>

#include "zvclock.h"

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
  EXPECT_EQ(GSNetworkData::Instance()->GetRandomSeed(), 124456u);
  GSNetworkData::DeleteInstance();
  ZVMilliTick_UseRealTime();
}

}  // namespace
