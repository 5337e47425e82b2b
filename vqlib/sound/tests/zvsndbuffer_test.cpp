// Buffer deallocation and the two kinds of stream info.

#include "zvsndbuffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "snd_fixture.h"
#include "zvfilesystem.h"

namespace {

int gFreeCalls = 0;
int32_t CountFree(ZVSndBuffer*) {
  ++gFreeCalls;
  return 1;
}

std::string Bytes(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(i);
  return s;
}

}  // namespace

TEST_F(LinuxSndTest, DeallocatingADeallocatedMasterDoesNothing) {
  ZVLinuxSndBuffer* b = Filled(22050, 2, 16, "LlRr");
  gFreeCalls = 0;
  b->SetFreeCallback(CountFree);
  ASSERT_TRUE(b->Play(false));
  b->SetFlags(kZVSndDeallocated);
  b->DeallocBuffer();
  EXPECT_EQ(gFreeCalls, 0);
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_TRUE(b->IsValid());

  b->ClearFlags(kZVSndDeallocated);
  b->DeallocBuffer();  // a master made by code frees its own data
  EXPECT_EQ(gFreeCalls, 1);
  EXPECT_FALSE(b->IsPlaying());
  EXPECT_FALSE(b->IsValid());
  b->Free();
  b->ReleaseDetached();  // and goes once free is asked
  EXPECT_EQ(manager->PlayCount(0), 0);
}

TEST(SndStreamInfoTest, ByteRangeCountsFromItsStart) {
  const std::string data = Bytes(200);
  BReadStreamSource source{kBRSMemory, data.data(), 200};
  ZVSndBRStreamInfo info(BReadStream::Open(&source, kBRSDescriptor), 100, 50);
  struct Case {
    int32_t position, remaining;
  } cases[] = {{120, 30}, {100, 50}, {150, 0}, {160, 0}, {90, 0}};
  for (const Case& c : cases) {
    info.SetPos(c.position);
    EXPECT_EQ(info.GetPos(), c.position);
    EXPECT_EQ(info.GetRemainingSize(), c.remaining) << c.position;
  }

  // Reads stop at the end of the range although the stream goes on.
  info.SetPos(140);
  uint8_t out[64];
  EXPECT_EQ(info.Read(out, 64), 10);
  EXPECT_EQ(out[0], 140);
  EXPECT_EQ(info.Read(out, 64), 0);

  // A copy shares the stream and its position.
  ZVSndStreamInfo* copy = info.Copy();
  EXPECT_EQ(copy->GetPos(), 150);
  copy->SetPos(100);
  EXPECT_EQ(info.GetRemainingSize(), 50);
  delete copy;
  EXPECT_EQ(info.Read(out, 4), 4);  // still open
}

TEST_F(LinuxSndTest, ByteRangeCopiesCloseTheirHandleOnce) {
  WriteBytes("raw.bin", std::vector<uint8_t>(64, 7));
  int32_t handle = ZVFileSystem::Instance()->Open("raw.bin", 0);
  ASSERT_GE(handle, 0);
  BReadStreamSource source{kBRSFileHandle, &handle, 64};
  ZVSndStreamInfo* first = new ZVSndBRStreamInfo(BReadStream::Open(&source, kBRSDescriptor), 0, 64, true);
  ZVSndStreamInfo* second = first->Copy();
  delete first;
  EXPECT_NE(fcntl(handle, F_GETFD), -1);
  uint8_t out[8];
  EXPECT_EQ(second->Read(out, 8), 8);
  delete second;
  EXPECT_EQ(fcntl(handle, F_GETFD), -1);
}

TEST(SndStreamInfoTest, BlockQueueDrainsFromTheFront) {
  const std::string a = Bytes(10), b = Bytes(20);
  ZVSndBlockStreamInfo info;
  info.Append(new wavehdr_tag(reinterpret_cast<const uint8_t*>(a.data()), 10));
  info.Append(new wavehdr_tag(reinterpret_cast<const uint8_t*>(b.data()), 20));
  EXPECT_EQ(info.GetRemainingSize(), 30);

  uint8_t out[32];
  EXPECT_EQ(info.Read(out, 15), 15);
  EXPECT_EQ(out[9], 9);   // the whole first block ...
  EXPECT_EQ(out[10], 0);  // ... then the start of the second
  EXPECT_EQ(info.GetPos(), 15);
  EXPECT_EQ(info.GetRemainingSize(), 15);
  EXPECT_EQ(info.Read(out, 32), 15);
  EXPECT_EQ(out[0], 5);  // the rest of the second block
  EXPECT_EQ(info.Read(out, 32), 0);

  info.Append(new wavehdr_tag(reinterpret_cast<const uint8_t*>(a.data()), 10));
  EXPECT_EQ(info.SetPos(0), 0);
  EXPECT_EQ(info.Read(out, 32), 0);  // dropped
  EXPECT_DEATH(info.SetPos(5), "");
  EXPECT_DEATH(delete info.Copy(), "");
}
