#pragma once
// GplTypeCache: the free stores through which the whole runtime takes and
// gives back script values, so that running scripts costs no heap traffic.
//
// One store per type identifier 1 to 8 holds pointers to idle values of that
// kind. NewGplType pops the last pointer (the value given back most recently
// is the next one issued); when a store is empty it first grows by its
// allocation size: one array of that many default values, issued from its
// last element backwards. DeleteGplType resets a value (Zap) and pushes it
// back. Identifier 0 always gives the one shared null, which belongs to
// nobody; giving it back, or a null pointer, does nothing. An identifier
// outside 0 to 8 gives no value (nullptr) and indexes nothing.
//
// Ownership: a value taken belongs to the caller until it is given back; a
// value given back joins its kind's store whoever made it. The cache frees
// only the arrays it allocated, all at once when it is destroyed; while it
// is destroyed, give-backs (from the values' own destructors) do nothing.
// There is one cache, owned by the script engine's implementation
// (GplAI::Implementation::AccessGplTypeCache).
//
// The game's logic thread only; nothing is locked.

#include <cstdint>

#include "gpltype.h"
#include "rw/tvordvec.h"

class GplTypeCache {
 public:
  // Stores for the identifiers 0 to 8 (the store of 0 stays empty).
  static constexpr int32_t kStoreCount = 9;
  static constexpr int32_t kDefaultAllocationSize = 150;

  // The shared null value: made before any script code runs, never freed.
  static GplNull* const gpGplNull;

  GplTypeCache();
  ~GplTypeCache();
  GplTypeCache(const GplTypeCache&) = delete;
  GplTypeCache& operator=(const GplTypeCache&) = delete;

  // How many values the next growth of a store allocates. A size below 1
  // grows the store by one value at a time.
  void SetAllocationSize(GplTypeID type, int32_t size);
  void SetAllocationSize(int32_t size);  // all nine
  int32_t GetAllocationSize(GplTypeID type) const;

  // A value of the kind for the caller, as it was given back (reset) or as
  // new; the shared null for NULLTYPE; nullptr outside 0 to 8. A value of
  // another kind found on the store is a fatal internal check.
  GplType* NewGplType(GplTypeID type);
  GplType* NewGplType(ExpressionType type);  // by ExpressionTypeToGplTypeID
  // Gives a value back (see above).
  void DeleteGplType(GplType* value);
  // Grows a store by count new values in one array (1 to 8; count above 0).
  void IncreaseFreeStore(GplTypeID type, int32_t count);

  // Idle values on a store (0 outside 0 to 8).
  int32_t GetFreeStoreSize(GplTypeID type) const;

 private:
  template <class T>
  void AllocateArray(RWTValOrderedVector<GplType*>& store, int32_t count);
  template <class T>
  static void DestroyArray(GplType* first);

  // The first element of every array allocated, and the kind of each
  // array, so it is destroyed as what it was made as.
  RWTValOrderedVector<GplType*> mBlocks;
  RWTValOrderedVector<GplTypeID> mBlockTypes;
  RWTValOrderedVector<GplType*> mStores[kStoreCount];
  int32_t mDestroying = 0;  // 1 while the destructor runs
  int32_t mAllocationSizes[kStoreCount];
};
