// Writes seeds for fuzz_gamedescparts: one payload of every part and
// stored version. The fields are counted words (what each version stores
// before its lists), the lists come from their own writers.

#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvattriblist.h"
#include "zvfourcc.h"

namespace {

struct Seed {
  uint8_t kind;  // the target's table: vehicle, building, overlay, spell
  uint8_t version;
  int32_t words;    // fixed fields
  int32_t lists;    // attribute lists
  bool idList;      // then the produced types
  bool scriptName;  // then the condition script's name
};

constexpr Seed kSeeds[] = {
    {0, 1, 19, 3, false, false}, {0, 2, 20, 3, false, false}, {0, 3, 23, 3, false, false},
    {0, 4, 24, 3, false, false}, {0, 5, 24, 4, false, false}, {0, 6, 25, 4, false, false},
    {0, 7, 26, 4, false, false}, {0, 8, 27, 4, false, false}, {1, 1, 10, 1, true, false},
    {1, 2, 11, 1, true, false},  {1, 3, 12, 1, true, false},  {1, 4, 13, 1, true, false},
    {1, 5, 14, 1, true, false},  {2, 1, 1, 0, false, false},  {2, 2, 2, 0, false, false},
    {2, 3, 3, 0, false, false},  {3, 1, 6, 0, false, false},  {3, 2, 7, 0, false, false},
    {3, 3, 7, 0, false, true},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  ZVAttribList attribs;
  attribs.Insert(ZVMakeID("ATT1"), 3);
  attribs.Insert(ZVMakeID("SPL1"), static_cast<int32_t>(ZVMakeID("FIRE")));
  ZVIDList ids;
  ids.Insert(ZVMakeID("HERO"));
  for (const Seed& s : kSeeds) {
    std::ostringstream os;
    obstream out(os);
    out.WriteBYTE(s.kind);
    out.WriteBYTE(s.version);
    for (int32_t i = 0; i < s.words; ++i) out.WriteLONG(i + 1);
    for (int32_t i = 0; i < s.lists; ++i) attribs.Write(out);
    if (s.idList) ids.Write(out);
    if (s.scriptName) out.WriteStrAndNULL("CastOk");
    std::ofstream f(std::string(argv[1]) + "/part" + std::to_string(s.kind) + "v" + std::to_string(s.version),
                    std::ios::binary);
    f << os.str();
  }
  return 0;
}
