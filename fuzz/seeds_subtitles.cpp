// Writes seeds for fuzz_subtitles: subtitle string tables in the binary
// form of the table writer.
#include "picture_seeds.h"
#include "zvstrtbl.h"

int main(int argc, char** argv) {
  if (argc < 2) return picseed::Usage(argv[0]);
  const std::vector<std::vector<const char*>> tables = {
      {"0, 0, 20, FNT", "10, 19, 1, 2, 3, 4", "Hello", "30,40", "Bye"},
      {"1,0,16,1234", "5,6", "x", "7, 9, 1, 1, 1, 1", "y"},
      {"2,0,8,LONGNAME"},
  };
  int n = 0;
  for (const auto& strings : tables) {
    ZVStringStrTbl t;
    for (const char* s : strings) {
      ZVString z(s);
      t.Append(&z);
    }
    std::ostringstream os;
    {
      obstream out(os);
      t.Serialize(out);
    }
    picseed::Write(argv[1], "subs" + std::to_string(n++), os.str());
  }
  return 0;
}
