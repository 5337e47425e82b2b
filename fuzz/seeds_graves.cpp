// Writes binary seeds for fuzz_graves: a selector byte (0 morgue, 1 graves
// registration), then a record written by the objects themselves.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "morgue.h"
#include "zvfourcc.h"

namespace {

// Works for any type with a Serialize(obstream&) member. The inner braces end the obstream before
// os.str() is read, so that nothing is left in its buffer.
template <class T>
void Write(const std::string& path, char selector, const T& object) {
  std::ostringstream os;
  {
    obstream out(os);
    object.Serialize(out);
  }
  std::ofstream file(path, std::ios::binary);
  file << selector << os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  Morgue morgue;
  morgue.AddHero(ZVString("Alda"), ZVMakeID("HVW1"), 3);
  // A zero-terminated wide name whose second character, 0x263A, does not fit in one byte.
  const unsigned short wide[] = {0x41, 0x263A, 0};
  morgue.AddHero(ZVString(wide), ZVMakeID("HVR2"), -1);
  Write(folder + "/morgue.bin", '\0', morgue);

  GravesRegistration graves;
  // The same bodies are handed over twice with an empty list between them, so the record covers
  // both cases.
  graves.TransferList(morgue.GetBodys());
  graves.TransferList(DeadHeroList());
  graves.TransferList(morgue.GetBodys());
  Write(folder + "/graves.bin", '\1', graves);
  return 0;
}
