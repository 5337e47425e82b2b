// The pool-block linked list.

#include "gllist.h"

#include <cstring>

#include "zvmempool.h"

// Keeps doubly linked lists whose header and nodes are blocks of the memory pool. The header holds
// both ends and the links sit in the nodes, so attaching and removing relink without allocating.
// Lookups and the count walk from the first node. Disposal unlinks each node, frees it, and frees
// the header last.
GLListHeader* GLList_Alloc(int32_t type, int32_t extraBytes) {
  if (extraBytes < 0) return nullptr;
  auto* list = static_cast<GLListHeader*>(AllocMPPtr(sizeof(GLListHeader) + static_cast<size_t>(extraBytes)));
  if (list) GLList_Init(list, type);
  return list;
}

void GLList_Init(GLListHeader* list, int32_t type) {
  list->first = list->last = nullptr;
  list->type = type;
}

// A null before appends, otherwise the node goes in front of it. The node must not be in a list,
// since its old links are overwritten without being followed.
void GLList_Attach(GLListHeader* list, GLListNode* node, GLListNode* before) {
  if (!before) {
    node->prev = list->last;
    node->next = nullptr;
    (list->last ? list->last->next : list->first) = node;
    list->last = node;
    return;
  }
  node->prev = before->prev;
  node->next = before;
  (before->prev ? before->prev->next : list->first) = node;
  before->prev = node;
}

// At an end there is no neighbour, so the header's first or last takes the update instead.
void GLList_Remove(GLListHeader* list, GLListNode* node) {
  (node->prev ? node->prev->next : list->first) = node->next;
  (node->next ? node->next->prev : list->last) = node->prev;
  node->prev = node->next = nullptr;
}

// A negative index gives the first node, one past the end null.
GLListNode* GLList_FindItemIndexed(GLListHeader* list, int32_t index) {
  GLListNode* node = list->first;
  for (int32_t i = 0; node && i < index; ++i) node = node->next;
  return node;
}

int32_t GLList_GetItemIndex(GLListHeader* list, const GLListNode* node) {
  int32_t i = 0;
  for (const GLListNode* n = list->first; n; n = n->next, ++i)
    if (n == node) return i;
  return -1;
}

GLListNode* GLList_FindItemID(GLListHeader* list, uint32_t id) {
  for (GLListNode* n = list->first; n; n = n->next) {
    // A payload shorter than a word (a one-letter name) is read as far as
    // its block goes, the rest as 0.
    uint32_t word = 0;
    const size_t block = GetMPPtrSize(n);
    const size_t have = block > sizeof(GLListNode) ? block - sizeof(GLListNode) : 0;
    std::memcpy(&word, GLList_Payload(n), have < sizeof word ? have : sizeof word);
    if (word == id) return n;
  }
  return nullptr;
}

int32_t GLList_NodeCount(const GLListHeader* list) {
  int32_t count = 0;
  for (const GLListNode* n = list->first; n; n = n->next) ++count;
  return count;
}

bool GLList_DisposeGenericList(GLListHeader* list) {
  if (!list) return true;
  while (GLListNode* node = list->first) {
    // Unlinking moves first on before the block is freed, so the loop reads no freed node.
    GLList_Remove(list, node);
    DeallocMPPtr(node);
  }
  DeallocMPPtr(list);
  return true;
}
