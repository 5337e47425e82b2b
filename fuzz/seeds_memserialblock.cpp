// Writes seeds for fuzz_memserialblock: a step count, reading steps, and a
// block made by the serial block writer that those steps read cleanly.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "memserialblock.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

// Writes one seed: a byte with the step count, the step codes, for a record the block's length,
// then the block. The count shares its byte with the record flag 0x20, so a list may hold at most
// 31 steps. Three steps give 0x03, or 0x23 as a record.
void Save(const std::string& folder, const char* name, const std::vector<uint8_t>& steps,
          MemSerialBlock& w, bool asRecord) {
  // This runs twice on the same writer, so each call asks for a block of its own and gives it back
  // through DeallocMPPtr at the end.
  void* block = w.CommitToMemoryBlock();
  const int32_t size = w.GetMemoryBlockSize();
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.put(static_cast<char>(steps.size() | (asRecord ? 0x20 : 0)));
  out.write(reinterpret_cast<const char*>(steps.data()), static_cast<std::streamsize>(steps.size()));
  if (asRecord) {
    // The length goes out low byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
    const char length[4] = {static_cast<char>(size), static_cast<char>(size >> 8),
                            static_cast<char>(size >> 16), static_cast<char>(size >> 24)};
    out.write(length, 4);
  }
  out.write(static_cast<const char*>(block), size);
  DeallocMPPtr(block);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];

  {
    MemSerialBlock w(MemSerialBlock::SERIALIZER);
    int32_t v = 5;
    w.Open_header(1);
    w.Process_long(v);
    w.Close_header();
    // The codes must follow the order of the writer calls above: 0 opens a header, 2 reads the
    // long, 1 closes it.
    Save(folder, "long.bin", {0, 2, 1}, w, false);
    Save(folder, "long-record.bin", {0, 2, 1}, w, true);
  }
  {
    // Steps: open, int, short, open, string, c_str, bool, close, double,
    // netFP, word, char, float, close.
    MemSerialBlock w(MemSerialBlock::SERIALIZER);
    int32_t i = -1;
    int16_t s = 300;
    ZVString text("caf\xC3\xA9");
    char c_str[] = "abc";
    bool b = true;
    double d = 0.5;
    zvFixed fp = zvFixed::FromRaw(0x18000);
    uint16_t word = 7;
    char ch = 'z';
    float f = 2.0f;
    w.Open_header(-1);
    w.Process_int(i);
    w.Process_short(s);
    w.Open_header(2);
    w.Process_stl_string(text);
    // The size passed is 4, as sizeof counts the closing NUL of "abc".
    w.Process_c_str(c_str, sizeof c_str);
    w.Process_bool(b);
    w.Close_header();
    w.Process_double(d);
    w.Process_netFP(fp);
    w.Process_word(word);
    w.Process_char(ch);
    w.Process_float(f);
    w.Close_header();
    Save(folder, "nested.bin", {0, 2, 3, 0, 9, 8, 5, 1, 7, 10, 11, 4, 6, 1}, w, false);
    Save(folder, "nested-record.bin", {0, 2, 3, 0, 9, 8, 5, 1, 7, 10, 11, 4, 6, 1}, w, true);
  }
  return 0;
}
