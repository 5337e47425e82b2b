// The path code's two pools: the grid's cell lists and the position
// finder's search nodes. Both hand out zeroed arrays from a fresh block.

#include <cstring>
#include <new>

#include "arraypool.h"
#include "pathgrid.h"

namespace {

void* ZeroedBlock(size_t bytes) {
  void* block = ::operator new(bytes, std::nothrow);
  if (block) std::memset(block, 0, bytes);
  return block;
}

int32_t ListBytes(int32_t entriesPerArray) {
  // A count that no list could hold makes a pool without blocks.
  if (entriesPerArray <= 0 || entriesPerArray > INT32_MAX / static_cast<int32_t>(sizeof(GenUnit*))) return 0;
  return entriesPerArray * static_cast<int32_t>(sizeof(GenUnit*));
}

}  // namespace

PathGridArrayPool::PathGridArrayPool(int32_t arraysPerBlock, int32_t entriesPerArray)
    : ArrayPool(arraysPerBlock, ListBytes(entriesPerArray)), mEntriesPerArray(entriesPerArray) {}

PathGridArrayPool::~PathGridArrayPool() { DeallocAllBlocks(); }

void* PathGridArrayPool::AllocBlock(size_t bytes) { return ZeroedBlock(bytes); }

void PathGridArrayPool::DeallocBlock(void* block) { ::operator delete(block); }

PathNodeArrayPool::PathNodeArrayPool() : ArrayPool(kNodesPerBlock, static_cast<int32_t>(sizeof(PathNode))) {}

PathNodeArrayPool::~PathNodeArrayPool() { DeallocAllBlocks(); }

void* PathNodeArrayPool::AllocBlock(size_t bytes) { return ZeroedBlock(bytes); }

void PathNodeArrayPool::DeallocBlock(void* block) { ::operator delete(block); }
