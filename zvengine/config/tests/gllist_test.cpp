// The pool-block linked list.

#include "gllist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zvmempool.h"

namespace {

// A node whose payload is one identifier word.
GLListNode* IdNode(uint32_t id) {
  // Node and payload share one block, so the extra four bytes hold the identifier and a single
  // DeallocMPPtr on the node gives back both.
  auto* n = static_cast<GLListNode*>(AllocMPPtr(sizeof(GLListNode) + sizeof id));
  std::memcpy(GLList_Payload(n), &id, sizeof id);
  return n;
}
uint32_t NodeId(GLListNode* n) {
  uint32_t id;
  std::memcpy(&id, GLList_Payload(n), sizeof id);
  return id;
}

// The identifiers walked forward, checked against the walk backward.
std::vector<uint32_t> WalkedIds(GLListHeader* list) {
  std::vector<uint32_t> forward, backward;
  for (GLListNode* n = list->first; n; n = n->next) forward.push_back(NodeId(n));
  // Inserting at the front turns the backward walk round again. The vectors match only if every
  // prev link mirrors the next links, so a list 2, 3 with a broken prev on 3 would give {2, 3}
  // against {3}.
  for (GLListNode* n = list->last; n; n = n->prev) backward.insert(backward.begin(), NodeId(n));
  EXPECT_EQ(forward, backward);
  return forward;
}

TEST(GLListTest, AttachAndRemoveKeepBothEndsAndBothLinks) {
  GLListHeader* list = GLList_Alloc(7, 12);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->type, 7);
  EXPECT_EQ(list->first, nullptr);
  GLListNode* two = IdNode(2);
  // With null as the third argument the node goes to the end. Here that makes it the sole node,
  // and further down it places 4 behind 2.
  GLList_Attach(list, two, nullptr);
  GLListNode* one = IdNode(1);
  GLList_Attach(list, one, two);  // in front of the first: becomes first
  GLListNode* four = IdNode(4);
  GLList_Attach(list, four, nullptr);
  GLList_Attach(list, IdNode(3), four);  // in the middle
  EXPECT_EQ(WalkedIds(list), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(list->first, one);
  EXPECT_EQ(GLList_NodeCount(list), 4);

  // Removal only unlinks: the node stays allocated with both links cleared, and it serves below as
  // the stranger whose index is -1.
  GLList_Remove(list, one);
  EXPECT_EQ(one->prev, nullptr);
  EXPECT_EQ(one->next, nullptr);
  GLList_Remove(list, four);
  EXPECT_EQ(WalkedIds(list), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(NodeId(list->first), 2u);
  EXPECT_EQ(NodeId(list->last), 3u);

  // Lookups: index clamps below, ends past the last; a stranger is -1.
  const struct {
    int32_t index;
    GLListNode* want;
  } indexed[] = {{-3, list->first}, {0, list->first}, {1, list->last}, {2, nullptr}};
  for (const auto& c : indexed) EXPECT_EQ(GLList_FindItemIndexed(list, c.index), c.want) << c.index;
  EXPECT_EQ(GLList_GetItemIndex(list, list->last), 1);
  EXPECT_EQ(GLList_GetItemIndex(list, one), -1);
  EXPECT_EQ(GLList_FindItemID(list, 3), list->last);
  // Node 4 still exists, but it was removed, so a search by identifier must not find it.
  EXPECT_EQ(GLList_FindItemID(list, 4), nullptr);

  // These two are no longer in the list, so disposing of the list cannot reach them and they are
  // freed by hand.
  DeallocMPPtr(one);
  DeallocMPPtr(four);
  EXPECT_TRUE(GLList_DisposeGenericList(list));
  EXPECT_TRUE(GLList_DisposeGenericList(nullptr));

  GLListHeader* empty = GLList_Alloc(0, 0);
  // With no nodes there is nothing to clamp to, so even index 0 gives null.
  EXPECT_EQ(GLList_FindItemIndexed(empty, 0), nullptr);
  EXPECT_EQ(GLList_FindItemID(empty, 0), nullptr);
  GLList_DisposeGenericList(empty);
}

TEST(GLListTest, AShortPayloadIsMatchedWithoutReadingPastIt) {
  GLListHeader* list = GLList_Alloc(0, 0);
  // The payload is two bytes, 'a' and a zero, shorter than the four-byte identifier searched for.
  // The match expected below means the absent bytes count as zero.
  auto* n = static_cast<GLListNode*>(AllocMPPtr(sizeof(GLListNode) + 2));
  std::memcpy(GLList_Payload(n), "a", 2);
  GLList_Attach(list, n, nullptr);
  EXPECT_EQ(GLList_FindItemID(list, 'a'), n);
  GLList_DisposeGenericList(list);
}

}  // namespace
