#pragma once
// ExpressionTypeDecoder: the typing table. Before an operator frame runs
// for the first time the interpreter asks it what kind of value the
// operator produces for the codes of its left and right operands, and puts
// a fresh value of that kind in the frame's result row. 67 fixed rows type
// every operand combination of the language; an operator without a row
// (the assignments, the control kinds) answers 12 (EXPR_NONE: no result
// value of its own). Every other answer lies between 1 and 8.
//
// Static members only; the table is built on the first look-up. The game's
// logic thread only.

#include <cstdint>
#include <map>
#include <tuple>

#include "gploperationkind.h"
#include "gpltype_utils.h"

class ExpressionTypeDecoder {
 public:
  using KeyType = std::tuple<OperationKind, ExpressionType, ExpressionType>;

  ExpressionTypeDecoder() = default;
  virtual ~ExpressionTypeDecoder() = default;

  // The result code of the row (kind, left, right); 12 when there is none.
  // Builds the table first when it is empty.
  static ExpressionType GetResultType(OperationKind kind, ExpressionType left, ExpressionType right);
  // Enters the fixed rows in order; a key already present keeps its first
  // result.
  static void InitializeTable();
  static KeyType Key(OperationKind kind, ExpressionType left, ExpressionType right);

  static std::map<KeyType, ExpressionType> itsTable;
};
