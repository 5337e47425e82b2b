// Two machines in lock-step: each frame's local bundle reaches the other
// manager only as serialized bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgtest_fixture.h"

namespace {

// What player p sends in frame f: up to three messages of varying size.
std::vector<std::vector<uint8_t>> Commands(uint32_t p, int32_t f) {
  std::vector<std::vector<uint8_t>> out;
  const int count = static_cast<int>((static_cast<uint32_t>(f) * 7 + p * 3) % 4);
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> payload = {static_cast<uint8_t>(p), static_cast<uint8_t>(f), static_cast<uint8_t>(i)};
    for (int extra = 0; extra < (f + i) % 5; ++extra) payload.push_back(static_cast<uint8_t>(0xE0 + extra));
    out.push_back(payload);
  }
  return out;
}

std::string Expected(int32_t frame, const std::vector<uint8_t>& payload) {
  return "f" + std::to_string(frame) + " game " + DescribeMessage(*std::make_unique<StandInGameMessage>(payload));
}

void Deliver(TestMessageManager& from, TestMessageManager& to) {
  for (std::vector<uint8_t>& bytes : from.outbox) {
    MessageBundle probe;
    MessageSerialBlock view(bytes.data(), static_cast<int32_t>(bytes.size()), MessageBundle::kTypeID, 0);
    ASSERT_EQ(probe.Unserialize(&view), 0);
    if (probe.GetOB() == 0) to.UnSerializeBundle(&bytes);
  }
  from.outbox.clear();
}

TEST(LockStep, TwoManagersRunTheSameMessagesOnTheSameFrames) {
  TestMessageManager one(1, {1, 2}, 1), two(2, {1, 2}, 1);
  one.SetNetworkGame(1);
  two.SetNetworkGame(1);
  std::vector<std::string> expected;
  for (int32_t f = 0; f < 30; ++f) {
    for (TestMessageManager* m : {&one, &two}) {
      const int32_t collected = m->RunFrame(f, [&] {
        for (auto& payload : Commands(m->GetLocalID(), f)) m->SendMessage(new StandInGameMessage(payload));
      });
      EXPECT_EQ(collected, 1);
    }
    Deliver(one, two);
    Deliver(two, one);
    // What frame f runs: player 1's bundle, then player 2's, each last
    // sent first.
    if (f > 0)
      for (uint32_t p : {1u, 2u}) {
        auto sent = Commands(p, f - 1);
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) expected.push_back(Expected(f, *it));
      }
  }
  EXPECT_EQ(one.missingFrames, 0);
  EXPECT_EQ(two.missingFrames, 0);
  EXPECT_GT(expected.size(), 30u);
  EXPECT_EQ(one.executed, expected);
  EXPECT_EQ(two.executed, one.executed);
}

}  // namespace
