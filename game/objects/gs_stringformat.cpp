#include "gs_stringformat.h"

#include <vector>

#include "zverror.h"

namespace {

// One conversion of a format: where it starts and ends, and what it takes.
struct Conversion {
  int32_t start;  // the '%'
  int32_t end;    // one past the conversion character
  bool text;
};

bool IsFlag(ZVChar c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsIntegerType(ZVChar c) { return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'o'; }

// The conversions in order; false at anything outside the accepted forms.
bool ParseFormat(const ZVString& format, std::vector<Conversion>* out) {
  const int32_t n = format.length();
  for (int32_t i = 0; i < n; ++i) {
    if (format.charAt(i) != '%') continue;
    const int32_t start = i++;
    if (i < n && format.charAt(i) == '%') continue;
    while (i < n && IsFlag(format.charAt(i))) ++i;
    // A width; digits followed by '$' would be a position, refused below.
    while (i < n && format.charAt(i) >= '0' && format.charAt(i) <= '9') ++i;
    if (i >= n) return false;
    const ZVChar type = format.charAt(i);
    if (IsIntegerType(type))
      out->push_back({start, i + 1, false});
    else if (type == 's')
      out->push_back({start, i + 1, true});
    else
      return false;
  }
  return true;
}

bool Matches(const std::vector<Conversion>& conversions, const GS_FormatArg* args, size_t count) {
  if (conversions.size() != count) return false;
  for (const Conversion& c : conversions)
    if (c.text != (args++)->IsText()) return false;
  return true;
}
bool Matches(const std::vector<Conversion>& conversions, std::initializer_list<GS_FormatArg> args) {
  return Matches(conversions, args.begin(), args.size());
}

void LogMismatch(const ZVString& format, size_t argCount) {
  ZVString shown(format);
  if (shown.isWide()) shown.toUTF8();
  WriteErrLog("In-game string does not match its %zu argument(s), used as it is: \"%s\"", argCount, shown.data());
}

}  // namespace

const char* GS_FormatArg::TextPointer() const {
  if (mString != nullptr) return mString->_trueDataPtr();
  return mText;
}

bool GS_FormatMatches(const ZVString& format, std::initializer_list<GS_FormatArg> args) {
  return GS_FormatMatches(format, args.begin(), args.size());
}

bool GS_FormatMatches(const ZVString& format, const GS_FormatArg* args, size_t count) {
  std::vector<Conversion> conversions;
  return ParseFormat(format, &conversions) && Matches(conversions, args, count);
}

bool GS_FormatString(ZVString* out, const ZVString& format, std::initializer_list<GS_FormatArg> args) {
  std::vector<Conversion> conversions;
  if (!ParseFormat(format, &conversions) || !Matches(conversions, args)) {
    LogMismatch(format, args.size());
    if (out != &format) *out = format;
    return false;
  }
  // Built piece by piece: the literal text (either kind of character) as it
  // is with "%%" made one '%', each conversion through the engine's
  // formatting with its one argument.
  ZVString result;
  auto appendLiteral = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      const ZVChar c = format.charAt(i);
      result.append(c);
      if (c == '%') ++i;  // only "%%" is left in literal text
    }
  };
  int32_t at = 0;
  auto arg = args.begin();
  for (const Conversion& c : conversions) {
    appendLiteral(at, c.start);
    ZVString conversion;
    for (int32_t i = c.start; i < c.end; ++i) conversion.append(format.charAt(i));
    if (arg->IsText())
      result.printToAppended(conversion.data(), arg->TextPointer());
    else
      result.printToAppended(conversion.data(), static_cast<int>(arg->Int()));
    ++arg;
    at = c.end;
  }
  appendLiteral(at, format.length());
  *out = result;
  return true;
}
