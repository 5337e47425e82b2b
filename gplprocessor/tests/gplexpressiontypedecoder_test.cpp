// The typing table.
#include "gplexpressiontypedecoder.h"

#include <gtest/gtest.h>

namespace {

TEST(ExpressionTypeDecoderTest, Lookups) {
  const struct {
    OperationKind kind;
    // Operators with one operand pass EXPR_NONE as right. An EXPR_NONE result covers both
    // operators that yield no value, such as opAssignEqual, and operand pairs the table does not
    // type, such as opEqual on a string and an integer, so the result alone cannot tell the two
    // apart.
    ExpressionType left, right, result;
  } cases[] = {
      {opPlus, EXPR_INTEGER, EXPR_FLOAT, EXPR_FLOAT},
      {opPlus, EXPR_FLOAT, EXPR_INTEGER, EXPR_FLOAT},
      {opPlus, EXPR_INTEGER, EXPR_INTEGER, EXPR_INTEGER},
      {opPlus, EXPR_LIST, EXPR_LIST, EXPR_LIST},
      {opAssignEqual, EXPR_INTEGER, EXPR_INTEGER, EXPR_NONE},
      {opAssignEqual, EXPR_LIST, EXPR_NONE, EXPR_NONE},
      {opLessThan, EXPR_STRING, EXPR_STRING, EXPR_NONE},
      {opEqual, EXPR_STRING, EXPR_STRING, EXPR_BOOLEAN},
      {opNotEqual, EXPR_FUNCTION, EXPR_FUNCTION, EXPR_BOOLEAN},
      {opEqual, EXPR_STRING, EXPR_INTEGER, EXPR_NONE},
      {opInc, EXPR_FLOAT, EXPR_NONE, EXPR_INTEGER},
      {opNegate, EXPR_FLOAT, EXPR_NONE, EXPR_FLOAT},
      {opNegate, EXPR_INTEGER, EXPR_NONE, EXPR_INTEGER},
      {opMod, EXPR_INTEGER, EXPR_FLOAT, EXPR_NONE},
      {opMod, EXPR_INTEGER, EXPR_INTEGER, EXPR_INTEGER},
      {opForeach, EXPR_LIST, EXPR_NONE, EXPR_NONE},
      {opApostrophe_s, EXPR_AGENT, EXPR_STRING, EXPR_NONE},
      {opOr, EXPR_BOOLEAN, EXPR_BOOLEAN, EXPR_BOOLEAN},
      {opOr, EXPR_BOOLEAN, EXPR_STRING, EXPR_NONE},
      {static_cast<OperationKind>(99), EXPR_INTEGER, EXPR_INTEGER, EXPR_NONE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpressionTypeDecoder::GetResultType(c.kind, c.left, c.right), c.result)
        << c.kind << " " << c.left << " " << c.right;
}

TEST(ExpressionTypeDecoderTest, TheTableHasItsRowsOnce) {
  // The table is static and shared with the other test, which may already have filled it, so it is
  // emptied to make the count below come from one fresh build.
  ExpressionTypeDecoder::itsTable.clear();
  // The first look-up builds the table; so does one that finds it empty.
  ExpressionTypeDecoder::GetResultType(opPlus, EXPR_INTEGER, EXPR_INTEGER);
  EXPECT_EQ(ExpressionTypeDecoder::itsTable.size(), 67u);
  // Building again over a filled table must not add to it: appended rows would give 134 instead of
  // 67.
  ExpressionTypeDecoder::InitializeTable();
  EXPECT_EQ(ExpressionTypeDecoder::itsTable.size(), 67u);

  // Rows per operator as the language types them, and every answer a kind.
  std::map<OperationKind, int> rows;
  for (const auto& [key, result] : ExpressionTypeDecoder::itsTable) {
    ++rows[std::get<0>(key)];
    // The range check relies on the kinds from EXPR_INTEGER to EXPR_FUNCTION being numbered
    // without gaps; EXPR_NONE is accepted separately.
    EXPECT_TRUE(result == EXPR_NONE || (result >= EXPR_INTEGER && result <= EXPR_FUNCTION));
  }
  // These counts add up to the 67 checked above, so a row added or removed changes both places.
  // The maps are compared whole, so a row for an unlisted operator, such as opAssignEqual, fails
  // too.
  const std::map<OperationKind, int> expected = {
      {opOr, 1}, {opAnd, 1}, {opEqual, 10}, {opNotEqual, 10}, {opLessThan, 4}, {opGreaterThan, 4},
      {opLessThanOrEqualTo, 4}, {opGreaterThanOrEqualTo, 4}, {opPlus, 6}, {opMinus, 4}, {opStar, 4},
      {opDivide, 4}, {opMod, 1}, {opApostrophe_s, 2}, {opInc, 2}, {opDec, 2}, {opNegate, 2},
      {opForeach, 1}, {opLParen, 1},
  };
  EXPECT_EQ(rows, expected);
}

}  // namespace
