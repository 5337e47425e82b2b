#pragma once
// GplAI::Implementation: the script engine's implementation object, the
// owner of the runtime's long-lived stores. Here it holds the value cache;
// the agent catalog, function set, symbols, tapes, machines, initial data
// and random generator join it with the facade.
//
// One process-wide object: GetGplAI_Imp makes it on first use,
// DeleteGplAI_Imp destroys it (and everything it owns) and clears the
// pointer. Values taken from its cache must be given back or dropped
// before it goes. The game's logic thread only.

#include "gplai.h"

class GplTypeCache;

class GplAI::Implementation {
 public:
  Implementation();
  virtual ~Implementation();
  Implementation(const Implementation&) = delete;
  Implementation& operator=(const Implementation&) = delete;

  // The owning slot of the value cache.
  GplTypeCache*& AccessGplTypeCache() { return mTypeCache; }

 private:
  GplTypeCache* mTypeCache;
};

GplAI::Implementation* GetGplAI_Imp();
void DeleteGplAI_Imp();
