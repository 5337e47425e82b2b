#pragma once
// GplAI::Implementation: the script engine's implementation object, the
// owner of the runtime's long-lived stores: the function set, the symbol
// table, the stored tapes, the tape machines, the initial data table and
// the value cache. The agent catalog and the random generator join it with
// the agents. The Access operations return the owning slots themselves, so
// the engine can free a store and put another (or none) in its place.
//
// Made in the order above and destroyed in the same order, the value cache
// last, so every store gives its values back to a living cache.
//
// One process-wide object: GetGplAI_Imp makes it on first use,
// DeleteGplAI_Imp destroys it (and everything it owns) and clears the
// pointer. Values taken from its cache must be given back or dropped
// before it goes. The game's logic thread only.

#include "gplai.h"

class GplDataInitializationTable;
class GplFunctionSet;
class GplSymbols;
class GplTapeMachineContainer;
class GplTapeStoreContainer;
class GplTypeCache;

class GplAI::Implementation {
 public:
  Implementation();
  virtual ~Implementation();
  Implementation(const Implementation&) = delete;
  Implementation& operator=(const Implementation&) = delete;

  GplFunctionSet*& AccessProjectFunctionSet() { return mFunctionSet; }
  GplSymbols*& AccessSymbolTable() { return mSymbols; }
  GplTapeStoreContainer*& AccessGTSContainer() { return mTapes; }
  GplTapeMachineContainer*& AccessGTMContainer() { return mMachines; }
  GplDataInitializationTable*& AccessPrototypeInitTable() { return mInitialData; }
  GplTypeCache*& AccessGplTypeCache() { return mTypeCache; }

 private:
  GplFunctionSet* mFunctionSet;
  GplSymbols* mSymbols;             // null once the machines are built
  GplTapeStoreContainer* mTapes;    // null once the machines are built
  GplTapeMachineContainer* mMachines;
  GplDataInitializationTable* mInitialData;
  GplTypeCache* mTypeCache;
};

GplAI::Implementation* GetGplAI_Imp();
void DeleteGplAI_Imp();
