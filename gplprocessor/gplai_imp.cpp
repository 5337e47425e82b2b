#include "gplai_imp.h"

#include "gamesynctick.h"
#include "gplcatalog.h"
#include "gpldatainitializationtable.h"
#include "gplfunctionset.h"
#include "gplsymbols.h"
#include "gpltapemachinecontainer.h"
#include "gpltapestorecontainer.h"
#include "gpltypecache.h"
#include "gplvalueops.h"

namespace {

GplAI::Implementation* gImplementation = nullptr;

// Deletes a store and clears its slot. The slot is cleared only afterwards:
// values given back while a store goes still find the cache through it.
template <class T>
void Free(T*& slot) {
  delete slot;
  slot = nullptr;
}

}  // namespace

GplAI::Implementation::Implementation() {
  mRandom.Seed(0);
  mCatalog = new GplAgentCatalog;
  mFunctionSet = new GplFunctionSet;
  mSymbols = new GplSymbols;
  mTapes = new GplTapeStoreContainer;
  mMachines = new GplTapeMachineContainer;
  mInitialData = new GplDataInitializationTable;
  mTypeCache = new GplTypeCache;
  mNextUniqueID = 1;
  mRandom.Seed(gGameSyncTick);
}

GplAI::Implementation::~Implementation() {
  Free(mCatalog);
  Free(mFunctionSet);
  Free(mSymbols);
  Free(mTapes);
  Free(mMachines);
  Free(mInitialData);
  Free(mTypeCache);
}

int32_t GplAI::Implementation::UniqueID() {
  const int32_t id = mNextUniqueID;
  mNextUniqueID = GplWrapAdd(mNextUniqueID, 1);
  return id;
}

GplAI::Implementation* GetGplAI_Imp() {
  if (gImplementation == nullptr) gImplementation = new GplAI::Implementation;
  return gImplementation;
}

void DeleteGplAI_Imp() {
  delete gImplementation;
  gImplementation = nullptr;
}
