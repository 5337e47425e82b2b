// The engine's message payloads: their bytes, and what reading refuses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "allocmessage.h"
#include "alterattributemessage.h"
#include "enginemessagecreate.h"
#include "log_capture.h"
#include "msgtest_fixture.h"
#include "pausegamemessage.h"
#include "playerresourcemessage.h"
#include "unitmessages.h"
#include "zvfourcc.h"

namespace enginemessages_test {

using Handle = UseCountedHandle<Message>;

// Takes the length explicitly, because the texts here contain NULs and a conversion from a C
// string would stop at the first.
std::vector<uint8_t> Text(const char* s, size_t n) { return std::vector<uint8_t>(s, s + n); }

// Copies the bytes out before the block goes back to the message that made it. Google Test's
// ASSERT macros cannot be used in a function that returns a value, hence the EXPECT followed by a
// plain null check.
std::vector<uint8_t> Payload(Message& m) {
  MessageSerialBlock* block = m.Serialize();
  EXPECT_NE(block, nullptr);
  if (!block) return {};
  EXPECT_EQ(block->type, m.GetMessageTypeID());
  std::vector<uint8_t> bytes(block->data, block->data + block->length);
  m.DeleteSerialBlock(block);
  return bytes;
}

// Reads the bytes into a new message of the type from an exact-size heap
// copy, so a read past the end is caught; null when refused.
Handle Read(int32_t type, const std::vector<uint8_t>& bytes) {
  Handle m = EngineMessageCreate(type);
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  MessageSerialBlock block(copy.get(), static_cast<int32_t>(bytes.size()), static_cast<uint16_t>(type), 0);
  // The handle is tested first, so a type that yields no message also counts as refused. The bytes
  // stay owned by copy: the block gets 0 as its last argument, where Serialize passes 1 with pool
  // memory.
  return !m.IsNull() && m->Unserialize(&block) == 0 ? m : Handle();
}

constexpr uint32_t kGold = ZVMakeID("GOLD");

// Constructor order and payload order differ, which the distinct numbers expose: a move built with
// 10 and 11 at the end writes 11 before 10, and an action writes 8 before 7. Negative values
// travel as two's complement, so -6 is 0xFFFFFFFA and -25 is 0xFFFFFFE7.
TEST(EngineMessagePayload, FixedKindsWriteTheirWordsInPayloadOrderAndReadThemBack) {
  const struct {
    const char* name;
    std::function<Message*()> make;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"halt", [] { return new HaltMessage(0x01020304, 5, -6); }, Words({0x01020304, 5, 0xFFFFFFFA})},
      // The point travels last, at 32 and 36.
      {"move",
       [] { return new MoveMessage(1, 2, 3, ZVPoint{-2, 0x70}, 7, 8, 9, 10, 11); },
       Words({1, 2, 3, 7, 8, 9, 11, 10, 0xFFFFFFFE, 0x70})},
      {"action", [] { return new ActionMessage(1, 2, 3, ZVPoint{4, 5}, 6, 7, 8); }, Words({1, 2, 3, 6, 8, 7, 4, 5})},
      {"enter building", [] { return new EnterBuildingMessage(1, 2, 3, 4); }, Words({1, 2, 3, 4})},
      {"exit building", [] { return new ExitBuildingMessage(1, 2, 3); }, Words({1, 2, 3})},
      {"player resource", [] { return new PlayerResourceMessage(3, kGold, 250, 1); }, Words({3, kGold, 250, 1})},
      {"attribute delta",
       [] { return new AlterAttributeDeltaMessage(9, kGold, -25, 0, 100); },
       Words({9, kGold, 0xFFFFFFE7, 0, 100})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Message> m(c.make());
    EXPECT_EQ(Payload(*m), c.bytes);
    // Reads the expected bytes, not the ones just written, then writes them again; a field that is
    // lost or swapped in reading changes the second payload.
    Handle back = Read(m->GetMessageTypeID(), c.bytes);
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(Payload(*back), c.bytes);
  }
  // Comparing bytes cannot show which getter returns which word, so the two swapped words and the
  // signed point are checked by name.
  Handle move = Read(MoveMessage::kTypeID, Words({1, 2, 3, 7, 8, 9, 11, 10, 0xFFFFFFFE, 0x70}));
  auto* m = dynamic_cast<MoveMessage*>(move.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetTargetPt(), (ZVPoint{-2, 0x70}));
  EXPECT_EQ(m->GetActionPart(), 11);
  EXPECT_EQ(m->GetInfo(), 10);
}

// The payload is the unit, the count, all identifiers and then all values, not alternating pairs.
// Gold is inserted first but written second, and its -1 must follow it to the last word.
TEST(EngineMessagePayload, AttributeListsCountTheirPairs) {
  ZVAttribList two;
  two.Insert(kGold, -1);
  two.Insert(0x10, 5);  // the lower identifier comes first
  AlterAttributeMessage full(7, two);
  const std::vector<uint8_t> bytes = Words({7, 2, 0x10, kGold, 5, 0xFFFFFFFF});
  EXPECT_EQ(Payload(full), bytes);
  Handle back = Read(AlterAttributeMessage::kTypeID, bytes);
  ASSERT_FALSE(back.IsNull());
  const ZVAttribList list = dynamic_cast<AlterAttributeMessage&>(*back).GetAttribList();
  int32_t v = 0;
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.Find(kGold, &v) && v == -1);

  // An empty list is a valid message of two words and must not be refused as too short.
  AlterAttributeMessage none(7, ZVAttribList());
  EXPECT_EQ(Payload(none), Words({7, 0}));
  back = Read(AlterAttributeMessage::kTypeID, Words({7, 0}));
  ASSERT_FALSE(back.IsNull());
  EXPECT_EQ(dynamic_cast<AlterAttributeMessage&>(*back).GetAttribList().Count(), 0);
}

// The name's length word counts bytes, while the name read back is counted in characters. The
// 8-bit name keeps its lone 0xE9 as one byte in both directions, although that is not valid UTF-8.
TEST(EngineMessagePayload, PauseNamesTravelAsUtf8Bytes) {
  const unsigned short wide[] = {0x00E9, 0};  // one character that takes two bytes
  const struct {
    const char* name;
    ZVString file;
    std::vector<uint8_t> tail;  // L and the name's bytes
  } cases[] = {
      {"empty", ZVString(), Words({0})},
      {"wide", ZVString(wide), Cat({Words({2}), {0xC3, 0xA9}})},
      {"8-bit", ZVString("ab\xE9"), Cat({Words({3}), {'a', 'b', 0xE9}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PauseGameMessage m(PAUSEGAME_END, 3, c.file, 4, 5, 6);
    // The file name is the third constructor argument but goes last in the payload; PAUSEGAME_END
    // is written as 1.
    const std::vector<uint8_t> bytes = Cat({Words({1, 3, 4, 5, 6}), c.tail});
    EXPECT_EQ(Payload(m), bytes);
    Handle back = Read(PauseGameMessage::kTypeID, bytes);
    ASSERT_FALSE(back.IsNull());
    auto& p = dynamic_cast<PauseGameMessage&>(*back);
    EXPECT_EQ(p.GetAction(), PAUSEGAME_END);
    EXPECT_EQ(p.GetFramesPerAutosave(), 6u);
    EXPECT_EQ(p.GetFilename().length(), c.file.length());
    // True for the wide name alone: its two bytes must come back as one character, not as 0xC3 and
    // 0xA9.
    if (c.file.length() == 1) {
      EXPECT_EQ(p.GetFilename().charAt(0), 0x00E9);
    }
  }
}

// Unlike the pause name, both texts carry a NUL that their sizes include: "Key" counts 4 and the
// empty value 1, which makes 5 bytes after the header.
TEST(EngineMessagePayload, DictionarySizesCountTheirNuls) {
  AlterPlayerDictionaryMessage m(2, ZVString("Key"), ZVString(""));
  const std::vector<uint8_t> bytes = Cat({Words({2, 4, 1}), Text("Key\0\0", 5)});
  EXPECT_EQ(Payload(m), bytes);
  Handle back = Read(AlterPlayerDictionaryMessage::kTypeID, bytes);
  ASSERT_FALSE(back.IsNull());
  auto& d = dynamic_cast<AlterPlayerDictionaryMessage&>(*back);
  EXPECT_EQ(d.GetPlayerID(), 2);
  EXPECT_EQ(d.GetDataKey(), "Key");
  EXPECT_TRUE(d.GetDataValue().isEmpty());
}

// Mixes engine messages with a game message between them, so creating by type has to pick the
// right maker for each record and keep the order.
TEST(EngineMessagePayload, EngineAndGameKindsComeBackInPushOrder) {
  MessageBundle bundle(1, 4, 0);
  bundle.PushMessage(Handle(new MoveMessage(5, 0, 0, ZVPoint{1, 2}, 0, 0, 0, 0, 0)));
  bundle.PushMessage(Handle(new StandInGameMessage(Bytes({7}))));
  bundle.PushMessage(Handle(new PlayerResourceMessage(0, kGold, 3, 0)));
  MessageSerialBlock* block = bundle.Serialize();
  ASSERT_NE(block, nullptr);
  MessageBundle back;
  ASSERT_EQ(back.Unserialize(block), 0);
  bundle.DeleteSerialBlock(block);
  ASSERT_EQ(back.GetMessageCount(), 3);
  EXPECT_NE(dynamic_cast<MoveMessage*>(back.GetIndexed(0).get()), nullptr);
  EXPECT_NE(dynamic_cast<StandInGameMessage*>(back.GetIndexed(1).get()), nullptr);
  EXPECT_NE(dynamic_cast<PlayerResourceMessage*>(back.GetIndexed(2).get()), nullptr);
}

// A payload from outside that does not fit its kind refuses the whole
// bundle: a good record beside it is not appended either.
TEST(EngineMessagePayload, BadPayloadsRefuseTheirBundle) {
  // The rows of 39, 31, 15, 11, 19 and 23 bytes are one byte short of their fixed part, and "count
  // past the pairs" has 15 of the 16 bytes that two pairs need. Two rows aim at 32-bit overflow:
  // 2^29 pairs of 8 bytes wrap to 0, and sizes 2 + 0xFFFFFFFF wrap to 1, so a check on the plain
  // product or sum would let them through.
  const struct {
    const char* name;
    uint32_t type;
    // The payload alone; the loop puts its size and type words in front.
    std::vector<uint8_t> payload;
  } cases[] = {
      {"halt short", 1, Words({1, 2})},
      {"move short", 2, std::vector<uint8_t>(39)},
      {"action short", 3, std::vector<uint8_t>(31)},
      {"enter short", 4, std::vector<uint8_t>(15)},
      {"exit short", 5, std::vector<uint8_t>(11)},
      {"resource short", 11, std::vector<uint8_t>(15)},
      {"delta short", 12, std::vector<uint8_t>(19)},
      {"attributes without count", 8, Words({1})},
      {"attributes count past the pairs", 8, Cat({Words({1, 2, 3, 4, 5}), {0, 0, 0}})},
      {"attributes count 2^29", 8, Words({1, 0x20000000, 3, 4})},
      {"pause short", 9, std::vector<uint8_t>(23)},
      {"pause name past the end", 9, Cat({Words({0, 0, 0, 0, 0, 3}), {'a', 'b'}})},
      {"pause name 2^32 - 1", 9, Cat({Words({0, 0, 0, 0, 0, 0xFFFFFFFF}), {'a'}})},
      {"dictionary short", 13, Words({0, 1})},
      {"dictionary key past the end", 13, Cat({Words({0, 3, 1}), Text("ab\0", 3)})},
      {"dictionary value past the end", 13, Cat({Words({0, 2, 2}), Text("a\0\0", 3)})},
      {"dictionary key without its nul", 13, Cat({Words({0, 2, 1}), Text("ab\0", 3)})},
      {"dictionary value without its nul", 13, Cat({Words({0, 2, 2}), Text("a\0bc", 4)})},
      {"dictionary empty key size", 13, Cat({Words({0, 0, 1}), Text("\0", 1)})},
      {"dictionary sizes wrapping", 13, Cat({Words({0, 2, 0xFFFFFFFF}), Text("a\0\0", 3)})},
      {"alloc unit", 6, Words({1, 2, 3, 4, 5, 6, 7, 8})},
      {"dealloc unit", 7, Words({1, 2})},
  };
  // A valid halt record: a size of 12, which leaves out the size and type words themselves, then
  // type 1 and three words.
  const std::vector<uint8_t> good = Cat({Words({12, 1}), Words({1, 2, 3})});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The 2 in the bundle header is the record count. The good record goes first, so it has
    // already been read when the bad one is met.
    const std::vector<uint8_t> bytes =
        Cat({Words({1, 5, 0, 2}), good, Words({static_cast<uint32_t>(c.payload.size()), c.type}), c.payload});
    // An exact-size heap copy, as in Read, so that memory checkers can catch a read past the end.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    MessageSerialBlock block(copy.get(), static_cast<int32_t>(bytes.size()), MessageBundle::kTypeID, 0);
    LogCapture log;
    MessageBundle bundle;
    EXPECT_NE(bundle.Unserialize(&block), 0);
    // Zero, not one: the halt read before the bad record must be given up too.
    EXPECT_EQ(bundle.GetMessageCount(), 0);
    EXPECT_NE(log.Text().find("refused"), std::string::npos) << log.Text();
  }
}

}  // namespace enginemessages_test
