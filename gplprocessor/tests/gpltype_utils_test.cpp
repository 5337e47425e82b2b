// Type codes, operation kinds and their texts.
#include "gpltype_utils.h"

#include <gtest/gtest.h>

#include "gplfile_fixture.h"
#include "gploperationkind.h"

namespace {

// Codes 0 to 8 each give a type id of their own; the other codes tried, -1 included, give
// UNKNOWTYPE. The text is finer than the id: 10 and 11 share UNKNOWTYPE but read "reference" and
// "undefined", so the text cannot be worked out from the id.
TEST(GplTypeUtilsTest, ExpressionTypes) {
  const struct {
    int32_t code;
    GplTypeID id;
    const char* text;
  } cases[] = {
      {0, NULLTYPE, "null"},         {1, INTEGER, "integer"},   {2, FLOAT, "float"},
      {3, STRING, "string"},         {4, LIST, "list"},         {5, AGENTREF, "agent"},
      {6, BOOLEAN, "boolean"},       {7, COORD, "coord"},       {8, FUNCTION, "function"},
      {9, UNKNOWTYPE, "unknowntype"}, {10, UNKNOWTYPE, "reference"}, {11, UNKNOWTYPE, "undefined"},
      {12, UNKNOWTYPE, "unknowntype"}, {13, UNKNOWTYPE, "unknowntype"}, {-1, UNKNOWTYPE, "unknowntype"},
  };
  for (const auto& c : cases) {
    const auto type = static_cast<ExpressionType>(c.code);
    EXPECT_EQ(ExpressionTypeToGplTypeID(type), c.id) << c.code;
    EXPECT_EQ(Utf8(FormatExpressionType(type)), c.text) << c.code;
  }
}

// The second argument picks the text: 0 gives the kind's name, 1 its form in source. Source forms
// are not unique, since 16 and 23 both give "-" and 36 and 37 both "return", and they may be
// empty, as for 24 and 28, so a kind cannot be told from its source form alone.
TEST(GplTypeUtilsTest, OperationKinds) {
  const struct {
    int32_t kind;
    const char* name;
    const char* source;
  } cases[] = {
      {0, "opAssignEqual", "="},      {6, "opInserter", "<<"},      {16, "opMinus", "-"},
      {20, "opApostrophe_s", "'s"},   {23, "opNegate", "-"},        {24, "opNop", ""},
      {26, "opReference", "declare return"}, {28, "opAdvance", ""}, {36, "opReturn", "return"},
      {37, "opReturnValue", "return"}, {38, "opLParen", "call"},     {43, "illegal op", "illegal op"},
      {-1, "illegal op", "illegal op"},
  };
  for (const auto& c : cases) {
    const auto kind = static_cast<OperationKind>(c.kind);
    EXPECT_EQ(Utf8(FormatOperationKind(kind, 0)), c.name) << c.kind;
    EXPECT_EQ(Utf8(FormatOperationKind(kind, 1)), c.source) << c.kind;
  }
  // 39 to 42 have no name of their own, but are not illegal.
  for (int32_t k = 39; k <= 42; ++k)
    EXPECT_NE(Utf8(FormatOperationKind(static_cast<OperationKind>(k), 0)), "illegal op") << k;
}

}  // namespace
