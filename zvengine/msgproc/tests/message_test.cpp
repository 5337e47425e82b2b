/*
 * Checks how long reference-counted messages live and how a compound message stores and shares
 * them. A death counter is passed into a message and read after its handles are dropped or
 * reassigned, so a leak leaves it too low and a double delete too high. The list tests compare raw
 * pointers, which shows that the same message objects come back and not clones.
 */
#include "message.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "msgtest_fixture.h"

namespace {

using Handle = UseCountedHandle<Message>;

Handle Counted(int* deaths, int32_t type = 1002) { return Handle(new FixedTestMessage(type, 0, 0, deaths)); }

TEST(UseCountedHandle, TheMessageDiesOnceWithItsLastHandle) {
  int deaths = 0;
  {
    Handle first = Counted(&deaths);
    {
      Handle copy(first);
      EXPECT_EQ(copy.get(), first.get());
    }
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(UseCountedHandle, AssignmentDeletesOnlyAnotherMessagesLastHandle) {
  int deaths = 0, otherDeaths = 0;
  Handle h = Counted(&deaths);
  Handle same(h);
  Handle& alias = h;
  h = alias;
  same = h;
  h = same;
  EXPECT_EQ(deaths, 0);
  EXPECT_FALSE(h.IsNull());

  Handle other = Counted(&otherDeaths);
  other = h;  // other's message had no other handle
  EXPECT_EQ(otherDeaths, 1);
  EXPECT_EQ(other.get(), h.get());
  EXPECT_EQ(deaths, 0);
  // Three handles (h, same, other) share the message here. Resetting the first two brings the
  // count from 3 to 1 with no death; the third reset brings it to 0.
  h = Handle();
  same = Handle();
  EXPECT_EQ(deaths, 0);
  other = Handle();
  EXPECT_EQ(deaths, 1);
}

// The list of a bundle is a stack for the executors and a sequence for
// scanning.
class TestCompound : public CompoundMessage {
 public:
  MessageSerialBlock* Serialize() override { return nullptr; }
  void DeleteSerialBlock(MessageSerialBlock*) override {}
  int32_t Unserialize(MessageSerialBlock*) override { return -1; }
  int32_t GetMessageTypeID() override { return 0; }
};

TEST(CompoundMessage, PopsLastPushedFirstAndIndexesInPushOrder) {
  TestCompound list;
  Handle x = Counted(nullptr, 1), y = Counted(nullptr, 2), z = Counted(nullptr, 3);
  list.PushMessage(x);
  list.PushMessage(y);
  EXPECT_EQ(list.GetIndexed(0).get(), x.get());
  const Handle& outside = list.GetIndexed(2);
  static_assert(std::is_const_v<std::remove_reference_t<decltype(list.GetIndexed(2))>>,
                "the shared null handle is not the caller's to change");
  EXPECT_TRUE(outside.IsNull());
  // Any index outside the list, negative or equal to the count, yields the very same null handle,
  // hence the comparison of addresses.
  EXPECT_EQ(&list.GetIndexed(-1), &outside);
  EXPECT_EQ(&list.GetIndexed(2), &outside);
  list.PushMessage(z);

  Handle out;
  for (Message* expected : {z.get(), y.get(), x.get()}) {
    const int32_t before = list.GetMessageCount();
    ASSERT_EQ(list.PopMessage(&out), 1);
    EXPECT_EQ(out.get(), expected);
    EXPECT_EQ(list.GetMessageCount(), before - 1);
  }
  // A pop on an empty list returns 0 and leaves the output handle as it was, still holding x.
  EXPECT_EQ(list.PopMessage(&out), 0);
  EXPECT_EQ(out.get(), x.get());
  EXPECT_EQ(list.GetMessageCount(), 0);
}

TEST(CompoundMessage, CopyLeavesTheOthersHandlesSharedAndReleasesTheRest) {
  int deaths = 0;
  TestCompound three, five;
  for (int i = 0; i < 3; ++i) three.PushMessage(Counted(nullptr, 10 + i));
  for (int i = 0; i < 5; ++i) five.PushMessage(Counted(&deaths));
  // The pushed temporaries are gone, so the list holds the only handles: all five messages die,
  // three by being replaced and two by being cut off.
  five.Copy(three);
  EXPECT_EQ(deaths, 5);
  EXPECT_EQ(five.GetMessageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(five.GetIndexed(i).get(), three.GetIndexed(i).get());
  EXPECT_TRUE(five.GetIndexed(3).IsNull());

  // Copying a list onto itself must not release its handles before they are read.
  five.Copy(five);
  EXPECT_EQ(five.GetMessageCount(), 3);
  EXPECT_FALSE(five.GetIndexed(2).IsNull());
}

}  // namespace
