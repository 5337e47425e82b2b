// Writes seed block streams for fuzz_chunks with the project's writers.
// Each seed starts with the mode byte the fuzz target reads first.

#include <fstream>
#include <sstream>
#include <string>

#include "blkheader.h"
#include "bstream.h"
#include "zvfourcc.h"
#include "zvstring.h"

namespace {

void Save(const std::string& folder, const char* name, uint8_t mode, const std::string& body) {
  std::ofstream f(folder + "/" + name, std::ios::binary);
  f.put(static_cast<char>(mode));
  f << body;
}

ZVString Wide(std::initializer_list<uint16_t> units) {
  ZVString s;
  for (uint16_t u : units) s.append(static_cast<ZVChar>(u));
  s.setType(ZVCHAR_16BIT);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string folder = argv[1];

  // Nested extended blocks with strings of both kinds inside.
  std::ostringstream os;
  obstream out(os);
  BLKHeaderEx outer(out, ZVMakeID("PLYR"), 0, 2, 0);
  outer.Write();
  BLKHeader text(out, ZVMakeID("NAME"), 0);
  text.Write();
  ZVString("Sir Robin").serialize(out);
  text.CalcLengthAndReWrite();
  outer.IncSubBlockCount();
  BLKHeader wide(out, ZVMakeID("WIDE"), 0);
  wide.Write();
  Wide({'A', 0x0141, 0x20AC}).serialize(out);
  wide.CalcLengthAndReWrite();
  outer.IncSubBlockCount();
  outer.CalcLengthAndReWrite();
  BLKHeader empty(out, ZVMakeID("MAP "), 0);
  empty.Write();
  empty.CalcLengthAndReWrite();
  for (uint8_t mode : {0, 1, 2, 3, 0x43})
    Save(folder, ("blocks_" + std::to_string(mode)).c_str(), mode, os.str());

  // Bare stored strings, one after another.
  std::ostringstream ss;
  obstream sout(ss);
  ZVString("plain").serialize(sout);
  ZVString("\xC3\xA9t\xC3\xA9").serialize(sout);
  Wide({0xD83D, 0xDE00}).serialize(sout);
  ZVString("").serialize(sout);
  Save(folder, "strings", 0x00, ss.str());
  Save(folder, "strings_wide", 0x80, ss.str());
  return 0;
}
