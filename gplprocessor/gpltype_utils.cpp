/*
 * Maps expression types to value types and writes types and numbers as text.
 */
#include "gpltype_utils.h"

#include <cstdio>

#include "zverror.h"

GplTypeID ExpressionTypeToGplTypeID(ExpressionType type) {
  if (type >= EXPR_NULL && type <= EXPR_FUNCTION) return static_cast<GplTypeID>(type);
  return UNKNOWTYPE;
}

ZVString FormatExpressionType(ExpressionType type) {
  static const char* const kTexts[] = {
      "null",    "integer", "float",       "string",    "list",      "agent",      "boolean",
      "coord",   "function", "unknowntype", "reference", "undefined", "unknowntype",
  };
  // The table has 13 entries, so kGplLastExpressionType must not exceed 12.
  if (type < 0 || type > kGplLastExpressionType) return ZVString("unknowntype");
  return ZVString(kTexts[type]);
}

char* zvltoa(int32_t value, char* buffer, int base) {
  ZV_CHECK(base == 10);
  // The caller's buffer must hold kGplNumberTextSize bytes; longer text is cut.
  std::snprintf(buffer, kGplNumberTextSize, "%d", value);
  return buffer;
}

char* zvgcvt(double value, int /*digits*/, char* buffer) {
  // Writes six decimals whatever digits says: 1.5 becomes "1.500000".
  std::snprintf(buffer, kGplNumberTextSize, "%f", value);
  return buffer;
}
