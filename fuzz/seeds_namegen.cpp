// Writes seeds for fuzz_namegen: the manager's block as its own writer
// saves it, fresh and after some codes were handed out.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "ge_iotranslator.h"
#include "namegen_fuzz_common.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  NameGeneratorManager* m = NameFuzzManager();
  GEIOTranslatorList list;
  GameSerializeTypeEntry entry{ZVMakeID("NAMS"), nullptr, nullptr, nullptr};
  for (int n = 0; n < 2; ++n) {
    for (int k = 1; k <= 17 * n; ++k)
      for (int i = 0; i < k * 5; ++i) m->GetName(NameFuzzID('N', 'M', k));
    std::ostringstream os;
    {
      obstream out(os);
      GameSerializeInfo info(&list, &out);
      info.entry = &entry;
      int flag = 1;
      if (NameGeneratorManager_Serialize(&info, &flag) != 0) return 1;
    }
    std::ofstream file(std::string(argv[1]) + "/block" + std::to_string(n) + ".bin", std::ios::binary);
    file << os.str();
  }
  return 0;
}
