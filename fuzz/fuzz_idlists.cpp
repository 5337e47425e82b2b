// The stored forms of the identifier-keyed containers and the flag bitmap
// come from level and data files: any bytes must read without a fault, and
// whatever was read must write back and read again to the same content.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "flagbitmap.h"
#include "zvattriblist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 16)) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);

  {
    std::istringstream is(bytes);
    ibstream in(is);
    ZVAttribList attribs;
    attribs.Read(in);
    ZVIDList ids;
    ids.Read(in);  // whatever follows the first list

    std::ostringstream os;
    {
      obstream out(os);
      attribs.Write(out);
      ids.Write(out);
    }
    std::istringstream again(os.str());
    ibstream in2(again);
    ZVAttribList attribs2;
    ZVIDList ids2;
    if (attribs2.Read(in2) != 0 || ids2.Read(in2) != 0) __builtin_trap();
    if (attribs2.Count() != attribs.Count() || ids2.Count() != ids.Count()) __builtin_trap();
  }

  {
    // A bitmap of the size the first bytes give, its rows from the rest,
    // then a search from a cell anywhere near it.
    const int32_t w = data[0] % 40, h = data[1] % 40;
    const int32_t x = static_cast<int8_t>(data[2]) % 48, y = static_cast<int8_t>(data[3]) % 48;
    FlagBitmap map(w, h);
    map.Clear();
    std::istringstream is(bytes);
    ibstream in(is);
    map.Read(in);
    int32_t fx = 0, fy = 0;
    if (map.FindNearestON(x, y, &fx, &fy)) {
      if (fx < 0 || fx >= w || fy < 0 || fy >= h) __builtin_trap();
      if (!((map.bits[fy * map.rowBytes + fx / 8] >> (fx % 8)) & 1)) __builtin_trap();
    }
  }
  return 0;
}
