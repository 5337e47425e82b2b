#pragma once
// Script symbols: every script of the loaded compiled files has a symbol of
// its name, whose type is the script's result type. The tape-machine build
// consults the table once (a script tape must have a symbol of its exact
// name) and then the engine frees it.
//
// Symbol section of a compiled script file:
//   header(1) { for categories 0, 1, 2: int S; S times { text name; entry } }
// Symbol entry: header(1) { int type (ExpressionType); int category;
//   int D; D declarations; int P; P declarations }
// Declaration: header(1) { int type } (the name is not stored).
// header(v) is int size, int version v, the content and 8 closing bytes.
// Sizes: a declaration 20 bytes, an entry 32 plus 20 per declaration and
// parameter, an empty section 28.
//
// Symbol names compare with case; the first entry read under a name in a
// category wins, within one file and across files. Category 3 is never
// stored and never searched by name. Declaration names (GplScope) compare
// without case.
//
// Plain values owned by whoever holds them; one thread.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "gpltype_utils.h"
#include "rw/tvordvec.h"
#include "zvstring.h"

class MemSerialBlock;

// Orders strings with case (symbol names).
struct string_less_cs {
  bool operator()(const ZVString& a, const ZVString& b) const { return a.compareTo(b) < 0; }
};

// One declared name and its type.
class __Declaration {
 public:
  __Declaration() = default;
  __Declaration(const ZVString& name, ExpressionType type) : mType(type), mName(name) {}
  __Declaration(const __Declaration&) = default;
  virtual ~__Declaration() = default;
  __Declaration& operator=(const __Declaration&) = default;

  ExpressionType GetExprType() const { return mType; }
  void SetExprType(ExpressionType type) { mType = type; }
  ZVString GetName() const { return mName; }
  void SetName(const ZVString& name) { mName = name; }

  // The type only.
  void SerUnserialize(MemSerialBlock& block);

 private:
  ExpressionType mType = EXPR_NULL;
  ZVString mName;
};

class SymbolEntry {
 public:
  // The runtime gives the categories no meaning of their own.
  enum SymbolCategory : int32_t { CATEGORY_0 = 0, CATEGORY_1 = 1, CATEGORY_2 = 2, CATEGORY_3 = 3 };

  SymbolEntry() = default;
  SymbolEntry(const ZVString& name, SymbolCategory category, ExpressionType type);
  SymbolEntry(const SymbolEntry&) = default;
  virtual ~SymbolEntry() = default;
  SymbolEntry& operator=(const SymbolEntry&) = default;

  void AddDeclaration(const __Declaration& d) { mDeclarations.append(d); }
  void AddParameter(const __Declaration& d) { mParameters.append(d); }
  // By position: std::out_of_range (the kit's bounds error) outside.
  __Declaration& AccessDeclaration(int32_t index) { return mDeclarations.at(static_cast<size_t>(index)); }
  __Declaration& AccessParameter(int32_t index) { return mParameters.at(static_cast<size_t>(index)); }
  // By name, with case; the caller checks presence first (a fatal check
  // otherwise).
  __Declaration& AccessDeclaration(const ZVString& name);
  __Declaration& AccessParameter(const ZVString& name);
  bool DeclarationExists(const ZVString& name) const;
  bool ParameterExists(const ZVString& name) const;
  int32_t NumberOfDeclarations() const { return static_cast<int32_t>(mDeclarations.entries()); }
  int32_t NumberOfParameters() const { return static_cast<int32_t>(mParameters.entries()); }

  SymbolCategory GetCategory() const { return mCategory; }
  void SetCategory(SymbolCategory category) { mCategory = category; }
  ZVString GetName() const { return mName; }
  void SetName(const ZVString& name) { mName = name; }
  ExpressionType GetType() const { return mType; }
  void SetType(ExpressionType type) { mType = type; }

  // Reading appends the stored declarations and parameters.
  void SerUnserialize(MemSerialBlock& block);

 private:
  RWTValOrderedVector<__Declaration> mDeclarations;
  RWTValOrderedVector<__Declaration> mParameters;
  ZVString mName;
  SymbolCategory mCategory = CATEGORY_0;
  ExpressionType mType = EXPR_NULL;
};

class GplSymbols {
 public:
  static constexpr int32_t kCategories = 4;
  static constexpr int32_t kStoredCategories = 3;
  using Category = std::map<ZVString, SymbolEntry, string_less_cs>;
  // A symbol section's entries per stored category, in the order they are
  // written.
  using Entries = std::array<std::vector<std::pair<ZVString, SymbolEntry*>>, kStoredCategories>;

  GplSymbols() = default;
  virtual ~GplSymbols() = default;

  // Reading adds the section's symbols (first name per category wins);
  // writing writes categories 0 to 2, each in name order.
  void SerUnserialize(MemSerialBlock& block);
  // Writes a symbol section of the given entries as they stand, repeated
  // names included (the table's own writing goes through it).
  static void WriteSection(MemSerialBlock& block, const Entries& entries);

  // A copy of the entry under the name, unless the category holds the name.
  // The category must be 0 to 3 (a fatal check otherwise).
  void AddSymbol(SymbolEntry::SymbolCategory category, const SymbolEntry& entry, const ZVString& name);
  // Adds every symbol of another table whose name its category lacks.
  void Merge(const GplSymbols& other);

  // Categories 0, 1, 2, searched in this order.
  bool SymbolExists(const ZVString& name);
  // The caller checks presence first (a fatal check otherwise).
  SymbolEntry& AccessSymbol(const ZVString& name);

  Category::iterator begin(SymbolEntry::SymbolCategory category) { return CategoryMap(category).begin(); }
  Category::iterator end(SymbolEntry::SymbolCategory category) { return CategoryMap(category).end(); }

 private:
  Category& CategoryMap(SymbolEntry::SymbolCategory category);
  SymbolEntry* Find(const ZVString& name);

  std::array<Category, kCategories> mCategories;
};

// An ordered list of declarations with lookup by name without case. The
// references it hands out stay valid until the scope is cleared.
class GplScope {
 public:
  GplScope() = default;

  // Appends a copy; returns the stored declaration.
  __Declaration& AddDecl(const __Declaration& d);
  bool DeclExists(const ZVString& name) const;
  // The first of that name; the caller checks presence first (a fatal
  // check otherwise).
  __Declaration& AccessDecl(const ZVString& name);
  // Removes every declaration, the last first.
  void Clear();

  std::list<__Declaration>::iterator begin() { return mDecls.begin(); }
  std::list<__Declaration>::iterator end() { return mDecls.end(); }

 private:
  std::list<__Declaration> mDecls;
};
