#pragma once
// GenAttribute: the attribute dictionary, one process-wide table pairing
// the four-character identifier of a unit attribute with its name (such as
// "ATTRIB_TaxRate"). The game registers its names once at start-up
// (FindOrInsert); scripts and data texts name attributes, and the runtime
// turns a name into its identifier (Find by name, without case).
//
// Identifiers are made of four character values, the first in the low
// byte (c0 | c1 << 8 | c2 << 16 | c3 << 24), and may hold zero bytes and
// small counters. The dictionary is ordered by identifier as an unsigned
// number, each identifier at most once; entries are only added, and keep
// the name they were first registered with.
//
// Ownership: the dictionary owns its entries; callers keep the pointers it
// returns only until DeleteInstance, which the engine's shut-down calls.
// The game's logic thread only.

#include <cstdint>
#include <set>

#include "zvstring.h"

class GenAttribute {
 public:
  struct IDLess {
    bool operator()(const GenAttribute* a, const GenAttribute* b) const { return a->mZVID < b->mZVID; }
  };
  using GenAttributeSet = std::set<GenAttribute*, IDLess>;

  // The identifier made of four character values (bytes 0 to 255).
  static uint32_t MakeZVID(int32_t c0, int32_t c1, int32_t c2, int32_t c3);

  // ---- one entry (plain value)
  GenAttribute(const uint32_t& zvid, const ZVString& name);
  GenAttribute(int32_t c0, int32_t c1, int32_t c2, int32_t c3);
  GenAttribute(int32_t c0, int32_t c1, int32_t c2, int32_t c3, const ZVString& name);
  GenAttribute(const GenAttribute& other) = default;
  GenAttribute& operator=(const GenAttribute& other) = default;

  void SetZVID(const uint32_t& zvid, const ZVString& name);
  void SetZVID(int32_t c0, int32_t c1, int32_t c2, int32_t c3, const ZVString& name);
  void SetZVID(const uint32_t& zvid);  // the name stays
  uint32_t GetZVID() const { return mZVID; }
  const ZVString& GetName() const { return mName; }
  // The four bytes from the low one up; a zero byte ends the text there.
  ZVString GetZVIDString() const;

  // ---- the dictionary
  // Entries in ascending identifier order; both make the empty dictionary
  // when there is none.
  static GenAttributeSet::const_iterator Begin();
  static GenAttributeSet::const_iterator End();
  // The entry of the identifier, or nullptr (also before any registration).
  static GenAttribute* Find(const uint32_t& zvid);
  // The first entry in identifier order whose name equals the name without
  // regard to case, or nullptr.
  static GenAttribute* Find(const ZVString& name);
  // Registers a name: adds (identifier, name) when the identifier is new
  // and the name not empty. Returns the entry of the identifier (an entry
  // already there keeps its name), or nullptr when there is none.
  static GenAttribute* FindOrInsert(const ZVString& name, int32_t c0, int32_t c1, int32_t c2, int32_t c3);
  // Frees every entry and the dictionary; the next registration starts a
  // fresh one.
  static void DeleteInstance();

  static GenAttributeSet* classGenAttributeSet;  // null until first used

 private:
  uint32_t mZVID;
  ZVString mName;
};
