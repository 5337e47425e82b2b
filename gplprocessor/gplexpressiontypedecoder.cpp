/*
 * Tells which type an operator yields for given operand types. The rows of a fixed table are
 * copied into a map at the first GetResultType call, and later calls only look up the operator
 * with its left and right type. The match is exact and nothing is converted, so each mix of
 * integer and float needs a row of its own.
 */
#include "gplexpressiontypedecoder.h"

std::map<ExpressionTypeDecoder::KeyType, ExpressionType> ExpressionTypeDecoder::itsTable;

namespace {

// Holds plain numbers that InitializeTable casts back to the enum types. Operators with one
// operand have N on the right.
struct Row {
  int32_t kind;
  int32_t left;
  int32_t right;
  int32_t result;
};

constexpr int32_t N = EXPR_NONE;  // no operand, no result value
constexpr int32_t I = EXPR_INTEGER;
constexpr int32_t F = EXPR_FLOAT;
constexpr int32_t S = EXPR_STRING;
constexpr int32_t L = EXPR_LIST;
constexpr int32_t A = EXPR_AGENT;
constexpr int32_t B = EXPR_BOOLEAN;
constexpr int32_t C = EXPR_COORD;
constexpr int32_t U = EXPR_FUNCTION;

// Every operand combination the language types; the opNop row ends it.
constexpr Row kRows[] = {
    {opOr, B, B, B}, {opAnd, B, B, B},

    {opEqual, I, I, B}, {opEqual, F, F, B}, {opEqual, I, F, B}, {opEqual, F, I, B}, {opEqual, S, S, B},
    {opEqual, L, L, B}, {opEqual, A, A, B}, {opEqual, B, B, B}, {opEqual, C, C, B}, {opEqual, U, U, B},
    {opNotEqual, I, I, B}, {opNotEqual, F, F, B}, {opNotEqual, I, F, B}, {opNotEqual, F, I, B},
    {opNotEqual, S, S, B}, {opNotEqual, L, L, B}, {opNotEqual, A, A, B}, {opNotEqual, B, B, B},
    {opNotEqual, C, C, B}, {opNotEqual, U, U, B},

    {opLessThan, I, I, B}, {opLessThan, I, F, B}, {opLessThan, F, I, B}, {opLessThan, F, F, B},
    {opGreaterThan, I, I, B}, {opGreaterThan, I, F, B}, {opGreaterThan, F, I, B}, {opGreaterThan, F, F, B},
    {opLessThanOrEqualTo, I, I, B}, {opLessThanOrEqualTo, I, F, B},
    {opLessThanOrEqualTo, F, I, B}, {opLessThanOrEqualTo, F, F, B},
    {opGreaterThanOrEqualTo, I, I, B}, {opGreaterThanOrEqualTo, I, F, B},
    {opGreaterThanOrEqualTo, F, I, B}, {opGreaterThanOrEqualTo, F, F, B},

    {opPlus, I, I, I}, {opPlus, I, F, F}, {opPlus, F, I, F}, {opPlus, F, F, F},
    {opPlus, S, S, S}, {opPlus, L, L, L},
    {opMinus, I, I, I}, {opMinus, I, F, F}, {opMinus, F, I, F}, {opMinus, F, F, F},
    {opStar, I, I, I}, {opStar, I, F, F}, {opStar, F, I, F}, {opStar, F, F, F},
    {opDivide, I, I, I}, {opDivide, I, F, F}, {opDivide, F, I, F}, {opDivide, F, F, F},
    {opMod, I, I, I},

    {opApostrophe_s, A, S, N}, {opApostrophe_s, S, S, N},

    {opInc, I, N, I}, {opInc, F, N, I},
    {opDec, I, N, I}, {opDec, F, N, I},
    {opNegate, I, N, I}, {opNegate, F, N, F},

    {opForeach, L, N, N},
    {opLParen, U, N, N},

    {opNop, 0, 0, 0},
};

}  // namespace

ExpressionTypeDecoder::KeyType ExpressionTypeDecoder::Key(OperationKind kind, ExpressionType left,
                                                          ExpressionType right) {
  return KeyType(kind, left, right);
}

void ExpressionTypeDecoder::InitializeTable() {
  for (const Row& row : kRows) {
    // Rows placed after the opNop row would never reach the map, so new ones go before it. If a
    // combination is listed twice, the first row counts.
    if (row.kind == opNop) break;
    itsTable.emplace(Key(static_cast<OperationKind>(row.kind), static_cast<ExpressionType>(row.left),
                         static_cast<ExpressionType>(row.right)),
                     static_cast<ExpressionType>(row.result));
  }
}

// For example, opPlus with integer and float gives float, while opPlus with string and integer has
// no row and gives EXPR_NONE. That answer alone does not mean the combination is unknown:
// opForeach on a list has a row whose result is EXPR_NONE.
ExpressionType ExpressionTypeDecoder::GetResultType(OperationKind kind, ExpressionType left, ExpressionType right) {
  if (itsTable.empty()) InitializeTable();
  const auto it = itsTable.find(Key(kind, left, right));
  return it == itsTable.end() ? EXPR_NONE : it->second;
}
