// Name mapping and the path helpers over file names that come from data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zvfilesystem.h"
#include "zvstring.h"

namespace {

// 8-bit text, or UTF-16 units when 'wide' (two bytes each).
ZVString MakeString(const uint8_t* data, size_t size, bool wide) {
  if (!wide) {
    std::vector<unsigned char> bytes;
    // Stops at the first zero byte, so the terminator pushed below is the only one and the text
    // ends there.
    for (size_t i = 0; i < size && data[i]; ++i) bytes.push_back(data[i]);
    bytes.push_back(0);
    return ZVString(bytes.data());
  }
  std::vector<unsigned short> units;
  // An odd last byte is dropped: 5 bytes give at most 2 units.
  for (size_t i = 0; i + 1 < size; i += 2) {
    // Low byte first: 41 00 becomes 0x0041.
    const unsigned short u = static_cast<unsigned short>(data[i] | (data[i + 1] << 8));
    if (!u) break;
    units.push_back(u);
  }
  units.push_back(0);
  return ZVString(units.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool wide = data[0] & 1;
  // A first byte of 3 gives wide text and flag 1; 2 gives 8-bit text and flag 1.
  const int32_t flag = (data[0] >> 1) & 1;
  ++data;
  --size;
  size_t split = 0;
  while (split < size && data[split] != '|') ++split;
  const ZVString a = MakeString(data, split, wide);
  // With no '|' in the input, split equals size and b is a default string.
  const ZVString b = split < size ? MakeString(data + split + 1, size - split - 1, wide) : ZVString();

  ZVLinuxFileSystem fs;
  ZVString out;
  fs.PCToNativeFilename(a, &out);
  fs.GetDir(a, &out);
  fs.GetName(a, &out);
  fs.GetBaseName(a, &out);
  fs.GetExt(a, &out);
  ZVString path(a);
  fs.SetExt(path, b, flag);
  // Reset so that each setter starts from the same input, not from the previous result.
  path = a;
  fs.SetDir(path, b, flag);
  path = a;
  fs.SetName(path, b);
  return 0;
}
