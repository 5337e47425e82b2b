// The game commands' payloads: big-endian words at fixed places, and every
// kind read back through the factory gives the same payload again.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "globalmessagecreate.h"
#include "gs_commandmessages.h"
#include "gs_commandprobe.h"
#include "zvfourcc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out before the block goes back to its message, since a block may be only a view
// over memory the message owns. A message that yields no block gives an empty vector, which fails
// against a non-empty expected payload.
Bytes Payload(Message& message) {
  MessageSerialBlock* block = message.Serialize();
  if (!block) return {};
  EXPECT_EQ(block->type, message.GetMessageTypeID());
  Bytes bytes(block->data, block->data + block->length);
  message.DeleteSerialBlock(block);
  return bytes;
}

// Appends the raw characters with no terminator or padding: three words and "Abcde" make 12 + 5 =
// 17 bytes.
Bytes WithText(Bytes words, const std::string& text) {
  words.insert(words.end(), text.begin(), text.end());
  return words;
}

TEST(GameCommandPayload, EveryKindAtItsPlacesAndBackThroughTheFactory) {
  const uint32_t hp = ZVMakeID("PH00"), maxHP = ZVMakeID("PHXM"), armour = ZVMakeID("RMRA");
  // Inserted in another order than the keys sort, so the expected payload shows that key order
  // decides, not insertion order.
  ZVAttribList three;  // keys ascending as numbers: hp, armour, maxHP
  three.Insert(maxHP, 30);
  three.Insert(hp, 1);
  three.Insert(armour, -5);
  const uint32_t type = ZVMakeID("ABB1");

  struct Case {
    std::shared_ptr<Message> message;
    Bytes payload;
  };
  // An attribute list travels as a count, then all keys, then all values. In the building's
  // payload the count 3 is word 7, the placeholder 0x55 word 8, the keys words 9 to 11 and the
  // values 12 to 14. The vehicle's places differ: placeholder at word 6, count at word 8. Negative
  // numbers go as two's complement, so -5 is 0xFFFFFFFB.
  const Case cases[] = {
      {std::make_shared<CreateBuildingMessage>(type, 80, ZVPoint{100, -200}, 2, 5, 8, three, 0x55),
       ProbeWords({type, 80, 2, 5, 100, static_cast<uint32_t>(-200), 8, 3, 0x55, hp, armour, maxHP, 1,
                   static_cast<uint32_t>(-5), 30})},
      {std::make_shared<CreateVehicleMessage>(type, 7, ZVPoint{16, 20}, 1, 3, 9, ZVAttribList(), 0x77),
       ProbeWords({type, 7, 1, 3, 16, 20, 0x77, 9, 0})},
      {std::make_shared<DestroyBuildingMessage>(0x1234, 0), ProbeWords({0x1234, 0})},
      {std::make_shared<DestroyVehicleMessage>(0x1235, -1), ProbeWords({0x1235, 0xFFFFFFFF})},
      {std::make_shared<UpgradeBuildingMessage>(0x1236, 7), ProbeWords({0x1236, 7})},
      {std::make_shared<DestroyRewardFlagMessage>(0x1237, 0), ProbeWords({0x1237, 0})},
      {std::make_shared<DestroyEventFlagMessage>(0x1238, 2), ProbeWords({0x1238, 2})},
      {std::make_shared<CreateRewardFlagMessage>(type, 4, ZVPoint{30, 40}, 1, 1, 0x99, 250),
       ProbeWords({type, 4, 1, 1, 30, 40, 0x99, 250})},
      {std::make_shared<CheatCodeMessage>(12, 3), ProbeWords({12, 3})},
      {std::make_shared<PlayerSpellMessage>(ZVMakeID("Sp12"), 0x41, 1, 64, 96, 0x42, 150),
       ProbeWords({ZVMakeID("Sp12"), 0x41, 1, 64, 96, 0x42, 150})},
      {std::make_shared<GuildActionMessage>(6, 0x43, ZVPoint{-5, 9}), ProbeWords({6, 0x43, 0xFFFFFFFB, 9})},
  };
  for (const Case& c : cases) {
    const int32_t kind = c.message->GetMessageTypeID();
    const Bytes sent = Payload(*c.message);
    EXPECT_EQ(sent, c.payload) << kind;
    UseCountedHandle<Message> read = GlobalMessageCreate(kind);
    ASSERT_FALSE(read.IsNull()) << kind;
    // The block only points into the sent bytes, so they must outlive it and stay unchanged for
    // the comparison below.
    MessageSerialBlock block(const_cast<uint8_t*>(sent.data()), static_cast<int32_t>(sent.size()),
                             static_cast<uint16_t>(kind), 0);
    ASSERT_EQ(read->Unserialize(&block), 0) << kind;
    // Writing the read message out again exposes a field that reading dropped or misplaced.
    EXPECT_EQ(Payload(*read), sent) << kind;
  }

  // A building's fields as read, the attribute list among them.
  const Bytes sent = Payload(*cases[0].message);
  MessageSerialBlock block(const_cast<uint8_t*>(sent.data()), static_cast<int32_t>(sent.size()), 1001, 0);
  CreateBuildingMessage building;
  ASSERT_EQ(building.Unserialize(&block), 0);
  EXPECT_EQ(building.GetPos().x, 100);
  EXPECT_EQ(building.GetPos().y, -200);
  EXPECT_EQ(building.GetPlaceholderID(), 0x55u);
  EXPECT_EQ(building.GetConstructBuffer(), 8);
  int32_t value = 0;
  // The last key's value is the payload's final word, so finding 30 shows that the keys and values
  // were paired correctly.
  EXPECT_TRUE(building.GetAttribList().Find(maxHP, &value));
  EXPECT_EQ(value, 30);
}

TEST(GameCommandPayload, ANameTravelsAsItsLengthAndBytes) {
  SetUnitNameMessage sent(0x600);
  sent.SetName(ZVString("Abcde"));
  const Bytes bytes = Payload(sent);
  EXPECT_EQ(bytes, WithText(ProbeWords({0x600, 0, 5}), "Abcde"));

  UseCountedHandle<Message> read = GlobalMessageCreate(1012);
  MessageSerialBlock block(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), 1012, 0);
  ASSERT_EQ(read->Unserialize(&block), 0);
  // The cast also proves that the factory made the right class for 1012.
  auto* name = dynamic_cast<SetUnitNameMessage*>(read.get());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetUnitID(), 0x600u);
  EXPECT_EQ(name->GetName(), "Abcde");

  // With no name set, the length word is 0 and nothing follows it.
  SetUnitNameMessage empty(0x601);
  EXPECT_EQ(Payload(empty), ProbeWords({0x601, 0, 0}));
}

// Payloads that claim more than they hold are refused whole.
TEST(GameCommandPayload, ACountOrLengthPastTheEndIsRefused) {
  struct Case {
    int32_t kind;
    Bytes payload;
  };
  // The huge counts target 32-bit arithmetic: 0x20000000 pairs of 8 bytes wrap to 0, and a 12-byte
  // header plus length 0xFFFFFFFF wraps to 11, so a naive size check would accept both. The other
  // cases are cut short: a length of 6 over 5 bytes, one pair announced but absent, or a missing
  // final fixed word.
  const Case cases[] = {
      {1012, WithText(ProbeWords({0x600, 0, 6}), "Abcde")},
      {1012, ProbeWords({0x600, 0, 0xFFFFFFFF})},
      {1012, ProbeWords({0x600, 0})},
      {1001, ProbeWords({1, 2, 3, 4, 5, 6, 7, 1, 0})},
      {1001, ProbeWords({1, 2, 3, 4, 5, 6, 7, 0x20000000, 0, 1, 2})},
      {1001, ProbeWords({1, 2, 3, 4, 5, 6, 7, 0})},
      {1003, ProbeWords({1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFFFF})},
      {1003, ProbeWords({1, 2, 3, 4, 5, 6, 7, 8})},
      {1006, ProbeWords({1, 2, 3, 4, 5, 6, 7})},
  };
  for (const Case& c : cases) {
    UseCountedHandle<Message> read = GlobalMessageCreate(c.kind);
    Bytes copy = c.payload;
    MessageSerialBlock block(copy.data(), static_cast<int32_t>(copy.size()), static_cast<uint16_t>(c.kind), 0);
    // Any non-zero result counts as refusal; the kind and byte size printed together identify the
    // failing case.
    EXPECT_NE(read->Unserialize(&block), 0) << c.kind << " of " << c.payload.size();
  }
}

}  // namespace
