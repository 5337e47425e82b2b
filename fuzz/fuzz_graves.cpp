// The dead-hero records over arbitrary data: the first byte picks the
// player's morgue (even) or the level's graves registration (odd), the
// rest is the record. A record read without error must write and read
// back the same bytes.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "morgue.h"

namespace {

template <class T>
int32_t Read(T& object, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  return object.Unserialize2(in);
}

template <class T>
std::string Stored(const T& object) {
  std::ostringstream os;
  obstream out(os);
  if (object.Serialize(out) != 0) __builtin_trap();
  return os.str();
}

template <class T>
void RoundTrip(const std::string& bytes) {
  T object;
  if (Read(object, bytes) != 0) return;
  const std::string first = Stored(object);
  T again;
  if (Read(again, first) != 0 || Stored(again) != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0)
    RoundTrip<Morgue>(bytes);
  else
    RoundTrip<GravesRegistration>(bytes);
  return 0;
}
