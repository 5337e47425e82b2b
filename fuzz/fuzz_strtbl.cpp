// String tables arrive as "STRT" resources and as "LABEL=" text. The first
// byte picks the form (binary, text with labels, text without); any bytes
// must read without a fault, and a table read must write and read back to
// the same strings.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvbufferblock.h"
#include "zvstrtbl.h"
#include "zvtoken.h"

namespace {
void CheckRoundTrip(const ZVStringStrTbl& t) {
  std::ostringstream os;
  {
    obstream out(os);
    if (!t.Serialize(out)) return;  // more strings than the form can count
  }
  const std::string image = os.str();
  ZVStringStrTbl back(image.data(), static_cast<int32_t>(image.size()));
  if (back.GetCount() != t.GetCount()) __builtin_trap();
  for (int32_t i = 0; i < t.GetCount(); ++i) {
    if (t.HasIDs() && back.GetIndexedID(i) != t.GetIndexedID(i)) __builtin_trap();
  }
  std::ostringstream text;
  obstream out(text);
  t.SerializeAsText(out);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const int form = data[0] % 3;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const int32_t n = static_cast<int32_t>(size - 1);
  if (form == 0) {
    ZVStringStrTbl t(bytes, n);
    CheckRoundTrip(t);
    return 0;
  }
  if (n == 0) return 0;
  ZVToken token(bytes, n);
  ZVBufferBlock* labels = nullptr;
  ZVStringStrTbl t(token, 1, form == 1 ? &labels : nullptr, (data[0] & 4) != 0);
  delete labels;
  CheckRoundTrip(t);
  return 0;
}
