#pragma once
// GplFunctionSet: the one registry of everything a script or the host calls
// by name: the engine's and the game's built-ins, and the script functions
// and named constants of the loaded compiled files. Each entry pairs a
// GplScript with the type identifier of the value it returns; names
// compare without case.
//
// Built-ins are registered first (at start-up and after every clear), the
// compiled scripts when the tape machines are built. The first
// registration of a name stays and later ones are dropped silently, so a
// built-in wins over a script of its name.
//
// Ownership: the set owns its scripts and deletes them with itself; the
// script engine's implementation owns the set (ClearBytecodes replaces it
// with an empty one). The game's logic thread only.

#include <map>
#include <utility>

#include "gplscript.h"
#include "gpltype_utils.h"
#include "zvstring.h"

class GplFunctionSet {
 public:
  using Entry = std::pair<GplScript*, GplTypeID>;
  using EntryMap = std::map<ZVString, Entry, string_less_ci>;

  GplFunctionSet() = default;
  virtual ~GplFunctionSet();
  GplFunctionSet(const GplFunctionSet&) = delete;
  GplFunctionSet& operator=(const GplFunctionSet&) = delete;

  // Enters a script of the name unless the name is there. The interpreter
  // as native function without a machine or stored tape is a fatal
  // internal check.
  void RegisterFunction(const ZVString& name, GplNativeFunction native, GplTypeID resultType, GplTapeMachine* machine,
                        GplTapeStore* tape);

  // The script, or null.
  GplScript* GetScript(const ZVString& name) const;
  // The registered result type; UNKNOWTYPE for an unknown name.
  GplTypeID GetScriptReturnType(const ZVString& name) const;
  bool IsValidScriptName(const ZVString& name) const { return mEntries.count(name) != 0; }

  // Clears every script's stored-tape pointer: the engine calls it once it
  // has freed the stored tapes.
  void ClearStoredTapes();

  EntryMap::const_iterator begin() const { return mEntries.begin(); }
  EntryMap::const_iterator end() const { return mEntries.end(); }

 private:
  EntryMap mEntries;
};
