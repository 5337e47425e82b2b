// Formats and escaped texts come from data files: any format must format
// without touching memory it does not own, and any text must survive the
// escape forms, the 8-bit helpers collapsing back what they expanded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format_fuzz_common.h"
#include "glt.h"
#include "zvstring.h"

namespace {

// Every directive takes at most three arguments (width, precision, value).
// With at most kMaxDirectives percent signs the arguments below always cover
// what the format asks for: pointer-sized slots for integers, characters and
// texts, doubles for the floating-point conversions.
constexpr int kMaxDirectives = 8;

int32_t FormatWithArguments(ZVString& out, const ZVString& format, const char* t, const char* w) {
  return out.printTo(&format, t, w, t, w, t, w, t, w, t, w, t, w, t, w, t, w, t, w, t, w, t, w, t, w, 1.5, -2.25,
                     1e300, 0.0, -1e-300, 3.0, 4.0, 5.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  bool wideFormat = data[0] & 1;
  ++data;
  --size;

  size_t percents = 0;
  for (size_t i = 0; i < size; ++i) percents += data[i] == '%';

  ZVString format = FuzzFormatText(data, size, wideFormat);

  if (percents <= static_cast<size_t>(kMaxDirectives)) {
    const unsigned short wideUnits[] = {'w', 0x0141, 'x', 0};
    ZVString wide(wideUnits);
    ZVString out("seed");
    FormatWithArguments(out, format, "plain text", wide._trueDataPtr());
    out.printToAppended(&format, "t", wide._trueDataPtr(), "t", wide._trueDataPtr(), "t", wide._trueDataPtr(), "t",
                        wide._trueDataPtr(), "t", wide._trueDataPtr(), "t", wide._trueDataPtr(), "t",
                        wide._trueDataPtr(), "t", wide._trueDataPtr(), "t", wide._trueDataPtr(), "t",
                        wide._trueDataPtr(), "t", wide._trueDataPtr(), "t", wide._trueDataPtr(), 1.0, 2.0, 3.0, 4.0,
                        5.0, 6.0, 7.0, 8.0);
  }

  // Escape forms of ZVString, on either kind of text.
  ZVString quoted, expanded, collapsed;
  format.copyToQuoted(quoted);
  format.copyToExpandCodes(expanded);
  format.copyToCollapseCodes(collapsed);
  (void)format.toZVID();

  // The 8-bit helpers: expanding then collapsing gives the text back.
  std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  std::vector<char> expandedText(text.size() * 2 + 1), back(text.size() + 1);
  GLT_StrCpy_ExpandCodes(expandedText.data(), text.c_str(), static_cast<int>(expandedText.size()));
  GLT_StrCpy_CollapseCodes(back.data(), expandedText.data(), static_cast<int>(back.size()));
  if (text != back.data()) std::abort();
  // Collapsing raw data: a final backslash must not make it read past the end.
  GLT_StrCpy_CollapseCodes(back.data(), text.c_str(), static_cast<int>(back.size()));
  return 0;
}
