/*
 * Checks the helpers around game messages without running a frame: the factory that turns a type
 * number into an empty message to be filled from a serial block, the scan of a bundle for orders
 * pending on one unit, and the text dumps of identifiers and attribute lists. The scan is fed
 * probes with hand-written payload words, so the tests fix which word of each type matters.
 */
#include "gs_messagefactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "globalmessagecreate.h"
#include "gs_delaymessage.h"
#include "gs_messagemanager.h"
#include "gs_commandprobe.h"
#include "zvattriblist.h"
#include "zvfourcc.h"

namespace {

TEST(GameMessageFactory, MakesTheGameKindsOnlyAndTheyReadTheirPayload) {
  for (int32_t type : {0, 9, 999, 1000, 1014, -1001}) EXPECT_TRUE(GlobalMessageCreate(type).IsNull()) << type;

  UseCountedHandle<Message> adjust = GlobalMessageCreate(1011);
  ASSERT_FALSE(adjust.IsNull());
  EXPECT_EQ(adjust->GetMessageTypeID(), 1011);
  ExecutionAdjustmentMessage sent(10, 14, 2, 7);
  MessageSerialBlock* block = sent.Serialize();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(block->data, block->data + block->length), ProbeWords({10, 14, 2, 7}));
  ASSERT_EQ(adjust->Unserialize(block), 0);
  // The sender frees its block before the getters are read, so the values must have been copied
  // into the message by then.
  sent.DeleteSerialBlock(block);
  // The cast shows that the factory built the real class, not just a message with the right type
  // number.
  auto* read = dynamic_cast<ExecutionAdjustmentMessage*>(&*adjust);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetPrevExecutionDelay(), 10);
  EXPECT_EQ(read->GetNewExecutionDelay(), 14);
  EXPECT_EQ(read->GetPrevBundleFactor(), 2);
  EXPECT_EQ(read->GetNewBundleFactor(), 7);

  // Three words make 12 bytes where the message needs four words, so reading must report failure
  // with a nonzero result.
  std::vector<uint8_t> shortForm = ProbeWords({1, 2, 3});
  MessageSerialBlock cut(shortForm.data(), 12, 1011, 0);
  EXPECT_NE(GlobalMessageCreate(1011)->Unserialize(&cut), 0);
}

TEST(GameMessageFactory, PendingBitsOfOneBundle) {
  constexpr uint32_t kUnit = 0x700;
  struct Case {
    int32_t type;
    std::vector<uint32_t> words;
    uint32_t bits;
  };
  std::vector<uint32_t> recruit(9, 0);
  recruit[6] = kUnit;  // the recruiting building
  std::vector<uint32_t> elsewhere = recruit;
  elsewhere[6] = kUnit + 1;
  // For type 1005 the second word chooses the bit: 7 gives research and 0 gives upgrade. For 1010
  // the first word must be 11, and the unit is ignored. Type 1001 carries the same words as a
  // matching recruit and still gives nothing.
  const Case cases[] = {
      {1005, {kUnit, 7}, GS_PENDING_RESEARCH},
      {1005, {kUnit, 0}, GS_PENDING_UPGRADE},
      {1005, {kUnit + 1, 7}, 0},
      {1003, recruit, GS_PENDING_RECRUIT},
      {1003, elsewhere, 0},
      {1010, {11, kUnit + 5, 0, 0}, GS_PENDING_GAMBLE},  // any unit
      {1010, {10, kUnit, 0, 0}, 0},
      {1001, recruit, 0},
      {1005, {kUnit}, 0},  // a payload too short to hold the argument
  };
  for (const Case& c : cases) {
    // A fresh bundle per case keeps the bits of one case out of the next.
    UseCountedHandle<MessageBundle> bundle(new MessageBundle(1, 3, 0));
    bundle->PushMessage(UseCountedHandle<Message>(new CommandProbe(c.type, c.words)));
    EXPECT_EQ(ProcessMessageBundleForPendingOrders(bundle, kUnit), c.bits) << c.type;
  }
  UseCountedHandle<MessageBundle> all(new MessageBundle(1, 3, 0));
  for (const Case& c : cases) all->PushMessage(UseCountedHandle<Message>(new CommandProbe(c.type, c.words)));
  // The bits of the messages are joined: the four flags together make 15, and messages that do not
  // match take nothing away.
  EXPECT_EQ(ProcessMessageBundleForPendingOrders(all, kUnit), 15u);
}

TEST(GameMessageFactory, IdentifierDumpTexts) {
  struct Case {
    uint32_t id;
    const char* text;
  };
  // Bytes are read from the low end: 0x00434241 gives A, B, C and a zero, so 'ABC0', then 'AB670'
  // with C written as its code 67. The last literal is split because a hex escape would otherwise
  // swallow the digits 255.
  const Case cases[] = {
      {ZVMakeID("TILE"), "'TILE'  'TIL69'  'TI7669'  "},
      {5, "5"},
      {0xFFFFFFFFu, ""},
      {0x00004241u, "16961'AB00'  "},
      {0x00434241u, "4407873'ABC0'  'AB670'  "},
      {0x1F004241u, "'AB031'  "},
      {0xFFFFFFFEu, "'\xFE\xFF\xFF\xFF'  '\xFE\xFF\xFF" "255'  '\xFE\xFF" "255255'  "},
  };
  // The buffer is shared by the cases, so the empty result also proves that the earlier text "5"
  // was overwritten.
  char buffer[kZVIDDumpSize];
  for (const Case& c : cases) {
    ZVIDToStrForDump(c.id, buffer);
    EXPECT_STREQ(buffer, c.text) << std::hex << c.id;
  }

  // Gold goes in first but 7 is dumped first, so the output does not follow the order of
  // insertion.
  ZVAttribList list;
  list.Insert(ZVMakeID("Gold"), -3);
  list.Insert(7, 12);
  char lines[200];
  DumpAttribList(list, lines, sizeof lines);
  EXPECT_STREQ(lines, "Attribute: 7\tValue: 12\nAttribute: 'Gold'  'Gol100'  'Go108100'  \tValue: -3\n");
  // Twenty bytes hold 19 characters and the terminator, so the text stops right after "Value:".
  char tight[20];
  DumpAttribList(list, tight, sizeof tight);
  EXPECT_STREQ(tight, "Attribute: 7\tValue:");
}

}  // namespace
