// The symbol table's lookups and scopes.
#include "gplsymbols.h"

#include <gtest/gtest.h>

#include "gplfile_fixture.h"

namespace {

// Fills small symbol tables, entries and scopes by hand and looks names up in them. N is stored in
// category 1 as a string and in category 0 as an integer, and the integer is found although the
// string was added first. Tables and entries tell upper from lower case, scopes do not. The tests
// build their own objects, so they can run in any order.
TEST(GplSymbolsTest, LookupsAcrossCategories) {
  GplSymbols table;
  table.AddSymbol(SymbolEntry::CATEGORY_2, SymbolEntry(ZVString("Only2"), SymbolEntry::CATEGORY_2, EXPR_LIST),
                  ZVString("Only2"));
  table.AddSymbol(SymbolEntry::CATEGORY_1, SymbolEntry(ZVString("N"), SymbolEntry::CATEGORY_1, EXPR_STRING),
                  ZVString("N"));
  table.AddSymbol(SymbolEntry::CATEGORY_0, SymbolEntry(ZVString("N"), SymbolEntry::CATEGORY_0, EXPR_INTEGER),
                  ZVString("N"));
  table.AddSymbol(SymbolEntry::CATEGORY_0, SymbolEntry(ZVString("N"), SymbolEntry::CATEGORY_0, EXPR_FLOAT),
                  ZVString("N"));  // present: nothing changes
  table.AddSymbol(SymbolEntry::CATEGORY_3, SymbolEntry(ZVString("Hidden"), SymbolEntry::CATEGORY_3, EXPR_NULL),
                  ZVString("Hidden"));

  EXPECT_EQ(table.AccessSymbol("N").GetType(), EXPR_INTEGER);
  EXPECT_TRUE(table.SymbolExists("Only2"));
  EXPECT_FALSE(table.SymbolExists("only2"));
  EXPECT_FALSE(table.SymbolExists("Hidden"));  // category 3 is not searched
  // The entry was stored all the same: walking category 3 reaches what the lookup by name does
  // not.
  EXPECT_NE(table.begin(SymbolEntry::CATEGORY_3), table.end(SymbolEntry::CATEGORY_3));
}

TEST(GplSymbolsTest, DeclarationsByName) {
  SymbolEntry entry(ZVString("S"), SymbolEntry::CATEGORY_0, EXPR_NULL);
  entry.AddDeclaration(__Declaration(ZVString("Count"), EXPR_INTEGER));
  entry.AddParameter(__Declaration(ZVString("who"), EXPR_AGENT));
  EXPECT_TRUE(entry.DeclarationExists("Count"));
  EXPECT_FALSE(entry.DeclarationExists("count"));  // with case
  EXPECT_EQ(entry.AccessDeclaration(ZVString("Count")).GetExprType(), EXPR_INTEGER);
  EXPECT_TRUE(entry.ParameterExists("who"));
  EXPECT_EQ(entry.AccessParameter(0).GetExprType(), EXPR_AGENT);
}

TEST(GplScopeTest, FirstOfANameWithoutCase) {
  GplScope scope;
  // This reference must stay valid when the next declaration is added, because its address and
  // type are checked afterwards.
  __Declaration& first = scope.AddDecl(__Declaration(ZVString("Alpha"), EXPR_INTEGER));
  scope.AddDecl(__Declaration(ZVString("alpha"), EXPR_STRING));
  EXPECT_EQ(&scope.AccessDecl("ALPHA"), &first);
  EXPECT_EQ(first.GetExprType(), EXPR_INTEGER);
  EXPECT_TRUE(scope.DeclExists("aLpHa"));
  scope.Clear();
  EXPECT_FALSE(scope.DeclExists("Alpha"));
  EXPECT_EQ(scope.begin(), scope.end());
}

TEST(GplSymbolsDeathTest, MissingNamesStop) {
  GplSymbols table;
  // EXPECT_DEATH runs the statement in a child process, so the stop does not end the test program,
  // and looks for the text in what the child writes to stderr.
  EXPECT_DEATH(table.AccessSymbol("missing"), "debug_chk");
  GplScope scope;
  EXPECT_DEATH(scope.AccessDecl("missing"), "debug_chk");
}

}  // namespace
