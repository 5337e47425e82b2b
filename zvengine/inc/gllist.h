#pragma once
// GLList: a small doubly linked list whose nodes are caller-made pool blocks
// (a GLListNode header followed by the entry's payload). The header and the
// nodes come from the memory pool (AllocMPPtr); GLList_DisposeGenericList
// frees both. The list does not copy payloads; it only links blocks. One
// thread at a time.

#include <cstdint>

struct GLListNode {
  GLListNode* prev;
  GLListNode* next;
  // The payload follows; its first 32-bit word is the entry's identifier.
};

struct GLListHeader {
  GLListNode* first;
  GLListNode* last;
  int32_t type;
  // Any extra bytes asked of GLList_Alloc follow.
};

// The payload that follows a node header.
inline void* GLList_Payload(GLListNode* node) { return node + 1; }

// A header with extra bytes behind it, initialised; null when refused.
GLListHeader* GLList_Alloc(int32_t type, int32_t extraBytes);
void GLList_Init(GLListHeader* list, int32_t type);
// Appends the node when before is null, else links it just in front of
// before (which must be in the list).
void GLList_Attach(GLListHeader* list, GLListNode* node, GLListNode* before);
// Unlinks the node and clears its links.
void GLList_Remove(GLListHeader* list, GLListNode* node);
// The node at a 0-based position (the first for 0 or less); null past the
// end.
GLListNode* GLList_FindItemIndexed(GLListHeader* list, int32_t index);
// The node's position, -1 when it is not in the list.
int32_t GLList_GetItemIndex(GLListHeader* list, const GLListNode* node);
// The first node whose payload begins with the identifier, or null.
GLListNode* GLList_FindItemID(GLListHeader* list, uint32_t id);
int32_t GLList_NodeCount(const GLListHeader* list);
// Frees every node and then the header; nothing for null. Always true.
bool GLList_DisposeGenericList(GLListHeader* list);
