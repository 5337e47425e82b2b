/*
 * Keeps symbols by category and name, with the declarations and parameters of each, and stores
 * them in a binary block. GplSymbols maps names to SymbolEntry objects, and an entry reads or
 * writes its own type, category and two declaration lists. The order of the Process calls is the
 * stored layout, so the reading and writing paths must change together. GplScope stands apart: a
 * plain list of declarations, searched without regard to case.
 */
#include "gplsymbols.h"

#include "gplreaderror.h"
#include "memserialblock.h"
#include "zverror.h"

namespace {

constexpr int32_t kSymbolVersion = 1;

// The first declaration of exactly that name, or null.
template <class List>
auto FindByName(List& list, const ZVString& name) -> decltype(&*list.begin()) {
  for (auto& d : list) {
    if (d.GetName() == name) return &d;
  }
  return nullptr;
}

// Reads or writes a count and that many declarations.
void ProcessDeclarations(MemSerialBlock& block, RWTValOrderedVector<__Declaration>& list, const char* what) {
  // This count matters when writing; when reading, GplProcessCount replaces it with the stored
  // one.
  int32_t count = static_cast<int32_t>(list.entries());
  GplProcessCount(block, count, what);
  if (!GplReading(block)) {
    for (__Declaration& d : list) d.SerUnserialize(block);
    return;
  }
  // Reading appends to whatever the list already holds. The error test ends the loop early when
  // the count promises more than the block can deliver.
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    list.append(__Declaration());
    list.last().SerUnserialize(block);
  }
}

}  // namespace

// ---- __Declaration ------------------------------------------------------------

void __Declaration::SerUnserialize(MemSerialBlock& block) {
  // The block works on an int32_t, so the type passes through a local in both directions. The name
  // is not part of the stored data.
  int32_t type = mType;
  block.Open_header(kSymbolVersion);
  block.Process_int(type);
  block.Close_header();
  mType = static_cast<ExpressionType>(type);
}

// ---- SymbolEntry --------------------------------------------------------------

SymbolEntry::SymbolEntry(const ZVString& name, SymbolCategory category, ExpressionType type)
    : mName(name), mCategory(category), mType(type) {}

// The name must exist, since a miss fails the check. Ask DeclarationExists first when in doubt.
__Declaration& SymbolEntry::AccessDeclaration(const ZVString& name) {
  __Declaration* d = FindByName(mDeclarations, name);
  ZV_CHECK(d != nullptr);
  return *d;
}

__Declaration& SymbolEntry::AccessParameter(const ZVString& name) {
  __Declaration* d = FindByName(mParameters, name);
  ZV_CHECK(d != nullptr);
  return *d;
}

bool SymbolEntry::DeclarationExists(const ZVString& name) const {
  return FindByName(mDeclarations, name) != nullptr;
}

bool SymbolEntry::ParameterExists(const ZVString& name) const {
  return FindByName(mParameters, name) != nullptr;
}

// mName is not stored here: GplSymbols writes the name as the map key in front of the entry.
void SymbolEntry::SerUnserialize(MemSerialBlock& block) {
  int32_t type = mType;
  int32_t category = mCategory;
  block.Open_header(kSymbolVersion);
  block.Process_int(type);
  block.Process_int(category);
  ProcessDeclarations(block, mDeclarations, "declaration");
  ProcessDeclarations(block, mParameters, "parameter");
  block.Close_header();
  mType = static_cast<ExpressionType>(type);
  mCategory = static_cast<SymbolCategory>(category);
}

// ---- GplSymbols ---------------------------------------------------------------

GplSymbols::Category& GplSymbols::CategoryMap(SymbolEntry::SymbolCategory category) {
  ZV_CHECK(category >= 0 && category < kCategories);
  return mCategories[static_cast<size_t>(category)];
}

void GplSymbols::SerUnserialize(MemSerialBlock& block) {
  if (!GplReading(block)) {
    // Entries holds pointers to the symbols, not copies, so the maps must stay unchanged until
    // WriteSection returns.
    Entries entries;
    for (int32_t c = 0; c < kStoredCategories; ++c) {
      for (auto& symbol : mCategories[static_cast<size_t>(c)])
        entries[static_cast<size_t>(c)].emplace_back(symbol.first, &symbol.second);
    }
    WriteSection(block, entries);
    return;
  }
  block.Open_header(kSymbolVersion);
  for (int32_t c = 0; c < kStoredCategories && block.GetError() == 0; ++c) {
    int32_t count = 0;
    GplProcessCount(block, count, "symbol");
    for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
      ZVString name;
      SymbolEntry entry;
      block.Process_stl_string(name);
      entry.SerUnserialize(block);
      // An entry cut short by an error is dropped. For a name already in the category, emplace
      // keeps the entry that is there.
      if (block.GetError() == 0) mCategories[static_cast<size_t>(c)].emplace(name, entry);
    }
  }
  block.Close_header();
}

void GplSymbols::WriteSection(MemSerialBlock& block, const Entries& entries) {
  block.Open_header(kSymbolVersion);
  for (const auto& category : entries) {
    int32_t count = static_cast<int32_t>(category.size());
    block.Process_int(count);
    for (const auto& symbol : category) {
      // Process_stl_string can also read into its argument, so it needs a text it may change, and
      // the key is const.
      ZVString name(symbol.first);
      block.Process_stl_string(name);
      symbol.second->SerUnserialize(block);
    }
  }
  block.Close_header();
}

void GplSymbols::AddSymbol(SymbolEntry::SymbolCategory category, const SymbolEntry& entry, const ZVString& name) {
  CategoryMap(category).emplace(name, entry);
}

// Where both sides have a name in the same category, the entry of this object stays.
void GplSymbols::Merge(const GplSymbols& other) {
  for (size_t c = 0; c < mCategories.size(); ++c) {
    for (const auto& symbol : other.mCategories[c]) mCategories[c].emplace(symbol.first, symbol.second);
  }
}

// A name present in several categories gives the entry of the lowest one. Categories from
// kStoredCategories up are not searched, just as they are not written to a block.
SymbolEntry* GplSymbols::Find(const ZVString& name) {
  for (int32_t c = 0; c < kStoredCategories; ++c) {
    auto& category = mCategories[static_cast<size_t>(c)];
    const auto it = category.find(name);
    if (it != category.end()) return &it->second;
  }
  return nullptr;
}

bool GplSymbols::SymbolExists(const ZVString& name) { return Find(name) != nullptr; }

SymbolEntry& GplSymbols::AccessSymbol(const ZVString& name) {
  SymbolEntry* entry = Find(name);
  ZV_CHECK(entry != nullptr);
  return *entry;
}

// ---- GplScope -----------------------------------------------------------------

__Declaration& GplScope::AddDecl(const __Declaration& d) {
  // Duplicates are not refused: with two declarations of one name, AccessDecl finds the earlier.
  mDecls.push_back(d);
  return mDecls.back();
}

bool GplScope::DeclExists(const ZVString& name) const {
  for (const __Declaration& d : mDecls) {
    if (d.GetName().compareTo(name, ZVString::ignoreCase) == 0) return true;
  }
  return false;
}

// A miss ends in debugfail, so the caller must know that the name exists, for instance from
// DeclExists.
__Declaration& GplScope::AccessDecl(const ZVString& name) {
  for (__Declaration& d : mDecls) {
    if (d.GetName().compareTo(name, ZVString::ignoreCase) == 0) return d;
  }
  debugfail(__LINE__, __FILE__);
}

// Removes from the back, so declarations go in the reverse of the order in which they were added.
void GplScope::Clear() {
  while (!mDecls.empty()) mDecls.pop_back();
}
