/*
 * Owns the script engine's stores and the one instance that holds them. GetGplAI_Imp creates the
 * instance on demand, and agent calls pass from here to the catalog. MakeAgent joins the catalog,
 * the initialization data and the type cache to build a filled agent.
 */
#include "gplai_imp.h"

#include "gamesynctick.h"
#include "gplagent.h"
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
  // Replaces the zero seed set above, so the random sequence depends on the sync tick at which the
  // engine is created.
  mRandom.Seed(gGameSyncTick);
}

GplAI::Implementation::~Implementation() {
  Free(mCatalog);
  Free(mFunctionSet);
  Free(mSymbols);
  Free(mTapes);
  Free(mMachines);
  Free(mInitialData);
  // The cache goes last because the stores freed above may still give values back to it.
  Free(mTypeCache);
}

int32_t GplAI::Implementation::UniqueID() {
  const int32_t id = mNextUniqueID;
  mNextUniqueID = GplWrapAdd(mNextUniqueID, 1);
  return id;
}

GplAgent* GplAI::Implementation::MakeAgent(const ZVString& dataSet, const ZVString& agentName) {
  GplAgentCatalog& catalog = *mCatalog;
  GplAgent* agent = catalog.CreateAgent();
  const char* refusal = nullptr;
  const GplDataSet* set = mInitialData ? mInitialData->AccessDataSet(dataSet) : nullptr;
  const GplPrototypeData* prototype = set ? mInitialData->AccessPrototype(set->GetPrototypeName()) : nullptr;
  if (set == nullptr) {
    refusal = "couldn't find initialization data";
  } else if (prototype == nullptr) {
    refusal = "couldn't find prototype data";
  } else {
    for (const auto& entry : *prototype) {
      GplType* value = mTypeCache->NewGplType(entry.second.first);
      if (value == nullptr) {
        refusal = "couldn't find the value type of a prototype attribute";
        break;
      }
      // The prototype gives the attribute's type and the data set its starting text: a boolean
      // with the text "1" starts as true.
      value->InitFromString(set->Find(entry.first));
      // A value the agent did not take still belongs to this method and goes back to the cache.
      if (!agent->AttachAttribute(entry.first, value)) mTypeCache->DeleteGplType(value);
    }
  }
  if (refusal) {
    // An agent that cannot be filled must not stay: it would run every
    // tick with none of its attributes.
    catalog.DiscardAgent(agent);
    throw GplException("%s", refusal);
  }
  // Naming waits until the agent is filled, because DiscardAgent does not remove entries from the
  // catalog's name map.
  if (!agentName.isEmpty()) catalog.NameAgent(agent->GetID(), agentName);
  return agent;
}

GplAgent* GplAI::Implementation::LookupAgent(int32_t id) const {
  return mCatalog ? mCatalog->RetrieveAgent(id) : nullptr;
}

GplAgent* GplAI::Implementation::LookupAgent(const ZVString& name) const {
  return mCatalog ? mCatalog->RetrieveAgent(name) : nullptr;
}

void GplAI::Implementation::DeleteAgent(int32_t id) { mCatalog->DeleteAgent(id); }

void GplAI::Implementation::PurgeDeletedAgents() { mCatalog->PurgeDeletedAgents(); }

void GplAI::Implementation::SuspendScript(int32_t id, const ZVString& thread) {
  // An identifier with no agent is silently ignored, here and in the three methods below.
  if (GplAgent* agent = LookupAgent(id)) agent->Suspend(thread, static_cast<int32_t>(gGameSyncTick));
}

void GplAI::Implementation::ResumeScript(int32_t id, const ZVString& thread, int32_t unused) {
  if (GplAgent* agent = LookupAgent(id)) agent->Resume(thread, unused, static_cast<int32_t>(gGameSyncTick));
}

void GplAI::Implementation::SuspendAIActivity(int32_t id) {
  if (GplAgent* agent = LookupAgent(id)) agent->SetSuspended(true);
}

void GplAI::Implementation::ResumeAIActivity(int32_t id) {
  if (GplAgent* agent = LookupAgent(id)) agent->SetSuspended(false);
}

GplAI::Implementation* GetGplAI_Imp() {
  // The pointer is set only after the constructor returns, so a call to this function from inside
  // the constructor would start building another engine.
  if (gImplementation == nullptr) gImplementation = new GplAI::Implementation;
  return gImplementation;
}

void DeleteGplAI_Imp() {
  // The pointer stays set during the delete: a destructor that calls GetGplAI_Imp must reach this
  // engine, not create a new one.
  delete gImplementation;
  gImplementation = nullptr;
}
