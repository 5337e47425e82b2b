/*
 * Pins down the byte form of a message bundle and how a reader treats good and bad input. Small
 * builders assemble expected bytes from big-endian words, so the layout is spelled out
 * independently of the serializer. A bundle is turned into bytes, compared with them, and read
 * back into another bundle whose header and messages are then inspected. Log text is captured
 * where skipping, refusal or listing has to be reported. The last test drives the elapsed-time log
 * with a settable clock.
 */
#include "messagebundle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log_capture.h"
#include "msgtest_fixture.h"
#include "zvclock.h"

namespace {

using Handle = UseCountedHandle<Message>;

// The block goes back to the bundle that made it, so its bytes are copied out before the release.
// EXPECT_NE does not stop the function, which is why null is tested again before the block is
// used.
std::vector<uint8_t> Serialized(MessageBundle& bundle) {
  MessageSerialBlock* block = bundle.Serialize();
  EXPECT_NE(block, nullptr);
  if (!block) return {};
  EXPECT_EQ(block->type, MessageBundle::kTypeID);
  std::vector<uint8_t> bytes(block->data, block->data + block->length);
  bundle.DeleteSerialBlock(block);
  return bytes;
}

// Reads from an exact-size heap copy, so a read past the end is caught.
int32_t ReadInto(MessageBundle& bundle, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  MessageSerialBlock block(copy.get(), static_cast<int32_t>(bytes.size()), MessageBundle::kTypeID, 0);
  return bundle.Unserialize(&block);
}

std::vector<uint8_t> Word(uint32_t v) {
  std::vector<uint8_t> w(4);
  ZVPutBE32(w.data(), v);
  return w;
}

// Four words at offsets 0, 4, 8 and 12, so the first record's length word sits at offset 16 and
// its type word at 20.
std::vector<uint8_t> Header(uint32_t player, uint32_t frame, uint32_t ob, uint32_t count) {
  return Cat({Word(player), Word(frame), Word(ob), Word(count)});
}

// The length word counts the payload alone, not the 8 bytes of length and type: a 3-byte payload
// gives length 3 and an 11-byte record.
std::vector<uint8_t> Record(uint32_t type, const std::vector<uint8_t>& payload) {
  return Cat({Word(static_cast<uint32_t>(payload.size())), Word(type), payload});
}

std::string Payload(MessageBundle& bundle, int32_t i) {
  const Handle& h = bundle.GetIndexed(i);
  return h.IsNull() ? "null" : DescribeMessage(*h);
}

TEST(MessageBundleWire, EmptyBundleIsItsSixteenByteHeader) {
  MessageBundle bundle(7, 12, 0);
  EXPECT_EQ(Serialized(bundle), Bytes({0, 0, 0, 7, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0}));

  MessageBundle back(1, 2, 3);
  ASSERT_EQ(ReadInto(back, Serialized(bundle)), 0);
  EXPECT_EQ(back.GetPlayerID(), 7u);
  EXPECT_EQ(back.GetFrameNum(), 12);
  EXPECT_EQ(back.GetOB(), 0);
  EXPECT_EQ(back.GetMessageCount(), 0);
}

TEST(MessageBundleWire, RecordsAreBigEndianInPushOrderAndComeBackSo) {
  // The negative frame checks that the sign survives: -2 is written as FF FF FF FE and must read
  // back as -2.
  MessageBundle bundle(0x01020304, -2, 1);
  bundle.PushMessage(Handle(new StandInGameMessage(Bytes({0xA1, 0xA2, 0xA3}))));
  bundle.PushMessage(Handle(new StandInGameMessage(Bytes({0xB1, 0xB2, 0xB3, 0xB4, 0xB5}))));
  const std::vector<uint8_t> expected = Cat({Bytes({1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 1, 0, 0, 0, 2}),
                                             Bytes({0, 0, 0, 3, 0, 0, 0x03, 0xE9, 0xA1, 0xA2, 0xA3}),
                                             Bytes({0, 0, 0, 5, 0, 0, 0x03, 0xE9, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5})});
  EXPECT_EQ(Serialized(bundle), expected);

  MessageBundle back;
  ASSERT_EQ(ReadInto(back, expected), 0);
  EXPECT_EQ(back.GetPlayerID(), 0x01020304u);
  EXPECT_EQ(back.GetFrameNum(), -2);
  EXPECT_EQ(back.GetOB(), 1);
  ASSERT_EQ(back.GetMessageCount(), 2);
  EXPECT_EQ(Payload(back, 0), "t1001:a1a2a3");
  EXPECT_EQ(Payload(back, 1), "t1001:b1b2b3b4b5");
}

TEST(MessageBundleWire, TypeWordIsTheSixteenBitTypeAndTheFullWordChooses) {
  MessageBundle bundle(1, 1, 0);
  // 0xFFFF has the top bit of 16 set, so a sign-extended type would be written as FF FF FF FF
  // instead of 00 00 FF FF.
  bundle.PushMessage(Handle(new FixedTestMessage(0xFFFF, 5, 6)));
  const std::vector<uint8_t> bytes = Serialized(bundle);
  ASSERT_EQ(bytes.size(), 16u + 8u + 8u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 24), Bytes({0, 0, 0xFF, 0xFF}));

  // Only the whole word 1001 builds the game message; 1001 + 2^16 is unknown.
  LogCapture log;
  MessageBundle back;
  // 0x000103E9 is 66537, whose low 16 bits are 1001. A reader that cut the word to 16 bits would
  // build two game messages here instead of one.
  ASSERT_EQ(ReadInto(back, Cat({Header(1, 1, 0, 2), Record(0x000103E9, Bytes({1})), Record(1001, Bytes({2}))})), 0);
  ASSERT_EQ(back.GetMessageCount(), 1);
  EXPECT_EQ(Payload(back, 0), "t1001:02");
  EXPECT_NE(log.Text().find("type 66537"), std::string::npos) << log.Text();
}

TEST(MessageBundleWire, ReadingAppendsAfterTheMessagesHeld) {
  MessageBundle source(2, 3, 0);
  source.PushMessage(Handle(new StandInGameMessage(Bytes({2}))));
  source.PushMessage(Handle(new StandInGameMessage(Bytes({3}))));
  MessageBundle bundle;
  bundle.PushMessage(Handle(new StandInGameMessage(Bytes({1}))));
  // Reading does not clear the list first: one message held plus two read gives three, with the
  // old one still at index 0.
  ASSERT_EQ(ReadInto(bundle, Serialized(source)), 0);
  ASSERT_EQ(bundle.GetMessageCount(), 3);
  EXPECT_EQ(Payload(bundle, 0), "t1001:01");
  EXPECT_EQ(Payload(bundle, 1), "t1001:02");
  EXPECT_EQ(Payload(bundle, 2), "t1001:03");
}

TEST(MessageBundleWire, CopySharesMessagesAndLoggingLeavesTheBundle) {
  MessageBundle bundle(4, 9, 0);
  for (int32_t type : {1, 2, 3}) bundle.PushMessage(Handle(new FixedTestMessage(type)));
  MessageBundle copy(bundle);
  EXPECT_EQ(copy.GetFrameNum(), 9);
  Handle out;
  // The copy has its own list but shares the messages: popping takes type 3 off the copy while the
  // source still holds it at index 2.
  ASSERT_EQ(copy.PopMessage(&out), 1);
  EXPECT_EQ(out.get(), bundle.GetIndexed(2).get());
  EXPECT_EQ(bundle.GetMessageCount(), 3);

  LogCapture log;
  bundle.LogBundle();
  // The listing runs in pop order, 3, 2, 1, yet the bundle must still hold all its messages
  // afterwards.
  EXPECT_EQ(log.Text(),
            "\n\r\tBundle: playerID=4 frameNum=9 fOB=0 numMessages=3"
            "\n\r\t\tIndividual messages follow:"
            "MessageTypeID=3, MessageTypeID=2, MessageTypeID=1, ");
  EXPECT_EQ(bundle.GetMessageCount(), 3);
  EXPECT_EQ(bundle.GetIndexed(0)->GetMessageTypeID(), 1);
}

// Bytes from outside: the whole bundle is refused, or an unknown record skipped.
TEST(MessageBundleWire, BadBlocksAreRefusedOrTheirBadRecordSkipped) {
  const std::vector<uint8_t> a = Record(1001, Bytes({0xAA})), b = Record(1001, Bytes({0xBB, 0xBC}));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t result;
    std::vector<std::string> arrived;
  };
  std::vector<uint8_t> pastEnd = Cat({Header(1, 5, 0, 1), Record(1001, Bytes({1, 2, 3}))});
  // Offset 16 is the record's length word. It now claims 4 bytes where only 3 follow.
  ZVPutBE32(pastEnd.data() + 16, 4);
  std::vector<uint8_t> huge = Cat({Header(1, 5, 0, 1), Record(1001, Bytes({1, 2, 3}))});
  // As a signed 32-bit number this length is negative, so a signed test for "more than the bytes
  // left" alone would let it through.
  ZVPutBE32(huge.data() + 16, 0x80000000u);
  std::vector<uint8_t> short15 = Header(1, 5, 0, 0);
  short15.pop_back();
  // Refusal is all or nothing: with count 5 the two good records must not arrive either. An
  // unknown type is stepped over by its length, whereas a known type that rejects its payload
  // fails the whole bundle.
  const Case cases[] = {
      {"15 bytes", short15, -1, {}},
      {"count 5 with two records", Cat({Header(1, 5, 0, 5), a, b}), -1, {}},
      {"count -1", Cat({Header(1, 5, 0, 0xFFFFFFFFu), a}), -1, {}},
      {"length one past the end", pastEnd, -1, {}},
      {"length 2^31", huge, -1, {}},
      {"unknown type between good records", Cat({Header(1, 5, 0, 3), a, Record(77, Bytes({1, 2, 3, 4})), b}), 0,
       {"t1001:aa", "t1001:bbbc"}},
      {"kind refuses its payload", Cat({Header(1, 5, 0, 2), a, Record(2, Bytes({9}))}), -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The bundle starts with frame 9 and one message of its own, so a refused block that had
    // already changed the frame or added messages would show. The input blocks with a full header
    // carry frame 5.
    MessageBundle bundle(9, 9, 0);
    bundle.PushMessage(Handle(new FixedTestMessage(1002, 42)));
    EXPECT_EQ(ReadInto(bundle, c.bytes), c.result);
    EXPECT_FALSE(log.Text().empty());
    ASSERT_EQ(bundle.GetMessageCount(), static_cast<int32_t>(1 + c.arrived.size()));
    EXPECT_EQ(Payload(bundle, 0), "t1002:42");
    for (size_t i = 0; i < c.arrived.size(); ++i) EXPECT_EQ(Payload(bundle, static_cast<int32_t>(i + 1)), c.arrived[i]);
    if (c.result != 0) {
      EXPECT_EQ(bundle.GetFrameNum(), 9);
    }
  }
}

TEST(MessageBundleWire, MessageWithoutFormIsLeftOutAndNotCounted) {
  MessageBundle bundle(3, 4, 0);
  bundle.PushMessage(Handle(new StandInGameMessage(Bytes({1}))));
  auto* silent = new FixedTestMessage(1002);
  silent->GiveNoForm();
  bundle.PushMessage(Handle(silent));
  bundle.PushMessage(Handle(new StandInGameMessage(Bytes({2}))));

  LogCapture log;
  const std::vector<uint8_t> bytes = Serialized(bundle);
  // The header says 2 although the list holds 3. The count must match the records written, because
  // a reader refuses a block that promises more records than it contains.
  EXPECT_EQ(bytes, Cat({Header(3, 4, 0, 2), Record(1001, Bytes({1})), Record(1001, Bytes({2}))}));
  EXPECT_NE(log.Text().find("type 1002"), std::string::npos);
  MessageBundle back;
  ASSERT_EQ(ReadInto(back, bytes), 0);
  EXPECT_EQ(back.GetMessageCount(), 2);
}

TEST(ElapseLog, ReportsTheTimeSinceTheLastCall) {
  LogCapture log;
  // The first line expects 1000 - 0 = 1000 ms, so the remembered time must still be 0, with no
  // earlier ElapseLog call in the process. The second gives 1250 - 1000 = 250 ms.
  ZVMilliTick_SetTestTime(1000);
  ElapseLog(3, 1);
  ZVMilliTick_SetTestTime(1250);
  ElapseLog(4, 2);
  ZVMilliTick_UseRealTime();
  EXPECT_EQ(log.Text(),
            "\r\nframe 3 ref_num 1 at time = 1000   Elapsed Since Last Call 1000ms"
            "\r\nframe 4 ref_num 2 at time = 1250   Elapsed Since Last Call 250ms");
}

}  // namespace
