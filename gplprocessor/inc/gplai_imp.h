#pragma once
// GplAI::Implementation: the script engine's implementation object, the
// owner of the runtime's long-lived stores: the agent catalog, the function
// set, the symbol table, the stored tapes, the tape machines, the initial
// data table and the value cache; beside them the engine's own random
// generator, the next unique identifier and two settings nothing in the
// runtime reads (the string tables and the per-frame setting). The Access
// operations return the owning slots themselves, so the engine can free a
// store and put another (or none) in its place.
//
// Made in the order above and destroyed in the same order, the value cache
// last, so every store gives its values back to a living cache.
//
// One process-wide object: GetGplAI_Imp makes it on first use,
// DeleteGplAI_Imp destroys it (and everything it owns) and clears the
// pointer. Values taken from its cache must be given back or dropped
// before it goes. The game's logic thread only.

#include <cstdint>

#include "glrandom.h"
#include "gplai.h"

class GplAgent;
class GplAgentCatalog;
class GplDataInitializationTable;
class GplFunctionSet;
class GplSymbols;
class GplTapeMachineContainer;
class GplTapeStoreContainer;
class GplTypeCache;
class ZVStrTbl;

class GplAI::Implementation {
 public:
  // Seeds the generator from the time of day, makes the empty stores, sets
  // the next unique identifier to 1, then seeds the generator with the
  // current gGameSyncTick (0 again takes the time of day).
  Implementation();
  virtual ~Implementation();
  Implementation(const Implementation&) = delete;
  Implementation& operator=(const Implementation&) = delete;

  GplAgentCatalog*& AccessAgentCatalog() { return mCatalog; }
  GplFunctionSet*& AccessProjectFunctionSet() { return mFunctionSet; }
  GplSymbols*& AccessSymbolTable() { return mSymbols; }
  GplTapeStoreContainer*& AccessGTSContainer() { return mTapes; }
  GplTapeMachineContainer*& AccessGTMContainer() { return mMachines; }
  GplDataInitializationTable*& AccessPrototypeInitTable() { return mInitialData; }
  GplTypeCache*& AccessGplTypeCache() { return mTypeCache; }

  // ---- agents
  // A new agent of the catalog with the attributes of the named initial
  // data set: for every attribute of the set's prototype, in name order, a
  // fresh value of its type set from the set's text (empty when the set has
  // none); named in the catalog when the name is not empty. A missing data
  // set ("couldn't find initialization data"), prototype ("couldn't find
  // prototype data") or an attribute without a value type raises a script
  // error, after the agent is taken out of the catalog and destroyed again
  // (without "UnitDelete").
  GplAgent* MakeAgent(const ZVString& dataSet, const ZVString& agentName);
  // The catalog's agent of the identifier or name (without case); null
  // when none.
  GplAgent* LookupAgent(int32_t id) const;
  GplAgent* LookupAgent(const ZVString& name) const;
  // The catalog's DeleteAgent; by name it does nothing.
  void DeleteAgent(int32_t id);
  void DeleteAgent(const ZVString&) {}
  void PurgeDeletedAgents();
  void StartGplConsole() {}  // there is no console
  // When the catalog has the agent: its thread of that name suspended or
  // resumed at the current gGameSyncTick (GplAgent::Suspend, Resume); the
  // agent's suspended mark set or cleared.
  void SuspendScript(int32_t id, const ZVString& thread);
  void ResumeScript(int32_t id, const ZVString& thread, int32_t unused);
  void SuspendAIActivity(int32_t id);
  void ResumeAIActivity(int32_t id);

  // ---- the script state block (the "GPL " block of level and saved-game
  // files)
  // Writes the whole script state (version 3) into new pool memory and
  // returns it with its size; the caller frees it (DeallocMPPtr).
  void SaveGameState(void*& block, int32_t& size);
  // Resets, then reads a block of version 1, 2 or 3 of the given size (any
  // other version reads nothing). The memory stays the caller's. False,
  // with a logged error and the scripts reset, when the block is cut short
  // or does not hold together. Versions 1 and 3 seed the generator from
  // the block, version 2 leaves it; afterwards the next unique identifier
  // is above every restored one, whatever the block stores.
  bool RestoreGameState(void* block, int32_t size);
  // Destroys every agent, makes an empty catalog, sets the next unique
  // identifier to 1 and AI_ACTIVE unless AI_STAY_INACTIVE is set. The
  // generator is not touched.
  void ResetGameState();

  // A value from 0 to bound - 1 of the engine's generator; 0 for a bound of
  // 1 or less, which still advances it.
  int32_t RandomNumber(int32_t bound) { return mRandom.RandomN(bound); }
  // 0 takes a seed from the time of day.
  void SeedRandomNumber(int32_t seed) { mRandom.Seed(static_cast<uint32_t>(seed)); }
  GLRandom& GetRandomGenerator() { return mRandom; }
  uint32_t GetRandomSeed() const { return mRandom.mState; }  // the running state

  // The next unique identifier (1 after construction), then one more.
  int32_t UniqueID();

  // Kept for the game; the runtime never reads them.
  void SetAIStringTable(ZVStrTbl* table) { mAIStringTable = table; }
  ZVStrTbl* GetAIStringTable() const { return mAIStringTable; }
  void SetGPLNameTable(ZVStrTbl* table) { mGPLNameTable = table; }
  ZVStrTbl* GetGPLNameTable() const { return mGPLNameTable; }
  void SetGplsPerExecutionFrame(int32_t frames) { mGplsPerFrame = frames; }
  int32_t GetGplsPerExecutionFrame() const { return mGplsPerFrame; }

 private:
  GplAgentCatalog* mCatalog;
  GplFunctionSet* mFunctionSet;
  GplSymbols* mSymbols;             // null once the machines are built
  GplTapeStoreContainer* mTapes;    // null once the machines are built
  GplTapeMachineContainer* mMachines;
  GplDataInitializationTable* mInitialData;
  GplTypeCache* mTypeCache;
  GLRandom mRandom;
  ZVStrTbl* mAIStringTable = nullptr;  // not owned
  ZVStrTbl* mGPLNameTable = nullptr;   // not owned
  int32_t mGplsPerFrame = 0;
  int32_t mNextUniqueID = 1;
};

GplAI::Implementation* GetGplAI_Imp();
void DeleteGplAI_Imp();
