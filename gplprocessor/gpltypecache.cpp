/*
 * Hands out script values from one free store per type and takes them back for reuse. An empty
 * store grows by a whole array of values, and each array is recorded with its type because it can
 * only be freed as a whole, when the cache is destroyed. Null stays outside this cycle: one shared
 * object serves every request and is never stored.
 */
#include "gpltypecache.h"

#include <algorithm>

#include "gplagentref.h"
#include "gplboolean.h"
#include "gplcoord.h"
#include "gplfloat.h"
#include "gplfunction_type.h"
#include "gplinteger.h"
#include "gpllist.h"
#include "gplstring.h"
#include "zverror.h"

namespace {

// The last issue number handed out, by every cache of the process.
uint32_t sIssued = 0;

// The shared null is constant-initialised and its destructor never runs, so
// it is valid at every moment of the program, static start-up and exit
// included.
union SharedNull {
  GplNull value;
  constexpr SharedNull() : value() {}
  ~SharedNull() {}
};
constinit SharedNull gSharedNull;

bool IsStoreID(int32_t type) { return type >= 0 && type < GplTypeCache::kStoreCount; }

}  // namespace

GplNull* const GplTypeCache::gpGplNull = &gSharedNull.value;

GplTypeCache::GplTypeCache() { SetAllocationSize(kDefaultAllocationSize); }

GplTypeCache::~GplTypeCache() {
  // Set before any array goes, so that a value given back by a destructor is ignored rather than
  // zapped and stored.
  mDestroying = 1;
  for (size_t i = 0; i < mBlocks.entries(); ++i) {
    GplType* first = mBlocks.std()[i];
    switch (mBlockTypes.std()[i]) {
      case INTEGER: DestroyArray<GplInteger>(first); break;
      case FLOAT: DestroyArray<GplFloat>(first); break;
      case STRING: DestroyArray<GplString>(first); break;
      case LIST: DestroyArray<GplList>(first); break;
      case AGENTREF: DestroyArray<GplAgentRef>(first); break;
      case BOOLEAN: DestroyArray<GplBoolean>(first); break;
      case COORD: DestroyArray<GplCoord>(first); break;
      case FUNCTION: DestroyArray<GplFunction>(first); break;
      default: break;  // only the kinds above are ever allocated
    }
  }
}

template <class T>
void GplTypeCache::DestroyArray(GplType* first) {
  // The cast restores the element type used with new[]; delete[] through the base type would be
  // undefined.
  delete[] static_cast<T*>(first);
}

template <class T>
void GplTypeCache::AllocateArray(RWTValOrderedVector<GplType*>& store, int32_t count) {
  T* values = new T[static_cast<size_t>(count)];
  auto& pointers = store.std();
  // The array is never resized, so these pointers stay good until the cache is destroyed.
  for (int32_t i = 0; i < count; ++i) pointers.push_back(&values[i]);
  mBlocks.append(values);
  // Reads the first element, so count must be at least 1; IncreaseFreeStore turns away anything
  // less.
  mBlockTypes.append(values[0].isA());
}

void GplTypeCache::SetAllocationSize(GplTypeID type, int32_t size) {
  if (IsStoreID(type)) mAllocationSizes[type] = size;
}

void GplTypeCache::SetAllocationSize(int32_t size) {
  std::fill(std::begin(mAllocationSizes), std::end(mAllocationSizes), size);
}

int32_t GplTypeCache::GetAllocationSize(GplTypeID type) const { return IsStoreID(type) ? mAllocationSizes[type] : 0; }

GplType* GplTypeCache::NewGplType(GplTypeID type) {
  if (type == NULLTYPE) return gpGplNull;
  if (!IsStoreID(type)) return nullptr;
  auto& store = mStores[type].std();
  // Growing by at least one keeps back() below valid even when the allocation size is 0 or
  // negative.
  if (store.empty()) IncreaseFreeStore(type, std::max(mAllocationSizes[type], int32_t{1}));
  GplType* value = store.back();
  store.pop_back();
  ZV_CHECK(value->isA() == type);
  // A reused value gets a fresh number, so the same address issued twice can be told apart. The
  // first number issued is 1.
  value->SetIssueNumber(++sIssued);
  return value;
}

GplType* GplTypeCache::NewGplType(ExpressionType type) { return NewGplType(ExpressionTypeToGplTypeID(type)); }

// Each issued value must come back only once: nothing looks for duplicates, and a pointer stored
// twice would later be issued to two owners.
void GplTypeCache::DeleteGplType(GplType* value) {
  if (mDestroying) return;
  if (value == nullptr) return;
  const GplTypeID type = value->isA();
  if (type == NULLTYPE || !IsStoreID(type)) return;
  value->Zap();
  // Stores work as stacks, so the value returned last is issued first.
  mStores[type].std().push_back(value);
}

void GplTypeCache::IncreaseFreeStore(GplTypeID type, int32_t count) {
  if (!IsStoreID(type) || count <= 0) return;
  auto& pointers = mStores[type].std();
  // With 3 values free and a count of 100, this asks for room for 103 pointers.
  const size_t needed = pointers.size() + static_cast<size_t>(count);
  // Exactly the room needed, once per growth.
  if (pointers.capacity() < needed) pointers.reserve(needed);
  switch (type) {
    case INTEGER: AllocateArray<GplInteger>(mStores[type], count); break;
    case FLOAT: AllocateArray<GplFloat>(mStores[type], count); break;
    case STRING: AllocateArray<GplString>(mStores[type], count); break;
    case LIST: AllocateArray<GplList>(mStores[type], count); break;
    case AGENTREF: AllocateArray<GplAgentRef>(mStores[type], count); break;
    case BOOLEAN: AllocateArray<GplBoolean>(mStores[type], count); break;
    case COORD: AllocateArray<GplCoord>(mStores[type], count); break;
    case FUNCTION: AllocateArray<GplFunction>(mStores[type], count); break;
    default: break;  // the null store holds nothing
  }
}

int32_t GplTypeCache::GetFreeStoreSize(GplTypeID type) const {
  // Counts only idle values, not those currently issued.
  return IsStoreID(type) ? static_cast<int32_t>(mStores[type].entries()) : 0;
}
