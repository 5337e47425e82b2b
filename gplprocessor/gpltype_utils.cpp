#include "gpltype_utils.h"

GplTypeID ExpressionTypeToGplTypeID(ExpressionType type) {
  if (type >= EXPR_NULL && type <= EXPR_FUNCTION) return static_cast<GplTypeID>(type);
  return UNKNOWTYPE;
}

ZVString FormatExpressionType(ExpressionType type) {
  static const char* const kTexts[] = {
      "null",    "integer", "float",       "string",    "list",      "agent",      "boolean",
      "coord",   "function", "unknowntype", "reference", "undefined", "unknowntype",
  };
  if (type < 0 || type > kGplLastExpressionType) return ZVString("unknowntype");
  return ZVString(kTexts[type]);
}
